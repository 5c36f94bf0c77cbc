// The production window's frame, tabs, quick buttons and budget panel: the six IC shares with
// their minimum and maximum, the eight money lines, how a moved share pulls the others back to
// the whole, and when the budget requests leave.
#include "screens/ProductionWindow.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/economy/ProductionCosts.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "engine/widgets/Slider.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "screens/ProductionSummary.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/GameMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Keeps the production window's widgets in step with the player's country and turns the player's
// moves into requests. The constructor gives the sliders starting values; Open then loads the
// country's shares, after which the sliders hold the budget not yet sent. HandleEvent hands one
// answer value from step to step, so later widgets can tell that an event is taken. A released
// slider raises a flag in m_pending, and flagged groups leave once no slider is held. Drawing
// takes settings from the sliders and needs from the country. CAutoProdWindow reaches the share
// sliders through this pointer.
CProductionWindow* g_productionWindow = nullptr;

namespace {

constexpr const char* kSmallMinus = "gfx\\interface\\button area\\btn_minus_Small.bmp";
constexpr const char* kSmallPlus = "gfx\\interface\\button area\\btn_plus_small.bmp";
constexpr const char* kTransparentButton = "gfx\\interface\\button area\\btn_transparent.bmp";
// Starting step on a track of 0 to 1000, so 0.0001 of the whole. SyncSliders replaces it for the
// share and money sliders; the minimum and maximum sliders keep it.
constexpr float kSliderStep = 0.1f;
// Ten of 1000, so one step on a money slider is one percent.
constexpr float kMoneyStep = 10.0f;
// Budget text buffers hold at most this many characters.
constexpr size_t kBudgetTextLimit = 2048;

// Indexed by share, in the same order as the arrays in SyncSliders and DrawBudgetPanel. The last
// row's null title is never looked up, because kShortTextOrder leaves that share out.
struct SShareRow {
    const char* title;
    const char* rollOverTitle;  // null: the slider has no short text
};
constexpr SShareRow kShareRows[CProductionWindow::kShares] = {
    {"PRODUCTION_CONSUMER", "SLIDER_CONSUMER"},         {"PRODUCTION_PRODUCTION", "SLIDER_PRODUCTION"},
    {"PRODUCTION_SUPPLY", "SLIDER_SUPPLIES"},           {"PRODUCTION_REINFORCEMENT", "SLIDER_REINFORCEMENT"},
    {"PRODUCTION_UPGRADE", "SLIDER_UPGRADE"},           {"PRODUCTION_INFRASTRUCTURE", nullptr}};
// The order the short texts are tried in.
constexpr int kShortTextOrder[] = {CProductionWindow::kConsumer, CProductionWindow::kSupplies,
                                   CProductionWindow::kProduction, CProductionWindow::kReinforcement,
                                   CProductionWindow::kUpgrade};

// Indexed by money line: five expenses first, then the three conversions from kMoneySyntheticOil
// on. Layout, labels and the conversion tables in DrawBudgetPanel depend on that split.
struct SMoneyRow {
    const char* title;
    const char* rollOver;
};
constexpr SMoneyRow kMoneyRows[CProductionWindow::kMoneyLines] = {
    {"EXPENSE_CONSUMER", "EXPENSE_CONSUMER_TOOLTIP"},
    {"EXPENSE_MILITARY", "EXPENSE_MILITARY_TOOLTIP"},
    {"EXPENSE_INTELLIGENCE", "EXPENSE_INTELLIGENCE_TOOLTIP"},
    {"EXPENSE_RESEARCH", "EXPENSE_RESEARCH_TOOLTIP"},
    {"EXPENSE_NUCLEAR", "EXPENSE_NUCLEAR_TOOLTIP"},
    {"EXPENSE_SYNTHETIC", "EXPENSE_SYNTHETIC_TOOLTIP"},
    {"EXPENSE_SYNTHETIC_RARES", "EXPENSE_SYNTHETIC_RARES_TOOLTIP"},
    {"EXPENSE_NUCLEAR_POWER", "EXPENSE_NUCLEAR_POWER_TOOLTIP"}};

// The tabs: picture, place, icon (none for the brigades tab), icon place, label and label place.
struct STabRow {
    // The row's index is also the window's mode, since a click stores it in m_mode.
    const char* picture;
    int x, y;
    const char* icon;
    int iconX;
    const char* label;
    int labelX, labelY;
};
constexpr STabRow kTabRows[CProductionWindow::kTabs] = {
    {"gfx\\interface\\production_Big_button.bmp", 72, 112, "gfx\\interface\\button area\\army_btn.bmp", 80,
     "PRODIW_DIV", 120, 120},
    {"gfx\\interface\\production_Big_button.bmp", 199, 112, "gfx\\interface\\button area\\airwing_btn.bmp", 207,
     "PRODIW_AIR", 247, 120},
    {"gfx\\interface\\production_Big_button.bmp", 330, 112, "gfx\\interface\\button area\\navy_btn.bmp", 338,
     "PRODIW_NAV", 378, 120},
    {"gfx\\interface\\production_Big_button_2.bmp", 72, 160, nullptr, 0, "PRODIW_BRI", 80, 166},
    {"gfx\\interface\\production_Big_button.bmp", 461, 112, "gfx\\interface\\button area\\building_btn.bmp", 469,
     "PRODIW_PRO", 509, 120},
};

// The quick buttons in the order they are offered events: place, label (or icon), the quick
// item they open and the building type that decides whether they are enabled (0: always).
struct SQuickRow {
    int x, y;
    const char* label;
    int labelX;
    const char* icon;
    int iconX;
    int item;
    // A negative value asks for the country's convoy escort permission instead of a building type.
    // The four rows with a positive type must stay first, because GetDisabledRollOverText walks
    // rows 0 to 3.
    int buildingType;
};
constexpr SQuickRow kQuickRows[CProductionWindow::kQuickButtons] = {
    {516, 160, nullptr, 0, "gfx\\interface\\icon_b_naval.bmp", 535, CProductionWindow::kQuickNavalBase, 7},
    {461, 160, nullptr, 0, "gfx\\interface\\icon_b_airbase.bmp", 480, CProductionWindow::kQuickAirBase, 6},
    {199, 160, "PRODIW_AA", 223, nullptr, 0, CProductionWindow::kQuickAntiAir, 4},
    {254, 160, "PRODIW_RA", 278, nullptr, 0, CProductionWindow::kQuickRadar, 8},
    {387, 160, "PRODIW_ES", 409, nullptr, 0, CProductionWindow::kQuickEscorts, -1},
    {330, 160, "PRODIW_CO", 354, nullptr, 0, CProductionWindow::kQuickTransports, 0},
};

// Both ends are included when EnableTabs looks for a building the country can build.
constexpr int kBuildingTypesFirst = 1, kBuildingTypesLast = 36;

uint32_t Colour(int r, int g, int b) { return CVideo::MapColour(r, g, b); }
const uint32_t& White() {
    // Mapped on the first call and then kept, so no colour is mapped before something is drawn.
    static const uint32_t white = Colour(255, 255, 255);
    return white;
}
CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }
CFont* Font20() { return GetWidgetFont("eurostilecond20bold.bmp"); }

std::string Cut(std::string text) {
    // Leaves room for a terminator within the limit: a text of 3000 characters is cut to 2047.
    if (text.size() > kBudgetTextLimit - 1) text.resize(kBudgetTextLimit - 1);
    return text;
}

const char* StoreBudgetText(std::string text) {
    // Shared by the window's budget texts; the pointer handed out is good until the next call. A
    // caller that needs two texts at once must copy the first.
    static std::string buffer;
    buffer = Cut(std::move(text));
    return buffer.c_str();
}

// A need of nothing counts as fully covered.
float Coverage(float allocation, float need) { return need > 0.0f ? allocation / need : 1.0f; }

bool OverSlider(CSlider& slider, int x, int y) { return slider.HitTestAll(x, y); }

// A waiting request of a group of sliders leaves with their values / 1000, in their order.
template <size_t N>
void SendSliderValues(bool& pending, const std::array<std::unique_ptr<CSlider>, N>& sliders, CVQCountry& country,
                      void (CVQCountry::*request)(const float (&)[N])) {
    // Tests and clears the flag in one step, so one release leads to one request. A group that is
    // not waiting sends nothing.
    if (!std::exchange(pending, false)) return;
    float values[N];
    // The whole group goes out, moved or not. A slider at 250 is sent as 0.25.
    for (size_t i = 0; i < N; ++i) values[i] = sliders[i]->GetValue() / static_cast<float>(CProductionWindow::kSliderRange);
    (country.*request)(values);
}

}  // namespace

// Builds widgets only; the sliders stand at their starting values until Open or SyncSliders loads
// the country's. The global pointer is set last, when the sliders it gives access to exist.
CProductionWindow::CProductionWindow(CVQPlayer* owner) : CInformationWindow(owner) {
    BuildFrame();
    BuildBudgetSliders();
    BuildOrderWidgets();
    BuildSummaryWidgets();
    g_productionWindow = this;
}

CProductionWindow::~CProductionWindow() {
    // A newer window may already have registered itself; its pointer must survive the end of this
    // one.
    if (g_productionWindow == this) g_productionWindow = nullptr;
}

CVQCountry* CProductionWindow::GetCountry() const { return GetOwner(); }

// Counts as on when there is no global record. When off, the tabs, the quick buttons and the
// automation button are disabled, the sliders get no events, Close sends nothing and Draw lays the
// overlay over the window.
bool CProductionWindow::ProductionRuleOn() const { return !g_global || g_global->ruleProduction; }
// Off when there is no settings record, which leaves the shares to the player.
bool CProductionWindow::AutoSlidersOn() const {
    return g_settings && g_settings->GetRecordInt(kSettingsAutoSliders) != 0;
}
bool CProductionWindow::AdvancedSlidersOn() const {
    return g_settings && g_settings->GetRecordInt(kSettingsAutoAdvancedSliders) != 0;
}

void CProductionWindow::BuildFrame() {
    m_background = std::make_unique<CSprite>("gfx\\interface\\bg_production.bmp", true);
    m_background->SetPosition(56, 96);
    m_overlay = std::make_unique<CSprite>("gfx\\interface\\bg_production_overlay.bmp", true);
    m_overlay->SetPosition(56, 96);
    for (int i = 0; i < kTabs; ++i) {
        const STabRow& row = kTabRows[i];
        m_tabs[static_cast<size_t>(i)] = std::make_unique<CVQBtn>(row.picture, 0);
        m_tabs[static_cast<size_t>(i)]->SetPosition(row.x, row.y);
        if (row.icon) {
            // Four icons serve five tabs. The brigades tab (index 3) has none, so the buildings
            // tab (index 4) takes slot 3; DrawFrame uses the same mapping.
            auto& icon = m_tabIcons[static_cast<size_t>(i < kModeBrigades ? i : 3)];
            icon = std::make_unique<CSprite>(row.icon, true);
            icon->SetFrameCount(4);
            icon->SetPosition(row.iconX, 120);
        }
    }
    for (int i = 0; i < kQuickButtons; ++i) {
        const SQuickRow& row = kQuickRows[i];
        m_quickButtons[static_cast<size_t>(i)] =
            std::make_unique<CVQBtn>("gfx\\interface\\production_small_button.bmp", 0);
        m_quickButtons[static_cast<size_t>(i)]->SetPosition(row.x, row.y);
        if (row.icon) {
            auto& icon = m_quickIcons[static_cast<size_t>(i)];
            icon = std::make_unique<CSprite>(row.icon, true);
            icon->SetPosition(row.iconX, 164);
        }
    }
    m_autoButton = std::make_unique<CVQGenericButton>("", 0, 624, 351);
    m_autoButton->Build(g_text.Lookup("AUTO_PROD_BUTTON"), Font14(), 120);
    m_autoButton->SetPosition(624, 351);
}

// Each share has three sliders on one row, 42 pixels apart from the next: for i = 2 the maximum
// lies at 244, the share at 248 and the minimum at 252. The offsets of four pixels keep the three
// knobs from covering each other fully.
void CProductionWindow::BuildBudgetSliders() {
    for (int i = 0; i < kShares; ++i) {
        const size_t s = static_cast<size_t>(i);
        m_shareSliders[s] = std::make_unique<CSlider>(0.0f, 1000.0f, 500.0f, kSliderStep, kSmallMinus, kSmallPlus,
                                                      "gfx\\interface\\button area\\btn_slider_round.bmp",
                                                      "gfx\\interface\\sprite_slider.bmp");
        m_shareSliders[s]->SetFastSteps(true);
        m_shareSliders[s]->SetPosition(808, 164 + 42 * i);
        // The bounds use see-through tracks and buttons, so the share slider's own track shows
        // behind their bullets. They start fully open, at 0 and 1000.
        m_minimumSliders[s] = std::make_unique<CSlider>(0.0f, 1000.0f, 0.0f, kSliderStep, kTransparentButton,
                                                        kTransparentButton, "gfx\\interface\\min_slider_bullets.bmp",
                                                        "gfx\\interface\\Transparent_slider.bmp");
        m_minimumSliders[s]->SetPosition(808, 168 + 42 * i);
        m_maximumSliders[s] = std::make_unique<CSlider>(0.0f, 1000.0f, 1000.0f, kSliderStep, kTransparentButton,
                                                        kTransparentButton, "gfx\\interface\\max_slider_bullets.bmp",
                                                        "gfx\\interface\\Transparent_slider.bmp");
        m_maximumSliders[s]->SetPosition(808, 160 + 42 * i);
    }
    for (int j = 0; j < kMoneyLines; ++j) {
        auto& slider = m_moneySliders[static_cast<size_t>(j)];
        slider = std::make_unique<CSlider>(0.0f, 1000.0f, 500.0f, kSliderStep, kSmallMinus, kSmallPlus,
                                           "gfx\\interface\\slider_bullets.bmp",
                                           "gfx\\interface\\Color_slider_reverse.bmp");
        slider->SetFastSteps(true);
        if (j < kMoneySyntheticOil)
            slider->SetPosition(813, 458 + 42 * j);
        else
            slider->SetPosition(635, 458 + 42 * (j - kMoneySyntheticOil));
    }
}

// ---- Synchronising ---------------------------------------------------------------------------

namespace {
// A share from a peer or a saved game may be anything; the knob stays on its track.
void SetSliderShare(CSlider& slider, float share) {
    const float value = share * static_cast<float>(CProductionWindow::kSliderRange);
    // A share of 0.25 becomes 250. Infinity and NaN become 0, since a NaN would otherwise spread
    // through the sum in RebalanceShares to the other sliders.
    slider.SetValue(std::isfinite(value) ? value : 0.0f);
    slider.ApplyValue();
}
}  // namespace

// Overwrites all slider values with the country's, including moves that have not been sent. It
// does not clear the pending flags, so a group still waiting would go out with the values loaded
// here.
void CProductionWindow::SyncSliders(const CVQCountry& country) {
    const float shares[kShares] = {country.consumer,      country.production, country.supply,
                                   country.reinforcement, country.upgrading,  country.repairShare};
    // One step of a share slider is 0.01 IC.
    const float step = static_cast<float>(kSliderRange) / static_cast<float>(std::max(1, country.ic)) * 0.01f;
    // With 200 IC the step is 1000 / 200 * 0.01 = 0.05, which is 0.01 IC. The floor of one IC
    // above keeps a country without industry from dividing by zero; its step is 10. Bounds keep
    // their fixed step.
    for (size_t i = 0; i < kShares; ++i) {
        SetSliderShare(*m_shareSliders[i], shares[i]);
        SetSliderShare(*m_minimumSliders[i], country.autoslider_advanced_min[i]);
        SetSliderShare(*m_maximumSliders[i], country.autoslider_advanced_max[i]);
        m_shareSliders[i]->SetStep(step);
    }
    const float expenses[kMoneyLines] = {country.expense_consumer_need,   country.expense_military,
                                         country.expense_intelligence,    country.expense_research,
                                         country.expense_nuclear,         country.expense_synthetic,
                                         country.expense_synthetic_rares, country.expense_nuclear_power};
    for (size_t j = 0; j < kMoneyLines; ++j) {
        SetSliderShare(*m_moneySliders[j], expenses[j]);
        m_moneySliders[j]->SetStep(kMoneyStep);
    }
}

// Loads the shares alone; bounds, money lines and steps stay as they are. The knobs are enabled
// first and stay so until HandleBudgetSliders locks them again for the automatic sliders.
void CProductionWindow::ShowShares(const float (&shares)[kShares]) {
    for (size_t i = 0; i < kShares; ++i) {
        m_shareSliders[i]->GetKnob()->Enable();
        SetSliderShare(*m_shareSliders[i], shares[i]);
    }
}

// ---- Rebalancing -----------------------------------------------------------------------------

float CProductionWindow::StepShareSlider(CSlider* slider, float delta) {
    // A locked knob reports no movement, so the caller keeps that part of the remainder for
    // another slider.
    if (!slider || slider->GetKnob()->IsDisabled() || delta == 0.0f) return 0.0f;
    const float v = slider->GetValue();
    // These are the ends of the slider's own track, not the minimum and maximum the player sets
    // for the automatic sliders.
    const float lo = slider->GetMinimum();
    const float hi = slider->GetMaximum();
    float moved;
    if (delta < 0.0f) {
        // Stops at the end of the track: from 30 a delta of -50 moves only -30, and from 990 a
        // delta of 25 moves 10.
        moved = (v - lo) + delta > 0.0f ? delta : lo - v;
    } else {
        moved = (hi - v) - delta > 0.0f ? delta : hi - v;
    }
    slider->SetValue(v + moved);
    slider->ApplyValue();
    // The signed distance really moved, not the one asked for; RebalanceShares subtracts it from
    // what is left to spread.
    return moved;
}

float CProductionWindow::RebalanceShares(const std::array<bool, kShares>& changed,
                                         const std::array<bool, kShares>& released) {
    // Brings the shares back to 1000 in two passes. Say six free sliders add up to 1060 because
    // one was dragged up by 60: the gap is -60, each of the five others gives 10, and -10 remains.
    // On release the moved slider gives up that 10 and the total is 1000. While it is still held,
    // the remainder waits for the next event.
    float sum = 0.0f;
    int enabled = 0;
    for (const auto& slider : m_shareSliders) {
        sum += slider->GetValue();
        if (!slider->GetKnob()->IsDisabled()) ++enabled;
    }
    const float whole = static_cast<float>(kSliderRange) - sum;
    float rest = whole;
    // With the automatic sliders all share knobs are locked and nothing may be shifted here. This
    // also keeps the division below from having a zero count.
    if (enabled == 0) return rest;
    // The divisor counts the moved slider too, so the others do not absorb the whole gap when all
    // are free. If none has changed, all free sliders share a gap evenly.
    for (size_t i = 0; i < kShares && rest != 0.0f; ++i)
        if (!changed[i]) rest -= StepShareSlider(m_shareSliders[i].get(), whole / static_cast<float>(enabled));
    // Takes what the others could not, either their undivided part or what was lost at an end of a
    // track. A slider still in the player's hand is not touched, so it does not slip away during
    // the drag.
    for (size_t i = 0; i < kShares && rest != 0.0f; ++i)
        if (released[i]) rest -= StepShareSlider(m_shareSliders[i].get(), rest);
    return rest;
}

// ---- Events ----------------------------------------------------------------------------------

void CProductionWindow::Open() {
    // The sliders must show the country's budget before any event, since HandleEvent rebalances
    // and sends from them. Without a country they keep their last values.
    if (CVQCountry* country = GetCountry()) SyncSliders(*country);
    FillDevelopmentList();
    // Cleared after the fill, which has just rebuilt the list.
    m_listDirty = false;
    // Each opening starts with the queue in the centre, whatever panel was shown at the last
    // closing.
    m_queueShown = true;
    m_modelListShown = false;
    m_quickPanelOpen = false;
    m_mode = kModeDivisions;
    SelectMapProvince(0);
    g_selectedProvince = 0;
}

void CProductionWindow::Close() {
    // Closing sends the whole budget in the requests' own order (investment, expense, minimum,
    // maximum), not in the release order, which sends the bounds first.
    if (ProductionRuleOn())
        for (EPending which : {kPendingInvestment, kPendingExpense, kPendingMinimum, kPendingMaximum}) {
            // SendPending passes over a group that is not flagged, so the flag is forced to send
            // unchanged groups as well.
            m_pending[which] = true;
            SendPending(which);
        }
    // Otherwise an automation window left open would be there again at the next Open.
    m_autoWindow.reset();
}

void CProductionWindow::SendPendingRequests() {
    // Only flagged groups leave. The bounds go ahead of the shares they limit, so keep this order
    // when adding a group.
    for (EPending which : {kPendingMinimum, kPendingMaximum, kPendingExpense, kPendingInvestment}) SendPending(which);
}

void CProductionWindow::SendPending(EPending which) {
    CVQCountry* country = GetCountry();
    // Leaves the flag standing, so the request is not lost and goes out when a country is there.
    if (!country) return;
    // A reference, because SendSliderValues clears the flag in the window itself.
    bool& pending = m_pending[which];
    switch (which) {
        case kPendingMinimum:
            SendSliderValues(pending, m_minimumSliders, *country, &CVQCountry::RequestAutoMinChange);
            break;
        case kPendingMaximum:
            SendSliderValues(pending, m_maximumSliders, *country, &CVQCountry::RequestAutoMaxChange);
            break;
        case kPendingExpense: SendSliderValues(pending, m_moneySliders, *country, &CVQCountry::RequestExpenseChange); break;
        case kPendingInvestment:
            SendSliderValues(pending, m_shareSliders, *country, &CVQCountry::RequestInvestmentChange);
            break;
    }
}

// Works the tabs out afresh from what the country may build now: all are enabled, then those
// without anything to offer are disabled. HandleTabsAndQuickButtons calls it before it offers an
// event, so a tab that has lost its last model cannot take the click. Without a country every tab
// ends up disabled.
void CProductionWindow::EnableTabs() {
    CVQCountry* country = GetCountry();
    for (auto& tab : m_tabs) tab->Enable();
    bool kinds[3] = {};  // land, air, naval
    bool brigades = false, buildings = false;
    if (country) {
        for (int type = 0; type < kCountryDivisionTypes; ++type) {
            if (!country->allowed_divisions[type]) continue;
            // Model 0 stands for its whole type: its kind decides which tab the type counts for. A
            // type without that template is skipped.
            const CDivisionTemplate* first = g_global ? g_global->GetDivisionModel(type, 0) : nullptr;
            if (!first) continue;
            bool buildable = false;
            // One buildable model among those the country has is enough; a type that is merely
            // allowed does not open its tab.
            for (short model : country->models[type]) buildable = buildable || country->IsDivisionModelBuildable(type, model);
            if (!buildable) continue;
            if (first->kind == 2) kinds[0] = true;
            if (first->kind == 1) kinds[1] = true;
            if (first->kind == 4) kinds[2] = true;
        }
        for (int type = 0; type < kCountryBrigadeTypes; ++type) brigades = brigades || country->allowed_brigades[type];
        for (int type = kBuildingTypesFirst; type <= kBuildingTypesLast; ++type)
            buildings = buildings || country->CanBuildInProvince(type, 0);
    }
    // The slots of kinds follow the first three modes, so the mode serves as the index.
    for (int mode = kModeDivisions; mode <= kModeNaval; ++mode)
        if (!kinds[mode]) m_tabs[static_cast<size_t>(mode)]->Disable();
    if (!brigades) m_tabs[kModeBrigades]->Disable();
    if (!buildings) m_tabs[kModeBuildings]->Disable();
    // Comes last so that it overrides the choices above. The automation button is enabled again
    // here when the rule is on, as nothing else in this method does it.
    if (!ProductionRuleOn()) {
        for (auto& tab : m_tabs) tab->Disable();
        m_autoButton->Disable();
    } else {
        m_autoButton->Enable();
    }
}

int CProductionWindow::HandleTabsAndQuickButtons(CVQEvent* event, int answer) {
    EnableTabs();
    int clickedTab = -1;
    // Clicks are only noted in the loops and acted on below, after the remaining widgets have been
    // brought up to date.
    for (int mode = 0; mode < kTabs && answer == kEventNotHandled; ++mode) {
        answer = m_tabs[static_cast<size_t>(mode)]->HandleEvent(event);
        if (m_tabs[static_cast<size_t>(mode)]->WasClicked()) clickedTab = mode;
    }
    if (answer == kEventNotHandled) {
        answer = m_autoButton->HandleEvent(event);
        // A second click while the settings are open does nothing. The new window first gets
        // events with the next one, because HandleEvent has already passed the point where it
        // offers them.
        if (m_autoButton->WasClicked() && !m_autoWindow) {
            m_autoWindow = std::make_unique<CAutoProdWindow>(GetCountry());
            m_autoWindow->SetPosition(616, 96);
        }
    }
    CVQCountry* country = GetCountry();
    int clickedQuick = -1;
    for (int i = 0; i < kQuickButtons; ++i) {
        CVQBtn& button = *m_quickButtons[static_cast<size_t>(i)];
        const int type = kQuickRows[i].buildingType;
        // Without the production rule no quick button works. Otherwise a positive type asks
        // whether the country can build it, a negative one asks for the escort permission, and
        // zero is free.
        const bool allowed = !ProductionRuleOn() ? false
                             : type > 0          ? country && country->CanBuildInProvince(type, 0)
                             : type < 0          ? country && country->allow_convoy_escorts
                                                 : true;
        if (allowed)
            button.Enable();
        else
            button.Disable();
        // The button's state is updated even when the event is already taken; only the offer is
        // skipped.
        if (answer == kEventNotHandled) {
            answer = button.HandleEvent(event);
            if (button.WasClicked()) clickedQuick = i;
        }
    }
    // The mode must be set before FillModelList, which fills the list for the new tab. Leaving the
    // queue and closing the quick panel makes HandleEvent and Draw choose the new-order panel.
    if (clickedTab >= 0) {
        m_mode = clickedTab;
        m_modelListShown = true;
        m_buildingTab = clickedTab == kModeBuildings;
        m_queueShown = false;
        m_quickPanelOpen = false;
        FillModelList();
    }
    if (clickedQuick >= 0) OpenBuildingPanel(kQuickRows[clickedQuick].item);
    return answer;
}

int CProductionWindow::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    // 1. The automation settings first; their close button ends them, and the event counts as
    // consumed: the steps below still run, without offering it to their widgets.
    int answer = kEventNotHandled;
    if (m_autoWindow) {
        answer = m_autoWindow->HandleEvent(event);
        if (answer == 1) {
            // Deleted only here, after the window's own HandleEvent has returned; deleting it from
            // inside that call would destroy the object while its code still runs.
            m_autoWindow.reset();
            answer = kEventConsumed;
        }
    }
    // 2.-5. Tabs, the automation button and the quick buttons.
    answer = HandleTabsAndQuickButtons(event, answer);
    // 6. The centre panel.
    if (m_queueShown)
        answer = HandleQueue(event, answer);
    else if (m_quickPanelOpen)
        answer = HandleQuickPanel(event, answer);
    else
        answer = HandleNewOrderPanel(event, answer);
    // 7. The budget.
    if (ProductionRuleOn()) answer = HandleBudgetSliders(event, answer);
    if (answer != kEventNotHandled) return answer;
    // Reached only by an event that no widget of the window has taken.
    return CSprite::HandleEvent(event);
}

int CProductionWindow::HandleBudgetSliders(CVQEvent* event, int answer) {
    // Offers the event to a slider and tells whether it was changed on this event and whether
    // it is now let go.
    auto offer = [&](CSlider& slider, bool& wasMoving, bool& changed, bool& released) {
        // The movement state left by the last event is needed to notice the end of a drag: by then
        // the slider no longer moves, yet the event still counts as a change. Moving before, not
        // moving now and not held gives changed and released.
        const bool movingBefore = wasMoving;
        const int result = slider.HandleEvent(event);
        changed = movingBefore || slider.IsMoving();
        released = changed && !slider.IsHeld();
        // Kept for the next event. If another widget takes an event first, this state stays as it
        // was and the release is noticed on a later one.
        wasMoving = slider.IsMoving();
        return result;
    };
    for (int j = 0; j < kMoneyLines && answer == kEventNotHandled; ++j) {
        CSlider& slider = *m_moneySliders[static_cast<size_t>(j)];
        slider.SetArrowsShown(true);
        bool changed = false, released = false;
        answer = offer(slider, m_moneyWasMoving[static_cast<size_t>(j)], changed, released);
        if (released) m_pending[kPendingExpense] = true;
    }
    // Sliders the loop does not reach stay false, so RebalanceShares treats them as unmoved.
    std::array<bool, kShares> changed{}, released{};
    const bool automatic = AutoSlidersOn(), advanced = AdvancedSlidersOn();
    for (size_t i = 0; i < kShares && answer == kEventNotHandled; ++i) {
        CSlider& share = *m_shareSliders[i];
        CSlider& minimum = *m_minimumSliders[i];
        CSlider& maximum = *m_maximumSliders[i];
        share.SetArrowsShown(true);
        // The player moves either the shares or their bounds. With the automatic sliders the
        // shares are locked and the bounds open only in advanced mode. The other branch locks the
        // bounds but does not unlock the share; CAutoProdWindow does that when its switch changes,
        // and so does ShowShares.
        if (automatic) {
            for (CSlider* bound : {&minimum, &maximum}) {
                if (advanced)
                    bound->GetKnob()->Enable();
                else
                    bound->GetKnob()->Disable();
            }
            share.GetKnob()->Disable();
        } else {
            minimum.GetKnob()->Disable();
            maximum.GetKnob()->Disable();
        }
        bool boundChanged = false, boundReleased = false;
        // The answers of the two bounds are dropped, so the share slider a few pixels away is
        // offered the event too and alone decides whether the loop goes on.
        offer(maximum, m_maximumWasMoving[i], boundChanged, boundReleased);
        if (boundReleased) m_pending[kPendingMaximum] = true;
        offer(minimum, m_minimumWasMoving[i], boundChanged, boundReleased);
        if (boundReleased) m_pending[kPendingMinimum] = true;
        answer = offer(share, m_shareWasMoving[i], changed[i], released[i]);
        if (released[i]) m_pending[kPendingInvestment] = true;
    }
    // Must run before the sending below, so that the investment request carries shares already
    // brought back to the whole.
    RebalanceShares(changed, released);
    // Asks every slider, including those not offered this event, so a drag on one holds back the
    // requests of all groups.
    m_sliderHeld = false;
    for (size_t i = 0; i < kShares; ++i)
        m_sliderHeld = m_sliderHeld || m_shareSliders[i]->IsHeld() || m_minimumSliders[i]->IsHeld() ||
                       m_maximumSliders[i]->IsHeld();
    for (const auto& slider : m_moneySliders) m_sliderHeld = m_sliderHeld || slider->IsHeld();
    // Waiting until everything is let go sends one request for a drag instead of one for each step
    // of it.
    if (!m_sliderHeld) SendPendingRequests();
    m_sliderHeld = false;
    return answer;
}

// ---- Drawing ---------------------------------------------------------------------------------

int CProductionWindow::Draw(int) {
    DrawFrame();
    if (m_queueShown)
        m_queueList->Draw(0);
    else if (m_quickPanelOpen)
        DrawQuickPanel();
    else
        DrawNewOrderPanel();
    DrawResourceSummary();
    DrawBudgetPanel();
    // Covers the whole window when the production rule is off. The automation window comes after
    // it because it must lie on top.
    if (!ProductionRuleOn()) m_overlay->Draw(0);
    if (m_autoWindow) m_autoWindow->Draw(0);
    return 0;
}

void CProductionWindow::DrawFrame() {
    CImage* target = g_backBuffer;
    m_background->Draw(0);
    const uint32_t black = Colour(0, 0, 0);
    for (int i = 0; i < kTabs; ++i) {
        m_tabs[static_cast<size_t>(i)]->Draw(0);
        const STabRow& row = kTabRows[i];
        if (row.icon) m_tabIcons[static_cast<size_t>(i < kModeBrigades ? i : 3)]->Draw(0);
        Font14()->DrawLeft(g_text.Lookup(row.label), row.labelX, row.labelY, target, black, nullptr);
    }
    for (int i = 0; i < kQuickButtons; ++i) {
        m_quickButtons[static_cast<size_t>(i)]->Draw(0);
        const SQuickRow& row = kQuickRows[i];
        if (row.icon) m_quickIcons[static_cast<size_t>(i)]->Draw(0);
        if (row.label) Font14()->DrawCentred(g_text.Lookup(row.label), row.labelX, 166, target, black, nullptr);
    }
    m_autoButton->Draw(0);
}

// Allocations are worked out from the slider positions and not from the country's stored shares,
// so the figures follow a drag before any request has been sent.
void CProductionWindow::DrawBudgetPanel() {
    CVQCountry* country = GetCountry();
    if (!country) return;
    CImage* target = g_backBuffer;
    const uint32_t orange = Colour(255, 189, 0), red = Colour(196, 22, 28), green = Colour(48, 255, 92);
    const float ic = static_cast<float>(country->ic);
    const bool bounds = AutoSlidersOn() && AdvancedSlidersOn();
    // The need of each share and whether the share falls short of it.
    const float supplyPerDay = std::max(1.0f, country->GetSupplyOutput(1.0f));
    // A daily use of 30 with 6 traded in, and an output of 120 at full share, needs 24 / 120 = 0.2
    // of the IC. Trade that covers the use gives zero, and the floor of 1 on the output keeps the
    // division defined.
    const float supplyShare =
        std::max(0.0f, country->dailySupplyUse - country->resTradeIn[kResourceSupplies]) / supplyPerDay;
    const float queueCost = country->SumProductionItemCost();
    // All in IC and in share order; with 150 IC the supply share of 0.2 above becomes 30.
    const float needs[kShares] = {ic * country->GetConsumerGoodsShare(), queueCost, ic * supplyShare,
                                  country->reinforcementNeed, country->upgradeNeed, country->repairNeed};
    for (int i = 0; i < kShares; ++i) {
        CSlider& slider = *m_shareSliders[static_cast<size_t>(i)];
        slider.Draw(0);
        if (bounds) {
            m_minimumSliders[static_cast<size_t>(i)]->Draw(0);
            m_maximumSliders[static_cast<size_t>(i)]->Draw(0);
        }
        const int y = slider.GetPosition().y;
        const float allocation = ic * slider.GetValue() / 1000.0f;
        // Supplies are compared as shares. With no IC both the need and the allocation would be 0
        // and hide the shortfall.
        const bool shortfall = i == kSupplies ? supplyShare > slider.GetValue() / 1000.0f : needs[i] > allocation;
        Font14()->DrawLeft(g_text.Lookup(kShareRows[i].title), 808, y - 25, target, orange, nullptr);
        Font20()->DrawRightAligned(FormatText("%.2f", allocation).c_str(), 960, y - 24, target,
                                   shortfall ? red : White(), nullptr);
        Font14()->DrawLeft(FormatText(g_text.Lookup("PROD_NEED"), needs[i]).c_str(), 808, y - 14, target, White(),
                           nullptr);
    }
    CImage* t = target;
    Font20()->DrawLeft(g_text.Lookup("EXPENSE_TITLE"), 808, 410, t, White(), nullptr);
    Font20()->DrawLeft(g_text.Lookup("CONVERSIONS_TITLE"), 636, 410, t, White(), nullptr);
    // Income with the full consumer share, so the expense figures do not depend on where that
    // slider stands.
    const float fullIncome = country->GetMoneyIncome(1.0f);
    const int conversionTypes[3] = {kBuildingTypeSyntheticOil, kBuildingTypeSyntheticRares, kBuildingTypeNuclearPower};
    // Runs parallel to conversionTypes: entry k of both belongs to money line kMoneySyntheticOil +
    // k.
    const int conversionFactors[3] = {64, 65, 86};
    for (int j = 0; j < kMoneyLines; ++j) {
        // A zero setting hides the line altogether: its slider, title and figures.
        if (j == kMoneyNuclearPower && MiscEconomy(72) == 0.0f) continue;
        CSlider& slider = *m_moneySliders[static_cast<size_t>(j)];
        slider.Draw(0);
        const int y = slider.GetPosition().y;
        const bool expense = j < kMoneySyntheticOil;
        const int x1 = expense ? 808 : 625, x2 = expense ? 962 : 786;
        const float s = slider.GetValue() / 1000.0f;
        float need = 0.0f, value = 0.0f;
        uint32_t colour = White();
        switch (j) {
            case kMoneyConsumer: {
                need = fullIncome * country->GetConsumerGoodsShare();
                const EFigureColour look = ConsumerExpenseFigure(need, s, country->dissent, value);
                colour = look == kFigureGreen ? green : look == kFigureRed ? red : look == kFigureOrange ? orange : White();
                break;
            }
            case kMoneyMilitary: need = country->GetMilitaryExpenseBase(); value = need * s; break;
            // Taken from income directly, so there is no need to show; the need text is left out
            // for this line below.
            case kMoneyIntelligence: value = fullIncome * s * MiscEconomy(67); break;
            case kMoneyResearch: need = country->GetResearchCost(); value = need * s; break;
            case kMoneyNuclear: need = country->GetNuclearProgramCost(); value = need * s; break;
            // The three conversions share one formula: 12 levels at 2.0 each with a modifier of
            // 1.1 allow 26.4, and a slider at half uses 13.2 of it. This need is an upper limit,
            // hence the other label.
            default: {
                const int k = j - kMoneySyntheticOil;
                need = country->SumBuildingLevel(conversionTypes[k]) * MiscEconomy(conversionFactors[k]) *
                       country->building_prod_mod[conversionTypes[k]];
                value = s * need;
                break;
            }
        }
        Font14()->DrawLeft(g_text.Lookup(kMoneyRows[j].title), x1, y - 25, t, orange, nullptr);
        if (j != kMoneyIntelligence)
            Font14()->DrawLeft(FormatText(g_text.Lookup(expense ? "PROD_NEED" : "PROD_MAX"), need).c_str(), x1, y - 14,
                               t, White(), nullptr);
        Font20()->DrawRightAligned(FormatText("%.2f", value).c_str(), x2, y - 24, t, colour, nullptr);
    }
}

CProductionWindow::EFigureColour CProductionWindow::ConsumerExpenseFigure(float need, float s, float dissent,
                                                                         float& value) {
    // Content people with more than half the need paid get all of it.
    const bool full = dissent == 0.0f && s > 0.5f;
    // Half the track pays the full need. For a need of 10, 0.3 gives 6 and orange, 0.2 gives 4 and
    // red. At 0.6 it is 10 and green without dissent, but 12 and white with it.
    value = full ? need : need * s * 2.0f;
    // Tested before orange, which would also be true here. Red means less than half of the need is
    // paid.
    if (need > 2.0f * value) return kFigureRed;
    if (need > value) return kFigureOrange;
    return full ? kFigureGreen : kFigureWhite;
}

// ---- Roll-over texts -------------------------------------------------------------------------

std::string CProductionWindow::GetShareSliderText(int index) const {
    const CVQCountry* country = GetCountry();
    // An empty string rather than null: GetRollOverText stores and returns it, and does not go on
    // to the widgets behind.
    if (!country || index < 0 || index >= kShares) return {};
    const float s = m_shareSliders[static_cast<size_t>(index)]->GetValue() / 1000.0f;
    const float allocation = static_cast<float>(country->ic) * s;
    switch (index) {
        case kConsumer: {
            // Income at the slider's present position, so the text foretells the effect of a share
            // not sent yet.
            const float income = country->GetMoneyIncome(s);
            const float manpower = country->GetMoneyFromManpower();
            const float trade = country->resTradeIn[kResourceMoney] - country->resTradeOut[kResourceMoney];
            const float expenses = country->GetMoneyExpenses();
            // For example 50 income, 2 from offshore, 30 expenses and a trade of -4 give a balance
            // of 18.
            const float balance = income + country->resOffshore[kResourceMoney] - expenses + trade;
            // The order and types of the arguments must match the placeholders of the looked-up
            // text. Expenses are passed with a minus sign, and manpower money is split off from
            // the income.
            return Cut(FormatText(g_text.Lookup("DEL_SLIDER_CONSUMER"), balance, income - manpower, manpower,
                                  -expenses, trade));
        }
        case kProduction: {
            const float cost = country->SumProductionItemCost();
            // An empty queue counts as fully covered. An allocation of 30 against a cost of 40
            // shows 75, and more than the cost shows over 100.
            return Cut(FormatText(g_text.Lookup("DEL_SLIDER_PRODUCTION"), cost > 0.0f ? allocation / cost * 100.0f : 100.0f));
        }
        case kSupplies:
            return Cut(FormatText(g_text.Lookup("DEL_SLIDER_SUPPLIES2"), country->GetSupplyOutput(s),
                                  country->dailySupplyUse - country->resTradeOut[kResourceSupplies],
                                  country->resTradeIn[kResourceSupplies], country->resTradeOut[kResourceSupplies]));
        case kReinforcement: {
            int land = 0, air = 0, naval = 0;
            for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
                // The list can hold nodes already marked as removed, and nodes without a unit.
                if (node->removed || !node->value) continue;
                for (const auto& division : node->value->m_divisions) {
                    // The margin lets a strength of 99.9995 out of 100 pass as full, so rounding
                    // does not keep a division in the count. The test is written as a negation, so
                    // a quotient of 0 / 0 also leaves the division out.
                    if (!division || !(division->m_strength / division->m_maxStrength < 0.99999f)) continue;
                    if (division->GetKind() == kUnitAir)
                        ++air;
                    else if (division->GetKind() == kUnitNaval)
                        ++naval;
                    else
                        ++land;
                }
            }
            std::string text = g_text.Lookup("REINF_TITLE");
            text += "\n----------\n";
            // Takes the place of the three count lines, which are each left out when their count
            // is zero.
            if (land == 0 && air == 0 && naval == 0) text += g_text.Lookup("REINF_IDLE");
            if (land > 0) text += FormatText(g_text.Lookup("REINF_LAND"), land);
            if (air > 0) text += FormatText(g_text.Lookup("REINF_AIR"), air);
            if (naval > 0) text += FormatText(g_text.Lookup("REINF_NAVAL"), naval);
            text += "----------\n";
            text += FormatText(g_text.Lookup("DEL_SLIDER_REINFORCEMENT"),
                               Coverage(allocation, country->reinforcementNeed) * 100.0f, country->reinforcementNeed);
            return Cut(std::move(text));
        }
        case kUpgrade:
            return Cut(FormatText(g_text.Lookup("DEL_SLIDER_UPGRADE"),
                                  Coverage(allocation, country->upgradeNeed) * 100.0f, country->upgradingDivisions,
                                  country->upgradingBrigades));
        // The last share, repairs; the range check at the top lets no other index get here.
        default:
            return Cut(FormatText(g_text.Lookup("DEL_SLIDER_INFRASTRUCTURE"),
                                  Coverage(allocation, country->repairNeed) * 100.0f, country->repairingPrioritized,
                                  country->repairingNational, country->repairingOther));
    }
}

std::string CProductionWindow::GetMoneySliderText(int index) const {
    const CVQCountry* country = GetCountry();
    if (!country || index < 0 || index >= kMoneyLines) return {};
    const char* format = g_text.Lookup(kMoneyRows[index].rollOver);
    // The percentages below are worked out from the slider, so they change while it is dragged.
    const float s = m_moneySliders[static_cast<size_t>(index)]->GetValue() / 1000.0f;
    switch (index) {
        case kMoneyConsumer: return Cut(FormatText(format, country->GetDailyDissentChange(s)));
        // Passed on as plain text, since there is no figure to fill in.
        case kMoneyIntelligence: return Cut(format);
        // The effect rises fast at first and then flattens: 0 gives 0, half the track gives
        // log10(5.5) or about 74, and the full track gives 100.
        case kMoneyResearch: return Cut(FormatText(format, std::log10(s * 9.0f + 1.0f) * 100.0f));
        default: return Cut(FormatText(format, s * 100.0f));
    }
}

const char* CProductionWindow::GetRollOverText(int x, int y) {
    // The automation window lies on top, so it answers for its whole area. A null from it ends the
    // search, which keeps texts of covered widgets from showing through.
    if (m_autoWindow && m_autoWindow->Contains(x, y)) return m_autoWindow->GetRollOverText(x, y);
    if (m_queueShown && m_queueList->HitTest(x, y)) return m_queueList->GetRollOverText(x, y);
    for (int i = 0; i < kShares; ++i)
        if (OverSlider(*m_shareSliders[static_cast<size_t>(i)], x, y)) return StoreBudgetText(GetShareSliderText(i));
    for (int j = 0; j < kMoneyLines; ++j)
        if (OverSlider(*m_moneySliders[static_cast<size_t>(j)], x, y)) return StoreBudgetText(GetMoneySliderText(j));
    // Zero is a valid icon item, hence the test against negative values only.
    if (const int icon = ResourceIconAt(x, y); icon >= 0) return ResourceRollOverText(icon);
    return OrderRollOverText(x, y);
}

const char* CProductionWindow::GetDisabledRollOverText(int x, int y) {
    // The order panel is asked before the automation window here, unlike in GetRollOverText.
    if (const char* text = OrderDisabledRollOverText(x, y)) return text;
    if (m_autoWindow && m_autoWindow->Contains(x, y)) return nullptr;
    if (m_queueShown && m_queueList->HitTest(x, y)) return m_queueList->GetDisabledRollOverText(x, y);
    for (int i : kShortTextOrder)
        if (OverSlider(*m_shareSliders[static_cast<size_t>(i)], x, y))
            return StoreBudgetText(g_text.Lookup(kShareRows[i].rollOverTitle));
    CVQCountry* country = GetCountry();
    // Only the first four quick buttons stand for a building type; escorts and transports get no
    // text here.
    for (int i = 0; i < 4; ++i) {
        const int type = kQuickRows[i].buildingType;
        if (!m_quickButtons[static_cast<size_t>(i)]->HitTestPixel(x, y)) continue;
        // The order of the tests matters: the type is checked against the table's size before it
        // is used as an index, and the country for null before it is asked. Types that can only be
        // built in provinces get the refusal text even when the country may build them.
        if ((type > 0 && type < kProductionBuildingTypes && g_buildingOnlyInProvinces[type]) || !country ||
            !country->CanBuildInProvince(type, 0))
            return StoreBudgetText(g_text.Lookup("IWP_NOT_ALLOWED"));
    }
    return nullptr;
}

// The production window's resource summary (stocks, daily balances, manpower and IC) and the
// automation settings window with its six switches of the settings record.
#include "screens/ProductionSummary.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/Slider.h"
#include "events/VQEvent.h"
#include "screens/ProductionWindow.h"
#include "shell/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }

// The summary's rows: status item of the icon, picture, the country's resource index (-1 for
// manpower and IC), title key and the row's top.
struct SSummaryRow {
    // The status item's code, not the row's index: ResourceIconAt returns it and
    // ResourceRollOverText searches for it. Code 4 (manpower) and code 6 (IC) are picked out by
    // number below, because their rows have no resource index.
    int item;
    const char* picture;
    int resource;
    const char* title;
    int x, y;
};
// Row i belongs to m_resourceIcons[i] in building, drawing and hit testing, so the table needs a
// row for each icon and must keep their order.
constexpr SSummaryRow kSummaryRows[8] = {
    {5, "gfx\\interface\\icon_large_energy.bmp", 1, "RESOURCE_ENERGY", 632, 112},
    {1, "gfx\\interface\\icon_large_metal.bmp", 2, "RESOURCE_METAL", 632, 144},
    {2, "gfx\\interface\\icon_large_rubber.bmp", 3, "RESOURCE_RARE_MATERIALS", 632, 176},
    {0, "gfx\\interface\\icon_large_oil.bmp", 0, "RESOURCE_OIL", 632, 208},
    {7, "gfx\\interface\\icon_large_supplies.bmp", 5, "RESOURCE_SUPPLY", 632, 240},
    {3, "gfx\\interface\\icon_large_money.bmp", 4, "RESOURCE_MONEY", 632, 272},
    {4, "gfx\\interface\\icon_large_manpower.bmp", -1, "RESOURCE_MANPOWER", 632, 304},
    {6, "gfx\\interface\\icon_large_ic.bmp", -1, "RESOURCE_IC", 808, 108},
};

// The row's index is the EBox value, so the table must follow the order of that enum.
struct SBoxRow {
    int settingsOffset;
    const char* label;
    // Null for kAdvanced alone, which GetRollOverText leaves out of its search, so the null never
    // reaches the text lookup.
    const char* rollOver;  // null: none
    int x, y, labelX, labelY;
};
constexpr SBoxRow kBoxRows[CAutoProdWindow::kBoxCount] = {
    {kSettingsAutoSliders, "AUTOSLIDERS", "AUTOSLIDERS_TOOLTIP", 76, 25, 96, 27},
    {kSettingsAutoAdvancedSliders, "AUTOADVSLIDERS", nullptr, 76, 115, 96, 117},
    {kSettingsAutoPriorityProduction, "AUTOPRIOPROD", "AUTOPRIOPROD_TOOLTIP", 96, 45, 116, 47},
    {kSettingsAutoPriorityUpgrade, "AUTOPRIOUPGRADE", "AUTOPRIOUPGRADE_TOOLTIP", 96, 65, 116, 67},
    {kSettingsAutoPriorityReinforce, "AUTOPRIOREINFORCE", "AUTOPRIOREINFORCE_TOOLTIP", 96, 85, 116, 87},
    {kSettingsAutoNavalUnits, "AUTONAVALUNITS", "AUTONAVALUNITS_TOOLTIP", 76, 147, 96, 147},
};

// Reads the record afresh at each call, so a switch stored by OfferBox counts for the code that
// runs after it. Without a settings record every switch reads as off.
bool SwitchOn(int offset) { return g_settings && g_settings->GetRecordInt(offset) != 0; }

const char* StoreSummaryText(std::string text) {
    // One buffer serves all callers: the returned pointer holds until the next call replaces the
    // text.
    static std::string buffer;
    buffer = std::move(text);
    return buffer.c_str();
}

}  // namespace

// ---- The resource summary --------------------------------------------------------------------

std::string CProductionWindow::FormatStockLine(float stock, float change, int decimals) {
    // A stock of 1499.6 with a change of -3.24 gives "1500 (-3.2)". Two decimals are kept for
    // manpower, whose daily change is small; a decimals value other than 2 means one decimal.
    return FormatText(decimals == 2 ? "%.0f (%+.2f)" : "%.0f (%+.1f)", stock, change);
}

// Adds up what production, reinforcement, upgrading and repair leave unused. With 100 IC, a
// production share of 0.5 and a queue costing 40, 10 are idle; a reinforcement share of 0.1 with a
// need of 4 adds 6, giving 16. The consumer and supply shares are not counted.
int CProductionWindow::GetIdleIC(const CVQCountry& country) {
    const float ic = static_cast<float>(country.ic);
    // Held at zero, so a queue that costs more than its share does not eat into the idle IC of the
    // other shares.
    float idle = std::max(0.0f, ic * country.production - country.SumProductionItemCost());
    const float shares[3] = {country.reinforcement, country.upgrading, country.repairShare};
    const float needs[3] = {country.reinforcementNeed, country.upgradeNeed, country.repairNeed};
    // A share that falls short of its need adds nothing rather than a negative amount.
    for (int i = 0; i < 3; ++i)
        if (needs[i] < ic * shares[i]) idle += ic * shares[i] - needs[i];
    return static_cast<int>(std::lround(idle));
}

void CProductionWindow::BuildSummaryWidgets() {
    for (size_t i = 0; i < m_resourceIcons.size(); ++i) {
        m_resourceIcons[i] = std::make_unique<CSprite>(kSummaryRows[i].picture, true);
        m_resourceIcons[i]->SetPosition(kSummaryRows[i].x, kSummaryRows[i].y);
    }
}

void CProductionWindow::DrawResourceSummary() {
    const CVQCountry* country = GetCountry();
    // Without a country the icons are left out as well as the figures.
    if (!country) return;
    const uint32_t orange = CVideo::MapColour(255, 189, 0), white = CVideo::MapColour(255, 255, 255);
    for (size_t i = 0; i < m_resourceIcons.size(); ++i) {
        const SSummaryRow& row = kSummaryRows[i];
        m_resourceIcons[i]->Draw(0);
        std::string figure;
        // Resource rows show income less expense as the daily change. The two rows without a
        // resource index are told apart by item: 4 is manpower, the remaining one is IC, shown as
        // idle, current and rounded base.
        if (row.resource >= 0)
            figure = FormatStockLine(country->GetStock(row.resource),
                                     country->GetResourceIncome(row.resource) - country->GetResourceExpense(row.resource), 1);
        else if (row.item == 4)
            figure = FormatStockLine(country->manpower, country->GetProvinceManpowerIncome(), 2);
        else
            figure = FormatText("%d/%d/%d", GetIdleIC(*country), country->ic, country->icBaseRounded);
        Font14()->DrawLeft(g_text.Lookup(row.title), row.x + 40, row.y, g_backBuffer, orange, nullptr);
        Font14()->DrawLeft(figure.c_str(), row.x + 40, row.y + 12, g_backBuffer, white, nullptr);
    }
}

int CProductionWindow::ResourceIconAt(int x, int y) const {
    for (size_t i = 0; i < m_resourceIcons.size(); ++i)
        if (m_resourceIcons[i]->HitTestBox(x, y)) return kSummaryRows[i].item;
    // Item 0 is a real icon (oil), so callers must test for a negative answer and not for zero.
    return -1;
}

const char* CProductionWindow::ResourceRollOverText(int item) const {
    const CVQCountry* country = GetCountry();
    if (!country) return nullptr;
    if (item == 6) return country->GetIcTooltip();
    // Manpower finds no match here because its resource index is -1, so it ends in the null below.
    for (const SSummaryRow& row : kSummaryRows)
        if (row.item == item && row.resource >= 0) return country->GetResourceTooltip(row.resource);
    return nullptr;
}

// ---- The automation settings -----------------------------------------------------------------

CAutoProdWindow::CAutoProdWindow(CVQCountry* country)
    : CSprite("gfx\\interface\\bg_auto_production.bmp", true), m_country(country) {
    // The boxes work as switches: OfferBox reads a box's state after the event as on or off.
    // HandleEvent puts this same setting back after it disables a priority box.
    for (auto& box : m_boxes) {
        box = std::make_unique<CVQBtn>("gfx\\interface\\btn_kryssruta_small.bmp", 0);
        box->SetAutoRelease(false);
    }
    m_close = std::make_unique<CVQGenericButton>("", 0, 0, 0);
    m_close->Build(g_text.Lookup("CLOSE"), GetWidgetFont("eurostilecond14bold.bmp"), 156);
}

CAutoProdWindow::~CAutoProdWindow() = default;

// An index outside the table gives -1, which is no offset to read or write with.
int CAutoProdWindow::SwitchOf(int box) { return box >= 0 && box < kBoxCount ? kBoxRows[box].settingsOffset : -1; }

bool CAutoProdWindow::Contains(int x, int y) { return HitTestBox(x, y); }

// Returns true for a change in either direction, so the caller's follow-up runs on switching off
// as well as on. The answer is passed by reference and chains the boxes: once one has taken the
// event, later ones are still refreshed but not offered it.
bool CAutoProdWindow::OfferBox(int box, CVQEvent* event, int& answer) {
    CVQBtn& button = *m_boxes[static_cast<size_t>(box)];
    const int before = SwitchOn(SwitchOf(box)) ? 1 : 0;
    // The record decides what the box shows, so a switch changed elsewhere appears here on the
    // next event. With a record of 0 the state becomes 0, a click turns it to 1, and 1 is stored.
    button.SetState(before);
    if (answer == kEventNotHandled) answer = button.HandleEvent(event);
    const int after = button.GetState() != 0 ? 1 : 0;
    // Comparing the states, not the answer, keeps the record from being written on events that
    // leave the box as it was.
    if (after == before) return false;
    if (g_settings) g_settings->SetRecordInt(SwitchOf(box), after);
    return true;
}

int CAutoProdWindow::HandleEvent(CVQEvent* event) {
    const CPoint at = GetPosition();
    // Places are relative to the window, so they are set again before the hit tests in case the
    // window was moved.
    for (int box = 0; box < kBoxCount; ++box)
        m_boxes[static_cast<size_t>(box)]->SetPosition(at.x + kBoxRows[box].x, at.y + kBoxRows[box].y);
    m_close->SetPosition(at.x + 96, at.y + 210);
    int answer = kEventNotHandled;
    // 1. The automatic sliders; turning them on frees the share knobs until the window's next event.
    if (OfferBox(kAutoSliders, event, answer) && g_productionWindow)
        for (int i = 0; i < CProductionWindow::kShares; ++i) g_productionWindow->GetShareSlider(i)->GetKnob()->Enable();
    // 2. Their minimum and maximum.
    OfferBox(kAdvanced, event, answer);
    // 3. The priorities work only with the automatic sliders.
    for (int box : {kPrioProduction, kPrioUpgrade, kPrioReinforce}) {
        CVQBtn& button = *m_boxes[static_cast<size_t>(box)];
        // Read after the first box was offered the event, so switching the automatic sliders on or
        // off takes effect on the priorities within the same event.
        if (SwitchOn(kSettingsAutoSliders)) {
            button.Enable();
            OfferBox(box, event, answer);
        } else {
            // Auto release is on just while the box is disabled, then goes back to the
            // constructor's setting so that the box works as a switch again once enabled.
            button.SetAutoRelease(true);
            button.Disable();
            button.SetAutoRelease(false);
        }
    }
    // 4. The naval units.
    OfferBox(kNavalUnits, event, answer);
    // The close button sees the event only when no box has taken it.
    if (answer != kEventNotHandled) return answer;
    // 5. Closing shares the IC out at once when the sliders are automatic.
    answer = m_close->HandleEvent(event);
    if (!m_close->WasClicked()) return answer;
    if (SwitchOn(kSettingsAutoSliders) && m_country) m_country->DistributeIC();
    return 1;
}

int CAutoProdWindow::Draw(int) {
    CSprite::Draw(0);
    const CPoint at = GetPosition();
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    GetWidgetFont("eurostilecond20bold.bmp")->DrawCentred(g_text.Lookup("AUTOWINDOWTITLE"), at.x + 175, at.y + 2,
                                                          g_backBuffer, white, nullptr);
    for (int box = 0; box < kBoxCount; ++box) {
        const SBoxRow& row = kBoxRows[box];
        // Set here too, because a draw may come before the first event has placed the boxes.
        m_boxes[static_cast<size_t>(box)]->SetPosition(at.x + row.x, at.y + row.y);
        m_boxes[static_cast<size_t>(box)]->Draw(0);
        Font14()->DrawLeft(g_text.Lookup(row.label), at.x + row.labelX, at.y + row.labelY, g_backBuffer, white, nullptr);
    }
    m_close->SetPosition(at.x + 96, at.y + 210);
    m_close->Draw(0);
    return 0;
}

const char* CAutoProdWindow::GetRollOverText(int x, int y) {
    for (int box : {kNavalUnits, kAutoSliders, kPrioProduction, kPrioUpgrade, kPrioReinforce}) {
        if (!m_boxes[static_cast<size_t>(box)]->HitTestPixel(x, y)) continue;
        // Relies on the three priority values standing next to each other in EBox. While the
        // automatic sliders are off, these boxes explain why they are disabled instead of what
        // they do.
        const bool priority = box >= kPrioProduction && box <= kPrioReinforce;
        if (priority && !SwitchOn(kSettingsAutoSliders)) return StoreSummaryText(g_text.Lookup("AUTOPRIODISABLED"));
        return StoreSummaryText(g_text.Lookup(kBoxRows[box].rollOver));
    }
    return nullptr;
}

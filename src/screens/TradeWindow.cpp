// The trade window: the filter of possible partners, the offer dialog with the rules that allow its
// OK button, the lists refreshed when the world changes under them, the convoy manager and the
// automation panel it opens, the agreement menu and the rows of provinces and convoys.
#include "screens/TradeWindow.h"

#include "core/GameDate.h"
#include "core/ListEntries.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/TradeDeal.h"
#include "country/diplomacy/Treaty.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Convoy.h"
#include "rules/Global.h"
#include "screens/AutoTradeWindow.h"
#include "screens/ConvoyWindows.h"
#include "screens/CountryList.h"
#include "screens/DiplomaticActions.h"
#include "screens/ProductionWindow.h"
#include "screens/TreatyInfoSlot.h"
#include "shell/MapMenu.h"
#include "shell/Player.h"
#include "world/Province.h"

#include <algorithm>
#include <strings.h>

namespace {

// Compared with a plain greater-than in ApplyFilter, so a tradeable amount of 1.0 lists a country
// and 0.99 does not. Sitting just under 1 also lets through a sum that float rounding left a hair
// short, such as 0.99995.
constexpr float kTradeableLimit = 0.9999f;
// Store cuts a text to this many bytes, the terminating zero not counted.
constexpr size_t kRollOverLimit = 1245;
constexpr size_t kConvoyTextLimit = 4255;
constexpr int kPoliticsLook = 0;
// PlaceOfferButtons compares the dialog's frame width with this: 350 puts the buttons on the upper
// line at y 454, 351 on the lower one at y 712.
constexpr int kNarrowDialog = 351;

// The tabs: text key, picture, and for the resource tabs the resource index they sort by.
struct STradeTab {
    const char* key;
    const char* picture;
    // -1 marks a tab that filters by CountryTabAdmits. Oil is resource 0, so code must test for >=
    // 0 and not for non-zero.
    int resource;
};
constexpr const char* kRegionTab = "gfx\\interface\\tab_diplomacy.bmp";
constexpr const char* kResourceTab = "gfx\\interface\\tab_resource.bmp";
// The place in this table is the tab's number: ApplyFilter and CountryTabAdmits receive it, and
// the constructor puts entries 0-3, 4-7 and 8 onward on three lines. Moving a row therefore
// changes its filter and its place together.
constexpr STradeTab kTradeTabs[CTradeWindow::kTabs] = {
    {"TF_ALL", kRegionTab, -1},      {"TF_AXIS", kRegionTab, -1},     {"TF_ALLIES", kRegionTab, -1},
    {"TF_COMMIES", kRegionTab, -1},  {"TF_AFRICA", kRegionTab, -1},   {"TF_AMERICA", kRegionTab, -1},
    {"TF_ASIA", kRegionTab, -1},     {"TF_EUROPE", kRegionTab, -1},   {"TF_ENERGY", kResourceTab, 1},
    {"TF_METAL", kResourceTab, 2},   {"TF_RARE", kResourceTab, 3},    {"TF_OIL", kResourceTab, 0},
    {"TF_SUPPLY", kResourceTab, 5},  {"TF_MONEY", kResourceTab, 4},
};

// The large icons: picture, status-bar item of their roll-over, resource index (-1 for IC),
// label key and the icon's place; label and value stand 40 pixels to its right.
struct SLargeIcon {
    const char* picture;
    // This is a different numbering from the resource index: energy is item 5 here but resource 1.
    // Only GetStatusBarText takes it.
    int item;
    int resource;
    const char* label;
    int x, y;
};
constexpr SLargeIcon kLargeIconRows[CTradeWindow::kLargeIcons] = {
    {"gfx\\interface\\icon_large_energy.bmp", 5, 1, "RESOURCE_ENERGY", 342, 108},
    {"gfx\\interface\\icon_large_metal.bmp", 1, 2, "RESOURCE_METAL", 342, 143},
    {"gfx\\interface\\icon_large_rubber.bmp", 2, 3, "RESOURCE_RARE_MATERIALS", 492, 108},
    {"gfx\\interface\\icon_large_oil.bmp", 0, 0, "RESOURCE_OIL", 492, 143},
    {"gfx\\interface\\icon_large_supplies.bmp", 7, 5, "RESOURCE_SUPPLY", 642, 108},
    {"gfx\\interface\\icon_large_money.bmp", 3, 4, "RESOURCE_MONEY", 642, 143},
    {"gfx\\interface\\icon_large_ic.bmp", 6, -1, "RESOURCE_IC", 792, 108},
};

// Places on the screen.
constexpr CPoint kBackground{56, 96};
constexpr CPoint kCountryListAt{72, 168};
constexpr CPoint kAgreementsAt{339, 511};
constexpr CPoint kAutomationButtonAt{440, 721};
constexpr CPoint kConvoyListAt{724, 226};
constexpr CPoint kProvinceListAt{724, 515};
constexpr CPoint kConvoyButtonAt{764, 201};
constexpr CPoint kOfferAt{332, 199};
constexpr CPoint kConvoyWindowAt{616, 96};
// The same corner as kOfferAt: the panel lies over the offer dialog, and HandleOffer counts on
// that when it keeps events from the dialog while the panel is open.
constexpr CPoint kAutomationAt{332, 199};

// The goods of a convoy and of a province row in the rows' order: oil, rare materials, energy,
// metal, supplies (status-bar icons 0, 2, 5, 1, 7).
constexpr const char* kGoodsIcons[5] = {"gfx\\interface\\res_0.bmp", "gfx\\interface\\res_2.bmp", "gfx\\interface\\res_5.bmp",
                                        "gfx\\interface\\res_1.bmp", "gfx\\interface\\res_7.bmp"};

uint32_t Colour(int r, int g, int b) { return CVideo::MapColour(r, g, b); }
CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }
CFont* Font14Bold() { return GetWidgetFont("eurostilecond14bold.bmp"); }
// Null when the lookup yields nothing or an object of another type. Rows keep ids and look the
// object up at each use, so every caller must be ready for null.
CConvoy* FindConvoy(const CVQID& id) { return dynamic_cast<CConvoy*>(LookupDynamicObject(id)); }
CVQTreaty* FindTreaty(const CVQID& id) { return dynamic_cast<CVQTreaty*>(LookupDynamicObject(id)); }
// An id of 0, a negative one or one past the last province gives an empty string and not null, so
// the result can go straight into a %s.
const char* ProvinceName(int id) {
    const CProvince* province = id > 0 && id < g_provinceCount ? GetProvince(id) : nullptr;
    return province ? province->GetName() : "";
}


// RebuildProvinceList and CountPoolProvinces both ask this. If one of them used another test, the
// counts would differ and RefreshLists would rebuild the list at every event.
bool HasPool(const CProvince& p) {
    return p.supplyStock > 0.0f || p.rareMaterialsStock > 0.0f || p.metalStock > 0.0f || p.energyStock > 0.0f ||
           p.oilStock > 0.0f;
}

std::string DateText(const CGameDate& date) { return FormatDateText(date, 64); }

// Moves the text into a buffer that outlives the call, since the callers return a bare pointer.
// The pointer holds until the next Store into the same buffer, so a caller must not keep it
// longer.
const char* Store(std::string& buffer, std::string text, size_t limit) {
    buffer = std::move(text);
    if (buffer.size() > limit) buffer.resize(limit);
    return buffer.c_str();
}

// Calls the function for each of the country's existing convoys: the others first, then the trade
// convoys, each in list order.
template <class F>
void ForEachConvoy(const CVQCountry& country, F&& f) {
    // Two passes over the same list, one for each value of m_trade. Trade convoy A, supply convoy
    // B and trade convoy C come out as B, A, C.
    for (const bool trade : {false, true})
        for (CConvoy* convoy : ListEntries(country.convoys))
            if (convoy && convoy->m_trade == trade) f(*convoy);
}

// Counts exactly the entries ForEachConvoy visits, leaving out null ones, so the result can be
// compared with the number of rows in the convoy list.
int CountConvoys(const CVQCountry& country) {
    int n = 0;
    for (CConvoy* convoy : ListEntries(country.convoys)) n += convoy ? 1 : 0;
    return n;
}

// The player may stand on either side of the treaty, and both countries must still exist. The
// agreement list and CountTradeTreaties share this test, which keeps their numbers comparable.
bool IsTradeTreatyOf(const CVQTreaty* treaty, int player) {
    return treaty && treaty->m_type == CVQTreaty::kTrade && (treaty->m_country1 == player || treaty->m_country2 == player) &&
           GetCountry(treaty->m_country1) && GetCountry(treaty->m_country2);
}

}  // namespace

// Values above 9999 are shown in rounded thousands: 9999 stays "9999", 12600 becomes "13K". As the
// limit is tested before rounding, 9999.4 already reads "10K".
std::string FormatPoolValue(float value) {
    if (value > 9999.0f) return FormatText("%.0fK", static_cast<double>(value) / 1000.0);
    return FormatText("%.0f", static_cast<double>(value));
}

// ---- Province rows -----------------------------------------------------------------------------------

CIWProvinceSlot::CIWProvinceSlot(int province) : m_province(province) {
    // The icons follow kGoodsIcons, and Draw pairs icon i with value i, so ShownValues must return
    // its five texts in that same order.
    for (size_t i = 0; i < m_icons.size(); ++i) m_icons[i] = std::make_unique<CSprite>(kGoodsIcons[i], true);
}

CIWProvinceSlot::~CIWProvinceSlot() = default;

// Returns five texts, or none when the province id is out of range; Draw takes the empty result as
// a sign to draw nothing.
std::vector<std::string> CIWProvinceSlot::ShownValues() const {
    const CProvince* province = m_province > 0 && m_province < g_provinceCount ? ::GetProvince(m_province) : nullptr;
    if (!province) return {};
    float values[5] = {province->oilStock, province->rareMaterialsStock, province->energyStock, province->metalStock,
                       province->supplyStock};
    // The capital row shows the nation's stocks: oil, rare materials, energy, metal, supplies.
    if (const CVQPlayer* player = g_player) {
        const int capital = player->capital;
        const CProvince* home = capital > 0 && capital < g_provinceCount ? ::GetProvince(capital) : nullptr;
        // The same choice as CTradeWindow::CapitalRowProvince: the capital while the player holds
        // it, otherwise the fallback province. The two must change together, or the first row of
        // the list would show a province's pool in place of the national stocks.
        const int row = home && home->GetOwner() == player ? capital : player->capitalFallback;
        if (row == m_province) {
            // Resource indices in the order of the icons: oil 0, rare materials 3, energy 1, metal
            // 2, supplies 5. Index 4, money, has no icon in these rows.
            const int resources[5] = {0, 3, 1, 2, 5};
            for (int i = 0; i < 5; ++i) values[i] = player->GetStock(resources[i]);
        }
    }
    std::vector<std::string> shown;
    for (const float value : values) shown.push_back(FormatPoolValue(value));
    return shown;
}

int CIWProvinceSlot::Draw(int) {
    const std::vector<std::string> values = ShownValues();
    CFont* font = Font14();
    // An empty result must be caught here, because the loop below reads five values without
    // checking.
    if (values.empty() || !font || !g_backBuffer) return 0;
    const uint32_t white = Colour(255, 255, 255);
    const int x = m_x, y = m_y;
    font->DrawLeftShadowed(ProvinceName(m_province), x, y + 3, g_backBuffer, white, nullptr);
    // Oil, rare materials, energy on the first line; metal, supplies on the second.
    const CPoint icons[5] = {{x, y + 16}, {x + 48, y + 16}, {x + 96, y + 16}, {x, y + 32}, {x + 48, y + 32}};
    // Each number stands 20 pixels right of its icon and 3 below its top, so the third icon at x +
    // 96 has its number at x + 116.
    for (size_t i = 0; i < 5; ++i) {
        m_icons[i]->MoveAndDraw(icons[i].x, icons[i].y);
        font->DrawLeftShadowed(values[i].c_str(), icons[i].x + 20, icons[i].y + 3, g_backBuffer, white, nullptr);
    }
    return 0;
}

// ---- Convoy rows --------------------------------------------------------------------------------------

CIWConvoyInfoSlot::CIWConvoyInfoSlot(const CConvoy& convoy, CTradeWindow* window) : m_convoy(convoy.GetID()), m_window(window) {
    for (size_t i = 0; i < m_icons.size(); ++i) m_icons[i] = std::make_unique<CSprite>(kGoodsIcons[i], true);
}

CIWConvoyInfoSlot::~CIWConvoyInfoSlot() = default;

// Acts on the release of the left button and never claims the event, even after opening the detail
// window, so the handlers asked later still see it.
int CIWConvoyInfoSlot::HandleEvent(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_MOUSELBUP_) return kEventNotHandled;
    const CPoint at = EventPosition(event);
    const CConvoy* convoy = FindConvoy(m_convoy);
    // A trade convoy does not open the detail window; only its roll-over tells about it. The
    // position is tested here because the event may have happened outside this row.
    if (convoy && !convoy->m_trade && Contains(at.x, at.y) && m_window) m_window->OpenConvoyDetail(*convoy);
    return kEventNotHandled;
}

// The tests run from the most special case down, and the first match wins: a working supply route
// to foreign soil, any other working convoy, a home convoy with nothing to carry, and last a
// convoy that ought to run but does not. The first case looks the same whether or not the row is
// selected.
uint32_t CIWConvoyInfoSlot::RouteColour() const {
    const CConvoy* convoy = FindConvoy(m_convoy);
    if (!convoy) return 0;
    const bool selected = IsSelected();
    // An end province outside the valid range counts as none, which rules out the front-abroad
    // colour but still lets the tests below decide.
    const CProvince* end = convoy->m_end > 0 && convoy->m_end < g_provinceCount ? GetProvince(convoy->m_end) : nullptr;
    // Supplies for a front abroad stand out.
    if (end && end->GetOwnerId() != convoy->m_owner && convoy->IsOperational() && !convoy->m_trade)
        return Colour(38, 255, 178);
    if (convoy->IsOperational()) return selected ? Colour(255, 255, 255) : Colour(208, 232, 248);
    // A convoy from home that needs to bring neither oil nor supplies stands idle for a good
    // reason, so it is green and not red.
    if (convoy->ShipsFromHome() && !convoy->IsOilNeeded() && !convoy->IsSupplyNeeded())
        return selected ? Colour(0, 255, 0) : Colour(0, 178, 0);
    return selected ? Colour(236, 62, 68) : Colour(196, 22, 28);
}

// Unlike in RouteColour, the "nothing needed" test comes first and does not ask whether the convoy
// is operational, so a running convoy can have a green count beside a pale route.
uint32_t CIWConvoyInfoSlot::CountColour() const {
    const CConvoy* convoy = FindConvoy(m_convoy);
    if (!convoy) return 0;
    const bool selected = IsSelected();
    if (convoy->ShipsFromHome() && !convoy->IsOilNeeded() && !convoy->IsSupplyNeeded())
        return selected ? Colour(0, 255, 0) : Colour(0, 178, 0);
    // Only the transports decide: with a base need of 4, 3 transports are red and 4 are white,
    // however many escorts there are.
    if (convoy->m_transports < convoy->GetBaseTransportNeed()) return selected ? Colour(236, 62, 68) : Colour(196, 22, 28);
    return Colour(255, 255, 255);
}

int CIWConvoyInfoSlot::Draw(int) {
    const CConvoy* convoy = FindConvoy(m_convoy);
    CFont* font = Font14();
    if (!convoy || !font || !g_backBuffer) return 0;
    const int x = m_x, y = m_y;
    const int line = font->GetCellHeight();
    const std::string route = FormatText("%s --> %s", ProvinceName(convoy->m_start), ProvinceName(convoy->m_end));
    // Only the supply route to a front abroad (mint) is lifted by a shadow.
    const uint32_t colour = RouteColour();
    // The mapped colour itself serves as the mark of a route abroad. Changing that colour in
    // RouteColour means changing it here too, or the shadow is lost.
    if (colour == Colour(38, 255, 178))
        font->DrawLeftShadowed(route.c_str(), x, y, g_backBuffer, colour, nullptr);
    else
        font->DrawLeft(route.c_str(), x, y, g_backBuffer, colour, nullptr);
    // Transports and escorts as "12/3", ending at x + 140 so that the counts of all rows line up
    // on their right edge.
    font->DrawRightAligned(FormatText("%d/%d", convoy->m_transports, convoy->m_escorts).c_str(), x + 140, y + line - 1,
                           g_backBuffer, CountColour(), nullptr);
    // In the order of kGoodsIcons, since the index also picks the icon.
    const bool goods[5] = {convoy->m_oil, convoy->m_rareMaterials, convoy->m_energy, convoy->m_metal, convoy->m_supply};
    // Moves on only after an icon is drawn, so the icons close up to the left: a convoy of oil and
    // metal has them at x and x + 18, with no gap for the goods between.
    int u = x;
    for (size_t i = 0; i < 5; ++i) {
        if (!goods[i]) continue;
        m_icons[i]->MoveAndDraw(u, y + line - 2);
        u += 18;
    }
    return 0;
}

// Trade convoys and running convoys answer for any position; only the reasons why a convoy stands
// still are tied to the row's own area. The text lies in m_text and lasts until the next call.
const char* CIWConvoyInfoSlot::GetRollOverText(int x, int y) {
    const CConvoy* convoy = FindConvoy(m_convoy);
    if (!convoy) return nullptr;
    if (convoy->m_trade) {
        // The treaty may have ended while the convoy remains. The country and its capital are then
        // left blank, and the route is still shown.
        const CVQTreaty* treaty = FindTreaty(convoy->m_treatyId);
        const CVQCountry* first = treaty ? GetCountry(treaty->m_country1) : nullptr;
        std::string text = FormatText(g_text.Lookup("TA_CONV_TO"), ProvinceName(convoy->m_start), ProvinceName(convoy->m_end),
                                      first ? first->GetName() : "", first ? ProvinceName(first->capital) : "");
        if (!convoy->IsOperational()) text += "\n(Not active)";
        return Store(m_text, std::move(text), kConvoyTextLimit);
    }
    if (convoy->IsOperational()) {
        // ConvoyCargoLines gives an empty text for a convoy with nothing aboard, and the line for
        // no cargo takes its place. The conditional yields a std::string, so the plus joins two
        // texts.
        const std::string cargo = ConvoyCargoLines(*convoy);
        return Store(m_text, g_text.Lookup("CONVOY_DAILYSHIPPING") + (cargo.empty() ? g_text.Lookup("CONVOY_NADA") : cargo),
                     kConvoyTextLimit);
    }
    if (!Contains(x, y)) return nullptr;
    // The reasons are tried in order: nothing to carry, then no route, then too few transports. A
    // convoy to which several apply names only the first.
    if (convoy->ShipsFromHome() && !convoy->IsOilNeeded() && !convoy->IsSupplyNeeded())
        return Store(m_text, g_text.Lookup("CONVOY_NOTNEEDED"), kConvoyTextLimit);
    // A path needs at least its two ends, so one with fewer than two points means no route was
    // found.
    if (convoy->m_path.size() < 2) return Store(m_text, g_text.Lookup("CONVOY_NOPATH"), kConvoyTextLimit);
    return Store(m_text, FormatText(g_text.Lookup("CONVOY_TRANSPORTSNEEDED"), convoy->GetBaseTransportNeed()), kConvoyTextLimit);
}

// ---- The window --------------------------------------------------------------------------------------

CTradeWindow::CTradeWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_background(std::make_unique<CSprite>("gfx\\interface\\bg_trade.bmp", false)),
      m_ok(std::make_unique<CVQOKButton>()),
      m_cancel(std::make_unique<CVQCancelButton>()),
      m_countryList(std::make_unique<CCountryListBox>(522)),
      m_agreements(std::make_unique<CNewListBox>(334, 192, 0)),
      m_convoyList(std::make_unique<CNewListBox>(227, 256, 0)),
      m_provinces(std::make_unique<CNewListBox>(227, 192, 0)),
      m_convoyButton(std::make_unique<CVQBtn>("gfx\\interface\\button_convoys.bmp", 0)) {
    m_background->SetPosition(kBackground.x, kBackground.y);
    for (int i = 0; i < kTabs; ++i) {
        auto& tab = m_tabs[static_cast<size_t>(i)];
        tab = std::make_unique<CVQBtn>(kTradeTabs[i].picture, g_text.Lookup(kTradeTabs[i].key), Font14(), 0, 0, Colour(255, 189, 0));
        // The chosen tab has to stay down after the click; ApplyFilter releases the tabs itself
        // when another one is picked.
        tab->SetAutoRelease(false);
        // Three lines of tabs, the last with narrower steps: tab 5 lands at 56 + 64 * 1 = 120 on
        // the second line, tab 9 at 56 + 42 * 1 = 98 on the third.
        if (i < 4) tab->SetPosition(56 + 64 * i, 100);
        else if (i < 8) tab->SetPosition(56 + 64 * (i - 4), 116);
        else tab->SetPosition(56 + 42 * (i - 8), 132);
    }
    m_countryList->SetPosition(kCountryListAt.x, kCountryListAt.y);
    m_agreements->SetPosition(kAgreementsAt.x, kAgreementsAt.y);
    m_convoyList->SetPosition(kConvoyListAt.x, kConvoyListAt.y);
    m_provinces->SetPosition(kProvinceListAt.x, kProvinceListAt.y);
    m_convoyButton->SetPosition(kConvoyButtonAt.x, kConvoyButtonAt.y);
    m_automationButton = std::make_unique<CVQGenericButton>("", 0, 0, 0);
    m_automationButton->Build(g_text.Lookup("AUTO_PROD_BUTTON"), Font14(), 120);
    m_automationButton->SetPosition(kAutomationButtonAt.x, kAutomationButtonAt.y);
    for (int i = 0; i < kLargeIcons; ++i) {
        m_icons[static_cast<size_t>(i)] = std::make_unique<CSprite>(kLargeIconRows[i].picture, true);
        // The icons get their place only here. DrawResources draws them and GetRollOverText tests
        // the mouse against them without placing them again.
        m_icons[static_cast<size_t>(i)]->SetPosition(kLargeIconRows[i].x, kLargeIconRows[i].y);
    }
}

CTradeWindow::~CTradeWindow() = default;

CVQCountry* CTradeWindow::Own() const { return GetOwner(); }

// Gives -1 both for a tab that has no resource and for a number outside the table.
int CTradeWindow::TabResource(int tab) { return tab >= 0 && tab < kTabs ? kTradeTabs[tab].resource : -1; }

// Fills the lists, shows the first tab and selects its top row. No offer is made yet: the next
// HandleEvent reads the selection, sets the partner and builds the dialog. With an empty country
// list nothing is selected here.
void CTradeWindow::Open() {
    RebuildProvinceList();
    RebuildConvoyList();
    RebuildAgreementList();
    ApplyFilter(0);
    if (auto* node = m_countryList->GetHeadNode())
        if (auto* first = dynamic_cast<CIWCountryInfoSlot*>(node->value)) m_countryList->SelectRow(first);
}

// Drops only the convoy manager. The offer and the automation panel stay as they are.
void CTradeWindow::Close() { m_convoys.reset(); }

// Always starts a new convoy window in place of an open one, whereas OpenConvoy reuses the window
// that is there.
void CTradeWindow::OpenConvoyDetail(const CConvoy& convoy) {
    m_convoys = std::make_unique<CConvoyWindow>();
    m_convoys->OpenConvoy(convoy);
}

void CTradeWindow::OpenConvoy(const CConvoy& convoy) {
    if (!m_convoys) m_convoys = std::make_unique<CConvoyWindow>();
    m_convoys->OpenConvoy(convoy);
}

// The ids come in the order shown, top row first, so they follow the current tab's filter and
// sorting.
std::vector<int> CTradeWindow::ListedCountries() const {
    std::vector<int> ids;
    for (auto* node = m_countryList->GetHeadNode(); node; node = node->next)
        if (const auto* row = dynamic_cast<const CIWCountryInfoSlot*>(node->value)) ids.push_back(row->GetCountryId());
    return ids;
}

// ---- The lists

void CTradeWindow::ApplyFilter(int tab) {
    // Out-of-range numbers are pulled to the nearest tab, since m_tab indexes m_tabs just below:
    // -1 becomes 0 and kTabs becomes kTabs - 1.
    m_tab = std::clamp(tab, 0, kTabs - 1);
    // Releasing all tabs first leaves exactly one pressed, whichever was down before.
    for (auto& button : m_tabs) button->Release();
    m_tabs[static_cast<size_t>(m_tab)]->SetState(1);
    m_tabs[static_cast<size_t>(m_tab)]->ShowPressed();
    // Read before RemoveAll, because an emptied list no longer has the old position to give back.
    const float fraction = m_countryList->GetScrollFraction();
    m_countryList->RemoveAll();
    const CVQCountry* own = Own();
    if (!own) return;
    const int player = own->GetIndex();
    const int resource = TabResource(m_tab);
    // Name and amount are fetched once per country and kept for the sort, so the comparisons need
    // not ask for them again.
    struct SEntry {
        int id;
        std::string name;
        float amount;
    };
    std::vector<SEntry> listed;
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* c = GetCountry(id);
        if (!c || id == player || !IsRegularCountryId(id)) continue;
        if (own->GetRelation(id).war) continue;
        // An overlord of 0 means independent. A vassal of the player stays in the list, while a
        // vassal of anyone else is left out.
        if (c->overlord != 0 && c->overlord != player) continue;
        // A player who is a vassal can deal with the overlord alone: with own overlord 7, every id
        // but 7 drops out here. MayOffer repeats these rules.
        if (own->overlord != 0 && own->overlord != id) continue;
        float amount = 0.0f;
        if (resource >= 0) {
            amount = c->GetTradeableAmount(resource);
            // Written as a negated greater-than so that an amount that is not a number is left out
            // as well.
            if (!(amount > kTradeableLimit)) continue;
        } else if (!CountryTabAdmits(m_tab, id)) {
            continue;
        }
        listed.push_back({id, CountryNameFromId(id), amount});
    }
    // Each row goes before the first one with a greater name, or a smaller amount: a stable sort of
    // the ids in order.
    if (resource >= 0)
        std::stable_sort(listed.begin(), listed.end(), [](const SEntry& a, const SEntry& b) { return a.amount > b.amount; });
    else
        std::stable_sort(listed.begin(), listed.end(),
                         [](const SEntry& a, const SEntry& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    // Stays null when the new filter hides the current partner. m_partner itself is not changed
    // here; only HandleEvent does that, when it finds a different country selected.
    CIWCountryInfoSlot* partnerRow = nullptr;
    for (const SEntry& entry : listed) {
        auto* row = new CIWCountryInfoSlot(entry.id, kPoliticsLook);
        m_countryList->AddTail(row);
        if (entry.id == m_partner) partnerRow = row;
    }
    m_countryList->ScrollToFraction(fraction);
    m_countryList->SelectRow(partnerRow);
}

void CTradeWindow::RebuildAgreementList() {
    const float fraction = m_agreements->GetScrollFraction();
    m_agreements->RemoveAll();
    const CVQCountry* own = Own();
    if (own && g_global)
        for (CVQTreaty* treaty : ListEntries(g_global->treaties))
            if (IsTradeTreatyOf(treaty, own->GetIndex())) m_agreements->AddTail(new CIWTreatyInfoSlot(treaty->GetID()));
    m_agreements->ScrollToFraction(fraction);
}

// Goes back to the top after each rebuild, unlike the other lists, which keep their scroll
// position. The rows hold a pointer to this window to open a convoy, so they must not outlive it.
void CTradeWindow::RebuildConvoyList() {
    m_convoyList->RemoveAll();
    if (const CVQCountry* own = Own())
        ForEachConvoy(*own, [&](const CConvoy& convoy) { m_convoyList->AddTail(new CIWConvoyInfoSlot(convoy, this)); });
    m_convoyList->ScrollToFraction(0.0f);
}

// When another country holds the capital, the fallback province stands in.
// CIWProvinceSlot::ShownValues repeats this rule to know which row carries the national stocks. 0
// means there is no owner.
int CTradeWindow::CapitalRowProvince() const {
    const CVQCountry* own = Own();
    if (!own) return 0;
    const int capital = own->capital;
    const CProvince* home = capital > 0 && capital < g_provinceCount ? GetProvince(capital) : nullptr;
    return home && home->GetOwner() == own ? capital : own->capitalFallback;
}

void CTradeWindow::RebuildProvinceList() {
    const float fraction = m_provinces->GetScrollFraction();
    m_provinces->RemoveAll();
    const CVQCountry* own = Own();
    if (!own) return;
    // Added whether or not the province holds a pool, which is why CountPoolProvinces starts at 1.
    m_provinces->AddTail(new CIWProvinceSlot(CapitalRowProvince()));
    auto addPools = [&](const CVQCountry& country) {
        for (const int id : country.ownedprovinces)
            if (const CProvince* p = id > 0 && id < g_provinceCount ? GetProvince(id) : nullptr; p && HasPool(*p))
                m_provinces->AddTail(new CIWProvinceSlot(id));
    };
    // The player's own provinces come first, then those of each vassal in the order of
    // g_countries.
    addPools(*own);
    for (const CVQCountry* country : g_countries)
        if (country && country != own && country->overlord == own->GetIndex()) addPools(*country);
    m_provinces->ScrollToFraction(fraction);
}

int CTradeWindow::CountTradeTreaties() const {
    const CVQCountry* own = Own();
    int n = 0;
    if (own && g_global)
        for (CVQTreaty* treaty : ListEntries(g_global->treaties)) n += IsTradeTreatyOf(treaty, own->GetIndex()) ? 1 : 0;
    return n;
}

// Must count just what RebuildProvinceList adds: the capital row, then every province with a pool
// owned by the player or a vassal. Any change there has to be made here too, or RefreshLists
// rebuilds at each event.
int CTradeWindow::CountPoolProvinces() const {
    const CVQCountry* own = Own();
    if (!own) return 0;
    int n = 1;
    auto count = [&](const CVQCountry& country) {
        for (const int id : country.ownedprovinces)
            if (const CProvince* p = id > 0 && id < g_provinceCount ? GetProvince(id) : nullptr; p && HasPool(*p)) ++n;
    };
    count(*own);
    for (const CVQCountry* country : g_countries)
        if (country && country != own && country->overlord == own->GetIndex()) count(*country);
    return n;
}

// Cost: one walk of the treaty list, the convoys and the owned provinces of the player and its
// vassals per event.
void CTradeWindow::RefreshLists() {
    const CVQCountry* own = Own();
    if (!own) return;
    // Covers what the count cannot show: when one treaty ends and another begins between two
    // events, the number is unchanged, but a row now points to a treaty that is gone.
    bool stale = false;
    for (auto* node = m_agreements->GetHeadNode(); node && !stale; node = node->next)
        if (const auto* row = dynamic_cast<const CIWTreatyInfoSlot*>(node->value); row && !row->GetTreaty()) stale = true;
    // Rebuilding only on a difference spares the lists at most events, as each rebuild throws away
    // all rows and makes new ones.
    if (stale || CountTradeTreaties() != m_agreements->GetCount()) RebuildAgreementList();
    if (CountConvoys(*own) != m_convoyList->GetCount()) RebuildConvoyList();
    if (CountPoolProvinces() != m_provinces->GetCount()) RebuildProvinceList();
}

// ---- The offer

bool CTradeWindow::MayOffer() const {
    const CVQCountry* own = Own();
    const CVQCountry* partner = GetCountry(m_partner);
    if (!own || !partner || partner == own) return false;
    const int cost = own->GetDiplomacy().GetActionCost(kOfferAction, 0, m_partner);
    // The money is cut to whole units first: with 4.9 in hand, a cost of 4 passes and a cost of 5
    // does not. A cost of 0 or less passes even when the country is in debt.
    if (cost > 0 && cost > static_cast<int>(own->money)) return false;
    if (own->GetRelation(m_partner).war) return false;
    // The vassal and war rules of ApplyFilter, tested again because the world may have changed
    // since the partner was listed and chosen.
    if (partner->overlord != 0 && partner->overlord != own->GetIndex()) return false;
    if (own->overlord != 0 && own->overlord != m_partner) return false;
    return own->IsDiplomacyAllowedWith(m_partner);
}

// Replaces the dialog, and with it everything entered so far, by an empty one for the current
// partner. OK and Cancel belong to the window and outlive the dialog, so they are released along
// with the change.
void CTradeWindow::NewOffer() {
    m_offer = std::make_unique<CIWOfferTradeAgreementAction>(m_partner, "gfx\\interface\\tradescreen_offer.bmp");
    m_offer->SetPosition(kOfferAt.x, kOfferAt.y);
    m_ok->Release();
    m_cancel->Release();
}

void CTradeWindow::ProposeOffer() {
    CVQCountry* own = Own();
    CTradeDeal* deal = m_offer ? m_offer->GetTradeDeal() : nullptr;
    if (!own || !deal) return;
    // A separate copy is handed on, because the dialog the deal comes from is destroyed by the
    // NewOffer that follows in HandleOffer.
    CTradeDeal copy;
    copy.CopyFrom(*deal);
    own->ProposeTradeDeal(m_partner, copy, kOfferAction);
}

// Takes the result so far and returns the new one. -1 is a private signal that the dialog
// confirmed by itself, on which HandleEvent stops at once; other values go on through the
// remaining steps.
int CTradeWindow::HandleOffer(CVQEvent* event, int result) {
    // Set afresh at every event, whoever handled it, so OK goes dead as soon as money, war or the
    // entries forbid the offer.
    m_ok->Enable();
    if (!m_offer->CanConfirm() || !MayOffer()) m_ok->Disable();
    // Done before the buttons see the event, since the dialog may have changed its page or width
    // and a click is judged by where they stand.
    PlaceOfferButtons();
    const CPoint at = EventPosition(event);
    const bool button = event && (event->GetType() == _CVQEVT_MOUSELBDOWN_ || event->GetType() == _CVQEVT_MOUSELBUP_);
    // The automation panel covers the dialog: what reaches the panel's place is not the dialog's,
    // yet a press there reaches nothing beneath either.
    if (result || m_automation) return !result && button && m_offer->HitTestBox(at.x, at.y) ? kEventConsumed : result;
    result = m_offer->HandleEvent(event);
    if (result == kEventHandledDelete) {
        // Must come before NewOffer, which destroys the deal to be sent. The same order holds for
        // the OK button below.
        ProposeOffer();
        NewOffer();
        return -1;
    }
    if (m_offer->UsesStandardButtons()) {
        if (!result) {
            result = m_ok->HandleEvent(event);
            // The disabled test matters because the button still receives events while it is off,
            // and a click on it must not send an offer.
            if (m_ok->WasClicked() && !m_ok->IsDisabled()) {
                ProposeOffer();
                NewOffer();
                // Never returns 0 here, so the click that sent the offer cannot also reach a tab
                // or a list in the later steps.
                return result ? result : kEventConsumed;
            }
        }
        if (!result) {
            result = m_cancel->HandleEvent(event);
            if (m_cancel->WasClicked()) {
                // Cancel does not close anything: it clears the entries by starting a new offer to
                // the same partner.
                NewOffer();
                return result ? result : kEventConsumed;
            }
        }
    }
    // A press on an empty spot of the dialog is used up, so it does not fall through to what lies
    // beneath. Other events, such as mouse movement, still pass.
    if (!result && button && m_offer->HitTestBox(at.x, at.y)) result = kEventConsumed;
    return result;
}

int CTradeWindow::HandleEvent(CVQEvent* event) {
    int result = CSprite::HandleEvent(event);
    // 1. The automation panel, else the country list.
    bool listTakes = true;
    if (m_automation) {
        // The panel is destroyed only after its own call has returned, never from inside it. The
        // closing event then counts as used, so it does not select a country as well.
        const int answer = m_automation->HandleEvent(event);
        if (answer == kEventHandledDelete) {
            m_automation.reset();
            result = kEventConsumed;
        }
        // The country list stays usable beside the open panel for whatever the panel did not
        // handle itself.
        listTakes = answer == kEventNotHandled;
        if (!listTakes && answer != kEventHandledDelete && !result) result = answer;
    }
    if (listTakes && !result) result = m_countryList->HandleEvent(event);
    // 2. The partner follows the list.
    if (const int chosen = SelectedCountryOf(*m_countryList); chosen >= 0 && chosen != m_partner) {
        // Runs whoever took the event, so the row selected by Open is picked up at the first
        // event. Choosing another country discards what was entered for the previous one.
        m_partner = chosen;
        NewOffer();
    }
    // 3. The offer.
    if (m_offer) {
        // Called even when the event is already taken, because it also renews the state and place
        // of the OK button; it passes a non-zero result through.
        result = HandleOffer(event, result);
        if (result < 0) return kEventNotHandled;
    }
    // 4. The tabs.
    for (int i = 0; i < kTabs && !result; ++i) {
        // Tabs are asked in order until one claims the event. The list is refilled only on a
        // finished click, not on every event the tab handles.
        CVQBtn& tab = *m_tabs[static_cast<size_t>(i)];
        result = tab.HandleEvent(event);
        if (tab.WasClicked()) ApplyFilter(i);
    }
    // 5. The convoy manager, else its button.
    if (!result) {
        if (m_convoys) {
            // An event the manager leaves alone still goes on to its button, which opens a manager
            // only when none exists. An open one is therefore not replaced.
            const int answer = m_convoys->HandleEvent(event);
            if (answer == kEventHandledDelete) {
                m_convoys.reset();
                result = kEventConsumed;
            } else {
                result = answer;
            }
        }
        if (!result) {
            result = m_convoyButton->HandleEvent(event);
            if (m_convoyButton->WasClicked() && !m_convoys) m_convoys = std::make_unique<CConvoyWindow>();
        }
    }
    // 6. The lists follow the world.
    RefreshLists();
    // 7. The lists and the automation button.
    if (!result) result = m_agreements->HandleEvent(event);
    // Each list is asked only while the event is still free. RefreshLists has just run, so the
    // lists asked here already reflect the treaties, convoys and pools as they are now.
    if (!result) result = m_convoyList->HandleEvent(event);
    if (!result) result = m_provinces->HandleEvent(event);
    if (!result) {
        result = m_automationButton->HandleEvent(event);
        if (m_automationButton->WasClicked() && !m_automation) {
            // The panel appears over the offer dialog, which keeps its entries and takes events
            // again once the panel is closed.
            m_automation = std::make_unique<CAutoTradeWindow>(Own());
            m_automation->SetPosition(kAutomationAt.x, kAutomationAt.y);
        }
    }
    return result;
}

// ---- Drawing

void CTradeWindow::PlaceOfferButtons() {
    if (!m_offer || !m_offer->UsesStandardButtons()) {
        // Parked off the screen, so that neither a click nor the roll-over test on OK can hit a
        // button that is not drawn.
        m_ok->SetPosition(-100, -100);
        m_cancel->SetPosition(-100, -100);
        return;
    }
    if (m_offer->GetFrameWidth() < kNarrowDialog) {
        // On a narrow dialog OK stands further right when the page asks for it; Cancel keeps its x
        // in every layout.
        m_ok->SetPosition(m_offer->WideOkButton() ? 800 : 616, 454);
        m_cancel->SetPosition(356, 454);
    } else {
        m_ok->SetPosition(800, 712);
        m_cancel->SetPosition(356, 712);
    }
}

void CTradeWindow::DrawResources() {
    const CVQCountry* own = Own();
    CFont* font = Font14();
    if (!own || !font || !g_backBuffer) return;
    const uint32_t gold = Colour(255, 189, 0), white = Colour(255, 255, 255);
    for (int i = 0; i < kLargeIcons; ++i) {
        const SLargeIcon& icon = kLargeIconRows[i];
        m_icons[static_cast<size_t>(i)]->Draw(0);
        // Stock and net change for a resource: 1200 in stock with an income of 5.5 and an expense
        // of 7.0 reads "1200 (-1.5)". For IC it is idle, current and rounded base capacity.
        std::string value;
        if (icon.resource >= 0)
            value = FormatText("%.0f (%+.1f)", static_cast<double>(own->GetStock(icon.resource)),
                               static_cast<double>(own->GetResourceIncome(icon.resource) - own->GetResourceExpense(icon.resource)));
        else
            value = FormatText("%d/%d/%d", CProductionWindow::GetIdleIC(*own), own->ic, own->icBaseRounded);
        font->DrawLeft(g_text.Lookup(icon.label), icon.x + 40, icon.y, g_backBuffer, gold, nullptr);
        font->DrawLeft(value.c_str(), icon.x + 40, icon.y + 12, g_backBuffer, white, nullptr);
    }
}

// Later parts cover earlier ones: the background, the lists and buttons, then the offer, the
// convoy manager and the automation panel on top.
int CTradeWindow::Draw(int) {
    m_background->Draw(0);
    DrawResources();
    m_countryList->SetPosition(kCountryListAt.x, kCountryListAt.y);
    m_countryList->Draw(0);
    for (auto& tab : m_tabs) tab->Draw(0);
    CFont* font = Font14();
    const uint32_t white = Colour(255, 255, 255), black = Colour(0, 0, 0);
    if (font && g_backBuffer) {
        font->DrawLeft(g_text.Lookup("RODIW_TA1"), 339, 485, g_backBuffer, white, nullptr);
        font->DrawLeft(g_text.Lookup("RODIW_TA2"), 487, 485, g_backBuffer, white, nullptr);
        font->DrawLeft(g_text.Lookup("RODIW_TA3"), 559, 485, g_backBuffer, white, nullptr);
        font->DrawLeft(g_text.Lookup("PRODIW_SUDEP"), 724, 498, g_backBuffer, white, nullptr);
    }
    m_agreements->SetPosition(kAgreementsAt.x, kAgreementsAt.y);
    m_agreements->Draw(0);
    m_automationButton->SetPosition(kAutomationButtonAt.x, kAutomationButtonAt.y);
    m_automationButton->Draw(0);
    m_convoyList->SetPosition(kConvoyListAt.x, kConvoyListAt.y);
    m_convoyList->Draw(0);
    m_provinces->SetPosition(kProvinceListAt.x, kProvinceListAt.y);
    m_provinces->Draw(0);
    m_convoyButton->SetPosition(kConvoyButtonAt.x, kConvoyButtonAt.y);
    m_convoyButton->Draw(0);
    // Drawn after the convoy button because these texts lie on its face, and the button would
    // otherwise paint over them.
    if (CFont* bold = Font14Bold(); bold && g_backBuffer) {
        bold->DrawLeft(g_text.Lookup("PRODIW_CONVOY"), 768, 203, g_backBuffer, black, nullptr);
        if (const CVQCountry* own = Own()) {
            // The count is stored as a fraction and cut to whole ships, so 3.7 reads "3".
            bold->DrawLeft(FormatText("%d", static_cast<int>(own->transports)).c_str(), 852, 203, g_backBuffer, black, nullptr);
            bold->DrawLeft(FormatText("%d", static_cast<int>(own->escorts)).c_str(), 907, 203, g_backBuffer, black, nullptr);
        }
    }
    if (m_offer) {
        m_offer->SetPosition(kOfferAt.x, kOfferAt.y);
        m_offer->Draw(0);
        // Placed again after the dialog has drawn and before the buttons do, so they match the
        // page just shown even if no event has come in between.
        PlaceOfferButtons();
        if (m_offer->UsesStandardButtons()) {
            m_ok->Draw(0);
            m_cancel->Draw(0);
        }
    }
    if (m_convoys) {
        m_convoys->SetPosition(kConvoyWindowAt.x, kConvoyWindowAt.y);
        m_convoys->Draw(0);
    }
    if (m_automation) {
        m_automation->SetPosition(kAutomationAt.x, kAutomationAt.y);
        m_automation->Draw(0);
    }
    return 0;
}

// ---- Roll-overs and the agreement menu

const char* CTradeWindow::GetRollOverText(int x, int y) {
    const CVQCountry* own = Own();
    const CVQPlayer* player = GetOwner();
    if (!own || !player) return nullptr;
    // The order of the tests decides who answers where areas overlap: the resource icons first,
    // then the panels, and the lists last. Texts made here lie in m_rollOver until the next call.
    for (int i = 0; i < kLargeIcons; ++i)
        if (m_icons[static_cast<size_t>(i)]->HitTestBox(x, y))
            return Store(m_rollOver, player->GetStatusBarText(kLargeIconRows[i].item), kRollOverLimit);
    // Explains a partner that cannot be approached yet by giving the date until which diplomacy is
    // blocked. Once that date is reached, the test fails and the dialog's own text is used.
    if (m_offer && m_ok->HitTestBox(x, y) && GetCountry(m_partner) && own->diplomaticdates[m_partner] > GetCurrentDate())
        return Store(m_rollOver, std::string(g_text.Lookup("DIPROL_NO_INSTANT")) + "\n" + DateText(own->diplomaticdates[m_partner]),
                     kRollOverLimit);
    if (m_automation && m_automation->HitTestBox(x, y)) return m_automation->GetRollOverText(x, y);
    if (m_offer && m_offer->HitTestBox(x, y)) return m_offer->GetRollOverText(x, y);
    if (m_convoys && m_convoys->HitTestBox(x, y)) return m_convoys->GetRollOverText(x, y);
    // The button tells of the transports and escorts built but not yet in a convoy.
    if (m_convoyButton->HitTestBox(x, y)) {
        std::string text;
        const std::pair<const char*, float> offMap[] = {{"CIW_TRANSPORTS", own->offMapProduction[3]},
                                                        {"CIW_ESCORTS", own->offMapProduction[2]}};
        // A count of zero gives no line, so with neither kind waiting the text is empty, though
        // not null.
        for (const auto& [key, count] : offMap)
            if (count != 0.0f)
                text += FormatText("%s %s\n", g_text.Lookup(key),
                                   FormatText(g_text.Lookup("RES_OFFMAP"), static_cast<double>(count)).c_str());
        return Store(m_rollOver, text, kRollOverLimit);
    }
    // With the production rule switched off, the convoy list alone keeps its own texts; anywhere
    // else not answered above, the player reads that the rule is disabled.
    if (!g_global || g_global->ruleProduction) {
        if (m_agreements->HitTest(x, y)) return m_agreements->GetRollOverText(x, y);
        if (m_convoyList->HitTest(x, y)) return m_convoyList->GetRollOverText(x, y);
        if (m_countryList->HitTest(x, y)) return m_countryList->GetRollOverText(x, y);
        return nullptr;
    }
    if (m_convoyList->HitTest(x, y)) return m_convoyList->GetRollOverText(x, y);
    return Store(m_rollOver, g_text.Lookup("RULES_PRO_DISABLED_IRO"), kRollOverLimit);
}

const char* CTradeWindow::GetDisabledRollOverText(int x, int y) {
    if (m_convoyList->HitTest(x, y)) return m_convoyList->GetDisabledRollOverText(x, y);
    if (m_countryList->HitTest(x, y)) return m_countryList->GetDisabledRollOverText(x, y);
    return nullptr;
}

// Opens the menu of the agreement under the mouse. False means that no menu was opened: the
// automation panel is open, the point is outside the list, or no row with a living treaty lies
// there.
bool CTradeWindow::ShowContextMenu(int x, int y) {
    CVQPlayer* player = GetOwner();
    if (!player || m_automation || !m_agreements->HitTest(x, y)) return false;
    for (auto* node = m_agreements->GetHeadNode(); node; node = node->next) {
        const auto* row = dynamic_cast<const CIWTreatyInfoSlot*>(node->value);
        const CVQTreaty* treaty = row ? row->GetTreaty() : nullptr;
        if (!treaty || !row->Contains(x, y)) continue;
        // The treaty can name the player on either side: for player 12, both a 12-40 and a 40-12
        // treaty give 40.
        const int partner = treaty->m_country1 == player->GetIndex() ? treaty->m_country2 : treaty->m_country1;
        const CVQCountry* other = GetCountry(partner);
        std::vector<SMenuRow> rows = {
            {28, g_text.Lookup("RCDM_CANCEL_TRADE_AGREEMENT"), true, 0},
            {29, FormatText(g_text.Lookup("RCDM_MERGE_TRADE_AGREEMENT"), other ? other->GetName() : ""), true, 0},
            {30, g_text.Lookup("RCDM_MERGE_TRADE_AGREEMENT_ALL"), true, 0},
        };
        // Any earlier menu is closed before the new one is built and handed over, so the player
        // never has two.
        player->CloseMapMenu();
        auto menu = std::make_unique<CRightClickMenu>(*player, rows);
        menu->Show(x, y);
        // The player owns the menu from here on; the local pointer is empty afterwards and must
        // not be used.
        player->m_mapMenu = std::move(menu);
        // The field holds the treaty's id here and not a unit's, in spite of its name. An id stays
        // harmless to keep if the treaty ends while the menu is open, which a pointer would not.
        player->m_anchorUnit = treaty->GetID();
        return true;
    }
    return false;
}

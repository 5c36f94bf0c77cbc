// The player's right-click map menu: which rows a point offers (speed, locate, unit and province
// menus) and what a chosen row does. Rows only select, show windows and change this machine's
// display settings, or send the country's requests; nothing here changes the game directly.
#include "persistence/Game.h"
#include "shell/Player.h"

#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/diplomacy/TradeDeal.h"
#include "country/diplomacy/Treaty.h"
#include "country/economy/ProductionCosts.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "military/Convoy.h"
#include "military/Unit.h"
#include "report/EndOfYearReport.h"
#include "rules/Global.h"
#include "shell/GameLog.h"
#include "shell/MapDots.h"
#include "shell/MapMenu.h"
#include "shell/Settings.h"
#include "world/AreaGraph.h"
#include "world/GameMap.h"
#include "world/MiniMap.h"
#include "world/Port.h"
#include "world/Province.h"

#include <vector>

namespace {

// Each menu row carries one of these numbers, and ExecuteRightClickCommand acts on it. Some groups
// are used in arithmetic: the locate commands are offset from kLocateArmies and the building
// commands have 14 subtracted, so those runs must stay in order and without gaps.
enum ECommand : int {
    kLocateArmies = 0,
    kLocateFleets = 1,
    kLocateAir = 2,
    kSelectArmies = 3,
    kSelectFleets = 4,
    kSelectAir = 5,
    kCreateNew = 6,
    kMerge = 7,
    kUnload = 8,
    kEnterProvince = 9,
    kViewProvince = 10,
    kDiplomacy = 11,
    kGameSpeed = 12,
    kCounters = 13,
    kSprites = 14,
    // Building commands are the building type plus 14: 15 is type 1 and 27 is type 13.
    kFirstBuilding = 15,
    kLastBuilding = 27,
    kTradeAction = 28,
    kMergeTradeWith = 29,
    kMergeAllTrade = 30,
    kIntelligence = 31,
    kSendProvince = 32,
    kSupplyDump = 33,
    kReturnStockpile = 34,
};

constexpr int kPauseButton = 56;
constexpr int kSpeeds = 8;
constexpr int kProvinceWindow = 4;
constexpr int kPoliticsWindow = 21;
constexpr int kIntelligenceWindow = 22;
constexpr int kGiveProvinceAction = 18;
constexpr int kTradeDealAction = 22;
constexpr int kProvincesToReceiver = 0;  // the trade deal's list of provinces the receiver gets
constexpr int kSupplyConvoy = 1;
constexpr int kResourceConvoy = 0;

// The text keys of the commands with a plain text.
struct SCommandKey {
    int command;
    const char* key;
};
// Commands whose text needs a number or a name filled in, such as kGameSpeed and kSendProvince,
// are not listed here; their rows look up their own text.
constexpr SCommandKey kCommandKeys[] = {
    {kLocateArmies, "RCDM_LOCATEARMIES"},
    {kLocateFleets, "RCDM_LOCATENAVIES"},
    {kLocateAir, "RCDM_LOCATEAIRS"},
    {kSelectArmies, "RCDM_SELECTARMY"},
    {kSelectFleets, "RCDM_SELECTNAVY"},
    {kSelectAir, "RCDM_SELECTAIR"},
    {kCreateNew, "RCDM_CREATENEW"},
    {kMerge, "RCDM_MERGE"},
    {kUnload, "RCDM_UNLOAD"},
    {kEnterProvince, "RCDM_ENTERPROVINCE"},
    {kViewProvince, "RCDM_VIEWPROVINCE"},
    {kDiplomacy, "RCDM_DIPLO"},
    {kCounters, "RCDM_COUNTERS"},
    {kSprites, "RCDM_SPRITES"},
    {15, "RCDM_BUILD_INDUSTRY"},
    {16, "RCDM_BUILD_COASTAL"},
    {17, "RCDM_BUILD_LAND"},
    {18, "RCDM_BUILD_AA"},
    {19, "RCDM_BUILD_INFRA"},
    {20, "RCDM_BUILD_AIR_BASE"},
    {21, "RCDM_BUILD_NAVAL_BASE"},
    {22, "RCDM_BUILD_RADAR_STATION"},
    {23, "RCDM_BUILD_NUCLEAR_REACTOR"},
    {24, "RCDM_BUILD_ROCKET_TEST"},
    {25, "RCDM_BUILD_SYNTHETIC_OIL_PLANT"},
    {26, "RCDM_BUILD_SYNTHETIC_MATERIAL_PLANT"},
    {27, "RCDM_BUILD_DISP2"},
    {kIntelligence, "RCDM_INTELLIGENCE"},
    {kSupplyDump, "RCDM_CREATE_SUPPLY_DUMP"},
    {kReturnStockpile, "RCDM_RETURN_STOCKPILE"},
};

// The building rows of the own-province menu, in the order shown, and of an occupied province.
constexpr int kOwnProvinceBuildings[] = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 25, 27};
// Unlike the own-province list, this one leaves out 23, 25, 26 and 27.
constexpr int kOccupiedBuildings[] = {15, 16, 17, 18, 19, 20, 21, 22, 24};

// A linear search; a command without an entry yields an empty key rather than null, so the result
// can go straight to the text lookup.
const char* CommandKey(int command) {
    for (const SCommandKey& entry : kCommandKeys)
        if (entry.command == command) return entry.key;
    return "";
}

SMenuRow Row(int command, bool enabled = true, int value = 0) {
    return SMenuRow{command, g_text.Lookup(CommandKey(command)), enabled, value};
}

// A default-constructed row stands for the dividing line.
void Separator(std::vector<SMenuRow>& rows) { rows.push_back(SMenuRow{}); }

// Accepts ids from 1 to g_provinceCount - 1, so 0 and negative ids give null. Callers rely on this
// instead of checking the range before indexing g_provinces.
CProvince* ProvinceOrNull(int id) { return id > 0 && id < g_provinceCount ? &g_provinces[id] : nullptr; }

// The units standing in a province, and for a land province with a port its ships as well.
template <class Visit>
void ForEachUnitAt(const CProvince& province, Visit&& visit) {
    // Either pointer may be null, for a province without a unit list or without a port, and is
    // then skipped.
    for (const CVQUnitList* list : {province.unitList.get(), province.port ? &province.port->GetFleets() : nullptr}) {
        if (!list) continue;
        // The next node is read after the visit, so the visitor must not free the node it was
        // called for.
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) visit(*node->value);
    }
}

// SelectUnitsOfKind filters with this; any command other than the three select commands matches no
// unit.
bool IsKindCommand(int command, const CVQUnit& unit) {
    switch (command) {
        case kSelectArmies: return unit.IsArmy();
        case kSelectFleets: return unit.IsFleet();
        case kSelectAir: return unit.IsAir();
        default: return false;
    }
}

}  // namespace

// ---- Building the menu

namespace {

// The speed is carried in the row's value, and the current one is greyed out: at speed 3, rows 0
// to 7 appear and only row 3 is disabled. Without the right to choose, only the two display rows
// remain.
std::vector<SMenuRow> SpeedRows(bool choosesSpeed, int currentSpeed) {
    std::vector<SMenuRow> rows;
    if (choosesSpeed) {
        for (int speed = 0; speed < kSpeeds; ++speed) {
            const std::string key = FormatText("GAMESPEED%d", speed);
            rows.push_back(SMenuRow{kGameSpeed, g_text.Lookup(key.c_str()), speed != currentSpeed, speed});
        }
        Separator(rows);
    }
    rows.push_back(Row(kCounters));
    rows.push_back(Row(kSprites));
    return rows;
}

}  // namespace

// The tests run from the most specific claim on the point to the least, and the first that applies
// decides. The unit and province builders take no coordinates; they read the hovered unit and
// province instead.
void CVQPlayer::ShowRightClickMenu(int x, int y) {
    // 1. A move order waits for its timed-attack menu.
    if (m_timeMenu) return;
    // 2. The end-of-year report keeps its right clicks (its pages have no menu of their own).
    if (g_reportShown) {
        CloseMapMenu();
        return;
    }
    std::vector<SMenuRow> rows;
    // 3. The speed menu: only where the clock runs may the speed be chosen.
    CVQInterfaceBaseBtn* pause = GetInterfaceButton(*m_buttonTable, kPauseButton);
    // Must come before the general interface test, which offers nothing outside the minimap.
    if (pause && pause->HitTestPixel(x, y)) {
        CloseMapMenu();
        const int speed = g_settings ? g_settings->GetGameSpeed() : 0;
        // A network client gets the counter and sprite rows but no speeds.
        rows = SpeedRows(!IsNetworkClient(), speed);
    } else if (m_activeWindow && m_activeWindow->ShowContextMenu(x, y)) {
        // 4. The window opened a menu of its own (the trade window's agreement menu).
        return;
    } else if (IsOverInterface(x, y)) {
        // 5. The interface: the locate rows over the minimap, nothing elsewhere.
        if (!IsMapVisible()) return;
        // Closed before the minimap test, so a right click elsewhere on the interface still
        // dismisses an open menu.
        CloseMapMenu();
        if (!g_miniMap || !g_miniMap->ContainsPoint(x, y)) return;
        for (const int command : {kLocateArmies, kLocateFleets, kLocateAir}) rows.push_back(Row(command));
    } else {
        // 6. The map; an open menu closes by itself when the mouse leaves it.
        if (m_mapMenu) return;
        int hit = HitTestMap(x, y);
        // Another country's unit or flag has no menu of its own, so the point is tested again for
        // the province beneath it, which may turn out to be own or foreign land.
        if (hit == kHitOtherUnit || hit == kHitOtherFlag) hit = HitTestProvince(x, y);
        switch (hit) {
            case kHitOwnUnit:
            case kHitOwnFlag:
            case kHitCarriedArmy:
                rows = BuildUnitMenu();
                break;
            case kHitOwnLand:
                rows = BuildProvinceMenu(true);
                break;
            case kHitForeignLand:
                rows = BuildProvinceMenu(false);
                break;
            default:
                return;
        }
        // The builders return no rows when the hovered unit or province is missing; no empty menu
        // is opened then.
        if (rows.empty()) return;
    }
    // 8.
    auto menu = std::make_unique<CRightClickMenu>(*this, rows);
    menu->Show(x, y);
    m_mapMenu = std::move(menu);
}

// Besides making the rows, this records what they will act on. The unit is kept by identity, not
// by pointer, because it may be gone by the time a row is chosen; the commands look it up again.
std::vector<SMenuRow> CVQPlayer::BuildUnitMenu() {
    CVQUnit* anchor = GetHoveredUnit();
    CProvince* province = ProvinceOrNull(m_hoveredProvince);
    if (!anchor || !province) return {};
    m_anchorUnit = CVQID(anchor->GetID());
    m_targetUnit = m_anchorUnit;
    // A copy, so that the chosen row acts on this province even if the mouse has since moved over
    // another.
    m_anchorProvince = m_hoveredProvince;
    m_menuUnits->RemoveAll();
    bool army = false, fleet = false, air = false;
    ForEachUnitAt(*province, [&](CVQUnit& unit) {
        // Other countries' units in the same province neither enter the list nor enable a select
        // row.
        if (unit.m_owner != GetIndex()) return;
        m_menuUnits->AddTail(&unit);
        army |= unit.IsArmy();
        fleet |= unit.IsFleet();
        air |= unit.IsAir();
    });
    // Points into m_menuUnits without owning it, so that list must outlive its use here.
    m_listedUnits = m_menuUnits.get();
    std::vector<CVQUnit*> listed;
    for (auto* node = m_menuUnits->GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) listed.push_back(node->value);
    std::vector<SMenuRow> rows = {Row(kSelectArmies, army), Row(kSelectFleets, fleet), Row(kSelectAir, air)};
    Separator(rows);
    rows.push_back(Row(kCreateNew));
    rows.push_back(Row(kMerge, CanMergeSelectedUnits(listed)));
    if (anchor->IsFleet()) {
        // Unloading needs a fleet at rest and at least one neighbouring province where it can
        // land; the search stops at the first. Otherwise the row is still shown, but disabled.
        bool canLand = false;
        if (!anchor->IsMoving())
            if (const auto* ships = dynamic_cast<const CVQNavalUnit*>(anchor))
                for (int i = 0; i < province->neighbourRecordCount && !canLand; ++i)
                    canLand = ships->CanUnloadAt(province->neighbours[i].id);
        Separator(rows);
        rows.push_back(Row(kUnload, canLand));
    }
    return rows;
}

// The flag tells how the map hit classed the land, not who controls it: a province classed as
// foreign may still be held by this country and then gets building rows too.
std::vector<SMenuRow> CVQPlayer::BuildProvinceMenu(bool own) {
    CProvince* province = ProvinceOrNull(m_hoveredProvince);
    if (!province) return {};
    // Set before any row is made, because AppendSendProvinceRows reads the anchor rather than
    // taking a parameter.
    m_anchorProvince = m_hoveredProvince;
    const int id = m_anchorProvince;
    // Turns the command into its building type for the check: command 20 asks about type 6. A
    // building that cannot be started stays visible but greyed out.
    auto buildRow = [&](int command) { return Row(command, CanBuildInProvince(command - 14, id)); };
    std::vector<SMenuRow> rows;
    // Both rows are listed whatever the province; only their enabled state varies. SendSupplyDump
    // and ReturnStockpile repeat the same checks when chosen, since the situation may have changed
    // while the menu was open.
    auto appendConvoyRows = [&] {
        Separator(rows);
        rows.push_back(Row(kSupplyDump, IsProvinceFriendly(id)));
        rows.push_back(Row(kReturnStockpile, IsOwnOrMasterCapital(id)));
    };
    if (own) {
        rows.push_back(Row(kEnterProvince));
        // Without a rules object the rule counts as on.
        if (!g_global || g_global->ruleProduction) {
            Separator(rows);
            for (const int command : kOwnProvinceBuildings) rows.push_back(buildRow(command));
            // National provinces are never offered to an ally from this menu.
            if (!IsNationalProvince(id)) {
                Separator(rows);
                AppendSendProvinceRows(rows);
            }
            appendConvoyRows();
        }
        return rows;
    }
    rows.push_back(Row(kViewProvince));
    if (!g_global || g_global->ruleDiplomacy) {
        Separator(rows);
        rows.push_back(Row(kDiplomacy));
        rows.push_back(Row(kIntelligence));
    }
    // Foreign land under this country's control: the shorter building list applies, and the
    // province may be handed to an ally.
    if (province->GetController() == this) {
        Separator(rows);
        for (const int command : kOccupiedBuildings) rows.push_back(buildRow(command));
        Separator(rows);
        Separator(rows);
        AppendSendProvinceRows(rows);
    }
    appendConvoyRows();
    return rows;
}

// Adds one row for each ally that may receive the anchor province, possibly none. The country's
// index travels in the row's value, so a row with value 7 later proposes the deal to country 7.
void CVQPlayer::AppendSendProvinceRows(std::vector<SMenuRow>& rows) {
    const CProvince* province = ProvinceOrNull(m_anchorProvince);
    if (!province) return;
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* ally = g_countries[id];
        if (!ally || ally == this || !GetRelation(id).allied) continue;
        // An ally under an overlord qualifies only if that overlord is this country.
        if (ally->overlord != 0 && ally->overlord != GetIndex()) continue;
        // The ally must border the province through land it owns or controls, unless the province
        // is coastal.
        if (!province->IsAdjacentToOwnerOrController(ally) && !province->coastal) continue;
        const std::string text = FormatText(g_text.Lookup("RCDM_SEND_PROVINCE"), ally->GetName());
        rows.push_back(SMenuRow{kSendProvince, text, true, id});
    }
}

// ---- Carrying out a row

void CVQPlayer::ExecuteRightClickCommand(int command, int value) {
    // Buildings are taken as a range, ahead of the switch, which has no cases for 15 to 27.
    if (command >= kFirstBuilding && command <= kLastBuilding) {
        const int type = command - 14;
        // Only the province is checked again here; whether the building is allowed was decided
        // when the row was made.
        if (ProvinceOrNull(m_anchorProvince))
            RequestStartProvinceBuilding(type, m_anchorProvince, 1, GetBuildingBuildTime(type, 1), g_buildingCost[type],
                                         g_buildingManpower[type], DrawIdentity());
    } else {
        switch (command) {
            case kLocateArmies:
            case kLocateFleets:
            case kLocateAir:
                // Relies on CShowDots numbering its kinds in the same order as the locate
                // commands: kLocateAir gives kArmies + 2.
                if (m_showDots) m_showDots->Locate(CShowDots::kArmies + command - kLocateArmies);
                break;
            case kSelectArmies:
            case kSelectFleets:
            case kSelectAir:
                SelectUnitsOfKind(command);
                break;
            case kCreateNew:
                CreateUnitBesideAnchor();
                break;
            case kMerge:
                MergeAnchorStack();
                break;
            case kUnload:
                SelectCarriedArmies();
                break;
            case kEnterProvince:
            case kViewProvince:
                if (ProvinceOrNull(m_anchorProvince)) {
                    SelectMapProvince(m_anchorProvince);
                    ShowWindow(kProvinceWindow);
                }
                break;
            case kDiplomacy:
            case kIntelligence:
                // Both windows are about the country that controls the province, which in an
                // occupied province is not its owner. With no controller nothing opens.
                if (const CProvince* province = ProvinceOrNull(m_anchorProvince); province && province->GetController()) {
                    SelectMapProvince(m_anchorProvince);
                    m_selectedCountry = province->GetController();
                    ShowWindow(command == kDiplomacy ? kPoliticsWindow : kIntelligenceWindow);
                }
                break;
            case kGameSpeed:
                // The value becomes part of a text key, so only 0 to 7 is let through.
                if (value >= 0 && value < kSpeeds) {
                    SetGameSpeedSetting(value);
                    AddGameLogEntry(g_text.Lookup(FormatText("GAMESPEED%d", value).c_str()), -1);
                }
                break;
            case kCounters:
            case kSprites:
                // One setting serves both rows: 1 shows counters, 0 sprites.
                if (g_settings) g_settings->SetRecordInt(kSettingsCounters, command == kCounters ? 1 : 0);
                break;
            case kTradeAction:
            case kMergeTradeWith:
            case kMergeAllTrade:
                ActOnTradeDeal(command);
                break;
            case kSendProvince:
                if (ProvinceOrNull(m_anchorProvince) && GetCountry(value)) {
                    CTradeDeal deal;
                    // The deal consists of this single province, placed in the first slot of the
                    // receiver's list.
                    deal.items[kProvincesToReceiver][0] = m_anchorProvince;
                    ProposeTradeDeal(value, deal, kGiveProvinceAction);
                }
                break;
            case kSupplyDump:
                SendSupplyDump();
                break;
            case kReturnStockpile:
                ReturnStockpile();
                break;
            default:
                break;
        }
    }
    // Reached after every command, including those that found nothing to do.
    if (g_reportShown) ShowWindow(m_activeWindowNumber);
}

// The selection is replaced, not extended: once the province is valid, the old selection is
// dropped even if no unit of the kind qualifies.
void CVQPlayer::SelectUnitsOfKind(int command) {
    const CProvince* province = ProvinceOrNull(m_anchorProvince);
    if (!province) return;
    m_selection->Clear();
    // Ships lying in the port of a land province are listed with the port.
    const CVQUnitList* list = command == kSelectFleets && province->IsLand() && province->port
                                  ? &province->port->GetFleets()
                                  : province->unitList.get();
    if (list)
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && IsKindCommand(command, *node->value) && CanSelectUnit(node->value))
                SelectUnit(node->value);
    ShowSelectionWindow();
}

// The new unit's identity is drawn here, before the creation is posted, so this machine knows
// which unit to wait for.
void CVQPlayer::CreateUnitBesideAnchor() {
    auto* anchor = dynamic_cast<CVQUnit*>(LookupDynamicObject(m_anchorUnit));
    if (!anchor) return;
    // The host takes a client's new unit only for the client's own country; made here alone, it
    // would exist on this machine only.
    if (anchor->m_owner != GetIndex() && !IsAuthoritative()) return;
    CVQCountry* country = GetCountry(anchor->m_owner);
    if (!country) return;
    // The anchor is selected straight away, so it stays selected if the new unit is not there yet.
    m_selection->Clear();
    SelectUnit(anchor);
    ShowSelectionWindow();
    const CVQID fresh = DrawIdentity();
    const int province = anchor->GetLocation();
    if (anchor->IsFleet())
        country->PostCreateFleet(province, fresh, g_nullID, "");
    else if (anchor->IsAir())
        country->PostCreateAir(province, fresh, g_nullID, "");
    else
        country->PostCreateArmy(province, fresh, g_nullID, "");
    // True only if both units already exist. Otherwise the pair stays recorded and the window is
    // not opened here.
    if (SelectForReorganisation(anchor->GetID(), fresh)) ShowWindow(kReorganisationWindow);
}

// Records the pair and tries at once; if the new unit is still to come,
// SelectAwaitedReorganisation can be called again later.
bool CVQPlayer::SelectForReorganisation(const CVQID& unit, const CVQID& made) {
    m_reorganisedUnit = unit;
    m_awaitedNewUnit = made;
    return SelectAwaitedReorganisation();
}

// False can mean three things: nothing is awaited, the new unit has not arrived and the wait goes
// on, or the original unit has gone and the wait is dropped.
bool CVQPlayer::SelectAwaitedReorganisation() {
    if (m_awaitedNewUnit.IsNull()) return false;
    auto* unit = dynamic_cast<CVQUnit*>(LookupDynamicObject(m_reorganisedUnit));
    auto* made = dynamic_cast<CVQUnit*>(LookupDynamicObject(m_awaitedNewUnit));
    // Waits while the new unit has not come; gives up once the unit itself has gone.
    if (unit && !made) return false;
    // Cleared before selecting, so that each awaited pair succeeds at most once.
    m_reorganisedUnit = m_awaitedNewUnit = CVQID();
    if (!unit) return false;
    m_selection->Clear();
    SelectUnit(unit);
    // The new unit cannot be null here: the case of a unit without its counterpart returned above,
    // as did the case of no unit.
    SelectUnit(made);
    return true;
}

// Gathers from the list that holds the anchor, so ships in a port merge with that port's ships.
// Only this country's units of the anchor's kind are taken.
void CVQPlayer::MergeAnchorStack() {
    auto* anchor = dynamic_cast<CVQUnit*>(LookupDynamicObject(m_anchorUnit));
    const CVQUnitList* stack = anchor ? anchor->GetContainingList() : nullptr;
    if (!stack) return;
    CList<CVQUnit*> merged;
    for (auto* node = stack->GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (unit && unit->m_kind == anchor->m_kind && unit->m_owner == GetIndex()) merged.AddTail(unit);
    }
    RequestMergeUnits(merged);
}

// Prepares an unloading by selecting the armies aboard; it moves nothing itself. CanSelectUnit
// refuses an army carried by a fleet, so SelectUnit is called directly.
void CVQPlayer::SelectCarriedArmies() {
    auto* fleet = dynamic_cast<CVQUnit*>(LookupDynamicObject(m_anchorUnit));
    if (!fleet || !fleet->IsFleet()) return;
    m_selection->Clear();
    for (CVQUnit* army : fleet->m_carried)
        if (army) SelectUnit(army);
    ShowSelectionWindow();
}

// For these commands m_anchorUnit holds the identity of a treaty, not of a unit; the cast rejects
// anything else. The deal must also involve this country.
void CVQPlayer::ActOnTradeDeal(int command) {
    const auto* deal = dynamic_cast<const CVQTreaty*>(LookupDynamicObject(m_anchorUnit));
    if (!deal || (deal->m_country1 != GetIndex() && deal->m_country2 != GetIndex())) return;
    // The partner is whichever side is not this country: for a deal between 5 and 9, country 5
    // gets 9.
    const int other = deal->m_country1 == GetIndex() ? deal->m_country2 : deal->m_country1;
    if (command == kTradeAction) {
        PerformDiplomaticAction(kTradeDealAction, 0, other, 0, m_anchorUnit);
        return;
    }
    CVQTwoCountryEventData record;
    record.header.type = _CVQEVT_MERGE_TRADE_;
    record.header.addressee = GetID();
    record.target = command == kMergeTradeWith ? other : 0;  // 0: every partner
    record.actor = GetIndex();
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQTwoCountryEvent>(record));
}

// Requests a supply convoy from the main province of the capital's area to the anchor. Nothing is
// sent if the anchor is no longer friendly or the capital has no area.
void CVQPlayer::SendSupplyDump() {
    const int anchor = m_anchorProvince;
    const CProvince* capital = ProvinceOrNull(GetCapitalProvince());
    if (!ProvinceOrNull(anchor) || !IsProvinceFriendly(anchor) || !capital || !capital->area) return;
    const int main = capital->area->GetMainProvince();
    if (!ProvinceOrNull(main)) return;
    RequestCreateConvoy(DrawIdentity(), main, anchor, kSupplyConvoy);
}

// The opposite direction to SendSupplyDump: from the anchor to a port of the home area. It may
// request two convoys, one for resources and one for supplies.
void CVQPlayer::ReturnStockpile() {
    const int anchor = m_anchorProvince;
    if (!ProvinceOrNull(anchor) || !IsOwnOrMasterCapital(anchor)) return;
    const CProvince* home = ProvinceOrNull(capital);
    // The fallback capital takes over when the capital is missing or owned by another country.
    if (!home || home->GetOwner() != this) home = ProvinceOrNull(capitalFallback);
    if (!home || !home->area) return;
    // The port found depends on the anchor, so different provinces may ship to different home
    // ports.
    const int port = home->area->FindNearestPort(GetIndex(), anchor);
    if (!ProvinceOrNull(port)) return;
    RequestCreateConvoy(DrawIdentity(), anchor, port, kResourceConvoy);
    // The supply convoy is left out if a convoy that ships from home already starts at the anchor.
    // The return ends the whole method, but the resource convoy has been requested by then.
    for (auto* node = convoys.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->ShipsFromHome() && node->value->m_start == anchor) return;
    RequestCreateConvoy(DrawIdentity(), anchor, port, kSupplyConvoy);
}

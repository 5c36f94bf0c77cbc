// The force lists, the kills windows and the combat list. Each keeps identities only and is
// refilled on opening and whenever a listed object has gone.
#include "screens/ForceListWindows.h"

#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "screens/CombatInfoSlot.h"
#include "screens/DivisionSlot.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitInfoSlot.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "world/BattleProvinces.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include <algorithm>

using namespace unit_window;

namespace {

// Rebuild puts this gap before each group but the first, so the list neither starts nor ends with
// a spacer.
constexpr int kSpacerHeight = 10;

// Gives null both when the identity no longer resolves and when it belongs to something other than
// a unit, so callers test the result before use.
CVQUnit* FindUnitById(const CVQID& id) { return dynamic_cast<CVQUnit*>(LookupDynamicObject(id)); }


// Keeps first-seen order and drops ids of 0 or below. With 5 and 9 already held, adding 5 or 0
// changes nothing, while adding 7 gives 5, 9, 7.
void AddUnique(std::vector<int>& places, int province) {
    if (province > 0 && std::find(places.begin(), places.end(), province) == places.end()) places.push_back(province);
}

// Any kind that is neither land nor naval gets the air title.
const char* TitleOf(int kind) {
    return kind == kUnitLand ? "MIL_ARMYLIST" : kind == kUnitNaval ? "MIL_NAVYLIST" : "MIL_AIRLIST";
}

// The list's rows that stand for units all still exist.
bool UnitRowsLive(CNewListBox& list) {
    // Headers and spacers fail the cast and are passed over, so only unit rows can make the list
    // count as out of date. A unit that is new or has moved is not detected here; it shows after
    // the next Rebuild.
    for (auto* node = list.GetHeadNode(); node; node = node->next) {
        const auto* row = node->removed ? nullptr : dynamic_cast<const CIWUnitInfoSlot*>(node->value);
        if (row && !FindUnitById(row->GetUnitId())) return false;
    }
    return true;
}

// A country takes part if it is among the countries of either side, not just the first one named.
bool TakesPart(const CVQCombat& battle, int country) {
    const auto has = [&](const CVQCombatant& side) {
        return std::find(side.m_countries.begin(), side.m_countries.end(), country) != side.m_countries.end();
    };
    return has(battle.GetAttackers()) || has(battle.GetDefenders());
}

// Indexed by ESort, as are the texts and kFirstType below, so a change to the enum's order must be
// made in all three tables.
const char* const kCombatSortPictures[CCombatListWindow::kSortCount] = {
    "gfx\\interface\\button_sort_alphabetic.bmp", "gfx\\interface\\button_sort_land.bmp",
    "gfx\\interface\\button_sort_air.bmp", "gfx\\interface\\button_sort_naval.bmp",
    "gfx\\interface\\button_sort_bomb.bmp"};
const char* const kCombatSortTexts[CCombatListWindow::kSortCount] = {
    "CIWFILTER_ALL", "CIWFILTER_LAND", "CIWFILTER_AIR", "CIWFILTER_NAVAL", "CIWFILTER_BOMBARDMENT"};
// The battle type each of sorts 1 to 3 puts first.
constexpr int kFirstType[CCombatListWindow::kSortCount] = {0, 1, 3, 2, 0};

}  // namespace

// ---- Base rows.

CIWBaseSlot::CIWBaseSlot(int province, bool naval)
    : m_province(province), m_naval(naval), m_plate(Button("gfx\\interface\\plate_prov.bmp")) {}

CIWBaseSlot::~CIWBaseSlot() = default;

// The plate button sees the event first, and its answer is the row's answer even when the click
// also moves the map.
int CIWBaseSlot::HandleEvent(CVQEvent* event) {
    if (!m_plate) return kEventNotHandled;
    const int answer = m_plate->HandleEvent(event);
    // Asked only after HandleEvent, since that call is what lets the button register the click. An
    // unknown province leaves the map alone.
    if (m_plate->WasClicked())
        if (const CProvince* province = ::GetProvince(m_province)) {
            SelectMapProvince(m_province);
            ScrollMapTo(province->centrePosition.x, province->centrePosition.y);
            g_mapDirty = true;
        }
    return answer;
}

int CIWBaseSlot::Draw(int) {
    // The plate is parked before any early return and placed again only once the row is known to
    // be drawn, so a row that bails out does not leave its button where it last stood.
    Park(m_plate.get());
    const CProvince* province = ::GetProvince(m_province);
    if (!province || !g_backBuffer) return 0;
    // A naval row stands only for a port.
    if (m_naval && !province->HasPort()) return 0;
    Place(m_plate.get(), m_x + 6, m_y);
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    g_font14.DrawLeft(province->GetName(), m_x + 10, m_y + 4, g_backBuffer, black, nullptr);
    const int type = m_naval ? kBuildingTypeNavalBase : kBuildingTypeAirBase;
    // CollectPlaces lists a province where air units are based without asking for an air base, so
    // such a row shows its plate and name but no size.
    if (!m_naval && !province->HasBuilding(type)) return 0;
    const CBuilding& base = province->GetBuilding(type);
    // Current size over full size, rounded to whole numbers: 3.6 of 10 reads "4/10".
    g_font14.DrawRightAligned(FormatText("%.0f/%.0f", base.currentSize, base.size).c_str(), m_x + 200, m_y + 4,
                              g_backBuffer, black, nullptr);
    return 0;
}

// ---- Army, navy and air lists.

CUnitListWindow::CUnitListWindow(CVQPlayer* owner, int unitKind)
    : CInformationWindow(owner), m_kind(unitKind), m_list(std::make_unique<CNewListBox>(230, 500, 0)) {}

CUnitListWindow::~CUnitListWindow() = default;

CArmyListWindow::CArmyListWindow(CVQPlayer* owner) : CUnitListWindow(owner, kUnitLand) {}
CNavyListWindow::CNavyListWindow(CVQPlayer* owner) : CUnitListWindow(owner, kUnitNaval) {}
CAirListWindow::CAirListWindow(CVQPlayer* owner) : CUnitListWindow(owner, kUnitAir) {}

// The map mode is changed only when the lowest bit of g_mapModeFlags is clear. The list is rebuilt
// in either case, and without an owner it ends up empty.
void CUnitListWindow::Open() {
    if (CVQPlayer* player = GetOwner(); player && !(g_mapModeFlags & 1u)) {
        SetMapMode(player->GetIndex(), 1);
        g_mapDirty = true;
    }
    Rebuild();
}

// Places holding the player's units come first, in unit list order, and bases without units follow
// in id order. With fleets based at ports 40 and 12, and ports 12, 30 and 40 under control, the
// navy list runs 40, 12, 30.
std::vector<int> CUnitListWindow::CollectPlaces() const {
    std::vector<int> places;
    const CVQPlayer* player = GetOwner();
    if (!player) return places;
    for (auto* node = player->GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_kind != m_kind) continue;
        if (m_kind == kUnitLand) {
            AddUnique(places, unit->GetLocation());
        } else {
            const CProvince* base = ::GetProvince(unit->m_base);
            if (!base) continue;
            // The header of a province without a port draws nothing, so its fleets would stand
            // under a blank row; they are left out instead.
            if (m_kind == kUnitNaval && !base->HasPort()) continue;
            AddUnique(places, unit->m_base);
        }
    }
    // Armies are grouped only where they stand, whereas the navy and air lists go on to add
    // controlled bases that hold no units.
    if (m_kind == kUnitLand) return places;
    // Starts at 1 because AddUnique treats 0 as no province.
    for (int id = 1; id < g_provinceCount; ++id) {
        const CProvince& province = g_provinces[id];
        if (province.GetController() != player) continue;
        if (m_kind == kUnitNaval ? province.HasPort() : province.HasBuilding(kBuildingTypeAirBase)) AddUnique(places, id);
    }
    return places;
}

// Builds each group as spacer, header, then unit rows. The groups come from CollectPlaces, and the
// units of each are gathered afresh here.
void CUnitListWindow::Rebuild() {
    // Must be read before RemoveAll, as the position is lost with the rows.
    const float fraction = m_list->GetScrollFraction();
    m_list->RemoveAll();
    const CVQPlayer* player = GetOwner();
    if (!player) return;
    bool first = true;
    for (int place : CollectPlaces()) {
        if (!first) m_list->AddTail(new CNewListBoxSpacer(kSpacerHeight));
        first = false;
        if (m_kind == kUnitLand)
            m_list->AddTail(new CIWProvSlot(place, true));
        else if (m_kind == kUnitNaval)
            m_list->AddTail(new CIWNavyBaseSlot(place));
        else
            m_list->AddTail(new CIWAirBaseSlot(place));
        if (m_kind == kUnitLand) {
            const CProvince* province = ::GetProvince(place);
            if (!province) continue;
            for (auto* node = province->GetUnitList().GetHeadNode(); node; node = node->next) {
                const CVQUnit* unit = node->removed ? nullptr : node->value;
                // A province's list can also hold other countries' units, so the owner is checked
                // here; the loop over the player's own list further down needs no such test.
                if (unit && unit->m_owner == player->GetIndex() && unit->IsArmy())
                    m_list->AddTail(new CIWUnitInfoSlot(*unit, m_list.get()));
            }
            continue;
        }
        // The whole unit list is walked once per base, so rows within a group keep the player's
        // unit order.
        for (auto* node = player->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = node->removed ? nullptr : node->value;
            if (unit && unit->m_kind == m_kind && unit->m_base == place)
                m_list->AddTail(new CIWUnitInfoSlot(*unit, m_list.get()));
        }
    }
    // Starts the refilled list from the top, then returns to the remembered fraction, which is
    // relative: if the row count changed, other rows may be in view.
    m_list->ScrollToFraction(0.0f);
    m_list->ScrollToFraction(fraction);
}

int CUnitListWindow::HandleEvent(CVQEvent* event) {
    // Done before the list gets the event, so that no row whose unit has gone is asked to handle
    // it.
    if (!UnitRowsLive(*m_list)) Rebuild();
    const int answer = m_list->HandleEvent(event);
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

int CUnitListWindow::Draw(int) {
    CInformationWindow::Draw(0);
    if (CSprite* header = GetListHeader()) header->MoveAndDraw(0, 96);
    if (g_backBuffer)
        g_font14.DrawLeft(g_text.Lookup(TitleOf(m_kind)), 8, 104, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
    m_list->SetTargetImage(g_backBuffer);
    m_list->SetPosition(8, 128);
    m_list->Draw(0);
    return 0;
}

// Outside the list there is no text, and null says so.
const char* CUnitListWindow::GetRollOverText(int x, int y) {
    return m_list->HitTest(x, y) ? m_list->GetRollOverText(x, y) : nullptr;
}

const char* CUnitListWindow::GetDisabledRollOverText(int x, int y) {
    return m_list->HitTest(x, y) ? m_list->GetDisabledRollOverText(x, y) : nullptr;
}

// ---- Kills windows.

CKillsWindow::CKillsWindow(CVQPlayer* owner, bool forUnit)
    : CInformationWindow(owner),
      m_forUnit(forUnit),
      m_separator(Picture("gfx\\interface\\hr.bmp")),
      m_list(std::make_unique<CNewListBox>(224, 282, 0)) {}

CKillsWindow::~CKillsWindow() = default;

// The window's own code fills the rows only here, so a ship sunk while it is open appears at the
// next opening.
void CKillsWindow::Open() {
    CVQPlayer* player = GetOwner();
    m_list->RemoveAll();
    m_topRow.reset();
    if (!player) return;
    // Kept as the window's own copy, so a later change of the player's selection does not alter
    // what is shown until Open runs again.
    m_shown = m_forUnit ? player->m_killsUnit : player->m_pendingDivision;
    // The sinkers in order: the division, or the fleet's divisions in the fleet's order.
    std::vector<CVQID> sinkers;
    if (m_forUnit) {
        // If the fleet has gone there is no top row and no sinker, and the list stays empty.
        if (const CVQUnit* unit = FindUnitById(m_shown)) {
            m_topRow = std::make_unique<CIWUnitInfoSlot>(*unit, nullptr);
            for (const auto& division : unit->m_divisions) sinkers.push_back(division->GetID());
        }
    } else if (const auto* division = dynamic_cast<const CDivision*>(LookupDynamicObject(m_shown))) {
        m_topRow = std::make_unique<CIWDivisionSlot>(*division, this);
        sinkers.push_back(m_shown);
    }
    // The sunk ships are scanned once per sinker, which groups them by sinker. If the fleet holds
    // A then B, and the ships were sunk by B, A, B in that order, the rows are the second ship,
    // then the first, then the third.
    if (g_global)
        for (const CVQID& sinker : sinkers)
            for (auto* node = g_global->sunkShips.GetHeadNode(); node; node = node->next) {
                const CDivision* ship = node->removed ? nullptr : node->value;
                if (ship && ship->m_sunkBy == sinker) m_list->AddTail(new CIWDivisionSlot(*ship, this));
            }
    m_list->ScrollToFraction(0.0f);
}

int CKillsWindow::HandleEvent(CVQEvent* event) {
    // The base sprite has first call on the event, then the list, then the top row; the first to
    // take it ends the search.
    int answer = CSprite::HandleEvent(event);
    if (answer == kEventNotHandled) answer = m_list->HandleEvent(event);
    if (answer == kEventNotHandled && m_topRow) answer = m_topRow->HandleEvent(event);
    return answer;
}

int CKillsWindow::Draw(int) {
    CInformationWindow::Draw(0);
    if (!g_backBuffer) return 0;
    if (m_topRow) {
        m_topRow->SetTarget(g_backBuffer);
        m_topRow->SetPosition(8, 128);
        m_topRow->Draw(0);
    }
    g_font14.DrawLeft(g_text.Lookup("SHIPS_SUNK_BY"), 8, 192, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
    // One picture serves for both rules, drawn here above the list and again below it.
    Place(m_separator.get(), 0, 208);
    m_list->SetTargetImage(g_backBuffer);
    m_list->SetPosition(8, 216);
    m_list->Draw(0);
    Place(m_separator.get(), 0, 552);
    return 0;
}

// ---- Combat list.

CCombatListWindow::CCombatListWindow(CVQPlayer* owner)
    : CInformationWindow(owner), m_list(std::make_unique<CNewListBox>(230, 510, 0)) {
    // Button may yield null, so the slot is tested here and skipped again in HandleEvent.
    for (int sort = 0; sort < kSortCount; ++sort) {
        auto& button = m_sortButtons[static_cast<size_t>(sort)];
        button = Button(kCombatSortPictures[sort]);
        if (button) button->SetSolid(true);
    }
}

CCombatListWindow::~CCombatListWindow() = default;

namespace {

// Calls the function with each battle the combat list shows, in province order and in each
// province in list order.
template <class F>
void ForEachListedBattle(F&& take) {
    // ListedBattles and IsStale both go through this function. They must share one filter, because
    // IsStale compares the number of rows with the number of battles that pass it.
    const int player = g_player ? g_player->GetIndex() : -1;
    // Only the provinces with a battle list, in province order.
    for (const int id : ProvincesWithBattleLists()) {
        const CProvince& province = g_provinces[id];
        const CVQCombatList* list = province.GetCombatList();
        if (!list) continue;
        for (auto* node = list->GetHeadNode(); node; node = node->next) {
            CVQCombat* battle = node->removed ? nullptr : node->value;
            // The player sees the battles in provinces it sees and those it fights in.
            if (battle && battle->IsActive() && (province.visible || TakesPart(*battle, player))) take(battle);
        }
    }
}

}  // namespace

// The pointers are for immediate use; rows store the battle's identity instead, as a battle may
// end while the window is open.
std::vector<CVQCombat*> CCombatListWindow::ListedBattles() {
    std::vector<CVQCombat*> battles;
    ForEachListedBattle([&](CVQCombat* battle) { battles.push_back(battle); });
    return battles;
}

// True only when the added battle strictly comes first. Ties give false, so equal battles stay in
// the order ListedBattles gave them.
bool CCombatListWindow::Precedes(int sort, const CVQCombat& added, const CVQCombat& listed) {
    switch (sort) {
        case kByName: {
            const CProvince* a = ::GetProvince(added.GetProvince());
            const CProvince* b = ::GetProvince(listed.GetProvince());
            // A battle whose province can't be found never goes ahead of another by name.
            return a && b && CompareNoCase(a->GetName(), b->GetName()) < 0;
        }
        case kLandFirst:
        case kAirFirst:
        case kNavalFirst: {
            // For kAirFirst this is 3: an added battle of type 3 goes before a listed one of type
            // 1 or 2, but not before another of type 3.
            const int first = kFirstType[sort];
            return added.GetType() == first && listed.GetType() != first;
        }
        // Bombardment is told by IsAirAttack and not by a battle type, so its entry in kFirstType
        // is not read.
        case kBombardmentFirst: return added.IsAirAttack() && !listed.IsAirAttack();
        default: return false;
    }
}

// An insertion sort: each battle goes before the first row it precedes, or to the end. With
// kLandFirst, battles of types 2, 1, 3, 1 end as 1, 1, 2, 3, and the two of type 1 keep their
// order.
void CCombatListWindow::RefreshList() {
    const float fraction = m_list->GetScrollFraction();
    m_list->RemoveAll();
    for (CVQCombat* battle : ListedBattles()) {
        auto* row = new CIWCombatInfoSlot(*battle);
        auto* node = m_list->GetHeadNode();
        for (; node; node = node->next) {
            const auto* listed = node->removed ? nullptr : dynamic_cast<const CIWCombatInfoSlot*>(node->value);
            const auto* other = listed ? dynamic_cast<const CVQCombat*>(LookupDynamicObject(listed->GetBattleId())) : nullptr;
            // Rows whose battle can't be found give nothing to compare with and are stepped over.
            if (other && Precedes(m_sort, *battle, *other)) break;
        }
        if (node)
            m_list->InsertBefore(row, node);
        else
            m_list->AddTail(row);
    }
    m_list->ScrollToFraction(0.0f);
    m_list->ScrollToFraction(fraction);
}

// Checks cheaply whether a refill is needed: a row whose battle has gone settles it at once,
// otherwise the number of rows is held against the number of battles now listed.
bool CCombatListWindow::IsStale() const {
    int rows = 0;
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
        const auto* row = node->removed ? nullptr : dynamic_cast<const CIWCombatInfoSlot*>(node->value);
        if (!row || row->GetRowKind() != CIWCombatInfoSlot::kRowKind) continue;
        if (!LookupDynamicObject(row->GetBattleId())) return true;
        ++rows;
    }
    int listed = 0;
    ForEachListedBattle([&](CVQCombat*) { ++listed; });
    return rows != listed;
}

int CCombatListWindow::HandleEvent(CVQEvent* event) {
    int answer = kEventNotHandled;
    bool refill = false;
    // Stops at the first button that takes the event, so later buttons and the list do not see it.
    for (int sort = 0; sort < kSortCount && answer == kEventNotHandled; ++sort) {
        CVQBtn* button = GetSortButton(sort);
        if (!button) continue;
        answer = button->HandleEvent(event);
        if (button->WasClicked()) {
            m_sort = sort;
            refill = true;
        }
    }
    // Comes before the early return, so a click on a sort button reorders the list at once, and
    // before the list's turn, so the event meets refreshed rows.
    if (refill || IsStale()) RefreshList();
    if (answer != kEventNotHandled) return answer;
    answer = m_list->HandleEvent(event);
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

int CCombatListWindow::Draw(int) {
    CInformationWindow::Draw(0);
    if (CSprite* header = GetListHeader()) header->MoveAndDraw(0, 96);
    // The five buttons stand 24 apart, from x 128 to 224, and are placed after the header so that
    // they lie over it.
    for (int sort = 0; sort < kSortCount; ++sort) Place(GetSortButton(sort), 128 + 24 * sort, 96);
    m_list->SetTargetImage(g_backBuffer);
    m_list->SetPosition(8, 128);
    m_list->Draw(0);
    if (g_backBuffer)
        g_font14.DrawLeft(g_text.Lookup("COMBATLIST"), 16, 104, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
    return 0;
}

const char* CCombatListWindow::GetRollOverText(int x, int y) {
    // The sort buttons lie outside the list's rows, so they are tried first, each with its own
    // text.
    for (int sort = 0; sort < kSortCount; ++sort)
        if (Over(GetSortButton(sort), x, y)) return g_text.Lookup(kCombatSortTexts[sort]);
    return m_list->HitTest(x, y) ? m_list->GetRollOverText(x, y) : nullptr;
}

const char* CCombatListWindow::GetDisabledRollOverText(int x, int y) {
    return m_list->HitTest(x, y) ? m_list->GetDisabledRollOverText(x, y) : nullptr;
}

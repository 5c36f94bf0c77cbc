// The order panel and its three kinds: which missions the units are offered, which targets each
// mission lists, where the panel stands and how it takes its input. The lists are built lazily,
// at the first drawing or event of their step.
#include "screens/UnitOrder.h"

#include "core/Text.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "shell/Player.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kMissionCount = 32;
constexpr int kRebase = 2;
constexpr int kRedeploy = 3;
constexpr int kReserves = 6;
constexpr int kAntiPartisan = 7;
constexpr int kFirstRegionForPatrol = 95;
constexpr int kFirstArea = 2;  // records 0 (no area) and 1 (lakes) are no areas to show
constexpr int kMapModeAreas = 13;
constexpr int kMapModeRegions = 15;
constexpr int kNoMapMode = -1;
constexpr int kDefaultScreenWidth = 1024;

// Province ids read from a unit's base, its location or a neighbour table pass through here before
// use. Id 0 counts as no province and g_provinceCount is the first id past the end, so both give
// null.
CProvince* ProvinceOrNull(int id) { return id > 0 && id < g_provinceCount ? &g_provinces[id] : nullptr; }

int PlayerIndex() { return g_player ? g_player->GetIndex() : -1; }

bool IsEnterable(const CProvince& p) { return !p.unenterable; }
bool IsSeaTerrain(const CProvince& p) { return p.terrain == kTerrainSea; }
bool IsLandTerrain(const CProvince& p) { return p.IsLand(); }
bool HasAirBase(const CProvince& p) { return p.HasBuilding(kBuildingTypeAirBase); }

// False when there is no player or no controller, so the target tests below can pass a null
// country without a check of their own.
bool AtWarWithPlayer(const CVQCountry* country) { return g_player && country && g_player->IsAtWarWith(country->GetIndex()); }

// Enterable, held by another country that is at war with the player's.
bool IsEnemyOfPlayer(const CProvince& p) {
    const CVQCountry* controller = p.GetController();
    return IsEnterable(p) && controller && controller != g_player && AtWarWithPlayer(controller);
}

// The range is measured from the unit's base province, not from where the unit stands now, and the
// limit itself still counts: with a range of 500, a province at distance 500 is in reach.
bool InAirRange(const CVQUnit& unit, const CProvince& p) {
    return ProvinceDistance(unit.m_base, p.provinceId) <= unit.GetAirRange();
}

// Every province of every area, in the area table's order.
template <class F>
void ForEachMapProvince(F&& visit) {
    // The walk starts at record 0, before kFirstArea, so the caller's test must throw out
    // provinces that are no targets. Null entries and ids of 0 or less are skipped here.
    for (const AreaRecord& record : g_areaTable.records)
        for (CProvince* p : record.provinces)
            if (p && p->provinceId > 0) visit(*p);
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which accented letters give where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int ScreenWidth() { return g_backBuffer ? g_backBuffer->GetWidth() : kDefaultScreenWidth; }

// Collects the ids first and looks each unit up again just before its visit. The visitor may
// therefore give orders that change the list or end a unit: no list node is held across a call,
// and a unit that can no longer be found is passed over.
template <class F>
void ForEachLiveUnit(const CVQUnitList& units, F&& visit) {
    std::vector<CVQID> ids;
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && CVQUnit::IsLiveUnit(node->value)) ids.push_back(node->value->GetID());
    for (const CVQID& id : ids)
        if (CVQUnit* unit = CVQUnit::Find(id)) visit(*unit);
}

// The plain order of the panels: scope 0, frequency 1, day and night, moving, no dates.
void OrderAt(CVQUnit& unit, int mission, int target) {
    OrderUnitMission(unit, mission, target, 0, 1.0f, true, true, true, CGameDate(), CGameDate());
}

}  // namespace

// The kind of panel follows kindOf alone, with the army panel as the fallback. The panel keeps the
// pointer to the list instead of a copy, so the list must outlive the panel. With a null list the
// panel has nobody to order until OrderSingleUnit names a unit.
std::unique_ptr<CIWUnitOrder> MakeOrderPanel(const CVQUnit& kindOf, const CVQUnitList* units, int targetProvince) {
    if (kindOf.IsAir()) return std::make_unique<CIWAirUnitOrder>(units, targetProvince);
    if (kindOf.IsFleet()) return std::make_unique<CIWNavyUnitOrder>(units, targetProvince);
    return std::make_unique<CIWArmyUnitOrder>(units, targetProvince);
}

// ---- The base.

CIWUnitOrder::CIWUnitOrder(const CVQUnitList* units, int targetProvince)
    : m_list(std::make_unique<CNewListBox>(kListWidth, kListHeight, 0)),
      m_top(std::make_unique<CSprite>("gfx\\interface\\bg_mission_top.bmp", false)),
      m_middle(std::make_unique<CSprite>("gfx\\interface\\bg_mission_middle.bmp", false)),
      m_bottom(std::make_unique<CSprite>("gfx\\interface\\bg_mission_bottom.bmp", false)),
      m_target(targetProvince),
      m_units(units) {
    ClearTargetMask();
}

CIWUnitOrder::~CIWUnitOrder() = default;

// Dropping the list pointer is what makes Units() switch to the single unit. Its id is kept rather
// than a pointer, so a unit that disappears while the panel is open leaves an empty list and not a
// dangling pointer.
void CIWUnitOrder::OrderSingleUnit(const CVQID& unit) {
    m_units = nullptr;
    m_singleUnit = unit;
}

// For a single unit the list is emptied and filled again at each call, though it stays the same
// object. Don't keep a node from one call across another, and remember that FirstUnit calls this
// too.
const CVQUnitList& CIWUnitOrder::Units() const {
    if (m_units) return *m_units;
    m_singleList.RemoveAll();
    if (CVQUnit* unit = CVQUnit::Find(m_singleUnit)) m_singleList.AddTail(unit);
    return m_singleList;
}

// Null means that nobody is left to order. The list builders then stop without rows, and the
// ConfirmTarget methods end the panel.
CVQUnit* CIWUnitOrder::FirstUnit() const {
    for (auto* node = Units().GetHeadNode(); node; node = node->next)
        if (!node->removed && CVQUnit::IsLiveUnit(node->value)) return node->value;
    return nullptr;
}

// The flag is set before building, so the first list is built a single time even if a builder
// leads back here. Later steps are not built through this method: HandleEvent calls
// BuildTargetList or ConfirmTarget itself once a row is chosen.
void CIWUnitOrder::BuildOnce() {
    if (m_built) return;
    m_built = true;
    if (m_step == kMissionStep)
        BuildMissionList();
    else if (m_step == kTargetStep)
        BuildTargetList();
    else
        ConfirmTarget();
}

// With everyUnit, a mission is offered if all live units can take it: of three units, one refusal
// removes the row. Without it the first live unit decides for the rest. The early return for an
// empty list matters, since offered starts as true and would otherwise let all missions through.
void CIWUnitOrder::FillMissionList(bool everyUnit, bool naval, bool withRedeployment) {
    m_list->RemoveAll();
    const CVQUnit* first = FirstUnit();
    if (!first) return;
    for (int type = 0; type < kMissionCount; ++type) {
        if (type == kRedeploy && !withRedeployment) continue;
        bool offered = true;
        if (everyUnit) {
            ForEachLiveUnit(Units(), [&](CVQUnit& unit) { offered = offered && CMission::IsMissionValid(unit, type, m_target); });
        } else {
            offered = CMission::IsMissionValid(*first, type, m_target);
        }
        if (offered) m_list->AddTail(new COrderMissionSlot(type, naval));
    }
    m_list->ScrollToFraction(0.0f);
    // HandleEvent acts on whatever row is chosen after an event, so a fresh list has to start
    // without a choice, or the next event would be taken as a click on a row.
    m_list->SetChosen(nullptr);
    m_step = kMissionStep;
}

// Puts the row before the first one with a strictly greater lower-case name, so equal names keep
// the order in which they came. Adding Bremen to Berlin and Kiel passes Berlin and stops at Kiel.
// Removed nodes and rows of another type are passed over.
void CIWUnitOrder::InsertTargetSorted(COrderTargetSlot* row) {
    const std::string name = Lower(row->GetSortName());
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
        const auto* other = node->removed ? nullptr : dynamic_cast<const COrderTargetSlot*>(node->value);
        if (other && Lower(other->GetSortName()) > name) {
            m_list->InsertBefore(row, node);
            return;
        }
    }
    m_list->AddTail(row);
}

CVQUnit* CIWUnitOrder::StartTargetList() {
    m_list->RemoveAll();
    return FirstUnit();
}

// Shared end of the target builders. Passing kNoMapMode leaves the map as it is; another mode
// replaces the player's view, so a panel that passes one must save the view first, as the air and
// navy constructors do.
int CIWUnitOrder::FinishTargetList(int mapMode) {
    if (mapMode != kNoMapMode) SetMapMode(PlayerIndex(), mapMode);
    m_list->ScrollToFraction(0.0f);
    m_list->SetChosen(nullptr);
    m_step = kTargetStep;
    return kEventConsumed;
}

// One row stands for a whole area, shown as soon as one of its provinces passes the test for the
// first unit. The inner loop doesn't stop at that hit, because each passing province also has to
// be marked.
void CIWUnitOrder::AppendAreaRows(int firstArea, bool (*test)(const CVQUnit&, const CProvince&)) {
    const CVQUnit* first = FirstUnit();
    if (!first) return;
    const auto& records = g_areaTable.records;
    // A negative firstArea is raised to 0 before the cast, since as a size_t it would become a
    // huge index and the loop would list nothing.
    for (size_t index = static_cast<size_t>(std::max(firstArea, 0)); index < records.size(); ++index) {
        bool any = false;
        for (const CProvince* p : records[index].provinces) {
            if (!p || p->provinceId <= 0 || !test(*first, *p)) continue;
            any = true;
            MarkTarget(p->provinceId);
        }
        if (any) m_list->AddTail(new COrderTargetSlot(COrderTargetSlot::kAreaRow, static_cast<int>(index)));
    }
}

int CIWUnitOrder::OpenDetail() {
    // The detail gets the address of the list behind Units(). For a single unit that is the
    // panel's own list, which Draw refreshes through Units() before the detail is drawn.
    m_detail.SetUp(&Units(), m_mission, m_target);
    // The detail may have moved an out-of-reach target inside its area.
    m_target = m_detail.GetTarget();
    m_step = kDetailStep;
    return kEventConsumed;
}

int CIWUnitOrder::CloseWithNoTargetBox() {
    // The interface's window list owns the box.
    auto* box = std::make_unique<CMessageBox>(g_text.Lookup("NOTARGETSRANGE"), 0).release();
    // Move first, clamp second: near a screen edge the offset from the pointer could put part of
    // the box outside.
    box->MoveTo(g_mousePos.x - 128, g_mousePos.y - 32);
    box->ClampToScreen();
    return kEventHandledDelete;
}

// Tests the whole frame, using the bounds stored by the last Draw of a list step. The right and
// bottom edges are exclusive, and an empty rectangle catches nothing. HitTestPixel below is
// narrower: it asks for the list without its frame.
bool CIWUnitOrder::OnPanel(int x, int y) {
    if (m_step == kDetailStep) return m_detail.HitTestPixel(x, y);
    return m_right > m_left && x >= m_left && x < m_right && y >= m_topY && y < m_bottomY;
}

bool CIWUnitOrder::HitTestPixel(int x, int y) {
    if (m_step == kDetailStep) return m_detail.HitTestPixel(x, y);
    return m_list->HitTest(x, y);
}

// Offers the event to the current list or detail first, then swallows mouse events on the frame,
// then tries a map click as a target. A left release that fits none of these closes the panel
// without an order. The same happens on a release outside the panel when no unit is left.
int CIWUnitOrder::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    // 1.
    BuildOnce();
    int answer = kEventNotHandled;
    // 2.
    if (FirstUnit()) {
        if (m_step == kMissionStep) {
            answer = m_list->HandleEvent(event);
            // The list's choice decides, not its answer to the event. The mission is copied out of
            // the row before the next step, because BuildTargetList empties the list the row
            // belongs to.
            if (auto* row = dynamic_cast<COrderMissionSlot*>(m_list->GetChosen())) {
                m_mission = row->GetMission();
                // A target above 0 was already given when the panel was opened, so the target step
                // is skipped and the mission is confirmed against that province.
                return m_target > 0 ? ConfirmTarget() : BuildTargetList();
            }
        } else if (m_step == kTargetStep) {
            answer = m_list->HandleEvent(event);
            if (auto* row = dynamic_cast<COrderTargetSlot*>(m_list->GetChosen())) {
                m_target = row->GetTargetProvince();
                return ConfirmTarget();
            }
            // A target list without rows is noticed here, at the first event after it was built,
            // and not in the builder. Missions for which nothing qualifies therefore end in the
            // message box.
            if (m_list->IsEmpty()) return CloseWithNoTargetBox();
        } else {
            answer = m_detail.HandleEvent(event);
        }
        if (answer != kEventNotHandled) return answer;
    }
    // 3.
    const int type = event->GetType();
    const CPoint at = EventPosition(event);
    const bool mouse = type == _CVQEVT_MOUSEMOVE_ || type == _CVQEVT_MOUSELBUP_ || type == _CVQEVT_MOUSELBDOWN_ ||
                       type == _CVQEVT_MOUSELBDOUBLECLICK_;
    // The frame is not part of the list, so without this a click on the border would fall through
    // to the map code below and close the panel or pick a province under it.
    if (mouse && OnPanel(at.x, at.y)) return kEventConsumed;
    // 4.
    if (type != _CVQEVT_MOUSELBUP_) return answer;
    // While targets are listed, a click on the map can replace a click in the list, provided a row
    // matches the province. The clicked province itself becomes the target, not the row's own
    // GetTargetProvince, which matters for rows that cover many provinces.
    if (m_step == kTargetStep && g_player && !g_player->IsOverInterface(at.x, at.y)) {
        CPoint map;
        ScreenToMap(map, at.x, at.y);
        const int province = g_player->ProvinceAtMap(map.x, map.y);
        for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
            const auto* row = node->removed ? nullptr : dynamic_cast<const COrderTargetSlot*>(node->value);
            if (row && row->Matches(province)) {
                m_target = province;
                return ConfirmTarget();
            }
        }
    }
    // 5.
    return kEventHandledDelete;
}

int CIWUnitOrder::Draw(int) {
    Units();  // a unit ordered alone is looked up again: the detail reads the same list
    BuildOnce();
    const CPoint at = GetPosition();
    if (m_step == kDetailStep) {
        const int height = m_detail.GetFrameHeight();
        // The detail is centred on the panel's position: at 400 with a height of 200 it starts at
        // 300. It is then pushed up from the bottom limit, and the top limit is applied last, so a
        // detail too tall for the space keeps its upper edge visible.
        int y = at.y - height / 2;
        if (y > kBottomLimit - height) y = kBottomLimit - height;
        y = std::max(y, kTopLimit);
        const int x = std::min(at.x + 64, ScreenWidth() - m_detail.GetFrameWidth());
        m_detail.SetPosition(x, y);
        m_detail.Draw(0);
        return 0;
    }
    const int rows = m_list->GetTotalHeight();
    // Same order of limits as for the detail, but 14 pixels lower than centred: rows 100 high at
    // position 400 start at 400 - 50 + 14 = 364. Horizontally the list sits 64 pixels to the right
    // of the position unless the screen's right edge pulls it back.
    int y = at.y - rows / 2 + 14;
    if (y > kBottomLimit - rows) y = kBottomLimit - rows;
    y = std::max(y, kTopLimit);
    const int x = std::min(at.x + 64, ScreenWidth() - m_list->GetWidth());
    m_list->SetPosition(x, y);
    // The frame around the rows: top, as many middles as the rows need, bottom.
    const int left = x - 16;
    m_top->MoveAndDraw(left, y - 16);
    const int t = y - 16 + m_top->GetFrameHeight();
    int visibleRows = 0;
    int rowY = y;
    for (auto* node = m_list->GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && rowY >= 0) {
            visibleRows += node->value->GetHeight();
            rowY += node->value->GetHeight();
        }
    int middleY = t;
    // At least 1, because a picture without height would keep the loop below from advancing.
    const int middleHeight = std::max(m_middle->GetFrameHeight(), 1);
    // Pieces are laid whole until they cover the rows or the list's height, whichever is smaller.
    // With 50 pixels of rows and pieces of 20, three are drawn and the bottom follows at t + 60, a
    // little below the last row.
    while (middleY < t + m_list->GetHeight() && middleY < t + visibleRows) {
        m_middle->MoveAndDraw(left, middleY);
        middleY += middleHeight;
    }
    m_bottom->MoveAndDraw(left, middleY);
    // OnPanel reads these bounds at the next event, so they must match the frame just drawn. The
    // list is drawn after the frame so that its rows lie on top.
    m_left = left;
    m_right = left + m_top->GetFrameWidth();
    m_topY = y - 16;
    m_bottomY = middleY + m_bottom->GetFrameHeight();
    m_list->Draw(0);
    return 0;
}

// Null says the point is not on the panel; an empty string says it is, but there is nothing to
// tell. The list's own null is turned into an empty string to keep the two apart.
const char* CIWUnitOrder::GetRollOverText(int x, int y) {
    if (m_step == kDetailStep) return m_detail.HitTestPixel(x, y) ? "" : nullptr;
    if (!m_list->HitTest(x, y)) return nullptr;
    const char* text = m_list->GetRollOverText(x, y);
    return text ? text : "";
}

const char* CIWUnitOrder::GetDisabledRollOverText(int x, int y) {
    if (m_step == kDetailStep) return m_detail.HitTestPixel(x, y) ? "" : nullptr;
    if (!m_list->HitTest(x, y)) return nullptr;
    return m_list->GetDisabledRollOverText(x, y);
}

// ---- Air.

CIWAirUnitOrder::CIWAirUnitOrder(const CVQUnitList* units, int targetProvince) : CIWUnitOrder(units, targetProvince) {
    // Target lists for areas switch the map mode, so the view is saved on opening and the
    // destructor restores it. Saving and restoring must stay paired, with the same condition on
    // g_player in both places.
    if (g_player) g_player->m_savedMapViews.push_back({g_mapMode, g_mapModeFlags, g_mapModeCountry});
}

CIWAirUnitOrder::~CIWAirUnitOrder() {
    if (g_player) g_player->RestorePreviousMapView();
}

int CIWAirUnitOrder::BuildMissionList() {
    // All units must be able to fly the mission, unlike in the army panel, where the first unit
    // decides.
    FillMissionList(true, false, true);
    return kEventConsumed;
}

namespace {

bool AirAnyEnterable(const CVQUnit& u, const CProvince& p) { return IsEnterable(p) && InAirRange(u, p); }
bool AirEnemyLand(const CVQUnit& u, const CProvince& p) {
    return IsLandTerrain(p) && IsEnemyOfPlayer(p) && InAirRange(u, p);
}
bool AirOpenSea(const CVQUnit& u, const CProvince& p) { return IsEnterable(p) && IsSeaTerrain(p) && InAirRange(u, p); }
bool AirEnterableLand(const CVQUnit& u, const CProvince& p) {
    return IsEnterable(p) && IsLandTerrain(p) && InAirRange(u, p);
}

// The air base of the unit's base province when there is one, else where it stands.
int AirHome(const CVQUnit& unit) {
    const CProvince* base = ProvinceOrNull(unit.m_base);
    return base && HasAirBase(*base) ? unit.m_base : unit.GetLocation();
}

}  // namespace

int CIWAirUnitOrder::BuildTargetList() {
    CVQUnit* first = StartTargetList();
    if (!first) return kEventConsumed;
    // Province rows come out sorted by name, while area rows keep the order of the area table.
    auto provinces = [&](auto&& test) {
        ForEachMapProvince([&](CProvince& p) {
            if (test(p)) InsertTargetSorted(new COrderTargetSlot(p.provinceId));
        });
    };
    switch (m_mission) {
        case 0:
            OrderAt(*first, 0, AirHome(*first));
            return kEventHandledDelete;
        case kRebase:
            provinces([&](const CProvince& p) {
                // The base must lie in a province the player may use, which CanUseProvince
                // decides, and within range of the first unit.
                return IsLandTerrain(p) && IsEnterable(p) && HasAirBase(p) && g_player && g_player->CanUseProvince(&p) &&
                       InAirRange(*first, p);
            });
            return FinishTargetList(kNoMapMode);
        case 9:
            AppendAreaRows(kFirstArea, AirAnyEnterable);
            return FinishTargetList(kMapModeAreas);
        // These missions aim at areas: one enemy land province in reach is enough to list the
        // area. Cases 15, 18, 21 and 22 use the same enemy test but list the provinces one by one.
        case 10: case 11: case 12: case 13: case 14: case 16:
            AppendAreaRows(kFirstArea, AirEnemyLand);
            return FinishTargetList(kMapModeAreas);
        case 15:
            provinces([&](const CProvince& p) { return AirEnemyLand(*first, p) && HasAirBase(p); });
            return FinishTargetList(kNoMapMode);
        case 17: case 19:
            AppendAreaRows(kFirstArea, AirOpenSea);
            return FinishTargetList(kMapModeAreas);
        case 18:
            provinces([&](const CProvince& p) { return AirEnemyLand(*first, p) && p.HasPort(); });
            return FinishTargetList(kNoMapMode);
        case 20:
            AppendAreaRows(kFirstArea, AirEnterableLand);
            return FinishTargetList(kMapModeAreas);
        case 21: case 22:
            provinces([&](const CProvince& p) { return AirEnemyLand(*first, p); });
            return FinishTargetList(kNoMapMode);
        // No rows are added for other missions, so the next event finds the list empty and
        // HandleEvent closes the panel with the message box.
        default:
            return FinishTargetList(kNoMapMode);
    }
}

int CIWAirUnitOrder::ConfirmTarget() {
    // Units can disappear between the opening of the panel and the choice of a target, so this is
    // asked again before ordering.
    if (!FirstUnit()) return kEventHandledDelete;
    if (m_mission == 0) {
        ForEachLiveUnit(Units(), [](CVQUnit& unit) { OrderAt(unit, 0, AirHome(unit)); });
        return kEventHandledDelete;
    }
    // Both missions need nothing beyond the target, so the order goes out at once. The remaining
    // missions open the detail step first.
    if (m_mission == kRebase || m_mission == kRedeploy) {
        ForEachLiveUnit(Units(), [this](CVQUnit& unit) { OrderAt(unit, m_mission, m_target); });
        return kEventHandledDelete;
    }
    return OpenDetail();
}

// ---- Army.

int CIWArmyUnitOrder::BuildMissionList() {
    // Strategic redeployment is the move order's, never the panel's.
    FillMissionList(false, false, false);
    return kEventConsumed;
}

int CIWArmyUnitOrder::BuildTargetList() {
    CVQUnit* first = StartTargetList();
    if (!first) return kEventConsumed;
    // These missions are carried out on the spot, so there is no target to choose: each unit is
    // ordered to its own location, which may differ from unit to unit.
    if (m_mission == 0 || m_mission == kReserves || m_mission == kAntiPartisan) {
        ForEachLiveUnit(Units(), [this](CVQUnit& unit) { OrderAt(unit, m_mission, unit.GetLocation()); });
        return kEventHandledDelete;
    }
    const CProvince* here = ProvinceOrNull(first->GetLocation());
    if (here) {
        // The unit's own province is added first but not pinned to the top: a neighbour whose name
        // sorts earlier is inserted above it. If the location is no valid province, the list stays
        // empty.
        m_list->AddTail(new COrderTargetSlot(here->provinceId));
        for (int i = 0; i < here->GetNeighbourCount(); ++i) {
            const CProvince* next = ProvinceOrNull(here->GetNeighbourId(i));
            if (next && !IsSeaTerrain(*next) && IsEnterable(*next)) InsertTargetSorted(new COrderTargetSlot(next->provinceId));
        }
    }
    return FinishTargetList(kNoMapMode);
}

int CIWArmyUnitOrder::ConfirmTarget() {
    if (!FirstUnit()) return kEventHandledDelete;
    if (m_mission == kRebase) {
        ForEachLiveUnit(Units(), [this](CVQUnit& unit) { OrderAt(unit, kRebase, m_target); });
        return kEventHandledDelete;
    }
    return OpenDetail();
}

// ---- Navy.

CIWNavyUnitOrder::CIWNavyUnitOrder(const CVQUnitList* units, int targetProvince) : CIWUnitOrder(units, targetProvince) {
    if (g_player) g_player->m_savedMapViews.push_back({g_mapMode, g_mapModeFlags, g_mapModeCountry});
}

CIWNavyUnitOrder::~CIWNavyUnitOrder() {
    if (g_player) g_player->RestorePreviousMapView();
}

int CIWNavyUnitOrder::BuildMissionList() {
    // As for aircraft, all units of the selection must be able to take the mission; the naval flag
    // is handed on to the rows.
    FillMissionList(true, true, true);
    return kEventConsumed;
}

namespace {

bool NavalInRange(const CVQUnit& u, const CProvince& p, int mission) { return u.IsInRangeOfBase(p.provinceId, mission); }

// The naval base of the fleet's base province when it has a harbour and a base, else where it is.
int NavalHome(const CVQUnit& unit) {
    const CProvince* base = ProvinceOrNull(unit.m_base);
    return base && base->portSpriteFlag == 1 && base->HasBuilding(kBuildingTypeNavalBase) ? unit.m_base
                                                                                            : unit.GetLocation();
}

bool TreatyWithPlayer(const CVQCountry* country) {
    return g_player && country && country->GetRelation(g_player->GetIndex()).allied != 0;
}

}  // namespace

int CIWNavyUnitOrder::BuildTargetList() {
    CVQUnit* first = StartTargetList();
    if (!first) return kEventConsumed;
    const int mission = m_mission;
    auto provinces = [&](auto&& test) {
        ForEachMapProvince([&](CProvince& p) {
            // Enterable is tested here for all the province lists below, so the single cases leave
            // it out. The area and region loops don't use this helper and test it themselves.
            if (IsEnterable(p) && test(p)) InsertTargetSorted(new COrderTargetSlot(p.provinceId));
        });
    };
    auto inRange = [&](const CProvince& p) { return NavalInRange(*first, p, mission); };
    switch (mission) {
        case 0:
            OrderAt(*first, 0, first->GetBasePort() ? first->m_base : first->GetLocation());
            return kEventHandledDelete;
        case kRebase:
            provinces([&](const CProvince& p) { return p.portSpriteFlag != 0 && g_player && g_player->CanUseProvince(&p); });
            return FinishTargetList(kNoMapMode);
        // AppendAreaRows can't be used here: it takes a plain function pointer, and the range of a
        // fleet also depends on the mission, which a pointer of that type can't carry. The loop
        // does the same work, marking each fitting province.
        case 23: case 24: case 25: {
            const auto& records = g_areaTable.records;
            for (size_t index = kFirstArea; index < records.size(); ++index) {
                bool any = false;
                for (const CProvince* p : records[index].provinces)
                    if (p && p->provinceId > 0 && IsEnterable(*p) && inRange(*p)) {
                        any = true;
                        MarkTarget(p->provinceId);
                    }
                if (any) m_list->AddTail(new COrderTargetSlot(COrderTargetSlot::kAreaRow, static_cast<int>(index)));
            }
            return FinishTargetList(kMapModeAreas);
        }
        case 26:
            // Beaches of countries allied with the player qualify as well as those of enemies.
            provinces([&](const CProvince& p) {
                const CVQCountry* controller = p.GetController();
                return p.beach != 0 && inRange(p) && (AtWarWithPlayer(controller) || TreatyWithPlayer(controller));
            });
            return FinishTargetList(kNoMapMode);
        case 27: {
            // The controller must be at war with the player and also with the country that holds
            // the fleet's base port. For a fleet based in an ally's port, a beach of a country
            // that ally is not fighting is left out. Without a base port the player's country
            // stands in, and the second test repeats the first.
            const CProvince* basePort = first->GetBasePort() ? ProvinceOrNull(first->m_base) : nullptr;
            const CVQCountry* reference = basePort ? basePort->GetController() : g_player;
            provinces([&](const CProvince& p) {
                const CVQCountry* controller = p.GetController();
                return p.beach != 0 && inRange(p) && AtWarWithPlayer(controller) && reference && controller &&
                       reference->IsAtWarWith(controller->GetIndex());
            });
            return FinishTargetList(kNoMapMode);
        }
        case 28:
            // The controller has to let the player's country into its territory; being at war is
            // not asked for here.
            provinces([&](const CProvince& p) {
                const CVQCountry* controller = p.GetController();
                return p.HasPort() && inRange(p) && controller && g_player && controller->MayEnterTerritoryOf(g_player->GetIndex());
            });
            return FinishTargetList(kNoMapMode);
        case 29:
            // Patrols list regions instead of areas, from kFirstRegionForPatrol up. A region is
            // shown if one province is in range, and the loop goes on after the first hit to mark
            // the others.
            for (int region = kFirstRegionForPatrol; region < kRegionCount; ++region) {
                bool any = false;
                for (auto* node = g_regionProvinces[region].GetHeadNode(); node; node = node->next) {
                    const CProvince* p = node->removed ? nullptr : node->value;
                    if (p && p->provinceId > 0 && IsEnterable(*p) && inRange(*p)) {
                        any = true;
                        MarkTarget(p->provinceId);
                    }
                }
                if (any) m_list->AddTail(new COrderTargetSlot(COrderTargetSlot::kRegionRow, region));
            }
            return FinishTargetList(kMapModeRegions);
        case 30:
            provinces([&](const CProvince& p) { return p.HasPort() && inRange(p) && AtWarWithPlayer(p.GetController()); });
            return FinishTargetList(kNoMapMode);
        case 31:
            provinces([&](const CProvince& p) {
                return HasAirBase(p) && p.coastal != 0 && inRange(p) && AtWarWithPlayer(p.GetController());
            });
            return FinishTargetList(kNoMapMode);
        default: {
            const CProvince* base = ProvinceOrNull(first->m_base);
            // Other missions offer the base province and the enterable sea provinces next to it.
            // Without a valid base the list stays empty and the panel closes at the next event.
            if (base) {
                m_list->AddTail(new COrderTargetSlot(base->provinceId));
                for (int i = 0; i < base->GetNeighbourCount(); ++i) {
                    const CProvince* next = ProvinceOrNull(base->GetNeighbourId(i));
                    if (next && IsEnterable(*next) && IsSeaTerrain(*next)) InsertTargetSorted(new COrderTargetSlot(next->provinceId));
                }
            }
            return FinishTargetList(kNoMapMode);
        }
    }
}

int CIWNavyUnitOrder::ConfirmTarget() {
    if (!FirstUnit()) return kEventHandledDelete;
    if (m_mission == 0) {
        // The home is worked out per unit, so fleets with different bases each get their own
        // province and m_target plays no part.
        ForEachLiveUnit(Units(), [](CVQUnit& unit) { OrderAt(unit, 0, NavalHome(unit)); });
        return kEventHandledDelete;
    }
    if (m_mission == kRebase) {
        ForEachLiveUnit(Units(), [this](CVQUnit& unit) { OrderAt(unit, kRebase, m_target); });
        return kEventHandledDelete;
    }
    return OpenDetail();
}

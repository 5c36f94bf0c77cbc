/*
 * Finds ways across the province graph for units, convoys and supply. CVQPath::Find tests the two
 * ends, answers neighbours at once and otherwise runs a best-first search, whose entry rules, step
 * costs and estimates come from virtual methods that the land, air, sea and transport searches
 * override. The search keeps its state in the provinces themselves, in one shared heap and in one
 * list of touched provinces, so only one search may run at a time and it must end in ClearMarks.
 * LandPathExists and CLandReach answer yes or no by flooding the land with marks of their own.
 * CVQLogisticPath spreads from a capital to fill a country's supply table.
 */
#include "world/Path.h"

#include "ai/Preferences.h"
#include "core/GameDate.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/Building.h"
#include "world/Province.h"
#include "world/TerrainTypes.h"
#include "military/MiscValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

bool CListEquality<CProvince>::Equal(const CProvince& a, const CProvince& b) { return a.provinceId == b.provinceId; }

// The one open list of the searches here. ClearMarks empties it, so nothing may still be waiting
// in it when another search begins.
CVQPathHeap g_pathHeap;

namespace {

// Every province a search reached, so that its exits clear exactly those. A province enters
// once (its pathReached flag guards it), so the array never holds more than the province slots.
CProvince* g_touched[kMaxProvinceCount + kBorderProvinceCount];
int g_touchedCount = 0;

// No unit gives no country, which AtWar and MayUse below both answer with no.
CVQCountry* UnitCountry(const CVQUnit* unit) { return unit ? GetCountry(unit->m_owner) : nullptr; }

// A missing country is never at war.
bool AtWar(const CVQCountry* a, const CVQCountry* b) { return a && b && a->IsAtWarWith(b->GetIndex()); }

float TerrainFactor(const CProvince& p) {
    return p.terrain >= 0 && p.terrain < kTerrainTypeCount ? static_cast<float>(g_terrainFactors[p.terrain]) : 1.0f;
}

float Infrastructure(const CProvince& p) { return p.GetBuilding(kBuildingTypeInfrastructure).currentSize; }

float CrossingFactor(int kind) {
    if (kind == kAdjacencyRiver) return 1.25f;
    if (kind == kAdjacencySeaCrossing || kind == kAdjacencyCanal) return 1.33f;
    return 1.0f;
}

// Distance times 100, made dearer by terrain, poor infrastructure and crossings: distance 1,
// terrain factor 1, infrastructure 0.4 and a river give 100 * 2.0 * 1.25 = 250. The result is at
// least 1, and a product that is not finite becomes 100000 so that the heap can still order it.
float LandStepCost(const CProvince& from, const CProvince& to, const SNeighbour& record) {
    const float c = ProvinceDistance(from.provinceId, to.provinceId) * 100.0f * TerrainFactor(to) *
                    (2.4f - Infrastructure(to)) * CrossingFactor(record.kind);
    return std::isfinite(c) ? std::max(1.0f, c) : 100000.0f;
}

// Beside the 100 per unit of distance in LandStepCost these weights are tiny: distance 10 over
// land adds only 0.12. The estimate therefore hardly steers a land search and mostly settles near
// ties.
float BaseHeuristic(const CProvince& p, const CProvince& goal) {
    return ProvinceDistance(p.provinceId, goal.provinceId) * (p.IsWater() ? 0.002f : 0.012f);
}

bool MayUse(const CVQCountry* country, const CProvince& p) { return country && country->CanUseProvince(&p); }

// Answers no without a unit, so rules that must also work for a search without one have to test
// the unit first, as CVQLandPath::CanStep does.
bool MayEnter(const CVQUnit* unit, const CProvince& p) { return unit && unit->MayEnterProvince(p.provinceId); }

int DaysSince(const CGameDate& date) { return GetCurrentDate().GetTotalDays() - date.GetTotalDays(); }

}  // namespace

// ---- Heap

bool CVQPathHeap::IsLess(const CProvince* a, const CProvince* b) const { return b->pathEstimate > a->pathEstimate; }

// A binary heap counted from 1, the parent of slot n at n / 2. Larger parents move down until the
// new province fits. When the heap is full the answer is false, and the caller must leave
// pathInOpen at 0.
bool CVQPathHeap::Push(CProvince* province) {
    if (m_count >= kCapacity) return false;
    int at = ++m_count;
    m_items[at] = province;
    while (at > 1 && IsLess(province, m_items[at / 2])) {
        m_items[at] = m_items[at / 2];
        at /= 2;
    }
    m_items[at] = province;
    return true;
}

// Takes the root and lets the last item sink from there towards the smaller child. Null on an
// empty heap is what ends the search loops.
CProvince* CVQPathHeap::Pop() {
    if (m_count == 0) return nullptr;
    CProvince* top = m_items[1];
    CProvince* moved = m_items[m_count--];
    int at = 1;
    while (2 * at <= m_count) {
        int child = 2 * at;
        if (child + 1 <= m_count && IsLess(m_items[child + 1], m_items[child])) ++child;
        if (IsLess(moved, m_items[child])) break;
        m_items[at] = m_items[child];
        at = child;
    }
    // When the only item was taken there is nothing left to put back.
    if (m_count > 0) m_items[at] = moved;
    return top;
}

// ---- Search frame

CVQPath::~CVQPath() { RemoveAll(); }

// The pathReached guard lets a province into the list once, which keeps g_touched within its size.
void CVQPath::Touch(CProvince& province) {
    if (province.pathReached) return;
    province.pathReached = 1;
    g_touched[g_touchedCount++] = &province;
}

// Resets only the provinces that were reached, which is cheaper than walking the whole map. Each
// way out of a search has to come through here, since a leftover pathReached or pathCost would be
// taken by the next search as its own.
void CVQPath::ClearMarks() {
    for (int i = 0; i < g_touchedCount; ++i) {
        CProvince& p = *g_touched[i];
        p.pathParent = nullptr;
        p.pathCost = 0.0f;
        p.pathEstimate = 0.0f;
        p.pathInOpen = 0;
        p.seaReached = 0;
        p.pathReached = 0;
    }
    g_touchedCount = 0;
    g_pathHeap.Clear();
}

int CVQPath::GetTouchedCount() { return g_touchedCount; }

// The ids in travel order, from the first step to the goal; the start is not among them.
std::vector<int> CVQPath::GetPath() const {
    std::vector<int> ids;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (!node->removed) ids.push_back(node->value->provinceId);
    return ids;
}

void CVQPath::AppendFromParents(CProvince& goal) {
    // A parent chain is never longer than the reached provinces.
    int left = g_touchedCount;
    // Walks back from the goal and adds each province at the head, which turns the order round:
    // start 3, then 7, then 9 adds 9 and 7 and leaves 7, 9. The start has no parent and so stays
    // out.
    for (CProvince* p = &goal; p && p->pathParent && left-- > 0; p = p->pathParent) AddHead(*p);
}

// The old result goes first, so a failed search leaves an empty path. A goal next to the start is
// answered by AddIfNeighbour before any step rule or cost is asked.
bool CVQPath::Find(const CVQUnit* unit, int startId, int goalId) {
    RemoveAll();
    CProvince* start = GetProvince(startId);
    CProvince* goal = GetProvince(goalId);
    if (!start || !goal) return false;
    if (!CanSearch(unit, *start, *goal)) return false;
    if (AddIfNeighbour(unit, *start, *goal)) return true;
    return RunSearch(unit, *start, *goal);
}

bool CVQPath::RunSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) {
    Touch(start);
    start.pathParent = nullptr;
    // Comes after the parent is set, because CVQTransportPath::MarkVisited reads pathParent.
    MarkVisited(start);
    start.pathCost = 0.0f;
    start.pathEstimate = Heuristic(unit, start, goal);
    if (g_pathHeap.Push(&start)) start.pathInOpen = 1;
    while (CProvince* p = g_pathHeap.Pop()) {
        // Cleared on leaving the heap, so that a cheaper way found later can push the province
        // again.
        p->pathInOpen = 0;
        if (IsGoal(unit, goal, *p)) {
            // The parents must be read before ClearMarks wipes them.
            AppendFromParents(*p);
            ClearMarks();
            return true;
        }
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const SNeighbour& record = p->GetNeighbour(i);
            CProvince* r = GetProvince(record.id);
            if (!r || !CanStep(unit, goal, *p, *r, record)) continue;
            const float d = p->pathCost + StepCost(unit, *p, *r, record);
            // NaN compares false with everything, so a province first reached at such a cost would
            // upset the heap's order and could never be improved.
            if (std::isnan(d)) continue;
            // Only a strictly cheaper way replaces an earlier one, so of two equal ways the first
            // found stays. The test must come before Touch: once pathReached is set, a first
            // arrival would be measured against the cleared cost of 0 and refused.
            if (r->pathReached && !(d < r->pathCost)) continue;
            Touch(*r);
            r->pathParent = p;
            // The mark must be set before the estimate, since the transport search's Heuristic
            // reads seaReached.
            MarkVisited(*r);
            r->pathCost = d;
            r->pathEstimate = d + Heuristic(unit, *r, goal);
            // A province already waiting takes the new estimate but keeps its place in the heap;
            // only one that has left it is pushed again.
            if (!r->pathInOpen && g_pathHeap.Push(r)) r->pathInOpen = 1;
        }
    }
    ClearMarks();
    return false;
}

// Equal ends are refused, so Find answers false for a unit that is already at its goal. Province 0
// can be neither end.
bool CVQPath::CanSearch(const CVQUnit*, CProvince& start, CProvince& goal) {
    return !goal.unenterable && start.provinceId != goal.provinceId && start.provinceId != 0 && goal.provinceId != 0;
}

bool CVQPath::IsGoal(const CVQUnit*, CProvince& goal, CProvince& province) { return goal.provinceId == province.provinceId; }

bool CVQPath::AddIfNeighbour(const CVQUnit*, CProvince& start, CProvince& goal) {
    if (!start.FindNeighbour(goal.provinceId)) return false;
    AddHead(goal);
    return true;
}

void CVQPath::MarkVisited(CProvince&) {}

float CVQPath::Heuristic(const CVQUnit*, CProvince& province, CProvince& goal) { return BaseHeuristic(province, goal); }

bool CVQPath::CanStep(const CVQUnit* unit, CProvince&, CProvince& current, CProvince& next, const SNeighbour& record) {
    // Stepping straight back to the parent can never be cheaper, so it is dropped before the
    // dearer tests.
    if (&next == current.pathParent || next.provinceId == 0 || next.unenterable) return false;
    if (unit && unit->IsArmy() && record.kind == kAdjacencyImpassable) return false;
    // The rules below compare countries at war. Without a unit there is no country to judge by, so
    // only the tests above count.
    if (!unit) return true;
    const CVQCountry* mine = UnitCountry(unit);
    // The province that commands the crossing, if the record names one. Ids of 0 or below, or past
    // the ordinary provinces, count as none.
    CProvince* extra = record.extra > 0 && record.extra < g_provinceCount ? GetProvince(record.extra) : nullptr;
    if (extra && (record.kind == kAdjacencyRiver || record.kind == kAdjacencySeaCrossing)) {
        for (auto* node = extra->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* other = node->value;
            // A retreating or empty fleet holds no crossing.
            if (node->removed || !other || !other->IsFleet() || other->m_retreating || other->GetDivisionCount() == 0) continue;
            if (!AtWar(GetCountry(other->m_owner), mine)) continue;
            // One division other than a transport is enough to close the crossing: an enemy fleet
            // of three transports lets the unit over, the same fleet with one more division of
            // another type does not.
            for (const auto& division : other->m_divisions)
                if (division->m_type != kDivisionTransport) return false;
        }
    }
    if (extra && record.kind == kAdjacencyCanal) {
        // A canal is closed by an enemy controller alone, or else by an enemy army standing there
        // that has divisions and is not retreating.
        if (AtWar(extra->GetController(), mine)) return false;
        for (auto* node = extra->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* other = node->value;
            if (node->removed || !other || !other->IsArmy() || other->m_retreating || other->m_divisions.empty()) continue;
            if (AtWar(GetCountry(other->m_owner), mine)) return false;
        }
    }
    const CVQCountry* here = current.GetController();
    const CVQCountry* there = next.GetController();
    // Keeps a unit from attacking out of a bystander's land. From A, not at war with us, into our
    // enemy B is refused, unless A and B are at war with each other. From our own land the step is
    // open, as we are at war with B ourselves.
    if (here && there && AtWar(mine, there) && !AtWar(mine, here) && here != there && !AtWar(here, there)) return false;
    return true;
}

float CVQPath::StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) {
    // Fleets pay the same for each step here; SeaStepCost multiplies this by the distance, so
    // their path cost comes out as a length.
    if (unit && unit->IsFleet()) return 1.0f;
    float c = LandStepCost(from, to, record);
    if (unit && unit->IsArmy()) {
        const CVQCountry* mine = UnitCountry(unit);
        if (AtWar(to.GetController(), mine)) {
            c += 10.0f;
            // An enemy army only makes the step dearer where the province is marked visible. A
            // base cost of 250 becomes 260 for enemy land and 360 with a seen army on it.
            if (to.visible && unit->IsEnemyArmyInProvince(to.provinceId)) c += 100.0f;
        }
    }
    return c;
}

// Neighbours are timed straight from their record and leave the held path alone. For others Find
// runs and replaces that path. An unknown province or a failed search gives 1 hour.
int CVQPath::GetTravelTime(const CVQUnit* unit, int fromId, int toId) {
    CProvince* from = GetProvince(fromId);
    CProvince* to = GetProvince(toId);
    if (!from || !to) return 1;
    int index = 0;
    if (from->FindNeighbour(toId, &index)) return ComputeStepTime(unit, *from, *to, from->GetNeighbour(index));
    return Find(unit, fromId, toId) ? SumStepHours(unit, fromId) : 1;
}

// Does not search: it adds up the path already held, so the caller must have found it from fromId
// to toId beforehand. With an empty path between provinces that are not neighbours the sum is 0.
int CVQPath::GetFoundTravelTime(const CVQUnit* unit, int fromId, int toId) {
    CProvince* from = GetProvince(fromId);
    CProvince* to = GetProvince(toId);
    if (!from || !to) return 1;
    int index = 0;
    if (from->FindNeighbour(toId, &index)) return ComputeStepTime(unit, *from, *to, from->GetNeighbour(index));
    return SumStepHours(unit, fromId);
}

// Walks the held path pair by pair from fromId, which must be the start the path was found from,
// and counts at least 1 hour a step.
int CVQPath::SumStepHours(const CVQUnit* unit, int fromId) const {
    int hours = 0;
    int previous = fromId;
    for (int q : GetPath()) {
        CProvince* a = GetProvince(previous);
        int at = 0;
        // Every step of a found path is a leading neighbour record of the one before.
        if (a && a->FindNeighbour(q, &at)) hours += std::max(1, ComputeStepTime(unit, *a, *GetProvince(q), a->GetNeighbour(at)));
        previous = q;
    }
    return hours;
}

// Builds a workload g from distance and circumstances, then divides it by the speed. Factors
// multiply g in turn, and cases that would divide by 0 or less answer kMaxStepHours instead.
int ComputeStepTime(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) {
    if (!unit) return 1;
    const bool naval = unit->IsFleet();
    const bool land = unit->IsArmy();
    const CVQCountry* mine = UnitCountry(unit);
    const float speed = unit->GetSpeedInProvince(to.provinceId);
    // A fleet entering or leaving port covers a fixed 100 whatever the map distance, and its
    // mission and fuel do not count: speed 8 gives 12 hours.
    if (naval && from.IsSea() != to.IsSea()) {
        if (!(speed > 0.0f)) return kMaxStepHours;
        return static_cast<int>(std::min(std::trunc(100.0 / speed), static_cast<double>(kMaxStepHours)));
    }
    double g = ProvinceDistance(from.provinceId, to.provinceId) * 100.0;
    // Terrain is not a factor here, unlike in LandStepCost. Distance 1 with infrastructure 0.4 and
    // no crossing gives 200, which is 40 hours at speed 5.
    if (to.IsLand() && land) g *= (2.4 - Infrastructure(to)) * CrossingFactor(record.kind);
    g = std::max(g, 1.0);
    double divisor = speed;
    // An army boarding or landing forgets the distance and its own speed: 100 over the fixed
    // divisor 4 is 25 hours, or 50 over 4, cut to 12, through a port whose controller lets it in.
    // Landing on enemy land with 10 divisions and no such port makes 2 * 100 * 2.0 = 400, so 100
    // hours.
    if (land && from.IsWater() != to.IsWater()) {
        g = 100.0;
        const CVQCountry* host = from.HasPort() ? from.GetController() : (to.HasPort() ? to.GetController() : nullptr);
        if (host && mine && mine->MayEnterTerritoryOf(host->GetIndex())) g = 50.0;
        // Every division of the army lands, worn or not.
        if (AtWar(to.GetController(), mine))
            g = 2.0 * g * (1.0 + 0.1 * static_cast<double>(unit->m_divisions.size()));
        divisor = 4.0;
    }
    if (land && from.IsLand() && to.IsLand() && AtWar(to.GetController(), mine)) g *= 1.25;
    const int mission = unit->m_mission ? unit->m_mission->m_type : kMissionNone;
    // Guards the index into mission_efficiency. A mission outside the table, or a unit without a
    // country, gets efficiency 0 below and so the longest time.
    const bool missionKnown = mission >= 0 && mission < kCountryMissionTypes && mine;
    // An efficiency of 0 or below makes the step impossible rather than infinite.
    if (!unit->m_retreating && (mission == 6 || mission == 5) && to.GetController() && !AtWar(to.GetController(), mine)) {
        const double efficiency = missionKnown ? mine->mission_efficiency[mission] : 0.0;
        if (!(efficiency > 0.0)) return kMaxStepHours;
        // Half the work, divided by the efficiency: 200 at efficiency 0.5 stays 200, at 1.0 it
        // becomes 100.
        g = g * 0.5 / efficiency;
    }
    if (mission == 1 || mission == kMissionSupportAttack) {
        const double efficiency = missionKnown ? mine->mission_efficiency[mission] : 0.0;
        if (!(efficiency > 0.0)) return kMaxStepHours;
        g /= efficiency;
    }
    // Lack of fuel triples the time, except for a retreating unit or a fleet whose owner is not
    // played by a human.
    if (unit->HasDivisionOutOfFuel() && !unit->m_retreating && !(naval && !IsPlayedByHuman(unit->m_owner))) g *= 3.0;
    // Written as a negated comparison so that a NaN speed ends here as well as 0.
    if (!(divisor > 0.0)) return kMaxStepHours;
    const double hours = std::trunc(g / divisor);
    // Tested before the cast, because turning a double too large for an int into one is undefined.
    if (!std::isfinite(hours) || hours >= kMaxStepHours) return kMaxStepHours;
    return std::max(1, static_cast<int>(hours));
}

// ---- Land

bool CVQLandPath::CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) {
    if (!CVQPath::CanSearch(unit, start, goal)) return false;
    // Such a goal skips both the land test and the entry test. For any other goal MayEnter refuses
    // a missing unit, which is why FindWithoutUnit does not come through here.
    if (goal.IsAlwaysPassable()) return true;
    return goal.IsLand() && MayEnter(unit, goal);
}

bool CVQLandPath::CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                          const SNeighbour& record) {
    if (!CVQPath::CanStep(unit, goal, current, next, record)) return false;
    // The goal was already judged before the search began, so the land and entry rules bind only
    // the provinces on the way.
    if (&next == &goal) return true;
    return next.IsLand() && (!unit || MayEnter(unit, next));
}

// The same sum as CVQPath::StepCost without its flat cost for fleets.
float CVQLandPath::StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) {
    float c = LandStepCost(from, to, record);
    if (unit && unit->IsArmy() && AtWar(to.GetController(), UnitCountry(unit))) {
        c += 10.0f;
        if (to.visible && unit->IsEnemyArmyInProvince(to.provinceId)) c += 100.0f;
    }
    return c;
}

// Looks at the building's size, not at its currentSize as the step costs do. An empty path has no
// such province and answers false.
bool CVQLandPath::HasLowInfrastructure() const {
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value->GetBuilding(kBuildingTypeInfrastructure).size <= 0.1f) return true;
    return false;
}

// The same loop as RunSearch, but led by the goal's controller instead of a unit: provinces held
// by a country at war with that controller are closed. An id of 0 returns before the old path is
// cleared. Equal ends succeed with an empty path, since the start is taken from the heap first and
// already is the goal.
bool CVQLandPath::FindWithoutUnit(int startId, int goalId) {
    if (startId == 0 || goalId == 0) return false;
    RemoveAll();
    CProvince* start = GetProvince(startId);
    CProvince* goal = GetProvince(goalId);
    if (!start || !goal) return false;
    const CVQCountry* goalController = goal->GetController();
    Touch(*start);
    start->pathParent = nullptr;
    start->pathCost = 0.0f;
    start->pathEstimate = BaseHeuristic(*start, *goal);
    if (g_pathHeap.Push(start)) start->pathInOpen = 1;
    while (CProvince* p = g_pathHeap.Pop()) {
        p->pathInOpen = 0;
        if (p->provinceId == goal->provinceId) {
            AppendFromParents(*p);
            ClearMarks();
            return true;
        }
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const SNeighbour& record = p->GetNeighbour(i);
            CProvince* r = GetProvince(record.id);
            if (!r || !CanStep(nullptr, *goal, *p, *r, record)) continue;
            // With no controller at the goal nothing is at war with it.
            if (!goalController) continue;
            const CVQCountry* rc = r->GetController();
            // A province that nobody controls, or that the goal's own controller holds, is open.
            if (rc && rc != goalController && AtWar(rc, goalController)) continue;
            // No test for NaN is needed, because LandStepCost returns finite values only.
            const float d = p->pathCost + LandStepCost(*p, *r, record);
            if (r->pathReached && !(d < r->pathCost)) continue;
            Touch(*r);
            r->pathParent = p;
            r->pathCost = d;
            r->pathEstimate = d + BaseHeuristic(*r, *goal);
            if (!r->pathInOpen && g_pathHeap.Push(r)) r->pathInOpen = 1;
        }
    }
    ClearMarks();
    return false;
}

namespace {

// The two ends of a land-path question, or the answer when it needs no search: no start or goal,
// the same province, a goal nobody controls.
struct SLandQuestion {
    const CProvince* start = nullptr;
    const CProvince* goal = nullptr;
    const CVQCountry* goalController = nullptr;
    // Stays empty when the question needs a real search; only then are all three pointers above
    // set.
    std::optional<bool> answer;

    // The order of the tests matters: equal ends answer yes even where nobody controls the
    // province.
    SLandQuestion(int startId, int goalId) {
        if (startId != 0 && goalId != 0) start = GetProvince(startId), goal = GetProvince(goalId);
        if (!start || !goal)
            answer = false;
        else if (start->provinceId == goal->provinceId)
            answer = true;
        else if (!(goalController = goal->GetController()))
            answer = false;
    }
};

}  // namespace

// Asks what FindWithoutUnit asks but wants no path, so it floods breadth first without costs or
// heap. The path fields in the provinces stay untouched.
bool LandPathExists(int startId, int goalId) {
    const SLandQuestion question(startId, goalId);
    if (question.answer) return *question.answer;
    const CProvince* start = question.start;
    const CProvince* goal = question.goal;
    const CVQCountry* goalController = question.goalController;
    // Whether each controller is at war with the goal's, asked once: 0 not yet, 1 no, 2 yes.
    std::array<uint8_t, kCountryCount> enemy{};
    // No controller, or the goal's own, never blocks. An index outside the table is asked afresh
    // each time rather than remembered.
    auto blocks = [&](const CVQCountry* controller) {
        if (!controller || controller == goalController) return false;
        const int index = controller->GetIndex();
        if (index < 0 || index >= kCountryCount) return AtWar(controller, goalController);
        uint8_t& known = enemy[static_cast<size_t>(index)];
        if (known == 0) known = AtWar(controller, goalController) ? 2 : 1;
        return known == 2;
    };
    static std::vector<uint32_t> seen;
    // Stamps the provinces seen in this call, so the array need not be cleared each time: an entry
    // counts only when it equals the current round.
    static uint32_t round = 0;
    static std::vector<const CProvince*> open;
    const size_t size = static_cast<size_t>(g_provinceCount + kBorderProvinceCount);
    if (seen.size() < size) seen.assign(size, 0);
    // After the counter wraps, old stamps could match again, so they are wiped and counting
    // restarts at 1, with 0 kept for never seen.
    if (++round == 0) {
        std::fill(seen.begin(), seen.end(), 0);
        round = 1;
    }
    open.clear();
    open.push_back(start);
    seen[static_cast<size_t>(start->provinceId)] = round;
    // The vector serves as the queue and grows during the loop, so it is walked by index; growth
    // would invalidate an iterator.
    for (size_t next = 0; next < open.size(); ++next) {
        const CProvince& p = *open[next];
        for (int i = 0; i < p.GetNeighbourCount(); ++i) {
            const CProvince* r = GetProvince(p.GetNeighbour(i).id);
            if (!r || r->provinceId == 0 || r->unenterable) continue;
            // Water may be the goal but never a way through.
            if (r != goal && !r->IsLand()) continue;
            if (blocks(r->GetController())) continue;
            if (r == goal) return true;
            const size_t id = static_cast<size_t>(r->provinceId);
            if (id >= seen.size() || seen[id] == round) continue;
            seen[id] = round;
            open.push_back(r);
        }
    }
    return false;
}

// The land a flood from one start reaches is the same while no terrain, neighbour or closed
// province changes: it is worked out once for each start and kept.
struct SLandFlood {
    std::vector<uint8_t> reached;        // the flood's land, and water next to it (a goal only)
    std::vector<const CProvince*> land;  // the flood's land in the order reached, the start first
};

namespace {

// The kept floods together with the state of the map they were made for. If the land shape's
// epoch, the province array or its size differs, the whole set is dropped.
struct SLandFloods {
    uint64_t shape = 0;
    const CProvince* array = nullptr;
    int count = -1;
    std::vector<std::shared_ptr<const SLandFlood>> byStart;
};

// Returns a shared pointer so that a CLandReach can go on using its flood after the set has been
// dropped. startId must be a valid province, as it indexes the set directly.
std::shared_ptr<const SLandFlood> FloodFrom(int startId) {
    static SLandFloods floods;
    const size_t size = static_cast<size_t>(g_provinceCount + kBorderProvinceCount);
    if (floods.shape != GetLandShapeEpoch() || floods.array != g_provinces || floods.count != g_provinceCount) {
        floods.byStart.assign(size, nullptr);
        floods.shape = GetLandShapeEpoch();
        floods.array = g_provinces;
        floods.count = g_provinceCount;
    }
    std::shared_ptr<const SLandFlood>& kept = floods.byStart[static_cast<size_t>(startId)];
    if (kept) return kept;
    auto flood = std::make_shared<SLandFlood>();
    flood->reached.assign(size, 0);
    std::vector<const CProvince*>& open = flood->land;
    open.push_back(GetProvince(startId));
    flood->reached[static_cast<size_t>(startId)] = 1;
    for (size_t next = 0; next < open.size(); ++next) {
        const CProvince& p = *open[next];
        for (int i = 0; i < p.GetNeighbourCount(); ++i) {
            const CProvince* r = GetProvince(p.GetNeighbour(i).id);
            if (!r || r->provinceId == 0 || r->unenterable) continue;
            const size_t id = static_cast<size_t>(r->provinceId);
            if (id >= size || flood->reached[id]) continue;
            // Water is marked but not walked on from, so it can answer as a goal while the flood
            // stays on land.
            flood->reached[id] = 1;
            if (r->IsLand()) open.push_back(r);
        }
    }
    kept = std::move(flood);
    return kept;
}

}  // namespace

CLandReach::CLandReach() = default;
CLandReach::~CLandReach() = default;

// Tries the kept flood first, which knows no countries, and turns to LandPathExists only when a
// war could bar the way.
bool CLandReach::Exists(int startId, int goalId) {
    const SLandQuestion question(startId, goalId);
    if (question.answer) return *question.answer;
    const CProvince* goal = question.goal;
    const CVQCountry* goalController = question.goalController;
    // The flood and its controllers are renewed only when the start changes. One object should
    // therefore serve a run of questions during which neither the land nor its controllers change.
    if (m_start != startId) {
        m_start = startId;
        m_flood = FloodFrom(startId);
        m_controllers.clear();
        std::array<bool, kCountryCount> listed{};
        for (const CProvince* p : m_flood->land) {
            const CVQCountry* controller = p->GetController();
            if (!controller) continue;
            const int index = controller->GetIndex();
            const bool inRange = index >= 0 && index < kCountryCount;
            // Lists a controller once however many provinces it holds, so the war test below runs
            // over countries and not over provinces.
            if (!inRange || !listed[static_cast<size_t>(index)]) m_controllers.push_back(controller);
            if (inRange) listed[static_cast<size_t>(index)] = true;
        }
    }
    const size_t id = static_cast<size_t>(goal->provinceId);
    // Wars can only close provinces, never open them, so a goal the flood missed is out of reach
    // for certain.
    if (id >= m_flood->reached.size() || !m_flood->reached[id]) return false;
    // An enemy of the goal's controller somewhere in the flood may or may not lie in the way, so
    // the exact search decides. With no such enemy the flood's answer stands.
    for (const CVQCountry* controller : m_controllers)
        if (controller != goalController && AtWar(controller, goalController)) return LandPathExists(startId, goalId);
    return true;
}

bool CVQSafeLandPath::CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                              const SNeighbour& record) {
    if (!CVQLandPath::CanStep(unit, goal, current, next, record)) return false;
    // The goal may hold enemies, and an exiled unit passes them anywhere; others must go round.
    if (&next == &goal || (unit && unit->m_exiled)) return true;
    return !(unit && next.HasEnemyUnit(unit->m_owner));
}

// ---- Redeployment

bool CVQReDepPath::CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) {
    if (!CVQPath::CanSearch(unit, start, goal)) return false;
    if (goal.IsAlwaysPassable()) return true;
    return goal.IsLand() && MayEnter(unit, goal);
}

bool CVQReDepPath::CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                           const SNeighbour& record) {
    if (!CVQPath::CanStep(unit, goal, current, next, record)) return false;
    if (&next == &goal) return true;
    if (!next.IsLand()) return false;
    const CVQCountry* mine = UnitCountry(unit);
    // Without a country only the goal itself can be entered, so a search without a unit gets no
    // further than that.
    if (!mine) return false;
    const CVQCountry* controller = next.GetController();
    return (controller && mine->MayEnterTerritoryOf(controller->GetIndex())) || mine->CanUseProvince(&next);
}

// Favours well-built land. A base cost of 100 becomes 188.5 at infrastructure 0.5; at 0.2 it
// becomes 226 and, being below 0.34, is tripled to 678.
float CVQReDepPath::StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) {
    float a = CVQPath::StepCost(unit, from, to, record);
    if (unit && to.HasEnemyUnit(unit->m_owner)) a += 3.0f;
    const float infrastructure = Infrastructure(to);
    a = a * (1.0f - 0.5f * infrastructure) * 2.5f + 1.0f;
    if (infrastructure < 0.34f) a *= 3.0f;
    return a;
}

// ---- Air

bool CVQAirPath::CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) {
    return CVQPath::CanSearch(unit, start, goal) && goal.terrain != kTerrainInlandWater;
}

bool CVQAirPath::CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                         const SNeighbour& record) {
    if (!CVQPath::CanStep(unit, goal, current, next, record)) return false;
    if (&next == &goal) return true;
    if (next.terrain == kTerrainInlandWater) return false;
    // Land of an enemy may be flown over even where the unit has no right to enter.
    return MayEnter(unit, next) || AtWar(next.GetController(), UnitCountry(unit));
}

// Counts in plain distance, without the factor 100 of the land costs. Over distance 10 the cost is
// 9 where our country may enter, 10 elsewhere, and 16 over an enemy with anti-air 4.
float CVQAirPath::StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour&) {
    const float d = ProvinceDistance(from.provinceId, to.provinceId);
    const CVQCountry* controller = to.GetController();
    const CVQCountry* mine = UnitCountry(unit);
    if (!unit || !controller || !mine) return d;
    if (mine->MayEnterTerritoryOf(controller->GetIndex())) return 0.9f * d;
    // The building is read only where the province has an owner; otherwise anti-air counts as 0.
    if (AtWar(controller, mine)) return d + 1.5f * (to.GetOwner() ? to.GetBuilding(kBuildingTypeAntiAir).currentSize : 0.0f);
    return d;
}

float CVQAirPath::Heuristic(const CVQUnit*, CProvince& province, CProvince& goal) {
    // Uses 0.9, the lowest rate per distance in StepCost, so that a direct flight over friendly
    // land is not overrated.
    return 0.9f * ProvinceDistance(province.provinceId, goal.provinceId);
}

// ---- Sea and naval

bool CVQSeaPath::CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) {
    return CVQPath::CanSearch(unit, start, goal) && (goal.IsWater() || goal.portSeaZone > 0);
}

bool CVQSeaPath::CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                         const SNeighbour& record) {
    // Neither this rule nor the base one looks at the goal, which CSeaGraph relies on when it
    // passes the current province in its place. A test of the goal here would put wrong steps into
    // the naval distance table.
    if (!CVQPath::CanStep(unit, goal, current, next, record)) return false;
    // One end must be water, and a land end needs a port sea zone, so the path touches land only
    // at ports.
    if (!current.IsWater() && !next.IsWater()) return false;
    if (!next.IsWater() && next.portSeaZone <= 0) return false;
    return next.GetAreaRecordIndex() != kAreaInlandWater;
}

namespace {

float SeaStepCost(CVQPath& path, const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) {
    // The qualified call is needed: a virtual one would come back through the overriding StepCost
    // into this function without end. A fleet pays 1 times the distance, so 12 stays 12, or 36 in
    // an area its AI country holds dangerous.
    float s = path.CVQPath::StepCost(unit, from, to, record) * ProvinceDistance(from.provinceId, to.provinceId);
    const CVQCountry* mine = UnitCountry(unit);
    if (mine && mine->IsAI() && mine->ai && mine->ai->IsDangerousSeaArea(to.GetAreaRecordIndex())) s *= 3.0f;
    return s;
}

}  // namespace

float CVQSeaPath::StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) {
    return SeaStepCost(*this, unit, from, to, record);
}

bool CVQNavalPath::CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) {
    if (!CVQPath::CanSearch(unit, start, goal)) return false;
    if (MayEnter(unit, goal)) return true;
    return goal.HasPort() && AtWar(goal.GetController(), UnitCountry(unit));
}

bool CVQNavalPath::CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                           const SNeighbour& record) {
    if (!CVQPath::CanStep(unit, goal, current, next, record)) return false;
    // Two ports are never joined directly. From here on a step is sea to sea, or between a port
    // and its own sea zone: with portSeaZone 40 a port is left for 40 and entered from 40 only.
    if (current.HasPort() && next.HasPort()) return false;
    if (!MayEnter(unit, next)) return false;
    if (current.IsSea() && next.IsSea()) return true;
    if (current.HasPort() && current.portSeaZone == next.provinceId) return true;
    return next.HasPort() && next.portSeaZone == current.provinceId;
}

float CVQNavalPath::StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) {
    return SeaStepCost(*this, unit, from, to, record);
}

// The shortcut holds only with open sea at one end or with two ports on the same sea zone. In
// other cases the neighbour has to be found by the full search and its rules.
bool CVQNavalPath::AddIfNeighbour(const CVQUnit* unit, CProvince& start, CProvince& goal) {
    const bool open = (start.IsSea() && start.GetAreaRecordIndex() != kAreaNone &&
                       start.GetAreaRecordIndex() != kAreaInlandWater) ||
                      (goal.IsSea() && goal.GetAreaRecordIndex() != kAreaNone &&
                       goal.GetAreaRecordIndex() != kAreaInlandWater) ||
                      (start.HasPort() && goal.HasPort() && start.portSeaZone == goal.portSeaZone);
    return open && CVQPath::AddIfNeighbour(unit, start, goal);
}

bool CVQSafeNavalPath::CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                               const SNeighbour& record) {
    if (!CVQNavalPath::CanStep(unit, goal, current, next, record)) return false;
    return &next == &goal || !(unit && next.HasEnemyUnit(unit->m_owner));
}

// ---- Transport

bool CVQTransportPath::CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) {
    if (!CVQPath::CanSearch(unit, start, goal) || !goal.IsLand()) return false;
    const CVQCountry* mine = UnitCountry(unit);
    // Land goals only, and only where the country may go or is at war with the controller.
    return MayUse(mine, goal) || AtWar(goal.GetController(), mine);
}

bool CVQTransportPath::CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                               const SNeighbour& record) {
    if (!CVQPath::CanStep(unit, goal, current, next, record)) return false;
    if (next.GetAreaRecordIndex() == kAreaInlandWater) return false;
    // The goal is let through before the beach and sea-leg rules below, so those bind only the
    // provinces on the way.
    if (&next == &goal) return true;
    const CVQCountry* mine = UnitCountry(unit);
    // On the way, enemy land can be entered from the sea only over a beach.
    if (current.IsSea() && next.IsLand() && !next.beach && AtWar(mine, next.GetController())) return false;
    // Allows a single sea leg: land that already lies behind a crossing has no way back to the
    // sea.
    if (current.IsLand() && current.seaReached && next.IsSea()) return false;
    return MayEnter(unit, next);
}

// Sea sets the flag and the provinces after it inherit it from their parent. On a way from land A
// over sea S to land B, A stays 0 while S and B get 1.
void CVQTransportPath::MarkVisited(CProvince& province) {
    if (province.IsSea() || (province.pathParent && province.pathParent->seaReached)) province.seaReached = 1;
}

float CVQTransportPath::StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) {
    float s = CVQPath::StepCost(unit, from, to, record);
    // Sea steps cost a twentieth and steps into enemy land three times as much, on top of what the
    // base cost adds for an enemy.
    if (to.IsSea()) s /= 20.0f;
    if (AtWar(to.GetController(), UnitCountry(unit))) s *= 3.0f;
    return s;
}

// Before the crossing the estimate is cut to a tenth on land not held by an enemy and raised
// fivefold on enemy land. Land behind the crossing takes it unchanged, and sea takes two thirds of
// it.
float CVQTransportPath::Heuristic(const CVQUnit* unit, CProvince& province, CProvince& goal) {
    const float h = BaseHeuristic(province, goal);
    if (province.seaReached || province.terrain == kTerrainInlandWater) return province.IsSea() ? h / 1.5f : h;
    if (province.IsSea()) return h / 1.5f;
    return AtWar(province.GetController(), UnitCountry(unit)) ? h * 5.0f : h / 10.0f;
}

// ---- Convoys

bool CVQConvoyPath::CanStep(const CVQUnit*, CProvince& goal, CProvince& current, CProvince& next, const SNeighbour& record) {
    if (&next != &goal && !next.IsWater()) return false;
    // Passes no unit, so the base rule leaves out its tests of armies, crossings and wars.
    if (!CVQPath::CanStep(nullptr, goal, current, next, record)) return false;
    // A province where this country's convoys were raided fewer than MiscEconomy(77) days ago is
    // closed.
    if (DaysSince(next.GetConvoyRaidDate(country)) < static_cast<int>(MiscEconomy(77))) return false;
    // It is the goal's controller who must be able to use the province. If nobody controls the
    // goal, no step is open.
    return MayUse(goal.GetController(), next);
}

// One per province, plus the divisions of hostile fleets on convoy raids, plus 5 for each day a
// past raid still counts. With 6 raiding divisions, a raid 3 days old and MiscEconomy(76) at 10
// this gives 1 + 6 + 35 = 42.
float CVQConvoyPath::StepCost(const CVQUnit*, CProvince&, CProvince& to, const SNeighbour&) {
    float cost = 1.0f;
    const CVQCountry* mine = GetCountry(country);
    for (auto* node = to.GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* other = node->value;
        if (node->removed || !other || !other->IsFleet() || other->m_owner == country) continue;
        // Rebels count as hostile to the others without a declared war.
        const bool war = other->m_owner == kRebelCountry || country == kRebelCountry || AtWar(GetCountry(other->m_owner), mine);
        if (war && other->m_mission && other->m_mission->m_type == kMissionConvoyRaid) cost += static_cast<float>(other->GetDivisionCount());
    }
    const int n = static_cast<int>(MiscEconomy(76) - static_cast<float>(DaysSince(to.GetConvoyRaidDate(country))));
    if (n > 0) cost += 5.0f * static_cast<float>(n);
    return cost;
}

bool CVQQuickConvoyPath::CanStep(const CVQUnit*, CProvince& goal, CProvince& current, CProvince& next,
                                 const SNeighbour& record) {
    if (&next != &goal && !next.IsWater()) return false;
    return CVQPath::CanStep(nullptr, goal, current, next, record);
}

// Raids and fleets do not count here, so the search looks for the fewest provinces, with a canal
// weighing 1.75.
float CVQQuickConvoyPath::StepCost(const CVQUnit*, CProvince&, CProvince&, const SNeighbour& record) {
    return record.kind == kAdjacencyCanal ? 1.75f : 1.0f;
}

// ---- Supply network

namespace {

// Well above the 20000 at which FindForCountry drops a way, so a step of this cost is not taken.
constexpr float kSupplyBarrier = 100000.0f;

float NavalBaseSize(const CProvince& p) { return p.GetBuilding(kBuildingTypeNavalBase).size; }

}  // namespace

// The cost depends on from.pathCost, the cost spent so far, so it can only be asked while the
// search's marks are in place.
float CVQLogisticPath::StepCost(CVQCountry* country, CProvince& from, CProvince& to, const SNeighbour& record, CProvince& origin) {
    const float resistance = static_cast<float>(to.effectiveResistance / 5);
    // Province slot 0 stands for every sea province at once.
    const bool fromSea = from.IsSea() || from.provinceId == 0;
    const bool toSea = to.IsSea() || to.provinceId == 0;
    const bool fromLand = !fromSea && from.IsLand();
    const bool toLand = !toSea && to.IsLand();
    if (fromLand && toLand) {
        if (record.kind == kAdjacencyImpassable) return kSupplyBarrier;
        const CBuilding& fromInfra = from.GetBuilding(kBuildingTypeInfrastructure);
        const CBuilding& toInfra = to.GetBuilding(kBuildingTypeInfrastructure);
        const float k = &from == &origin ? 4.0f : 8.0f;
        // Half the infrastructure of both ends, plus what is missing from its full size divided by
        // k, which is smaller and so dearer when leaving the capital.
        const float h = ((fromInfra.size - fromInfra.currentSize) + (toInfra.size - toInfra.currentSize)) / k +
                        (fromInfra.currentSize + toInfra.currentSize) * 0.5f;
        float m = 100000.0f;
        if (country && country->IsNationalProvince(from.provinceId))
            m *= 0.5f;
        // The divisor comes from data; at 0 or below a step of any length is a barrier, not inf
        // or NaN.
        const float divisor = (g_global ? g_global->miscCombat[98] : 0.0f) + 2.0f;
        const float distance = ProvinceDistance(from.provinceId, to.provinceId);
        if (!(divisor > 0.0f) && distance > 0.0f) return kSupplyBarrier;
        float a = divisor > 0.0f ? to.GetTerrainDefenceFactor() * distance * m / divisor : 0.0f;
        // Makes h a floor for the total and not for the step: with 2 spent, a step of 1 and h at
        // 5, the step becomes 3 and the total 5, before resistance.
        if (h > from.pathCost + a) a = h - from.pathCost;
        return a + resistance;
    }
    if (fromLand) {
        if (!toSea) return kSupplyBarrier;
        // Takes a share of what is left up to 200, smaller with a larger base: with 50 spent and
        // size 9 it is 150 / 5 = 30, while a beach takes 75.
        if (from.hasNavalBase) return (200.0f - from.pathCost) / (3.0f * (NavalBaseSize(from) + 1.0f) / 10.0f + 2.0f);
        if (from.beach) return (200.0f - from.pathCost) * 0.5f;
        return kSupplyBarrier;
    }
    if (fromSea && toLand) {
        // Stays a barrier for a coast with neither base nor beach, and for a base of size 0 even
        // where there is a beach.
        float c = kSupplyBarrier;
        if (to.hasNavalBase && NavalBaseSize(to) != 0.0f)
            c = (200.0f - from.pathCost) / (3.0f * (NavalBaseSize(to) + 1.0f) / 10.0f + (0.5f * Infrastructure(to) + 1.0f)) + resistance;
        else if (!to.hasNavalBase && to.beach)
            c = (200.0f - from.pathCost) * 0.5f + resistance;
        const int capital = country ? country->GetCapitalProvince() : 0;
        return c + ProvinceDistance(capital, to.provinceId) / 100.0f;
    }
    // Sea to sea ends here as well; the search never needs it, because the whole sea is one node.
    return kSupplyBarrier;
}

// Fills country->supplyReach. The return value is false on each way out, so the result has to be
// read from that table.
bool CVQLogisticPath::FindForCountry(CVQCountry* country) {
    if (!country || !g_provinces) return false;
    // Never past the country's table, whatever the map's size.
    const int count = std::min(g_provinceCount, kCountryProvinceSlots);
    country->ResetCapital();
    CProvince* origin = GetProvince(country->GetCapitalProvince());
    if (!origin) {
        for (int id = 0; id < count; ++id) country->supplyReach[id] = 0;
        return false;
    }
    CProvince& seaNode = g_provinces[0];
    const SNeighbour none{0, 0, 0};
    const float base = StepCost(country, *origin, *origin, none, *origin);
    // Cost and estimate must be set before this is called, since the push places the province by
    // its estimate.
    auto mark = [](CProvince& p) {
        Touch(p);
        if (!p.pathInOpen && g_pathHeap.Push(&p)) p.pathInOpen = 1;
    };
    std::vector<CProvince*> coast;
    for (int id = 1; id < count; ++id) {
        CProvince& p = g_provinces[id];
        // Owned provinces with supplies or oil in stock are sources besides the capital, at 500
        // per unit of distance from it: stock at distance 0.1 starts 50 behind.
        if (p.GetOwner() == country && (p.supplyStock > 0.0f || p.oilStock > 0.0f) && !p.pathReached) {
            p.pathParent = nullptr;
            p.pathCost = p.pathEstimate = base + 500.0f * ProvinceDistance(origin->provinceId, id);
            mark(p);
        }
        // Collects the usable land next to any sea province, for the step out of the sea node. A
        // province on two sea zones is listed twice, which does no harm as relax refuses a second
        // way that is not cheaper.
        if (p.IsSea())
            for (int i = 0; i < p.GetNeighbourCount(); ++i)
                if (CProvince* n = GetProvince(p.GetNeighbourId(i)); n && !n->IsSea() && country->CanUseProvince(n)) coast.push_back(n);
    }
    RemoveAll();
    // Set after the loop above, so that a capital with stock of its own still starts at the base
    // cost.
    origin->pathParent = nullptr;
    origin->pathCost = origin->pathEstimate = base;
    mark(*origin);
    auto relax = [&](CProvince& p, CProvince& q, const SNeighbour& record) {
        const float d = p.pathCost + StepCost(country, p, q, record, *origin);
        // The negated form drops NaN along with ways that have become too dear.
        if (!(d < 20000.0f)) return;
        if (q.pathReached && !(d < q.pathCost)) return;
        q.pathParent = &p;
        q.pathCost = q.pathEstimate = d;
        // A province enters the heap on first contact only; a cheaper way later changes just its
        // cost and parent.
        if (!q.pathReached) mark(q);
    };
    while (CProvince* p = g_pathHeap.Pop()) {
        p->pathInOpen = 0;
        if (p == &seaNode) {
            // From the sea node supply can land on any listed coast, however far it lies from
            // where it set out.
            for (CProvince* q : coast)
                if (country->CanUseProvince(q)) relax(*p, *q, none);
            continue;
        }
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const SNeighbour& record = p->GetNeighbour(i);
            CProvince* q = GetProvince(record.id);
            if (!q) continue;
            // Sea neighbours are folded into province 0, so a sea crossing costs one step out and
            // one step in.
            if (q->IsSea()) q = &seaNode;
            if (country->CanUseProvince(q)) relax(*p, *q, record);
        }
    }
    for (int id = 0; id < count; ++id) {
        const CProvince& p = g_provinces[id];
        // Turns cost into reach: 0 gives 20500, 50 gives 15500, and 200 or more gives 500. Only a
        // province the search did not reach gets 0.
        country->supplyReach[id] =
            p.pathReached && p.pathCost <= 200000.0f ? static_cast<int>((200.0f - std::min(p.pathCost, 200.0f) + 5.0f) * 100.0f) : 0;
    }
    ClearMarks();
    return false;
}

// The three searches are shared by their callers, so a path read from one holds only until its
// next search. Without a unit the land search is returned.
CVQPath& PathSearchFor(const CVQUnit* unit) {
    static CVQLandPath land;
    static CVQNavalPath naval;
    static CVQAirPath air;
    if (unit && unit->IsFleet()) return naval;
    if (unit && unit->IsAir()) return air;
    return land;
}

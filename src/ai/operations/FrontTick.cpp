// The front's working cycle: its tick and the evaluation each tick begins with. The evaluation
// rebuilds the picture of the line (own strength, enemy threat, value and defensibility of each
// front province), keeps the armies in shape, holds a reserve behind the line, places units that
// have nowhere to go and spreads divisions along the line by the country's distribution rule.
// Every order leaves as a command event; the tick runs on the machine that runs the AI.
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "ai/TickSampler.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "persistence/ScenarioInformation.h"
#include "shell/Tutorial.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kTickMissionAttack = 1;
constexpr int kTickMissionSupportDefence = 5;
constexpr int kDivisionMechanized = 3;
constexpr int kDivisionLightArmour = 4;
constexpr int kDivisionArmour = 5;
constexpr int kDivisionMountain = 8;
constexpr int kTickDivisionHQ = 10;
constexpr int kDivisionMilitia = 11;
// This index and the next are keys into the MiscCombat table, not limits in themselves. Distribute
// multiplies the two values found there to cap how many divisions one province may be assigned.
constexpr int kTickCommandLimitValue = 30;
constexpr int kTickHQCommandFactor = 42;
// RunTick returns this in place of its usual one or two hours while the tutorial keeps the AI
// passive.
constexpr int kTutorialHours = 1000;

// A unit without a mission reads as kMissionNone here and as target 0 below, so callers can
// compare the results without testing the pointer first.
int TickMissionType(const CVQUnit& unit) { return unit.m_mission ? unit.m_mission->m_type : kMissionNone; }
int TickMissionTarget(const CVQUnit& unit) { return unit.m_mission ? unit.m_mission->m_target : 0; }

// Mechanized counts as armour in the mix test, in the choice of a wanted type and in the terrain
// scores alike.
bool IsArmourType(int type) {
    return type == kDivisionMechanized || type == kDivisionLightArmour || type == kDivisionArmour;
}

bool IsCarried(const CVQUnit& unit) { return unit.m_carrier != nullptr || unit.m_inTransit; }

// Idle: standing, not retreating.
bool IsIdle(const CVQUnit& unit) { return !unit.IsMoving() && !unit.m_retreating; }

// The share of mechanized and armour divisions must lie between a third and two thirds, with no
// garrison or militia among them.
bool PassesMix(const std::vector<int>& types) {
    if (types.empty()) return false;
    int armour = 0;
    for (int type : types) {
        // One garrison or militia division fails the whole list, whatever share of armour the rest
        // would give.
        if (type == kDivisionGarrison || type == kDivisionMilitia) return false;
        if (IsArmourType(type)) ++armour;
    }
    const float share = static_cast<float>(armour) / static_cast<float>(types.size());
    // The bounds sit just outside the exact thirds so that both pass: 1 of 3 is 0.3333 and 2 of 3
    // is 0.6667. 1 of 4 and 3 of 4 fail, and so does a lone division, whose share is 0 or 1.
    return share > 0.332f && share < 0.667f;
}

std::vector<int> DivisionTypes(const CVQUnit& unit) {
    std::vector<int> types;
    for (const auto& division : unit.m_divisions) types.push_back(division->m_type);
    return types;
}

// The combined-arms test of one unit: it has divisions, its leader commands them all and the mix
// passes.
bool IsCombinedArms(const CVQUnit& unit) {
    return unit.IsArmy() && !unit.m_divisions.empty() && unit.IsWithinCommandLimit() && PassesMix(DivisionTypes(unit));
}

// The division a unit gives first: its last that is not an HQ.
CDivision* PickDivisionToGive(const CVQUnit& unit) {
    for (auto it = unit.m_divisions.rbegin(); it != unit.m_divisions.rend(); ++it)
        if ((*it)->m_type != kTickDivisionHQ) return it->get();
    // Null means the unit has no divisions or only HQs. Callers test for it and then give nothing.
    // The pointer returned otherwise still belongs to the unit.
    return nullptr;
}

// Whether the division keeps the unit's mix in balance: armour while armour is at most half.
bool IsWantedType(const CVQUnit& unit, const CDivision& division) {
    const std::vector<int> types = DivisionTypes(unit);
    const auto armour = std::count_if(types.begin(), types.end(), IsArmourType);
    // With 2 armour among 4 divisions, 4 <= 4 holds and armour is still wanted; with 3 among 4, 6
    // <= 4 fails and another type is wanted. A unit with no divisions wants armour.
    const bool wantsArmour = 2 * armour <= static_cast<long>(types.size());
    return IsArmourType(division.m_type) == wantsArmour;
}

// Percent of organisation missing: 30 left of 60 gives 50. A maximum of zero gives 0, so such a
// division is not singled out as worn.
float OrganisationShortfall(const CDivision& division) {
    const float max = division.GetEffectiveMaxOrganisation();
    return max > 0.0f ? 100.0f * (max - division.m_organisation) / max : 0.0f;
}

// For a maximum of zero this returns 0, which reads as fully disorganised, the opposite of
// OrganisationShortfall. A reserve unit with such a division is therefore not released as rested.
float OrganisationRatio(const CDivision& division) {
    const float max = division.GetEffectiveMaxOrganisation();
    return max > 0.0f ? division.m_organisation / max : 0.0f;
}

// A terrain's pull on a division: toward the recipient, the opposite away from the donor.
int TerrainScore(int terrain, int type) {
    // Distribute subtracts the donor's score from the recipient's. A mountain division going from
    // clear ground to mountains scores 50 - 0 = 50, while armour on the same move scores -60 - 50
    // = -110.
    int score = 0;
    if (type == kDivisionMountain && terrain == kTerrainHills) score += 30;
    if (type == kDivisionMountain && terrain == kTerrainMountain) score += 50;
    if (IsArmourType(type) && (terrain == kTerrainMountain || terrain == kTerrainJungle || terrain == kTerrainMarsh))
        score -= 60;
    if (IsArmourType(type) && terrain == kTerrainClear) score += 50;
    return score;
}

}  // namespace

bool IsPassiveTutorial() {
    // The cast gives null when the player is of another kind or there is no player, and the test
    // below then answers false.
    const auto* tutorial = dynamic_cast<const CVQTutorial*>(g_player);
    return GetScenarioInformationFlag() != 0 && tutorial && tutorial->IsAIPassive();
}

// Evaluation comes first because the battles and attacks after it work from the records and flags
// it fills. An inactive, dissolving or empty front leaves early without counting the tick. The
// return value is a random one or two hours outside the passive tutorial.
int CFront::RunTick() {
    if (IsPassiveTutorial()) return kTutorialHours;
    int hours = AIRand() % 2 + 1;
    if (!IsActive() || dissolving || m_provinces.IsEmpty()) return hours;
    if (facesHuman) hours = AIRand() % 2 + 1;
    ++tickCount;
    const auto [controller, humanControl] = m_country->GetMilitaryController();
    (void)humanControl;
    // Both kCountryCount and the country's own index mean that no other country commands these
    // forces. Under another's command the front neither evaluates nor attacks.
    const bool underControl = controller != kCountryCount && controller != m_country->GetIndex();
    busy = true;
    const std::string name = m_country->GetName();
    if (!underControl) {
        CAITickSample sample(293, "front evaluation", name);
        Evaluate();
        ConductBattles();
        sample.Record(GetFrontSampler());
    }
    // This test must follow Evaluate, which clears regroup and then lets TestRegroup decide it
    // again. When evaluation was skipped, the flag is still the one from an earlier tick, but
    // underControl alone already sends the tick to the other branch.
    if (!regroup && !underControl) {
        CAITickSample sample(300, "front attacks", name);
        SupplyOffensive();
        PlanAttacks();
        sample.Record(GetFrontSampler());
    } else {
        CAITickSample sample(315, "front regroups", name);
        // Evaluate calls Distribute on its first run or while this counter is above zero, so a
        // tick spent regrouping opens the way for spreading divisions at the next evaluation.
        ++ticksSinceAttack;
        if (!underControl) CollectAirSupportTargets(airSupportProvinces, true);
        sample.Record(GetFrontSampler());
    }
    ClearRecordUnits();
    return hours;
}

// The records hold raw unit pointers that are meant for one tick. Emptying the lists at the end
// keeps pointers to units that may since have gone out of the next tick, while the figures on the
// records stay readable.
void CFront::ClearRecordUnits() {
    for (auto* list : {&m_provinces, &m_enemyRecords})
        for (CFrontProvince* record : LiveEntries(*list)) {
            record->defenders.RemoveAll();
            record->attackers.RemoveAll();
        }
}

// Nodes marked removed can still be linked in the list, so they are skipped by hand.
// EvaluateNeighbours takes null as the sign that it must create the record.
CFrontProvince* CFront::FindEnemyRecord(int provinceId) const {
    for (auto* node = m_enemyRecords.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->province == provinceId) return node->value;
    return nullptr;
}

// The reserve stores unit ids, not pointers, so an entry can outlive its unit; ManageReserves
// drops such entries when it refreshes the list.
bool CFront::IsInReserve(const CVQUnit* unit) const { return unit && reserve.Contains(unit->GetID()); }

// Divisions waiting to redeploy here belong to no unit in the province yet. Counting them as
// assigned keeps Distribute from sending others for the same gap. The test for an id above zero
// stops divisions without a target from matching province 0.
int CFront::CountQueuedDivisionsFor(int provinceId) const {
    int count = 0;
    if (m_country)
        for (const auto& division : m_country->divisions)
            if (division && division->m_redeployTarget == provinceId && provinceId > 0) ++count;
    return count;
}

// Uses the same filter as CountQueuedDivisionsFor, so a province's strength and its assigned
// divisions include the same queued divisions.
float CFront::SumQueuedValue(int provinceId) const {
    float sum = 0.0f;
    if (m_country)
        for (const auto& division : m_country->divisions)
            if (division && division->m_redeployTarget == provinceId && provinceId > 0)
                sum += division->GetAttackValue(false, true, provinceId, false);
    return sum;
}

// The order matters. The reserve is settled first so that its units stay out of freeUnits; every
// province is then measured before anything is moved along the line; placement precedes
// distribution, so Distribute sees where the strays were booked; the regroup test comes last, on
// the final list of free units.
void CFront::Evaluate() {
    busy = true;
    friendlyNeighbourTotal = enemyDivisions = 0;
    enemyStrength = ownStrength = 0.0f;
    regroup = facesHuman = false;
    enemyNextSteps.RemoveAll();
    if (m_provinces.IsEmpty()) return;
    // The enemy records here are still those of the last evaluation. If it found no enemy
    // province, there is nothing to hold a reserve against and its units become free. On the first
    // run the list is empty simply because nothing has been evaluated, hence the second test.
    if (m_enemyRecords.IsEmpty() && evaluatedOnce)
        reserve.RemoveAll();
    else
        ManageReserves();

    const int self = m_country->GetIndex();
    std::vector<CVQUnit*> freeUnits;
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
        // Armies of this front owned by another country are left out, so placement and the capital
        // guard do not order them about.
        if (unit->m_owner == self && !IsInReserve(unit)) freeUnits.push_back(unit);
    });
    DeleteProvinceRecords();

    m_sums = SSums();
    const std::vector<CFrontProvince*> line = LiveEntries(m_provinces);
    // Each step needs the one before: EvaluateProvince resets the record, EvaluateNeighbours adds
    // the threat, ValueProvince divides that threat by the defensibility, and
    // ManageArmiesInProvince works on the defenders listed by the first step.
    for (CFrontProvince* record : line) {
        EvaluateProvince(*record);
        EvaluateNeighbours(*record);
        ValueProvince(*record, m_sums.value, m_sums.threat, m_sums.threatPerDefence);
        ManageArmiesInProvince(*record);
    }

    // A province next to an exposed one is exposed too, where the allied group is large.
    const CVQOwnerArea* first = GetFirstArea();
    const CVQLandArea* land = first ? const_cast<CVQOwnerArea*>(first)->AsLandArea() : nullptr;
    const CAlliedArea* group = land ? land->GetAlliedArea() : nullptr;
    if (group && group->SumAreaSizes() > 3)
        for (CFrontProvince* record : line)
            for (auto* node = record->neighbours.GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value->exposed) {
                    record->nearExposed = true;
                    // The doubling repeats for each exposed neighbour: 10 becomes 40 with two of
                    // them. m_sums.threatPerDefence was added up before this, so the shares wanted
                    // in reactive mode can come to more than one over the whole line.
                    record->threatPerDefence *= 2.0f;
                }

    TestPanic();
    PlaceFreeUnits(freeUnits);
    // This total is the base for every share in Distribute. It holds the free units and the
    // divisions queued for the line but not the reserve, so a larger reserve leaves fewer
    // divisions to spread.
    int total = 0;
    for (CVQUnit* unit : freeUnits) total += DivisionsOf(*unit);
    for (CFrontProvince* record : line) total += CountQueuedDivisionsFor(record->province);
    GuardCapital(freeUnits, total);
    if (!evaluatedOnce || ticksSinceAttack > 0) Distribute(freeUnits, total);
    TestRegroup(freeUnits);
    evaluatedOnce = true;
    busy = false;
}

// Keeps three measures apart: assigned divisions are those booked for the province, standing
// divisions are friendly ones counted as present, allies included, and own strength is a combat
// value rather than a count.
void CFront::EvaluateProvince(CFrontProvince& record) {
    record.Reset();
    const CProvince* p = GetProvince(record.province);
    if (!p) return;
    const int self = m_country->GetIndex();
    record.defensibility = ProvinceDefensibility(*p);
    record.assignedDivisions = CountQueuedDivisionsFor(record.province);
    float own = 0.0f;
    for (CVQUnit* unit : LiveEntries(p->GetUnitList())) {
        const CVQCountry* owner = ::GetCountry(unit->m_owner);
        const bool ours = unit->m_agent == this && unit->m_owner == self && unit->IsArmy();
        if (ours) {
            // Reserve units add neither strength nor divisions, even when they stand in a front
            // province, because the line must not rely on them.
            if (IsInReserve(unit)) continue;
            own += SumDivisionValues(*unit, kFrontSideDefence, true, record.province, false);
            if (TickMissionType(*unit) == kTickMissionSupportDefence) {
                const CProvince* target = GetProvince(TickMissionTarget(*unit));
                // A province that the enemy now controls can no longer be supported in defence, so
                // the mission is cancelled. The mission type is read again below because the
                // cancel may have changed it.
                if (target && target->GetController() && m_country->IsAtWarWith(target->GetControllerId()))
                    unit->GetMission().SendCancelMission(*unit);
            }
            const int mission = TickMissionType(*unit);
            if (unit->IsMoving() && (mission == kMissionNone || mission == kTickMissionSupportDefence)) {
                if (CFrontProvince* bound = FindProvince(unit->GetDestination())) {
                    bound->assignedDivisions += DivisionsOf(*unit);
                    bound->defenders.AddTail(unit);
                }
            } else {
                record.defenders.AddTail(unit);
                record.assignedDivisions += DivisionsOf(*unit);
            }
        } else if (unit->IsArmy() && owner && owner->GetRelation(self).war != 0) {
            // An enemy army inside our province enters the enemy's count of divisions but neither
            // of our counts.
            enemyDivisions += DivisionsOf(*unit);
            continue;
        } else if (unit->m_owner != self && m_country->IsAlliedWith(unit->m_owner) && !unit->IsMoving() &&
                   !unit->m_retreating) {
            // Allied armies that stand still strengthen the province without being assigned to it,
            // since this front does not command them.
            own += SumDivisionValues(*unit, kFrontSideDefence, true, record.province, false);
        }
        const bool friendly = unit->m_owner == self || m_country->IsAlliedWith(unit->m_owner);
        // A unit on support attack counts as standing even while it is reported as moving. Units
        // of our country that belong to another agent count here too, so this figure can exceed
        // the assigned one.
        if (friendly && !unit->m_retreating && (!unit->IsMoving() || TickMissionType(*unit) == kMissionSupportAttack) &&
            !IsInReserve(unit))
            record.standingDivisions += DivisionsOf(*unit);
    }
    // Queued divisions were already counted as assigned at the top of the method; adding their
    // value here keeps strength in step with that count.
    own += SumQueuedValue(record.province);
    record.ownStrength = own;
    ownStrength += own;
}

// Sorts the neighbours into enemy and friendly ones and passes over the rest. Enemy neighbours
// supply threat and enemy records; friendly ones supply the links that CollectDonors later
// follows.
void CFront::EvaluateNeighbours(CFrontProvince& record) {
    const CProvince* p = GetProvince(record.province);
    if (!p) return;
    const int self = m_country->GetIndex();
    const float riverWeight = GetPrefs().river;
    int friendly = 0, divisions = 0;
    bool safe = false, noInfrastructure = true;
    for (int i = 0; i < p->GetNeighbourCount(); ++i) {
        const SNeighbour& link = p->GetNeighbour(i);
        const CProvince* n = GetProvince(link.id);
        if (!n || link.kind == kAdjacencyImpassable || !n->GetController()) continue;
        const int controller = n->GetControllerId();
        if (m_country->IsAtWarWith(controller)) {
            CFrontProvince* enemy = FindEnemyRecord(link.id);
            // Several front provinces can touch one enemy province. The first to reach it creates
            // its record and fills in defenders and strength, as measured from that first
            // province; later ones only add to their own threat.
            const bool made = enemy == nullptr;
            if (made) enemy = new CFrontProvince(link.id);
            const bool crossing = p->HasRiverOrSeaCrossingTo(link.id);
            float total = 0.0f;
            int here = 0;
            for (CVQUnit* unit : LiveEntries(n->GetUnitList())) {
                const CVQCountry* owner = ::GetCountry(unit->m_owner);
                if (unit->m_deleted || !owner || owner->GetRelation(self).war == 0) continue;
                // Steps are gathered before the army test below, so units at war with us that are
                // not armies contribute theirs too. Each province enters the list once.
                if (unit->IsStepDue() && unit->GetNextPathProvince() != 0 &&
                    !enemyNextSteps.Contains(unit->GetNextPathProvince()))
                    enemyNextSteps.AddTail(unit->GetNextPathProvince());
                if (!unit->IsArmy() || !m_country->IsAtWarWith(unit->GetControllingCountryId())) continue;
                float s = SumDivisionValues(*unit, kFrontSideAttack, false, record.province, true);
                // The river weight belongs to this pair of provinces: the same army counts
                // unweighted against another front province that it can reach without a crossing.
                if (crossing) s *= riverWeight;
                total += s;
                // An enemy army threatens each province it borders with its full value; its
                // strength is not shared out among them.
                record.threat += s;
                if (made) enemy->defenders.AddTail(unit);
                here += DivisionsOf(*unit);
            }
            // Strength is added for each front province that touches this enemy province, while
            // enemyDivisions grows only when the record is made. Five enemy divisions that border
            // two front provinces add 5 to the count but their strength twice.
            enemyStrength += total;
            divisions += here;
            // One enemy neighbour with infrastructure is enough to clear the flag. It also stays
            // set when there is no enemy neighbour at all, and Distribute sends nothing to a
            // province where it is set.
            if (HasInfrastructure(*n)) noInfrastructure = false;
            if (made) {
                enemy->ownStrength = total;
                enemy->assignedDivisions = here;
                m_enemyRecords.AddTail(enemy);
                enemyDivisions += here;
                if (IsHumanCountry(controller)) facesHuman = true;
            }
        } else if (controller == self || m_country->IsAlliedWith(controller)) {
            ++friendly;
            // Only provinces of this front are linked, each once. A friendly province behind the
            // line still raises the friendly count but gives no path to donors.
            if (CFrontProvince* mate = FindProvince(link.id); mate && !record.neighbours.Contains(mate))
                record.neighbours.AddTail(mate);
            safe = true;
            for (int j = 0; j < n->GetNeighbourCount(); ++j) {
                const SNeighbour& beyond = n->GetNeighbour(j);
                const CProvince* b = GetProvince(beyond.id);
                if (b && beyond.kind != kAdjacencyImpassable && b->GetController() &&
                    m_country->GetRelation(b->GetControllerId()).war != 0)
                    safe = false;
            }
        }
    }
    friendlyNeighbourTotal += friendly;
    record.friendlyNeighbours = friendly;
    // A province with no friendly neighbour keeps safe at false and so counts as exposed; two or
    // more friendly neighbours rule it out here.
    if (friendly < 2 && !safe) record.exposed = true;
    record.noEnemyInfrastructure = noInfrastructure;
    record.defensibility = ProvinceDefensibility(*p);
    record.adjacentEnemyDivisions = divisions;
}

// The base of 100 keeps poor provinces from having next to no value. With 3 points, national
// status and industry of size 4, the value is 30 + 100 + 20 + 4 = 154; oil 2 and metal 10 add 1
// and 2, making 157.
void CFront::ValueProvince(CFrontProvince& record, float& valueSum, float& threatSum, float& threatPerDefenceSum) {
    const CProvince* p = GetProvince(record.province);
    if (!p) return;
    float value = static_cast<float>(p->points) * 10.0f + 100.0f;
    const CVQCountry* controller = p->GetController();
    if (controller && controller->IsNationalProvince(record.province)) value += 20.0f;
    value += p->GetBuilding(kBuildingTypeIndustry).size;
    value += 0.5f * p->oil + 0.5f * p->rareMaterials + p->metal / 5.0f + p->energy / 10.0f;
    float threat = record.threat;
    const CVQCountry* owner = p->GetOwner();
    // The test is on the owner's capital, not the controller's, so an occupied enemy capital earns
    // the bonus as well. The doubled threat goes into the sum only; record.threat and the figure
    // per defence keep the plain value.
    if (owner && owner->capital == record.province) {
        value += 50.0f;
        threat *= 2.0f;
    }
    record.value = value;
    valueSum += value;
    threatSum += threat;
    // Defensibility acts as a percentage on top of one: threat 60 at defensibility 50 gives 60 /
    // 1.5 = 40.
    record.threatPerDefence = record.threat / (record.defensibility / 100.0f + 1.0f);
    threatPerDefenceSum += record.threatPerDefence;
}

// Looks for units that stand away from the enemy or march somewhere of no use to the line, and
// books each into the front province where threat most exceeds strength. Units that are fighting,
// retreating or carried are left alone.
void CFront::PlaceFreeUnits(std::vector<CVQUnit*>& freeUnits) {
    const int recklessness = GetPrefs().recklessness;
    for (CVQUnit* unit : std::vector<CVQUnit*>(freeUnits)) {
        const CProvince* at = unit->GetProvince();
        if (unit->GetLocation() == 0 || !at || unit->m_retreating || at->HasActiveCombat() || unit->IsInCombat() ||
            IsCarried(*unit))
            continue;
        bool place = !BordersEnemy(unit->GetLocation()) && !unit->IsMoving();
        if (unit->IsMoving()) {
            const int destination = unit->GetDestination();
            const CProvince* goal = GetProvince(destination);
            const int mission = TickMissionType(*unit);
            if (FindProvince(destination)) {
                place = false;
            } else if (goal && goal->GetController() && m_country->IsAtWarWith(goal->GetControllerId())) {
                // A march into enemy land without an attack or support mission is either turned
                // into an attack starting now, if the country is reckless at all, or recalled to
                // the line.
                if (mission != kTickMissionAttack && mission != kMissionSupportAttack) {
                    if (recklessness > 0)
                        unit->GetMission().SendSetMission(*unit, kTickMissionAttack, destination, 1, 1.0f, true, true, true,
                                                          GetCurrentDate(), CGameDate());
                    else
                        place = true;
                }
            } else {
                place = true;
            }
        }
        if (!place) continue;

        const int divisions = DivisionsOf(*unit);
        const int limit = LeaderCommandLimit(*unit);
        // The larger of the province's capacity and the unit's own command limit counts, with one
        // division to spare. With capacity 6, limit 9 and 5 assigned, a unit of 5 fits because 10
        // <= 10; a unit of 6 does not.
        auto fits = [&](const CFrontProvince& record) {
            const CProvince* p = GetProvince(record.province);
            return p && HasInfrastructure(*p) &&
                   record.assignedDivisions + divisions <= std::max(record.GetCommandCapacity(), limit) + 1;
        };
        std::vector<CFrontProvince*> candidates;
        for (CFrontProvince* record : LiveEntries(m_provinces)) {
            // The unit's own province is let in without the fit test, but it must still pass that
            // test below to be chosen.
            const bool adjacent = at->FindNeighbour(record->province);
            if ((adjacent && fits(*record)) || record->province == unit->GetLocation()) candidates.push_back(record);
        }
        // With no suitable province next door, the whole line is open to the unit, however far
        // away.
        if (candidates.empty()) candidates = LiveEntries(m_provinces);
        CFrontProvince* best = nullptr;
        float bestScore = -100000.0f;
        for (CFrontProvince* record : candidates) {
            const float score = record->threat - record->ownStrength;
            if (score > bestScore && fits(*record)) best = record, bestScore = score;
        }
        // When every candidate is full, the first province of the front takes the unit beyond its
        // capacity, provided it has infrastructure. Otherwise the unit stays as it is.
        if (!best) {
            CFrontProvince* head = m_provinces.IsEmpty() ? nullptr : m_provinces.GetHead();
            const CProvince* p = head ? GetProvince(head->province) : nullptr;
            if (p && HasInfrastructure(*p)) best = head;
        }
        if (!best) continue;
        // Booking at once lets the next unit see this one. Own strength is not raised, so the
        // score stays the same and it is the fit test that turns later units elsewhere.
        best->assignedDivisions += divisions;
        best->defenders.AddTail(unit);
        // Stopping goes through the unit server, so every machine stops the unit.
        if (best->province == unit->GetLocation())
            HaltUnit(unit);
        else
            MoveUnitSafe(unit, best->province);
    }
}

void CFront::GuardCapital(const std::vector<CVQUnit*>& freeUnits, int total) {
    const int capital = m_country->GetCapitalProvince();
    const CFrontProvince* record = FindProvince(capital);
    // Acts only when the capital lies on the front, has no defenders and there are fewer divisions
    // than provinces, for example 7 divisions for 9 provinces. The first free unit that can leave
    // is sent, and no more than one.
    if (!record || !record->defenders.IsEmpty() || total >= m_provinces.GetCount()) return;
    for (CVQUnit* unit : freeUnits) {
        if (unit->m_retreating || unit->IsMoving() || unit->IsInCombat() || unit->GetLocation() == 0 ||
            HasEnemyArmyIn(unit->GetLocation()))
            continue;
        MoveUnitSafe(unit, capital);
        return;
    }
}

// Returns the fraction of all divisions the province should hold; the default is the even share
// passed in. In reactive mode, 40 out of a summed 200 gives 0.2. A sum of zero makes the ratio 0
// instead of dividing by it.
float CFront::WantedShare(const CFrontProvince& record, int mode, float share, bool donor) const {
    auto ratio = [](float part, float sum) { return sum != 0.0f ? part / sum : 0.0f; };
    float wanted = share;
    switch (mode) {
        case QAVFrontPrefs::kReactive: wanted = ratio(record.threatPerDefence, m_sums.threatPerDefence); break;
        case QAVFrontPrefs::kOffensive:
            // The less a province is threatened, the more it gets: threat 30 of 120 gives 0.75.
            // These shares do not add up to one over the line, so several provinces can want large
            // parts of the same total. A donor is judged by its threat per defence instead.
            wanted = 1.0f - ratio(donor ? record.threatPerDefence : record.threat, m_sums.threat);
            break;
        case QAVFrontPrefs::kDefensive: wanted = ratio(record.value, m_sums.value); break;
        case QAVFrontPrefs::kOpDefensive:
            wanted = ratio(static_cast<float>(record.friendlyNeighbours),
                           static_cast<float>(std::max(friendlyNeighbourTotal, 1)));
            break;
        default: break;
    }
    // The priority is applied after any mode, the even share included, and entries for the same
    // province multiply together.
    for (const QAVProvinceFloat& entry : GetPrefs().province_priorities)
        if (entry.id == record.province) wanted *= entry.value;
    return wanted;
}

// Walks outward from the recipient through linked front provinces and lists those with divisions
// to spare, nearest first. It runs depth first, so a province may first be met by a long way
// round. The caller must pass a total above zero and put the recipient into visited, which keeps
// it from becoming its own donor.
void CFront::CollectDonors(CFrontProvince& record, CList<CFrontProvince*>& donors, std::vector<CFrontProvince*>& visited,
                           int total, int mode, float share, int depth,
                           const std::vector<std::pair<int, int>>& idleDivisions) {
    for (CFrontProvince* q : LiveEntries(record.neighbours)) {
        const bool seen = std::find(visited.begin(), visited.end(), q) != visited.end();
        const bool listed = donors.Contains(q);
        // A listed donor met again by a shorter path is taken out, weighed anew and put back at
        // the smaller depth, and its neighbours are walked again. Anything else already seen is
        // skipped, which also ends the recursion on loops.
        if (seen && !(listed && depth < q->donorDepth)) continue;
        if (!seen) visited.push_back(q);
        if (listed) donors.Remove(q);
        int idleHere = 0;
        for (const auto& [province, divisions] : idleDivisions)
            if (province == q->province) idleHere = divisions;
        // The idle figure includes armies held in reserve, while the standing one leaves them out
        // but includes allies. The smaller of the two is the limit on what may be offered.
        const int idle = std::min(idleHere, q->standingDivisions);
        // With 32 divisions in all, 8 idle here and a wanted share of 0.125, the surplus is 0.25 -
        // 0.125 = 0.125, or 4 divisions. A surplus below one whole division does not make a donor.
        const float surplus = static_cast<float>(idle) / static_cast<float>(total) - WantedShare(*q, mode, share, true);
        if (surplus > 0.0f && q->assignedDivisions > 0 &&
            static_cast<int>(surplus * static_cast<float>(total)) > 0) {
            q->donorDepth = depth;
            auto* node = donors.GetHeadNode();
            while (node && (node->removed || !node->value || node->value->donorDepth <= depth)) node = node->next;
            if (node)
                donors.InsertBefore(q, node);
            else
                donors.AddTail(q);
        }
        // The walk goes on through provinces that have nothing to give, so they do not hide donors
        // behind them.
        CollectDonors(*q, donors, visited, total, mode, share, depth + 1, idleDivisions);
    }
}

// Changes the books of both records as soon as the order is given, so later recipients in the same
// pass do not count the unit twice. Strength is worked out separately for each province because
// the value depends on where the unit fights.
void CFront::MoveToProvince(CVQUnit* unit, CFrontProvince& from, CFrontProvince& to, std::vector<CVQUnit*>& freeUnits) {
    const int divisions = DivisionsOf(*unit);
    from.assignedDivisions -= divisions;
    from.standingDivisions -= divisions;
    from.ownStrength -= SumDivisionValues(*unit, kFrontSideDefence, true, from.province, false);
    from.defenders.Remove(unit);
    to.assignedDivisions += divisions;
    to.ownStrength += SumDivisionValues(*unit, kFrontSideDefence, true, to.province, false);
    // A redeployed unit is not listed among the recipient's defenders, whereas a marching one is.
    // The recipient's standing divisions do not rise in either case, since nobody has arrived.
    if (ShouldUseStrategicRedeployment(unit, to.province)) {
        reserve.Remove(unit->GetID());
        m_country->PostRedeployUnit(unit, to.province);
    } else {
        MoveUnitSafe(unit, to.province);
        to.defenders.AddTail(unit);
    }
    // Armies just split off are not in the list yet; adding them lets the regroup test in Evaluate
    // see them.
    if (std::find(freeUnits.begin(), freeUnits.end(), unit) == freeUnits.end()) freeUnits.push_back(unit);
}

// Goes through the provinces that hold less than their wanted share and fills each from the
// nearest donors. A province without infrastructure, or facing enemies without any, receives
// nothing.
void CFront::Distribute(std::vector<CVQUnit*>& freeUnits, int total) {
    const QAVFrontPrefs& prefs = GetPrefs();
    const int mode = facesHuman ? prefs.distrib_vs_human : prefs.distrib_vs_ai;
    const int provinces = m_provinces.GetCount();
    if (total <= 0 || provinces == 0) return;
    const float share = 1.0f / static_cast<float>(provinces);
    const float cap = MiscCombat(kTickHQCommandFactor) * MiscCombat(kTickCommandLimitValue);
    const float totalF = static_cast<float>(total);

    for (CFrontProvince* p : LiveEntries(m_provinces)) {
        const CProvince* here = GetProvince(p->province);
        if (!here || !HasInfrastructure(*here) || here->EnemyNeighboursLackInfrastructure(m_country) ||
            p->noEnemyInfrastructure)
            continue;
        const float wanted = WantedShare(*p, mode, share, false);
        const float current = static_cast<float>(p->assignedDivisions) / totalF;
        if (wanted <= current) continue;
        // The gap is rounded down to whole divisions: with 32 in all, a wanted share of 0.25 and 5
        // assigned, it is (0.25 - 0.15625) * 32 = 3.
        int need = static_cast<int>((wanted - current) * totalF);
        // When there are fewer divisions than provinces, each even share rounds down to zero: 5
        // divisions over 8 provinces give 0.625. In even mode an empty province then asks for one;
        // other modes leave it empty.
        if (need == 0) {
            if (p->assignedDivisions != 0 || mode != QAVFrontPrefs::kEven) continue;
            need = 1;
        }
        // A province already at the cap ends up with a need of zero or less, and the donor loop
        // then stops at its first test.
        if (static_cast<float>(p->assignedDivisions + need) > cap)
            need = static_cast<int>(cap - static_cast<float>(p->assignedDivisions));

        // The idle divisions of every province, in one walk of the army list: nothing moves while
        // the donors are searched.
        std::vector<std::pair<int, int>> idleDivisions;
        ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
            if (!IsIdle(*unit)) return;
            auto at = std::find_if(idleDivisions.begin(), idleDivisions.end(),
                                   [&](const auto& entry) { return entry.first == unit->GetLocation(); });
            if (at == idleDivisions.end()) at = idleDivisions.insert(idleDivisions.end(), {unit->GetLocation(), 0});
            at->second += DivisionsOf(*unit);
        });
        CList<CFrontProvince*> donors;
        std::vector<CFrontProvince*> visited{p};
        CollectDonors(*p, donors, visited, total, mode, share, 0, idleDivisions);
        for (CFrontProvince* d : LiveEntries(donors)) {
            if (need <= 0) break;
            const CProvince* donorProvince = GetProvince(d->province);
            if (!donorProvince || donorProvince->HasActiveCombat()) continue;
            const int idle = std::min(CountIdleDivisionsInProvince(d->province), d->standingDivisions);
            // A donor left with nothing to give is passed over.
            if (idle <= 0) continue;
            int surplus = static_cast<int>((static_cast<float>(idle) / totalF - WantedShare(*d, mode, share, true)) * totalF);
            // Once there are clearly more divisions than provinces, donors keep a fifth of their
            // surplus back. With 10 provinces the threshold is 19, so at 20 divisions a surplus of
            // 5 becomes 4.
            if (static_cast<float>(provinces) * 1.4f + 5.0f < totalF)
                surplus = static_cast<int>(static_cast<float>(surplus) * 0.8f);
            // A donor above the command cap offers at least its excess: with 20 assigned, a cap of
            // 12 and a surplus of 3, it offers 8.
            if (static_cast<float>(d->assignedDivisions) - cap > static_cast<float>(surplus))
                surplus = static_cast<int>(static_cast<float>(d->assignedDivisions) - cap);

            // Pick the divisions that suit the recipient's terrain best.
            struct SPick {
                CVQUnit* unit;
                CDivision* division;
            };
            std::vector<SPick> picks;
            int idleDivisions = 0;
            std::vector<CVQUnit*> pool;
            ForEachLiveEntry(d->defenders, [&](CVQUnit* unit) {
                // Defenders can include units still on their way here, so the location is checked
                // as well.
                if (IsIdle(*unit) && !unit->IsInCombat() && !IsCarried(*unit) && unit->GetLocation() == d->province) {
                    pool.push_back(unit);
                    idleDivisions += DivisionsOf(*unit);
                }
            });
            // Each round takes the best division left, by organisation in percent plus the terrain
            // difference. A score must exceed -1: a fully organised armour division going from
            // clear ground to mountains gets 100 - 110 = -10 and stays, even if the need is then
            // not met.
            while (surplus > 0 && static_cast<int>(picks.size()) < need) {
                SPick best{nullptr, nullptr};
                float bestScore = -1.0f;
                for (CVQUnit* unit : pool)
                    for (const auto& division : unit->m_divisions) {
                        const bool taken = std::any_of(picks.begin(), picks.end(),
                                                       [&](const SPick& pick) { return pick.division == division.get(); });
                        if (taken) continue;
                        const float score = OrganisationRatio(*division) * 100.0f +
                                            static_cast<float>(TerrainScore(here->terrain, division->m_type) -
                                                               TerrainScore(donorProvince->terrain, division->m_type));
                        if (score > bestScore) best = {unit, division.get()}, bestScore = score;
                    }
                if (!best.division) break;
                picks.push_back(best);
                --surplus;
            }
            // A donor is not emptied: if the picks would take every idle division in the pool, the
            // first pick, which scored best, stays behind. Three picks from a pool of three thus
            // send two.
            if (!picks.empty() && static_cast<int>(picks.size()) >= idleDivisions) picks.erase(picks.begin());

            // Whole units move; the rest go into new armies split off in the donor.
            std::vector<CVQUnit*> moving;
            for (CVQUnit* unit : pool) {
                std::vector<CDivision*> chosen;
                for (const SPick& pick : picks)
                    if (pick.unit == unit) chosen.push_back(pick.division);
                if (chosen.empty()) continue;
                // An army picked in full goes as it is and keeps its identity and leader; only a
                // partial pick needs a new army.
                if (chosen.size() == unit->m_divisions.size()) {
                    moving.push_back(unit);
                    continue;
                }
                CVQUnit* split = CVQUnit::Find(CreateArmyIn(d->province, unit->GetControllingCountryId()));
                // If no army could be created, the chosen divisions remain in their old unit and
                // the need is not lowered.
                if (!split) continue;
                for (CDivision* division : chosen) m_country->PostAddDivisionToUnit(split, division);
                moving.push_back(split);
            }
            for (CVQUnit* unit : moving) {
                need -= DivisionsOf(*unit);
                MoveToProvince(unit, *d, *p, freeUnits);
            }
        }
    }
}

// For each army in turn it sheds worn divisions, then absorbs small neighbours, then hands over
// what its leader cannot command. It does nothing and returns false while an enemy army is in the
// province.
bool CFront::ManageArmiesInProvince(CFrontProvince& record) {
    if (HasEnemyArmyIn(record.province)) return false;
    const CProvince* p = GetProvince(record.province);
    const int provinces = m_provinces.GetCount();
    // Kept by hand as orders go out, so that merging stops at one army per province and splitting
    // stops when the provinces are matched.
    int armies = m_armies.GetCount();
    auto usable = [](const CVQUnit& unit) {
        return !unit.IsInCombat() && !unit.IsMoving() && !IsCarried(unit) && !unit.m_retreating;
    };
    auto split = [&](CVQUnit* from, const std::vector<CDivision*>& divisions) {
        CVQUnit* made = CVQUnit::Find(CreateArmyIn(record.province, from->GetControllingCountryId()));
        if (!made) return;
        for (CDivision* division : divisions) m_country->PostAddDivisionToUnit(made, division);
        // An army split from a reserve unit joins the reserve too; otherwise the divisions would
        // slip out of it.
        if (IsInReserve(from)) reserve.AddTail(made->GetID());
    };
    for (CVQUnit* u : LiveEntries(record.defenders)) {
        // The loop runs over a copy of the list, and an earlier merge or transfer in this pass may
        // have ended a unit in it.
        if (!CVQUnit::IsLiveUnit(u) || !usable(*u)) continue;
        // Worn divisions leave, each in an army of its own.
        if (u->m_divisions.size() > 1) {
            std::vector<CDivision*> worn;
            const float loss = u->GetOrganisationLossPercent();
            for (const auto& division : u->m_divisions)
                if (OrganisationShortfall(*division) - loss > 30.0f) worn.push_back(division.get());
            // A single worn division is not sent away; it takes at least two.
            if (worn.size() >= 2) {
                for (CDivision* division : worn) split(u, {division});
                armies += static_cast<int>(worn.size());
            }
        }
        const int uDivisions = DivisionsOf(*u);
        int free = LeaderCommandLimit(*u) - uDivisions;
        // Merging goes on only while there are more armies than provinces, because each province
        // needs an army to hold it.
        if (free > 0 && armies > provinces && p && !p->HasActiveCombat()) {
            CVQUnitList accepted;
            for (CVQUnit* v : LiveEntries(record.defenders)) {
                if (free <= 0 || armies <= provinces) break;
                if (v == u || !v->IsArmy() || !IsIdle(*v) || v->IsInCombat() || IsCarried(*v)) continue;
                const int vDivisions = DivisionsOf(*v);
                if (vDivisions > free || v->GetControllingCountryId() != u->GetControllingCountryId()) continue;
                if (u->HasHQDivision() || v->HasHQDivision()) continue;
                // Garrisons merge only with garrisons, and the next test refuses a speed
                // difference above 2, so that a fast army is not slowed by a slow one.
                if (u->HasGarrisonDivision() != v->HasGarrisonDivision()) continue;
                if (std::fabs(u->GetAverageMaxSpeed() - v->GetAverageMaxSpeed()) > 2.0f) continue;
                // The joint mix must pass only if one of the two is already a combined-arms army;
                // two plain armies may merge into any mix.
                if (IsCombinedArms(*u) || IsCombinedArms(*v)) {
                    std::vector<int> types = DivisionTypes(*u);
                    const std::vector<int> more = DivisionTypes(*v);
                    types.insert(types.end(), more.begin(), more.end());
                    if (!PassesMix(types)) continue;
                }
                if (std::fabs(u->GetOrganisationLossPercent() - v->GetOrganisationLossPercent()) >= 25.0f ||
                    std::fabs(u->GetStrengthLossPercent() - v->GetStrengthLossPercent()) >= 60.0f)
                    continue;
                AITrace("%s merges a size %d army (#%d) into a size %d army (#%d) in %s.", m_country->GetName(),
                        vDivisions, v->GetID().id, uDivisions, u->GetID().id, record.province);
                accepted.AddTail(v);
                // Room is used up at acceptance, since the merging itself waits until the search
                // ends. With a limit of 9 and 3 divisions there is room for 6; after a unit of 4,
                // one of 3 is refused.
                free -= vDivisions;
                --armies;
            }
            if (!accepted.IsEmpty()) {
                MergeListedUnitsInto(u, &accepted);
                // An army that has just absorbed others is not rebalanced or split in the same
                // tick.
                continue;
            }
        }
        // Rebalancing: an over-full army hands divisions to its neighbours in the province.
        auto overFull = [&] {
            const int n = DivisionsOf(*u);
            // An army of three divisions or fewer is left alone, even when its leader's limit is
            // lower.
            return n > 3 && n > LeaderCommandLimit(*u);
        };
        for (CVQUnit* v : LiveEntries(record.defenders)) {
            if (!overFull()) break;
            if (v == u || !v->IsArmy() || !IsIdle(*v) || v->IsInCombat() || IsCarried(*v) || v->HasHQDivision() ||
                v->GetControllingCountryId() != u->GetControllingCountryId() ||
                v->HasGarrisonDivision() != u->HasGarrisonDivision())
                continue;
            // The receiver takes divisions while it has three or fewer, or while it is at least
            // two below its own limit, so handing over does not simply move the excess along.
            while (overFull() && (DivisionsOf(*v) <= 3 || DivisionsOf(*v) < LeaderCommandLimit(*v) - 1)) {
                CDivision* give = PickDivisionToGive(*u);
                // PickDivisionToGive would return the same division again, so a refusal ends the
                // exchange with this neighbour.
                if (!give || (IsCombinedArms(*v) && !IsWantedType(*v, *give))) break;
                m_country->PostAddDivisionToUnit(v, give);
                // If the division is still in its old army, that army's size has not fallen, and
                // without this exit the loop would post the same transfer over and over.
                if (CVQUnit::IsLiveUnit(u) && std::any_of(u->m_divisions.begin(), u->m_divisions.end(),
                                                          [&](const auto& d) { return d.get() == give; }))
                    break;  // the transfer did not run here: ask again next tick
            }
        }
        if (!CVQUnit::IsLiveUnit(u)) continue;
        // Applies if no neighbour could take the excess, or if there are more provinces than
        // armies. One division leaves per army and tick; the raised count stops further splits for
        // cover once the armies match the provinces.
        if ((overFull()) || (provinces > armies && u->m_divisions.size() > 1)) {
            if (CDivision* give = PickDivisionToGive(*u)) {
                split(u, {give});
                ++armies;
            }
        }
    }
    return true;
}

// Chooses friendly provinces just behind the line, thins them to about half the front's length,
// drops stale reserve entries, then fills, releases and moves the reserve. It runs before Evaluate
// collects the free units, so what is released here can be placed in the same tick.
void CFront::ManageReserves() {
    const int self = m_country->GetIndex();
    // Whether a province borders the enemy, asked many times over while the rear is chosen and
    // the reserve filled and moved: its orders and new armies change no control or war, so each
    // province is asked once.
    std::unordered_map<int, bool> bordersEnemyOf;
    auto bordersEnemy = [&](int id) {
        auto [at, added] = bordersEnemyOf.try_emplace(id, false);
        if (added) at->second = BordersEnemy(id);
        return at->second;
    };
    std::vector<int> rear;
    for (CFrontProvince* record : LiveEntries(m_provinces)) {
        const CProvince* p = GetProvince(record->province);
        if (!p) continue;
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const SNeighbour& link = p->GetNeighbour(i);
            const CProvince* n = GetProvince(link.id);
            if (!n || link.kind == kAdjacencyImpassable || !n->IsLand() || !HasInfrastructure(*n)) continue;
            const int controller = n->GetControllerId();
            if (!n->GetController() || (controller != self && !m_country->IsAlliedWith(controller))) continue;
            if (bordersEnemy(link.id) || std::find(rear.begin(), rear.end(), link.id) != rear.end()) continue;
            rear.push_back(link.id);
        }
    }
    rearProvinces.RemoveAll();
    // With no province to rest in, the reserve is dissolved, and its units count as free in the
    // evaluation that follows.
    if (rear.empty()) {
        reserve.RemoveAll();
        return;
    }
    // Seven front provinces give 3 and a single one gives 1, so thinning leaves at least one rear
    // province.
    const size_t half = static_cast<size_t>(std::max(m_provinces.GetCount() / 2, 1));
    const int capital = m_country->GetCapitalProvince();
    auto neighboursIn = [&](int id, const std::vector<int>& set) {
        int count = 0;
        const CProvince* p = GetProvince(id);
        for (int i = 0; p && i < p->GetNeighbourCount(); ++i)
            if (std::find(set.begin(), set.end(), p->GetNeighbourId(i)) != set.end()) ++count;
        return count;
    };
    // Thin out the dead ends, the rough ground, then the provinces least useful behind the line.
    std::vector<int> protectedIds;
    for (size_t i = 0; i < rear.size() && rear.size() > half;) {
        const int id = rear[i];
        // A dead end has exactly one neighbour in the set. Removing it protects that neighbour, or
        // a chain would be eaten from its end: in A-B-C, A goes and B, now a dead end itself,
        // stays through this pass.
        if (id != capital && neighboursIn(id, rear) == 1 &&
            std::find(protectedIds.begin(), protectedIds.end(), id) == protectedIds.end()) {
            const CProvince* p = GetProvince(id);
            for (int j = 0; p && j < p->GetNeighbourCount(); ++j)
                if (std::find(rear.begin(), rear.end(), p->GetNeighbourId(j)) != rear.end())
                    protectedIds.push_back(p->GetNeighbourId(j));
            rear.erase(rear.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < rear.size() && rear.size() > half;) {
        const CProvince* p = GetProvince(rear[i]);
        const bool rough = p && (p->terrain == kTerrainMountain || p->terrain == kTerrainJungle || p->terrain == kTerrainMarsh);
        if (rough && rear[i] != capital)
            rear.erase(rear.begin() + static_cast<long>(i));
        else
            ++i;
    }
    auto bordering = [&](int id) {
        int count = 0;
        const CProvince* p = GetProvince(id);
        for (int j = 0; p && j < p->GetNeighbourCount(); ++j)
            if (bordersEnemy(p->GetNeighbourId(j))) ++count;
        return count;
    };
    // A province's enemy border does not change while the rear is thinned: counted once.
    std::vector<int> border;
    border.reserve(rear.size());
    for (int id : rear) border.push_back(bordering(id));
    while (rear.size() > half) {
        size_t worst = 0;
        int worstScore = 0;
        for (size_t i = 0; i < rear.size(); ++i) {
            // Contact with the front counts for a province, and rear neighbours that could stand
            // in for it count against it: 3 contacts and 1 rear neighbour score 2, while 1 and 3
            // score -2 and go first. The capital's bonus of 5 makes it unlikely to go but does not
            // forbid it.
            const int score = border[i] - neighboursIn(rear[i], rear) + (rear[i] == capital ? 5 : 0);
            if (i == 0 || score < worstScore) worst = i, worstScore = score;
        }
        rear.erase(rear.begin() + static_cast<long>(worst));
        // border runs parallel to rear by index, so both must lose the same entry. The rear
        // neighbours are counted anew each round because the set shrinks.
        border.erase(border.begin() + static_cast<long>(worst));
    }
    for (int id : rear) rearProvinces.AddTail(id);

    int total = 0;
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) { total += DivisionsOf(*unit); });
    // The share is taken of all armies of the front and rounded to a whole number: 0.125 of 40
    // divisions gives 5.
    const int target = static_cast<int>(std::lrintf(GetPrefs().reserve_prop * static_cast<float>(total)));
    std::vector<CVQUnit*> held;
    for (auto* node = reserve.GetHeadNode(); node; node = node->next) {
        if (node->removed) continue;
        CVQUnit* unit = CVQUnit::Find(node->value);
        // Ids whose unit is gone or no longer belongs to this front are dropped. From here on,
        // held and reserve must list the same units.
        if (unit && m_armies.Contains(unit)) held.push_back(unit);
    }
    reserve.RemoveAll();
    for (CVQUnit* unit : held) reserve.AddTail(unit->GetID());
    auto heldDivisions = [&] {
        int n = 0;
        for (CVQUnit* unit : held) n += DivisionsOf(*unit);
        return n;
    };

    // Filling: the most worn units rest behind the line.
    if (total > 5) {
        // Being one division short is accepted, so the search does not go on for a single one.
        while (heldDivisions() < target - 1) {
            CVQUnit* best = nullptr;
            // A unit must score above 20, which means an average organisation ratio below about
            // 0.81. A ratio of 0.5 scores 51; fresher units are not pulled back just to meet the
            // target.
            float bestScore = 20.0f;
            ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
                const CProvince* p = unit->GetProvince();
                if (!p || unit->GetLocation() == 0 || p->HasActiveCombat() || unit->IsInCombat() || !IsIdle(*unit) ||
                    std::find(held.begin(), held.end(), unit) != held.end())
                    return;
                // The last idle unit in a province that borders the enemy is not taken, or the
                // line would open there.
                if (bordersEnemy(unit->GetLocation()) && CountIdleUnitsInProvince(unit->GetLocation()) < 2) return;
                const float score = (1.0f - unit->GetAverageOrganisationRatio()) * 100.0f + 1.0f;
                if (score > bestScore) best = unit, bestScore = score;
            });
            if (!best) break;
            // A unit too large for the remaining room is split if our own country controls it; one
            // under another country's control is taken whole, even past the target.
            if (DivisionsOf(*best) + heldDivisions() > target && best->m_divisions.size() > 1 &&
                best->GetControllingCountryId() == self) {
                CVQUnit* made = CVQUnit::Find(CreateArmyIn(best->GetLocation(), self));
                if (!made) break;
                int moved = 0;
                const int initial = DivisionsOf(*best);
                std::vector<CDivision*> given;
                // Leaves at least one division in the old army. With a target of 6, 3 held and an
                // army of 5, it gives 3. Progress is counted in moved and given, since a posted
                // transfer may not have run yet.
                while (initial - moved > 1 && heldDivisions() + moved + 1 <= target) {
                    // The least organised division not yet given.
                    CDivision* least = nullptr;
                    for (const auto& division : best->m_divisions)
                        if (std::find(given.begin(), given.end(), division.get()) == given.end() &&
                            (!least || division->m_organisation < least->m_organisation))
                            least = division.get();
                    if (!least) break;
                    given.push_back(least);
                    m_country->PostAddDivisionToUnit(made, least);
                    ++moved;
                }
                AITrace("Split off unit: %s (id %d) (%d divs)", made->GetName(), made->GetID().id, moved);
                best = made;
            }
            best->GetMission().SendCancelMission(*best);
            reserve.AddTail(best->GetID());
            held.push_back(best);
            if (DivisionsOf(*best) == 0) break;  // its divisions arrive later: count it next tick
        }
    }

    // Release: a rested unit goes back to the line.
    for (CVQUnit* unit : std::vector<CVQUnit*>(held)) {
        // HQ units stay in the reserve however rested they are; the spread below deals with them.
        if (unit->HasHQDivision() || unit->m_divisions.empty()) continue;
        const CDivision* least = unit->GetMostDisorganisedDivision();
        // The least organised division decides, so one tired division holds the whole unit back.
        // Entry needs an average below about 0.81 and release 0.95, and this gap keeps units from
        // swinging between line and reserve.
        if (least && OrganisationRatio(*least) >= 0.95f) {
            unit->GetMission().SendCancelMission(*unit);
            std::erase(held, unit);
            reserve.Remove(unit->GetID());
        }
    }

    // HQ spread, then the reserve moves behind the line.
    for (int id : rear)
        if (CProvince* p = GetProvince(id)) {
            // The count covers HQ units standing in or bound for the province and is rebuilt on
            // each run. The moves below rely on it to keep to one HQ per rear province.
            p->aiReserveCount = 0;
            for (CVQUnit* unit : held)
                if (unit->HasHQDivision() && !unit->m_retreating &&
                    (unit->GetLocation() == id || unit->GetDestination() == id))
                    ++p->aiReserveCount;
        }
    auto inRear = [&](int id) { return std::find(rear.begin(), rear.end(), id) != rear.end(); };
    for (CVQUnit* unit : held) {
        if (unit->IsInCombat() || unit->m_retreating) continue;
        const int destination = unit->GetDestination();
        const CProvince* goal = GetProvince(destination);
        bool move;
        if (unit->HasHQDivision())
            move = !inRear(destination) || (goal && goal->aiReserveCount > 1);
        else
            move = bordersEnemy(destination) &&
                   (!bordersEnemy(unit->GetLocation()) || CountIdleUnitsInProvince(unit->GetLocation()) > 1);
        if (!move) continue;
        int target = 0;
        float nearest = 1000000.0f;
        for (int id : rear) {
            const CProvince* p = GetProvince(id);
            // Rear provinces that already have an HQ are closed to further ones. If nothing is
            // left, the target stays 0 and the unit keeps its place.
            if (id == destination || (unit->HasHQDivision() && p && p->aiReserveCount > 0)) continue;
            const float distance = ProvinceDistance(unit->GetLocation(), id);
            if (distance < nearest) target = id, nearest = distance;
        }
        if (target == 0) continue;
        if (unit->HasHQDivision()) {
            CProvince* to = GetProvince(target);
            CProvince* from = GetProvince(destination);
            // An eligible target has a count of zero, so the province being left drops to zero.
            // Where two HQs shared a province, the second then no longer finds it crowded and
            // stays.
            const int previous = to ? to->aiReserveCount : 0;
            if (to) to->aiReserveCount = 1;
            if (from) from->aiReserveCount = previous;
        }
        MoveUnitSafe(unit, target);  // the order replaces any path the unit had
    }
}

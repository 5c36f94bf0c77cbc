// The unit operations every agent shares: moving units along paths, stopping them, merging
// them, handing armies to sea transports, and the random tick period. Orders leave the AI as
// the same move, task and merge requests a player's orders make.
#include "ai/AIAgent.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "ai/operations/TransportPlan.h"
#include "core/Random.h"
#include "country/CountryKinds.h"
#include "country/economy/ProductionCosts.h"
#include "persistence/ScenarioInformation.h"
#include "events/VQEvent.h"
#include "events/RecordEvents.h"
#include "events/servers/Servers.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "shell/Settings.h"
#include "world/Path.h"
#include "world/Province.h"

#include <vector>

namespace {

// The results of the int-returning move methods. Success is 0, so a result must be compared with a
// name and not tested as true or false.
constexpr int kOrdered = 0;
constexpr int kNothingToDo = 1;
constexpr int kNoPath = 2;
constexpr int kCannotOrder = 3;

bool IsHeldBy(const CVQUnit* unit, const CAIAgent* agent) { return unit && unit->m_agent == agent; }

// Asks for one more province on the unit's path. The flag is 1 for the step that opens a path and
// 0 for those after it, and the province has to fit in 16 bits.
void OrderStep(CVQUnit& unit, int province, bool first) {
    CVQEvent::ProcessRequestNow(std::make_unique<CVQUnitMoveAddDestEvent>(
        unit.GetID(), static_cast<uint16_t>(province), static_cast<uint8_t>(first ? 1 : 0), CGameDate()));
}

// The order in the pair matters: the unit that is to remain goes first, the one merged into it
// second.
void MergeInto(CVQAI* country, CVQUnit* unit, CVQUnit* merged) {
    if (!country) return;
    CList<CVQUnit*> pair;
    pair.AddTail(unit);
    pair.AddTail(merged);
    country->RequestMergeUnits(pair);
}

// The redeployment preferences ("max_redeploying", "strat_redeploy_threshold") at their defaults,
// until the preference record carries them.
float GetMaxRedeploying(const CVQAI* country) { return country && country->ai ? country->ai->max_redeploying : 0.25f; }
// Counted in days; the caller multiplies it by 24 to compare it with hours. The default of 5 thus
// means 120 hours.
int GetStratRedeployThreshold(const CVQAI* country) {
    return country && country->ai ? country->ai->strat_redeploy_threshold : 5;
}

}  // namespace

// The live test stands before every read of the unit, so a stale pointer is turned down without
// being followed. A unit controlled by somebody other than its owner takes no orders from here.
bool CanTakeOrders(const CVQUnit* unit) {
    return unit && CVQUnit::IsLiveUnit(unit) && !unit->m_deleted && unit->GetLocation() > 0 && !unit->m_retreating &&
           (unit->m_controller == CVQUnit::kNoController || unit->m_controller == unit->m_owner);
}

int DivisionsOf(const CVQUnit& unit) { return static_cast<int>(unit.m_divisions.size()); }

// Gives a period from a to a + b - 1 after both are shortened by a tenth per step of
// aggressiveness. With a = 10, b = 5 and aggressiveness 3 they become 7 and 4, so the result lies
// in 7..10.
int RandomTickPeriod(int a, int b) {
    const int aggressiveness = g_settings ? g_settings->GetRecordInt(kSettingsAiAggressiveness) : 1;
    // Integer division: values under 10 do not change at aggressiveness 1.
    a -= a * aggressiveness / 10;
    b -= b * aggressiveness / 10;
    if (a < 1) a = 1;
    // Also keeps the remainder below from dividing by 0.
    if (b < 1) b = 1;
    return a + AIRand() % b;
}

// False on an empty path. The callers ignore that, so dropping more steps than there are just
// leaves the path empty.
bool DropLastStep(CVQPath& path) {
    auto* last = path.GetTailNode();
    if (!last) return false;
    path.RemoveAt(last);
    return true;
}

// Finds a path of the kind the caller chose and orders it step by step. With steps 11, 12, 13 and
// dropSteps 1, the unit is sent to 11 and then 12, stopping one province short.
int CAIAgent::MoveUnitAlongPath(CVQUnit* unit, int destination, CVQPath& path, int dropSteps) {
    if (!unit) return kCannotOrder;
    // Tested before CanTakeOrders, so a unit already there reports kNothingToDo even while it
    // could not be ordered.
    if (unit->GetLocation() == destination) return kNothingToDo;
    if (!CanTakeOrders(unit)) return kCannotOrder;
    if (!path.Find(unit, unit->GetLocation(), destination)) return kNoPath;
    for (int i = 0; i < dropSteps; ++i) DropLastStep(path);
    // Nothing is left after the drop, so the unit is already as near as wanted; any older path it
    // still follows is stopped.
    if (path.IsEmpty()) {
        HaltUnit(unit);
        return kNothingToDo;
    }
    const std::vector<int> steps = path.GetPath();
    // The identity outlives the unit object, and the loop looks the unit up by it after each
    // order.
    const CVQID id = unit->GetID();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i == 0) {
            CMission& mission = unit->GetMission();
            // Missions of types 0 and 1 are left alone; any other is cancelled before the first
            // step goes out.
            if (mission.m_type != 0 && mission.m_type != 1) mission.SendCancelMission(*unit);
            // The task travels as its event, so every machine marks the same unit.
            CVQEvent::ProcessBroadcastNow(MakeTaskEvent(id, STaskOrder{1, steps[0]}));
        }
        OrderStep(*unit, steps[i], i == 0);
        // An order may delete the unit (a merge on arrival, a disband).
        unit = CVQUnit::Find(id);
        // The remaining steps have nobody to carry them out. The result is still kOrdered, as at
        // least one step was sent.
        if (!unit) break;
    }
    return kOrdered;
}

// Picks the path finder by the kind of unit; whatever is neither an army nor an air unit goes by
// the naval one.
int CAIAgent::MoveUnit(CVQUnit* unit, int destination, int dropSteps) {
    if (!unit) return kCannotOrder;
    if (unit->IsArmy()) {
        CVQLandPath path;
        return MoveUnitAlongPath(unit, destination, path, dropSteps);
    }
    if (unit->IsAir()) {
        CVQAirPath path;
        return MoveUnitAlongPath(unit, destination, path, dropSteps);
    }
    CVQNavalPath path;
    return MoveUnitAlongPath(unit, destination, path, dropSteps);
}

// As MoveUnit, but with the safe path finders for land and sea and no steps dropped. Air units
// have the same path type in both.
int CAIAgent::MoveUnitSafe(CVQUnit* unit, int destination) {
    if (!unit) return kCannotOrder;
    if (unit->IsArmy()) {
        CVQSafeLandPath path;
        return MoveUnitAlongPath(unit, destination, path, 0);
    }
    if (unit->IsAir()) {
        CVQAirPath path;
        return MoveUnitAlongPath(unit, destination, path, 0);
    }
    CVQSafeNavalPath path;
    return MoveUnitAlongPath(unit, destination, path, 0);
}

// Stops a moving unit without losing its place with its agent. The unit is taken from the holder
// and from this agent's lists, stopped, looked up again and put back.
void CAIAgent::HaltUnit(CVQUnit* unit) {
    if (!unit || !unit->HasPath() || !CanTakeOrders(unit)) return;
    CAIAgent* holder = unit->m_agent;
    // With no agent set during the stop, an agent found afterwards must have been given meanwhile,
    // and that one is kept.
    unit->m_agent = nullptr;
    CVQUnitList* lists[3] = {GetArmyList(), GetFleetList(), GetAirList()};
    bool removed[3] = {};
    // Remembers which lists really held the unit, so it returns only to those, at their end. A
    // list that is null counts as not holding it.
    for (int i = 0; i < 3; ++i) removed[i] = lists[i] && lists[i]->Remove(unit);
    AITrace("Unit #%d (%s) is halted in %s!", unit->GetID().id, unit->GetLocation());
    const CVQID id = unit->GetID();
    if (g_unitServer) g_unitServer->StopUnit(unit);
    unit = CVQUnit::Find(id);
    if (!unit || unit->m_deleted || unit->m_agent) return;
    for (int i = 0; i < 3; ++i)
        if (removed[i]) lists[i]->AddTail(unit);
    unit->m_agent = holder;
}

int CAIAgent::MoveUnitBySea(CVQUnit* unit, int destination) {
    if (!unit || unit->GetLocation() == destination) return kNothingToDo;
    if (!CanTakeOrders(unit)) return kCannotOrder;
    // The plan belongs to this method until AddPeon; the return for a missing route therefore
    // deletes it.
    auto* plan = new CAITransportPlan(GetKing());
    plan->SetOwner(this);
    plan->PlanRoute(unit, destination);
    // The route's own verdict: the plan's priority as read elsewhere is its top plan's, which an
    // attack plan asking for the transport keeps positive, and a plan without a route would hand
    // the army straight back to an owner that asks again.
    if (plan->GetRoutePriority() < -0.1f) {
        delete plan;
        return kNoPath;
    }
    AddPeon(plan);
    // The former holder, which may be this very agent, lets go of the army before the plan is
    // started with it.
    if (CAIAgent* holder = unit->m_agent; holder && IsLiveAgent(holder)) holder->ReleaseArmy(unit);
    plan->StartTransport(unit);
    return kOrdered;
}

// Merges into the unit those standing in its province that this agent holds, that have the same
// destination and controller, and that are not retreating. True means at least one merge was asked
// for.
bool CAIAgent::MergeUnitsAt(CVQUnit* unit, CVQUnitList* list) {
    if (!list || !unit) return false;
    CProvince* province = unit->GetProvince();
    if (!province || province->HasActiveCombat() || unit->m_retreating) return false;
    // No controller means that the owner controls the unit, so both cases are reduced to one
    // country before comparing.
    const int controller = unit->m_controller == CVQUnit::kNoController ? unit->m_owner : unit->m_controller;
    if (controller != unit->m_owner) return false;
    const int destination = unit->GetDestination();
    // Collected first, because a merge can change the province's unit list while it is being
    // walked.
    std::vector<CVQUnit*> candidates;
    // In a port, only the ships based there.
    const bool inPort = unit->IsFleet() && province->IsLand();
    for (auto* node = province->GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && (!inPort || node->value->m_base == province->GetIndex()))
            candidates.push_back(node->value);
    bool merged = false;
    for (CVQUnit* other : candidates) {
        if (other == unit || !IsHeldBy(other, this) || other->m_retreating) continue;
        if (other->GetDestination() != destination || other->IsArmy() != unit->IsArmy()) continue;
        const int otherController = other->m_controller == CVQUnit::kNoController ? other->m_owner : other->m_controller;
        if (otherController != controller) continue;
        // The agent and its list let go before the merge, which may delete the unit; otherwise the
        // list could keep a dead pointer.
        other->m_agent = nullptr;
        list->Remove(other);
        MergeInto(m_country, unit, other);
        merged = true;
    }
    return merged;
}

// Unlike MergeUnitsAt this one takes its units from the given list and asks only that they stand
// at the same location; holder, destination and controller are not compared.
bool CAIAgent::MergeListedUnitsInto(CVQUnit* unit, CVQUnitList* list) {
    if (!list || !unit) return false;
    CProvince* province = unit->GetProvince();
    if (!province || province->HasActiveCombat() || unit->m_retreating) return false;
    std::vector<CVQUnit*> listed;
    for (auto* node = list->GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) listed.push_back(node->value);
    bool merged = false;
    for (CVQUnit* other : listed) {
        if (other == unit || other->GetLocation() != unit->GetLocation()) continue;
        // A unit held by a front is released through ReleaseArmy first, before its agent is
        // cleared by hand.
        if (other->m_agent && other->m_agent->IsFront()) ReleaseArmy(other);
        other->m_agent = nullptr;
        list->Remove(other);
        AITrace("%s (#%d, %s) merges unit #%d into unit #%d!", GetCountryId(), GetID().id, TypeName(), other->GetID().id,
                unit->GetID().id);
        MergeInto(m_country, unit, other);
        merged = true;
    }
    return merged;
}

bool CAIAgent::MoveUnitWithTasks(CVQUnit* unit, int destination, CVQPath& path, int dropSteps) {
    if (GetScenarioInformationFlag()) return true;  // the tutorial moves nothing
    if (!unit) return false;
    if (unit->GetLocation() == destination) {
        CVQUnit* adopted = AdoptUnit(unit);
        // Adopting can end this agent's work, so its state is checked before anything further is
        // done with the unit.
        if (m_cancelled || m_finished) return false;
        HaltUnit(adopted);
        TakeUnit(adopted);
        return true;
    }
    // The path is searched before the unit is adopted, so a failure leaves the unit with its
    // present holder.
    if (!CanTakeOrders(unit) || !path.Find(unit, unit->GetLocation(), destination)) return false;
    CVQUnit* adopted = AdoptUnit(unit);
    if (m_cancelled || m_finished) return false;
    TakeUnit(adopted);
    for (int i = 0; i < dropSteps; ++i) DropLastStep(path);
    const std::vector<int> steps = path.GetPath();
    const CVQID id = adopted->GetID();
    for (size_t i = 0; i < steps.size(); ++i) {
        OrderStep(*adopted, steps[i], i == 0);
        // Here every step is announced as a task, whereas MoveUnitAlongPath announces only the
        // first.
        CVQEvent::ProcessBroadcastNow(MakeTaskEvent(id, STaskOrder{1, steps[i]}));
        adopted = CVQUnit::Find(id);
        if (!adopted) break;
    }
    return true;
}

bool CAIAgent::ShouldUseStrategicRedeployment(CVQUnit* unit, int destination) {
    if (!unit || !m_country) return false;
    if (unit->m_controller != CVQUnit::kNoController && unit->m_controller != unit->m_owner) return false;
    const int hours = CVQUnitServer::ComputeMoveTime(unit, unit->GetLocation(), destination);
    const int days = m_country->GetUnitTravelDays(unit, destination);
    // Marching must take over a day longer than the redeployment: with 3 travel days, 96 hours
    // still means marching.
    if (hours <= 24 * days + 24) return false;
    if (!m_country->CanAttackProvince(unit, destination)) return false;
    int landDivisions = 0;
    for (auto* node = m_country->GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy()) landDivisions += DivisionsOf(*node->value);
    // With 80 army divisions, a limit of 0.25 and 6 divisions in the country's own list, 20 - 6 =
    // 14 may still go. A unit with a garrison division is let through regardless.
    const int budget = static_cast<int>(static_cast<float>(landDivisions) * GetMaxRedeploying(m_country)) -
                       static_cast<int>(m_country->divisions.size());
    // Compared unsigned: a budget below 0 always counts as exceeded.
    if (static_cast<unsigned>(DivisionsOf(*unit)) > static_cast<unsigned>(budget) && !unit->HasGarrisonDivision())
        return false;
    if (hours > GetStratRedeployThreshold(m_country) * 24) return true;
    float supply = 0.0f;
    for (const auto& division : unit->m_divisions) supply += division->m_supplyConsumption;
    if (unit->HasPath()) supply *= 0.25f;
    const float march = MiscEconomy(13) * supply * static_cast<float>(hours) / 24.0f;
    const float total = static_cast<float>(DivisionsOf(*unit)) * static_cast<float>(days) * MiscEconomy(11) + march;
    // The total contains the march itself, so this holds once the march costs more than about 0.38
    // of the redeployment. For a redeployment of 10, a march of 4 gives 16 against 15.4 and
    // passes; a march of 3 gives 12 against 14.3 and does not.
    return 4.0f * march > 1.1f * total;
}

// The air plan base: its base and task force, its start and stop, the distance and access rules
// and the rebase and mission orders every air plan sends.
#include "ai/AirPlan.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "ai/operations/AirMarshal.h"
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"
#include "country/CountryKinds.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "world/Province.h"

#include <cmath>
#include <vector>

namespace {

// Width of the world in the units of unitPosition.x; GetBaseDistance wraps east-west distances by
// it.
constexpr float kMapWidth = 29952.0f;

}  // namespace

// Null for a null province, an empty building slot, a building of type 0 or one that is no air
// base, so callers may pass a failed province lookup straight in. The IsAirBase test is what
// permits the downcast.
CAirBase* GetAirBaseOf(const CProvince* province) {
    CBuilding* building = province ? province->buildings[kBuildingTypeAirBase] : nullptr;
    return building && building->type != 0 && building->IsAirBase() ? static_cast<CAirBase*>(building) : nullptr;
}

CAirBase* GetAirBaseOf(int province) { return GetAirBaseOf(GetProvince(province)); }

// Clears the pointers to this plan held by its base and its units, which would otherwise dangle.
CAIAirPlan::~CAIAirPlan() {
    if (m_base) m_base->airPlans.Remove(this);
    // Only the plan's own unit can name it, as its current or its waiting plan.
    std::vector<CVQUnit*> units = LiveEntries(airUnits);
    // The task force's unit may name this plan without being in airUnits, so it is added to the
    // units to clear.
    if (m_namedByUnit)
        if (CVQUnit* unit = m_taskForce.GetUnit()) units.push_back(unit);
    for (CVQUnit* unit : units) {
        if (!CVQUnit::IsLiveUnit(unit)) continue;  // a unit may go before the plan that held it
        // Each pointer is compared first, because the unit may already have been given another
        // plan, which must stay.
        if (unit->m_airPlan == this) unit->m_airPlan = nullptr;
        if (unit->m_precalculatedAirPlan == this) unit->m_precalculatedAirPlan = nullptr;
    }
    airUnits.RemoveAll();
}

// The Contains test keeps a plan from being listed twice at its base. The base set before the
// start is entered here, since SetTaskForceAndBase touches the lists only for an active plan.
void CAIAirPlan::Start() {
    if (m_base && !m_base->airPlans.Contains(this)) m_base->airPlans.AddTail(this);
    ScheduleTickInHours(1, 0);
    CAIPlan::Start();
}

void CAIAirPlan::Stop() {
    if (m_base) m_base->airPlans.Remove(this);
    // Walks the vector LiveEntries returns, not airUnits itself, because the loop takes units out
    // of that list.
    for (CVQUnit* unit : LiveEntries(airUnits)) {
        // A stopped plan is no unit's plan any more.
        if (unit->m_airPlan == this) unit->m_airPlan = nullptr;
        // Units go back to the owner while it is still a live agent; otherwise they are just
        // dropped from the plan.
        if (m_owner && CAIAgent::IsLiveAgent(m_owner))
            m_owner->ReceiveAir(unit);
        else
            airUnits.Remove(unit);
    }
    CAIAgent::Stop();
}

bool CAIAirPlan::ReceiveAir(CVQUnit* unit) {
    TakeUnit(unit);
    return true;
}

// The old m_base must be taken off its list before it is overwritten. Either base may be null.
void CAIAirPlan::SetTaskForceAndBase(const CActualAirTaskForce& taskForce, CAirBase* base) {
    m_taskForce = taskForce;
    // A running plan counts at the base it moves to.
    if (IsActive() && base != m_base) {
        if (m_base) m_base->airPlans.Remove(this);
        if (base) base->airPlans.AddTail(this);
    }
    m_base = base;
}

int CAIAirPlan::GetBaseProvince() const { return m_base ? m_base->location : 0; }

// Returns 0 also when the unit or either province is unknown, so 0 does not prove the unit is at
// its base.
float CAIAirPlan::GetBaseDistance() const {
    const CVQUnit* unit = m_taskForce.GetUnit();
    const CProvince* from = unit ? unit->GetProvince() : nullptr;
    const CProvince* to = GetProvince(GetBaseProvince());
    if (!from || !to) return 0.0f;
    float dx = std::abs(static_cast<float>(from->unitPosition.x - to->unitPosition.x));
    // Takes the shorter way round the map: for x 1000 and 29000, dx is 28000, above 14976, and
    // becomes 1952. With dy 500 the result is (1952 + 500) * 0.66, about 1618.
    if (dx > kMapWidth / 2.0f) dx = kMapWidth - dx;
    const float dy = std::abs(static_cast<float>(from->unitPosition.y - to->unitPosition.y));
    return (dx + dy) * 0.66f;
}

// Takes the identity anew from the unit found, or an empty one if there is none, before the cache
// is cleared.
void CAIAirPlan::ResetTaskForce() {
    const CVQUnit* unit = m_taskForce.GetUnit();
    m_taskForce.unit = unit ? unit->GetID() : CVQID();
    m_taskForce.ClearCache();
}

CVQUnit* CAIAirPlan::GetUnit() const { return airUnits.IsEmpty() ? nullptr : airUnits.GetHead(); }

// Without the m_base test, a plan with no base would match a unit whose province has no air base,
// as both sides would be null.
bool CAIAirPlan::IsBasedAtBase(const CVQUnit& unit) const { return m_base && GetAirBaseOf(unit.m_base) == m_base; }

// IsBasedAtBase comes first because it rules out a null m_base before the location is read.
bool CAIAirPlan::IsAtBase(const CVQUnit& unit) const {
    return IsBasedAtBase(unit) && unit.GetLocation() == m_base->location;
}

// A missing base province or one without a controller counts as accessible; otherwise the
// controller must be the unit's owner or on its side.
bool CAIAirPlan::HasBaseAccess(const CVQUnit& unit) const {
    const CProvince* province = GetProvince(GetBaseProvince());
    const CVQCountry* controller = province ? province->GetController() : nullptr;
    if (!controller || controller->GetIndex() == unit.m_owner) return true;
    return controller->GetRelation(unit.m_owner).sameSide != 0;
}

// True means the tick may go on with the unit. On false the plan was cancelled, put off an hour
// or, for a unit that is not air, simply left without a new tick; the unit may be set even then.
bool CAIAirPlan::BeginTick(CVQUnit*& unit) {
    unit = GetUnit();
    if (!unit) {
        Cancel();
        return false;
    }
    if (!unit->IsAir()) return false;
    // Tested before the waiting plan and the access rule, so neither cancels the plan during a
    // bombardment; they are looked at again an hour later.
    if (unit->IsInBombardment()) {
        ScheduleTickInHours(1, 0);
        return false;
    }
    // Another plan is waiting for this unit, so this one gives way.
    if (unit->m_precalculatedAirPlan) {
        Cancel();
        return false;
    }
    if (!HasBaseAccess(*unit)) {
        Cancel();
        return false;
    }
    return true;
}

void CAIAirPlan::OrderRebase(CVQUnit& unit, int province) {
    SendAirMission(unit, kMissionRebase, province, 0.0f, true, true, CGameDate(), CGameDate(), 0);
    CVQEvent::ProcessRequestNow(MakeMoveOrder(unit, province, true));
}

CAIAirMarshal* CAIAirPlan::GetMarshal() const { return m_king ? m_king->GetAirMarshal() : nullptr; }

// The preference is a percentage: 40 gives 0.4. Without a country or its preferences, 0.5 applies.
float CAIAirPlan::GetMinMissionStrength() const {
    return m_country && m_country->ai ? m_country->ai->airMarshal.min_mission_strength_org / 100.0f : 0.5f;
}

void SendAirMission(CVQUnit& unit, int mission, int province, float percentage, bool day, bool night,
                    const CGameDate& start, const CGameDate& end, int scope) {
    SMissionOrder order;
    order.type = mission;
    order.target = province;
    order.scope = scope;
    order.percentage = percentage;
    order.day = day;
    order.night = night;
    order.start = start;
    order.end = end;
    CVQEvent::ProcessBroadcastNow(MakeMissionEvent(unit.GetID(), order));
}

void OrderAirMission(CVQUnit& unit, int mission, int province, float percentage, bool day, bool night,
                     const CGameDate& start, const CGameDate& end, int scope) {
    // Both values are read before the mission is sent, as the event is processed at once and can
    // change them.
    const bool hadPath = unit.HasPath();
    const bool same = unit.m_mission && unit.m_mission->m_type == mission && unit.m_mission->m_target == province;
    SendAirMission(unit, mission, province, percentage, day, night, start, end, scope);
    // A unit already under way is ordered to its present location when its mission type or target
    // changes, so it does not follow the old path. Repeating the same mission and target leaves
    // the path alone.
    if (hadPath && !same) CVQEvent::ProcessRequestNow(MakeMoveOrder(unit, unit.GetLocation(), true));
}

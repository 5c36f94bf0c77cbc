// The sea transport of one army: route, fleet request, loading, sailing, landing and the
// hand-back. Move orders go to the unit server and run at once.
#include "ai/operations/TransportPlan.h"

#include "ai/AIKing.h"
#include "ai/AIRequest.h"
#include "ai/operations/AttackPlans.h"
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "world/Province.h"

#include <vector>

namespace {

bool IsSeaStep(int id) {
    const CProvince* p = GetProvince(id);
    return p && !p->IsLand();
}

// The province every unit of the list stands in; 0 when they stand apart or there is none.
int CommonProvince(const CList<CVQUnit*>& units) {
    int common = 0;
    for (CVQUnit* unit : LiveEntries(units)) {
        if (common == 0) common = unit->GetLocation();
        if (unit->GetLocation() != common) return 0;
    }
    return common;
}

}  // namespace

void CAITransportPlan::OrderMove(CVQUnit& unit, int province, bool replace) {
    CVQEvent::ProcessRequestNow(MakeMoveOrder(unit, province, replace));
}

// The answer is given through the priority: 1 when a route is ready, -1 when the transport is
// refused. The country needs a transport ship for every division of the army, so 12 divisions are
// refused when it has 11.
void CAITransportPlan::PlanRoute(CVQUnit* unit, int province) {
    SetPriority(1.0f);
    m_target = GetProvince(province);
    if (!unit || !m_country || CountTransportShips(*m_country) < DivisionsOf(*unit)) {
        SetPriority(-1.0f);
        return;
    }
    int start = unit->GetLocation();
    // An army already aboard is routed from its carrier's province, and only if the same agent
    // holds both; otherwise the plan would sail a fleet that serves someone else.
    if (CVQUnit* carrier = unit->m_carrier) {
        if (unit->m_agent != carrier->m_agent) {
            SetPriority(-1.0f);
            return;
        }
        start = carrier->GetLocation();
    }
    if (!m_path.Find(unit, start, province)) {
        SetPriority(-1.0f);
        return;
    }
    // The path can begin with the province the army stands in. Dropping that step keeps later move
    // orders from naming it, and a path left empty means there is nowhere to go, so the plan is
    // refused.
    if (const std::vector<int> route = Route(); !route.empty() && route.front() == unit->GetLocation())
        m_path.RemoveHead();
    if (m_path.IsEmpty()) SetPriority(-1.0f);
}

void CAITransportPlan::StartTransport(CVQUnit* unit) {
    AITrace("AITransport #%d: Army #%d (%s) starts transporting to %s.", GetID().id, unit ? unit->GetID().id : 0,
            unit ? unit->GetName() : "", m_target ? m_target->GetIndex() : 0);
    m_transitPoint = 0;
    CAIMilitaryPlan::Start();
    if (!unit) return;
    TakeUnit(unit);
    if (unit->GetLocation() != 0 && !unit->m_carrier) {
        const std::vector<int> route = Route();
        if (route.empty()) {
            Finish();
            return;
        }
        if (!CanTakeOrders(unit)) {
            Cancel();
            return;
        }
        // The army walks the land steps up to the first sea step, which becomes the meeting point
        // with the fleet. For a route of land 14, land 15, sea 200, sea 201 and land 90 it is
        // ordered to 14 and 15, and m_transitPoint becomes 200.
        bool first = true;
        for (int id : route) {
            if (IsSeaStep(id)) {
                m_transitPoint = id;
                break;
            }
            OrderMove(*unit, id, first);
            first = false;
        }
        // With the sea as first step the loop gives no order that would replace an earlier one, so
        // an army still on the march is halted here to wait for the fleet.
        if (IsSeaStep(route.front()) && unit->IsMoving()) HaltUnit(unit);
        // A route with no sea step leaves the transit point at 0: no fleet is asked for, and the
        // army's arrival finishes the plan.
        m_waiting = m_transitPoint != 0;
        if (m_waiting) {
            if (auto* request = static_cast<CAIFleetRequest*>(RequestSlot(kRequestFleet)))
                request->transportsWanted += DivisionsOf(*unit);
            else if (CAIKing* king = GetKing())
                king->RequestFleet(this, 1.0f, DivisionsOf(*unit), GetProvince(m_transitPoint), 0);
        }
    } else if (CVQUnit* carrier = unit->m_carrier) {
        if (carrier->m_agent && carrier->m_agent != this) carrier->m_agent->ReleaseFleet(carrier);
        TakeUnit(carrier);
        if (!Route().empty())
            MoveToUnloadPoint();
        else
            Finish();
    }
    if (IsActive()) ScheduleTickInHours(AIRand() % 100 + 24, 0);
}

bool CAITransportPlan::ReceiveArmy(CVQUnit* unit) {
    if (!unit) return false;
    TakeUnit(unit);
    return true;
}

void CAITransportPlan::ReleaseArmy(CVQUnit* unit) {
    m_armies.Remove(unit);
    // Losing the last army cancels the plan, except while it is finishing: Finish sets m_finished
    // before it hands the armies over.
    if (IsActive() && !IsFinished() && !IsCancelled() && m_armies.IsEmpty()) Cancel();
}

void CAITransportPlan::LoadArmies() {
    if (m_armies.IsEmpty() || m_fleets.IsEmpty() || CommonProvince(m_fleets) != m_transitPoint) return;
    CVQUnit* army = m_armies.GetHead();
    if (!m_fleets.FindTransportFleetFor(army)) return;
    AITrace("AITransport #%d of %s: Loads Army #%d.", GetID().id, m_country->GetName(), army->GetID().id);
    // Arrivals and ticks both lead here, so an army that is already under way is not ordered
    // again.
    if (!army->GetPendingMoveEvent()) OrderMove(*army, m_transitPoint, true);
    if (CAIRequest* request = RequestSlot(kRequestFleet)) {
        request->Clear();
        if (auto* units = dynamic_cast<CAIUnitRequest*>(request)) units->value = 0;
    }
}

void CAITransportPlan::UnloadArmies() {
    bool canUnload = !m_armies.IsEmpty();
    for (CVQUnit* fleet : LiveEntries(m_fleets))
        if (!fleet->AsNaval() || !fleet->AsNaval()->CanUnloadAt(m_transitPoint)) canUnload = false;
    if (canUnload) {
        if (m_armies.GetHead()->GetPendingMoveEvent()) return;
        AITrace("AITransport #%d of %s: Starts unloading to %s.", GetID().id, m_country->GetName(), m_transitPoint);
        m_armies.SendMoveOrder(m_transitPoint, 0, CGameDate());
        return;
    }
    if (m_transitPoint == 0) {
        Cancel();
        return;
    }
    const CProvince* landing = GetProvince(m_transitPoint);
    // The fleets cannot unload from where they are, so they are sent to the landing's port sea
    // zone or, if it has none, to a neighbouring sea. Their arrival brings control back here
    // through OnFleetEntered.
    int sea = landing ? landing->portSeaZone : 0;
    if (sea <= 0 && landing)
        for (int i = 0; i < landing->GetNeighbourCount(); ++i)
            if (const CProvince* n = GetProvince(landing->GetNeighbourId(i)); n && n->IsSea()) sea = n->GetIndex();
    if (sea > 0) m_fleets.SendMoveOrder(sea, 0, CGameDate());
}

void CAITransportPlan::MoveToUnloadPoint() {
    const std::vector<int> route = Route();
    size_t from = 0;
    if (m_transitPoint != 0) {
        AITrace("AITransport #%d of %s: Starts moving to the Unload Point (%s).", GetID().id, m_country->GetName(),
                m_transitPoint);
        size_t at = 0;
        while (at < route.size() && route[at] != m_transitPoint) ++at;
        // A transit point off the route leaves nothing to continue from.
        if (at == route.size()) return;
        // Sailing resumes one step after the meeting point. On a route of sea 200, sea 201 and
        // land 90, a fleet loaded at 200 is ordered to 201 and m_transitPoint becomes 90, the
        // landing that UnloadArmies reads.
        from = at + 1;
    } else {
        AITrace("AITransport #%d of %s: Starts moving to the Unload Point (outside %s).", GetID().id,
                m_country->GetName(), m_target ? m_target->GetIndex() : 0);
    }
    bool ordered = false;
    for (size_t i = from; i < route.size(); ++i) {
        if (!IsSeaStep(route[i])) {
            m_transitPoint = route[i];
            break;
        }
        m_fleets.SendMoveOrder(route[i], ordered ? 1 : 0, CGameDate());
        ordered = true;
    }
    m_waiting = false;
    // No sea step was left to sail, so no fleet arrival will come to start the landing; it is
    // started here.
    if (!ordered) UnloadArmies();
}

void CAITransportPlan::Finish() {
    m_finished = true;
    CAIAgent* owner = GetOwner();
    for (CVQUnit* army : LiveEntries(m_armies))
        if (owner && IsLiveAgent(owner)) ReceiveByKind(owner, army);
    CAIKing::ReclaimUnits(GetKing(), &m_fleets);
    CAIMilitaryPlan::Finish();
}

void CAITransportPlan::Cancel() {
    CAIMilitaryPlan::Cancel();
    CAIKing* king = GetKing();
    if (king && king->IsActive()) {
        CAIKing::ReclaimUnits(king, &m_fleets);
        CAIKing::ReclaimUnits(king, &m_armies);
    }
}

void CAITransportPlan::OnArmyEntered(CVQUnit* army) {
    if (!army) return;
    AITrace("AITransport #%d: Army #%d (%s) has arrived at %s!", GetID().id, army->GetID().id, army->GetName(),
            army->GetLocation());
    if (army->GetPendingMoveEvent()) return;
    // The same event means different things by phase. While m_waiting is set, an army on land
    // looks for its fleet, and one at location 0 counts as boarded, so the fleet sails. Once the
    // flag is cleared, an arrival is the landing and ends the plan.
    if (!m_waiting) {
        Finish();
    } else if (army->GetLocation() != 0) {
        LoadArmies();
    } else {
        MoveToUnloadPoint();
    }
}

void CAITransportPlan::OnFleetEntered(CVQUnit* fleet) {
    if (!fleet) return;
    if (m_armies.IsEmpty()) {
        Cancel();
        return;
    }
    if (m_fleets.GetCount() > 1) MergeUnitsAt(fleet, &m_fleets);
    // The merge can dissolve the arriving fleet into another, so it must be checked before it is
    // used again.
    if (!CVQUnit::IsLiveUnit(fleet)) return;
    AITrace("AITransport #%d: Fleet #%d (%s) has arrived at %s!", GetID().id, fleet->GetID().id, fleet->GetName(),
            fleet->GetLocation());
    if (fleet->GetPendingMoveEvent()) return;
    if (m_waiting)
        LoadArmies();
    else
        UnloadArmies();
}

bool CAITransportPlan::ReceiveFleet(CVQUnit* fleet) {
    if (!fleet) return false;
    CVQNavalPath path;
    const bool there = fleet->GetLocation() == m_transitPoint;
    // A fleet with no sea route to the transit point is refused and passed to the top plan to
    // watch.
    if (!there && !path.Find(fleet, fleet->GetLocation(), m_transitPoint)) {
        GetTopPlan()->WatchUnit(fleet);
        return false;
    }
    if (!IsActive()) return false;
    TakeUnit(fleet);
    MergeUnitsAt(fleet, &m_fleets);
    if (!CVQUnit::IsLiveUnit(fleet)) return true;
    // A fleet that is already in place has no voyage whose end would call OnFleetEntered, so the
    // same choice between loading and unloading is made here.
    if (there) {
        if (m_armies.IsEmpty()) {
            Cancel();
            return true;
        }
        if (m_fleets.GetCount() > 1) MergeUnitsAt(fleet, &m_fleets);
        if (CVQUnit::IsLiveUnit(fleet) && !fleet->GetPendingMoveEvent()) {
            if (m_waiting)
                LoadArmies();
            else
                UnloadArmies();
        }
        return true;
    }
    std::vector<int> steps = path.GetPath();
    if (!steps.empty() && steps.front() == fleet->GetLocation()) steps.erase(steps.begin());
    bool first = true;
    for (int id : steps) {
        OrderMove(*fleet, id, first);
        first = false;
    }
    return true;
}

void CAITransportPlan::NotifyTick(int /*argument*/) {
    if (!IsActive()) return;
    if (m_fleets.IsEmpty()) {
        // Without a fleet the plan gives up once more than kFleetWaitHours have passed since its
        // start.
        CGameDate limit = GetStartDate();
        limit.AddHours(kFleetWaitHours);
        if (GetCurrentDate().GetTotalHours() > limit.GetTotalHours()) {
            Cancel();
            return;
        }
    }
    if (m_fleets.GetCount() >= 2) {
        CVQUnit* first = m_fleets.GetHead();
        CVQUnitList rest;
        for (CVQUnit* fleet : LiveEntries(m_fleets))
            if (fleet != first) rest.AddTail(fleet);
        MergeListedUnitsInto(first, &rest);
        for (CVQUnit* fleet : LiveEntries(rest)) m_fleets.Remove(fleet);
    }
    bool moveOn = false, load = false;
    for (CVQUnit* fleet : LiveEntries(m_fleets)) {
        const bool carrying = !fleet->m_carried.empty();
        // A loaded fleet lying idle gets a fresh push. If m_transitPoint is already the last step
        // of the route, MoveToUnloadPoint finds nothing after it and goes straight to
        // UnloadArmies, which tries the landing again.
        if (!m_waiting && carrying && !fleet->GetPendingMoveEvent()) moveOn = true;
        if (m_waiting && !carrying) load = true;
        if (m_waiting && m_transitPoint != 0 && fleet->GetLocation() != m_transitPoint && !fleet->GetPendingMoveEvent() &&
            !fleet->IsInCombat())
            OrderMove(*fleet, m_transitPoint, true);
    }
    if (moveOn) MoveToUnloadPoint();
    if (load) LoadArmies();
    if (IsActive()) ScheduleTickInHours(AIRand() % 72 + 12, 0);
}

// The idle, reorganize and airborne assault plans: their values and their state machines. They
// act through the unit orders of the air plan base and the country's unit commands.
#include "ai/operations/AirBasePlans.h"

#include "ai/AIKing.h"
#include "ai/operations/AirMarshal.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "world/Province.h"
#include "core/NewIdentity.h"

#include <algorithm>
#include <vector>

namespace {

// Three small state machines drive an air unit to or from a base: waiting there, sorting its
// divisions into matching units, or dropping paratroopers. A search points each plan at a base and
// compares GetValue, where a result of 0 or less cannot win. The started plan then advances
// through NotifyTick, which schedules its own next hourly tick; a tick that cancels the plan
// returns without scheduling one. Regrouping can create units that already carry a plan of the
// same kind. The assault plan and the marshal's paradrop wish point at each other, so both
// pointers must be cleared before either goes away.
constexpr float kDistanceScale = 10000.0f;
constexpr float kIdleWorth = 0.1f;
// Far above both assault values, so splitting an overfull unit wins over the other base plans; it
// is returned without distance or load scaling.
constexpr float kOverfullUnit = 9999999.0f;
// Brings score differences down to the scale of the other plans: a gain of 10000 counts as 1.0 at
// distance 0 and load 1.
constexpr float kReorganizeScale = 0.0001f;
// Higher than kReadyAssault, so a unit with troops aboard or a wish in hand outranks one that
// could merely begin an assault.
constexpr float kCarryingAssault = 110000.0f;
constexpr float kReadyAssault = 100000.0f;
constexpr int kAssaultLeadHours = 72;
constexpr int kMissionAirborneAssault = 21;

// How much nearer bases and less crowded ones are worth: 1 at the unit's own base.
float NearAndFree(const CAIAirPlan& plan, float value) {
    const CAirBase* base = plan.GetBase();
    const float load = base ? base->GetLoadRatio() : 0.0f;
    // The divisor stops at 0.5, so an empty base at most doubles the value and cannot cause a
    // division by zero. With value 0.1, distance 10000 and load 1 give 0.05, while distance 0 and
    // load 0.3 give 0.2.
    return kDistanceScale / (plan.GetBaseDistance() + kDistanceScale) * value / std::max(0.5f, load);
}

// An unknown province yields an empty text, so the trace calls get a string even for a plan
// without a valid base.
const char* BaseProvinceName(int id) {
    const CProvince* province = GetProvince(id);
    return province ? province->GetName() : "";
}

}  // namespace

// ---- Idle.

void CAIIdlePlan::Start() {
    m_state = 0;
    CAIAirPlan::Start();
}

float CAIIdlePlan::GetValue() { return NearAndFree(*this, kIdleWorth); }

void CAIIdlePlan::TraceValue() {
    AITrace("Plan: %s\tAirbase: %s\tValue: %0.2f", TypeName(), BaseProvinceName(GetBaseProvince()), GetValue());
}

// State 0 still needs the rebase order, 1 is on the way and 2 has arrived. Arrival does not end
// the plan: it goes on ticking in state 2.
void CAIIdlePlan::NotifyTick(int) {
    CVQUnit* unit = nullptr;
    if (!BeginTick(unit)) return;
    if (m_state == 0) {
        if (IsAtBase(*unit))
            m_state = 2;
        else if (CMission::IsMissionValid(*unit, kMissionRebase, GetBaseProvince())) {
            // Reached only when the rebase is valid; otherwise the state stays 0 and the next
            // hourly tick tries again.
            OrderRebase(*unit, GetBaseProvince());
            m_state = 1;
        }
    } else if (m_state == 1 && IsAtBase(*unit)) {
        m_state = 2;
    }
    ScheduleTickInHours(1, 0);
}

// ---- Reorganize.

void CAIReorganizePlan::Start() {
    // Regroup picks the start state before the plan is started, so it is kept in its own field and
    // copied over whatever m_state held.
    m_state = m_startState;
    CAIAirPlan::Start();
}

// The value is the gain from regrouping: the sum of what the divisions would score in their
// desired task forces, minus what the unit is worth as it stands.
float CAIReorganizePlan::GetValue() {
    CVQUnit* unit = m_taskForce.GetUnit();
    if (!unit) return 0.0f;
    if (unit->GetDivisionCount() > AirDivisionsPerUnitLimit()) return kOverfullUnit;
    if (!unit->m_divisions.empty()) {
        CDesiredAirTaskForce* first = unit->m_divisions.front()->m_desiredTaskForce;
        if (!first) return 0.0f;
        const CVQUnit* holder = first->FindHoldingUnit();
        // Once a unit holds the first division's task force, only that unit's base is worth
        // anything, because Regroup merges units only when they stand in the same province.
        if (holder && GetAirBaseOf(holder->m_base) != m_base) return 0.0f;
    }
    const float own = m_taskForce.GetTotalValue();
    float wanted = 0.0f;
    for (const auto& division : unit->m_divisions) {
        const CDesiredAirTaskForce* desired = division->m_desiredTaskForce;
        if (!desired || !desired->type) continue;
        // The shorter of the two ranges is scored, so a division gets no credit for range it lacks
        // or the task force does not ask for.
        wanted += desired->type->ScoreDivision(*division, std::min(desired->minimumRange, EffectiveAirRange(*division)));
    }
    return NearAndFree(*this, wanted - own) * kReorganizeScale;
}

void CAIReorganizePlan::TraceValue() {
    AITrace("Plan: %s\tAirbase: %s\tValue: %0.2f", TypeName(), BaseProvinceName(GetBaseProvince()), GetValue());
}

void CAIReorganizePlan::NotifyTick(int) {
    CVQUnit* unit = nullptr;
    if (!BeginTick(unit)) return;
    switch (m_state) {
        case 0:
            if (IsAtBase(*unit)) {
                // Regroup may post the disbanding of this unit, so the rest of the tick must not
                // touch it.
                Regroup(*unit);
                m_state = 4;
            } else {
                OrderRebase(*unit, GetBaseProvince());
                m_state = 1;
            }
            break;
        case 1:
            if (IsAtBase(*unit)) {
                Regroup(*unit);
                m_state = 4;
            }
            break;
        case 2:
            Regroup(*unit);
            m_state = 4;
            break;
        case 4:
            // A unit that is still mixed waits here from hour to hour; the plan ends once the
            // divisions match.
            if (CActualAirTaskForce(*unit).IsHomogeneous()) {
                Cancel();
                return;
            }
            break;
        default:
            break;
    }
    ScheduleTickInHours(1, 0);
}

void CAIReorganizePlan::Regroup(CVQUnit& unit) {
    CVQAI* country = GetCountry();
    if (!country) return;
    std::vector<CDivision*> divisions;
    // The pointers are copied first because the commands below move divisions out of the list
    // being read.
    for (const auto& division : unit.m_divisions) divisions.push_back(division.get());
    for (CDivision* division : divisions) {
        CDesiredAirTaskForce* desired = division->m_desiredTaskForce;
        if (!desired) continue;
        CVQUnit* holder = desired->FindHoldingUnit();
        // The unit itself may have become the holder while others left it.
        if (holder == &unit) continue;
        if (holder && holder->GetLocation() == unit.GetLocation() &&
            holder->GetDivisionCount() < AirDivisionsPerUnitLimit()) {
            country->PostAddDivisionToUnit(holder, division);
            continue;
        }
        // The identity is chosen before the command so the new unit can be looked up by it
        // straight away. If the lookup finds nothing, the division stays where it is.
        const CVQID id = TakeNewIdentity();
        country->PostCreateAir(unit.GetLocation(), id, CVQID(), "");
        CVQUnit* made = CVQUnit::Find(id);
        if (!made) continue;
        country->PostAddDivisionToUnit(made, division);
        auto* plan = new CAIReorganizePlan(m_king);
        CAirBase* base = GetAirBaseOf(made->m_base);
        plan->SetTaskForceAndBase(CActualAirTaskForce(*made), base ? base : m_base);
        // With a holder that is full or elsewhere, the new unit must still rebase and regroup, so
        // it starts at 0. Without one it already is the start of the task force and only waits in
        // state 4.
        plan->SetStartState(holder ? 0 : 4);
        delete made->m_precalculatedAirPlan;
        made->m_precalculatedAirPlan = plan;
        plan->MarkNamedByUnit();
        // Handing the unit to the owner lets the marshal find the plan stored on it and start that
        // instead of searching for one.
        if (m_owner && CAIAgent::IsLiveAgent(m_owner)) m_owner->ReceiveAir(made);
    }
    if (unit.m_divisions.empty()) country->PostDisbandUnit(&unit);
}

// ---- Airborne assault.

CAIAirAssultPlan::~CAIAirAssultPlan() { DetachWish(); }

// The back pointer is cleared only if it still names this plan, so a wish that has passed to
// another plan is left alone. A cleared wish can be found as free again.
void CAIAirAssultPlan::DetachWish() {
    if (m_wish && m_wish->plan == this) m_wish->plan = nullptr;
    m_wish = nullptr;
}

float CAIAirAssultPlan::GetValue() {
    CVQUnit* unit = m_taskForce.GetUnit();
    if (!unit) return 0.0f;
    if (!unit->m_carried.empty() || m_wish) return kCarryingAssault;
    const CVQAirUnit* air = unit->AsAir();
    const CProvince* province = GetProvince(GetBaseProvince());
    CAIAirMarshal* marshal = GetMarshal();
    if (!air || !province || !marshal || !marshal->FindFreeParadropWish()) return 0.0f;
    // Each land unit is tested alone against the free capacity: with room for 3 divisions, a stack
    // of 2 qualifies and a stack of 4 does not.
    const int capacity = air->GetFreeTransportCapacity();
    for (auto* node = province->GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* land = node->removed ? nullptr : node->value;
        if (land && land->IsArmy() && land->m_owner == unit->m_owner && !land->m_divisions.empty() &&
            land->IsAllParatroopers() && land->GetDivisionCount() <= capacity)
            return kReadyAssault;
    }
    return 0.0f;
}

void CAIAirAssultPlan::TraceValue() {
    AITrace("Plan: %s\tAirbase: %s\tValue: %0.2f", TypeName(), BaseProvinceName(GetBaseProvince()), GetValue());
    if (m_wish)
        AITrace("Airdrop target: %s\tWished Date: %s\tScheduled Date: %s", BaseProvinceName(m_wish->province),
                m_wish->wished.GetTotalHours(), m_wish->scheduled.GetTotalHours());
}

void CAIAirAssultPlan::Start() {
    m_state = 0;
    CGameDate scheduled = GetCurrentDate();
    scheduled.AddHours(kAssaultLeadHours);
    CAIAirMarshal* marshal = GetMarshal();
    CParadropWish* wish = marshal ? marshal->FindFreeParadropWish() : nullptr;
    if (!wish && marshal) {
        const CVQUnit* unit = m_taskForce.GetUnit();
        // The unit may already be flying a mission with no wish behind it; its target then
        // supplies the wish.
        const int target = unit && unit->m_mission ? unit->m_mission->m_target : 0;
        // Without a target there is nothing to wish for: the plan ends at its first tick.
        if (target > 0 && target < GetProvinceCount()) {
            marshal->AddParadropWish(target, GetCurrentDate());
            // No wish was free before, so the free one found now is the one just added.
            wish = marshal->FindFreeParadropWish();
        }
        // State 4 skips loading and launching, because the mission that supplied the target is
        // already under way.
        m_state = wish ? 4 : 6;
    }
    if (wish) {
        wish->plan = this;
        wish->scheduled = scheduled;
        m_wish = wish;
    } else {
        m_state = 6;
    }
    CAIAirPlan::Start();
}

void CAIAirAssultPlan::Stop() {
    DetachWish();
    CAIAirPlan::Stop();
}

// The caller is about to destroy the wish, so only this side's pointer is dropped. State 5 keeps
// the plan alive until nothing is carried any more.
void CAIAirAssultPlan::AbortDrop() {
    if (CVQUnit* unit = GetUnit()) OrderRebase(*unit, GetBaseProvince());
    m_state = 5;
    m_wish = nullptr;
}

void CAIAirAssultPlan::LoadAndLaunch(CVQUnit& unit) {
    CVQAirUnit* air = unit.AsAir();
    const CProvince* province = GetProvince(GetBaseProvince());
    // Away from the base nothing happens and the state stays 1, so loading is tried again every
    // hour until the unit arrives.
    if (!air || !province || unit.GetLocation() != province->GetIndex()) return;
    // Loading can take units out of the province, so its list is copied before the first load
    // command.
    std::vector<CVQUnit*> standing;
    for (auto* node = province->GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) standing.push_back(node->value);
    // The free capacity is read again for each land unit, since earlier loads may have used part
    // of it.
    for (CVQUnit* land : standing)
        if (land->IsArmy() && land->m_owner == unit.m_owner && !land->m_divisions.empty() && land->IsAllParatroopers() &&
            land->GetDivisionCount() <= air->GetFreeTransportCapacity())
            GetCountry()->PostLoadParatroopers(&unit, land);
    // The usable base nearest to the drop becomes the plan's base; the current one stays if none
    // is closer than the starting limit.
    CAirBase* launch = m_base;
    float nearest = 100000.0f;
    if (CAIAirMarshal* marshal = GetMarshal())
        for (CAirBase* base : marshal->GetUsableBases())
            if (const float distance = ProvinceDistance(base->location, m_wish->province); distance < nearest) {
                nearest = distance;
                launch = base;
            }
    SetTaskForceAndBase(m_taskForce, launch);
    OrderRebase(unit, GetBaseProvince());
    m_state = 2;
}

bool CAIAirAssultPlan::OrderDrop(CVQUnit& unit) {
    // The wished date decides when the drop is ordered, not the scheduled one; a false result
    // keeps the plan in state 3 for another hour.
    if (GetCurrentDate().GetTotalHours() < m_wish->wished.GetTotalHours()) return false;
    OrderAirMission(unit, kMissionAirborneAssault, m_wish->province, GetMinMissionStrength(), true, true, CGameDate(),
                    CGameDate());
    return true;
}

void CAIAirAssultPlan::NotifyTick(int) {
    CVQUnit* unit = GetUnit();
    if (!unit) {
        Cancel();
        return;
    }
    if (!unit->IsAir()) return;
    if (unit->IsInBombardment()) {
        ScheduleTickInHours(1, 0);
        return;
    }
    // A stored successor means this plan has to give way. It can do so at once when empty, but
    // with troops aboard it moves to state 5 and waits.
    if (unit->m_precalculatedAirPlan) {
        DetachWish();
        if (unit->m_carried.empty()) {
            Cancel();
            return;
        }
        m_state = 5;
    }
    if (!HasBaseAccess(*unit)) {
        Cancel();
        return;
    }
    // The states that work on the wish end the plan once the wish was taken from it.
    if (!m_wish && m_state >= 0 && m_state <= 4) m_state = 6;
    switch (m_state) {
        case 0:
            OrderRebase(*unit, GetBaseProvince());
            m_state = 1;
            // A unit that is already at its base can load in the same tick instead of losing an
            // hour.
            [[fallthrough]];
        case 1:
            LoadAndLaunch(*unit);
            break;
        case 2:
            if (unit->GetLocation() == GetBaseProvince()) m_state = 3;
            break;
        case 3:
            if (OrderDrop(*unit)) m_state = 4;
            break;
        case 4:
            if (unit->m_carried.empty()) {
                // Let go of the wish first, so that its removal does not abort this plan's drop.
                const int target = m_wish->province;
                DetachWish();
                if (CAIAirMarshal* marshal = GetMarshal()) marshal->RemoveParadropWish(target);
                Cancel();
                return;
            }
            break;
        case 5:
            if (unit->m_carried.empty()) {
                Cancel();
                return;
            }
            break;
        default:
            Cancel();
            return;
    }
    ScheduleTickInHours(1, 0);
}

// The province-target air plans: the table of their kinds, their value from the target's strength
// balance, their tick and mission order, the night roll, and the nuclear strike's reservation and
// bomb. The pending nuclear strikes are counted for the whole game, so that two countries' plans
// never want more bombs than they hold.
#include "ai/operations/AirTargetPlans.h"

#include "ai/AIKing.h"
#include "ai/StrengthHistory.h"
#include "country/CountryKinds.h"
#include "core/Random.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

namespace {

using C = CVQCountry;
using N = EAirNightRule;

// Base distance at which a target's value is halved: the factor is 1 at distance 0 and 0.5 at
// 10000.
constexpr float kTargetDistanceScale = 10000.0f;
constexpr int kMissionTermYears = 10;
constexpr int kMultiRole = 12, kInterceptor = 13;
constexpr int kStrategicBomber = 14, kFlyingBomb = 19, kFlyingRocket = 20;
constexpr int kNightFlyerTrait = 16;
constexpr int kNightlessBrigade = 15;

// Each strike plan adds at most one, tracked by its own m_counted flag, so raising and lowering
// stay paired.
int g_pendingNuclearStrikes = 0;

int CountFighterDivisions(const CVQCountry& country) {
    int fighters = 0;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsAir())
            fighters += node->value->CountDivisionsOfType(kMultiRole) + node->value->CountDivisionsOfType(kInterceptor);
    return fighters;
}

// The division's own bomb event, run everywhere at once.
void SendNukeEvent(uint16_t type, const CDivision& division) {
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQGenericEvent>(type, division.GetID()));
}

}  // namespace

// In the order the air marshal makes its candidates; the nuclear strike, tried on its own
// conditions, last.
const SAirTargetKind kAirTargetKinds[kAirTargetKindCount] = {
    {58, 9, &C::ScoreAirSuperiorityTarget, N::kByDay, 10},
    {60, 10, &C::ScoreGroundAttackTarget, N::kByRoll, 1},
    {59, 11, &C::ScoreInterdictionTarget, N::kByRoll, 1},
    {61, 14, &C::ScoreLogisticalStrikeTarget, N::kByRoll, 1},
    {62, 15, &C::ScoreRunwayCrateringTarget, N::kByRoll, 1},
    {63, 12, &C::ScoreStrategicStrikeTarget, N::kByRoll, 1},
    {65, 16, &C::ScoreInstallationStrikeTarget, N::kByRoll, 1},
    {66, 17, &C::ScoreNavalStrikeTarget, N::kByRoll, 1},
    {67, 18, &C::ScorePortStrikeTarget, N::kByRoll, 1},
    {68, 19, &C::ScoreConvoyBombingTarget, N::kNever, 1},
    {70, 20, &C::ScoreAirSupplyTarget, N::kNever, 1},
    {64, 22, &C::ScoreNukeStrikeTarget, N::kNever, 1},
};

// The chance starts at 75 for a strategic mission and 25 otherwise, and the random draw is made
// only after the early tests pass. A strategic mission led by a leader with the trait starts at
// 100; two divisions of models 2 and 5 take off 10 and 15, leaving 75.
bool RollNightMission(int kind, const CVQUnit& unit, const CProvince& province) {
    const CVQCountry* controller = province.GetController();
    if (!controller || controller->IsAI() || CountFighterDivisions(*controller) == 0 || kind == kMissionNavalStrike ||
        kind == kMissionConvoyAirRaid)
        return false;
    int chance = kind == kMissionStrategic ? 75 : 25;
    if (unit.m_leader && unit.m_leader->HasTrait(kNightFlyerTrait)) chance += 25;
    for (const auto& division : unit.m_divisions) {
        if (division->m_brigadeType == kNightlessBrigade) chance -= 5;
        // The clamp limits the model's cost to 15 per division, however high the model number is.
        chance -= 5 * std::clamp(division->m_model, 0, 3);
    }
    return AIRand() % 100 < std::max(0, chance);
}

// List order decides between several able divisions. The pointer is borrowed from the unit, so it
// must not be kept beyond the division's life.
CDivision* FindNuclearCarrier(const CVQUnit& unit, const CVQCountry& country) {
    for (const auto& division : unit.m_divisions)
        if (division->m_type == kStrategicBomber ||
            (country.nuclear_carrier && (division->m_type == kFlyingBomb || division->m_type == kFlyingRocket)))
            return division.get();
    return nullptr;
}

// ---- The plan.

void CAIAirProvinceTargetPlan::Start() {
    // States: 0 nothing ordered yet, 1 rebasing, 2 at the base and ready for the mission, 3
    // mission ordered.
    m_state = 0;
    CAIAirPlan::Start();
}

void CAIAirProvinceTargetPlan::SetTarget(const CActualAirTaskForce& taskForce, CAirBase* base, CProvince* province) {
    SetTaskForceAndBase(taskForce, base);
    m_target = province;
}

float CAIAirProvinceTargetPlan::ScoreTarget(const CUnitStrength& own, CUnitStrength& hostile, const CProvince& province) {
    return m_country ? (m_country->*m_kind->score)(own, hostile, province) : 0.0f;
}

// The average score is scaled down by base distance and by the load of the base. With an average
// of 50, a distance of 10000 and a load of 2, the value is 0.5 * 50 / 2 = 12.5.
float CAIAirProvinceTargetPlan::GetValue() {
    // The base alone is the key of the shared facts, so plans that share them must also share one
    // task force.
    if (m_facts && (!m_facts->filled || m_facts->base != m_base)) {
        m_facts->base = m_base;
        m_facts->filled = true;
        m_facts->unit = m_taskForce.GetUnit();
        if (m_facts->unit) m_facts->own = m_facts->unit->GetCombatValues();
        m_facts->baseDistance = GetBaseDistance();
        m_facts->load = m_base ? m_base->GetLoadRatio() : 0.0f;
    }
    CVQUnit* unit = m_facts ? m_facts->unit : m_taskForce.GetUnit();
    if (!unit || !m_target || !g_global || !m_country) return 0.0f;
    const int samples = std::max(1, m_kind->samples);
    float sum = 0.0f;
    for (int i = 0; i < samples; ++i) {
        // The balance is built anew in each pass, so the unit's strength added below does not pile
        // up from one sample to the next.
        CStrengthBalance balance;
        GetStrengthBalance(g_global->strengthHistories, m_target->GetIndex(), balance, GetCountryId());
        if (m_kind->samples > 1) {
            // The unit's own strength joins the friendly side it would fly with.
            balance.AddRecord(m_facts ? m_facts->own : unit->GetCombatValues());
            sum += ScoreTarget(balance.friendly, balance.hostile, *m_target);
        } else {
            // With a single sample the unit is scored on its own strength, not on the friendly
            // side's total.
            sum += ScoreTarget(m_facts ? m_facts->own : unit->GetCombatValues(), balance.hostile, *m_target);
        }
    }
    const float average = sum / static_cast<float>(samples);
    const float load = m_facts ? m_facts->load : m_base ? m_base->GetLoadRatio() : 0.0f;
    const float distance = m_facts ? m_facts->baseDistance : GetBaseDistance();
    // The floor of 0.5 keeps an empty base from dividing by zero and gives no extra credit below
    // half load.
    return kTargetDistanceScale / (distance + kTargetDistanceScale) * average / std::max(0.5f, load);
}

void CAIAirProvinceTargetPlan::TraceValue() {
    const CProvince* base = GetProvince(GetBaseProvince());
    AITrace("Plan: %s\tAirbase: %s\tTarget: %s\tValue: %0.2f", TypeName(), base ? base->GetName() : "",
            m_target ? m_target->GetName() : "", GetValue());
}

// Steps through the states and falls through where it can: a unit already at its base goes from 0
// to 2 and gets its mission in the same tick. When BeginTick refuses, nothing more is done and no
// tick is scheduled here.
void CAIAirProvinceTargetPlan::NotifyTick(int) {
    CVQUnit* unit = nullptr;
    if (!BeginTick(unit)) return;
    if (m_state == 0) {
        if (IsBasedAtBase(*unit)) {
            m_state = 2;
        } else {
            OrderRebase(*unit, GetBaseProvince());
            m_state = 1;
        }
    }
    if (m_state == 1 && IsBasedAtBase(*unit)) m_state = 2;
    if (m_state == 2 && m_target) {
        const bool nuke = m_kind->planType == kAirPlanNukeStrike;
        // A conventional mission must not carry a bomb, so loaded divisions are emptied before the
        // order goes out.
        if (!nuke && unit->HasNuke())
            for (const auto& division : unit->m_divisions)
                if (division->HasNuke()) SendNukeEvent(_CVQEVT_UNLOAD_NUKE_, *division);
        OrderMission(*unit, m_target->GetIndex());
        // OrderMission can cancel the plan, as the nuclear strike does when it does not hold the
        // reservation; a cancelled plan must not move to state 3 or schedule another tick.
        if (!IsActive()) return;
        m_state = 3;
    }
    // This also runs in the tick that gave the order, so a strike whose unit has no bomb after
    // loading is cancelled at once. Otherwise the test repeats hourly until the bomb is gone.
    if (m_state == 3 && m_kind->planType == kAirPlanNukeStrike && !unit->HasNuke()) {
        Cancel();
        return;
    }
    ScheduleTickInHours(1, 0);
}

void CAIAirProvinceTargetPlan::OrderMission(CVQUnit& unit, int province) {
    const CProvince* target = GetProvince(province);
    if (!target) return;
    // The roll is made for kByRoll kinds alone; the others fly by day without using up a random
    // number.
    const bool night = m_kind->night == EAirNightRule::kByRoll && RollNightMission(m_kind->mission, unit, *target);
    const CGameDate& now = GetCurrentDate();
    const CGameDate end(now.GetHour(), now.GetDay(), now.GetMonth(), now.GetYear() + kMissionTermYears);
    const int scope = m_kind->planType == kAirPlanNukeStrike ? 0 : 1;
    if (m_kind->planType != kAirSupplyPlan) {
        OrderAirMission(unit, m_kind->mission, province, GetMinMissionStrength(), !night, night, now, end, scope);
        return;
    }
    // Air supply flies by day and, once its mission is sent, also gets the target as an added
    // destination.
    SendAirMission(unit, m_kind->mission, province, GetMinMissionStrength(), true, false, now, end, scope);
    CVQEvent::ProcessRequestNow(
        std::make_unique<CVQUnitMoveAddDestEvent>(unit.GetID(), static_cast<uint16_t>(province), static_cast<uint8_t>(1), now));
}

// ---- The nuclear strike.

int CAINukeStrikePlan::GetPendingStrikes() { return g_pendingNuclearStrikes; }

CAINukeStrikePlan::~CAINukeStrikePlan() {
    // The province holds a raw pointer to the plan, so it must be cleared before the plan goes.
    // The comparison protects a reservation held by another plan.
    if (CProvince* province = GetProvince(m_reserved); province && province->aiNuclearPlan == this)
        province->aiNuclearPlan = nullptr;
    LeavePendingCount();
}

// Reached both when the bomb is loaded and on destruction; the flag makes the second call do
// nothing.
void CAINukeStrikePlan::LeavePendingCount() {
    if (!m_counted) return;
    m_counted = false;
    g_pendingNuclearStrikes = std::max(0, g_pendingNuclearStrikes - 1);
}

// The plan is counted even when another plan already holds the province. It then reserves nothing,
// and OrderMission cancels it.
void CAINukeStrikePlan::ReserveTarget(int provinceId) {
    if (!m_counted) ++g_pendingNuclearStrikes;
    m_counted = true;
    CProvince* province = GetProvince(provinceId);
    if (province && !province->aiNuclearPlan) {
        province->aiNuclearPlan = this;
        m_reserved = provinceId;
    }
}

float CAINukeStrikePlan::ScoreTarget(const CUnitStrength& own, CUnitStrength& hostile, const CProvince& province) {
    // A province reserved by another strike is worth nothing here, while the plan's own
    // reservation does not lower its score.
    if (province.aiNuclearPlan && province.aiNuclearPlan != this) return 0.0f;
    return CAIAirProvinceTargetPlan::ScoreTarget(own, hostile, province);
}

void CAINukeStrikePlan::OrderMission(CVQUnit& unit, int province) {
    const CProvince* target = GetProvince(province);
    if (!target || target->aiNuclearPlan != this) {
        Cancel();
        return;
    }
    if (CDivision* carrier = m_country ? FindNuclearCarrier(unit, *m_country) : nullptr) {
        SendNukeEvent(_CVQEVT_LOAD_NUKE_, *carrier);
        // Once the load event has been sent the plan no longer counts as pending, but its province
        // stays reserved until the plan is destroyed.
        LeavePendingCount();
    }
    const CGameDate& now = GetCurrentDate();
    const CGameDate end(now.GetHour(), now.GetDay(), now.GetMonth(), now.GetYear() + kMissionTermYears);
    OrderAirMission(unit, m_kind->mission, province, GetMinMissionStrength(), true, false, now, end, 0);
}

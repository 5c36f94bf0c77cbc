/*
 * Implements the behaviour shared by AI plans: ties to the king, to an owning plan and to units,
 * plus a military layer that traces each step of a plan's life before passing it on. Plans can
 * nest, and every plan keeps a pointer to the top of its chain, so watched units are kept in one
 * place, the top plan. Requests are listed by the king but point back to the plan, so both killing
 * and destroying a plan must cut that link.
 */
#include "ai/AIPlan.h"

#include "ai/AIKing.h"
#include "military/Unit.h"
#include "world/Province.h"

#include <cstring>

// Indexed by the plan type number, so the order must match it: type 2 gives
// "_CAI_PLAN_LANDATTACK_". A name left out shifts those after it and leaves a null at the end.
const std::array<const char*, kPlanTypeCount> kPlanTypeNames = {
    "_CAI_PLAN_GATHERARMIES_", "_CAI_PLAN_GATHERFLEETS_", "_CAI_PLAN_LANDATTACK_", "_CAI_PLAN_NAVALATTACK_",
    "_CAI_PLAN_MOVEARMY_", "_CAI_PLAN_MOVEFLEET_", "_CAI_PLAN_TRANSPORT_", "_CAI_PLAN_LANDCOMBAT_",
    "_CAI_PLAN_NAVALCOMBAT_", "_CAI_PLAN_CONQUER_", "_CAI_PLAN_DEFEND_", "_CAI_PLAN_NAVALDEFEND_",
    "_CAI_PLAN_BREAKBLOCKADE_", "_CAI_PLAN_BLOCKADE_", "_CAI_PLAN_INVASION_", "_CAI_PLAN_GARRISON_",
    "_CAI_PLAN_DECLARE_WAR_", "_CAI_PLAN_OFFER_VASSALIZATION_", "_CAI_PLAN_CANCEL_VASSALIZATION_",
    "_CAI_PLAN_OFFER_ANNEXATION_", "_CAI_PLAN_EXCHANGE_DISCOVERIES_", "_CAI_PLAN_REFUSE_TRADE_",
    "_CAI_PLAN_ALLOW_TRADE_", "_CAI_PLAN_ASK_FOR_LOAN_", "_CAI_PLAN_ASK_REFUSE_TRADE_",
    "_CAI_PLAN_ASK_OFFER_PEACE_", "_CAI_PLAN_ASK_LEAVE_NATION_", "_CAI_PLAN_ASK_DECLARE_WAR_",
    "_CAI_PLAN_INVITE_ALLIANCE_", "_CAI_PLAN_JOIN_ALLIANCE_", "_CAI_PLAN_LEAVE_ALLIANCE_",
    "_CAI_PLAN_BAN_ALLIANCE_", "_CAI_PLAN_ASK_LEAVE_AREA_", "_CAI_PLAN_ASK_HOLD_AREA_",
    "_CAI_PLAN_SEND_ECONOMIC_AID_", "_CAI_PLAN_OFFER_PEACE_", "_CAI_PLAN_ALLY_AGAINST_",
    "_CAI_PLAN_EXPLORE_SEAZONE_", "_CAI_PLAN_EXPLORE_PROVINCE_", "_CAI_PLAN_GENOCIDE_",
    "_CAI_PLAN_BUILD_BAILIFF_", "_CAI_PLAN_BUILD_CITYRIGHTS_", "_CAI_PLAN_BUILD_COURTHOUSE_",
    "_CAI_PLAN_BUILD_FORTRESS_", "_CAI_PLAN_BUILD_BARRACK_", "_CAI_PLAN_BUILD_SHIPYARD_", "_CAI_PLAN_INSULT_",
    "_CAI_PLAN_CLAIM_THRONE_", "_CAI_PLAN_OFFER_AGREEMENT_", "_CAI_PLAN_CANCEL_AGREEMENT_",
    "_CAI_PLAN_MILITARY_ACCESS_", "_CAI_PLAN_REVOKE_ACCESS_", "_CAI_PLAN_CANCEL_ACCESS_",
    "_CAI_PLAN_GUARANTEE_", "_CAI_PLAN_WARNING_", "_CAI_PLAN_AIR_IDLE_", "_CAI_PLAN_AIR_PEACETIME_REBASE_",
    "_CAI_PLAN_AIR_REORGANIZE_", "_CAI_PLAN_AIR_AIR_SUPREMACY_", "_CAI_PLAN_AIR_INTERDICTION_",
    "_CAI_PLAN_AIR_GROUND_ATTACK_", "_CAI_PLAN_AIR_LOGISTICAL_STRIKE_", "_CAI_PLAN_AIR_RUNWAY_CRATERING_",
    "_CAI_PLAN_AIR_STRATEGIC_STRIKE_", "_CAI_PLAN_AIR_NUKE_STRIKE_", "_CAI_PLAN_AIR_INSTALLATION_STRIKE_",
    "_CAI_PLAN_AIR_NAVAL_STRIKE_", "_CAI_PLAN_AIR_PORT_STRIKE_", "_CAI_PLAN_AIR_BOMB_CONVOYS_",
    "_CAI_PLAN_AIR_AIRBORNE_ASSULT_", "_CAI_PLAN_AIR_AIR_SUPPLY_",
};

// A plan without a king gets a null country. Until an owner is set the plan is its own top, which
// the watch methods test for.
CAIPlan::CAIPlan(CAIKing* king) : CAIAgent(king ? king->GetCountry() : nullptr), m_king(king), m_topPlan(this) {}

CAIPlan::~CAIPlan() {
    // Requests still listed by the king forget the plan; the king drops them when it serves.
    for (CAIRequest*& request : m_openRequests)
        if (request) {
            // The king's list owns the request, so it is detached here and not deleted.
            request->requester = nullptr;
            request = nullptr;
        }
}

// The top is copied from the owner: if A owns B and B owns C, C gets A. An owner that is no plan,
// or null, makes this plan a top again.
void CAIPlan::SetOwner(CAIAgent* owner) {
    CAIPlan* ownerPlan = owner && owner->IsPlan() ? owner->AsPlan() : nullptr;
    m_topPlan = ownerPlan ? ownerPlan->m_topPlan : this;
    CAIAgent::SetOwner(owner);
}

void CAIPlan::Kill() {
    // The king may already be gone, hence the live check. Cancelling also takes the plan out of
    // the king's holder lists.
    if (m_king && IsLiveAgent(m_king)) m_king->CancelRequests(this);
    CAIAgent::Kill();
}

void CAIPlan::Start() {
    m_startDate = GetCurrentDate();
    CAIAgent::Start();
}

const char* CAIPlan::TypeName() const {
    const int type = GetPlanType();
    // A type outside the table falls back to the agent's own name.
    return type >= 0 && type < kPlanTypeCount ? kPlanTypeNames[static_cast<size_t>(type)] : m_name;
}

// Losing a peon cancels the whole plan. The peon is released first, and a plan no longer active
// stops there.
void CAIPlan::OnPeonCancelled(CAIAgent* peon) {
    ReleasePeon(peon);
    if (IsActive()) Cancel();
}

CVQUnit* CAIPlan::AdoptUnit(CVQUnit* unit) {
    if (!unit) return unit;
    if (unit->IsArmy()) return AdoptArmy(unit);
    if (unit->IsFleet()) return AdoptFleet(unit);
    // Whatever is neither army nor fleet is treated as air.
    return AdoptAir(unit);
}

bool CAIPlan::WatchUnit(CVQUnit* unit) {
    return m_topPlan != this ? m_topPlan->WatchUnit(unit) : CAIAgent::WatchUnit(unit);
}
void CAIPlan::UnwatchAllUnits() {
    // Clears the list shared by the whole chain, including units that sibling plans watch. If the
    // top plan is already gone, the plan clears its own list instead.
    if (m_topPlan != this && IsLiveAgent(m_topPlan))
        m_topPlan->UnwatchAllUnits();
    else
        CAIAgent::UnwatchAllUnits();
}
bool CAIPlan::IsWatchingUnit(CVQUnit* unit) const {
    return m_topPlan != this ? m_topPlan->IsWatchingUnit(unit) : CAIAgent::IsWatchingUnit(unit);
}
void CAIPlan::UnwatchUnit(CVQUnit* unit) {
    if (m_topPlan != this)
        m_topPlan->UnwatchUnit(unit);
    else
        CAIAgent::UnwatchUnit(unit);
}
void CAIPlan::AddWatchedUnit(CVQUnit* unit) {
    if (m_topPlan != this)
        m_topPlan->AddWatchedUnit(unit);
    else
        CAIAgent::AddWatchedUnit(unit);
}

// A tie or a null plan gives 0, so two plans of equal priority have none over each other.
float CAIPlan::HasPriorityOver(const CAIPlan* other) const {
    return other && GetPriority() > other->GetPriority() ? 1.0f : 0.0f;
}

namespace {
// Index 0 stands for no target, so plans without one can be traced too.
int TargetName(const CProvince* target) { return target ? target->GetIndex() : 0; }
}  // namespace

void CAIMilitaryPlan::Kill() {
    AITrace("Post Kill for #%d (%s)!", GetID().id, TypeName());
    CAIPlan::Kill();
}

void CAIMilitaryPlan::Start() {
    AITrace("%s has started Plan #%d (%s) for the province %s. (Prio %.2f)", GetCountryId(), GetID().id, TypeName(),
            TargetName(m_target), GetPriority());
    CAIPlan::Start();
}

void CAIMilitaryPlan::Finish() {
    AITrace("%s has finished Plan #%d (%s) for the province %s.", GetCountryId(), GetID().id, TypeName(),
            TargetName(m_target));
    CAIPlan::Finish();
}

void CAIMilitaryPlan::Cancel() {
    AITrace("%s has canceled Plan #%d (%s) for the province %s.", GetCountryId(), GetID().id, TypeName(),
            TargetName(m_target));
    CAIPlan::Cancel();
}

// Makes nothing here: a caller that reaches this base version gets null.
CAIMilitaryPlan* CAIMilitaryPlan::CreateNew(CAIKing*) {
    AITrace("No virtual constructor for %s!", TypeName());
    return nullptr;
}

// The base ignores the area and rates every province 1, so plans rated here tie in
// HasPriorityOver.
void CAIMilitaryPlan::EvaluateTarget(CProvince* province, CVQOwnerArea*) {
    m_target = province;
    m_priority = 1.0f;
}

// The land attack and invasion plans: power wanted and had, the gathering place, the attack
// state, the engagement of the armies, the failure and end tests, and the invasion's target
// rating and route choice. Orders leave through the agent's unit operations.
#include "ai/operations/AttackPlans.h"

#include "ai/AIKing.h"
#include "ai/AIRequest.h"
#include "ai/Preferences.h"
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"
#include "core/Random.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A running invasion counts itself, so four may run together; with a fifth, the next one to tick
// cancels itself.
constexpr int kMaxRunningInvasions = 4;
// Starting best cost of the gathering search; a candidate costing this much or more is never
// taken.
constexpr float kUnreachedCost = 100000.0f;

std::string TargetProvinceName(const CProvince* province) {
    return province ? g_text.Lookup(("PROV" + std::to_string(province->GetIndex())).c_str()) : std::string();
}

// Either side is the rebel country, or the war byte stands without its override.
bool IsHostilePair(const CVQCountry& a, int b) {
    // The rebels are hostile to everyone but themselves, whatever the relation records say.
    if (a.GetIndex() == kRebelCountry || b == kRebelCountry) return a.GetIndex() != b;
    const CVQDipRelation& relation = a.GetRelation(b);
    return relation.war != 0 && relation.warCancel == 0;
}

int EnemyDivisionsIn(const CProvince& province, const CVQCountry* country) {
    return province.GetUnitList().CountEnemyDivisions(country);
}

bool IsWater(const CProvince& province) { return !province.IsLand(); }

}  // namespace

int CountTransportShips(const CVQCountry& country) {
    int ships = 0;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsFleet())
            ships += node->value->CountDivisionsOfType(kDivisionTransport);
    return ships;
}

// ---- The land attack.

CAIMilitaryPlan* CAILandAttackPlan::CreateNew(CAIKing* king) { return new CAILandAttackPlan(king); }

// Power wanted and had must be known before the request, which asks for their difference. The null
// unit makes the gathering province the target itself, and the first tick comes a day later.
void CAILandAttackPlan::Start() {
    CAIMilitaryPlan::Start();
    Subscribe(AIN_PEACE);
    Subscribe(AIN_BATTLE_RESULT);
    UpdateWantedPower();
    UpdatePowerHad();
    RequestMissingPower();
    attackState = 0;
    gatheringProvince = ChooseGatheringProvince(nullptr);
    ScheduleTickInDays(1, 0);
}

void CAILandAttackPlan::Stop() {
    Unsubscribe(AIN_BATTLE_RESULT);
    Unsubscribe(AIN_PEACE);
    CAIMilitaryPlan::Stop();
}

// Power and state are brought up to date before the first chance to engage. State, failure and end
// are then tested again, because engaging may have moved, merged or given away units.
void CAILandAttackPlan::NotifyTick(int /*argument*/) {
    if (!IsActive()) return;
    UpdatePowerHad();
    UpdateAttackState();
    // The next tick is 1 to 5 hours off once engaged and 3 to 9 hours off before that.
    ScheduleTickInHours(engaged ? AIRand() % 5 + 1 : AIRand() % 7 + 3, 0);
    if (IsReadyToAttack()) Engage();
    if (!IsActive()) return;
    UpdateAttackState();
    // A failing attack keeps ticking but asks for no more power, so armies are not fed into a
    // losing fight.
    if (IsFailing()) return;
    if (IsOver()) {
        Finish();
        return;
    }
    UpdateWantedPower();
    UpdatePowerHad();
    RequestMissingPower();
    if (!engaged && IsReadyToAttack()) Engage();
}

// State 0 gathers, state 1 attacks. With 8 power wanted, the attack opens once more than 6 is had
// and either all own armies or more than 6 of their weight stand at the target or the gathering
// province. It falls back to gathering when power drops below 2. The gap between the two limits
// keeps the state from flickering.
void CAILandAttackPlan::UpdateAttackState() {
    if (!gatheringProvince) {
        attackState = 1;
        return;
    }
    if (attackState == 1) {
        if (powerWanted * 0.25f > powerHad) {
            gatheringProvince = ChooseGatheringProvince(nullptr);
            attackState = 0;
        }
        return;
    }
    if (powerHad > powerWanted * 0.75f) {
        float there = 0.0f;
        // Stays true when the plan has no live army of its own, so power held by its peons can
        // open the attack by itself.
        bool all = true;
        ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
            const int at = unit->GetLocation();
            if ((m_target && at == m_target->GetIndex()) || at == gatheringProvince->GetIndex())
                there += unit->GetUnitWeight();
            else
                all = false;
        });
        if (all || there > powerWanted * 0.75f) attackState = 1;
    }
}

// One more than the defenders: three enemy divisions ask for 4, and an empty province still asks
// for 1.
float CAILandAttackPlan::ComputeWantedPower() {
    return m_target ? static_cast<float>(EnemyDivisionsIn(*m_target, m_country) + 1) : 1.0f;
}

float CAILandAttackPlan::CountOwnDivisions() {
    int count = 0;
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) { count += DivisionsOf(*unit); });
    return static_cast<float>(count);
}

// Armies held by peons count as well; without them the plan would ask again for power it has
// already passed on. A peon may have no army list.
float CAILandAttackPlan::UpdatePowerHad() {
    float had = CountOwnDivisions();
    for (auto* node = GetPeons().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value)
            if (CVQUnitList* armies = node->value->GetArmyList()) ForEachLiveEntry(*armies, [&](CVQUnit* unit) {
                had += static_cast<float>(DivisionsOf(*unit));
            });
    powerHad = had;
    return had;
}

float CAILandAttackPlan::UpdateWantedPower() {
    powerWanted = ComputeWantedPower();
    AITrace("%s plan #%d wants %.f power", m_country ? m_country->GetName() : "", GetID().id, powerWanted);
    return powerWanted;
}

// Gathering needs no rest. In state 1 a single division below 98 percent of its maximum
// organisation, such as 48 of 50, holds back the whole attack. With no armies the answer is yes.
bool CAILandAttackPlan::IsReadyToAttack() {
    if (attackState == 0) return true;
    bool ready = true;
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
        if (!unit->IsArmy()) return;
        for (const auto& division : unit->m_divisions)
            if (division->m_organisation < 0.98f * division->m_maxOrganisation) ready = false;
    });
    return ready;
}

// There is still work while the country's own province is under another's control, or while an
// enemy unit stands in a target the country can use. Anything else, including a missing target,
// counts as over.
bool CAILandAttackPlan::IsOver() {
    if (!m_target || !m_country) return true;
    const int self = m_country->GetIndex();
    if (m_target->GetOwnerId() == self && m_target->GetControllerId() != self) return false;
    if (m_country->CanUseProvince(m_target) && m_target->HasEnemyUnit(self)) return false;
    return true;
}

bool CAILandAttackPlan::ShouldRetarget(CProvince* province) {
    // The draw comes last, so a random number is used only for a province that could really be the
    // next target.
    return province && province->IsLand() && m_country && m_country->CanUseProvince(province) && AIRand() % 100 < 40;
}

// Sends idle armies to the gathering province in state 0 and to the target in state 1. Units that
// are moving, fighting or already at either place are left alone.
void CAILandAttackPlan::Engage() {
    engaged = true;
    AITrace("%s #%d (%s) engages in battle!", TypeName(), GetID().id, m_country ? m_country->GetName() : "");
    CProvince* destination = attackState == 0 && gatheringProvince ? gatheringProvince : m_target;
    if (!destination) return;
    // Merging comes first, so that armies standing together get one order instead of several.
    if (!m_armies.IsEmpty()) MergeUnitsAt(m_armies.GetHead(), &m_armies);
    for (CVQUnit* unit : LiveEntries(m_armies)) {
        // Merging or earlier orders in this loop may have ended a unit, so each one is checked
        // before it is used.
        if (!CVQUnit::IsLiveUnit(unit) || unit->HasPath() || unit->IsInCombat()) continue;
        const int at = unit->GetLocation();
        if ((m_target && at == m_target->GetIndex()) || at == destination->GetIndex()) continue;
        const int result = MoveUnit(unit, destination->GetIndex(), 0);
        // Results 2 and 3 mean that the move was not accepted; the unit goes back to the king, who
        // can use it elsewhere.
        if (result == 2 || result == 3) GiveUnitToKing(GetKing(), unit);
    }
}

void CAILandAttackPlan::RequestOneArmy(CVQUnit* /*unit*/) {
    if (CAIKing* king = GetKing()) king->RequestArmy(this, 1.0f, m_target, 0);
}

// Keeps a single army request open and adjusts its amount instead of adding another. An open
// request drops to 0 once the gap is 1 or less, while a first request is made for any gap above 0.
void CAILandAttackPlan::RequestMissingPower() {
    if (!IsActive()) return;
    const float missing = powerWanted - powerHad;
    if (CAIRequest* open = RequestSlot(kRequestArmy)) {
        open->SetAmount(missing > 1.0f ? missing : 0.0f);
    } else if (missing > 0.0f) {
        if (CAIKing* king = GetKing()) king->RequestArmy(this, missing, m_target, 0);
    }
    if (missing > 0.0f && m_country) {
        // Units that are neither in this plan's armies nor watched. With 10 units, 4 armies and 6
        // watched none is spare, so the watched ones are let go to become available for the
        // request.
        const int spare = m_country->GetUnitList().GetCount() - m_armies.GetCount() - GetWatchedUnits().GetCount();
        if (spare < 1) GetTopPlan()->UnwatchAllUnits();
    }
}

// An army is turned away as surplus only when the plan already has more than it wants and would
// pass one and a half times that. With 4 wanted and 5 had, a unit of 2 divisions makes 7 and is
// refused, while a unit of 1 makes 6 and may join.
bool CAILandAttackPlan::ReceiveArmy(CVQUnit* unit) {
    if (!unit) return false;
    const float with = powerHad + static_cast<float>(DivisionsOf(*unit));
    if (powerHad > powerWanted && with > 1.5f * powerWanted) {
        WatchUnit(unit);
        return false;
    }
    CProvince* destination = attackState == 0 && gatheringProvince ? gatheringProvince : m_target;
    const int result = destination ? MoveUnitSafe(unit, destination->GetIndex()) : 2;
    // The unit joins only after its move was accepted, so the plan does not count power that
    // cannot reach it.
    if (result == 0 || result == 1) {
        TakeUnit(unit);
        return true;
    }
    WatchUnit(unit);
    return false;
}

void CAILandAttackPlan::ReleaseArmy(CVQUnit* unit) {
    m_armies.Remove(unit);
    // A replacement is requested only while the plan is running; a plan that is ending also lets
    // go of its armies and must not ask for new ones.
    if (IsActive() && !IsFinished() && !IsCancelled()) {
        UpdatePowerHad();
        RequestMissingPower();
    }
}

// Acts on a unit whose previous province is the target, once the target needs no more work. If the
// province it now stands in passes ShouldRetarget, that becomes the new target and the attack
// carries on; otherwise the plan finishes.
void CAILandAttackPlan::OnArmyEntered(CVQUnit* unit) {
    if (!unit || !m_target || unit->m_prevprov != m_target->GetIndex() || !IsOver()) return;
    engaged = false;
    CProvince* here = unit->GetProvince();
    if (here && unit->GetLocation() != 0 && ShouldRetarget(here)) {
        m_target = here;
        Engage();
    } else {
        Finish();
    }
}

void CAILandAttackPlan::OnArmyCombatStarted(CVQUnit* unit) {
    if (!unit) return;
    if (IsOver()) {
        Finish();
    } else if (m_target && unit->GetLocation() == m_target->GetIndex()) {
        if (!engaged) Engage();
    } else {
        // A fight away from the target does not serve this plan, so the unit is handed over and
        // its power is requested anew.
        GiveUnitToKing(GetKing(), unit);
        UpdatePowerHad();
        RequestMissingPower();
    }
}

void CAILandAttackPlan::OnProvinceControlChanged(CVQCountry* /*country*/, CProvince* province) {
    // A change of control ends the plan only when the country can no longer use the target; a
    // target taken by the country itself is left to IsOver.
    if (province && province == m_target && m_country && !m_country->CanUseProvince(province) && IsActive()) Cancel();
}

void CAILandAttackPlan::OnPeace(CVQCountry* country, CVQCountry* other) {
    if ((country == m_country || other == m_country) && IsActive() && IsOver()) Finish();
}

// Compares the two sides of the running battle. The attack fails when the share of weak divisions
// on its own side is more than 0.33 above the enemy's, or when its score is less than half the
// enemy's.
bool CAILandAttackPlan::IsFailing() const {
    if (!m_target || !m_country) return false;
    const int self = m_country->GetIndex();
    bool besideFriend = false;
    for (int i = 0; i < m_target->GetNeighbourCount(); ++i) {
        const CProvince* n = GetProvince(m_target->GetNeighbourId(i));
        if (!n || !n->IsLand() || !n->GetController()) continue;
        const int c = n->GetControllerId();
        const CVQDipRelation& relation = m_country->GetRelation(c);
        if (c == self || relation.allied || relation.sameSide) besideFriend = true;
    }
    // An attack with no friendly-held land beside the target, such as a landing from the sea, is
    // never judged failing.
    if (!besideFriend) return false;
    struct SSide {
        int total = 0, weak = 0;
        float score = 0.0f;
    };
    auto count = [](SSide& side, const CVQUnit& unit) {
        for (const auto& d : unit.m_divisions) {
            const float organisation = d->m_organisation - d->m_pendingOrganisationLoss;
            // Weak means that pending losses take at least three quarters of the organisation, or
            // that strength is 15 or less. Organisation 40 with a pending loss of 30 leaves 10,
            // which is a quarter and so counts as weak.
            const bool weak = d->m_organisation * 0.25f >= organisation || d->m_strength <= 15.0f;
            ++side.total;
            side.weak += weak ? 1 : 0;
            // Strength 80 and organisation 40, with pending losses of 10 and 30, score 70 * 10 *
            // 0.01 = 7.
            side.score += (d->m_strength - d->m_pendingStrengthLoss) * organisation * 0.01f;
        }
    };
    SSide own, enemy;
    // Own armies in combat count wherever they stand, since attackers may fight from a
    // neighbouring province; the enemy is counted in the target alone.
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
        if (unit->IsInCombat()) count(own, *unit);
    });
    ForEachLiveEntry(m_target->GetUnitList(), [&](CVQUnit* unit) {
        const CVQCountry* owner = ::GetCountry(unit->m_owner);
        if (unit->IsInCombat() && owner && owner->GetRelation(self).war != 0) count(enemy, *unit);
    });
    // With either side absent there is no battle to judge, and the shares below would divide by
    // zero.
    if (own.total <= 0 || enemy.total <= 0) return false;
    const float ownWeak = static_cast<float>(own.weak) / static_cast<float>(own.total);
    const float enemyWeak = static_cast<float>(enemy.weak) / static_cast<float>(enemy.total);
    if (ownWeak > enemyWeak + 0.33f) return true;
    return enemy.score > 0.0f ? own.score / enemy.score < 0.5f : false;
}

int CAILandAttackPlan::ShouldCallOffAttack(CVQCombat* /*battle*/) { return IsFailing() ? 1 : 0; }

// Picks the province from which gathering distances are measured: that of the offered unit or of
// an army the plan already has. The unit has a lead of 1000, so an army wins only when it is more
// than 1000 nearer the target. A unit at 1500 costs 10499 and an army at 400 costs 10399, so the
// army's province is taken.
CProvince* CAILandAttackPlan::ChooseReference(CVQUnit* unit) const {
    CProvince* reference = nullptr;
    float best = 0.0f;
    auto offer = [&](CProvince* province, float base) {
        if (!province || !m_target) return;
        const float cost = std::trunc(base - 1.0f / 10.0f) + ProvinceDistance(m_target->GetIndex(), province->GetIndex());
        if (!reference || cost < best) reference = province, best = cost;
    };
    if (unit) offer(unit->GetProvince(), 9000.0f);
    ForEachLiveEntry(m_armies, [&](CVQUnit* army) { offer(army->GetProvince(), 10000.0f); });
    return reference;
}

// Finds the candidate with the lowest base cost plus the detour from the reference through it to
// the target. The reference is returned when no candidate qualifies. Both the reference and the
// target must exist.
CProvince* CAILandAttackPlan::CheapestGathering(CProvince* reference, const std::vector<CProvince*>& candidates) const {
    CProvince* chosen = reference;
    float best = kUnreachedCost;
    const CVQOwnerArea* targetArea = m_target->GetArea();
    for (CProvince* candidate : candidates) {
        // The tests run from loosest to closest, and the last one that holds sets the base. A
        // candidate next to the target with legs of 300 and 200 costs 4000 + 2500 + 500 = 7000,
        // while one in an unconnected area starts at 12500.
        float base = 10000.0f;
        if (targetArea && candidate->GetArea() && candidate->GetArea()->IsNeighbor(targetArea)) base = 5000.0f;
        if (targetArea && candidate->GetArea() == targetArea) base = 4500.0f;
        if (candidate->FindNeighbour(m_target->GetIndex())) base = 4000.0f;
        const float cost = base + 2500.0f + ProvinceDistance(reference->GetIndex(), candidate->GetIndex()) +
                           ProvinceDistance(candidate->GetIndex(), m_target->GetIndex());
        if (cost < best) chosen = candidate, best = cost;
    }
    return chosen;
}

// Without a unit there is nothing to measure from, so the target itself is returned. Otherwise the
// provinces controlled by the country or its allies compete.
CProvince* CAILandAttackPlan::ChooseGatheringProvince(CVQUnit* unit) {
    if (!unit || !m_target || !m_country) return m_target;
    CProvince* reference = ChooseReference(unit);
    if (!reference) return m_target;
    std::vector<CProvince*> candidates;
    for (int id = 1; id < g_provinceCount; ++id) {
        CProvince* p = GetProvince(id);
        const CVQCountry* holder = p ? p->GetController() : nullptr;
        if (holder && (holder == m_country || m_country->IsAlliedWith(holder->GetIndex()))) candidates.push_back(p);
    }
    return CheapestGathering(reference, candidates);
}

void CAILandAttackPlan::EvaluateTarget(CProvince* province, CVQOwnerArea* area) {
    // Set before the tests because IsOver reads it; the target stays set even when the priority is
    // -1.
    m_target = province;
    if (!province || !m_country || province->IsSea() || (area && province->GetArea() != area) || IsOver()) {
        SetPriority(-1.0f);
        return;
    }
    const int self = m_country->GetIndex();
    float s = 6.0f - province->GetBuilding(kBuildingTypeLandFort).currentSize;
    const CVQCountry* owner = province->GetOwner();
    if (owner && owner->capital == province->GetIndex()) s *= 2.0f;
    if (province->GetOwnerId() == self && owner) {
        s *= 2.0f;
    } else if (province->GetControllerId() == self && province->GetController()) {
        s *= 1.5f;
    } else {
        // One neighbour both owned and controlled by the country is enough, and the break keeps
        // the factor from being applied twice.
        for (int i = 0; i < province->GetNeighbourCount(); ++i) {
            const SNeighbour& link = province->GetNeighbour(i);
            const CProvince* n = GetProvince(link.id);
            if (n && link.kind != kAdjacencyImpassable && n->GetOwnerId() == self && n->GetControllerId() == self &&
                n->GetController()) {
                s *= 2.5f;
                break;
            }
        }
    }
    if (m_country->IsNationalProvince(province->GetIndex())) s *= 5.0f;
    // Scales by 1/30 in all, so a raw 30 becomes 1.
    s = s * 0.25f / 3.0f * 0.5f / 1.25f;
    const CProvince* home = GetProvince(m_country->GetCapitalProvince());
    if (home && home->GetArea() && province->GetArea() == home->GetArea()) s *= 1.1f;
    if (province->GetControllerId() == self && province->GetController()) {
        s = s * 2.5f * 0.5f;
    } else {
        s *= 0.5f;
        // Puts own land held by others far above the rest. With a fort of 2 and no other bonus but
        // ownership, 4 becomes 8, then 0.267, then 0.133, and ends at 100.53 before the final 20.
        if (province->GetOwnerId() == self && owner) s = s * 4.0f + 100.0f;
    }
    // A large fort can make the score negative; the floor keeps a valid target at 20 or more,
    // clear of the -1 that marks a rejected one.
    SetPriority(std::max(0.0f, s) + 20.0f);
}

// ---- The invasion.

CAIMilitaryPlan* CAIInvasionPlan::CreateNew(CAIKing* king) { return new CAIInvasionPlan(king); }

// The invasion is entered in the king's count before the attack starts. The flag records that, so
// Stop takes it out exactly once even if called again.
void CAIInvasionPlan::Start() {
    if (CAIKing* king = GetKing()) ++king->runningInvasions;
    m_counted = true;
    subPlanCancelled = false;
    CAILandAttackPlan::Start();
}

void CAIInvasionPlan::Stop() {
    if (m_counted) {
        if (CAIKing* king = GetKing()) --king->runningInvasions;
        m_counted = false;
    }
    CAILandAttackPlan::Stop();
}

void CAIInvasionPlan::Finish() {
    AITrace("INVASION: plans for %s have finished.", TargetProvinceName(m_target));
    CAILandAttackPlan::Finish();
}

void CAIInvasionPlan::Cancel() {
    AITrace("INVASION: plans for %s have cancelled.", TargetProvinceName(m_target));
    CAILandAttackPlan::Cancel();
}

void CAIInvasionPlan::OnPeonCancelled(CAIAgent* peon) {
    ReleasePeon(peon);
    // The cancellation is only noted here; CheckStillWorthwhile acts on it at the next tick, not
    // inside the peon's own callback.
    subPlanCancelled = true;
}

// Returns false when it has finished or cancelled the plan, and the caller must then stop. The
// country must not be null.
bool CAIInvasionPlan::CheckStillWorthwhile() {
    UpdatePowerHad();
    AITrace("INVASION-UPDATE: %s for %s has %.f power and wants %.f power.  (%d)", m_country->GetName(),
            TargetProvinceName(m_target), powerHad, powerWanted, GetPeons().GetCount());
    // Success is tested before the reasons to cancel, so a target already taken finishes the plan
    // even if a sub-plan was cancelled.
    if (m_target && m_target->GetController() == m_country) {
        Finish();
        return false;
    }
    bool cancel = subPlanCancelled;
    int land = 0;
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
        if (unit->IsArmy()) land += DivisionsOf(*unit);
    });
    // Allows one land division per transport: five divisions with four transports cancel the
    // invasion.
    cancel = cancel || land > CountTransportShips(*m_country);
    CAIKing* king = GetKing();
    const bool ignore = m_country->ai && m_country->ai->invasion.ignore;
    // More than one front starting in the capital's area calls the invasion off, unless the
    // country's preferences say to ignore this.
    if (!cancel && !ignore && king) {
        const CProvince* home = GetProvince(m_country->GetCapitalProvince());
        int fronts = 0;
        for (CFront* front : king->GetFronts())
            if (home && front->GetFirstArea() == home->GetArea()) ++fronts;
        cancel = fronts > 1;
    }
    cancel = cancel || (king && king->runningInvasions > kMaxRunningInvasions);
    if (cancel) {
        Cancel();
        return false;
    }
    return true;
}

void CAIInvasionPlan::NotifyTick(int argument) {
    if (!IsActive() || !m_country) return;
    if (!CheckStillWorthwhile()) return;
    CAILandAttackPlan::NotifyTick(argument);
}

// Unlike the land attack, this takes an army without a surplus test and before it moves, and keeps
// it whatever the travel result. A retreating unit is refused.
bool CAIInvasionPlan::ReceiveArmy(CVQUnit* unit) {
    if (!unit || unit->m_retreating) return false;
    if (m_target && unit->GetLocation() == m_target->GetIndex()) {
        TakeUnit(unit);
        return true;
    }
    // The first army decides where to gather. This must come before TakeUnit, after which the army
    // list would no longer be empty.
    if (m_armies.IsEmpty() && GetPeons().IsEmpty()) gatheringProvince = ChooseGatheringProvince(unit);
    TakeUnit(unit);
    MergeUnitsAt(unit, &m_armies);
    // Merging may have absorbed the unit into another, in which case there is nothing left to
    // order.
    if (!CVQUnit::IsLiveUnit(unit)) return true;
    CProvince* destination = m_target;
    if (attackState == 0 && gatheringProvince && unit->GetLocation() != gatheringProvince->GetIndex())
        destination = gatheringProvince;
    if (!destination) return true;
    AITrace("AIInvasion: %s -------> %s(%d)  (With Unit '%s'#%d in %s)", m_country->GetName(), TargetProvinceName(m_target),
            m_target ? m_target->GetIndex() : 0, unit->GetName(), unit->GetID().id, TargetProvinceName(unit->GetProvince()));
    Travel(unit, destination->GetIndex());
    return true;
}

int CAIInvasionPlan::MoveUnit(CVQUnit* unit, int destination, int dropSteps) {
    if (!unit || !unit->IsArmy()) return CAILandAttackPlan::MoveUnit(unit, destination, dropSteps);
    return Travel(unit, destination);
}

// The sea is needed when no safe land path exists, when the path has low infrastructure, or when
// it crosses a province owned by a country that is neither allied nor on the same side. Own and
// ownerless provinces do not count against the path.
bool CAIInvasionPlan::NeedsSeaTransport(CVQUnit* unit, int destination) {
    CVQSafeLandPath path;
    if (!path.Find(unit, unit->GetLocation(), destination) || path.HasLowInfrastructure()) return true;
    const int self = m_country->GetIndex();
    for (int id : path.GetPath()) {
        const CProvince* p = GetProvince(id);
        const int owner = p ? p->GetOwnerId() : 0;
        if (!p || !p->GetOwner() || owner == self) continue;
        const CVQDipRelation& relation = m_country->GetRelation(owner);
        if (!relation.sameSide && !relation.allied) return true;
    }
    return false;
}

// Chooses between land and sea. The path test is skipped when the goal lies in the capital's area,
// or when the unit stands in no province or in one without infrastructure. Land is then tried at
// once, and any result but 0 falls back to the sea.
int CAIInvasionPlan::Travel(CVQUnit* unit, int destination) {
    const CProvince* home = GetProvince(m_country->GetCapitalProvince());
    const CProvince* goal = GetProvince(destination);
    const CProvince* at = unit->GetProvince();
    const bool simple = (home && goal && goal->GetArea() && goal->GetArea() == home->GetArea()) || !at ||
                        !HasInfrastructure(*at);
    if (!simple && NeedsSeaTransport(unit, destination)) return MoveUnitBySea(unit, destination);
    const int result = MoveUnitSafe(unit, destination);
    return result == 0 ? result : MoveUnitBySea(unit, destination);
}

// Say the target holds 2 enemy divisions, its neighbours 4, and its area has more than three
// provinces: 3 + 4 + 2 = 9, already above the minimum of 6. With 10 transports the cap is 660 /
// 100 = 6, so 6 is wanted.
float CAIInvasionPlan::UpdateWantedPower() {
    float wanted = 1.0f;
    if (m_target) {
        wanted = static_cast<float>(EnemyDivisionsIn(*m_target, m_country) + 1);
        const CVQOwnerArea* area = m_target->GetArea();
        if (area && area->GetProvinceCount() > 1) {
            for (int i = 0; i < m_target->GetNeighbourCount(); ++i) {
                const CProvince* n = GetProvince(m_target->GetNeighbourId(i));
                // Only neighbours of the target's own kind count, so fleets in the sea off a land
                // target do not raise the demand.
                if (n && IsWater(*n) == IsWater(*m_target)) wanted += static_cast<float>(EnemyDivisionsIn(*n, m_country));
            }
            if (area->GetProvinceCount() > 3) wanted = std::max(wanted + 2.0f, 6.0f);
        }
    }
    // The cap is 66 percent of the transports, rounded down, which keeps the demand below the one
    // division per transport that CheckStillWorthwhile allows. The next line still asks for at
    // least 1 when there are no ships.
    wanted = std::min(wanted, static_cast<float>(CountTransportShips(*m_country) * 66 / 100));
    powerWanted = std::max(wanted, 1.0f);
    AITrace("%s plan #%d wants %.f power", m_country->GetName(), GetID().id, powerWanted);
    return powerWanted;
}

// Never over while the target's controller is hostile. After that the landing must be secure: the
// balance of divisions in and around it must exceed 2, or just 0 on an island.
bool CAIInvasionPlan::IsOver() {
    if (!m_target || !m_target->GetController()) return true;
    const int self = m_country->GetIndex();
    const int controller = m_target->GetControllerId();
    if (controller != self) {
        if (controller == kRebelCountry || self == kRebelCountry) return false;
        const CVQDipRelation& relation = m_target->GetController()->GetRelation(self);
        if (relation.war != 0 && relation.warCancel == 0) return false;
    }
    auto weigh = [&](const CProvince& p) {
        int balance = 0;
        ForEachLiveEntry(p.GetUnitList(), [&](CVQUnit* unit) {
            const bool hostile = unit->m_owner != self && IsHostilePair(*m_country, unit->m_owner);
            // Every division that is not hostile counts in favour, not just the country's own.
            balance += hostile ? -DivisionsOf(*unit) : DivisionsOf(*unit);
        });
        return balance;
    };
    int balance = weigh(*m_target);
    for (int i = 0; i < m_target->GetNeighbourCount(); ++i) {
        const CProvince* n = GetProvince(m_target->GetNeighbourId(i));
        if (!n || !n->IsLand() || !n->GetController() || !m_country->IsAtWarWith(n->GetControllerId())) continue;
        // An adjoining land province of a country at war costs 3 even when empty. Eight divisions
        // in the target beside one such province with 2 defenders give 8 - 3 - 2 = 3, which is
        // enough; seven give 2, which is not.
        balance -= 3;
        balance += weigh(*n);
    }
    return (m_target->IsIsland() && balance > 0) || balance > 2;
}

// Rejects with -1 a target that is inland, already controlled by the country or without a beach.
// The rest are scored from the country's invasion preferences, or from default ones when it has
// none.
void CAIInvasionPlan::EvaluateTarget(CProvince* province, CVQOwnerArea* /*area*/) {
    m_target = province;
    if (!province || !m_country || !province->IsCoastal() || province->GetController() == m_country ||
        province->beach == 0) {
        SetPriority(-1.0f);
        return;
    }
    const CVQInvasionPrefs defaults;
    const CVQInvasionPrefs& prefs = m_country->ai ? m_country->ai->invasion : defaults;
    // A random weight that would give no modulus draws from 1.
    const int modulus = std::max(1, static_cast<int>(prefs.random * 5.0f + 1.0f));
    float score = static_cast<float>(AIRand() % modulus) + prefs.base * 500.0f;
    score -= prefs.coastal * province->GetCoastalFortSize();
    score += prefs.beach * 3.0f * static_cast<float>(province->beach);
    score -= prefs.distance * 2.0f * ProvinceDistance(province->GetIndex(), m_country->GetCapitalProvince());
    const CVQCountry* controller = province->GetController();
    if (controller && controller->controlledprovinces.size() < 2) score += prefs.pocket;
    if (province->IsIsland()) score += prefs.island;
    // The halving is done in whole numbers: 5 defenders count as 2 and a single one as none. The
    // neighbours' total is divided by 5 below in the same way, so 4 divisions around the target
    // cost nothing.
    score -= prefs.enemy * static_cast<float>(EnemyDivisionsIn(*province, m_country) / 2);
    int around = 0;
    for (int i = 0; i < province->GetNeighbourCount(); ++i) {
        const CProvince* n = GetProvince(province->GetNeighbourId(i));
        if (n && n->IsLand()) around += EnemyDivisionsIn(*n, m_country);
    }
    score -= prefs.adjacentenemy * static_cast<float>(around / 5);
    score += static_cast<float>(prefs.GetTargetValue(province->GetIndex()));
    if (score < 0.0f) {
        SetPriority(-1.0f);
        return;
    }
    CAIKing* king = GetKing();
    // An accepted target gets at least 135, and 100 more while the king has fewer than three
    // fronts: a score of 40 becomes 175 or 275.
    SetPriority(score + 135.0f + (king && king->GetFronts().size() < 3 ? 100.0f : 0.0f));
}

// Limits the choice to ports in the reference's own area, so that gathered armies can embark
// there. With no area or no port the list stays empty and CheapestGathering returns the reference
// itself.
CProvince* CAIInvasionPlan::ChooseGatheringProvince(CVQUnit* unit) {
    if (!unit || !m_target) return m_target;
    CProvince* reference = ChooseReference(unit);
    if (!reference) return m_target;
    std::vector<CProvince*> ports;
    if (CVQOwnerArea* area = reference->GetArea())
        for (auto* node = area->GetProvinces().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->HasPort()) ports.push_back(node->value);
    CProvince* chosen = CheapestGathering(reference, ports);
    AITrace("%s will attack %s (gathering in %s)", m_country ? m_country->GetName() : "", TargetProvinceName(m_target),
            TargetProvinceName(chosen));
    return chosen;
}

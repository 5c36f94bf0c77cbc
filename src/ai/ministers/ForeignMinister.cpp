// The foreign minister's tick: the espionage step, then the diplomatic step - the planners that
// score every other country for the actions the minister knows, the wars the king prepared, the
// liberations and puppet releases - and the performing of the best action of the tick.
#include "ai/ministers/AIForeignMinister.h"

#include "ai/AIKing.h"
#include "ai/ministers/ForeignTerms.h"
#include "ai/operations/GarrisonMinister.h"
#include "core/GameDate.h"
#include "core/Random.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/TradeDeal.h"
#include "country/diplomacy/WarDesirePass.h"
#include "rules/CountryCreation.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace foreign_terms;

namespace {

// Diplomatic action types the minister chooses.
constexpr int kOfferAlliance = 1;
constexpr int kBringToAlliance = 2;
constexpr int kJoinAlliance = 3;
constexpr int kLeaveAlliance = 4;
constexpr int kInfluence = 6;
constexpr int kMilitaryAccess = 8;
constexpr int kGuarantee = 14;
constexpr int kAnnex = 15;
constexpr int kDemandTerritory = 17;
constexpr int kTechDeal = 18;
constexpr int kCancelNonAggression = 20;
constexpr int kReleasePuppet = 25;

// The last id the planners look at (the rebels are left out).
constexpr int kLastTarget = 442;
// A human-played target is approached only this many days after the waiting period ends.
constexpr int kHumanWaitDays = 44;
constexpr int kClaimCheckDays = 182;
constexpr int kGuaranteeMonths = 60;
constexpr float kPerformThreshold = 50.0f;
constexpr float kCancelPactScore = 1e13f;
constexpr float kLeaveForPuppetScore = 1e10f;
constexpr float kAnnexScore = 10000.0f;
constexpr float kKeptPreparationWeight = 1000.0f;

bool ListsCountry(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

float RateTerritorialDemand(CVQAI& own, const CAIForeignMinister& minister, int i) {
    const CVQCountry& other = *::GetCountry(i);
    if (own.GetRelation(i).war) return -1.0f;
    if (!minister.claimedProvinceOwners.Contains(i) || !own.ai || !ListsCountry(own.ai->demand_claims, i)) return -1.0f;
    const float g = static_cast<float>(AIRand() % 75 + 50) - 0.25f * Relation(own, i);
    const float theirs = other.SumFriendlyStrength(true, 0);
    const float ratio = theirs > 0.0f ? own.SumFriendlyStrength(false, 0) / theirs : 3.0f;
    float t = std::min(3.0f, ratio) * g;
    if (other.alliance) {
        t -= 25.0f;
        if (other.alliance == own.alliance) t -= 200.0f;
    }
    const float score = 10.0f * static_cast<float>(GovernmentDistance(own, other)) + t;
    return Borders(own, i) ? score : score - 300.0f;
}

float RateLeavingAlliance(const CVQAI& own, int i) {
    const CVQCountry& other = *::GetCountry(i);
    if (!own.alliance || other.alliance != own.alliance || own.GetWarSummary()) return -1.0f;
    const int o = other.overlord;
    if (o == own.GetIndex()) return -1.0f;
    // A member that is the puppet of an outsider brings the outsider's quarrels along.
    if (o != 0 && !own.alliance->IsMember(o)) return kLeaveForPuppetScore;
    return 10.0f * static_cast<float>(GovernmentDistance(own, other)) + static_cast<float>(AIRand() % 10) - 20.0f -
           0.25f * Relation(own, i);
}

// The alliance ties of both planners; only the peace-time planner looks at the alliance state,
// and then considers leaving the alliance instead.
void ConsiderAllianceTies(CAIForeignMinister& minister, CVQAI& own, int i, bool peaceTime) {
    const CVQCountry& other = *::GetCountry(i);
    CVQAlliance* mine = own.alliance;
    CVQAlliance* theirs = other.alliance;
    if (peaceTime && own.GetRelation(i).allied) {
        if (own.CanLeaveAlliance(mine)) minister.ConsiderAction(kLeaveAlliance, i, RateLeavingAlliance(own, i));
        return;
    }
    if (mine && !theirs) {
        if (mine->GetLeader() == own.GetIndex() && own.CanOfferAlliance(i) && own.CanInviteToAlliance(mine, i))
            minister.ConsiderAction(kBringToAlliance, i, minister.RateAlliance(i));
    } else if (!mine && !theirs) {
        if (own.CanOfferAlliance(i)) minister.ConsiderAction(kOfferAlliance, i, minister.RateAlliance(i));
    } else if (!mine && theirs) {
        if (theirs->GetLeader() == i && own.CanJoinAlliance(theirs))
            minister.ConsiderAction(kJoinAlliance, i, minister.RateAlliance(i));
    }
}

// The war rating of a country war may be declared on; a rating below 0 takes a weakly prepared
// war off the king's list.
void RateForWar(CAIForeignMinister& minister, CAIKing* king, int i) {
    const float r = minister.RateWarTarget(i);
    if (!(r < 0.0f) || !king || !king->IsWarPreparationTarget(i)) return;
    if (!(king->GetWarPreparationWeight(i) < kKeptPreparationWeight)) return;
    king->RemoveWarPreparation(i);
    if (minister.warCandidate == i) minister.warCandidate = 0, minister.warCandidateRating = 0.0f;
}

int MonthsSinceHours(int32_t hours) {
    CGameDate elapsed;
    elapsed.SetFromHours(static_cast<int64_t>(GetCurrentDate().GetTotalHours()) - hours);
    return elapsed.GetYear() * 12 + elapsed.GetMonth();
}

// A pact with a country that makes war on one the country guaranteed recently goes first. The
// pact is the relation's non-aggression flag: the war-suspension flag is never set by any rule,
// and the cancellation needs a pact to cancel.
void ConsiderCancellingPact(CAIForeignMinister& minister, const CVQAI& own, int i) {
    if (!own.GetRelation(i).nonAggression || minister.bestActionScore >= kCancelPactScore) return;
    const CVQCountry& other = *::GetCountry(i);
    for (int j = 1; j <= kLastTarget; ++j) {
        if (j == i) continue;
        const CVQDipRelation& fight = other.GetRelation(j);
        if (!fight.war || fight.warCancel) continue;
        if (MonthsSinceHours(own.GetRelation(j).guaranteed.GetTotalHours()) >= kGuaranteeMonths) continue;
        minister.bestActionType = kCancelNonAggression;
        minister.bestActionParameter = 0;
        minister.bestActionTarget = i;
        minister.bestActionScore = kCancelPactScore;
        minister.bestActionCost = static_cast<float>(own.GetDiplomacy().GetActionCost(kCancelNonAggression, 0, i));
        return;
    }
}

// A planner's walk over its targets: the enemy sides of every country's wars are read once for
// the walk and dropped at its end.
class CPlannerWalk {
public:
    explicit CPlannerWalk(CAIForeignMinister& minister) : m_minister(minister) { minister.walkEnemySides = &m_sides; }
    ~CPlannerWalk() { m_minister.walkEnemySides = nullptr; }
    CPlannerWalk(const CPlannerWalk&) = delete;
    CPlannerWalk& operator=(const CPlannerWalk&) = delete;

private:
    CAIForeignMinister& m_minister;
    CAIForeignMinister::SEnemySides m_sides;
};

void UpdateWarPreparation(CAIForeignMinister& minister, CAIKing* king) {
    if (king && minister.warCandidate != 0 && king->GetWarPreparationTargets().empty())
        king->SetWarPreparation(minister.warCandidate, minister.warCandidateRating);
}

}  // namespace

CAIForeignMinister::CAIForeignMinister(CAIKing* king)
    : CAIMinister(king ? king->GetCountry() : nullptr, king), preparedTradeDeal(std::make_unique<CTradeDeal>()) {}

CAIForeignMinister::~CAIForeignMinister() = default;

void CAIForeignMinister::Start() {
    m_active = true;
    for (int type : {AIN_PEACE, AIN_WAR, AIN_ARMY_CREATED, AIN_RESERVED_28, AIN_BATTLE_RESULT, AIN_ALLIANCE_JOINED,
                     AIN_ALLIANCE_LEFT, AIN_CONTROL_CHANGED})
        Subscribe(type);
    ScheduleTickInDays(AIRand() % 3 + 1, 0);
}

void CAIForeignMinister::Stop() {
    // The eight lists it joined and four it never joins.
    for (int type : {25, 22, 23, 27, 28, 21, 29, 30, 31, 32, 33, 34}) Unsubscribe(type);
    CAIAgent::Stop();
}

void CAIForeignMinister::NotifyTick(int) {
    RunEspionageStep();
    RunDiplomaticStep();
}

void CAIForeignMinister::ConsiderAction(int type, int target, float score) {
    const CVQAI* own = GetCountry();
    if (!own || !(score > bestActionScore)) return;
    bestActionType = type;
    bestActionParameter = 0;
    bestActionTarget = target;
    bestActionScore = score;
    bestActionCost = static_cast<float>(own->GetDiplomacy().GetActionCost(type, 0, target));
}

void CAIForeignMinister::RunDiplomaticStep() {
    CVQAI* own = GetCountry();
    if (!own || !g_global || !g_global->ruleDiplomacy || own->GetIndex() == kPseudoCountry) return;
    if (!::GetCountry(warCandidate) || own->GetRelation(warCandidate).war) warCandidate = 0, warCandidateRating = 0.0f;

    const int r = AIRand();
    ScheduleTickInDays(CVQCountry::IsInFixedNationSet(own->GetIndex()) ? AIRand() % 3 + 1 : r % 5 + 2, 0);

    bestActionScore = 0.0f;
    claimedProvinceOwners.RemoveAll();
    for (int id : own->nationalprovinces) {
        const CProvince* province = GetProvince(id);
        const CVQCountry* owner = province ? province->GetOwner() : nullptr;
        if (owner && owner != own && !claimedProvinceOwners.Contains(owner->GetIndex()))
            claimedProvinceOwners.AddTail(owner->GetIndex());
    }

    if (own->GetWarSummary())
        PlanWarTime();
    else
        PlanPeaceTime();
    LiberateAndRelease();

    // At most one declaration a tick: the first prepared war the garrisons are ready for.
    if (CAIGarrisonMinister* garrison = m_king ? m_king->GetGarrisonMinister() : nullptr)
        for (int c : m_king->GetWarPreparationTargets())
            if (garrison->IsReadyForWarWith(c)) {
                own->RequestDeclareWar(c);
                break;
            }

    PerformBestAction();
}

bool CAIForeignMinister::IsEligibleTarget(int id) const {
    const CVQAI* own = GetCountry();
    if (!own || id < 0 || id >= kCountryCount || id == own->GetIndex() || !::GetCountry(id)) return false;
    const int d = GetCurrentDate().GetTotalDays() - own->diplomaticdates[id].GetTotalDays();
    return d >= 0 && !(d <= kHumanWaitDays && IsHumanCountry(id));
}

void CAIForeignMinister::PerformBestAction() {
    CVQAI* own = GetCountry();
    if (!own) return;
    if (!(bestActionScore > kPerformThreshold) || own->money < bestActionCost) return;
    AITrace("%s does '%s' on %s (%d)", own->GetIndex(), bestActionType, bestActionTarget,
            static_cast<int>(std::lrintf(bestActionScore)));
    lastTarget = bestActionTarget;
    lastType = bestActionType;
    switch (bestActionType) {
        case kTechDeal:
            if (::GetCountry(bestActionTarget)) {
                CTradeDeal deal;
                deal.CopyFrom(*preparedTradeDeal);
                own->ProposeTradeDeal(bestActionTarget, deal, kTechDeal);
            }
            break;
        case kGuarantee: own->RequestGuarantee(bestActionTarget); break;
        case kBringToAlliance:
            if (own->alliance)
                own->RequestInviteToAlliance(own->alliance->GetID(), bestActionTarget);
            else
                own->RequestOfferAlliance(bestActionTarget, 0);
            break;
        default: own->PerformDiplomaticAction(bestActionType, 0, bestActionTarget, 0); break;
    }
}


void CAIForeignMinister::PlanPeaceTime() {
    CVQAI* own = GetCountry();
    if (!own) return;
    accessCandidates.RemoveAll();
    CollectAccessCandidates(accessCandidates);
    const int today = GetCurrentDate().GetTotalDays();
    const bool fixedNation = CVQCountry::IsInFixedNationSet(own->GetIndex());
    // The walk only weighs: no country appears, goes or changes its wars until it ends.
    const CWarDesirePass pass(*own);
    const CPlannerWalk walk(*this);
    for (int i = 0; i <= kLastTarget; ++i) {
        if (!IsEligibleTarget(i)) continue;
        const CVQCountry& other = *::GetCountry(i);
        if (own->holdsNationalProvince[i] && (today - lastClaimCheck > kClaimCheckDays || other.IsAI())) {
            lastClaimCheck = today;
            ConsiderAction(kDemandTerritory, i, RateTerritorialDemand(*own, *this, i));
        }
        ConsiderAllianceTies(*this, *own, i, true);
        if (own->CanDeclareWarOn(i, false)) RateForWar(*this, m_king, i);
        ConsiderCancellingPact(*this, *own, i);
        if (fixedNation) {
            ConsiderAction(kGuarantee, i, RateGuarantee(i));
            if (!other.GetWarSummary()) ConsiderAction(kMilitaryAccess, i, RateMilitaryAccess(i));
        }
        ConsiderAction(kInfluence, i, RateInfluence(i));
        ConsiderAction(kTechDeal, i, RateTechDeal(i));
    }
    UpdateWarPreparation(*this, m_king);
}

void CAIForeignMinister::PlanWarTime() {
    CVQAI* own = GetCountry();
    if (!own) return;
    accessCandidates.RemoveAll();
    CollectAccessCandidates(accessCandidates);
    // The walk only weighs, and ends at once when an offer of peace goes out.
    const CWarDesirePass pass(*own);
    const CPlannerWalk walk(*this);
    for (int i = 0; i <= kLastTarget; ++i) {
        if (!IsEligibleTarget(i)) continue;
        const CVQCountry& other = *::GetCountry(i);
        if (own->GetRelation(i).war) {
            ConsiderAction(kAnnex, i, own->CanAnnexByConquest(i) ? kAnnexScore : -1.0f);
            // An offer of peace went out: nothing more on this tick.
            if (ConsiderPeace(i)) return;
        } else if (own->CanDeclareWarOn(i, false)) {
            RateForWar(*this, m_king, i);
        }
        ConsiderAction(kInfluence, i, RateInfluence(i));
        ConsiderAllianceTies(*this, *own, i, false);
        if (!other.GetWarSummary()) ConsiderAction(kMilitaryAccess, i, RateMilitaryAccess(i));
        ConsiderAction(kTechDeal, i, RateTechDeal(i));
    }
    UpdateWarPreparation(*this, m_king);
}

void CAIForeignMinister::LiberateAndRelease() {
    CVQAI* own = GetCountry();
    if (!own || own->GetWarSummary()) return;
    if (g_global && g_global->axis && g_global->axis->GetMemberCount() > 0) return;

    std::vector<int> liberatable;
    own->CollectLiberatableCountries(liberatable);
    for (int a : liberatable) {
        if (!own->ai || !ListsCountry(own->ai->liberate, a)) continue;
        const CVQCountryCreationInfo* info = GetCountryCreationInfo(a);
        if (!info || own->IsNationalProvince(info->capital) || own->IsSameRegularCountry(a)) continue;
        if (!IsFreeGovernment(info->intrinsic_gov_type)) continue;
        const CProvince* capital = GetProvince(info->capital);
        const int chance = capital && capital->IsColonialRegion() ? 1 : 15;
        // At most one liberation a tick.
        if (AIRand() % 100 < chance) {
            own->RequestLiberateVassal(a, 0, 0, 0);
            break;
        }
    }

    if (!IsFreeGovernment(own->GetGovernmentType()) || !own->policy) return;
    const CVQDomesticPolicy& policy = *own->policy;
    for (int c = 0; c < kCountryCount; ++c) {
        const CVQCountry* puppet = ::GetCountry(c);
        if (!puppet || puppet == own || puppet->overlord != own->GetIndex()) continue;
        const int cost = own->GetDiplomacy().GetActionCost(kReleasePuppet, 0, c);
        const CProvince* capital = puppet->capital > 0 ? GetProvince(puppet->capital) : nullptr;
        if (own->money < static_cast<float>(cost) || (capital && capital->IsColonialRegion())) continue;
        const long l = std::lrintf(0.1f * Relation(*own, c) - 20.0f + 0.5f * Protect(*own, c) + 0.5f * Befriend(*own, c) +
                                   static_cast<float>(policy.democratic - 5) + 2.0f * static_cast<float>(policy.freedom - 5) -
                                   static_cast<float>(policy.defense_lobby - 5));
        // Each puppet has its own roll.
        if (AIRand() % 300 < l) own->PerformDiplomaticAction(kReleasePuppet, 0, c, 0);
    }
}

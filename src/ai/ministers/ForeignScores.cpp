// The foreign minister's scores: how much each other country is worth for an alliance,
// influence, a guarantee, military access and a technology deal, its rating as a war target, and
// the countries worth asking for military access. -1 rules an action out.
#include "ai/ministers/AIForeignMinister.h"

#include "ai/AIKing.h"
#include "ai/ministers/ForeignTerms.h"
#include "core/GameDate.h"
#include "core/Random.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/TradeDeal.h"
#include "country/diplomacy/WarDesirePass.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "rules/TechnologyApp.h"
#include "world/AreaGraph.h"
#include "world/AreaPath.h"
#include "world/Province.h"

#include <algorithm>
#include <vector>

using namespace foreign_terms;

namespace {

// The action scorers here share one shape: hard exclusions return early, then relation, government
// distance, preferences and a random draw are summed, so two calls for the same country can
// differ. They also touch the minister's state. Rating an alliance may rate the enemies of the
// possible ally through RateWarTarget(), which can replace the war candidate, and RateTechDeal()
// fills the prepared trade deal once its score beats the best action so far. Military access is
// rated only for countries in accessCandidates, and walkEnemySides, when set, spares each alliance
// rating a fresh walk over the wars.
constexpr int kInfluenceAction = 6;
constexpr int kTechDealAction = 18;
constexpr int kRecentPeaceMonths = 59;
constexpr int kGuaranteeLengthMonths = 60;
constexpr float kWarCandidateMargin = 40.0f;
// Where a deal carries its technologies: those the proposer gives.
constexpr int kDealTechnologyList = 2;

bool IsPseudoOrNone(int id) { return id == 0 || id == kPseudoCountry || id == kRebelCountry; }

int CalendarMonths(const CGameDate& date) { return date.GetYear() * 12 + date.GetMonth(); }

int MonthsSinceHour(int32_t hours) {
    CGameDate elapsed;
    elapsed.SetFromHours(static_cast<int64_t>(GetCurrentDate().GetTotalHours()) - hours);
    return elapsed.GetYear() * 12 + elapsed.GetMonth();
}

// The side each country fights against, war by war in the war list's order: the enemies
// RateWarsOf meets for it (the attackers' side first when a country stands on both).
void ReadEnemySides(CAIForeignMinister::SEnemySides& sides) {
    sides.read = true;
    sides.of.assign(kCountryCount, {});
    sides.lastWar.assign(kCountryCount, nullptr);
    const auto add = [&](int country, const CVQWar* war, const CVQAlliance* enemies) {
        // lastWar remembers the last war entered for a country, so a country is listed once per
        // war even if it turns up twice among the members. Ids outside the table are dropped
        // instead of indexing past it.
        if (country < 0 || country >= kCountryCount || sides.lastWar[country] == war) return;
        sides.lastWar[country] = war;
        sides.of[country].push_back(enemies);
    };
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
        const CVQWar* war = node->removed ? nullptr : node->value;
        if (!war) continue;
        const CVQAlliance& attackers = war->GetAttackers();
        const CVQAlliance& defenders = war->GetDefenders();
        for (auto it = attackers.GetMembers().Begin(); it.IsValid(); it.Next()) add(it.Get(), war, &defenders);
        for (auto it = defenders.GetMembers().Begin(); it.IsValid(); it.Next())
            if (!attackers.Holds(it.Get())) add(it.Get(), war, &attackers);
    }
}

// The war term of an alliance with i: what i's enemies mean to the country. False when one of
// them rules the alliance out.
bool RateWarsOf(CAIForeignMinister& minister, const CVQCountry& own, int i, float& e) {
    e = 0.0f;
    if (!g_global) return true;
    const int self = own.GetIndex();
    const int now = CalendarMonths(GetCurrentDate());
    // One war's enemies of i; false when one of them rules the alliance out.
    const auto rateEnemies = [&](const CVQAlliance& enemies) {
        float sum = 0.0f;
        int n = 0;
        for (auto it = enemies.GetMembers().Begin(); it.IsValid(); it.Next()) {
            const int m = it.Get();
            const CVQCountry* enemy = ::GetCountry(m);
            if (!enemy) continue;
            // An enemy of i that is the country's own ally, or whose wardates entry is at most 59
            // calendar months old, rules the alliance out; at 60 months it no longer does.
            if (enemy->GetRelation(self).allied || now - CalendarMonths(own.wardates[m]) <= kRecentPeaceMonths)
                return false;
            if (own.IsAtWarWith(m)) {
                e = 100.0f;
            } else {
                // This is more than a read: RateWarTarget() may make m the minister's new war
                // candidate while an alliance is being rated.
                sum += minister.RateWarTarget(m);
                ++n;
            }
        }
        // A quarter of the average rating: enemies rated 40 and 80 give 0.25 * 120 / 2 = 15. The
        // value replaces e instead of adding to it, so the order in which wars are met matters and
        // both walks must keep it.
        if (n >= 1) e = 0.25f * sum / static_cast<float>(n);
        return true;
    };
    // The table is filled on first use and then reused while read stays true. It keeps pointers to
    // the wars' own sides, so a table must not outlive a change to the war list.
    if (CAIForeignMinister::SEnemySides* sides = minister.walkEnemySides; sides && i >= 0 && i < kCountryCount) {
        if (!sides->read) ReadEnemySides(*sides);
        for (const CVQAlliance* enemies : sides->of[static_cast<size_t>(i)])
            if (!rateEnemies(*enemies)) return false;
        return true;
    }
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
        const CVQWar* war = node->removed ? nullptr : node->value;
        if (!war) continue;
        const CVQAlliance* enemies = war->GetAttackers().Holds(i)   ? &war->GetDefenders()
                                     : war->GetDefenders().Holds(i) ? &war->GetAttackers()
                                                                    : nullptr;
        if (enemies && !rateEnemies(*enemies)) return false;
    }
    return true;
}

// The access path search from one area toward each other own land area whose main province has
// no port; the owners met on the way are listed once.
void CollectOwnersOnPaths(const CVQCountry& own, CVQOwnerArea* from, CList<int>& list) {
    if (!from) return;
    for (auto* node = own.landAreas.GetHeadNode(); node; node = node->next) {
        CVQLandArea* area = node->removed ? nullptr : node->value;
        if (!area || area == from) continue;
        const CProvince* main = GetProvince(area->GetMainProvince());
        if (main && main->HasPort()) continue;
        CMilAccessAreaCostCallback cost(&own);
        CList<CVQOwnerArea*> path;
        if (!FindAreaPath(from, area, cost, path)) continue;
        for (auto* step = path.GetHeadNode(); step; step = step->next) {
            const CVQCountry* owner = step->removed || !step->value ? nullptr : step->value->GetOwner();
            // The list is only added to, so several calls can gather into one list without listing
            // an owner twice.
            if (owner && owner != &own && !list.Contains(owner->GetIndex())) list.AddTail(owner->GetIndex());
        }
    }
}

CVQOwnerArea* EffectiveCapitalArea(const CVQCountry& country) {
    const CProvince* home = GetProvince(country.GetCapitalProvince());
    return home ? home->GetArea() : nullptr;
}

}  // namespace

float CAIForeignMinister::RateAlliance(int i) {
    const CVQAI* own = GetCountry();
    const CVQCountry* other = ::GetCountry(i);
    if (!own || !other || other == own || i == kRebelCountry) return -1.0f;
    const CVQDipRelation& relation = own->GetRelation(i);
    if (relation.allied || relation.war) return -1.0f;
    if (own->overlord != 0 && own->overlord != i) return -1.0f;
    const int mainEnemy = own->FindMainEnemy();
    if (i == mainEnemy || !(Neutrality(*own) < 150.0f) || !(Neutrality(*other) < 150.0f)) return -1.0f;

    const float c = static_cast<float>(AIRand() % 50 - 50);
    // Returns 0, not -1: a neutral country with no wish to befriend i treats the alliance as worth
    // nothing rather than as ruled out.
    if (Befriend(*own, i) < 1.0f && Neutrality(*own) >= 100.0f) return 0.0f;
    float b = 0.5f * Relation(*own, i) + c;
    if (Borders(*other, mainEnemy)) b += 50.0f;
    if (Borders(*own, i)) b += 40.0f;
    b -= 20.0f * static_cast<float>(GovernmentDistance(*own, *other));
    b += Befriend(*own, i) - 2.0f * Combat(*own, i);
    if (own->overlord == i) b += 75.0f;
    if (other->overlord == own->GetIndex()) b += 75.0f;

    float e = 0.0f;
    if (!RateWarsOf(*this, *own, i, e)) return -1.0f;
    // e stays 0 unless some enemy of i counted, so a country without land divisions can still ally
    // with one at peace.
    if (e != 0.0f && CWarDesirePass::LandDivisionsOf(*own) < 1) return -1.0f;
    float f = e + b - Neutrality(*own) - Neutrality(*other);
    // The modifiers of both directions weigh in only once the score is already positive, so they
    // can change a willing score but never rescue a negative one.
    if (!IsHumanCountry(i) && f > 0.0f)
        f += 200.0f * SumModifiersForCountry(own->GetIndex(), i) + 200.0f * SumModifiersForCountry(i, own->GetIndex());
    // The penalty falls by 20 per point of interventionism: 3 points cost 40, and from 5 on it is
    // 0, never a bonus.
    f -= std::max(0.0f, 100.0f - 20.0f * static_cast<float>(Interventionism(*own)));
    if (IsFreeGovernment(own->GetGovernmentType())) f -= 5.0f * other->belligerence;
    // Founding a new alliance, with neither side in one, keeps a fifth of the score, so 100
    // becomes 20; a negative score shrinks toward 0 in the same way.
    return !own->alliance && !other->alliance ? 0.2f * f : f;
}

float CAIForeignMinister::RateInfluence(int i) {
    const CVQAI* own = GetCountry();
    const CVQCountry* other = ::GetCountry(i);
    if (!own || !other || IsPseudoOrNone(i) || other == own) return -1.0f;
    if (other->GetRelation(own->GetIndex()).war || own->overlord != 0) return -1.0f;
    if (other->overlord != 0 && other->overlord != own->GetIndex()) return -1.0f;
    if (other->alliance && other->alliance != own->alliance) return -1.0f;
    if (own->GetGovernmentType() == other->GetGovernmentType()) return -1.0f;

    float g = static_cast<float>(AIRand() % 30 - 10);
    if (CVQCountry::IsInFixedNationSet(own->GetIndex())) g += static_cast<float>(AIRand() % 20);
    if (i == lastTarget && lastType == kInfluenceAction) g -= 40.0f;
    const float u = Befriend(*own, i) + 0.1f * Relation(*own, i) + g + 0.25f * Protect(*own, i) - Combat(*own, i);
    float v = other->dissent + u;
    if (Borders(*own, i)) v += 20.0f;
    // Equal government types were turned away above, so the distance is at least 1 and this part
    // starts at -10; a distance of 5 gives 30.
    float score = 10.0f * static_cast<float>(GovernmentDistance(*own, *other)) - 20.0f + v;
    if (other->GetWarSummary()) score -= 30.0f;
    return score - std::max(0.0f, 100.0f - 20.0f * static_cast<float>(Interventionism(*own)));
}

float CAIForeignMinister::RateGuarantee(int i) {
    const CVQAI* own = GetCountry();
    const CVQCountry* other = ::GetCountry(i);
    if (!own || !other || IsPseudoOrNone(i)) return -1.0f;
    const CVQDipRelation& relation = own->GetRelation(i);
    if (relation.war || relation.allied) return -1.0f;
    if (MonthsSinceHour(relation.guaranteed.GetTotalHours()) < kGuaranteeLengthMonths) return -1.0f;
    if (!CVQCountry::IsInFixedNationSet(own->GetIndex()) || own->overlord != 0 || other->overlord != 0) return -1.0f;
    // Own strength over the other's at least 1.5: any strength against none, not none against none.
    const float theirs = Strength(*other);
    if (!(theirs > 0.0f ? Strength(*own) / theirs >= 1.5f : Strength(*own) > 0.0f)) return -1.0f;
    return Protect(*own, i) + 0.25f * Relation(*own, i) + static_cast<float>(AIRand() % 50 - 50) -
           15.0f * static_cast<float>(GovernmentDistance(*own, *other)) - Neutrality(*own) -
           std::max(0.0f, 125.0f - 25.0f * static_cast<float>(Interventionism(*own)));
}

float CAIForeignMinister::RateMilitaryAccess(int i) {
    const CVQAI* own = GetCountry();
    const CVQCountry* other = ::GetCountry(i);
    if (!own || !other) return -1.0f;
    const CVQDipRelation& relation = own->GetRelation(i);
    if (relation.access || relation.war || !accessCandidates.Contains(i) || relation.allied) return -1.0f;
    if (own->overlord != 0 || i == own->FindMainEnemy()) return -1.0f;
    const float d = 0.25f * Relation(*own, i) + static_cast<float>(AIRand() % 40);
    const float mine = Strength(*own);
    // The weight grows with the other's strength relative to the own: 50 against 200 is 0.25, held
    // at 0.33, and no own strength takes the upper limit instead of dividing by zero.
    const float k = mine > 0.0f ? std::clamp(Strength(*other) / mine, 0.33f, 3.0f) : 3.0f;
    return k * (d - Combat(*own, i) - 5.0f * static_cast<float>(GovernmentDistance(*own, *other)));
}

float CAIForeignMinister::RateTechDeal(int i) {
    const CVQAI* own = GetCountry();
    const CVQCountry* other = ::GetCountry(i);
    // lastType is tested without the target, so after one technology deal no country is rated for
    // another until lastType changes.
    if (!own || !other || own->GetRelation(i).war || lastType == kTechDealAction) return -1.0f;
    if (own->ai && own->ai->techSharing.IsEmbargoed(i)) return -1.0f;

    float d = -static_cast<float>(AIRand() % 50);
    bool tied = false;
    if (own->overlord == i) d += static_cast<float>(AIRand() % 100), tied = true;
    if (other->overlord == own->GetIndex()) d += static_cast<float>(AIRand() % 30), tied = true;
    if (own->GetRelation(i).allied && !own->IsSameRegularCountry(i)) d += static_cast<float>(AIRand() % 20), tied = true;
    if (!tied) return -1.0f;

    std::vector<int> candidates;
    for (auto* node = own->techapps.GetHeadNode(); node; node = node->next) {
        if (node->removed) continue;
        const CVQID id = node->value;
        const CTechnologyApp* technology = FindTechnologyApp(id);
        // An offer must be in the country's techapps, free to be shared, missing from the other's
        // list and within reach of its research, so nothing is given that it already has or cannot
        // work on.
        if (!technology || (own->ai && own->ai->techSharing.IsNotShared(id.id)) || other->techapps.Contains(id)) continue;
        const int state = technology->GetResearchState(*other);
        if (state == kResearchable || state == kResearchUnderWay) candidates.push_back(id.id);
    }
    if (candidates.empty()) return -1.0f;

    const float favored = own->ai ? static_cast<float>(FindCountryValue(own->ai->techSharing.favored, i)) : 0.0f;
    const float score = 0.5f * Relation(*own, i) + d - 10.0f * static_cast<float>(GovernmentDistance(*own, *other)) + favored;
    // bestActionScore is tested before the shared deal is overwritten: a lower score must leave
    // the deal prepared for a better country as it was.
    if (!(score > 50.0f) || !(score > bestActionScore)) return -1.0f;
    *preparedTradeDeal = CTradeDeal();
    for (int r = 0; r < kResourceCount; ++r) preparedTradeDeal->SetAmount(0.0f, r);
    for (size_t slot = 0; slot < candidates.size() && slot < CTradeDeal::kItemsPerList; ++slot)
        preparedTradeDeal->items[kDealTechnologyList][slot] = candidates[slot];
    return score;
}

float CAIForeignMinister::RateWarTarget(int i) {
    const CVQAI* own = GetCountry();
    if (!own) return -1.0f;
    const float r = own->RateWarDesire(i, GetAIRandom());
    // A new candidate must beat 50 and lead the old one by more than 40: against 60, a rating of
    // 95 changes nothing and 101 takes over. The order in which targets are rated therefore
    // affects the result.
    if (r > 50.0f && r > warCandidateRating + kWarCandidateMargin) warCandidate = i, warCandidateRating = r;
    return r;
}

void CAIForeignMinister::CollectAccessCandidates(CList<int>& list) {
    const CVQAI* own = GetCountry();
    if (!own) return;
    // In war the paths run from each enemy's capital area to the own areas, so countries lying
    // between them become candidates.
    if (own->GetWarSummary())
        for (int e = 0; e < kCountryCount; ++e) {
            const CVQCountry* enemy = ::GetCountry(e);
            if (enemy && enemy != own && own->GetRelation(e).war)
                CollectOwnersOnPaths(*own, EffectiveCapitalArea(*enemy), list);
        }
    if (own->landAreas.GetCount() > 1) CollectOwnersOnPaths(*own, EffectiveCapitalArea(*own), list);
}

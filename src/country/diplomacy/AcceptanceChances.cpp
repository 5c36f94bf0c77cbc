// The numbers behind diplomatic decisions: the strength figures, the acceptance chances of
// proposals and the coup chance. All of them only read the world, except the strength update.
#include "country/Country.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/DomesticPolicy.h"
#include "country/diplomacy/Treaty.h"
#include "country/diplomacy/WarDesirePass.h"
#include "military/Unit.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "shell/Settings.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

// A division's weight in the strength figures by its type (0-30).
constexpr float kDivisionStrengthWeight[31] = {
    1.0f, 0.8f, 1.3f, 1.7f, 1.5f, 3.0f, 1.5f, 1.5f, 1.5f, 0.5f,  // 0-9
    1.0f, 0.2f, 1.0f, 1.0f, 2.0f, 2.0f, 1.5f, 1.5f, 0.01f, 0.5f,  // 10-19
    0.5f, 5.0f, 2.0f, 3.0f, 4.0f, 1.0f, 4.0f, 3.0f, 1.0f, 1.0f,  // 20-29
    0.01f,                                                       // 30
};

// The bonus of the first attached brigade, by its type (1-15); 0 for none or any other type.
float BrigadeStrengthBonus(int type) {
    switch (type) {
        case 2: case 9: return 1.0f;
        case 3: case 8: return 0.75f;
        case 4: return 1.2f;
        case 11: case 12: case 13: return 0.3f;
        case 14: case 15: return 2.0f;
        default: return type >= 1 && type <= 15 ? 0.5f : 0.0f;
    }
}

bool IsFighterType(int type) { return type == 12 || type == 13; }

float DivisionStrengthScore(const CDivision& division) {
    if (division.m_type < 0 || division.m_type > 30) return 0.0f;
    const int brigade = division.GetBrigadeType();
    float score = kDivisionStrengthWeight[division.m_type] + BrigadeStrengthBonus(brigade) +
                  static_cast<float>(division.m_model) / 3.0f;
    if (brigade != 0) score += static_cast<float>(division.GetBrigadeModel(0)) / 6.0f;
    return score;
}

}  // namespace

void CVQCountry::UpdateMilitaryStrength() {
    landStrength = navalStrength = airStrength = 0.1f;
    readyFighters = 0;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit) continue;
        bool ready = true;
        int fighters = 0;
        for (const auto& division : unit->m_divisions) {
            if (!division) continue;
            const float score = DivisionStrengthScore(*division);
            const int kind = division->GetKind();
            (kind == kUnitLand ? landStrength : kind == kUnitNaval ? navalStrength : airStrength) += score;
            if (!unit->IsAir()) continue;
            if (division->m_organisation - division->m_pendingOrganisationLoss < division->m_organisation / 2.0f)
                ready = false;
            if (IsFighterType(division->m_type)) ++fighters;
        }
        if (unit->IsAir() && ready) readyFighters += fighters;
    }
}

namespace {

// Relation values read by the chances are held to their range.
float RelationToward(const CVQCountry& country, int other) {
    return std::clamp(country.GetRelation(other).relation, -200.0f, 200.0f);
}

int GovernmentGap(const CVQCountry& a, const CVQCountry& b) {
    return std::abs(a.GetGovernmentType() - b.GetGovernmentType());
}

int RoundToChance(float value) {
    return std::clamp(static_cast<int>(std::nearbyint(value)), 0, 100);
}

float TotalStrength(const CVQCountry& country) {
    return country.landStrength + country.navalStrength + country.airStrength;
}

float AllianceStrength(const CVQCountry& country) {
    float total = TotalStrength(country);
    if (!country.alliance) return total;
    for (auto it = country.alliance->GetMembers().Begin(); it.IsValid(); it.Next())
        if (const CVQCountry* member = GetCountry(it.Get()); member && member != &country)
            total += TotalStrength(*member);
    return total;
}

const CVQPreferences* PreferencesOf(const CVQCountry& country) { return country.ai.get(); }

float PreferenceValue(const CVQCountry& country, const std::vector<QAVCountryValue> CVQPreferences::*list, int other) {
    const CVQPreferences* preferences = PreferencesOf(country);
    return preferences ? static_cast<float>(FindCountryValue(preferences->*list, other)) : 0.0f;
}

float Neutrality(const CVQCountry& country) {
    const CVQPreferences* preferences = PreferencesOf(country);
    return preferences ? preferences->neutrality : 0.0f;
}

bool BordersCountry(const CVQCountry& country, int other) {
    return other >= 0 && other < kCountryCount && country.neighbours[other];
}

int CountDivisionsOf(const CVQCountry& country, bool landOnly) {
    int count = 0;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && (!landOnly || node->value->IsArmy()))
            count += static_cast<int>(node->value->m_divisions.size());
    return count;
}

}  // namespace

bool CVQCountry::HasGuaranteedRecently(int other) const {
    if (other < 0 || other >= kCountryCount) return false;
    // The whole months elapsed, as a date of the elapsed hours counts them (12 x year + month),
    // without building the date: this runs for every country pair the AI weighs.
    const int64_t elapsed = std::clamp<int64_t>(static_cast<int64_t>(GetCurrentDate().GetTotalHours()) -
                                                    GetRelation(other).guaranteed.GetTotalHours(),
                                                0, CGameDate::kMaxTotalHours);
    return elapsed / CGameDate::kHoursPerMonth < 60;
}

// The ids of the countries in play below the rebels' slot, in id order. Most slots of the table
// are empty and the AI weighs every pair: one pass without branches finds the few that count.
struct SCountriesInPlay {
    std::array<int16_t, kRebelCountry> ids;
    int count = 0;
    SCountriesInPlay() {
        // A bit per slot first, then the set bits in order: the table is read without a branch.
        constexpr int kWords = (kRebelCountry + 63) / 64;
        for (int w = 0; w < kWords; ++w) {
            uint64_t bits = 0;
            const int first = w * 64, end = std::min(first + 64, kRebelCountry);
            for (int id = first; id < end; ++id)
                bits |= static_cast<uint64_t>(g_countries[id] != nullptr) << (id - first);
            for (; bits != 0; bits &= bits - 1)
                ids[static_cast<size_t>(count++)] = static_cast<int16_t>(first + std::countr_zero(bits));
        }
    }
};

struct CWarDesirePass::SData {
    const CVQCountry* country = nullptr;
    SCountriesInPlay live;
    // Per entry of the list: that country is at war with this one.
    std::array<bool, kRebelCountry> fightsCountry{};
    // What a target's desire read of the world, kept for the next question about the same target
    // (a planner rates a country again for each of its enemies' alliances).
    struct STarget {
        bool read = false;
        std::array<bool, kRebelCountry> fights{};  // per entry of the list: at war with the target
        bool ratioMade = false;
        float ratio = 0.0f;
        // What the target's fighters add, in order, and what they show.
        bool fightersRead = false;
        std::vector<float> addends;
        bool sharedEnemy = false, calledToHelp = false, strong = false;
    };
    // Made for a target on its first question: a pass asks about few of the table's slots.
    std::vector<std::unique_ptr<STarget>> targets;
    // The country's main enemy, found on the first question.
    bool mainEnemyFound = false;
    int mainEnemy = 0;
    // The divisions of the country's land units, counted on the first question that needs them.
    int landDivisions = -1;
    // Whether the country has guaranteed a country in play recently (-1: not looked at yet).
    int guaranteesAnyone = -1;
    SData* previous = nullptr;

    STarget& Target(int id) {
        if (targets.empty()) targets.resize(kCountryCount);
        std::unique_ptr<STarget>& target = targets[static_cast<size_t>(id)];
        if (!target) target = std::make_unique<STarget>();
        return *target;
    }
};

namespace {

CWarDesirePass::SData* g_warDesirePass = nullptr;

float FriendlyStrength(const CVQCountry& country, bool skipGuarantors, int enemy, const SCountriesInPlay& live,
                       const bool* fightsEnemy = nullptr) {
    float total = AllianceStrength(country);
    // Without guarantors or an enemy nothing more is added.
    if (skipGuarantors && enemy == 0) return total;
    for (int k = 0; k < live.count; ++k) {
        const int id = live.ids[static_cast<size_t>(k)];
        const CVQCountry* other = g_countries[id];
        if (!other || other == &country || country.GetRelation(id).allied) continue;
        if (!skipGuarantors && other->HasGuaranteedRecently(country.GetIndex())) {
            total += AllianceStrength(*other);
            continue;
        }
        if (enemy != 0 && (fightsEnemy ? fightsEnemy[k] : other->IsAtWarWith(enemy))) total += TotalStrength(*other);
    }
    return total;
}

}  // namespace

float CVQCountry::SumFriendlyStrength(bool skipGuarantors, int enemy) const {
    if (skipGuarantors && enemy == 0) return AllianceStrength(*this);
    return FriendlyStrength(*this, skipGuarantors, enemy, SCountriesInPlay());
}

CWarDesirePass::CWarDesirePass(const CVQCountry& country) : m_data(std::make_unique<SData>()) {
    m_data->country = &country;
    for (int n = 0; n < m_data->live.count; ++n) {
        const CVQCountry* other = g_countries[m_data->live.ids[static_cast<size_t>(n)]];
        m_data->fightsCountry[static_cast<size_t>(n)] = other && other->IsAtWarWith(country.GetIndex());
    }
    m_data->previous = g_warDesirePass;
    g_warDesirePass = m_data.get();
}

CWarDesirePass::~CWarDesirePass() { g_warDesirePass = m_data->previous; }

namespace {

// Whether some country in play (not slot 0) that the country guaranteed recently may call it to
// help; asked once a pass.
bool MayBeCalledToHelp(const CVQCountry& country, const SCountriesInPlay& live, CWarDesirePass::SData* pass) {
    if (pass && pass->guaranteesAnyone >= 0) return pass->guaranteesAnyone != 0;
    bool any = false;
    for (int n = 0; n < live.count && !any; ++n) {
        const int k = live.ids[static_cast<size_t>(n)];
        any = k != 0 && g_countries[k] && country.HasGuaranteedRecently(k);
    }
    if (pass) pass->guaranteesAnyone = any ? 1 : 0;
    return any;
}

}  // namespace

int CWarDesirePass::LandDivisionsOf(const CVQCountry& country) {
    SData* pass = g_warDesirePass && g_warDesirePass->country == &country ? g_warDesirePass : nullptr;
    if (!pass) return CountDivisionsOf(country, true);
    if (pass->landDivisions < 0) pass->landDivisions = CountDivisionsOf(country, true);
    return pass->landDivisions;
}

float CVQCountry::GetResourceWeight(int resource) const {
    if (resource < 0 || resource >= kResourceCount) return 1.0f;
    float weight = g_global ? g_global->resourceValues[resource] : 1.0f;
    const CVQPreferences* preferences = PreferencesOf(*this);
    if (IsAI() && preferences && preferences->trade.weights[resource] >= 0.0f)
        weight = preferences->trade.weights[resource];
    // Money divides the evaluation: an unset or zero weight falls back to the rules' value, or 1.
    if (resource == kResourceMoney && !(weight > 0.0f)) {
        weight = g_global ? g_global->resourceValues[kResourceMoney] : 1.0f;
        if (!(weight > 0.0f)) weight = 1.0f;
    }
    return weight;
}

int CVQCountry::GetMilitaryAccessAcceptChance(int from) const {
    const CVQCountry* proposer = GetCountry(from);
    if (g_aiAlwaysAccepts && proposer && !proposer->IsAI()) return 100;
    if (overlord != 0 && overlord == from) return 100;
    if (overlord != 0 || !proposer) return 0;
    float e = 50.0f;
    if (!proposer->IsAI()) e = RelationToward(*this, from) * 0.25f + (GetRelation(from).allied ? 20.0f : 0.0f);
    float v = 5.0f * std::min(5.0f, TotalStrength(*proposer) / TotalStrength(*this)) + e -
              5.0f * static_cast<float>(GovernmentGap(*this, *proposer)) - 0.75f * Neutrality(*this);
    if (IsDemocraticGovernment(GetGovernmentType())) v -= 2.0f * proposer->belligerence;
    return RoundToChance(v);
}

int CVQCountry::GetNonAggressionAcceptChance(int from) const {
    const CVQCountry* proposer = GetCountry(from);
    if (!proposer) return 0;
    if (g_aiAlwaysAccepts && !proposer->IsAI()) return 100;
    if ((overlord != 0 && overlord != from) || FindMainEnemy() == from || (alliance && alliance->IsFixedAlliance()))
        return 0;
    float f = RelationToward(*this, from) / 10.0f;
    if (overlord == from) f += 100.0f;
    f += PreferenceValue(*this, &CVQPreferences::protect, from) / 10.0f +
         PreferenceValue(*this, &CVQPreferences::befriend, from) / 10.0f;
    if (alliance) f -= 20.0f;
    return RoundToChance(f);
}

int CVQCountry::GetCoupChance(int target) const {
    const CVQCountry* victim = GetCountry(target);
    if (!victim) return 0;
    const float e = (GetDifficultyModifier(GetIndex(), kDifficultyDiplomacy) -
                     GetDifficultyModifier(target, kDifficultyDiplomacy)) * 0.33f * 100.0f +
                    0.75f * victim->dissent - belligerence - dissent;
    const float f = std::clamp(static_cast<float>((ic - victim->ic) / 25), -50.0f, 10.0f);
    float g = f + e;
    if (victim->GetWarSummary()) g -= 50.0f;
    if (victim->alliance) {
        g -= 33.0f;
        if (victim->alliance->GetLeader() == target) g -= 66.0f;
    }
    float l = g + 100.0f * (GetRelationModifierFactor(7, target) - 1.0f);
    if (victim->IsAI() && victim->ai) l -= 9.0f * victim->ai->GetResistanceValue(GetIndex());
    return static_cast<int>(std::clamp(81.0f * victim->dissent + l, 0.0f, 100.0f));
}

namespace {
int FindMainEnemyNow(const CVQCountry& country);
}  // namespace

int CVQCountry::FindMainEnemy() const {
    // A planner's pass asks for it once per candidate: it does not depend on the candidate.
    CWarDesirePass::SData* pass = g_warDesirePass && g_warDesirePass->country == this ? g_warDesirePass : nullptr;
    if (pass && pass->mainEnemyFound) return pass->mainEnemy;
    const int found = FindMainEnemyNow(*this);
    if (pass) pass->mainEnemy = found, pass->mainEnemyFound = true;
    return found;
}

namespace {

int FindMainEnemyNow(const CVQCountry& country) {
    constexpr float kNoEnemyScore = -100000.0f;
    const bool cautious = IsDemocraticGovernment(country.GetGovernmentType());
    int best = CVQUnit::kNoController;
    float bestScore = kNoEnemyScore;
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* other = GetCountry(id);
        if (!other) continue;
        float s = 150.0f * static_cast<float>(GovernmentGap(country, *other));
        const float x = 5.0f * RelationToward(country, id);
        if (!cautious)
            s -= x;
        else if (!IsDemocraticGovernment(other->GetGovernmentType()))
            s += 500.0f - x;
        else
            s -= x + 3000.0f;
        if (country.IsAtWarWith(id)) s += 1000.0f + static_cast<float>(CountDivisionsOf(*other, false));
        if (!BordersCountry(country, id)) s -= CVQCountry::IsInFixedNationSet(country.GetIndex()) ? 1500.0f : 3000.0f;
        s += 30.0f * PreferenceValue(country, &CVQPreferences::combat, id);
        if (s > bestScore) {
            bestScore = s;
            best = id;
        }
    }
    return best;
}

}  // namespace

namespace {

int MonthsSince(const CGameDate& date) {
    CGameDate elapsed;
    elapsed.SetFromHours(std::max<int64_t>(0, static_cast<int64_t>(GetCurrentDate().GetTotalHours()) -
                                                  date.GetTotalHours()));
    return 12 * elapsed.GetYear() + elapsed.GetMonth();
}

// The war term of an alliance proposal from `from`: what the wars it fights mean to `asked`.
// Answers false when a war rules the alliance out.
bool RateWarsOfProposer(const CVQCountry& asked, int from, float& h) {
    constexpr int kRecentPeaceMonths = 18;
    h = 0.0f;
    if (!g_global) return true;
    // The chance is also shown to players, so the war desires draw from a generator of their own
    // (seeded alike on every machine), never from the game's.
    CRandomGenerator random(static_cast<uint32_t>(GetCurrentDate().GetTotalHours()) * 444u * 444u +
                            static_cast<uint32_t>(asked.GetIndex() * 444 + from));
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
        const CVQWar* war = node->removed ? nullptr : node->value;
        if (!war) continue;
        const CVQAlliance* other = war->GetAttackers().Holds(from)   ? &war->GetDefenders()
                                   : war->GetDefenders().Holds(from) ? &war->GetAttackers()
                                                                     : nullptr;
        if (!other) continue;
        float desire = 0.0f;
        int counted = 0;
        for (auto it = other->GetMembers().Begin(); it.IsValid(); it.Next()) {
            const int k = it.Get();
            if (k < 0 || k >= kCountryCount) continue;
            const bool recentPeace =
                asked.wardates[k].GetTotalHours() > 0 && MonthsSince(asked.wardates[k]) < kRecentPeaceMonths;
            if (asked.GetRelation(k).allied || recentPeace) return false;
            if (asked.IsAtWarWith(k)) {
                h += 200.0f;
            } else {
                desire += asked.RateWarDesire(k, random);
                ++counted;
            }
        }
        if (counted > 0) h = desire / static_cast<float>(counted) * 0.25f;
    }
    return !(h != 0.0f && CountDivisionsOf(asked, true) == 0);
}

}  // namespace

namespace {

// What distinguishes an invitation into an alliance from a request to join one.
struct SAllianceTerms {
    bool neutralityCut;      // a neutrality of 150 refuses outright
    float relationFactor;
    float perGovernmentStep;
    bool extraGovernmentGap;  // a further 5 per step above 2
    bool warBonus;            // 50 more while at war, unless the wars weigh against it
    float neutralityWeight;
    bool interventionismTerm;
};
constexpr SAllianceTerms kAllianceTerms{true, 1.0f / 1.5f, 15.0f, true, false, 0.75f, true};
constexpr SAllianceTerms kJoinAllianceTerms{false, 0.5f, 10.0f, false, true, 0.1f, false};

int AllianceChance(const CVQCountry& asked, int from, const SAllianceTerms& terms) {
    const CVQCountry* proposer = GetCountry(from);
    if (!proposer || from == asked.GetIndex() || from == kRebelCountry) return 0;
    if (asked.GetRelation(from).allied || asked.IsAtWarWith(from)) return 0;
    if (g_aiAlwaysAccepts && !proposer->IsAI()) return 100;
    const float neutrality = Neutrality(asked);
    if (terms.neutralityCut && neutrality >= 150.0f) return 0;
    const int enemy = asked.FindMainEnemy();
    if (enemy == from || (PreferenceValue(asked, &CVQPreferences::befriend, from) < 1.0f && neutrality >= 100.0f))
        return 0;
    if (asked.overlord != 0 && asked.overlord != from) return 0;
    const int gap = GovernmentGap(asked, *proposer);
    float g = RelationToward(asked, from) * terms.relationFactor - terms.perGovernmentStep * static_cast<float>(gap);
    if (BordersCountry(*proposer, enemy)) g += 50.0f;
    if (terms.extraGovernmentGap && gap > 2) g -= 5.0f * static_cast<float>(gap);
    float h = 0.0f;
    if (!RateWarsOfProposer(asked, from, h)) return 0;
    float t = std::clamp(h, -50.0f, 80.0f) + g;
    if (terms.warBonus && asked.GetWarSummary() && h >= 0.0f) t += 50.0f;
    if (IsDemocraticGovernment(asked.GetGovernmentType())) t -= 2.0f * proposer->belligerence;
    if (asked.overlord == from) t += 50.0f;
    t -= terms.neutralityWeight * neutrality;
    if (proposer->overlord == asked.GetIndex()) t += 90.0f;
    float value = 100.0f * SumModifiersForCountry(from, asked.GetIndex()) +
                  100.0f * SumModifiersForCountry(asked.GetIndex(), from) + t;
    if (terms.interventionismTerm) {
        const int interventionism = asked.policy ? asked.policy->interventionism : 0;
        value -= std::max(0.0f, 60.0f - 12.0f * static_cast<float>(interventionism));
    }
    return RoundToChance(value);
}

}  // namespace

int CVQCountry::GetAllianceAcceptChance(int from) const { return AllianceChance(*this, from, kAllianceTerms); }

int CVQCountry::GetJoinAllianceAcceptChance(int from) const { return AllianceChance(*this, from, kJoinAllianceTerms); }

int CVQCountry::GetTerritoryDemandAcceptChance(int from) const {
    const CVQCountry* claimant = GetCountry(from);
    if (!claimant) return 0;
    if (g_aiAlwaysAccepts && !claimant->IsAI()) return 100;
    if ((overlord != 0 && overlord != from) || IsSameRegularCountry(from)) return 0;
    int n = 0;
    for (int id : controlledprovinces)
        if (claimant->IsNationalProvince(id))
            ++n;
    float c = overlord == from ? 50.0f : 0.0f;
    const float r = claimant->SumFriendlyStrength(true, 0) / SumFriendlyStrength(false, 0);
    if (r > 1.0f) c += (r - 1.0f) * 50.0f;
    const int lobby = policy ? policy->defense_lobby : 4;
    float g = (BordersCountry(*this, from) ? c : c - 50.0f) - static_cast<float>(lobby - 4) * 10.0f;
    for (int id = 0; id < kCountryCount; ++id)
        if (const CVQCountry* other = GetCountry(id); other && id != from && other->HasGuaranteedRecently(GetIndex()))
            g -= 10.0f;
    const float h = std::min(50.0f, g - static_cast<float>(n));
    const float acceptance = ai ? static_cast<float>(ai->claimAcceptance) : 0.0f;
    const bool all = n == static_cast<int>(controlledprovinces.size()) && h > 10.0f;
    return RoundToChance(acceptance + (all ? 10.0f : h));
}

float CVQCountry::RateWarDesire(int target, CRandomGenerator& random) const {
    const CVQCountry* other = GetCountry(target);
    if (!other || !CanDeclareWarOn(target, false) || other->overlord != 0 ||
        CWarDesirePass::LandDivisionsOf(*this) == 0)
        return -1.0f;
    if (g_global)
        for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) {
            const CVQTreaty* treaty = node->removed ? nullptr : node->value;
            if (treaty && treaty->m_type == CVQTreaty::kOther &&
                ((treaty->m_country1 == GetIndex() && treaty->m_country2 == target) ||
                 (treaty->m_country2 == GetIndex() && treaty->m_country1 == target)))
                return -1.0f;
        }
    const bool cautious = IsDemocraticGovernment(GetGovernmentType());
    const bool fixedSelf = IsInFixedNationSet(GetIndex());
    float l = -static_cast<float>(random.Next() % 60 + 50) - RelationToward(*this, target) * 0.5f;
    if (l > 0.0f && other->GetWarSummary()) l += 10.0f;
    // Who fights the target is asked once, for the strengths and for the wars below.
    CWarDesirePass::SData* pass =
        g_warDesirePass && g_warDesirePass->country == this ? g_warDesirePass : nullptr;
    std::optional<SCountriesInPlay> ownList;
    const SCountriesInPlay& live = pass ? pass->live : ownList.emplace();
    // Within a pass the target's reads are kept for its next rating; else they are this call's.
    std::optional<CWarDesirePass::SData::STarget> ownReads;
    CWarDesirePass::SData::STarget& reads =
        pass && target >= 0 && target < kCountryCount ? pass->Target(target) : ownReads.emplace();
    std::array<bool, kRebelCountry>& fightsTarget = reads.fights;
    const auto readFights = [&] {
        if (reads.read) return;
        for (int n = 0; n < live.count; ++n) {
            const CVQCountry* fighter = g_countries[live.ids[static_cast<size_t>(n)]];
            fightsTarget[static_cast<size_t>(n)] = fighter && fighter->IsAtWarWith(target);
        }
        reads.read = true;
    };
    // The strength ratio is worked out when first needed: many targets are ruled out before.
    float& ratio = reads.ratio;
    bool& ratioMade = reads.ratioMade;
    const auto strengthRatio = [&] {
        if (!ratioMade)
            readFights(),
            ratio = FriendlyStrength(*other, false, GetIndex(), live, pass ? pass->fightsCountry.data() : nullptr) /
                    FriendlyStrength(*this, true, target, live, fightsTarget.data()),
            ratioMade = true;
        return ratio;
    };
    const int lobby = policy ? policy->defense_lobby : 4;
    if (cautious) {
        if (IsDemocraticGovernment(other->GetGovernmentType())) l -= 150.0f;
        float b = std::min(static_cast<float>(lobby - 4), 1.0f / strengthRatio());
        if (!fixedSelf) b = std::min(b, 1.0f);
        l += other->belligerence * b;
    } else if (other->landStrength < 0.2f && strengthRatio() < 1.0f) {
        l += 50.0f;
    }
    if (alliance && alliance->GetLeader() != GetIndex()) l -= cautious ? 300.0f : 75.0f;
    if (!BordersCountry(*this, target)) l -= fixedSelf && IsInFixedNationSet(target) ? 50.0f : 200.0f;
    float b = l + 10.0f * static_cast<float>(GovernmentGap(*this, *other));
    if (GetGovernmentType() == 0) b += 20.0f;
    if (GetGovernmentType() == 1) b += 10.0f;
    bool strong = false;
    const float combatValue = PreferenceValue(*this, &CVQPreferences::combat, target);
    if (combatValue >= 1.0f) {
        const int range = static_cast<int>(std::nearbyint(2.0f * combatValue));
        if (range > 0) b += static_cast<float>(random.Next() % range);
        strong = combatValue >= 30.0f;
    }
    b -= PreferenceValue(*this, &CVQPreferences::protect, target) + PreferenceValue(*this, &CVQPreferences::befriend, target);
    const float aggression = g_settings ? static_cast<float>(g_settings->GetRecordInt(kSettingsAiAggressiveness)) : 0.0f;
    // Out of season only a call to help a guaranteed country makes a war wanted: a country that
    // has guaranteed no one recently is not called, and the target's fighters need not be read.
    const CProvince* home = GetProvince(capital);
    const int month = GetCurrentDate().GetMonth();
    const bool outOfSeason = home && home->centrePosition.y < 3300 && (month < 3 || month > 5);
    if (outOfSeason && !reads.fightersRead && !MayBeCalledToHelp(*this, live, pass)) return -1.0f;
    // What the target's fighters add to the desire, in their order: read once per target in a pass.
    if (!reads.fightersRead) {
        readFights();
        // The wars that hold the target, in list order, looked up once: a fighter's war with the
        // target is the first of them with the two on opposite sides (as FindWarWith finds it).
        std::vector<const CVQWar*> targetWars;
        bool targetWarsRead = false;
        const auto warWith = [&](int k) -> const CVQWar* {
            if (!targetWarsRead) {
                targetWarsRead = true;
                if (g_global)
                    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
                        const CVQWar* war = node->removed ? nullptr : node->value;
                        if (war && war->GetAttackers().IsActive() && war->GetDefenders().IsActive() &&
                            (war->GetAttackers().Holds(target) || war->GetDefenders().Holds(target)))
                            targetWars.push_back(war);
                    }
            }
            for (const CVQWar* war : targetWars) {
                const CVQAlliance& a = war->GetAttackers();
                const CVQAlliance& d = war->GetDefenders();
                if ((a.Holds(k) && d.Holds(target)) || (d.Holds(k) && a.Holds(target))) return war;
            }
            return nullptr;
        };
        for (int n = 0; n < live.count; ++n) {
            const int k = live.ids[static_cast<size_t>(n)];
            const CVQCountry* fighter = g_countries[k];
            if (k == 0 || !fighter || !fightsTarget[static_cast<size_t>(n)]) continue;
            if (k == GetIndex() || (IsAtWarWith(k) && !GetRelation(k).nonAggression)) reads.sharedEnemy = true;
            const CVQWar* war = warWith(k);
            if (!war) continue;
            const bool targetAttacks = war->GetAttackers().Holds(target);
            if (targetAttacks) {
                reads.addends.push_back(PreferenceValue(*this, &CVQPreferences::protect, k));
                if (HasGuaranteedRecently(k) && MonthsSince(war->m_startDate) < 3 && !fighter->alliance) {
                    reads.strong = reads.calledToHelp = true;
                    const int from = GetProvince(capital) ? capital : capitalFallback;
                    const int to = GetProvince(other->capital) ? other->capital : other->capitalFallback;
                    reads.addends.push_back(20.0f * aggression + 2.0f * other->belligerence -
                                            ProvinceDistance(from, to) + 25.0f);
                }
            }
            if (PreferenceValue(*this, &CVQPreferences::protect, k) >= 30.0f && war->GetDefenders().Holds(k))
                reads.strong = true;
        }
        reads.fightersRead = true;
    }
    for (const float addend : reads.addends) b += addend;
    if (reads.strong) strong = true;
    const bool sharedEnemy = reads.sharedEnemy, calledToHelp = reads.calledToHelp;
    if (!calledToHelp) {
        if (outOfSeason) return -1.0f;
        const float warValue = ai ? static_cast<float>(ai->war) : 0.0f;
        const bool befriendsMaster =
            other->overlord != 0 && PreferenceValue(*this, &CVQPreferences::befriend, other->overlord) > 0.0f;
        if (warValue < 1.0f || befriendsMaster || sharedEnemy) return -1.0f;
        b += warValue - 50.0f;
    }
    if (overlord != 0) {
        if (other->IsAtWarWith(overlord)) return 100.0f;
        if (target != overlord) return -1.0f;
    }
    const float mm = std::max(0.5f, strengthRatio());
    float d = (5.0f * static_cast<float>(lobby) - 25.0f + b) / (mm > 1.0f ? mm + 10.0f * (mm - 1.0f) : mm);
    if (calledToHelp) d += 100.0f * aggression;
    if (!strong) d *= 0.25f;
    if (GetWarSummary()) d *= 0.5f;
    return d;
}

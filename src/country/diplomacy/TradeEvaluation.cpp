// How a country values a trade deal and whether it takes it, and the war figures the AI weighs:
// the war situation, the share of its cores held by enemies, the armies it commands and its
// victory points. All of it only reads the world.
#include "country/Country.h"

#include "ai/Preferences.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/economy/ProductionCosts.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "rules/TechnologyApp.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Members are copied one by one, so an amount added to the class must be added here too.
void CTradeDeal::CopyFrom(const CTradeDeal& deal) {
    supplies = deal.supplies;
    oil = deal.oil;
    energy = deal.energy;
    rare_materials = deal.rare_materials;
    metal = deal.metal;
    money = deal.money;
    transport = deal.transport;
    escort = deal.escort;
    ic = deal.ic;
    manpower = deal.manpower;
    agreement = deal.agreement;
    std::memcpy(items, deal.items, sizeof(items));
}

namespace {

// The deal's term records.
constexpr int kTermProvincesToEvaluator = 0;
// These numbers are the first index into the deal's items. Each record has five slots, and an id
// below 1 means the slot is empty.
constexpr int kTermProvincesFromEvaluator = 1;
constexpr int kTermTechnologyToEvaluator = 2;
constexpr int kTermTechnologyFromEvaluator = 3;
constexpr int kTermDivisionsFromProposer = 4;   // their identity types follow in record 5
constexpr int kTermDivisionsFromEvaluator = 6;  // and in record 7
// A deal that asks for more than half a stock at once is refused outright.
constexpr float kRefusedDeal = 4294967296.0f;
// Naval and naval doctrine technologies are worth nothing to a country without a navy.
constexpr int kNavalTechnologyArea = 2;
constexpr int kNavalDoctrineArea = 7;
constexpr int kUpkeepPerDivision = 11;  // economy value: the upkeep a division adds

// Governments fall into three bands, 0-2, 3-6 and 7-9, and two countries clash when their bands
// differ. An own type outside 0-9 clashes with nobody.
bool IsHumanGovernmentClash(int own, int other) {
    if (own >= 7 && own <= 9) return !(other >= 7 && other <= 9);
    if (own >= 0 && own <= 2) return other > 2;
    if (own >= 3 && own <= 6) return !(other >= 3 && other <= 6);
    return false;
}

// Null when the country has no AI object. The country keeps ownership of the result.
const CVQPreferences* TradePreferencesOf(const CVQCountry& country) { return country.ai.get(); }

// The division of the identity among the country's units, its production figures fresh.
const CDivision* FindUnitDivision(const CVQCountry& country, int32_t id, int32_t type) {
    // The type is checked against 16 bits before the cast, since 65536 would otherwise wrap to 0
    // and could match another object.
    if (id < 1 || type < 0 || type > 0xFFFF) return nullptr;
    const CVQID wanted(static_cast<uint16_t>(type), id);
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit) continue;
        for (const auto& division : unit->m_divisions)
            if (division && division->GetID() == wanted) {
                // The caller reads cost and strength figures straight from the division, so they
                // are refreshed before it is handed out. The unit still owns it.
                division->RefreshStats();
                return division.get();
            }
    }
    return nullptr;
}

// The capital while the country owns it, else its fallback.
int OwnedHomeOf(const CVQCountry& country) {
    const CProvince* capital = GetProvince(country.capital);
    return capital && capital->GetOwner() == &country ? country.capital : country.capitalFallback;
}

bool IsCoreOf(const CVQCountry& country, int province) {
    return country.IsNationalProvince(province);
}

// The raw worth of a province to the country: its industry and its raw materials by the weight
// the country gives each.
float ProvinceWorth(const CVQCountry& country, const CProvince& province) {
    // Industry counts as at least 10, so even an undeveloped province is worth 5000 before its
    // materials.
    const float x = std::max(province.GetBuilding(kBuildingTypeIndustry).size, 10.0f);
    const auto weight = [&country](int resource) {
        const float w = country.GetResourceWeight(resource);
        // The weight is squared, which sharpens preferences: 2 oil at weight 1.5 add 2 * 500 *
        // 2.25 = 2250.
        return w * w;
    };
    return province.oil * 500.0f * weight(kResourceOil) + x * 500.0f +
           province.rareMaterials * 500.0f * weight(kResourceRareMaterials) +
           province.metal * 500.0f * weight(kResourceMetal) + province.energy * 500.0f * weight(kResourceEnergy);
}

// The six industry lines and the spare industry that scale what technology is worth.
float IndustryLines(const CVQCountry& country) {
    // Only the base line is held at zero or above; the other lines may be negative and lower the
    // sum.
    float lines = std::max(0.0f, country.icBase) + country.icMinister + country.icTech + country.icPolicy +
                  country.icDifficulty + country.icResource;
    lines += static_cast<float>(std::max(0, country.GetUnusedIC()));
    return lines;
}

}  // namespace

// Gives the proposer's standing with a partner: the relation in hundredths, adjusted and then
// reduced by belligerence. A relation of 100 with an ally at belligerence 25, outside an
// agreement, gives 1 + 0.5 - 0.5 = 1.
float CVQCountry::GetTradeAttitude(int partner, bool agreement) const {
    const CVQCountry* other = GetCountry(partner);
    if (!other) return 0.0f;
    float f = GetRelation(partner).GetRelation() / 100.0f;
    const bool human = IsHumanCountry(GetIndex()) || IsHumanCountry(partner);
    // The government clash counts only when a human player is on one of the two sides.
    if (human && IsHumanGovernmentClash(GetGovernmentType(), other->GetGovernmentType())) f -= 1.0f;
    if (agreement)
        f /= human ? 2.5f : 5.0f;
    else if (other->GetRelation(GetIndex()).allied)
        f += 0.5f;
    // Belligerence takes away at most 2, reached at 100, and the result is capped at 2 but has no
    // lower bound here.
    return std::min(2.0f, f - std::min(belligerence / 50.0f, 2.0f));
}

// Answers the factor by which EvaluateTradeDeal multiplies what the partner gives up; higher means
// a dearer deal. The partner's preferences are read, looking at this country as the proposer.
float CVQCountry::RateTradeDealSide(int partner, bool agreement, bool givesExtras) const {
    const float t = GetTradeAttitude(partner, agreement);
    const CVQCountry* other = GetCountry(partner);
    const CVQPreferences* preferences = other ? TradePreferencesOf(*other) : nullptr;
    const float e = preferences && preferences->trade.IsEmbargoed(GetIndex()) ? 20.0f : 1.0f;
    const float p = preferences ? static_cast<float>(FindCountryValue(preferences->trade.favored, GetIndex())) : 0.0f;
    // The starting factor is 1.25 with no preference, 1.125 with a favored value of 100, and 6
    // under an embargo.
    float g = e / (p * 0.01f + 1.0f) * 0.25f + 1.0f;
    float h = t * g;
    // A bad attitude weighs much more once technology, divisions or provinces are asked for. From
    // 1.25, an attitude of -1 raises the factor to about 1.46 for plain goods but to 6.25 with
    // extras.
    h = t > 0.0f || !givesExtras ? h / 6.0f : h * 4.0f;
    g -= h;
    const float m = std::max(1.0f, g);
    // The modifier acts only on the part above 1: a modifier of 0.5 turns 1.5 into 1.25, and a
    // factor of 1 or less stays as it is.
    return g - SumModifiersForCountryPair(GetIndex(), 21, true) * (m - 1.0f);
}

// Weighs the deal through the evaluator's eyes, with this country as proposer: positive amounts
// come to the evaluator, negative ones leave it. The result is the money still lacking, so zero or
// less means the deal pays.
float CVQCountry::EvaluateTradeDeal(int evaluator, const CTradeDeal& deal) const {
    const CVQCountry* d = GetCountry(evaluator);
    if (!d) return 0.0f;
    // Technology is worth more to a larger industry: a sum of 75 gives half value, 150 and above
    // the full value.
    const float scale = std::min(1.0f, (IndustryLines(*d) + static_cast<float>(d->ic)) / 150.0f);
    const bool atWar = d->GetWarSummary() != 0;
    float received = 0.0f, given = 0.0f;
    for (int i = 0; i < kResourceCount; ++i) {
        // Money is left out of the weighing because it is taken off at full value at the end.
        if (i == kResourceMoney) continue;
        const float j = d->GetTradeableAmount(i);
        const float w = d->GetResourceWeight(i);
        float v = deal.GetAmount(i);
        const bool warGood = atWar && (i == kResourceOil || i == kResourceSupplies);
        if (deal.agreement) {
            if (v > 0.0f) {
                // In an agreement, the part that covers a daily shortage counts fully and the rest
                // at 60 percent. With a shortage of 3, receiving 5 counts as 2 * 0.6 + 3 = 4.2.
                const float u = j < 0.0f ? std::min(v, std::fabs(j)) : 0.0f;
                received += ((v - u) * 0.6f + u) * (i == kResourceSupplies ? w * 0.5f : w);
            } else if (v < 0.0f) {
                const float m = -v;
                const float t = j > 0.0f ? std::min(m, j) : 0.0f;
                // What the evaluator has to spare costs its plain amount, anything beyond that
                // four times as much. With 3 to spare, giving 5 counts as 2 * 4 + 3 = 11.
                given += ((m - t) * 4.0f + t) * w;
            }
        } else if (v > 0.0f) {
            if (warGood) v *= 1.5f;
            received += j < 0.0f ? v * w : v * w / 1.5f;
        } else if (v < 0.0f) {
            float m = -v;
            // Tested before the wartime tripling, so the limit concerns the real amount: of a
            // stock of 100, 50 may be asked but not 51.
            if (m > d->GetStock(i) * 0.5f) return kRefusedDeal;
            if (warGood) m *= 3.0f;
            // Larger requests cost more per unit, one percent for each full ten: 100 units give
            // 10, a factor of 1.1 and a cost of 110 times the weight.
            const long tenths = static_cast<long>(std::nearbyint(m)) / 10;
            float cost = (static_cast<float>(tenths) * 0.01f + 1.0f) * m * w;
            if (!(j > 0.0f)) cost *= 2.0f;
            given += cost;
        }
    }
    bool extras = false;
    float divisionValue = 0.0f, upkeep = 0.0f, supplyNeed = 0.0f;
    const CProvince* evaluatorHome = GetProvince(OwnedHomeOf(*d));
    const CVQOwnerArea* homeArea = evaluatorHome ? evaluatorHome->GetArea() : nullptr;
    const CVQPreferences* sharing = TradePreferencesOf(*d);
    for (int slot = 0; slot < CTradeDeal::kItemsPerList; ++slot) {
        if (const int tech = deal.items[kTermTechnologyToEvaluator][slot]; tech >= 1) {
            float value = 1.0f;
            if (!IsHumanCountry(evaluator) && sharing)
                value += static_cast<float>(FindIdValue(sharing->techSharing.prioritized, tech)) / 100.0f;
            const CTechnologyApp* app = FindTechnologyApp(CVQID(kIdTypeTechnology, tech));
            const bool naval = app && (app->area == kNavalTechnologyArea || app->area == kNavalDoctrineArea);
            // A technology known to be naval is worth nothing without both a naval base and a
            // share of coast.
            if (naval && (d->navalBaseCount == 0 || !(d->coastalShare > 0.0f))) value = 0.0f;
            received += value * 2500.0f * scale;
        }
        if (const int tech = deal.items[kTermTechnologyFromEvaluator][slot]; tech >= 1) {
            // An overlord asking its puppet is spared both sharing bans. For others each ban adds
            // a sum meant to outweigh ordinary payments, yet a large enough offer could still
            // cover it.
            if (d->overlord != GetIndex() && sharing) {
                if (sharing->techSharing.IsEmbargoed(GetIndex())) given += 10000000.0f;
                if (sharing->techSharing.IsNotShared(tech)) given += 10000000.0f;
            }
            given += 5000.0f;
            extras = true;
        }
        if (const CDivision* division = FindUnitDivision(*this, deal.items[kTermDivisionsFromProposer][slot],
                                                         deal.items[kTermDivisionsFromProposer + 1][slot])) {
            // Incoming divisions count at twice their building cost, outgoing ones at a hundred
            // times. A division of 100 days at 5 a day is worth 1000 when received and costs 50000
            // when given.
            divisionValue += division->m_buildDays * division->m_dailyCost * 2.0f;
            upkeep += MiscEconomy(kUpkeepPerDivision);
            supplyNeed += division->m_maxStrength / 100.0f * division->m_supplyConsumption;
        }
        if (const CDivision* division = FindUnitDivision(*d, deal.items[kTermDivisionsFromEvaluator][slot],
                                                         deal.items[kTermDivisionsFromEvaluator + 1][slot])) {
            extras = true;
            given += division->m_buildDays * division->m_dailyCost * 100.0f;
        }
        if (const int id = deal.items[kTermProvincesToEvaluator][slot]; id >= 1)
            if (const CProvince* p = GetProvince(id)) {
                float q = ProvinceWorth(*d, *p);
                if (IsCoreOf(*d, id)) q *= 2.0f;
                CVQLandPath land;
                // Without a land route from home, a province keeps half its worth with a port, a
                // quarter with only a coast, and nothing inland. An evaluator with no home
                // province is treated as having no route.
                if (!evaluatorHome || !land.FindWithoutUnit(evaluatorHome->GetIndex(), id))
                    q *= p->IsCoastal() ? (p->HasPort() ? 0.5f : 0.25f) : 0.0f;
                // A province the proposer owns but does not control is worth a tenth, since
                // someone else holds it.
                if (p->GetOwner() == this && p->GetController() != this) q *= 0.1f;
                // The cap applies only to provinces received; those given up have none.
                received += std::min(10000.0f, q);
            }
        if (const int id = deal.items[kTermProvincesFromEvaluator][slot]; id >= 1)
            if (const CProvince* p = GetProvince(id)) {
                // Giving up a province is weighed at 33 times its worth, and a core at 99 times,
                // so such deals need a very high price.
                float q = ProvinceWorth(*d, *p) * 33.0f;
                if (IsCoreOf(*d, id)) q *= 3.0f;
                if (p->GetArea() != homeArea) q *= 0.75f;
                given += q;
                extras = true;
            }
    }
    // Divisions taken on are worth their price while the country can keep them.
    const int pool = static_cast<int>(d->manpower);
    // Divisions are credited only if manpower is above zero, which also protects the division
    // below, and if supply output exceeds present use plus their needs.
    if (pool > 0 && d->GetSupplyOutput(0.5f) > d->supplyUsage + supplyNeed) {
        const float f = (static_cast<float>(pool) - (d->GetManpowerDemand() + upkeep)) / static_cast<float>(pool);
        // A manpower shortfall lowers the value: with a pool of 100 and 120 needed, f is -0.2 and
        // 80 percent counts. Once the need passes twice the pool, the divisions count against the
        // deal.
        received += f > 0.0f ? divisionValue : (f + 1.0f) * divisionValue;
    }
    const float factor = RateTradeDealSide(evaluator, deal.agreement, extras);
    const float moneyWeight = d->GetResourceWeight(kResourceMoney);
    // The factor raises only what is given. With 300 given, 200 received, a factor of 1.25 and a
    // money weight of 1.75, the price is (375 - 200) / 1.75 = 100, so 100 money brings the result
    // to 0.
    return (factor * given - received) / moneyWeight - deal.money;
}

int CVQCountry::GetTradeDealAcceptChance(int evaluator, const CTradeDeal& deal) const {
    const CVQCountry* d = GetCountry(evaluator);
    if (!d) return 0;
    // The switch helps only a proposer that is not run by the computer.
    if (g_aiAlwaysAccepts && !IsAI()) return 100;
    if (deal.agreement && IsAI() && d->IsAI() && (d->overlord == GetIndex() || overlord == evaluator)) return 100;
    // The chance is all or nothing, and a deal that comes out exactly even is taken.
    return EvaluateTradeDeal(evaluator, deal) <= 0.0f ? 100 : 0;
}

// ---- The war figures -------------------------------------------------------------------------

int CVQCountry::RateWarSituation() const {
    // Rates the war from 0 to 100: a base set by holding the capital, times the ratio of
    // strengths, less a share for rebel-owned provinces. Leaving early here also keeps the
    // division by the number of owned provinces valid.
    if (ownedprovinces.empty()) return 0;
    const CProvince* home = GetProvince(capital);
    const float a = home && home->GetOwner() == this ? 100.0f : 50.0f;
    float own = 0.0f, enemy = 0.0f;
    if (g_global)
        for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
            const CVQWar* war = node->removed ? nullptr : node->value;
            if (!war) continue;
            const bool attacking = war->GetAttackers().Holds(GetIndex());
            // Wars this country has no part in are skipped. A country met in several of its wars
            // is added once for each.
            if (!attacking && !war->GetDefenders().Holds(GetIndex())) continue;
            const CVQAlliance& ownSide = attacking ? war->GetAttackers() : war->GetDefenders();
            const CVQAlliance& enemySide = attacking ? war->GetDefenders() : war->GetAttackers();
            for (auto it = ownSide.GetMembers().Begin(); it.IsValid(); it.Next())
                if (const CVQCountry* member = GetCountry(it.Get()))
                    own += member == this ? member->landStrength : member->landStrength / 5.0f;
            for (auto it = enemySide.GetMembers().Begin(); it.IsValid(); it.Next()) {
                const int id = it.Get();
                if (const CVQCountry* member = GetCountry(id)) {
                    const bool borders = id >= 0 && id < kCountryCount && neighbours[id];
                    // Neighbours count with their full land strength, more distant enemies with a
                    // fifth, just as allies do on the own side.
                    enemy += borders ? member->landStrength : member->landStrength / 5.0f;
                }
            }
        }
    // The added 10 keeps the ratio defined without enemies and makes it 1 in peace. Strengths of
    // 40 against 90 give 50 / 100 = 0.5.
    const float b = std::clamp((own + 10.0f) / (enemy + 10.0f), 0.34f, 3.0f);
    int rebelHeld = 0;
    for (int id : controlledprovinces)
        if (const CProvince* p = GetProvince(id); p && p->GetOwnerId() == kRebelCountry) ++rebelHeld;
    const int owned = static_cast<int>(ownedprovinces.size());
    // The loss is a percentage of the number of owned provinces: 5 counted against 20 owned take
    // off 25.
    const int lost = rebelHeld > 0 ? static_cast<int>(std::nearbyint(100.0f * static_cast<float>(rebelHeld) /
                                                                     static_cast<float>(owned)))
                                   : 0;
    const int c = static_cast<int>(std::nearbyint(a * b)) - lost;
    return std::clamp(c, 0, 100);
}

// Compares industry in cores this country controls: what it owns itself against that plus what its
// enemies own. Zero without a war.
float CVQCountry::GetEnemyOwnedCoreShare() const {
    if (!GetWarSummary()) return 0.0f;
    const CProvince* home = GetProvince(capital);
    const CVQOwnerArea* homeArea = home ? home->GetArea() : nullptr;
    const CVQLandArea* homeLand = homeArea ? const_cast<CVQOwnerArea*>(homeArea)->AsLandArea() : nullptr;
    const CAlliedArea* homeGroup = homeLand ? homeLand->GetAlliedArea() : nullptr;
    float all = 0.0f, kept = 0.0f;
    for (int id : nationalprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p || p->GetController() != this || !p->GetArea()) continue;
        CVQLandArea* land = p->GetArea()->AsLandArea();
        // Only cores linked to the capital count, either in the same area or through a shared
        // allied land group.
        const bool joined =
            p->GetArea() == homeArea || (homeGroup && land && land->GetAlliedArea() == homeGroup);
        if (!joined) continue;
        const float level = p->GetBuilding(kBuildingTypeIndustry).size;
        const int owner = p->GetOwnerId();
        if (owner == GetIndex()) {
            all += level;
            kept += level;
        } else if (IsAtWarWith(owner)) {
            // Enemy-owned industry enlarges the total alone; cores owned by a country not at war
            // with this one enter neither sum.
            all += level;
        }
    }
    // Avoids dividing by zero. If no industry was counted at all, the share comes out as 1.
    all = std::max(all, 1.0f);
    float share = 1.0f - kept / all;
    // A lost capital adds a tenth, so the result can reach 1.1. With 6 kept of 10 the share is
    // 0.4, or 0.5 without the capital.
    if (!home || home->GetOwner() != this) share += 0.1f;
    return share;
}

// Appends foreign armies under this country's command to the list, which is not cleared first. The
// units stay the property of their countries, and its own armies are not included.
void CVQCountry::CollectControlledArmies(CList<CVQUnit*>& list) const {
    if (GetIndex() == kRebelCountry) return;
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* other = GetCountry(id);
        if (!other || other == this || id == kRebelCountry) continue;
        // A country at war with this one is skipped, unless its relation still carries a
        // non-aggression pact.
        if (other->IsAtWarWith(GetIndex()) && !other->GetRelation(GetIndex()).nonAggression) continue;
        for (auto* node = other->GetUnitList().GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->removed ? nullptr : node->value;
            if (unit && unit->IsArmy() && unit->GetControllingCountryId() == GetIndex()) list.AddTail(unit);
        }
    }
}

float CVQCountry::GetVictoryPoints() const {
    int total = 0;
    for (int id : ownedprovinces)
        if (const CProvince* p = GetProvince(id)) total += p->GetPoints();
    // The stored points are cut to a whole number before adding, so 12.9 counts as 12.
    return static_cast<float>(total + static_cast<int>(victoryPoints));
}

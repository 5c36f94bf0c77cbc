// The armament minister's construction planner: the wished buildings from the country's
// shortages and construction preferences, the convoy ships started at once, and the wishes
// started at random until the construction budget is spent.
#include "ai/ministers/AIArmamentMinister.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Random.h"
#include "country/CountryKinds.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kTransports = 0, kEscorts = 1;
// Economy value 64: the energy a level of synthetic oil plant uses.
constexpr int kSyntheticOilEnergy = 64;

// Infrastructure is tested first, so its cap of 2 wins over whichever range its number falls in.
// After that, types 2 to 10 and 13 stop at 10 and everything else stops at 100. The cap is applied
// once more just before a wish is started.
int MaxLevel(int type) {
    if (type == kBuildingTypeInfrastructure) return 2;
    if (type == 11 || type == 12 || type < 2 || type > 13) return 100;
    return 10;
}

// A build mode of the preferences for the country's state of war.
bool ModeOn(int mode, bool atWar) {
    // A mode that is none of the three values yields false, so an unknown setting leaves that
    // building off in peace and in war.
    return mode == QAVConstructionPrefs::kYes || (mode == QAVConstructionPrefs::kAtWar && atWar) ||
           (mode == QAVConstructionPrefs::kNotAtWar && !atWar);
}

// An empty list contains nothing. Where an empty preference list should mean something wider, as
// for anti-air and coastal forts, the caller has to test for that itself.
bool Listed(const std::vector<int>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Reads size, while CurrentLevel reads currentSize. The limits of the forts and bases use the
// latter and the last check before a start uses this one, so swapping them changes what gets
// built.
float Level(const CProvince& province, int type) {
    return province.GetBuilding(type).size;
}

float CurrentLevel(const CProvince& province, int type) {
    return province.GetBuilding(type).currentSize;
}

// Ordered by descending score; a new province goes before the first with a lower score.
void InsertByScore(std::vector<std::pair<float, int>>& ordered, float score, int province) {
    // The comparison is strict, so equal scores keep the order in which the provinces were
    // visited. With 210 and 200 in the list, a new 205 goes between them and a new 200 goes to the
    // end.
    auto at = std::find_if(ordered.begin(), ordered.end(), [score](const auto& e) { return e.first < score; });
    ordered.insert(at, {score, province});
}

}  // namespace

// Adds the full size of each unfinished run in the province, whereas the inProduction table in
// PlanConstruction adds only what is left of it. A run of 5 with 2 done counts 5 here and 3 there.
// Without a country the result is 0.
float CAIArmamentMinister::CountBuildingsInProduction(int type, int province) const {
    const CVQAI* country = GetCountry();
    float levels = 0.0f;
    if (!country) return levels;
    for (const auto& item : country->developments)
        if (item && item->IsProvinceDevelopment() && item->done < item->size && item->location == province &&
            static_cast<const CProvinceDevelopment&>(*item).type == type)
            levels += static_cast<float>(item->size);
    return levels;
}

// Works in three stages: it totals what is already being built, lets each building type add wishes
// to two lists, then draws wishes from the lists until the daily budget is reached. Convoys skip
// the lists and are requested directly between the last two stages. Nothing is charged to the
// budget while wishes are gathered, so the lists may hold far more than can be paid for.
void CAIArmamentMinister::PlanConstruction() {
    CVQAI* country = GetCountry();
    if (!country || !country->ai) return;
    const QAVConstructionPrefs& prefs = country->ai->construction;
    const CVQMilitaryPrefs& military = country->ai->military;
    const bool atWar = country->GetWarSummary() != 0;
    const int ic = country->ic;
    // A daily sum, compared with daily costs below. With 100 ic, a max_factor of 0.5 and
    // production at 0.3 it is 100 * 0.5 * 0.35 = 17.5; the added 0.05 keeps it above zero when
    // production is 0.
    const float budget = static_cast<float>(ic) * prefs.max_factor * (country->production + 0.05f);

    float spent = 0.0f;
    float inProduction[kProductionBuildingTypes] = {};
    float shipsInProduction[2] = {};
    for (const auto& item : country->developments) {
        if (!item || item->done >= item->size) continue;
        if (item->IsProvinceDevelopment()) {
            // Only province buildings use up the budget. Running convoy orders are counted as
            // ships further down, but their cost is not added.
            spent += item->GetDailyCost();
            const int type = static_cast<const CProvinceDevelopment&>(*item).type;
            // The range test protects the fixed-size table from a development whose type lies
            // outside it.
            if (type >= 0 && type < kProductionBuildingTypes) inProduction[type] += static_cast<float>(item->size - item->done);
        } else if (item->IsConvoyDevelopment()) {
            const int kind = static_cast<const CConvoyDevelopment&>(*item).type;
            // Multiplied by the convoy size so that the figure is in the same unit as the
            // country's transports and escorts, to which it is added later.
            if (kind == kTransports || kind == kEscorts) shipsInProduction[kind] += static_cast<float>(item->size) * g_convoySize[kind];
        }
    }
    // Leaving here also skips the convoys, although they are not charged to this budget.
    if (budget - spent <= 0.0f) return;

    // The most levels one wish may ask for where this cap is applied: 30 ic gives 1, 120 gives 2,
    // and from 500 on it stays at 10.
    const int batchCap = std::clamp(ic / 50, 1, 10);
    // A type without build days or daily cost in the rules is never planned.
    auto buildable = [&](int type) {
        // The range test has to come first, because the tests after it index the rule tables with
        // the type.
        return type > 0 && type < kProductionBuildingTypes && g_buildingBuildTime[type] > 0 && g_buildingCost[type] > 0.0f &&
               country->allowed_buildings[type];
    };
    // How many levels fit into 360 days, but at least one: 90 days give 4, 400 days give 1. It
    // divides by the build time, so a type must have passed buildable or enabled before this is
    // called.
    auto perBatch = [&](int type) { return std::max(1, 360 / static_cast<int>(g_buildingBuildTime[type])); };
    auto enabled = [&](int mode, int type) { return ModeOn(mode, atWar) && buildable(type); };
    // No preference can raise a limit above 10. A negative one passes through and simply leaves no
    // room.
    auto limitOf = [](int value) { return std::min(value, 10); };

    struct SWish {
        int type;
        float amount;
        int province;
    };
    // The final draw empties priority before it touches general. Only synthetic oil is put into
    // priority.
    std::vector<SWish> priority, general;

    // Reactor and rocket site: one site, grown while none is in production.
    auto planSite = [&](int type, int mode, int maxLevel, int preferred) {
        if (!enabled(mode, type)) return;
        int site = 0;
        float level = 0.0f;
        // The first owned province that has the building becomes the site, so an existing site
        // wins over the preferred province.
        for (int id : country->ownedprovinces)
            if (const CProvince* p = GetProvince(id); p && Level(*p, type) > 0.0f) {
                site = id, level = Level(*p, type);
                break;
            }
        // Reactor levels are summed over the whole country, while for the rocket site only the
        // level found above counts.
        const float have = (type == kBuildingTypeNuclearReactor ? country->SumBuildingLevel(type) : level) + inProduction[type];
        const float limit = static_cast<float>(limitOf(maxLevel));
        if (!(limit - have > 0.0f) || inProduction[type] > 0.0f) return;
        // With no site yet, a preferred province below 1 means none was given, and the capital is
        // used.
        const int province = site != 0 ? site : (preferred < 1 ? country->capital : preferred);
        // The tightest of four bounds. With 3 levels present, a limit of 6, a batch cap of 4 and 2
        // levels a year, it is min(7, 3, 4, 2) = 2. It stays a float and is cut to whole levels
        // only when the wish is started.
        const float amount = std::min({10.0f - have, limit - have, static_cast<float>(batchCap), static_cast<float>(perBatch(type))});
        general.push_back({type, amount, province});
    };
    planSite(kBuildingTypeNuclearReactor, prefs.nuclear_reactor, prefs.max_nuclear, prefs.nuclear_reactor_prov);
    planSite(kBuildingTypeRocketTest, prefs.rocket_test, prefs.max_rocket, prefs.rocket_test_prov);

    // Synthetic oil when oil runs short and the energy to make it is there.
    const float oilBalance = country->GetResourceIncome(kResourceOil) - country->GetResourceExpense(kResourceOil);
    const float energyBalance = country->GetResourceIncome(kResourceEnergy) - country->GetResourceExpense(kResourceEnergy);
    // The first test also protects the division by energy_to_oil below. The last one allows a new
    // plant only while no other is being built.
    if (country->energy_to_oil > 0.0f && buildable(kBuildingTypeSyntheticOil) && inProduction[kBuildingTypeSyntheticOil] <= 0.0f) {
        const float plantUse =
            country->SumBuildingLevel(kBuildingTypeSyntheticOil) * MiscEconomy(kSyntheticOilEnergy) / country->energy_to_oil;
        // Either the surplus covers the plants, or the stock covers the gap for five years of 360
        // days. A balance of 10 against a use of 12 is short by 2 a day, so the stock must exceed
        // 3600.
        const bool energy = energyBalance > plantUse || (energyBalance - plantUse) * 360.0f * 5.0f + country->energy > 0.0f;
        const bool room = budget - spent > 0.5f * g_buildingCost[kBuildingTypeSyntheticOil] || country->oil / oilBalance < 360.0f;
        if (oilBalance < -50.0f && energy && room) {
            int best = 0, bestScore = 0;
            for (int id : country->controlledprovinces) {
                const CProvince* p = GetProvince(id);
                if (!p || !country->IsNationalProvince(id)) continue;
                // The random part of up to 19 can outweigh industry: level 5 with a roll of 18
                // scores 23 and beats level 15 with a roll of 3.
                const int score = static_cast<int>(Level(*p, kBuildingTypeIndustry)) + AIRand() % 20;
                if (score > bestScore) best = id, bestScore = score;
            }
            priority.push_back({kBuildingTypeSyntheticOil, 1.0f, best});
        }
    }

    // Infrastructure.
    if (buildable(kBuildingTypeInfrastructure)) {
        const int type = kBuildingTypeInfrastructure;
        // n is the number of levels to hand out, 3% of the controlled provinces and between 1 and
        // 5. With 120 provinces it starts at 3; one province already building leaves 2, and war
        // halves that to 1.
        int n = static_cast<int>(std::clamp(static_cast<float>(country->controlledprovinces.size()) * 0.03f, 1.0f, 5.0f));
        for (int id : country->controlledprovinces) n -= CountBuildingsInProduction(type, id) > 0.0f ? 1 : 0;
        if (atWar) n /= 2;
        std::vector<std::pair<float, int>> ordered;
        if (n > 0)
            for (int id : country->controlledprovinces) {
                const CProvince* p = GetProvince(id);
                if (!p) continue;
                const float building = CountBuildingsInProduction(type, id);
                // The margin of 0.004 treats a level a hair below 2 as full, so a rounding
                // remainder does not earn a wish.
                if (Level(*p, type) + building + 0.004f > 2.0f) continue;
                // The 1300 taken off for a running build outweighs the list and national bonuses
                // together. Such a province gets in only if industry and resources add more than
                // the missing 100.
                const float score = (Listed(prefs.Infra_provs, id) ? 1000.0f : 0.0f) +
                                    (country->IsNationalProvince(id) ? 200.0f : 0.0f) - (building > 0.0f ? 1300.0f : 0.0f) +
                                    10.0f * Level(*p, kBuildingTypeIndustry) + p->maxEnergy + 2.0f * p->maxMetal +
                                    4.0f * p->maxRareMaterials + 2.0f * p->maxOil;
                if (score > 0.0f) InsertByScore(ordered, score, id);
            }
        // Rounded to the nearest level, not down: 7.2 left at a cost of 2 gives 4. The other
        // sections' wishes are not deducted, because spent does not change until the final draw.
        int k = static_cast<int>(std::lrintf((budget - spent) / g_buildingCost[type]));
        for (const auto& [score, id] : ordered) {
            if (n <= 0 || k <= 0) break;
            // The province pointer needs no test, since only provinces that were found went into
            // the ordered list. At level 1.5 the amount is 0; that wish uses up neither counter
            // and is dropped in the final draw.
            const int amount = std::min({static_cast<int>(2.0f - Level(*GetProvince(id), type)), batchCap, perBatch(type), n});
            general.push_back({type, static_cast<float>(amount), id});
            n -= amount;
            k -= amount;
        }
    }

    // Industry.
    if (buildable(kBuildingTypeIndustry)) {
        const int type = kBuildingTypeIndustry;
        const int year = GetCurrentDate().GetYear();
        // The scarcest surplus decides. With 20 energy, 8 metal and 3 rare materials to spare, it
        // is min(10, 8, 6) = 6 levels. A shortage of one of them makes m negative and stops the
        // section.
        int m = std::min({static_cast<int>(0.5f * energyBalance),
                          static_cast<int>(country->GetResourceIncome(kResourceMetal) - country->GetResourceExpense(kResourceMetal)),
                          static_cast<int>(2.0f * (country->GetResourceIncome(kResourceRareMaterials) -
                                                   country->GetResourceExpense(kResourceRareMaterials)))});
        // Replaces the resource limit instead of adding to it, so industry grows even during
        // shortages: 85 ic give 8. The manpower and end-year test follows and can still set m to
        // 0.
        if (year < prefs.force_ic_until) m = std::max(1, ic / 10);
        if (country->manpower < 20.0f || prefs.ic_end_year < year) m = 0;
        m -= static_cast<int>(inProduction[type]);
        if (m > 0 && (!atWar || prefs.ic_at_war)) {
            std::vector<std::pair<float, int>> ordered;
            for (int id : country->controlledprovinces) {
                const CProvince* p = GetProvince(id);
                if (!p || CurrentLevel(*p, kBuildingTypeInfrastructure) < 0.4f) continue;
                // The level counts against the province, which spreads industry out. One that is
                // neither listed nor national cannot rise above 0, and one with industry already
                // under way reaches -100 at best, so both stay out.
                const float score = -Level(*p, type) + (Listed(prefs.IC_provs, id) ? 1000.0f : 0.0f) +
                                    (country->IsNationalProvince(id) ? 200.0f : 0.0f) -
                                    (CountBuildingsInProduction(type, id) > 0.0f ? 1300.0f : 0.0f);
                if (score > 0.0f) InsertByScore(ordered, score, id);
            }
            int k = static_cast<int>(std::lrintf((budget - spent) / g_buildingCost[type]));
            for (const auto& [score, id] : ordered) {
                if (m <= 0 || k <= 0) break;
                const int amount = std::min({static_cast<int>(100.0f - Level(*GetProvince(id), type)), batchCap, perBatch(type), m});
                general.push_back({type, static_cast<float>(amount), id});
                m -= amount;
                k -= amount;
            }
        }
    }

    // Anti-air on at most a third of the candidates.
    if (enabled(prefs.AA_batteries, kBuildingTypeAntiAir)) {
        const int type = kBuildingTypeAntiAir;
        // An empty list means every controlled province. A filled one is taken as it is, without
        // asking who controls its provinces.
        const std::vector<int>& pool = prefs.AA_provs.empty() ? country->controlledprovinces : prefs.AA_provs;
        int candidates = 0;
        std::vector<std::pair<float, int>> ordered;
        for (int id : pool) {
            const CProvince* p = GetProvince(id);
            if (!p || !(Level(*p, type) < 10.0f)) continue;
            // Counted before the score test, so provinces that score too low still raise the cap
            // of a third.
            ++candidates;
            const float current = p->GetController() ? CurrentLevel(*p, type) : 0.0f;
            const float score = Level(*p, kBuildingTypeIndustry) - current + (Listed(prefs.IC_provs, id) ? 1000.0f : 0.0f) +
                                (country->IsNationalProvince(id) ? 200.0f : 0.0f);
            // A national province that is not in IC_provs passes only if its industry exceeds its
            // anti-air: 6 against 2 scores 204, 6 against 6 scores just 200 and fails.
            if (score > 200.0f) InsertByScore(ordered, score, id);
        }
        int added = 0;
        for (const auto& [score, id] : ordered) {
            // The test on added lets one wish through even when the third rounds to 0, as with 2
            // candidates. With 10 candidates the loop stops after 3. Provinces without room do not
            // count.
            if (added > 0 && added >= candidates / 3) break;
            const CProvince* p = GetProvince(id);
            const float current = p->GetController() ? CurrentLevel(*p, type) : 0.0f;
            const int room = limitOf(prefs.max_AA_level) - static_cast<int>(CountBuildingsInProduction(type, id) + current);
            if (room < 1) continue;
            general.push_back({type, static_cast<float>(std::min({batchCap, perBatch(type), room})), id});
            ++added;
        }
    }

    // Forts and bases in one pass.
    for (int id : country->controlledprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p || Level(*p, kBuildingTypeInfrastructure) <= 0.1f) continue;
        // The sum is cut to a whole number before it is subtracted: a run of 2 and a current level
        // of 1.5 make 3, so a limit of 5 leaves room for 2.
        auto roomFor = [&](int type, int maxLevel) {
            return limitOf(maxLevel) - static_cast<int>(CountBuildingsInProduction(type, id) + CurrentLevel(*p, type));
        };
        if (enabled(prefs.land_fort, kBuildingTypeLandFort)) {
            const int room = roomFor(kBuildingTypeLandFort, prefs.max_land_level);
            // A listed province counts as border at once. Otherwise one neighbour whose owner is
            // in fort_borders is enough, and the loop stops there.
            bool border = Listed(prefs.fort_provs, id);
            for (int i = 0; i < p->GetNeighbourCount() && !border; ++i) {
                const CProvince* next = GetProvince(p->GetNeighbourId(i));
                border = next && next->GetOwner() && Listed(prefs.fort_borders, next->GetOwner()->GetIndex());
            }
            if (room > 0 && border)
                general.push_back({kBuildingTypeLandFort, static_cast<float>(std::min(room, perBatch(kBuildingTypeLandFort))), id});
        }
        // With a list, just its coastal provinces qualify; without one, the coastal provinces that
        // have a port.
        if (enabled(prefs.coastal_fort, kBuildingTypeCoastalFort) && p->IsCoastal() &&
            (Listed(prefs.coastal_fort_provs, id) || (prefs.coastal_fort_provs.empty() && p->HasPort()))) {
            const int room = roomFor(kBuildingTypeCoastalFort, prefs.max_coastal_level);
            if (room > 0)
                general.push_back({kBuildingTypeCoastalFort, static_cast<float>(std::min(room, perBatch(kBuildingTypeCoastalFort))), id});
        }
        // The lists are held by reference, so building this table for each province copies none of
        // them.
        struct SListedKind {
            int mode, type, maxLevel;
            const std::vector<int>& provinces;
        };
        const SListedKind kinds[] = {{prefs.radar_station, kBuildingTypeRadar, prefs.max_radar, prefs.radar_provs},
                                     {prefs.air_base, kBuildingTypeAirBase, prefs.max_air_base, prefs.air_base_provs},
                                     {prefs.naval_base, kBuildingTypeNavalBase, prefs.max_naval_base, prefs.naval_base_provs}};
        for (const SListedKind& kind : kinds) {
            // Here an empty list means that nothing is built, unlike for anti-air and coastal
            // forts.
            if (!enabled(kind.mode, kind.type) || !Listed(kind.provinces, id)) continue;
            const int room = roomFor(kind.type, kind.maxLevel);
            if (room > 0) general.push_back({kind.type, static_cast<float>(std::min(room, perBatch(kind.type))), id});
        }
    }

    // Convoys, for a country whose land lies apart.
    if (country->homePortCount >= 1 && country->landAreas.GetCount() > 1 && g_convoySize[kTransports] > 0.0f &&
        g_convoySize[kEscorts] > 0.0f) {
        const float extra = atWar ? military.extra_convoys_war : military.extra_convoys_peace;
        const float need = static_cast<float>(country->transportsWanted);
        // The shortfall in ships. With 100 wanted, an extra share of 0.2, 90 in service and 10
        // being built, j is 20 + 100 - 100 = 20.
        const float j = need * extra + need - (country->transports + shipsInProduction[kTransports]);
        const int transportUnits = static_cast<int>(std::lrintf(j / g_convoySize[kTransports]));
        const int escortUnits = static_cast<int>(std::lrintf((0.25f * j - (country->escorts + shipsInProduction[kEscorts])) /
                                                             g_convoySize[kEscorts]));
        const int limit = atWar ? military.max_batch_war : military.max_batch_peace;
        auto start = [&](int kind, int count) {
            country->RequestStartConvoyDevelopment(kind, count, country->GetConvoyBuildTime(kind, count), g_convoyCost[kind], 0.0f,
                                                   country->DrawIdentity());
        };
        if (transportUnits > 0) {
            int perRun = transportUnits, runs = 1;
            const int oneDays = country->GetConvoyBuildTime(kTransports, 1);
            if (country->GetConvoyBuildTime(kTransports, transportUnits) > limit) {
                // A limit of no days fits no transport: nothing is started, and nothing divides by it.
                perRun = limit / (oneDays + 1);
                runs = limit > 0 ? std::clamp(country->GetConvoyBuildTime(kTransports, transportUnits) / limit, 1, 10) : 1;
                if (country->GetConvoyBuildTime(kTransports, perRun) > limit) perRun = limit / (oneDays + 1);
            }
            // Transports already in production, counted in ships, hold back new runs once they
            // reach 11. For escorts the mark is 6.
            if (perRun > 0 && shipsInProduction[kTransports] < 11.0f)
                for (int r = 0; r < runs; ++r) start(kTransports, perRun);
        }
        if (escortUnits > 0 && shipsInProduction[kEscorts] < 6.0f) start(kEscorts, escortUnits);
    }

    // Start wishes at random, the priority list first, while the budget lasts.
    while (budget > spent && !(priority.empty() && general.empty())) {
        std::vector<SWish>& list = priority.empty() ? general : priority;
        const size_t index = static_cast<size_t>(AIRand()) % list.size();
        // Copied before the erase, which would leave a reference into the list pointing at another
        // wish or past the end. Each turn removes one wish, so the loop ends even if none can be
        // started.
        const SWish wish = list[index];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        const CProvince* p = GetProvince(wish.province);
        const int amount = static_cast<int>(wish.amount);
        // A wish of no whole level would still be built as one.
        if (!p || amount < 1) continue;
        // Checked again here because the wishes were worked out separately. Runs in production
        // count as if finished.
        const float level = Level(*p, wish.type) + wish.amount + CountBuildingsInProduction(wish.type, wish.province);
        if (level > static_cast<float>(MaxLevel(wish.type))) continue;
        country->RequestStartProvinceBuilding(wish.type, wish.province, amount,
                                              country->GetBuildingBuildTime(wish.type, amount), g_buildingCost[wish.type],
                                              g_buildingManpower[wish.type], country->DrawIdentity());
        // One daily cost per run, however many levels it has. The last start may overshoot: at 9.5
        // of 10 spent, a cost of 2 still goes through and ends at 11.5.
        spent += g_buildingCost[wish.type];
    }
}

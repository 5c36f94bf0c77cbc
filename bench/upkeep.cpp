// The country upkeep of a world of 100 countries of 26 provinces with 3,000 divisions, half the
// countries at war with a neighbour: a day of trade reach and repair, reinforcement and upgrade,
// an hour of border tables and division supply draws, and a capture back and forth.
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds a world of 100 x 26 = 2,600 provinces and 100 x 10 x 3 = 3,000 divisions, and times
// passes of country upkeep over it. Each benchmark makes its own SWorld before its loop, so the
// building is not timed. The world is reached through globals that the constructor fills and the
// destructor empties, so two must not be alive at once. Nothing is set back between iterations:
// each pass starts from what the last one left.
constexpr int kCountries = 100;
constexpr int kProvincesPerCountry = 26;
constexpr int kUnitsPerCountry = 10;
constexpr int kDivisionsPerUnit = 3;

struct SWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::vector<std::unique_ptr<CVQCountry>> countries;

    // The order matters: the clock must exist before its date is set, g_global before the rules
    // are filled in, and the province array before countries take their land.
    SWorld() {
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1939));
        g_global = global.get();
        for (int k : {25, 26, 27, 28, 29, 36, 37}) g_global->miscEconomy[k] = 1.0f;
        // The one model of division type 0, the type every unit below is given.
        auto record = std::make_unique<CLandDivisionTemplate>();
        record->cost = 10.0f;
        record->buildTime = 90;
        record->manpower = 1.0f;
        g_global->divisionModels[0].push_back(std::move(record));
        // One more than the provinces used, as ids start at 1 and province 0 goes to no country.
        const int count = kCountries * kProvincesPerCountry + 1;
        MakeProvinceArray(count);
        for (int id = 0; id < count + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        for (int id = 1; id < count; ++id) {
            g_provinces[id].SetTerrain(kTerrainClear);
            // The provinces form one long chain, linked both ways. Province 26, the last of
            // country 1, thus borders 27, the first of country 2, and countries with consecutive
            // numbers are neighbours.
            if (id > 1) {
                g_provinces[id].AddNeighbour({id - 1, kAdjacencyPlain, 0});
                g_provinces[id - 1].AddNeighbour({id, kAdjacencyPlain, 0});
            }
        }
        for (int c = 1; c <= kCountries; ++c) {
            countries.push_back(std::make_unique<CVQCountry>());
            CVQCountry& country = *countries.back();
            country.SetID(CVQID(kIdTypeCountry, c));
            g_countries[c] = &country;
            country.ic = 50;
            country.reinforcement = country.upgrading = 0.2f;
            country.manpower = 1000.0f;
            country.supplies = 1e6f;
            // Country 1 holds provinces 1 to 26, country 2 holds 27 to 52, and country 100 ends at
            // 2600.
            const int first = (c - 1) * kProvincesPerCountry + 1;
            country.capital = first;
            for (int id = first; id < first + kProvincesPerCountry; ++id) {
                CProvince& province = g_provinces[id];
                UpdateAreasOnControllerChange(&province, &country, nullptr);
                province.AssignOwner(&country);
                province.AssignController(&country);
                province.AddBuilding(1, 4.0f);
                country.nationalprovinces.push_back(id);
                country.supplyReach[id] = 10000;
            }
            for (int u = 0; u < kUnitsPerCountry; ++u) {
                CVQUnit* unit = country.AdoptUnit(MakeUnit(kUnitLand, c));
                unit->AssignNewID();
                // The ten units stand one each in the country's first ten provinces.
                unit->SetLocation(first + u);
                for (int d = 0; d < kDivisionsPerUnit; ++d) unit->AddDivision(0, "division")->m_strength = 60.0f;
            }
        }
        // Steps of four give the pairs 1-2, 5-6, up to 97-98: 25 wars, so 50 countries fight and
        // 50 are at peace. The war is marked in both countries' relations.
        for (int c = 1; c + 1 <= kCountries; c += 4) {
            g_countries[c]->GetRelation(c + 1).war = g_countries[c + 1]->GetRelation(c).war = 1;
            g_countries[c]->SetWarSummary(1);
            g_countries[c + 1]->SetWarSummary(1);
        }
        // Areas come last, once terrain, links, controllers and wars are all in place.
        BuildSeaAndLakeAreas();
        RebuildAreas();
    }
    // Areas go while provinces and countries still stand. The g_countries entries are nulled
    // before the countries are destroyed, so none is left pointing at a dead one; the rules object
    // itself lasts until the members are destroyed.
    ~SWorld() {
        DestroyAllAreas();
        for (int c = 1; c <= kCountries; ++c) g_countries[c] = nullptr;
        countries.clear();
        FreeProvinceArray();
        g_global = nullptr;
        CGameClock::Stop();
    }
};

void BM_TradeReachDay(benchmark::State& state) {
    SWorld world;
    for (auto _ : state)
        for (auto& country : world.countries) country->UpdateAreaEffectivity();
}
BENCHMARK(BM_TradeReachDay)->Unit(benchmark::kMillisecond);

void BM_RepairReinforceUpgradeDay(benchmark::State& state) {
    SWorld world;
    for (auto _ : state)
        for (auto& country : world.countries) country->UpgradeDivisions(true);
}
BENCHMARK(BM_RepairReinforceUpgradeDay)->Unit(benchmark::kMillisecond);

void BM_UpkeepHour(benchmark::State& state) {
    SWorld world;
    for (auto _ : state)
        for (auto& country : world.countries) {
            country->UpdateNeighborCountries();
            // Each country asks for 10 x 3 draws of 0.1, or 3 supplies a pass, against a starting
            // stock of a million.
            for (auto* node = country->GetUnits().GetHeadNode(); node; node = node->next)
                for (int d = 0; d < kDivisionsPerUnit; ++d)
                    benchmark::DoNotOptimize(country->DrawSupplies(node->value->GetProvince(), 0.1f));
        }
}
BENCHMARK(BM_UpkeepHour)->Unit(benchmark::kMillisecond);

void BM_Capture(benchmark::State& state) {
    SWorld world;
    CProvince& border = g_provinces[kProvincesPerCountry];
    CVQCountry* sides[2] = {g_countries[1], g_countries[2]};
    // Country 1 holds the border province at the start, so the first capture must go to sides[1],
    // country 2. Flipping turn then makes each iteration a real change of hands between two
    // countries at war.
    int turn = 1;
    for (auto _ : state) {
        border.SetController(sides[turn], false);
        turn = 1 - turn;
    }
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMicrosecond);

}  // namespace

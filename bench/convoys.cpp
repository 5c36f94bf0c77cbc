// Hourly convoy and unit work on a full-size world of 100 countries: the convoy route check with
// 300 convoys (a supply, a resource and a trade convoy each) on 2,600 and on 10,000 provinces, and
// the hourly upkeep and stock pooling of 600 units holding 3,000 divisions.
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "country/diplomacy/Treaty.h"
#include "events/Scheduler.h"
#include "military/Convoy.h"
#include "military/ConvoyRoutes.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds a synthetic world once per benchmark and times hourly work on it. The world fills the
// process-wide tables for provinces, countries, clock and scheduler, so only one may exist at a
// time, and its destructor empties them again. The route benchmarks differ only in province count,
// while the upkeep benchmark walks the units of the countries. State carries over between
// iterations, apart from the queued events that the route check drops.
constexpr int kCountries = 100;
constexpr int kSeasPerCountry = 6;
constexpr int kUnitsPerCountry = 6;
constexpr int kDivisionsPerUnit = 5;

// Each country holds a block of provinces: a chain of land with a port at each end, then a chain
// of sea zones that runs on into the next country's. Convoys sail from a port along the seas of
// the next few blocks to a port further on.
struct SWorld {
    // Owns the rules object; g_global is only a raw alias to it, set in the constructor and
    // cleared in the destructor.
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::vector<std::unique_ptr<CVQCountry>> countries;
    std::vector<std::unique_ptr<CVQTreaty>> treaties;
    int perCountry;
    int land;

    // The division drops any remainder. With 2600 provinces perCountry is 26 and land is 20.
    // Members initialise in declaration order, so perCountry must stay declared before land, which
    // reads it.
    explicit SWorld(int provinces) : perCountry(provinces / kCountries), land(perCountry - kSeasPerCountry) {
        SetIDGenerator(CVQID(), 0);
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1939));
        g_global = global.get();
        for (int k : {25, 26, 27, 28, 29, 36, 37}) g_global->miscEconomy[k] = 1.0f;
        auto record = std::make_unique<CLandDivisionTemplate>();
        record->cost = 10.0f;
        record->buildTime = 90;
        record->manpower = 1.0f;
        record->maxSupplyStock = 10.0f;
        record->maxOilStock = 5.0f;
        record->SetSupplyConsumption(1.0f);
        record->SetFuelConsumption(0.5f);
        g_global->divisionModels[0].push_back(std::move(record));
        // Block ids start at 1, so one slot more than the blocks need is made: 2601 for 2600
        // provinces. Id 0 belongs to no country and gets no links.
        const int count = kCountries * perCountry + 1;
        MakeProvinceArray(count);
        for (int id = 0; id < count + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        for (int c = 1; c <= kCountries; ++c) {
            const int first = First(c);
            // In the smaller world country 1 has land 1 to 20 and sea 21 to 26, and country 2
            // starts at 27.
            for (int id = first; id < first + perCountry; ++id)
                g_provinces[id].SetTerrain(id < first + land ? kTerrainClear : kTerrainSea);
            for (int id = first + 1; id < first + land; ++id) Link(id - 1, id);
            for (int id = first + land + 1; id < first + perCountry; ++id) Link(id - 1, id);
            // Joins the last sea zone of the previous block to the first of this one, for example
            // 26 to 47.
            if (c > 1) Link(First(c - 1) + perCountry - 1, first + land);
            // Both ports open onto the same sea zone, the first of the block: ports 1 and 20 both
            // onto 21. This is why a convoy path may start at either port and go straight on to
            // that zone.
            for (int port : {first, first + land - 1}) {
                Link(port, first + land);
                g_provinces[port].portSeaZone = first + land;
                g_provinces[port].AddBuilding(kBuildingTypeNavalBase, 4.0f);
            }
        }
        for (int c = 1; c <= kCountries; ++c) {
            countries.push_back(std::make_unique<CVQCountry>());
            CVQCountry& country = *countries.back();
            country.SetID(CVQID(kIdTypeCountry, c));
            // Registered before anything else refers to the country by number; AddConvoy and the
            // war setup below look it up here.
            g_countries[c] = &country;
            country.manpower = 1000.0f;
            country.supplies = 1e6f;
            country.oil = 1e6f;
            const int first = First(c);
            country.capital = first;
            for (int id = first; id < first + land; ++id) {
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
                // Units stand on the first six land provinces of the block, so land must be at
                // least kUnitsPerCountry.
                unit->SetLocation(first + u);
                for (int d = 0; d < kDivisionsPerUnit; ++d) {
                    // The five divisions of a unit start with 0, 1, 2, 3 and 4 supplies and half
                    // as much oil, 10 and 5 in total.
                    CDivision* division = unit->AddDivision(0, "division");
                    division->m_strength = 60.0f;
                    division->m_supplies = static_cast<float>(d);  // uneven stocks for the pooling
                    division->m_oil = static_cast<float>(d) * 0.5f;
                }
            }
        }
        for (int c = 1; c <= kCountries; ++c) {
            // For country 1 this runs from port 1 through the seas of blocks 1, 2 and 3 to port
            // 53, a path of 20 provinces.
            AddConvoy(c, First(c), Port(c + 2), true);  // supply
            AddConvoy(c, First(c) + land - 1, Port(c + 1), false);  // resources
            // Trade with a partner three blocks on.
            const int partner = Wrap(c + 3);
            auto treaty = std::make_unique<CVQTreaty>(CVQTreaty::kTrade, CVQID());
            // The id has to be assigned before the trade convoy copies it below. The convoy refers
            // to the treaty by id alone, and the treaties vector keeps the object alive.
            treaty->AssignNewID();
            treaty->m_country1 = c;
            treaty->m_country2 = partner;
            CConvoy& trade = AddConvoy(c, First(c), Port(c + 3), false);
            trade.m_trade = true;
            trade.m_treatyId = treaty->GetID();
            treaties.push_back(std::move(treaty));
        }
        // Puts 25 separate pairs at war, 1 with 2, 5 with 6, up to 97 with 98. The war flag is set
        // on both sides of each pair.
        for (int c = 1; c + 1 <= kCountries; c += 4) {
            g_countries[c]->GetRelation(c + 1).war = g_countries[c + 1]->GetRelation(c).war = 1;
            g_countries[c]->SetWarSummary(1);
            g_countries[c + 1]->SetWarSummary(1);
        }
        // Areas are built last, once terrain, links and controllers are all in place.
        BuildSeaAndLakeAreas();
        RebuildAreas();
    }
    ~SWorld() {
        // Queued events go first, while the countries, convoys and provinces they may concern
        // still exist. The provinces' convoy lists are emptied before the countries go, and the
        // province array is freed only after them.
        g_scheduler.RemoveAll();
        for (int id = 0; id < GetProvinceCount(); ++id) g_provinces[id].convoys.clear();
        DestroyAllAreas();
        for (int c = 1; c <= kCountries; ++c) g_countries[c] = nullptr;
        countries.clear();
        treaties.clear();
        FreeProvinceArray();
        g_global = nullptr;
        CGameClock::Stop();
    }

    int First(int c) const { return (c - 1) * perCountry + 1; }
    // Country numbers run from 1 to 100, hence the shift by one on each side: 100 stays 100 and
    // 103 becomes 3.
    static int Wrap(int c) { return (c - 1) % kCountries + 1; }
    int Port(int c) const { return First(Wrap(c)); }
    // Adjacency is stored per province, so a link needs an entry at both ends.
    static void Link(int a, int b) {
        g_provinces[a].AddNeighbour({b, kAdjacencyPlain, 0});
        g_provinces[b].AddNeighbour({a, kAdjacencyPlain, 0});
    }

    // The path from a port along the seas of each block up to the destination's block.
    CConvoy& AddConvoy(int owner, int start, int end, bool supply) {
        std::vector<int> path{start};
        const int from = (start - 1) / perCountry + 1;
        const int to = (end - 1) / perCountry + 1;
        // The exit test comes after the seas are added, so the destination's block is included,
        // and a start and end in one block still give that block's seas. From 99 to 1 the loop
        // visits 99, 100 and 1.
        for (int c = from;; c = Wrap(c + 1)) {
            for (int s = 0; s < kSeasPerCountry; ++s) path.push_back(First(c) + land + s);
            if (c == to) break;
        }
        path.push_back(end);
        // The owner's list receives the raw pointer. The returned reference lets the caller mark
        // the convoy as trade afterwards.
        auto* convoy = new CConvoy(owner);
        convoy->AssignNewID();
        convoy->SetPath(path);
        convoy->m_supply = supply;
        g_countries[owner]->convoys.AddTail(convoy);
        return *convoy;
    }
};

// The route check queues its re-routing and cancellations for the scheduler; they are dropped
// after each hour so the queue does not grow across iterations, and counted.
void RunRouteCheck(benchmark::State& state, int provinces) {
    SWorld world(provinces);
    long queued = 0;
    for (auto _ : state) {
        CheckConvoyRoutes();
        // Must be read before RemoveAll empties the queue. Both calls fall inside the timed loop.
        queued += g_scheduler.GetQueuedCount();
        g_scheduler.RemoveAll();
    }
    state.counters["events/hour"] = static_cast<double>(queued) / static_cast<double>(state.iterations());
}

void BM_ConvoyRouteCheck2600(benchmark::State& state) { RunRouteCheck(state, 2600); }
BENCHMARK(BM_ConvoyRouteCheck2600)->Unit(benchmark::kMillisecond);

// Blocks grow to 100 provinces, but all the growth is land, 94 instead of 20. The number of
// convoys and the length of their paths stay the same, so a difference in time comes from the
// larger map.
void BM_ConvoyRouteCheck10000(benchmark::State& state) { RunRouteCheck(state, 10000); }
BENCHMARK(BM_ConvoyRouteCheck10000)->Unit(benchmark::kMillisecond);

void BM_UnitUpkeepAndPoolingHour(benchmark::State& state) {
    SWorld world(2600);
    for (auto _ : state)
        for (auto& country : world.countries)
            for (auto* node = country->GetUnits().GetHeadNode(); node; node = node->next) {
                // Upkeep runs before pooling for each unit, so pooling works on the stocks that
                // upkeep left.
                node->value->ApplyHourlyUpkeep();
                node->value->PoolStocks();
            }
    // Events queued during the run are left to pile up and are dropped here, outside the timed
    // loop.
    g_scheduler.RemoveAll();
}
BENCHMARK(BM_UnitUpkeepAndPoolingHour)->Unit(benchmark::kMillisecond);

}  // namespace

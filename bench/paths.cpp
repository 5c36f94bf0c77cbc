// Province path searches on a full-size generated world: 10,000 provinces on a 100 x 100 grid
// (a third of them sea, in bands), 100 countries in blocks, 3,000 divisions' worth of units
// standing about. Each benchmark runs 10,000 seeded pairs and reports the median and the 99th
// percentile of one search in microseconds.
#include "country/Country.h"
#include "military/Unit.h"
#include "world/Path.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 100;

// Fills the global province and country tables, so only one may exist at a time. Countries are
// registered before provinces look up their controllers, and provinces are ready before units are
// placed in them.
struct SWorld {
    SWorld() {
        // Grid ids start at 1, so 10,000 cells need 10,001 entries; entry 0 is a sea province
        // outside the grid.
        MakeProvinceArray(kSide * kSide + 1);
        g_provinces[0].SetTerrain(kTerrainSea);
        for (int id = 0; id < g_provinceCount + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        for (int c = 1; c <= 100; ++c) {
            countries.push_back(std::make_unique<CVQCountry>());
            countries.back()->SetID(CVQID(kIdTypeCountry, c));
            g_countries[c] = countries.back().get();
        }
        std::mt19937 random(1);
        for (int row = 0; row < kSide; ++row)
            for (int col = 0; col < kSide; ++col) {
                CProvince& p = g_provinces[Id(row, col)];
                // Columns 20-29, 50-59 and 80-89 are sea from top to bottom: column 25 gives 2 % 3
                // = 2, column 37 gives 3 % 3 = 0. The land is left in four strips linked only
                // through sea.
                const bool sea = (col / 10) % 3 == 2;
                p.SetTerrain(sea ? kTerrainSea : static_cast<int>(random() % 8));
                p.SetGroups(sea ? 3 : 2, 0, 0, 0);
                p.unitPosition = CPoint(col * 150 + 10, row * 110 + 10);
                // Row 37, column 42 gives 1 + 30 + 4, country 35. Sea provinces are given no
                // controller or owner here.
                if (!sea) p.SetController(GetCountry(1 + (row / 10) * 10 + col / 10));
                if (!sea) p.SetOwner(p.GetController());
            }
        for (int row = 0; row < kSide; ++row)
            for (int col = 0; col < kSide; ++col) {
                // Looking only right and down meets each edge once, because Link records both
                // directions.
                if (col + 1 < kSide) Link(Id(row, col), Id(row, col + 1));
                if (row + 1 < kSide) Link(Id(row, col), Id(row + 1, col));
            }
        for (int n = 0; n < 1000; ++n) {
            units.push_back(MakeUnit(random() % 2 ? kUnitLand : kUnitNaval, 1 + static_cast<int>(random() % 100)));
            units.back()->SetLocation(1 + static_cast<int>(random() % (kSide * kSide)));
            for (int d = 0; d < 3; ++d) units.back()->AddDivision(0, "d");
        }
    }
    ~SWorld() {
        // Units go first, while their provinces and countries still exist. The country objects are
        // freed after this body, so the global pointers to them are cleared here.
        units.clear();
        for (int c = 1; c <= 100; ++c) g_countries[c] = nullptr;
        FreeProvinceArray();
    }
    static int Id(int row, int col) { return 1 + row * kSide + col; }
    static void Link(int a, int b) {
        g_provinces[a].AddNeighbour({b, kAdjacencyPlain, 0});
        g_provinces[b].AddNeighbour({a, kAdjacencyPlain, 0});
    }
    std::vector<std::unique_ptr<CVQCountry>> countries;
    std::vector<std::unique_ptr<CVQUnit>> units;
};

template <class F>
void Measure(benchmark::State& state, F&& search) {
    SWorld world;
    // The fixed seed gives each kind of search the same pairs. They are drawn without regard to
    // terrain, so a land search may start at sea, and both ends may coincide.
    std::mt19937 random(7);
    std::vector<double> micros;
    for (auto _ : state) {
        micros.clear();
        for (int pair = 0; pair < 10000; ++pair) {
            const int a = 1 + static_cast<int>(random() % (kSide * kSide));
            const int b = 1 + static_cast<int>(random() % (kSide * kSide));
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(search(a, b));
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    // With 10,000 sorted samples these are entries 5,000 and 9,900.
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

void BM_LandSearch(benchmark::State& state) {
    std::unique_ptr<CVQUnit> army = MakeUnit(kUnitLand, 1);
    army->m_speed = 30.0f;
    CVQLandPath path;
    Measure(state, [&](int a, int b) { return path.Find(army.get(), a, b); });
}
// One iteration already holds 10,000 searches, so the counters describe single searches and the
// reported time the whole pass.
BENCHMARK(BM_LandSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NavalSearch(benchmark::State& state) {
    std::unique_ptr<CVQUnit> fleet = MakeUnit(kUnitNaval, 1);
    CVQNavalPath path;
    Measure(state, [&](int a, int b) { return path.Find(fleet.get(), a, b); });
}
BENCHMARK(BM_NavalSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ConvoySearch(benchmark::State& state) {
    CVQConvoyPath path;
    // Find gets no unit here, so the country is set on the path object.
    path.country = 1;
    Measure(state, [&](int a, int b) { return path.Find(nullptr, a, b); });
}
BENCHMARK(BM_ConvoySearch)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SupplyNetworkAllCountries(benchmark::State& state) {
    SWorld world;
    for (int c = 1; c <= 100; ++c) {
        // The middle of the country's own block, reversing the formula in SWorld: country 35 gets
        // row 35, column 45, province 1 + 3500 + 45 = 3546.
        world.countries[c - 1]->capital = SWorld::Id(((c - 1) / 10) * 10 + 5, ((c - 1) % 10) * 10 + 5);
        g_provinces[world.countries[c - 1]->capital].supplyStock = 100.0f;
    }
    CVQLogisticPath path;
    // One iteration covers 100 countries, so one country's search takes on average a hundredth of
    // the reported time.
    for (auto _ : state)
        for (int c = 1; c <= 100; ++c) benchmark::DoNotOptimize(path.FindForCountry(world.countries[c - 1].get()));
}
BENCHMARK(BM_SupplyNetworkAllCountries)->Unit(benchmark::kMillisecond);

}  // namespace

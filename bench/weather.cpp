// One weather step over a full-size world: 2,600 provinces on a grid, each bordering its four
// grid neighbours, in all eight climates and both hemispheres, with 24 weather patterns under way.
#include "world/Weather.h"
#include "core/GameClock.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Lays 52 x 50 provinces out as a grid, lets the weather run for 200 steps, then times single
// steps. The clock and rules are set up before the world, and all of it is taken down at the end,
// because the benchmark library may call the function several times and each call must start
// afresh.
constexpr int kColumns = 52;
constexpr int kRows = 50;
constexpr int kProvinces = kColumns * kRows;
constexpr int kPatterns = 24;

void MakeWorld() {
    MakeProvinceArray(kProvinces);
    for (int id = 0; id < kProvinces + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
    for (int id = 1; id < kProvinces; ++id) {
        CProvince& p = g_provinces[id];
        // Ids run along the rows: province 53 is column 1, row 1, and gets climate 1 + 2 % 8 = 3.
        const int x = id % kColumns;
        const int y = id / kColumns;
        p.SetTerrain(id % 17 == 0 ? kTerrainSea : kTerrainClear);
        p.SetGroups(2, 0, 0, 1 + (x + y) % 8);
        p.centrePosition = CPoint(x * 576, y * 230);
        p.SetBoundingBox(x * 576, y * 230, x * 576 + 500, y * 230 + 200);
        // Looking left and up and linking both ways makes each link once. The x test stops a row
        // joining the end of the row above; the id test keeps out province 0, which is not set up.
        if (x > 0 && id - 1 >= 1) {
            p.AddNeighbour({id - 1, kAdjacencyPlain, 0});
            g_provinces[id - 1].AddNeighbour({id, kAdjacencyPlain, 0});
        }
        if (y > 0 && id - kColumns >= 1) {
            p.AddNeighbour({id - kColumns, kAdjacencyPlain, 0});
            g_provinces[id - kColumns].AddNeighbour({id, kAdjacencyPlain, 0});
        }
    }
}

void StepWeatherBench(benchmark::State& state) {
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    g_gameClock->SetDate(CGameDate(0, 0, 3, 1940));
    auto global = std::make_unique<CVQGlobal>();
    g_global = global.get();
    MakeWorld();
    // Let the patterns grow to their working size first.
    for (int seed = 0; seed < 200; ++seed) StepWeather(seed);
    // Clear of the warm-up's seeds 0 to 199, and new for each step.
    int seed = 1000;
    for (auto _ : state) {
        StepWeather(seed++);
        benchmark::DoNotOptimize(g_provinces[1].weather);
    }
    size_t covered = 0;
    // A province under two patterns counts twice.
    for (const auto& pattern : g_weatherPatterns) covered += pattern->provinces.size();
    state.counters["patterns"] = static_cast<double>(g_weatherPatterns.size());
    state.counters["covered"] = static_cast<double>(covered);
    g_weatherPatterns.clear();
    FreeProvinceArray();
    g_global = nullptr;
    CGameClock::Stop();
}
BENCHMARK(StepWeatherBench)->Unit(benchmark::kMicrosecond);

}  // namespace

// The world map's start-up on the full-size sample world: InitMap (province array, bounding
// boxes, adjacency, rivers), the bounding-box rebuild from the run table when the cache is
// missing, and the reading of the province database with its groupings. The map tables are
// copied into a temporary working folder, so nothing is written into data/.
#include "world/MapInit.h"
#include "core/Text.h"
#include "platform/DataPath.h"
#include "world/MapTables.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct MapFolder {
    fs::path root;
    MapFolder() {
        root = fs::temp_directory_path() / "vq_bench_mapinit";
        fs::remove_all(root);
        fs::create_directories(root / "db");
        const fs::path data = VQ_DATA_DIR;
        fs::copy(data / "map", root / "map", fs::copy_options::recursive);
        fs::copy_file(data / "db" / "province.csv", root / "db" / "province.csv");
        SetDataRoot(root);
    }
    ~MapFolder() {
        SetDataRoot({});
        fs::remove_all(root);
    }
};

void BM_InitMap(benchmark::State& state) {
    MapFolder folder;
    const long before = PeakResidentKilobytes();
    for (auto _ : state) {
        InitMap();
        benchmark::DoNotOptimize(g_provinceCount);
        state.PauseTiming();
        ShutdownMap();
        state.ResumeTiming();
    }
    state.counters["provinces"] = 10004;
    state.counters["province_bytes"] = static_cast<double>(sizeof(CProvince));
    state.counters["array_MB"] = static_cast<double>(sizeof(CProvince)) * 10004 / (1 << 20);
    state.counters["peak_rss_growth_MB"] = static_cast<double>(PeakResidentKilobytes() - before) / 1024;
}
BENCHMARK(BM_InitMap)->Unit(benchmark::kMillisecond);

void BM_BoundingBoxRebuild(benchmark::State& state) {
    MapFolder folder;
    for (auto _ : state) benchmark::DoNotOptimize(BuildBoundingBoxFile());
}
BENCHMARK(BM_BoundingBoxRebuild)->Unit(benchmark::kMillisecond);

void BM_ReadProvinceDatabase(benchmark::State& state) {
    MapFolder folder;
    InitMap();
    for (auto _ : state) {
        ReadProvinceDatabase();
        benchmark::DoNotOptimize(g_provinces);
    }
    ShutdownMap();
}
BENCHMARK(BM_ReadProvinceDatabase)->Unit(benchmark::kMillisecond);

}  // namespace

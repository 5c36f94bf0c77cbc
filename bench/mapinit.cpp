// The world map's start-up on the full-size sample world: InitMap (province array, bounding
// boxes, adjacency, rivers), the bounding-box rebuild from the run table when the cache is
// missing, and the reading of the province database with its groupings. The map tables and
// pictures are copied into a temporary working folder, so nothing is written into data/.
#include "world/MapInit.h"
#include "core/Keywords.h"
#include "platform/DataPath.h"
#include "world/MapTables.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The resident size of the process now, in megabytes.
double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

struct MapFolder {
    fs::path root;
    MapFolder() {
        root = fs::temp_directory_path() / "vq_bench_mapinit";
        fs::remove_all(root);
        fs::create_directories(root / "db");
        const fs::path data = VQ_DATA_DIR;
        fs::copy(data / "map", root / "map", fs::copy_options::recursive);
        // The province pictures, and the unit sprite definitions that port pictures use.
        fs::copy(data / "gfx", root / "gfx", fs::copy_options::recursive);
        fs::copy_file(data / "db" / "province.csv", root / "db" / "province.csv");
        SetDataRoot(root);
        BuildKeywordMap();
    }
    ~MapFolder() {
        SetDataRoot({});
        fs::remove_all(root);
    }
};

void BM_InitMap(benchmark::State& state) {
    MapFolder folder;
    const double before = ResidentMegabytes();
    double grown = 0;
    for (auto _ : state) {
        InitMap();
        benchmark::DoNotOptimize(g_provinceCount);
        state.PauseTiming();
        grown = ResidentMegabytes() - before;
        ShutdownMap();
        state.ResumeTiming();
    }
    state.counters["provinces"] = 10004;
    state.counters["province_bytes"] = static_cast<double>(sizeof(CProvince));
    state.counters["array_MB"] = static_cast<double>(sizeof(CProvince)) * 10004 / (1 << 20);
    state.counters["resident_growth_MB"] = grown;
}
BENCHMARK(BM_InitMap)->Unit(benchmark::kMillisecond);

// The share of InitMap that making the 10,004 province objects takes.
void BM_ProvinceArray(benchmark::State& state) {
    MapFolder folder;
    for (auto _ : state) {
        MakeProvinceArray(kMaxProvinceCount);
        benchmark::DoNotOptimize(g_provinces);
        state.PauseTiming();
        FreeProvinceArray();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProvinceArray)->Unit(benchmark::kMillisecond);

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

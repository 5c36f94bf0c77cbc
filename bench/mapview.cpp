// The map view on the full-size sample world at 1024 x 768: a full redraw at every zoom with and
// without the tile overlay, a one-block scroll, a steady frame (nothing moved), the map modes
// 0, 3 and 9, and the province lookup along a mouse path. The map data is copied into a
// temporary working folder, so nothing is written into data/.
#include "core/Keywords.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"
#include "world/GameMap.h"
#include "world/GameMapLoad.h"
#include "world/LightMap.h"
#include "world/MapInit.h"
#include "world/MapModes.h"
#include "world/MapTables.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include "BenchMapView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct MapViewWorld {
    fs::path root;
    CGameMap* view = nullptr;
    MapViewWorld() {
        root = fs::temp_directory_path() / "vq_bench_mapview";
        fs::remove_all(root);
        fs::create_directories(root / "db");
        const fs::path data = VQ_DATA_DIR;
        fs::copy(data / "map", root / "map", fs::copy_options::recursive);
        fs::copy(data / "gfx", root / "gfx", fs::copy_options::recursive);
        fs::copy_file(data / "db" / "province.csv", root / "db" / "province.csv");
        SetDataRoot(root);
        BuildKeywordMap();
        g_backBuffer = new CImage(1024, 768, 32);
        view = MakeBenchMapView();
    }
    ~MapViewWorld() {
        delete view;
        ShutdownMap();
        delete g_backBuffer;
        g_backBuffer = nullptr;
        SetDataRoot({});
        fs::remove_all(root);
    }
    void Frame() const {
        for (int pass : {0, 2, 3, 4}) view->Draw(pass);
    }
};

MapViewWorld& World() {
    static MapViewWorld world;
    return world;
}

// Arg 0: zoom; arg 1: 1 with the tile overlay (when the sample world has one), 0 without.
void BM_FullRedraw(benchmark::State& state) {
    MapViewWorld& world = World();
    g_mapZoom = static_cast<int>(state.range(0));
    CSprite* tiles = g_tileSprite;
    if (state.range(1) == 0) g_tileSprite = nullptr;
    ScrollMapTo(15400, 2500);
    for (auto _ : state) {
        std::fill(g_blockDirty.begin(), g_blockDirty.end(), 1);
        RenderMapBlocks();
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = g_tileSprite ? 1 : 0;
    g_tileSprite = tiles;
    g_mapZoom = 0;
    world.Frame();
}
BENCHMARK(BM_FullRedraw)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// A frame after the view moved by one block: the ring moves and one row or column is drawn.
void BM_OneBlockScroll(benchmark::State& state) {
    MapViewWorld& world = World();
    world.Frame();
    int step = 32;
    for (auto _ : state) {
        ScrollMapTo(g_mapCentre.x + step, g_mapCentre.y);
        world.Frame();
        step = -step;
    }
}
BENCHMARK(BM_OneBlockScroll)->Unit(benchmark::kMicrosecond);

// A frame without movement: the ring is copied to the back buffer and the overlays drawn.
void BM_SteadyFrame(benchmark::State& state) {
    MapViewWorld& world = World();
    world.Frame();
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_SetMapMode(benchmark::State& state) {
    World();
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) SetMapMode(1, mode);
    SetMapMode(0, 1);
}
BENCHMARK(BM_SetMapMode)->Arg(0)->Arg(3)->Arg(9)->Unit(benchmark::kMicrosecond);

// The province under the mouse along a sweep across the map, a step of a few pixels at a time
// as the mouse moves, so that most lookups stay within the cached block.
void BM_ProvinceAlongMousePath(benchmark::State& state) {
    World();
    int x = 0, y = 2000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProvinceAtMapPoint(x, y));
        x = (x + 3) % kMapWidth;
        y = 2000 + (x / 7) % 6000;
    }
}
BENCHMARK(BM_ProvinceAlongMousePath);

}  // namespace

// The unit window, the province list and an order panel over the full-size sample map at
// 1280 x 1024: the player holds 1,000 land provinces and, with its enemy, 3,000 armies of one
// division each spread over the land; the map shows the units. Measured: the map hit test the
// roll-over makes on every tick, along a mouse path over the map (aim: under 50 microseconds a
// point); the province list's fill over the 1,000 provinces in each of its five sorts (aim: under
// 5 ms); one frame of the map with the unit window open on an army (aim: under 8 ms); and one frame
// of the map with an air group's order panel open at air superiority, its areas listed and the
// map in the area mode (aim: under 8 ms); on the same map, the air superiority and convoy raiding
// target lists and the marks of a region-wide order (aim: under 5 ms each, one per click). The map
// tables are copied into a temporary folder, so nothing is written into data/.
#include "core/GameClock.h"
#include "core/Identity.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/Image.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RadioButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "screens/ProvinceListWindow.h"
#include "screens/UnitOrder.h"
#include "screens/UnitWindow.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include "BenchMapView.h"
#include "ScreenBenchWorld.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kUnitBenchPlayer = 1;
constexpr int kUnitBenchEnemy = 2;
constexpr int kUnitBenchOwned = 1000;
constexpr int kUnitBenchArmies = 3000;

struct SUnitBenchWorld {
    SUnitBenchWorld() {
        StartScreenBenchWorld(1280, 1024, 1936);
        // The map's tables in a folder of their own; the rest of the sample world read in place.
        root = fs::temp_directory_path() / "vq_bench_unitwindow";
        fs::remove_all(root);
        fs::create_directories(root);
        for (const fs::directory_entry& entry : fs::directory_iterator(VQ_DATA_DIR)) {
            const fs::path target = root / entry.path().filename();
            if (entry.path().filename() == "map")
                fs::copy(entry.path(), target, fs::copy_options::recursive);
            else
                fs::create_directory_symlink(entry.path(), target);
        }
        SetDataRoot(root);
        InvalidateDataPathCache();
        SetIDGenerator(CVQID(), 0);
        g_settings = &settings;
        g_global = &rules;
        CreateSessionServers();
        view.reset(MakeBenchMapView());

        player = std::make_unique<CVQPlayer>(kUnitBenchPlayer);
        g_countries[kUnitBenchPlayer] = player.get();
        g_humanPlayerFlags[kUnitBenchPlayer] = 1;
        enemy.SetID(CVQID(kIdTypeCountry, kUnitBenchEnemy));
        g_countries[kUnitBenchEnemy] = &enemy;
        std::vector<int> land;
        for (int id = 1; id < g_provinceCount - 1; ++id)
            if (!g_provinces[id].IsWater()) land.push_back(id);
        for (size_t i = 0; i < land.size(); ++i) {
            CProvince& province = g_provinces[land[i]];
            CVQCountry* owner = i < kUnitBenchOwned ? static_cast<CVQCountry*>(player.get()) : &enemy;
            province.SetOwner(owner);
            province.SetController(owner);
            if (owner == player.get()) player->GetControlledProvinces().push_back(land[i]);
        }
        player->capital = land.front();
        for (int i = 0; i < kUnitBenchArmies; ++i) {
            const int owner = i % 2 == 0 ? kUnitBenchPlayer : kUnitBenchEnemy;
            auto army = std::make_unique<CVQLandUnit>(owner);
            army->AssignNewID();
            army->FinishDevelopment();
            army->SetName(("Army " + std::to_string(i)).c_str());
            army->AddDivision(0, "Infantry")->AssignNewID();
            // The player's armies on its own land, the enemy's on the rest.
            const size_t slot = owner == kUnitBenchPlayer ? static_cast<size_t>(i / 2) % kUnitBenchOwned
                                                          : kUnitBenchOwned + static_cast<size_t>(i / 2) % (land.size() - kUnitBenchOwned);
            army->SetLocation(land[slot]);
            g_countries[owner]->GetUnitList().AddTail(army.get());
            armies.push_back(std::move(army));
        }
        // An air group at an air base of the capital.
        g_provinces[player->capital].AddBuilding(kBuildingTypeAirBase, 4.0f);
        air = std::make_unique<CVQAirUnit>(kUnitBenchPlayer);
        air->AssignNewID();
        air->FinishDevelopment();
        air->SetName("Air Group");
        CDivision* fighters = air->AddDivision(12, "Fighters");
        fighters->AssignNewID();
        fighters->m_range = 1500.0f;
        fighters->m_airAttack = 5.0f;
        air->SetLocation(player->capital);
        air->SetBase(player->capital);
        player->GetUnitList().AddTail(air.get());
        airList.AddTail(air.get());
        // A fleet of destroyers at sea.
        for (int id = 1; id < g_provinceCount - 1 && fleetList.IsEmpty(); ++id) {
            if (!g_provinces[id].IsWater()) continue;
            fleet = std::make_unique<CVQNavalUnit>(kUnitBenchPlayer);
            fleet->AssignNewID();
            fleet->FinishDevelopment();
            fleet->AddDivision(22, "Destroyers")->AssignNewID();
            fleet->SetLocation(id);
            player->GetUnitList().AddTail(fleet.get());
            fleetList.AddTail(fleet.get());
        }
        g_mapModeFlags |= 1;  // units are shown and can be hit
        const CProvince& capital = g_provinces[player->capital];
        ScrollMapTo(capital.centrePosition.x, capital.centrePosition.y);
    }

    // One frame of the game's map and the player's drawing over it.
    void Frame() const {
        for (int pass : {0, 2, 3, 4}) view->Draw(pass);
        for (int layer = 0; layer <= 5; ++layer) player->Draw(layer);
    }

    fs::path root;
    CSettings settings;
    CVQGlobal rules;
    std::unique_ptr<CGameMap> view;
    std::unique_ptr<CVQPlayer> player;
    CVQCountry enemy;
    std::vector<std::unique_ptr<CVQLandUnit>> armies;
    std::unique_ptr<CVQAirUnit> air;
    std::unique_ptr<CVQNavalUnit> fleet;
    CVQUnitList airList;    // not owned
    CVQUnitList fleetList;  // not owned
};

// Built once and left for the end of the run: the game's globals it fills outlive it.
SUnitBenchWorld& World() {
    static SUnitBenchWorld* world = new SUnitBenchWorld;
    return *world;
}

CUnitWindow& ShowUnitWindow(SUnitBenchWorld& world, CVQUnit& unit) {
    world.player->GetSelection().Clear();
    world.player->SelectUnit(&unit);
    world.player->ShowWindow(CUnitWindow::kWindowNumber);
    return *static_cast<CUnitWindow*>(world.player->GetWindow(CUnitWindow::kWindowNumber));
}

// The points a mouse passes moving across the map view right of the side panel.
void BM_HitTestMapAlongMousePath(benchmark::State& state) {
    SUnitBenchWorld& world = World();
    ShowUnitWindow(world, *world.armies.front());
    world.Frame();
    int x = 320, y = 120, hits = 0;
    for (auto _ : state) {
        hits += world.player->HitTestMap(x, y) != 0 ? 1 : 0;
        x += 7;
        if (x >= 1270) x = 320, y = y >= 1000 ? 120 : y + 11;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["units"] = static_cast<double>(world.armies.size() + 1);
}
BENCHMARK(BM_HitTestMapAlongMousePath)->Unit(benchmark::kMicrosecond);

// Arg: the sort (name, divisions, industry, resources, battles first).
void BM_ProvinceListFill(benchmark::State& state) {
    SUnitBenchWorld& world = World();
    world.player->ShowWindow(CProvinceListWindow::kWindowNumber);
    auto& window = *static_cast<CProvinceListWindow*>(world.player->GetWindow(CProvinceListWindow::kWindowNumber));
    window.Draw(0);
    const int sort = static_cast<int>(state.range(0));
    CVQBtn* button = window.GetSortButton(sort);
    const CPoint at = button->GetPosition();
    CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, at.x + 4, at.y + 4);
    window.HandleEvent(&up);
    for (auto _ : state) window.Fill();
    state.counters["sort"] = window.GetSort();
    state.counters["rows"] = window.GetList().GetCount();
}
BENCHMARK(BM_ProvinceListFill)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_MapFrameWithUnitWindow(benchmark::State& state) {
    SUnitBenchWorld& world = World();
    ShowUnitWindow(world, *world.armies.front());
    world.Frame();  // the pictures are loaded on the first frame
    for (auto _ : state) {
        world.Frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapFrameWithUnitWindow)->Unit(benchmark::kMillisecond);

void BM_MapFrameWithAirOrderPanel(benchmark::State& state) {
    SUnitBenchWorld& world = World();
    CUnitWindow& window = ShowUnitWindow(world, *world.air);
    window.CreateOwnOrderPanel();
    CIWUnitOrder* panel = window.GetOrderPanel(CUnitWindow::kAirPanel);
    if (!panel) {
        state.SkipWithError("no air order panel");
        return;
    }
    panel->SetMission(9);
    panel->BuildTargetList();
    world.Frame();
    for (auto _ : state) {
        world.Frame();
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = panel->GetList().GetCount();
    state.counters["mode"] = g_mapMode;
}
BENCHMARK(BM_MapFrameWithAirOrderPanel)->Unit(benchmark::kMillisecond);

void BM_SampleMapAirSuperiorityTargets(benchmark::State& state) {
    SUnitBenchWorld& world = World();
    CIWAirUnitOrder panel(&world.airList, 0);
    panel.SetMission(9);
    for (auto _ : state) benchmark::DoNotOptimize(panel.BuildTargetList());
    state.counters["rows"] = panel.GetList().GetCount();
}
BENCHMARK(BM_SampleMapAirSuperiorityTargets)->Unit(benchmark::kMillisecond);

void BM_SampleMapConvoyRaidingTargets(benchmark::State& state) {
    SUnitBenchWorld& world = World();
    CIWNavyUnitOrder panel(&world.fleetList, 0);
    panel.SetMission(23);
    for (auto _ : state) benchmark::DoNotOptimize(panel.BuildTargetList());
    state.counters["rows"] = panel.GetList().GetCount();
}
BENCHMARK(BM_SampleMapConvoyRaidingTargets)->Unit(benchmark::kMillisecond);

void BM_SampleMapRegionScopeMarks(benchmark::State& state) {
    SUnitBenchWorld& world = World();
    COrderDetail detail;
    detail.SetUp(&world.airList, 9, world.player->capital);
    detail.GetScopeGroup().Select(2);
    for (auto _ : state) detail.RecomputeTargetMarks();
}
BENCHMARK(BM_SampleMapRegionScopeMarks)->Unit(benchmark::kMillisecond);

}  // namespace

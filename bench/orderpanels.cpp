// The order panels on a map of 10,000 provinces (a 100 x 100 grid: 500 areas of 20 provinces, the
// regions in bands of 400, the right half sea), the west quarter the first country's and at war
// with the second's: the air superiority and convoy raiding target lists over all areas, the
// marks of a region-wide order, the province test of a map click over the area rows, and the
// drawing of the open panel into a 1280 x 1024 back buffer. Each list or mark pass runs once per
// click and should stay under 5 ms; the click test under 50 microseconds.
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/RadioButton.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "screens/UnitOrder.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times the order panels against one shared map. SOrderWorld lays out provinces, areas, regions,
// two countries, an air unit and a fleet in the game's global tables, and World builds it on first
// use and keeps it until the program ends. Each benchmark puts its own panel or order detail over
// the shared unit lists, sets the mission first and then times a single step. Since the world is
// not rebuilt between benchmarks, a new one must leave units and provinces as it found them.
constexpr int kSide = 100;
constexpr int kProvinces = kSide * kSide;
constexpr int kAreaSize = 20;
constexpr int kRegionBand = 400;
constexpr int kFirstArea = 2;

// Ids run row by row from 1 to 10,000: (0, 0) is 1, (99, 0) is 100 and (0, 1) is 101. Id 0 stays
// outside the grid.
int ProvinceAt(int x, int y) { return y * kSide + x + 1; }

struct SOrderWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::vector<std::unique_ptr<CVQCountry>> countries;
    std::unique_ptr<CVQAirUnit> air;
    std::unique_ptr<CVQNavalUnit> fleet;
    CVQUnitList airList;
    CVQUnitList fleetList;

    SOrderWorld() {
        SetDataRoot(VQ_DATA_DIR);
        g_video = new CVideo;
        g_video->SetVideoMode(1280, 1024, 16, 1);
        LoadStartupFonts(0);
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(10, 4, 2, 1939));
        g_global = global.get();
        // Must come before the units below ask for new IDs.
        SetIDGenerator(CVQID(), 0);
        ResetMapGroupings();
        MakeProvinceArray(kProvinces + 1);
        for (int id = 0; id < kProvinces + 1 + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        for (int c = 1; c <= 2; ++c) {
            countries.push_back(std::make_unique<CVQCountry>());
            countries.back()->SetID(CVQID(kIdTypeCountry, c));
            g_countries[c] = countries.back().get();
        }
        countries[0]->GetRelation(2).war = countries[1]->GetRelation(1).war = 1;
        // Only the first country needs this, as both units belong to it.
        for (bool& allowed : countries[0]->allowedMissions) allowed = true;
        // 2 + 500 = 502 records; the first two get no provinces, as the grid starts at kFirstArea.
        g_areaTable.records.resize(kFirstArea + kProvinces / kAreaSize);
        for (size_t i = 0; i < g_areaTable.records.size(); ++i) {
            g_areaTable.records[i].index = static_cast<int>(i);
            g_areaTable.records[i].name = "AREA_" + std::to_string(i);
        }
        g_areaTable.firstLand = kFirstArea;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int id = ProvinceAt(x, y);
                CProvince& p = g_provinces[id];
                const bool sea = x >= kSide / 2;
                p.SetTerrain(sea ? kTerrainSea : kTerrainClear);
                p.SetName(("P" + std::to_string(id)).c_str());
                // An area is a run of 20 ids within one row: ids 1 to 20 fall in area 2 and id
                // 10,000 in area 501. The run from x = 40 to 59 crosses the coast, so such an area
                // holds both land and sea.
                const int area = kFirstArea + (id - 1) / kAreaSize;
                // 400 ids are four full rows, which gives regions 1 to 25, each reaching from the
                // west edge to the east.
                const int region = 1 + (id - 1) / kRegionBand;
                p.SetGroups(area, region, 0, 0);
                g_areaTable.records[static_cast<size_t>(area)].provinces.push_back(&p);
                g_regionProvinces[region].AddTail(&p);
                p.centrePosition = p.unitPosition = CPoint(x * 40, y * 40);
                if (!sea) {
                    // x below 25 is the first country's and 25 to 49 the second's; sea provinces
                    // get no owner.
                    CVQCountry* owner = g_countries[x < kSide / 4 ? 1 : 2];
                    p.AssignOwner(owner);
                    p.AssignController(owner);
                }
                // Links are one-way, so both ends are added. Looking only left and up meets each
                // pair once, when the other province already has its data.
                if (x > 0) {
                    p.AddNeighbour({id - 1, kAdjacencyPlain, 0});
                    g_provinces[id - 1].AddNeighbour({id, kAdjacencyPlain, 0});
                }
            }
        // (12, 50), province 5013, on the first country's own land.
        const int base = ProvinceAt(kSide / 8, kSide / 2);
        g_provinces[base].AddBuilding(kBuildingTypeAirBase, 4.0f);
        air = std::make_unique<CVQAirUnit>(1);
        air->AssignNewID();
        air->FinishDevelopment();
        air->AddDivision(12, "Fighters")->m_range = 100000.0f;  // the whole map
        air->SetLocation(base);
        air->SetBase(base);
        airList.AddTail(air.get());
        // (75, 50), province 5076, well inside the sea half.
        const int sea = ProvinceAt(kSide * 3 / 4, kSide / 2);
        fleet = std::make_unique<CVQNavalUnit>(1);
        fleet->AssignNewID();
        fleet->FinishDevelopment();
        fleet->AddDivision(22, "Destroyers");
        fleet->SetLocation(sea);
        fleetList.AddTail(fleet.get());
    }
    ~SOrderWorld() {
        // The lists hold plain pointers to units owned by the members above, so they are emptied
        // before the units go.
        airList.RemoveAll();
        fleetList.RemoveAll();
        // Units leave the map while the provinces and countries still exist.
        air->SetLocation(0);
        fleet->SetLocation(0);
        air.reset();
        fleet.reset();
        for (int c = 1; c <= 2; ++c) g_countries[c] = nullptr;
        // The groupings point into the province array and have to be cleared before it is freed.
        ResetMapGroupings();
        FreeProvinceArray();
        g_global = nullptr;
        CGameClock::Stop();
        delete g_video;
        g_video = nullptr;
        SetDataRoot({});
    }
};

SOrderWorld& World() {
    static SOrderWorld world;
    return world;
}

void BM_AirSuperiorityTargets(benchmark::State& state) {
    SOrderWorld& world = World();
    CIWAirUnitOrder panel(&world.airList, 0);
    panel.SetMission(9);
    for (auto _ : state) benchmark::DoNotOptimize(panel.BuildTargetList());
    // Shows how many rows the last build left, so that the time can be read against the length of
    // the list.
    state.counters["rows"] = panel.GetList().GetCount();
}
BENCHMARK(BM_AirSuperiorityTargets)->Unit(benchmark::kMillisecond);

void BM_ConvoyRaidingTargets(benchmark::State& state) {
    SOrderWorld& world = World();
    CIWNavyUnitOrder panel(&world.fleetList, 0);
    panel.SetMission(23);
    for (auto _ : state) benchmark::DoNotOptimize(panel.BuildTargetList());
    state.counters["rows"] = panel.GetList().GetCount();
}
BENCHMARK(BM_ConvoyRaidingTargets)->Unit(benchmark::kMillisecond);

void BM_RegionScopeMarks(benchmark::State& state) {
    SOrderWorld& world = World();
    COrderDetail detail;
    // Province 5050 is the last land column before the sea, in region 1 + 5049 / 400 = 13, which
    // covers rows 48 to 51.
    detail.SetUp(&world.airList, 9, ProvinceAt(kSide / 2 - 1, kSide / 2));
    // The scope is chosen once, outside the loop, so only the marking is timed.
    detail.GetScopeGroup().Select(2);
    for (auto _ : state) detail.RecomputeTargetMarks();
}
BENCHMARK(BM_RegionScopeMarks)->Unit(benchmark::kMillisecond);

void BM_MapClickOverAreaRows(benchmark::State& state) {
    SOrderWorld& world = World();
    CIWAirUnitOrder panel(&world.airList, 0);
    panel.SetMission(9);
    panel.BuildTargetList();
    const int clicked = ProvinceAt(kSide - 1, kSide - 1);  // the last area's: every row is asked
    for (auto _ : state) {
        bool found = false;
        // Stops at the first row that matches; the cast passes over rows of other types, and its
        // cost is part of the measured time.
        for (auto* node = panel.GetList().GetHeadNode(); node && !found; node = node->next)
            if (const auto* row = dynamic_cast<const COrderTargetSlot*>(node->value)) found = row->Matches(clicked);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_MapClickOverAreaRows)->Unit(benchmark::kMicrosecond);

void BM_DrawOpenPanel(benchmark::State& state) {
    SOrderWorld& world = World();
    CIWAirUnitOrder panel(&world.airList, 0);
    panel.SetMission(9);
    panel.BuildTargetList();
    panel.SetPosition(600, 500);
    for (auto _ : state) {
        // Clears the last frame, so each pass draws on the same background; the fill counts in the
        // measured time.
        g_backBuffer->Fill(0);
        panel.Draw(0);
    }
}
BENCHMARK(BM_DrawOpenPanel)->Unit(benchmark::kMillisecond);

}  // namespace

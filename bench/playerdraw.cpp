// The human player's screen on the full-size sample world map at 1280 x 1024: 3,000 armies of
// two countries stand on the land provinces, the player's status bar, notifiers and interface
// buttons are up, the unit window shows one of the player's armies and the roll-over box holds a
// province's text. Measured: a whole frame of the display list (the map view's passes, the
// interface, the player's layers, the unit window); the roll-over texts with ten armies selected
// and Shift held over a far province (a path search per army); the interface-button hit test at
// a point over the map, where every button is asked. The sample world is copied into a temporary
// folder, so nothing is written into data/. Set VQ_PLAYERDRAW_SCREEN=<file> to keep a picture of
// the frame.
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "screens/UnitWindow.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "world/Province.h"

#include "BenchMapView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kArmies = 3000;
constexpr int kSelectedArmies = 10;
constexpr int kPlayerCountry = 1;
constexpr int kOtherCountry = 2;
constexpr std::pair<int, int> kMapViewEntries[] = {{100, 0}, {250, 2}, {500, 4}, {2149, 3}};

bool IsMapLand(const CProvince& province) { return province.IsLand() && province.neighbourCount > 0; }

struct SPlayerScreen {
    fs::path root;
    CSettings settings;
    std::unique_ptr<CVQPlayer> player;
    std::unique_ptr<CVQCountry> other;
    std::vector<std::unique_ptr<CVQUnit>> armies;
    CPoint hovered;     // a point over a land province of the map
    CPoint elsewhere;   // a point over another one
    int hoveredProvince = 0;
    int landProvinces = 0;

    SPlayerScreen() {
        root = fs::temp_directory_path() / "vq_bench_playerdraw";
        fs::remove_all(root);
        fs::create_directories(root / "db");
        const fs::path data = VQ_DATA_DIR;
        for (const char* folder : {"map", "gfx", "config"})
            fs::copy(data / folder, root / folder, fs::copy_options::recursive);
        fs::copy_file(data / "db" / "province.csv", root / "db" / "province.csv");
        SetDataRoot(root);
        InvalidateDataPathCache();
        BuildKeywordMap();
        g_video = new CVideo;
        g_video->SetVideoMode(kScreenWidth, kScreenHeight, 16, 1);
        BuildBlendTables();
        LoadStartupFonts(0);
        g_text.Load(0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1936));
        LoadButtonBars();
        LoadWindowFrameSets();
        g_settings = &settings;
        g_global = new CVQGlobal;
        g_displayList = new CDisplayList;
        g_gameMap = MakeBenchMapView();
        for (const auto& [depth, layer] : kMapViewEntries) g_displayList->Add(g_gameMap, depth, layer);
        g_interface = new CInterface;
        g_sessionReady = 1;  // the interface draws its bars and buttons in a game only
        player = std::make_unique<CVQPlayer>(kPlayerCountry);
        other = std::make_unique<CVQCountry>();
        other->SetID(CVQID(kIdTypeCountry, kOtherCountry));
        g_countries[kPlayerCountry] = player.get();
        g_countries[kOtherCountry] = other.get();
        // The land west of the map's middle is the player's, the rest the other country's.
        std::vector<int> land;
        for (int id = 1; id < g_provinceCount; ++id) {
            CProvince& province = g_provinces[id];
            if (!IsMapLand(province)) continue;
            land.push_back(id);
            CVQCountry* owner = province.unitPosition.x < 15800 ? static_cast<CVQCountry*>(player.get()) : other.get();
            province.owner = province.controller = owner;
        }
        landProvinces = static_cast<int>(land.size());
        for (int n = 0; n < kArmies && !land.empty(); ++n) {
            const int at = land[static_cast<size_t>(n * 7919) % land.size()];
            CVQCountry* owner = g_provinces[at].owner;
            auto army = std::make_unique<CVQLandUnit>(owner->GetIndex());
            army->AssignNewID();
            army->SetName("Army");
            army->AddDivision(0, "Infantry");
            army->AddDivision(2, "Armour");
            for (const auto& division : army->m_divisions) {
                division->m_strength = 100.0f;
                division->m_organisation = 50.0f;
            }
            army->FinishDevelopment();
            army->SetLocation(at);
            owner->GetUnitList().AddTail(army.get());
            armies.push_back(std::move(army));
        }
        // The province under a point right of the side panel.
        hovered = CPoint(900, 600);
        elsewhere = CPoint(700, 300);
        hoveredProvince = player->HitTestMap(hovered.x, hovered.y) >= 0 ? player->m_hoveredProvince : 0;
        // Ten of the player's armies selected, the unit window on the first.
        for (const auto& army : armies) {
            if (army->m_owner != kPlayerCountry) continue;
            player->SelectUnit(army.get());
            if (player->GetSelection().GetCount() >= kSelectedArmies) break;
        }
        player->ShowWindow(CUnitWindow::kWindowNumber);
        g_mousePos = hovered;
        player->UpdateRollOverTexts();
    }
    ~SPlayerScreen() {
        player->GetSelection().RemoveAll();
        for (const auto& army : armies) {
            if (CVQCountry* owner = GetCountry(army->m_owner)) owner->GetUnitList().Remove(army.get());
            army->SetLocation(0);
        }
        armies.clear();
        g_countries[kPlayerCountry] = g_countries[kOtherCountry] = nullptr;
        player.reset();
        other.reset();
        delete g_interface;
        g_interface = nullptr;
        g_sessionReady = 0;
        g_displayList->RemoveDrawable(g_gameMap);
        delete g_gameMap;
        g_gameMap = nullptr;
        ShutdownMap();
        delete g_displayList;
        g_displayList = nullptr;
        delete g_global;
        g_global = nullptr;
        g_settings = nullptr;
        FreeWindowFrameSets();
        FreeButtonBars();
        CGameClock::Stop();
        UnloadStartupFonts();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        SetDataRoot({});
        fs::remove_all(root);
    }
};

SPlayerScreen& Screen() {
    static SPlayerScreen screen;
    return screen;
}

// One whole frame of the map screen with the unit window open and the box shown.
void BM_MapScreenFrame(benchmark::State& state) {
    SPlayerScreen& screen = Screen();
    g_shiftDown = 0;
    g_mousePos = screen.hovered;
    screen.player->UpdateRollOverTexts();
    for (auto _ : state) {
        g_displayList->DrawAll();
        benchmark::DoNotOptimize(g_backBuffer->GetPixel(640, 512));
    }
    if (const char* keep = std::getenv("VQ_PLAYERDRAW_SCREEN"); keep && g_video->SaveScreenshot())
        fs::copy_file(screen.root / "ScreenSave0.bmp", keep, fs::copy_options::overwrite_existing);
    state.counters["armies"] = static_cast<double>(screen.armies.size());
    state.counters["land"] = screen.landProvinces;
    state.counters["window"] = screen.player->m_activeWindowNumber;
    state.counters["boxChars"] = static_cast<double>(screen.player->m_rollOverText.size());
}
BENCHMARK(BM_MapScreenFrame)->Unit(benchmark::kMillisecond);

// The roll-over texts of one tick with ten armies selected and Shift held over a far province.
// Arg 0: the pointer rests; 1: it moves between two provinces every tick. Either way each tick
// searches every army's way again.
void BM_RollOverTextsWithShift(benchmark::State& state) {
    SPlayerScreen& screen = Screen();
    g_shiftDown = 1;
    g_mousePos = screen.hovered;
    const bool moving = state.range(0) != 0;
    int tick = 0;
    for (auto _ : state) {
        if (moving) g_mousePos = ++tick % 2 ? screen.hovered : screen.elsewhere;
        screen.player->UpdateRollOverTexts();
        benchmark::DoNotOptimize(screen.player->m_rollOverText.data());
    }
    g_shiftDown = 0;
    state.counters["selected"] = screen.player->GetSelection().GetCount();
    state.counters["province"] = screen.hoveredProvince;
    state.counters["boxChars"] = static_cast<double>(screen.player->m_rollOverText.size());
}
BENCHMARK(BM_RollOverTextsWithShift)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The interface button under a point: over the map no button answers, so every one is asked.
void BM_ButtonHitTest(benchmark::State& state) {
    SPlayerScreen& screen = Screen();
    int found = 0;
    for (auto _ : state) {
        found = g_interface->GetButtonAt(screen.hovered.x, screen.hovered.y);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.counters["buttons"] = static_cast<double>(g_interface->GetButtonSprites().GetCount());
}
BENCHMARK(BM_ButtonHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

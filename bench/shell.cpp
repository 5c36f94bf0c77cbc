// The in-game shell over the sample world's map at 1280 x 1024, with 200 land battles in provinces
// the player sees (one army of the player against one enemy army in each). Measured: a timer tick
// through the interface's share and the human player (button 30 looks for a battle; the roll-over
// texts hit-test the map; aim: under 0.1 ms); one whole frame of the map screen, the map view, the
// interface frame, its windows and buttons and the player's layers (aim: at most 8 ms), steady
// and with the map redrawn, and without the map view; the same frame with the battle window open
// (aim: at most 8 ms); a right click's menu over the map, and the hit test over the open menu alone
// (aim: under 50 microseconds); and the interface's button and open-window queries at a point
// (aim: under 50 microseconds each). The sample world is read through links in a folder of the
// benchmark's own, where anything written stays.
#include "combat/Combat.h"
#include "combat/CombatKinds.h"
#include "combat/CombatList.h"
#include "core/GameClock.h"
#include "core/Identity.h"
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
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "screens/BattleWindow.h"
#include "shell/Interface.h"
#include "shell/MapMenu.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include "BenchMapView.h"

#include <SDL.h>

#include <cstdint>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kShellBenchPlayer = 1;
constexpr int kShellBenchEnemy = 2;
constexpr int kShellBenchBattles = 200;
// The map view's passes, as a game adds them: (depth, layer).
constexpr std::pair<int, int> kShellBenchMapEntries[] = {{100, 0}, {250, 2}, {500, 4}, {2149, 3}};

struct SShellBenchWorld {
    SShellBenchWorld() {
        root = fs::temp_directory_path() / ("vq_bench_shell_" + std::to_string(getpid()));
        fs::create_directories(root / "map");
        for (const auto& entry : fs::directory_iterator(VQ_DATA_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "Error.txt" || name == "ParsingErrors.csv" || name == "netlog.txt") continue;
            if (name == "map") {
                for (const auto& table : fs::directory_iterator(entry.path()))
                    fs::create_symlink(table.path(), root / "map" / table.path().filename());
            } else {
                fs::create_symlink(entry.path(), root / name);
            }
        }
        fs::current_path(root);
        SetDataRoot(root);
        InvalidateDataPathCache();
        g_video = new CVideo;
        g_video->SetVideoMode(1280, 1024, 16, 1);
        BuildBlendTables();
        LoadStartupFonts(0);
        g_text.Load(0);
        BuildKeywordMap();
        g_displayList = new CDisplayList;
        g_interface = new CInterface;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1936));
        LoadButtonBars();
        LoadWindowFrameSets();
        SetIDGenerator(CVQID(), 0);
        g_settings = &settings;
        g_global = &rules;
        CreateSessionServers();

        g_gameMap = MakeBenchMapView();
        for (const auto& [depth, layer] : kShellBenchMapEntries) g_displayList->Add(g_gameMap, depth, layer);
        g_sessionReady = 1;

        player = std::make_unique<CVQPlayer>(kShellBenchPlayer);
        g_countries[kShellBenchPlayer] = player.get();
        g_humanPlayerFlags[kShellBenchPlayer] = 1;
        enemy.SetID(CVQID(kIdTypeCountry, kShellBenchEnemy));
        g_countries[kShellBenchEnemy] = &enemy;

        // The battles, in land provinces spread over the map; the player owns a few others (a
        // country without land gives itself up at its next tick).
        std::vector<int> land;
        for (int id = 1; id < g_provinceCount - 1; ++id)
            if (g_provinces[id].IsLand()) land.push_back(id);
        for (size_t i = 1; i <= 3 && i < land.size(); ++i) {
            const int id = land[i * 7];
            g_provinces[id].SetOwner(player.get());
            g_provinces[id].SetController(player.get());
            player->ownedprovinces.push_back(id);
        }
        if (!player->ownedprovinces.empty()) player->capital = player->ownedprovinces.front();
        for (int i = 0; i < kShellBenchBattles && !land.empty(); ++i) {
            const int province = land[static_cast<size_t>(i) * land.size() / kShellBenchBattles];
            g_provinces[province].visible = 1;
            attackers.push_back(std::make_unique<CVQLandUnit>(kShellBenchPlayer));
            defenders.push_back(std::make_unique<CVQLandUnit>(kShellBenchEnemy));
            for (CVQLandUnit* unit : {attackers.back().get(), defenders.back().get()}) {
                unit->AssignNewID();
                unit->FinishDevelopment();
                unit->AddDivision(0, "Infantry")->AssignNewID();
                unit->SetLocation(province);
            }
            player->GetUnitList().AddTail(attackers.back().get());
            enemy.GetUnitList().AddTail(defenders.back().get());
            std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 900000 + i), province);
            CVQCombat& battle = *made;
            g_provinces[province].MakeCombatList().AddTail(made.release());
            battle.AddUnit(attackers.back().get(), true);
            battle.AddUnit(defenders.back().get(), false);
            ++battles;
        }
        g_mousePos = CPoint(800, 500);  // over the map
        g_displayList->DrawAll();      // pictures load on the first frame
    }

    fs::path root;
    CSettings settings;
    CVQGlobal rules;
    std::unique_ptr<CVQPlayer> player;
    CVQCountry enemy;
    std::vector<std::unique_ptr<CVQLandUnit>> attackers;
    std::vector<std::unique_ptr<CVQLandUnit>> defenders;
    int battles = 0;
};

// Built once and left for the end of the run: the game's globals it fills outlive it. The links
// go when the program ends.
SShellBenchWorld& World() {
    static SShellBenchWorld* world = [] {
        auto* made = new SShellBenchWorld;
        static const fs::path root = made->root;
        std::atexit([] {
            std::error_code error;
            fs::remove_all(root, error);
        });
        return made;
    }();
    return *world;
}

void BM_TickThroughInterfaceAndPlayer(benchmark::State& state) {
    SShellBenchWorld& world = World();
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, world.player->GetID());
    int answer = 0;
    for (auto _ : state) {
        // The interface's share of a tick, as the event processing gives it.
        g_interface->m_clickPermit = 1;
        g_interface->m_hoverToken = 1;
        answer = world.player->HandleEvent(&tick);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["battles"] = world.battles;
}
BENCHMARK(BM_TickThroughInterfaceAndPlayer)->Unit(benchmark::kMicrosecond);

// Arg 0: the steady frame (nothing moved); 1: the map redrawn as after a scroll; 2: the frame
// without the map view (the interface and the player's layers alone).
// FNV-1a over the map view's pixels, folded to 32 bits so the counter holds it exactly.
double MapViewDigest() {
    if (!g_mapViewImage || !g_mapViewImage->GetSurface()) return 0.0;
    SDL_Surface* surface = g_mapViewImage->GetSurface();
    uint64_t hash = 14695981039346656037ull;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w * 4; ++x) {
            hash ^= pixels[static_cast<ptrdiff_t>(y) * surface->pitch + x];
            hash *= 1099511628211ull;
        }
    return static_cast<double>(static_cast<uint32_t>(hash ^ (hash >> 32)));
}

void BM_MapScreenFrame1280x1024(benchmark::State& state) {
    World();
    const bool redraw = state.range(0) == 1;
    const bool withoutMap = state.range(0) == 2;
    if (withoutMap) g_displayList->RemoveDrawable(g_gameMap);
    for (auto _ : state) {
        if (redraw) g_mapDirty = true;
        g_displayList->DrawAll();
        benchmark::ClobberMemory();
    }
    if (withoutMap)
        for (const auto& [depth, layer] : kShellBenchMapEntries) g_displayList->Add(g_gameMap, depth, layer);
    state.counters["width"] = g_backBuffer ? g_backBuffer->GetWidth() : 0;
    // A digest of the map's own picture: two builds that shade alike give the same number.
    if (!withoutMap) state.counters["mapDigest"] = MapViewDigest();
}
BENCHMARK(BM_MapScreenFrame1280x1024)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The map screen with the battle window open on the first battle. Arg 0: the steady frame; 1:
// the map redrawn as after a scroll.
void BM_MapFrameWithBattleWindow(benchmark::State& state) {
    SShellBenchWorld& world = World();
    const bool redraw = state.range(0) == 1;
    world.player->GetSelection().Clear();
    world.player->m_watchedBattle = CVQID(kIdTypeFirstDynamic, 900000);
    world.player->ShowWindow(CBattleWindow::kWindowNumber);
    g_displayList->DrawAll();
    for (auto _ : state) {
        if (redraw) g_mapDirty = true;
        g_displayList->DrawAll();
        benchmark::ClobberMemory();
    }
    state.counters["window"] = world.player->m_activeWindowNumber;
    world.player->ShowWindow(0);
}
BENCHMARK(BM_MapFrameWithBattleWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A right click over the map: the hit test that chooses the menu's rows, the rows built, the
// menu shown; closed again for the next click.
// The sample provinces have no owner in this world: the one under the point is lent to the enemy
// while this lives, so a right click there opens the foreign province's menu.
class CEnemyProvinceAt {
public:
    CEnemyProvinceAt(SShellBenchWorld& world, const CPoint& at) {
        world.player->HitTestMap(at.x, at.y);
        m_province = &g_provinces[world.player->m_hoveredProvince];
        m_owner = m_province->GetOwner();
        m_controller = m_province->GetController();
        m_province->SetOwner(&world.enemy);
        m_province->SetController(&world.enemy);
    }
    ~CEnemyProvinceAt() {
        m_province->SetOwner(m_owner);
        m_province->SetController(m_controller);
    }
    CEnemyProvinceAt(const CEnemyProvinceAt&) = delete;
    CEnemyProvinceAt& operator=(const CEnemyProvinceAt&) = delete;

private:
    CProvince* m_province;
    CVQCountry* m_owner;
    CVQCountry* m_controller;
};

void BM_RightClickMenuOverTheMap(benchmark::State& state) {
    SShellBenchWorld& world = World();
    world.player->ShowWindow(0);
    const CPoint at(800, 500);
    const CEnemyProvinceAt enemy(world, at);
    bool opened = false;
    for (auto _ : state) {
        world.player->ShowRightClickMenu(at.x, at.y);
        opened = world.player->HasMapMenu();
        world.player->CloseMapMenu();
    }
    state.counters["opened"] = opened ? 1 : 0;
}
BENCHMARK(BM_RightClickMenuOverTheMap)->Unit(benchmark::kMicrosecond);

// The hit test over an open menu alone (aim: under 50 microseconds): with the pointer on the last
// row, a pointer move through the player to the menu (still inside it, so it stays open) and the
// tick that lights the row under the pointer. Opening and building the menu are not timed.
void BM_RightClickMenuHitTest(benchmark::State& state) {
    SShellBenchWorld& world = World();
    world.player->ShowWindow(0);
    const CPoint at(800, 500);
    const CEnemyProvinceAt enemy(world, at);
    world.player->CloseMapMenu();
    world.player->ShowRightClickMenu(at.x, at.y);
    auto* menu = dynamic_cast<CRightClickMenu*>(world.player->m_mapMenu.get());
    const CPoint saved = g_mousePos;
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, world.player->GetID());
    const CRightClickAction* last = nullptr;
    if (menu) {
        // A first tick with the pointer on the menu's corner places the rows.
        g_mousePos = CPoint(menu->GetWindow()->GetX() + CRightClickMenu::kRowsX + 4,
                            menu->GetWindow()->GetY() + CRightClickMenu::kRowsY + 4);
        world.player->HandleMapMenuInput(&tick);
        for (const CRightClickAction* action : menu->GetActions())
            if (action) last = action;
    }
    if (last) g_mousePos = CPoint(last->GetX() + 20, last->GetY() + CRightClickAction::kRowHeight / 2);
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, g_mousePos.x, g_mousePos.y);
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.player->HandleMapMenuInput(&move));
        g_interface->m_hoverToken = 1;
        benchmark::DoNotOptimize(world.player->HandleMapMenuInput(&tick));
    }
    state.counters["open"] = world.player->HasMapMenu() ? 1 : 0;
    state.counters["lastRowLit"] = last && last->IsSelected() ? 1 : 0;
    state.counters["rows"] = menu ? static_cast<double>(menu->GetActions().size()) : 0;
    world.player->CloseMapMenu();
    g_mousePos = saved;
}
BENCHMARK(BM_RightClickMenuHitTest)->Unit(benchmark::kMicrosecond);

// Points over the top bar, the side panel, the minimap bar and the map.
constexpr CPoint kShellBenchPoints[] = {{40, 40}, {150, 300}, {100, 900}, {800, 500}};

void BM_GetButtonAt(benchmark::State& state) {
    World();
    for (auto _ : state)
        for (const CPoint& at : kShellBenchPoints) benchmark::DoNotOptimize(g_interface->GetButtonAt(at.x, at.y));
    state.counters["points"] = static_cast<double>(std::size(kShellBenchPoints));
}
BENCHMARK(BM_GetButtonAt)->Unit(benchmark::kMicrosecond);

void BM_IsPointOverWindow(benchmark::State& state) {
    World();
    for (auto _ : state)
        for (const CPoint& at : kShellBenchPoints) benchmark::DoNotOptimize(IsPointOverWindow(at.x, at.y));
    state.counters["points"] = static_cast<double>(std::size(kShellBenchPoints));
}
BENCHMARK(BM_IsPointOverWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

// Game messages at 1280 x 1024 over the full-size sample world: 1,000 posts of mixed kinds in one
// game hour, the box kinds waiting as tabs; a frame of the map with 20 folded pop-ups and the
// history strip; and a click that finds none of them. The map data is copied into a temporary
// working folder, so nothing is written into data/.
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "screens/PopupDialog.h"
#include "shell/GameLog.h"
#include "shell/GameMessages.h"
#include "shell/Interface.h"
#include "shell/MessageHistory.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/GameMapLoad.h"
#include "world/MapInit.h"
#include "world/Province.h"

#include "BenchMapView.h"
#include "BenchScreen.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr int kMessageBenchCountry = 3;
constexpr int kMessageBenchPosts = 1000;
constexpr int kMessageBenchFolded = 20;
// Kinds of each box class and two log kinds: normal, goto, detail and two lines.
constexpr int kMessageBenchNormal = 51;   // NEWNATION
constexpr int kMessageBenchGoto = 23;     // PEACEACCEPT
constexpr int kMessageBenchDetail = 107;  // AMISFIN
constexpr int kMessageBenchLog = 1;       // EVENTOTHER
constexpr int kMessageBenchLogAt = 111;   // CONVOYSPOT

struct SMessageBenchWorld {
    fs::path root;
    CSettings settings;
    std::unique_ptr<CVQPlayer> player;
    CGameMap* view = nullptr;

    SMessageBenchWorld() {
        root = StartBenchScreen("vq_bench_messages");
        g_settings = &settings;
        settings.SetMessageBoxDelay(0);
        view = MakeBenchMapView();
        player = std::make_unique<CVQPlayer>(kMessageBenchCountry);
        g_countries[kMessageBenchCountry] = player.get();
        g_humanPlayerFlags[kMessageBenchCountry] = 1;
        g_messageHistory = new CMessageHistoryList;
        // Every box waits folded in the column until the player opens it.
        ResetMessageKinds();
        for (int kind : {kMessageBenchNormal, kMessageBenchGoto, kMessageBenchDetail})
            SetMessageKindMode(*FindMessageKind(kind), kModeTab);
    }
    ~SMessageBenchWorld() {
        ClearAll();
        delete g_messageHistory;
        g_messageHistory = nullptr;
        g_countries[kMessageBenchCountry] = nullptr;
        g_humanPlayerFlags[kMessageBenchCountry] = 0;
        player.reset();
        ResetMessageKinds();
        delete view;
        ShutdownMap();
        g_settings = nullptr;
        EndBenchScreen(root);
    }
    void ClearAll() {
        player->GetPopups().DeleteAll();
        g_interface->GetWindowList().DeleteAll();
        ClearGameLog();
        ClearPostedMessages();
        ClearShownMessageBoxes();
    }
    void SteadyMapFrame() const {
        for (int pass : {0, 2, 3, 4}) view->Draw(pass);
    }
    // One post of the i-th kind of the mix: two lines for every box.
    static void Post(int i) {
        switch (i % 5) {
            case 0:
                PostMessageWithSubjectAnd2Args(kMessageBenchNormal, kMessageBenchCountry, "Nation", "Other", "");
                break;
            case 1:
                PostMessageWithSubjectAnd2ArgsAt(kMessageBenchGoto, kMessageBenchCountry, "Land", "Land", "Land", 399);
                break;
            case 2:
                PostMessageWith2ArgsAtPosition(kMessageBenchDetail, kMessageBenchCountry, "", "1st Air Group",
                                               "Air superiority", CVQID(), 5);
                break;
            case 3:
                PostMessageWithSubjectAnd2Args(kMessageBenchLog, kMessageBenchCountry, "", "Land", "An event");
                break;
            default:
                PostMessageWithSubjectAnd2ArgsAt(kMessageBenchLogAt, kMessageBenchCountry, "", "1st Fleet", "Sea 3",
                                                 397);
                break;
        }
    }
};

SMessageBenchWorld& World() {
    static SMessageBenchWorld world;
    return world;
}

// 1,000 posts within one game hour: the history keeps growing until the player's next tick, and
// every box kind leaves its box folded in the player's list.
void BM_ThousandPostsInAGameHour(benchmark::State& state) {
    SMessageBenchWorld& world = World();
    for (auto _ : state) {
        for (int i = 0; i < kMessageBenchPosts; ++i) SMessageBenchWorld::Post(i);
        state.PauseTiming();
        if (world.player->GetPopups().GetPopups().size() != 600u) state.SkipWithError("the boxes did not wait");
        world.ClearAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThousandPostsInAGameHour)->Unit(benchmark::kMillisecond);

// A map frame with 20 folded pop-ups in the column and a full history strip.
void BM_FrameWithFoldedPopupsAndStrip(benchmark::State& state) {
    SMessageBenchWorld& world = World();
    for (int i = 0; i < kMessageBenchFolded; ++i) SMessageBenchWorld::Post(i % 3);
    for (int i = 0; i < 100; ++i) SMessageBenchWorld::Post(3 + i % 2);
    if (world.player->GetPopups().GetPopups().size() != kMessageBenchFolded) state.SkipWithError("no folded column");
    for (auto _ : state) {
        world.SteadyMapFrame();
        world.player->GetPopups().Draw(0);
        g_messageHistory->Draw(0);
        benchmark::ClobberMemory();
    }
    world.ClearAll();
}
BENCHMARK(BM_FrameWithFoldedPopupsAndStrip)->Unit(benchmark::kMillisecond);

// A left click on the map below the column: every folded strip and the strip's rows test the
// point, and none takes it.
void BM_ClickHitTestOverPopupsAndStrip(benchmark::State& state) {
    SMessageBenchWorld& world = World();
    for (int i = 0; i < kMessageBenchFolded; ++i) SMessageBenchWorld::Post(i % 3);
    for (int i = 0; i < 100; ++i) SMessageBenchWorld::Post(3 + i % 2);
    world.player->GetPopups().Draw(0);
    g_messageHistory->Draw(0);
    CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, 700, 500);
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.player->GetPopups().HandleEvent(&click));
        benchmark::DoNotOptimize(g_messageHistory->HandleEvent(&click));
    }
    if (world.player->GetPopups().GetPopups().size() != kMessageBenchFolded) state.SkipWithError("a pop-up took it");
    world.ClearAll();
}
BENCHMARK(BM_ClickHitTestOverPopupsAndStrip)->Unit(benchmark::kMicrosecond);

}  // namespace

// The shell's dialogs at 1280 x 1024 over the full-size sample world: the pause handler's work
// per event (not paused, and paused with the network countdown that formats its text on every
// event), the chat display with 100 received lines, a frame of the map with the settings dialog
// over it, and the hit tests of a question box's and the options menu's buttons. The map data
// is copied into a temporary working folder, so nothing is written into data/.
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "shell/Chat.h"
#include "shell/GameSettings.h"
#include "shell/Interface.h"
#include "shell/OptMain.h"
#include "shell/PauseHandler.h"
#include "shell/Player.h"
#include "shell/QuestionBox.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/GameMapLoad.h"
#include "world/MapInit.h"
#include "world/MapModes.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include "BenchMapView.h"
#include "BenchScreen.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kDialogBenchCountry = 3;
constexpr int kDialogBenchLines = 100;

struct SDialogBenchWorld {
    fs::path root;
    CSettings settings;
    CNetwork network;
    CPeer2Peer peer;
    std::unique_ptr<CVQPlayer> player;
    CGameMap* view = nullptr;

    SDialogBenchWorld() {
        root = StartBenchScreen("vq_bench_shelldialogs");
        g_settings = &settings;
        g_sessionReady = 1;

        view = MakeBenchMapView();

        // A network game of three, this machine in slot 0, every slot playing a country with a flag.
        g_network = &network;
        g_peer = &peer;
        peer.m_networkGame = 1;
        peer.m_playerCount = 3;
        const char* names[] = {"Me", "Anna", "Bert"};
        const int flagged = CountryIdFromTag("ENG");
        for (int i = 0; i < 3; ++i) {
            SPlayerSlot& slot = peer.m_slots[i];
            slot.playerNumber = i;
            slot.name = names[i];
            slot.hasName = true;
            slot.country = i == 0 ? kDialogBenchCountry : flagged;
            slot.ready = 1;
        }
        player = std::make_unique<CVQPlayer>(kDialogBenchCountry);
        g_countries[kDialogBenchCountry] = player.get();
        g_humanPlayerFlags[kDialogBenchCountry] = 1;
    }
    ~SDialogBenchWorld() {
        g_interface->GetWindowList().DeleteAll();
        g_countries[kDialogBenchCountry] = nullptr;
        g_humanPlayerFlags[kDialogBenchCountry] = 0;
        player.reset();
        g_network = nullptr;
        g_peer = nullptr;
        delete view;
        ShutdownMap();
        g_settings = nullptr;
        g_sessionReady = 0;
        EndBenchScreen(root);
    }
    void SteadyMapFrame() const {
        for (int pass : {0, 2, 3, 4}) view->Draw(pass);
    }
    // Alone: the pause and the options menu hold nothing of another player.
    void SinglePlayer() { peer.m_networkGame = 0, peer.m_playerCount = 1; }
    void NetworkGame() { peer.m_networkGame = 1, peer.m_playerCount = 3; }
};

SDialogBenchWorld& World() {
    static SDialogBenchWorld world;
    return world;
}

// The events that reach the handler in a frame: the animation tick, a mouse move, and another
// player's notice; arg 0: 1 while paused with the countdown running, 0 not paused.
void BM_PauseHandlerEvent(benchmark::State& state) {
    SDialogBenchWorld& world = World();
    world.NetworkGame();
    CVQPauseHandler pause(world.player.get());
    CVQAnimTickEvent tick(1);
    if (state.range(0) != 0) {
        pause.HandleEvent(MakePauseEvent(_CVQEVT_PAUSE_, 1).get());
        pause.HandleEvent(&tick);  // the first step of the pause starts the countdown
        if (!pause.IsPaused() || !pause.GetCountdown()) state.SkipWithError("no countdown");
    }
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 400, 300);
    const auto notice = MakePauseEvent(_CVQEVT_PAUSEADD_, 2);
    CVQEvent* const events[] = {&tick, &move, notice.get()};
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(pause.HandleEvent(events[i++ % 3]));
    g_scheduler.RemoveAll();
}
BENCHMARK(BM_PauseHandlerEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 100 received lines, each under its sender's flag, drawn right of the side bar; arg 0: 1 for
// lines of some 75 characters, 0 for short ones ("Anna (to allies):Line 7").
void BM_ChatDisplay100Lines(benchmark::State& state) {
    SDialogBenchWorld& world = World();
    world.NetworkGame();
    CChatShowText shown;
    for (int i = 0; i < kDialogBenchLines; ++i) {
        CVQChatEventData record;
        record.header.type = APPMSG_CHATSTRING;
        record.header.addressee = g_everyoneID;
        record.sender = 1 + i % 2;
        record.addressedPlayer = 0;
        record.audience = kChatAllies;
        record.text = "Line " + std::to_string(i);
        if (state.range(0) != 0) record.text += ": the northern front holds, send the reserves east";
        CVQChatEvent event(record);
        shown.HandleEvent(&event);
    }
    if (shown.GetLines().GetCount() != kDialogBenchLines) state.SkipWithError("the lines were not taken");
    for (auto _ : state) {
        shown.Draw(0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ChatDisplay100Lines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The options menu with the settings dialog open and the game-speed row showing its values,
// over a steady map frame.
void BM_SettingsDialogFrameOverMap(benchmark::State& state) {
    SDialogBenchWorld& world = World();
    world.SinglePlayer();
    COptMain menu;
    CGameSettings settings(g_optMainLeft, g_optMainTop, 352, 448);
    CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, g_optMainLeft + 62 + 20, g_optMainTop + 72 + 8);
    settings.HandleEvent(&release);
    for (auto _ : state) {
        world.SteadyMapFrame();
        menu.Draw(0);
        settings.Draw(0);
        benchmark::ClobberMemory();
    }
    world.NetworkGame();
}
BENCHMARK(BM_SettingsDialogFrameOverMap)->Unit(benchmark::kMillisecond);

// A mouse move over a question box's OK button and over the options menu's back button: every
// button of the dialog tests whether the point is its own.
void BM_DialogButtonHitTest(benchmark::State& state) {
    SDialogBenchWorld& world = World();
    world.SinglePlayer();
    auto* box = new CQuestionBox("QUIT");  // the window list owns it
    box->Draw(0);
    const CPoint ok = box->GetOkButton()->GetPosition();
    COptMain menu;
    const CPoint back = menu.GetButton(COptMain::kBack)->GetPosition();
    CVQInputEvent overOk(_CVQEVT_MOUSEMOVE_, 0, 0, ok.x + 10, ok.y + 10);
    CVQInputEvent overBack(_CVQEVT_MOUSEMOVE_, 0, 0, back.x + 10, back.y + 10);
    for (auto _ : state) {
        g_interface->m_hoverToken = g_interface->m_clickPermit = 1;
        benchmark::DoNotOptimize(box->HandleEvent(&overOk));
        g_interface->m_hoverToken = g_interface->m_clickPermit = 1;
        benchmark::DoNotOptimize(menu.HandleEvent(&overBack));
    }
    state.counters["per test"] = benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    g_interface->GetWindowList().DeleteAll();
    world.NetworkGame();
}
BENCHMARK(BM_DialogButtonHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

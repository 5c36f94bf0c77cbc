// The tutorial's runner and input filter and the console, on a synthetic world built in code: 442
// countries, the tutorial player the one played here, on the sample world's texts. Measured: one
// frame tick that runs 100 parts completing at once (conditions already met, hot spots set and
// cleared, buttons locked and freed; aim: under 0.1 ms); each console command apart from
// "savestats" and those that load or write files (aim: under 1 ms each); a press outside 20
// hot spots, which the input filter tests against every spot and swallows (aim: under 50
// microseconds); and one frame of the map screen at 1280 x 1024 over the sample world's map with
// the lesson's dark overlay, a lit box, the text band with its Enter button and ten arrows toward
// provinces (aim: at most 8 ms), beside the same frame without them.
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/Input.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "shell/CheatSwitches.h"
#include "shell/Console.h"
#include "shell/Interface.h"
#include "shell/Settings.h"
#include "shell/Tutorial.h"
#include "world/GameMap.h"

#include "BenchMapView.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kTutorialBenchParts = 100;
constexpr int kTutorialBenchHotSpots = 20;

struct STutorialBenchWorld {
    STutorialBenchWorld() {
        SetDataRoot(VQ_DATA_DIR);
        InvalidateDataPathCache();
        BuildKeywordMap();
        g_text.Load(0);
        g_scheduler.RemoveAll();
        g_settings = &settings;
        header.m_tutorial = 1;
        g_scenarioInformation = &header;
        g_interface = new CInterface;
        g_console = &console;
        played = CountryIdFromTag("GER");
        for (int id = 1; id < kCountryCount - 1; ++id) {
            if (id == played) continue;
            countries.push_back(std::make_unique<CVQCountry>());
            countries.back()->SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = countries.back().get();
        }
        tutorial = std::make_unique<CVQTutorial>(played);
        g_countries[played] = tutorial.get();
        g_humanPlayerFlags[played] = 1;
        g_mousePos = CPoint{0, 0};
    }

    // One lesson stretch whose parts all complete in the tick that reaches them.
    void QueueImmediateParts() {
        for (int i = 0; i < kTutorialBenchParts; ++i) {
            auto part = std::make_unique<SPart>();
            switch (i % 5) {
                case 0: part->command = kTutAlwaysSuccess; break;
                case 1:
                    part->command = kTutCheckNumArmies;  // none needed
                    part->value = 0;
                    break;
                case 2:
                    part->command = kTutAddHotSpot;
                    part->first = CPoint{10 * i, 20};
                    part->second = CPoint{10 * i + 40, 60};
                    break;
                case 3:
                    part->command = i % 2 ? kTutDisableButtons : kTutEnableButtons;
                    part->arguments = {2, 64};
                    break;
                default: part->command = kTutClearHotSpots; break;
            }
            tutorial->GetScript().push_back(std::move(part));
        }
    }

    CSettings settings;
    CVQScenarioInformation header;
    CConsole console;
    int played = 0;
    std::vector<std::unique_ptr<CVQCountry>> countries;
    std::unique_ptr<CVQTutorial> tutorial;
};

// Built once and left for the end of the run: the game's globals it fills outlive it.
STutorialBenchWorld& World() {
    static STutorialBenchWorld* world = new STutorialBenchWorld;
    return *world;
}

void BM_TutorialTickHundredImmediateParts(benchmark::State& state) {
    STutorialBenchWorld& world = World();
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    int started = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.QueueImmediateParts();
        started = world.tutorial->GetStartedParts();
        state.ResumeTiming();
        world.tutorial->PreviewInput(&tick);
    }
    state.counters["partsPerTick"] = world.tutorial->GetStartedParts() - started;
    state.counters["left"] = static_cast<double>(world.tutorial->GetScript().size());
}
BENCHMARK(BM_TutorialTickHundredImmediateParts)->Unit(benchmark::kMicrosecond);

// The commands of the console that neither load nor write files, with arguments where they take
// them; each one run as typed.
const char* const kTutorialBenchCommands[] = {
    "help",    "listplayers", "showid",  "nofog",    "norevolts", "acceptall", "difrules",
    "money",   "oil",         "nuke GER", "info GER", "dissent",  "escorts",   "language 0",
};

void BM_ConsoleCommand(benchmark::State& state) {
    STutorialBenchWorld& world = World();
    const std::string line = kTutorialBenchCommands[state.range(0)];
    state.SetLabel(line);
    for (auto _ : state) world.console.Execute(line);
    // What the commands queued for the game is of no further use here.
    g_scheduler.RemoveAll();
    ClearCheatSwitches();
    g_cheatShowProvinceIds = g_cheatShowCoordinates = g_cheatDebugAI = 0;
}
BENCHMARK(BM_ConsoleCommand)
    ->DenseRange(0, static_cast<int>(std::size(kTutorialBenchCommands)) - 1)
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);

void BM_PressOutsideTwentyHotSpots(benchmark::State& state) {
    STutorialBenchWorld& world = World();
    world.tutorial->GetScript().clear();
    auto clear = std::make_unique<SPart>();
    clear->command = kTutClearHotSpots;
    world.tutorial->GetScript().push_back(std::move(clear));
    for (int i = 0; i < kTutorialBenchHotSpots; ++i) {
        auto spot = std::make_unique<SPart>();
        spot->command = kTutAddHotSpot;
        spot->first = CPoint{40 * i, 100};
        spot->second = CPoint{40 * i + 30, 140};
        world.tutorial->GetScript().push_back(std::move(spot));
    }
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    world.tutorial->PreviewInput(&tick);
    const int x = 900, y = 700;
    g_mousePos = CPoint{x, y};
    CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, x, y, 0, 0);
    int answer = 0;
    for (auto _ : state) {
        answer = world.tutorial->PreviewInput(&press);
        benchmark::DoNotOptimize(answer);
    }
    g_mousePos = CPoint{0, 0};
    state.counters["spots"] = static_cast<double>(world.tutorial->GetHotSpots().size());
    state.counters["swallowed"] = answer == kEventConsumed ? 1 : 0;
}
BENCHMARK(BM_PressOutsideTwentyHotSpots)->Unit(benchmark::kMicrosecond);

// The provinces the lesson's arrows point at: ten on the sample map.
constexpr int kTutorialBenchArrowProvinces[] = {425, 410, 412, 400, 399, 401, 402, 403, 404, 405};
// The map view's passes, as a game adds them: (depth, layer).
constexpr std::pair<int, int> kTutorialBenchMapEntries[] = {{100, 0}, {250, 2}, {500, 4}, {2149, 3}};

// The map screen for the frame: a 1280 x 1024 back buffer, the display list with the sample map's
// view, a fresh interface in it and a fresh tutorial player drawn by it (the first ones were made
// without a screen). Made once, after the benchmarks above, whose world it keeps.
struct STutorialScreen {
    STutorialScreen() {
        STutorialBenchWorld& world = World();
        g_video = new CVideo;
        g_video->SetVideoMode(1280, 1024, 16, 1);
        BuildBlendTables();
        LoadStartupFonts(0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1936));
        LoadButtonBars();
        LoadWindowFrameSets();
        g_displayList = new CDisplayList;
        g_interface = new CInterface;
        g_gameMap = MakeBenchMapView();
        for (const auto& [depth, layer] : kTutorialBenchMapEntries)
            g_displayList->Add(g_gameMap, depth, layer);
        g_sessionReady = 1;
        tutorial = std::make_unique<CVQTutorial>(world.played);
        g_countries[world.played] = tutorial.get();
        g_mousePos = CPoint{640, 900};
        g_displayList->DrawAll();  // pictures load on the first frame
    }

    // The lesson's screen: dark, a lit box, the band's title and text, ten arrows (made by the
    // next drawing of layer 2 and placed by the tick after it), and the wait for Enter.
    void ShowLessonScreen() {
        if (shown) return;
        shown = true;
        auto add = [&](std::unique_ptr<SPart> part) { tutorial->GetScript().push_back(std::move(part)); };
        auto part = [](int command) {
            auto made = std::make_unique<SPart>();
            made->command = command;
            return made;
        };
        add(part(kTutDarkScreen));
        auto box = part(kTutScreenBox);
        box->first = CPoint{8, 96};
        box->second = CPoint{300, 600};
        add(std::move(box));
        auto band = part(kTutAddBoxText);
        band->nameKey = "TUT_WELCOME_NAME";
        band->descKey = "TUT_WELCOME_DESC";
        add(std::move(band));
        auto arrows = part(kTutAddArrowsPid);
        arrows->arguments.assign(std::begin(kTutorialBenchArrowProvinces),
                                 std::end(kTutorialBenchArrowProvinces));
        add(std::move(arrows));
        add(part(kTutWaitForEnter));
        CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
        tutorial->PreviewInput(&tick);
        g_displayList->DrawAll();
        tutorial->PreviewInput(&tick);
        g_displayList->DrawAll();
    }

    std::unique_ptr<CVQTutorial> tutorial;
    bool shown = false;
};

STutorialScreen& Screen() {
    static STutorialScreen* screen = new STutorialScreen;
    return *screen;
}

// Arg 0: the plain map screen of the tutorial player; 1: the same with the lesson's screen on it.
void BM_TutorialOverlayFrame1280x1024(benchmark::State& state) {
    STutorialScreen& screen = Screen();
    if (state.range(0) == 1) screen.ShowLessonScreen();
    for (auto _ : state) {
        g_displayList->DrawAll();
        benchmark::ClobberMemory();
    }
    state.counters["width"] = g_backBuffer ? g_backBuffer->GetWidth() : 0;
    state.counters["dark"] = screen.tutorial->IsDark() ? 1 : 0;
    state.counters["arrows"] = static_cast<double>(screen.tutorial->GetArrows().size());
    state.counters["waitsForEnter"] = screen.tutorial->IsWaitingForEnter() ? 1 : 0;
}
BENCHMARK(BM_TutorialOverlayFrame1280x1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The saved game of the sample 1936 world as the program plays it (every country computer-run, the
// world's map view attached): VQ_BENCH_ROUNDTRIP_DAYS days of play (30 unless set), then the
// save, the load of that save and the save of the loaded game, each timed alone; and the same days
// played straight against played with a save and a load in their middle. It prints the
// file's size and whether the second save gives the first back byte for byte (a load that loses
// anything shows here on the full world, where the tests play a month). These lines go to the
// error stream, so that the benchmark's own output stays readable JSON when asked for.
#include "../tests/support/TwoMachineHarness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int kRoundTripSeed = 1936;
constexpr const char* kRoundTripSave = "scenarios\\save games\\roundtrip.vqg";

int RoundTripDays() {
    const char* asked = std::getenv("VQ_BENCH_ROUNDTRIP_DAYS");
    const int days = asked ? std::atoi(asked) : 30;
    return days >= 0 && days <= 360 ? days : 30;
}

std::string ReadSave(const CTwoMachineHarness& world) {
    std::ifstream in(world.Root() / "scenarios" / "save games" / "roundtrip.vqg", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PlayHours(int hours) {
    for (int hour = 0; hour < hours; ++hour) {
        auto step = std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, VQRand());
        step->SetRunLocally(true);
        g_scheduler.Push(std::move(step), true);
        g_scheduler.RunAllDue();
        g_scheduler.FlushOutgoing();
    }
}

void BM_SampleWorldSaveRoundTrip(benchmark::State& state) {
    const int days = RoundTripDays();
    CTwoMachineHarness world("vq_bench_save_round_trip_");
    for (auto _ : state) {
        if (!BuildMachineWorld(world.Root())) {
            state.SkipWithError("the map does not load");
            break;
        }
        double saveSeconds = 0.0, loadSeconds = 0.0, resaveSeconds = 0.0;
        std::string first, second;
        bool loaded = false;
        {
            auto game = std::make_unique<CVQGame>("scenarios\\1936.vqg", kRoundTripSeed);
            g_game = game.get();
            if (!game->Init()) {
                state.SkipWithError("the game does not start");
                g_game = nullptr;
                break;
            }
            g_scheduler.RunAllDue();
            PlayHours(days * 24);
            auto start = std::chrono::steady_clock::now();
            const bool saved = game->Save(kRoundTripSave);
            saveSeconds = SecondsSince(start);
            first = ReadSave(world);
            g_game = nullptr;
            game.reset();
            if (saved) {
                start = std::chrono::steady_clock::now();
                game = std::make_unique<CVQGame>(kRoundTripSave, kRoundTripSeed);
                g_game = game.get();
                loaded = game->Init();
                g_scheduler.RunAllDue();  // the start of the loaded game: the computer players resume
                loadSeconds = SecondsSince(start);
                if (loaded) {
                    start = std::chrono::steady_clock::now();
                    game->Save(kRoundTripSave);
                    resaveSeconds = SecondsSince(start);
                    second = ReadSave(world);
                }
            }
            g_game = nullptr;
            game.reset();
        }
        g_weatherPatterns.clear();
        TearMachineWorldDown();
        g_scheduler.RemoveAll();
        if (!loaded) {
            state.SkipWithError("the save does not load");
            break;
        }
        state.SetIterationTime(saveSeconds + loadSeconds + resaveSeconds);
        state.counters["save_s"] = saveSeconds;
        state.counters["load_s"] = loadSeconds;
        state.counters["resave_s"] = resaveSeconds;
        state.counters["bytes"] = static_cast<double>(first.size());
        state.counters["identical"] = first == second ? 1.0 : 0.0;
        std::fprintf(stderr,
                     "Sample 1936 world after %d days, every country computer-run: save %.3f s, load %.3f s, "
                     "save of the loaded game %.3f s, %zu bytes; the loaded game saves %s\n",
                     days, saveSeconds, loadSeconds, resaveSeconds, first.size(),
                     first == second ? "the same file" : "a different file");
    }
}
BENCHMARK(BM_SampleWorldSaveRoundTrip)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// The lines of one save that the other does not hold, each line counted as often as it stands.
size_t LinesNotIn(const std::string& a, const std::string& b) {
    std::unordered_map<std::string_view, long> count;
    const auto lines = [](const std::string& text, auto&& each) {
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            each(std::string_view(text).substr(start, end - start));
            start = end + 1;
        }
    };
    lines(b, [&](std::string_view line) { ++count[line]; });
    size_t missing = 0;
    lines(a, [&](std::string_view line) {
        if (--count[line] < 0) ++missing;
    });
    return missing;
}

std::string PlayAndSave(CTwoMachineHarness& world, const char* file, int hours) {
    auto game = std::make_unique<CVQGame>(file, kRoundTripSeed);
    g_game = game.get();
    std::string saved;
    if (game->Init()) {
        g_scheduler.RunAllDue();
        PlayHours(hours);
        if (game->Save(kRoundTripSave)) saved = ReadSave(world);
    }
    g_game = nullptr;
    return saved;
}

// Playing on from a save against playing on: VQ_BENCH_ROUNDTRIP_DAYS days straight (30 unless
// set), then half of them, a save, a load and the other half. It prints how many lines of either
// last save the other does not hold (0 when the load gave the same game back).
void BM_SampleWorldPlayOnAfterALoad(benchmark::State& state) {
    const int half = RoundTripDays() / 2;
    CTwoMachineHarness world("vq_bench_play_on_");
    for (auto _ : state) {
        if (!BuildMachineWorld(world.Root())) {
            state.SkipWithError("the map does not load");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const std::string straight = PlayAndSave(world, "scenarios\\1936.vqg", 2 * half * 24);
        const std::string saved = PlayAndSave(world, "scenarios\\1936.vqg", half * 24);
        const std::string resumed = saved.empty() ? std::string() : PlayAndSave(world, kRoundTripSave, half * 24);
        state.SetIterationTime(SecondsSince(start));
        g_weatherPatterns.clear();
        TearMachineWorldDown();
        g_scheduler.RemoveAll();
        if (straight.empty() || resumed.empty()) {
            state.SkipWithError("a game does not start, save or load");
            break;
        }
        const size_t left = LinesNotIn(straight, resumed), right = LinesNotIn(resumed, straight);
        state.counters["lines_differing"] = static_cast<double>(left + right);
        std::fprintf(stderr,
                     "Sample 1936 world, every country computer-run: %d days straight against %d, a save, a load "
                     "and %d: %zu lines of the straight save and %zu of the resumed one differ\n",
                     2 * half, half, half, left, right);
    }
}
BENCHMARK(BM_SampleWorldPlayOnAfterALoad)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

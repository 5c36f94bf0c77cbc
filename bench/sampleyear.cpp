// The sample 1936 world with every country computer-run, played hour by hour as the host's clock
// plays it (a date step each hour, then everything it made due), for a year (VQ_BENCH_SAMPLE_DAYS
// days, 360 unless set). It prints the year's time by the budget's shares, the slowest game hour
// and the 99th percentile of the hours: an hour over 15 ms stalls a frame at the fastest speed.
// With VQ_BENCH_WORLD_DIGEST set it prints a digest of the saved game the year left, to show
// that two builds play the same year. With VQ_BENCH_SAMPLE_WORK set it also charges each event's
// processor time to its kind of work: two reads of the thread's clock per event cost about a fifth
// of the hours here, so the year's figures are read without them. These lines go to the error stream, so that the
// benchmark's own output stays readable JSON when asked for.
#include "../tests/support/TwoMachineHarness.h"

#include "ai/AIAgent.h"
#include "core/BudgetShares.h"
#include "core/Identity.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSampleSeed = 1936;
constexpr const char* kSampleSave = "scenarios\\save games\\sampleyear.vqg";

int SampleDays() {
    const char* asked = std::getenv("VQ_BENCH_SAMPLE_DAYS");
    const int days = asked ? std::atoi(asked) : 360;
    return days >= 1 && days <= 360 ? days : 360;
}

// The processor time of this thread: on a shared machine an hour's wall time holds other
// programs' turns as well.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The slowest value, the 99th percentile and the sum.
struct SHourFigures {
    double slowest = 0.0, p99 = 0.0, total = 0.0;
    int slowestAt = 0;
    explicit SHourFigures(const std::vector<double>& hours) {
        if (hours.empty()) return;
        for (double h : hours) total += h;
        slowestAt = static_cast<int>(std::max_element(hours.begin(), hours.end()) - hours.begin());
        slowest = hours[static_cast<size_t>(slowestAt)];
        std::vector<double> sorted = hours;
        std::sort(sorted.begin(), sorted.end());
        p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
};

// What an event is charged to: an agent's tick to the agent's kind, any other event to its type.
std::string WorkKind(const CVQEvent& event) {
    if (event.GetType() == _CVQEVT_AI_TICK_) {
        const auto* agent = dynamic_cast<const CAIAgent*>(LookupIdentity(event.GetAddressee()));
        if (!agent) return "tick of a gone agent";
        if (agent->IsFront()) return "Front";
        if (agent->IsGarrisonMinister()) return "GarrisonMinister";
        if (agent->IsTransportMinister()) return "TransportMinister";
        return agent->TypeName();
    }
    return "event " + std::to_string(event.GetType());
}

using SWorkTimes = std::map<std::string, double>;

// Runs everything due as the scheduler would, adding each event's processor time (with the work
// it runs in its turn) to its kind.
void RunDueTimed(SWorkTimes& times) {
    while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) {
        std::string kind = WorkKind(*event);
        const double start = ThreadSeconds();
        g_scheduler.ProcessEvent(*event);
        times[kind] += ThreadSeconds() - start;
    }
}

// The largest entries, largest first, as "name ms" with the given scale.
void PrintLargest(const char* title, const SWorkTimes& times, double scale, const char* unit, size_t count) {
    std::vector<std::pair<double, std::string>> sorted;
    for (const auto& [kind, seconds] : times) sorted.emplace_back(seconds, kind);
    std::sort(sorted.rbegin(), sorted.rend());
    std::fprintf(stderr, "  %s:", title);
    for (size_t k = 0; k < sorted.size() && k < count; ++k)
        std::fprintf(stderr, "%s %s %.2f %s", k ? "," : "", sorted[k].second.c_str(), sorted[k].first * scale, unit);
    std::fprintf(stderr, "\n");
}

uint64_t DigestOf(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    return hash;
}

void BM_SampleWorldYear(benchmark::State& state) {
    const int days = SampleDays();
    const bool timeWork = std::getenv("VQ_BENCH_SAMPLE_WORK") != nullptr;
    CTwoMachineHarness world("vq_bench_sample_year_");
    CInvasionLogFolder logFolder(world.Root());
    for (auto _ : state) {
        if (!BuildMachineWorld(world.Root())) {
            state.SkipWithError("the map does not load");
            break;
        }
        CNetwork network;
        CPeer2Peer peer;
        g_network = &network;
        g_peer = &peer;
        peer.m_host = 1;
        std::vector<double> hours, processorHours;
        std::array<double, kBudgetShareCount> slowestShares{};  // the slowest hour's time by share
        std::array<double, 24> byHourOfDay{};                     // the hours' time by the hour of the day
        SWorkTimes slowestWork, firstHourWork, otherHoursWork;    // processor time by the kind of work
        hours.reserve(static_cast<size_t>(days) * 24);
        SBudgetShares shares;
        std::string save;
        {
            CVQGame game("scenarios\\1936.vqg", kSampleSeed);
            g_game = &game;
            if (!game.Init()) {
                state.SkipWithError("the game does not start");
                g_game = nullptr;
                break;
            }
            SeedRandom(kSampleSeed);
            g_gameClock->SetDate(g_global->GetStartDate());
            g_scheduler.RunAllDue();
            g_scheduler.FlushOutgoing();
            shares = {};
            g_budgetShares = &shares;
            double slowestSoFar = 0.0;
            for (int hour = 0; hour < days * 24; ++hour) {
                shares.Flush();
                const auto before = shares.seconds;
                const auto start = std::chrono::steady_clock::now();
                const double processorStart = ThreadSeconds();
                auto step = std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, VQRand());
                step->SetRunLocally(true);
                g_scheduler.Push(std::move(step), true);
                SWorkTimes work;
                if (timeWork)
                    RunDueTimed(work);
                else
                    g_scheduler.RunAllDue();
                g_scheduler.FlushOutgoing();
                processorHours.push_back(ThreadSeconds() - processorStart);
                for (const auto& [kind, seconds] : work)
                    (GetCurrentDate().GetHour() == 0 ? firstHourWork : otherHoursWork)[kind] += seconds;
                hours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                shares.Flush();
                byHourOfDay[static_cast<size_t>(GetCurrentDate().GetHour())] += hours.back();
                // By processor time: on a shared machine an hour's wall time holds others' turns.
                if (processorHours.back() >= slowestSoFar) {
                    slowestSoFar = processorHours.back();
                    for (size_t k = 0; k < slowestShares.size(); ++k) slowestShares[k] = shares.seconds[k] - before[k];
                    slowestWork = std::move(work);
                }
            }
            shares.Flush();
            g_budgetShares = nullptr;
            if (std::getenv("VQ_BENCH_WORLD_DIGEST")) {
                if (game.Save(kSampleSave)) {
                    std::ifstream in(world.Root() / "scenarios" / "save games" / "sampleyear.vqg", std::ios::binary);
                    std::ostringstream bytes;
                    bytes << in.rdbuf();
                    save = bytes.str();
                }
            }
            game.Shutdown();
            g_game = nullptr;
        }
        peer.LeaveNetworkGame();
        g_network = nullptr;
        g_peer = nullptr;
        g_weatherPatterns.clear();
        TearMachineWorldDown();
        g_scheduler.RemoveAll();

        const SHourFigures wall(hours), processor(processorHours);
        const double total = wall.total, slowest = wall.slowest, p99 = wall.p99;
        const int slowestHour = wall.slowestAt;
        const double scale = 360.0 / days;
        const auto& s = shares.seconds;
        state.SetIterationTime(total);  // the hours alone, not the loading and saving
        state.counters["seconds_per_year"] = total * scale;
        state.counters["world_s"] = s[kShareWorld] * scale;
        state.counters["units_s"] = s[kShareUnits] * scale;
        state.counters["battles_s"] = s[kShareBattles] * scale;
        state.counters["ai_s"] = s[kShareAI] * scale;
        state.counters["slowest_hour_ms"] = slowest * 1e3;
        state.counters["p99_hour_ms"] = p99 * 1e3;
        std::fprintf(stderr, "Sample 1936 world, every country computer-run, %d days, seconds per year: %.2f; world upkeep %.2f, "
                    "units, supply and convoys %.2f, battles %.2f, computer players %.2f\n",
                    days, total * scale, s[kShareWorld] * scale, s[kShareUnits] * scale, s[kShareBattles] * scale,
                    s[kShareAI] * scale);
        std::fprintf(stderr, "  game hours: slowest %.2f ms (hour %d of the run), 99th percentile %.2f ms, mean %.3f ms\n",
                    slowest * 1e3, slowestHour, p99 * 1e3, total / static_cast<double>(hours.size()) * 1e3);
        state.counters["processor_seconds_per_year"] = processor.total * scale;
        state.counters["processor_slowest_hour_ms"] = processor.slowest * 1e3;
        state.counters["processor_p99_hour_ms"] = processor.p99 * 1e3;
        std::fprintf(stderr, "  processor time: %.2f s a year; game hours: slowest %.2f ms (hour %d), 99th percentile %.2f ms\n",
                    processor.total * scale, processor.slowest * 1e3, processor.slowestAt, processor.p99 * 1e3);
        std::fprintf(stderr, "  the slowest hour (processor time) by share, ms: world upkeep %.2f, units, supply and convoys %.2f, battles %.2f, "
                    "computer players %.2f\n",
                    slowestShares[kShareWorld] * 1e3, slowestShares[kShareUnits] * 1e3, slowestShares[kShareBattles] * 1e3,
                    slowestShares[kShareAI] * 1e3);
        if (timeWork) {
            PrintLargest("the slowest hour's largest work, processor ms", slowestWork, 1e3, "ms", 10);
            PrintLargest("hour 0's largest work, processor s a year", firstHourWork, scale, "s", 12);
            PrintLargest("the other hours' largest work, processor s a year", otherHoursWork, scale, "s", 12);
        }
        std::fprintf(stderr, "  mean ms by the hour of the day:");
        for (size_t h = 0; h < byHourOfDay.size(); ++h) std::fprintf(stderr, " %zu:%.1f", h, byHourOfDay[h] / days * 1e3);
        std::fprintf(stderr, "\n");
        if (!save.empty())
            std::fprintf(stderr, "World digest, sample year: %016llx\n", static_cast<unsigned long long>(DigestOf(save)));
    }
}
BENCHMARK(BM_SampleWorldYear)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

// Dated events through the scheduler: a million events pushed for scattered hours, then run
// in order as the clock reaches them.
#include "core/GameClock.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_SchedulerPushAndRunDated(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    const CGameDate start(0, 0, 0, 1936);
    std::mt19937 rng(42);
    std::vector<int> offsets(static_cast<size_t>(n));
    for (int& hours : offsets) hours = static_cast<int>(rng() % (24 * 360 * 4));
    CGameDate end = start;
    end.AddDays(360 * 4);
    for (auto _ : state) {
        g_gameClock->SetDate(start);
        for (int hours : offsets) {
            // Addressed to a country slot that is empty: processing finds no receiver.
            auto event = std::make_unique<CVQIntEvent>(100, CVQID(3, 7), hours);
            CGameDate due = start;
            due.AddHours(hours);
            event->StampDate(due);
            g_scheduler.Push(std::move(event), false);
        }
        g_gameClock->SetDate(end);
        g_scheduler.RunAllDue();
        benchmark::DoNotOptimize(g_scheduler.IsIdle());
    }
    CGameClock::Stop();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SchedulerPushAndRunDated)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

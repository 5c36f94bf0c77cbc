// Dated events through the scheduler: a million events pushed for scattered hours, then run
// in order as the clock reaches them; and a steady state in which each new event is pushed
// while many wait and one due event runs.
#include "core/GameClock.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Addressed to a country slot that is empty: processing finds no receiver.
std::unique_ptr<CVQEvent> DatedEvent(const CGameDate& due, int value) {
    auto event = std::make_unique<CVQIntEvent>(100, CVQID(3, 7), value);
    event->StampDate(due);
    return event;
}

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
            CGameDate due = start;
            due.AddHours(hours);
            g_scheduler.Push(DatedEvent(due, hours), false);
        }
        g_gameClock->SetDate(end);
        g_scheduler.RunAllDue();
        benchmark::DoNotOptimize(g_scheduler.IsIdle());
    }
    CGameClock::Stop();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SchedulerPushAndRunDated)->Arg(1000000)->Unit(benchmark::kMillisecond);

// range(0) events wait, dated up to kWindow hours ahead; each step pushes one more and runs one
// due event, moving the clock on an hour whenever nothing is due yet.
void BM_SchedulerSteadyState(benchmark::State& state) {
    constexpr int kWindow = 1000;  // hours: about ten events per hour at 10,000 pending
    const int pending = static_cast<int>(state.range(0));
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    CGameDate now(0, 0, 0, 1936);
    g_gameClock->SetDate(now);
    std::mt19937 rng(42);
    std::vector<int> offsets(1 << 16);
    for (int& hours : offsets) hours = 1 + static_cast<int>(rng() % kWindow);
    size_t next = 0;
    auto pushOne = [&] {
        CGameDate due = now;
        due.AddHours(offsets[next]);
        next = (next + 1) & (offsets.size() - 1);
        g_scheduler.Push(DatedEvent(due, 0), false);
    };
    for (int i = 0; i < pending; ++i) pushOne();
    int64_t hoursMoved = 0;
    for (auto _ : state) {
        pushOne();
        while (!g_scheduler.RunOneDue()) {
            now.AddHours(1);
            g_gameClock->SetDate(now);
            ++hoursMoved;
        }
    }
    benchmark::DoNotOptimize(hoursMoved);
    g_scheduler.RemoveAll();
    CGameClock::Stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SchedulerSteadyState)->Arg(10000);

}  // namespace

// Two machines of a network game on the sample world (tests/support/TwoMachineHarness.h): the
// seven days with two wars played on the host, then on the client from the host's batches, in
// game days a second of the two together; and the comparison of the two machines' saves.
#include "../tests/support/TwoMachineHarness.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kBenchDays = 7;

// Reports what went wrong in a run; true when nothing did.
bool RanCleanly(benchmark::State& state, const STwoMachineRun& run) {
    if (run.failures.empty()) return true;
    state.SkipWithError(("not so: " + run.failures.front()).c_str());
    return false;
}

void BM_TwoMachineWeek(benchmark::State& state) {
    CTwoMachineHarness harness("vq_bench_two_machines_");
    for (auto _ : state) {
        const STwoMachineRun host = harness.Play(true, kBenchDays, {}, DeclareTwoWarsAndAProject);
        if (!RanCleanly(state, host)) break;
        const STwoMachineRun client = harness.Play(false, 0, host.batches);
        if (!RanCleanly(state, client)) break;
        // Outside the time: a week that parts the machines measures nothing worth having.
        state.PauseTiming();
        const std::string difference = FirstSaveDifference(host.save, client.save, kPerMachineKeys);
        state.ResumeTiming();
        if (!difference.empty()) {
            state.SkipWithError(("the saves differ: " + difference).c_str());
            break;
        }
    }
    state.counters["game_days_per_s"] =
        benchmark::Counter(static_cast<double>(kBenchDays) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoMachineWeek)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// The two machines' full saves of the week, compared line by line with the per-machine keys left
// out, as every two-machine test does.
void BM_CompareTwoMachineSaves(benchmark::State& state) {
    CTwoMachineHarness harness("vq_bench_two_machine_saves_");
    const STwoMachineRun host = harness.Play(true, kBenchDays, {}, DeclareTwoWarsAndAProject);
    const STwoMachineRun client = harness.Play(false, 0, host.batches);
    if (!RanCleanly(state, host) || !RanCleanly(state, client)) return;
    for (auto _ : state) benchmark::DoNotOptimize(FirstSaveDifference(host.save, client.save, kPerMachineKeys));
    state.counters["save_bytes"] = static_cast<double>(host.save.size());
}
BENCHMARK(BM_CompareTwoMachineSaves)->Unit(benchmark::kMillisecond);

}  // namespace

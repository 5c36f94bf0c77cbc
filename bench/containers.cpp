// Baselines of the scheduler's dated queue and of walks that remove from a locked list.
#include "core/DynamicHeap.h"
#include "core/List.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {
// Times two containers by themselves. The heap run pushes pointers to keyed items and pops until
// the heap returns null; the list run deletes every even value during a locked walk.
struct Keyed {
    int key;
};
}  // namespace

template <>
struct CHeapKey<Keyed> {
    static int Get(const Keyed& k) { return k.key; }
};

namespace {

void BM_HeapPushPopRandom(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // The fixed seed gives each run the same keys. They lie in 0 to 999999, so a million items
    // include duplicates.
    std::mt19937 rng(42);
    std::vector<Keyed> items(n);
    for (Keyed& k : items) k.key = static_cast<int>(rng() % 1000000);
    for (auto _ : state) {
        CDynamicHeap<Keyed> heap;
        for (Keyed& k : items) heap.Push(&k);
        while (Keyed* k = heap.Pop()) benchmark::DoNotOptimize(k);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Items are one push and one pop.
BENCHMARK(BM_HeapPushPopRandom)->Arg(1000)->Arg(1000000);

void BM_ListLockedWalkRemoval(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The walk removes half the values, so each iteration needs a fresh list, built off the
        // clock.
        state.PauseTiming();
        CList<int> list;
        for (int i = 0; i < n; ++i) list.AddTail(i);
        state.ResumeTiming();
        list.Lock();
        for (auto it = list.Begin(); it.IsValid();) {
            // The iterator steps on before its old node is removed.
            auto current = it.Next();
            if (current.Get() % 2 == 0) list.RemoveAt(current.GetNode());
        }
        list.Unlock();
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListLockedWalkRemoval)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

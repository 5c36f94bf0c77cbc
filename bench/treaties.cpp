// A game day of the rules object's treaty work: the upkeep that rebuilds every relation's trade
// and pact flags and the countries' treaty lists, then the settlement of the trade agreements,
// for 100 countries holding 300 treaties (two thirds of them trade).
#include "country/Country.h"
#include "country/diplomacy/Treaty.h"
#include "events/Scheduler.h"
#include "rules/Global.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCountries = 100;
constexpr int kTreaties = 300;

void TreatyDay(benchmark::State& state) {
    auto global = std::make_unique<CVQGlobal>();
    for (int id = 1; id <= kCountries; ++id) {
        g_countries[id] = new CVQCountry();
        g_countries[id]->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(id)));
        for (int resource = 0; resource < kResourceCount; ++resource) *g_countries[id]->StockOf(resource) = 1e9f;
    }
    for (int n = 0; n < kTreaties; ++n) {
        auto* treaty = new CVQTreaty;
        treaty->m_type = n % 3 == 2 ? CVQTreaty::kNonAggression : CVQTreaty::kTrade;
        treaty->m_country1 = 1 + n % kCountries;
        treaty->m_country2 = 1 + (n * 7 + 3) % kCountries;
        treaty->m_amounts[n % 6] = -5.0f;
        treaty->m_amounts[(n + 2) % 6] = 3.0f;
        global->treaties.AddTail(treaty);
    }
    for (auto _ : state) {
        global->ResetCountryNeighbourFlags();
        global->CheckDiplomaticPaths();
        benchmark::DoNotOptimize(g_countries[1]->oil);
    }
    global.reset();
    for (int id = 1; id <= kCountries; ++id) {
        delete g_countries[id];
        g_countries[id] = nullptr;
    }
    g_scheduler.RemoveAll();
}
BENCHMARK(TreatyDay)->Unit(benchmark::kMicrosecond);

}  // namespace

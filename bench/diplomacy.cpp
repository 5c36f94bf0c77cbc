// The diplomatic state's hot paths: the flag rebuild that follows every alliance, war and offer
// change (444 countries, 30 alliances, 20 wars, 10 offers) and the relation drift of a drift day
// for 100 countries.
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "platform/Timer.h"
#include "rules/Global.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Owns the rules object and the countries through smart pointers and publishes them as raw
// pointers in g_global and g_countries, which is where the measured calls look for them. The world
// therefore has to outlive the timing loop. Only one such world can be live at a time, since a
// second would overwrite the same globals.
struct SBenchWorld {
    explicit SBenchWorld(int count) {
        BuildKeywordMap();
        rules = std::make_unique<CVQGlobal>();
        g_global = rules.get();
        // Ids start at 1 and count is an exclusive bound: 101 makes countries 1 to 100.
        for (int id = 1; id < count; ++id) {
            countries.push_back(std::make_unique<CVQCountry>());
            countries.back()->SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = countries.back().get();
        }
    }
    ~SBenchWorld() {
        // The lists hold plain pointers, so the objects are deleted here by hand. Only the value
        // goes; the node stays valid for reading next until RemoveAll drops it.
        for (auto* node = rules->alliances.GetHeadNode(); node; node = node->next) delete node->value;
        rules->alliances.RemoveAll();
        for (auto* node = rules->wars.GetHeadNode(); node; node = node->next) delete node->value;
        rules->wars.RemoveAll();
        for (auto* node = rules->peaceOffers.GetHeadNode(); node; node = node->next) delete node->value;
        rules->peaceOffers.RemoveAll();
        // The table slots are cleared while the countries still exist, because GetIndex is asked
        // of each one.
        for (auto& country : countries) g_countries[country->GetIndex()] = nullptr;
        countries.clear();
        g_global = nullptr;
    }
    std::unique_ptr<CVQGlobal> rules;
    std::vector<std::unique_ptr<CVQCountry>> countries;
};

void BM_RecomputeRelationFlags(benchmark::State& state) {
    SBenchWorld world(kCountryCount - 1);
    for (int a = 0; a < 30; ++a) {
        auto* alliance = new CVQAlliance(false);
        // Eight members out of every ten ids: alliance 0 holds 1 to 8, alliance 29 holds 291 to
        // 298. No country falls into two alliances, so the single alliance pointer set below is
        // never overwritten.
        for (int m = 1 + a * 10; m < 9 + a * 10; ++m) {
            alliance->GetMembers().AddTail(m);
            g_countries[m]->alliance = alliance;
        }
        world.rules->alliances.AddTail(alliance);
    }
    for (int w = 0; w < 20; ++w) {
        auto* war = new CVQWar();
        for (int m = 0; m < 5; ++m) {
            // Attackers run from 200 to 204 in war 0 up to 295 to 299 in war 19. Defenders are the
            // first five members of alliance w, 191 to 195 at the highest, so the two sides never
            // share a country.
            war->GetAttackers().GetMembers().AddTail(300 + w * 5 + m - 100);
            war->GetDefenders().GetMembers().AddTail(1 + w * 10 + m);
        }
        world.rules->wars.AddTail(war);
    }
    for (int o = 0; o < 10; ++o) {
        auto* offer = new CVQPeaceOffer;
        offer->m_from = 200 + o;
        offer->m_to = 1 + o * 10;
        world.rules->peaceOffers.AddTail(offer);
    }
    for (auto _ : state) RecomputeRelationFlags();
}
BENCHMARK(BM_RecomputeRelationFlags)->Unit(benchmark::kMicrosecond);

void BM_DriftDay(benchmark::State& state) {
    SBenchWorld world(101);
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    if (g_gameClock) g_gameClock->SetDate(CGameDate(0, 6, 3, 1938));
    // Starting relations cycle through 0 to 49, with 50 and 100 back at 0. They are set once,
    // before timing, and not reset between passes.
    for (auto& country : world.countries)
        for (int other = 1; other < 101; ++other) country->GetRelation(other).relation = static_cast<float>(other % 50);
    // One event carrying country 1's id is reused for all the countries.
    CVQRecordEvent day(_CVQEVT_TIMER_DAY_, CVQID(kIdTypeCountry, 1));
    for (auto _ : state)
        for (auto& country : world.countries) country->GetDiplomacy().HandleEvent(&day);
    CGameClock::Stop();
}
BENCHMARK(BM_DriftDay)->Unit(benchmark::kMicrosecond);

}  // namespace

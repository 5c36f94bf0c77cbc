// The clock-driven world on a full-size map: 2,600 provinces in chains of neighbours, 100
// countries of 26 provinces, 3,000 divisions in 1,000 armies. One game hour (every province and
// the rules object), one game day (provinces, rules object and the countries' day), the animation
// tick to every province, and a headless game year of 8,640 hours of all of these, reported as
// seconds per year. The year played as the game plays it adds the countries' hour (their units'
// hour among it) and the events it makes due, in the clock's order. Each year prints its time by
// the budget's shares (world upkeep; units, supply and convoys; battles; computer players) from
// the marks the game carries (core/BudgetShares.h), and with VQ_BENCH_WORLD_DIGEST set a digest of
// the state it left, to compare two builds' years. These lines go to the error stream, so that
// the benchmark's own output stays readable JSON when asked for. The game year runs again on the computer
// players' world (AIYearWorld.h),
// its first 30 days scaled to a year (VQ_BENCH_YEAR_DAYS=360 plays the whole year): once with
// their kings held (the world alone) and once with every country computer-run; the second prints
// the AI line: the agents' processor time (their ticks and the kings' request
// processing, by kind of agent), ticks, requests by server, notices, events to the countries and
// the offers they answered, and the framework's share (scheduling and delivering ticks,
// deletions and notices, from the run's counts and their costs measured in the same world).
#include "AIYearWorld.h"

#include "ai/StrengthHistory.h"
#include "core/BudgetShares.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/Province.h"
#include "world/Weather.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kCountries = 100;
constexpr int kProvincesPerCountry = 26;
constexpr int kArmiesPerCountry = 10;
constexpr int kDivisionsPerArmy = 3;

struct SWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::vector<std::unique_ptr<CVQCountry>> countries;
    std::vector<std::unique_ptr<CVQUnit>> units;
    CGameDate date{0, 0, 0, 1939};

    SWorld() {
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(date);
        g_global = global.get();
        global->strengthHistories.assign(kStrengthHistoryCount, CStrengthHistory());
        float* economy = g_global->miscEconomy;
        economy[9] = 1.0f, economy[10] = 0.5f, economy[32] = 0.5f, economy[38] = 20.0f, economy[39] = 10.0f;
        economy[82] = 0.05f, economy[91] = 0.02f, economy[101] = 10.0f, economy[102] = 0.5f;
        const int count = kCountries * kProvincesPerCountry + 1;
        MakeProvinceArray(count);
        for (int id = 0; id < count; ++id) g_provinces[id].SetProvinceId(id);
        g_provinces[0].SetTerrain(kTerrainSea);
        for (int id = 1; id < count; ++id) {
            g_provinces[id].SetTerrain(kTerrainClear);
            if (id + 1 < count) {
                g_provinces[id].AddNeighbour({id + 1, kAdjacencyPlain, 0});
                g_provinces[id + 1].AddNeighbour({id, kAdjacencyPlain, 0});
            }
        }
        for (int c = 1; c <= kCountries; ++c) {
            countries.push_back(std::make_unique<CVQCountry>());
            CVQCountry& country = *countries.back();
            country.SetID(CVQID(kIdTypeCountry, c));
            g_countries[c] = &country;
            const int first = (c - 1) * kProvincesPerCountry + 1;
            country.capital = first;
            for (int id = first; id < first + kProvincesPerCountry; ++id) {
                CProvince& province = g_provinces[id];
                province.owner = province.controller = &country;
                province.effectivity = 1.0f;
                province.maxOil = province.maxMetal = province.maxEnergy = province.maxRareMaterials = 5.0f;
                province.effectiveResistance = id % 20;
                province.controlDate = CGameDate(0, 0, 0, 1938);
                province.AddBuilding(1, static_cast<float>(1 + id % 5));
                province.AddBuilding(5, 1.0f);
                country.ownedprovinces.push_back(id);
                country.controlledprovinces.push_back(id);
                country.nationalprovinces.push_back(id);
            }
            for (int a = 0; a < kArmiesPerCountry; ++a) {
                units.push_back(std::make_unique<CVQUnit>(kUnitLand, c));
                CVQUnit& army = *units.back();
                army.SetLocation(first + a);
                for (int d = 0; d < kDivisionsPerArmy; ++d) army.AddDivision(0, "d");
                country.GetUnitList().AddTail(&army);
            }
        }
    }
    ~SWorld() {
        for (auto& country : countries) country->GetUnitList().RemoveAll();
        units.clear();
        for (int c = 1; c <= kCountries; ++c) g_countries[c] = nullptr;
        countries.clear();
        g_weatherPatterns.clear();
        FreeProvinceArray();
        g_global = nullptr;
        CGameClock::Stop();
    }

    void Offer(CVQEvent& event) {
        for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].HandleEvent(&event);
        g_global->HandleEvent(&event);
    }
    void Hour() {
        date.AddHours(1);
        g_gameClock->SetDate(date);
        CVQTimeEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID, 1, VQRand());
        Offer(hour);
        if (date.GetHour() == 0) Day();
    }
    void Day() {
        CVQTimerEvent day(_CVQEVT_TIMER_DAY_, date);
        Offer(day);
        for (auto& country : countries) country->HandleEvent(&day);
    }
    // An hour as the game's date step plays it: the new day first, then the hour to the map,
    // the rules object and every country, then what it made due.
    void PlayedHour() {
        date.AddHours(1);
        g_gameClock->SetDate(date);
        if (date.GetHour() == 0) Day();
        CVQTimeEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID, 1, VQRand());
        Offer(hour);
        for (auto& country : countries) country->HandleEvent(&hour);
        g_scheduler.RunAllDue();
    }
};

// With VQ_BENCH_WORLD_DIGEST set, a year prints a digest of the state it left (the provinces'
// controllers, stocks, weather and effectivity; the countries' stocks; every division's strength,
// organisation and stocks), so that two builds can be shown to play the same year.
class CStateDigest {
public:
    template <class T>
    void Add(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof value; ++i) m_hash = (m_hash ^ bytes[i]) * 0x100000001b3ull;
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

template <class Countries>  // a range of pointers to countries, owning or not
void PrintWorldDigest(const char* run, const Countries& countries) {
    if (!std::getenv("VQ_BENCH_WORLD_DIGEST")) return;
    CStateDigest digest;
    for (int id = 0; id < g_provinceCount; ++id) {
        const CProvince& p = g_provinces[id];
        digest.Add(p.GetControllerId());
        for (float value : {p.oil, p.metal, p.energy, p.rareMaterials, p.effectivity, p.revoltRisk, p.supplyStock})
            digest.Add(value);
        digest.Add(p.weather);
    }
    for (const auto& country : countries) {
        for (float value : {country->oil, country->metal, country->energy, country->rare_materials, country->supplies,
                            country->money, country->manpower})
            digest.Add(value);
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value) continue;
            digest.Add(node->value->GetLocation());
            for (const auto& division : node->value->m_divisions)
                for (float value : {division->m_strength, division->m_organisation, division->m_supplies, division->m_oil})
                    digest.Add(value);
        }
    }
    std::fprintf(stderr, "World digest, %s: %016llx\n", run, static_cast<unsigned long long>(digest.Value()));
}

// Records the budget's shares over a run and prints them beside the run's time.
class CShareRecording {
public:
    CShareRecording() { g_budgetShares = &m_shares; }
    ~CShareRecording() { g_budgetShares = nullptr; }
    CShareRecording(const CShareRecording&) = delete;
    CShareRecording& operator=(const CShareRecording&) = delete;

    // Ends the recording; the shares are scaled to a year by `scale`.
    void Report(benchmark::State& state, const char* run, double scale) {
        m_shares.Flush();
        g_budgetShares = nullptr;
        const auto& s = m_shares.seconds;
        state.counters["world_s"] = s[kShareWorld] * scale;
        state.counters["units_s"] = s[kShareUnits] * scale;
        state.counters["battles_s"] = s[kShareBattles] * scale;
        state.counters["ai_s"] = s[kShareAI] * scale;
        std::fprintf(stderr, "Budget shares, %s, seconds per year: world upkeep %.3f (budget 1.5), units, supply and convoys %.3f "
                    "(1.0), battles %.3f (1.0), computer players %.3f (1.5); together %.3f\n",
                    run, s[kShareWorld] * scale, s[kShareUnits] * scale, s[kShareBattles] * scale, s[kShareAI] * scale,
                    m_shares.Total() * scale);
    }

private:
    SBudgetShares m_shares;
};

void BM_WorldHour(benchmark::State& state) {
    SWorld world;
    for (auto _ : state) world.Hour();
}
BENCHMARK(BM_WorldHour)->Unit(benchmark::kMillisecond);

void BM_WorldDay(benchmark::State& state) {
    SWorld world;
    for (auto _ : state) world.Day();
}
BENCHMARK(BM_WorldDay)->Unit(benchmark::kMillisecond);

void BM_AnimationTick(benchmark::State& state) {
    SWorld world;
    CVQGenericEvent tick(_CVQEVT_TICK_ANIMATIONS_, g_everyoneID);
    for (auto _ : state)
        for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].HandleEvent(&tick);
}
BENCHMARK(BM_AnimationTick)->Unit(benchmark::kMicrosecond);

// A year of the world, hour by hour through `hour`, timed and told by shares.
template <class PlayHour>
void PlayTimedYear(benchmark::State& state, PlayHour hour, const char* shareLabel, const char* digestLabel) {
    for (auto _ : state) {
        SWorld world;
        CShareRecording shares;
        const auto start = std::chrono::steady_clock::now();
        for (int h = 0; h < CGameDate::kHoursPerYear; ++h) hour(world);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        state.counters["seconds_per_year"] = seconds.count();
        shares.Report(state, shareLabel, 1.0);
        PrintWorldDigest(digestLabel, world.countries);
    }
}

void BM_GameYear(benchmark::State& state) {
    PlayTimedYear(state, [](SWorld& world) { world.Hour(); }, "the map, the rules object and the countries' day",
                  "game year");
}
BENCHMARK(BM_GameYear)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GameYearAsPlayed(benchmark::State& state) {
    PlayTimedYear(state, [](SWorld& world) { world.PlayedHour(); },
                  "played as the game plays it (the countries' hour too)", "game year as played");
}
BENCHMARK(BM_GameYearAsPlayed)->Unit(benchmark::kSecond)->Iterations(1);

// The game days the computer players' world plays: a year of it takes minutes, so the program
// plays the first 30 days and scales to a year unless VQ_BENCH_YEAR_DAYS asks for more (360
// for the whole year).
int PlayedDays() {
    const char* asked = std::getenv("VQ_BENCH_YEAR_DAYS");
    const int days = asked ? std::atoi(asked) : 30;
    return days >= 1 && days <= 360 ? days : 30;
}

// Argument 0: the kings held, 1: every country computer-run. The times are scaled to a year.
void BM_GameYearComputerPlayers(benchmark::State& state) {
    const bool computerPlayers = state.range(0) != 0;
    const int days = PlayedDays();
    const double scale = 360.0 / days;
    for (auto _ : state) {
        ai_year::SWorld world(computerPlayers);
        CShareRecording shares;
        world.counts = {};
        world.noticeCounter->notices = 0;
        world.noticeCounter->reached = 0;
        world.server->requests = 0;
        world.server->byServer.clear();
        const auto start = std::chrono::steady_clock::now();
        for (int hour = 0; hour < 24 * days; ++hour) world.Hour();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        state.counters["seconds_per_year"] = seconds.count() * scale;
        const ai_year::SRunCounts& c = world.counts;
        state.counters["ticks"] = static_cast<double>(c.ticks);
        state.counters["requests"] = static_cast<double>(world.server->requests);
        state.counters["notices"] = static_cast<double>(world.noticeCounter->notices);
        state.counters["offers_answered"] = static_cast<double>(c.offers);
        // The agents' ticks and the kings' request processing.
        double agents = c.requestProcessing.seconds;
        for (const auto& [name, share] : c.agents) agents += share.seconds;
        const double processor = c.worldHours.seconds + c.otherEvents.seconds + agents;
        state.counters["processor_seconds_per_year"] = processor * scale;
        state.counters["agents_seconds_per_year"] = agents * scale;
        std::fprintf(stderr, "Game year, %s, %d days played, times scaled to a year: %.2f s (processor %.2f s: world hours and days "
                    "%.2f s, other events %.2f s)\n",
                    computerPlayers ? "every country computer-run" : "computer players held", days, seconds.count() * scale,
                    processor * scale, c.worldHours.seconds * scale, c.otherEvents.seconds * scale);
        shares.Report(state, computerPlayers ? "every country computer-run" : "computer players held", scale);
        PrintWorldDigest(computerPlayers ? "computer players' world, every country computer-run"
                                         : "computer players' world, computer players held",
                         world.countries);
        if (computerPlayers) {
            std::fprintf(stderr, "AI line (%d computer countries, %d days, counts as played, times scaled to a year): %.3f s processor; "
                        "%lld ticks, %lld requests",
                        ai_year::kCountries, days, agents * scale, static_cast<long long>(c.ticks),
                        static_cast<long long>(world.server->requests));
            for (const auto& [server, count] : world.server->byServer)
                std::fprintf(stderr, " [server %d: %lld]", server, static_cast<long long>(count));
            std::fprintf(stderr, ", %lld notices, %lld events to countries (%lld diplomatic), %lld offers answered\n",
                        static_cast<long long>(world.noticeCounter->notices), static_cast<long long>(c.countryEvents),
                        static_cast<long long>(c.diplomatic), static_cast<long long>(c.offers));
            std::fprintf(stderr, "  (each timed event less %.0f ns, what the clock's two readings around it cost)\n",
                        ai_year::EmptySpanSeconds() * 1e9);
            std::fprintf(stderr, "  request processing (198): %.3f s in %lld\n", c.requestProcessing.seconds * scale,
                        static_cast<long long>(c.requestProcessing.count));
            for (const auto& [name, share] : c.agents)
                std::fprintf(stderr, "  %-26s %.3f s in %lld ticks\n", name.c_str(), share.seconds * scale,
                            static_cast<long long>(share.count));
            // The framework's share: scheduling and delivering the ticks, the deferred deletions
            // and the notifications, apart from the agents' own work (budget 0.10 s a year).
            const int64_t notices = world.noticeCounter->notices, reached = world.noticeCounter->reached;
            const auto costs = world.MeasureFrameworkCosts();  // its notices are not the run's
            const double ticks = static_cast<double>(c.ticks) * costs.tick;
            const double kills = static_cast<double>(c.kills) * costs.kill;
            const double calls = static_cast<double>(reached) * costs.call;
            state.counters["framework_seconds_per_year"] = (ticks + kills + calls) * scale;
            std::fprintf(stderr, "  framework (budget 0.10 s): %.3f s: ticks %.3f s (%lld x %.0f ns), deletions %.3f s "
                        "(%lld x %.0f ns), notices %.3f s (%lld reaching %lld agents x %.1f ns)\n",
                        (ticks + kills + calls) * scale, ticks * scale, static_cast<long long>(c.ticks), costs.tick * 1e9,
                        kills * scale, static_cast<long long>(c.kills), costs.kill * 1e9, calls * scale,
                        static_cast<long long>(notices), static_cast<long long>(reached), costs.call * 1e9);
        }
    }
}
BENCHMARK(BM_GameYearComputerPlayers)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

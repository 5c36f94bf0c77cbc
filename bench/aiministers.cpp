// The four economic and foreign ministers of the computer countries. The world: 40 computer
// countries in a chain of provinces; the first, a major power of 300 provinces in 10 land areas
// (blocks of 30 parted by its neighbours' land), is at war with countries 2, 3 and 4; every other
// country holds 20 provinces. Each country has preferences, money, manpower, industry, research
// teams and slots, armies, and a technology tree of 9 areas to choose from. Measured: one tick of
// each minister of the major power, and a game day of the ministers of all 40 countries through
// the scheduler, with seconds a game year of 360 days. The servers count the requests and let
// them go: no slot or queue ever fills, so every tick decides afresh, the costliest case.
#include "ai/AIKing.h"
#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "ai/StrengthHistory.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/Scheduler.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include "BenchRules.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int kMinisterCountries = 40;
constexpr int kMajorAreas = 10;
constexpr int kMajorAreaSize = 30;
constexpr int kMinorProvinces = 20;
constexpr int kMajorEnemies = 3;
constexpr int kTechsPerArea = 12;
constexpr int kTeamsPerCountry = 8;
constexpr int kArmiesPerCountry = 6;

// Counts every request the ministers send to the host's servers and lets it go, so every tick
// sees the same world: each minister decides afresh, as if its last decisions had not arrived.
class CCountingServer : public CVQServer {
public:
    int HandleEvent(CVQEvent*) override {
        ++received;
        return kEventNotHandled;
    }
    int64_t received = 0;
};

struct SMinisterWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::vector<std::unique_ptr<CVQAI>> countries;
    std::vector<std::unique_ptr<CVQUnit>> units;
    std::vector<std::unique_ptr<CTechnologyTeam>> teams;
    std::vector<std::unique_ptr<CVQWar>> wars;
    std::vector<std::unique_ptr<CAIAgent>> ministers;
    CCountingServer server;
    CVQServer* savedServer = nullptr;
    CGameDate date{0, 0, 3, 1940};

    SMinisterWorld() {
        BuildKeywordMap();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(date);
        g_global = global.get();
        savedServer = g_server;
        g_server = &server;
        GetAIRandom().Seed(4711);
        global->strengthHistories.assign(kStrengthHistoryCount, CStrengthHistory());
        SetBenchRules(*global, date);

        // The chain: the major's blocks, each followed by one other country's land, then the
        // remaining countries' land.
        const int count = 1 + kMajorAreas * kMajorAreaSize + (kMinisterCountries - 1) * kMinorProvinces;
        MakeProvinceArray(count);
        for (int id = 0; id < count + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        g_provinces[0].SetTerrain(kTerrainSea);
        for (int id = 1; id < count; ++id) {
            CProvince& p = g_provinces[id];
            p.SetTerrain(kTerrainClear);
            p.SetGroups(2, 0, 0, 0);
            // Some capitals lie north of the winter line, some south of it.
            p.centrePosition = p.unitPosition = CPoint(id * 10, 3000 + (id % 7) * 100);
            if (id + 1 < count) {
                p.AddNeighbour({id + 1, kAdjacencyPlain, 0});
                g_provinces[id + 1].AddNeighbour({id, kAdjacencyPlain, 0});
            }
        }
        for (int c = 1; c <= kMinisterCountries; ++c) {
            countries.push_back(std::make_unique<CVQAI>());
            CVQAI& country = *countries.back();
            country.SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(c)));
            g_countries[c] = &country;
        }
        int next = 1;
        auto give = [&](int c, int provinces) {
            CVQAI& country = *countries[static_cast<size_t>(c - 1)];
            if (country.capital == 0) country.capital = next;
            for (int i = 0; i < provinces; ++i, ++next) {
                CProvince& p = g_provinces[next];
                p.SetOwner(&country);
                p.SetController(&country);
                p.effectivity = 1.0f;
                p.maxOil = p.maxMetal = p.maxEnergy = p.maxRareMaterials = static_cast<float>(next % 4);
                p.AddBuilding(1, static_cast<float>(1 + next % 5));
                country.ownedprovinces.push_back(next);
                country.controlledprovinces.push_back(next);
                country.nationalprovinces.push_back(next);
            }
        };
        for (int a = 0; a < kMajorAreas; ++a) {
            give(1, kMajorAreaSize);
            give(2 + a, kMinorProvinces);
        }
        for (int c = 2 + kMajorAreas; c <= kMinisterCountries; ++c) give(c, kMinorProvinces);

        for (int c = 1; c <= kMinisterCountries; ++c) {
            CVQAI& country = *countries[static_cast<size_t>(c - 1)];
            country.ai = std::make_unique<CVQPreferences>();
            country.money = 2000.0f;
            country.manpower = 500.0f;
            country.ic = c == 1 ? 300 : 40 + c;
            country.homePortCount = country.airBaseCount = 1;
            std::fill(std::begin(country.pairFactor), std::end(country.pairFactor), 1.0f);
            std::fill(std::begin(country.allowed_divisions), std::end(country.allowed_divisions), true);
            country.team_slots.assign(5, CVQID());
            for (int t = 0; t < kTeamsPerCountry; ++t) AddBenchTeam(teams, country, c, t);
            for (int a = 0; a < (c == 1 ? 3 * kArmiesPerCountry : kArmiesPerCountry); ++a) {
                units.push_back(MakeUnit(kUnitLand, c));
                CVQUnit& army = *units.back();
                army.AssignNewID();
                army.SetLocation(country.ownedprovinces[static_cast<size_t>(a) % country.ownedprovinces.size()]);
                for (int d = 0; d < 3; ++d) army.AddDivision(a % 3 == 0 ? 5 : 0, "Division");
                country.GetUnitList().AddTail(&army);
            }
            country.landStrength = static_cast<float>(3 * (c == 1 ? 3 * kArmiesPerCountry : kArmiesPerCountry));
            country.navalStrength = country.airStrength = 1.0f;
        }

        // The major power's war against its three neighbours.
        for (int enemy = 2; enemy < 2 + kMajorEnemies; ++enemy) {
            wars.push_back(std::make_unique<CVQWar>());
            CVQWar& war = *wars.back();
            war.AssignNewID();
            war.GetAttackers().GetMembers().AddTail(1);
            war.GetDefenders().GetMembers().AddTail(enemy);
            war.GetAttackers().m_warSide = war.GetDefenders().m_warSide = true;
            CGameDate start = date;
            start.AddDays(-60);
            war.m_startDate = start;
            global->wars.AddTail(&war);
            g_countries[1]->GetRelation(enemy).war = 1;
            g_countries[enemy]->GetRelation(1).war = 1;
            g_countries[enemy]->SetWarSummary(1);
        }
        g_countries[1]->SetWarSummary(1);

        MakeBenchTechnologyTree(kTechsPerArea, date.GetYear());
    }

    ~SMinisterWorld() {
        g_scheduler.RemoveAll();
        ministers.clear();
        for (auto& list : g_aiSubscribers) list.RemoveAll();
        global->wars.RemoveAll();
        wars.clear();
        for (auto& country : countries) {
            country->GetUnitList().RemoveAll();
            country->tech_team.RemoveAll();
        }
        units.clear();
        teams.clear();
        DestroyTechnologyAreas();
        DestroyAllAreas();
        for (int c = 1; c <= kMinisterCountries; ++c) g_countries[c] = nullptr;
        countries.clear();
        FreeProvinceArray();
        g_server = savedServer;
        g_global = nullptr;
        global.reset();
        CGameClock::Stop();
        ResetIdentityMaps();
    }

    CAIKing& King(int c) { return *countries[static_cast<size_t>(c - 1)]->king; }

    // The four ministers of the country, made as the king makes them, not yet started.
    template <class Minister>
    Minister& Make(int c) {
        auto minister = std::make_unique<Minister>(&King(c));
        minister->SetOwner(nullptr);
        Minister& made = *minister;
        ministers.push_back(std::move(minister));
        return made;
    }
    void MakeAndStartAll() {
        for (int c = 1; c <= kMinisterCountries; ++c) {
            Make<CAIResearcher>(c).Start();
            Make<CAITraderMinister>(c).Start();
            Make<CAIArmamentMinister>(c).Start();
            Make<CAIForeignMinister>(c).Start();
        }
    }

    // Moves the clock on an hour and runs what is due.
    void Hour() {
        date.AddHours(1);
        g_gameClock->SetDate(date);
        g_scheduler.RunAllDue();
    }
};

// One tick of the major power's minister of the type; what the tick posts (its next tick and
// its requests) is dropped between ticks, so every tick sees the same world.
template <class Minister>
void BM_MajorPowerTick(benchmark::State& state) {
    SMinisterWorld world;
    Minister& minister = world.Make<Minister>(1);
    int64_t posted = 0;
    for (auto _ : state) {
        minister.NotifyTick(0);
        state.PauseTiming();
        posted += g_scheduler.GetQueuedCount();
        g_scheduler.RemoveAll();
        state.ResumeTiming();
    }
    // What it queued (its next tick, an event for later) and the requests it sent the servers.
    state.counters["queued"] = benchmark::Counter(static_cast<double>(posted), benchmark::Counter::kAvgIterations);
    state.counters["requests"] =
        benchmark::Counter(static_cast<double>(world.server.received), benchmark::Counter::kAvgIterations);
}
BENCHMARK_TEMPLATE(BM_MajorPowerTick, CAIForeignMinister)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MajorPowerTick, CAIArmamentMinister)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MajorPowerTick, CAITraderMinister)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MajorPowerTick, CAIResearcher)->Unit(benchmark::kMicrosecond);

// A game day of the four ministers of all 40 countries: 24 hours of the clock running every
// minister tick that falls due.
void BM_MinistersGameDay(benchmark::State& state) {
    SMinisterWorld world;
    world.MakeAndStartAll();
    for (int hour = 0; hour < 24 * 7; ++hour) world.Hour();  // past the staggered first ticks
    const int64_t before = world.server.received;
    for (auto _ : state)
        for (int hour = 0; hour < 24; ++hour) world.Hour();
    state.counters["requests_a_day"] = benchmark::Counter(static_cast<double>(world.server.received - before),
                                                          benchmark::Counter::kAvgIterations);
    state.counters["seconds_per_year"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 360.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MinistersGameDay)->Unit(benchmark::kMillisecond);

}  // namespace

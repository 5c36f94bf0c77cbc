// Two daily passes of 100 computer-run countries run by the host: the espionage of every country
// against all the others (10,000 pairs, spies everywhere, a mix of missions) and the automation
// of a day (convoys, leaders, naval brigades) over 3,000 divisions, 300 leaders and 100 convoys.
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/Scheduler.h"
#include "events/servers/Servers.h"
#include "military/Convoy.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "shell/GameMessages.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCountries = 100;
// Each country: a mainland chain holding the capital, a sea zone and a two-province island.
constexpr int kMainland = 23;
// Offsets 0 to 22 are the mainland, 23 is the sea zone, 24 and 25 the island. Country 1 has
// mainland 1 to 23, sea 24 and island 25 and 26.
constexpr int kProvincesPerCountry = kMainland + 3;
constexpr int kUnitsPerCountry = 10;
constexpr int kDivisionsPerUnit = 3;
constexpr int kLeadersPerCountry = 3;

// The countries, computer-run ones, and the rules and servers the daily
// passes reach; the game clock at a day in 1940.
struct SCountries {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    // Copied before a benchmark overwrites the global costs; the destructor puts them back for
    // whatever runs next in the same process.
    std::vector<float> savedCosts = g_spyMissionCosts;
    std::vector<std::unique_ptr<CVQCountry>> owned;

    SCountries() {
        BuildKeywordMap();
        SetIDGenerator(CVQID(), 0);
        g_global = global.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 10, 5, 1940));
        // The servers are created once the rules and the clock are in place, and before any
        // country exists.
        CreateSessionServers();
        for (int c = 1; c <= kCountries; ++c) {
            owned.push_back(std::make_unique<CVQAI>());
            owned.back()->SetID(CVQID(kIdTypeCountry, c));
            g_countries[c] = owned.back().get();
        }
        // A fixed seed makes the daily draws start from the same point in every run.
        VQSrand(4711);
    }
    // Servers, queued events and posted messages go before the countries they may concern. After
    // an automation world, the table and the owned list are already empty here, so those steps do
    // nothing more.
    ~SCountries() {
        DeleteSessionServers();
        g_scheduler.RemoveAll();
        ClearPostedMessages();
        for (int c = 1; c <= kCountries; ++c) g_countries[c] = nullptr;
        owned.clear();
        g_global = nullptr;
        g_spyMissionCosts = savedCosts;
        ResetIdentityMaps();
        CGameClock::Stop();
    }
    // What a day's passes left queued for later is counted and dropped outside the timing.
    static void DropQueued(benchmark::State& state, int64_t& queued) {
        // Emptying the scheduler after each pass also keeps the queue from growing with the number
        // of iterations, which would make later passes differ from earlier ones.
        state.PauseTiming();
        queued += g_scheduler.GetQueuedCount();
        g_scheduler.RemoveAll();
        ClearPostedMessages();
        state.ResumeTiming();
    }
};

void BM_DailyEspionage(benchmark::State& state) {
    SCountries world;
    int64_t queued = 0;
    g_global->miscEconomy[79] = 0.1f;   // a spy's daily upkeep
    g_global->miscEconomy[80] = 0.5f;   // detection per spy
    // Missions cost 100 with a chance of 50 each.
    g_spyMissionCosts.assign(34, 100.0f);
    // Entries 0 to 16 keep the 100 assigned above; 17 to 33 become 50.
    for (int m = 17; m < 34; ++m) g_spyMissionCosts[static_cast<size_t>(m)] = 50.0f;
    for (int c = 1; c <= kCountries; ++c) {
        CVQCountry& country = *g_countries[c];
        // Money is given once and not topped up between iterations, so the amount has to last
        // through the whole run.
        country.money = 1.0e6f;
        for (int t = 1; t <= kCountries; ++t) {
            country.NumberOfSpies[t] = 3;
            // Priorities run from 1 to 10: country 3 towards country 8 gets 1 + 11 % 10 = 2.
            country.spy_priority[t] = 1 + (c + t) % 10;
            // Missions run from 1 to 16: country 2 towards country 5 gets 1 + 19 % 16 = 4. A
            // country's entry for itself is fixed at 15.
            country.spy_mission[t] = t == c ? 15 : 1 + (c * 7 + t) % 16;
        }
    }
    for (auto _ : state) {
        for (int c = 1; c <= kCountries; ++c) g_countries[c]->DailyEspionage(50.0f);
        SCountries::DropQueued(state, queued);
    }
    // The total over all iterations is divided by their number, giving the mean left queued per
    // day.
    state.counters["queued/day"] = benchmark::Counter(static_cast<double>(queued), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DailyEspionage)->Unit(benchmark::kMillisecond);

// The map of the automation day, leaders and convoys on top of the countries.
struct SAutomationWorld : SCountries {
    // Owns the convoys. The countries' own lists point at the same objects, so the destructor
    // empties those lists before deleting here.
    std::vector<CConvoy*> convoys;

    SAutomationWorld() {
        g_global->ruleConvoy = g_global->ruleProduction = true;
        // Leaders are not lost; the daily draw is still made.
        g_global->miscCombat[67] = 0.0f;
        for (int i = 30; i <= 41; ++i) g_global->miscCombat[i] = 100.0f;
        const int count = kCountries * kProvincesPerCountry + 1;
        MakeProvinceArray(count);
        // The border provinces after the ordinary ones get their ids as well.
        for (int id = 0; id < count + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        // Records the link on both sides, so each pair must be linked only once.
        auto link = [](int a, int b) {
            g_provinces[a].AddNeighbour({b, kAdjacencyPlain, 0});
            g_provinces[b].AddNeighbour({a, kAdjacencyPlain, 0});
        };
        for (int c = 1; c <= kCountries; ++c) {
            const int first = (c - 1) * kProvincesPerCountry + 1;
            const int sea = first + kMainland, island = sea + 1;
            for (int id = first; id < first + kProvincesPerCountry; ++id) g_provinces[id].SetTerrain(kTerrainClear);
            g_provinces[sea].SetTerrain(kTerrainSea);
            // Stops short of the sea zone, so the chain covers the mainland only.
            for (int id = first + 1; id < sea; ++id) link(id - 1, id);
            // first - 4 is the last mainland province of the previous country: for country 2, 27 -
            // 4 = 23. The mainlands thus form one long land chain across the countries, while each
            // island is linked only to its own sea zone.
            if (c > 1) link(first - 4, first);
            link(island, island + 1);
            // The capital and the first island province both get a port on the same sea zone,
            // which is what makes the convoy path further down a connected one.
            for (int port : {first, island}) {
                link(port, sea);
                g_provinces[port].coastal = 1;
                g_provinces[port].SetPortSeaZone(sea);
                g_provinces[port].MakePort();
            }
        }
        // Starts again from country 1 once the whole map is linked, so that the area updates work
        // on finished neighbour lists, including links across borders.
        for (int c = 1; c <= kCountries; ++c) {
            CVQCountry& country = *g_countries[c];
            const int first = (c - 1) * kProvincesPerCountry + 1;
            const int sea = first + kMainland, island = sea + 1;
            country.capital = country.capitalFallback = first;
            for (int id = first; id < first + kProvincesPerCountry; ++id) {
                // The sea zone gets no owner or controller and is not listed as a national
                // province.
                if (id == sea) continue;
                CProvince& province = g_provinces[id];
                UpdateAreasOnControllerChange(&province, &country, nullptr);
                province.AssignOwner(&country);
                province.AssignController(&country);
                country.nationalprovinces.push_back(id);
            }
            g_provinces[first].supplyStock = 200.0f;
            g_provinces[island].metal = 5.0f;
            country.transports = 20.0f;
            country.escorts = 10.0f;

            std::vector<CVQUnit*> armies;
            for (int u = 0; u < kUnitsPerCountry; ++u) {
                auto made = std::make_unique<CVQLandUnit>(c);
                made->AssignNewID();
                // Armies stand on the first ten mainland provinces, one in each.
                made->SetLocation(first + u);
                for (int d = 0; d < kDivisionsPerUnit; ++d) {
                    // The types rotate, so each army has 0, 1 and 2 once: army 1 gets 1, 2, 0.
                    CDivision* division = made->AddDivision((u + d) % 3, "division");
                    division->m_model = 1;
                    division->m_organisation = 1.0f;
                    division->m_strength = 60.0f;
                }
                // The country owns the army from here on; the plain pointer is kept to give the
                // first one its leader.
                armies.push_back(country.AdoptUnit(std::move(made)));
            }
            // One leader commands the first army; the others wait in the pool.
            for (int l = 0; l < kLeadersPerCountry; ++l) {
                auto made = std::make_unique<CVQLeader>();
                made->AssignNewId();
                made->m_rank = 1 + l;
                made->m_skill = made->m_maxSkill = 1 + (c + l) % 4;
                // Sets two bits among 0 to 29, or one when they coincide: country 1's first leader
                // gets bits 1 and 3, while country 15's gets bit 15 twice.
                made->m_traits = (1 << ((c + l) % 30)) | (1 << ((c * 3 + l) % 30));
                made->m_countryId = c;
                made->m_country = &country;
                // The reference stays good after the move and as g_leaders grows, because only the
                // owning pointers are moved and not the leader itself.
                CVQLeader& leader = *made;
                g_leaders.push_back(std::move(made));
                if (l == 0) {
                    // The link is set by hand on both sides, unit to leader and leader to unit.
                    armies[0]->m_leader = &leader;
                    leader.m_unit = armies[0];
                } else {
                    country.dormant_leaders.AddTail(&leader);
                }
            }

            auto* convoy = new CConvoy(c);
            convoy->AssignNewID();
            // Runs from the capital over the sea zone to the island, following the links made
            // above.
            convoy->SetPath({first, sea, island});
            convoy->m_supply = true;
            convoy->m_transports = 8;
            convoy->m_escorts = 2;
            country.convoys.AddTail(convoy);
            convoys.push_back(convoy);
        }
        // Done once, after every country holds its provinces and the map no longer changes.
        BuildSeaAndLakeAreas();
        RebuildAreas();
    }
    // Runs before the base destructor, so the countries have to be destroyed here: left to the
    // base, they would go after the province array was freed. The leaders are cleared after the
    // countries, whose pools still point at them.
    ~SAutomationWorld() {
        for (int c = 1; c <= kCountries; ++c) g_countries[c]->convoys.RemoveAll();
        for (CConvoy* convoy : convoys) delete convoy;
        DestroyAllAreas();
        for (int c = 1; c <= kCountries; ++c) g_countries[c] = nullptr;
        owned.clear();
        g_leaders.clear();
        FreeProvinceArray();
    }
};

void BM_AutomationDay(benchmark::State& state) {
    SAutomationWorld world;
    int64_t queued = 0;
    for (auto _ : state) {
        // The same world is used throughout, so each day continues from what the previous one
        // changed; only the queued events and messages are dropped in between.
        for (int c = 1; c <= kCountries; ++c) g_countries[c]->RunAutomation(false);
        SCountries::DropQueued(state, queued);
    }
    state.counters["queued/day"] = benchmark::Counter(static_cast<double>(queued), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutomationDay)->Unit(benchmark::kMillisecond);

}  // namespace

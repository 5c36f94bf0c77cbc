// One game day of the economy: 100 computer-run countries of 26 provinces each (a chain of
// land, one area per country) on a world of 2,600 provinces run their day handler - province
// production, IC and TC, dissent and a production queue of ten items. The label gives the
// modifier sums asked for per day.
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCountries = 100;
constexpr int kProvincesPerCountry = 26;
constexpr int kItemsPerCountry = 10;

// Builds the provinces, countries and queues once per benchmark run. The countries are kept as
// plain pointers and deleted in the destructor, so the vector is what owns them.
struct SWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::vector<CVQCountry*> countries;

    SWorld() {
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1939));
        g_global = global.get();
        // This points into the rules' own array, so the assignments below change the live rules.
        // The commas only chain separate assignments.
        float* economy = g_global->miscEconomy;
        economy[0] = 1.0f, economy[5] = 0.5f, economy[6] = 0.05f, economy[7] = 0.25f, economy[8] = 0.1f;
        economy[9] = 1.0f, economy[10] = 0.5f, economy[20] = 0.03f, economy[82] = 0.05f, economy[91] = 0.02f;
        economy[3] = 0.1f, economy[4] = 0.05f, economy[45] = 0.0001f;
        // One more entry than there are provinces, because ids start at 1 and index 0 is left
        // unused.
        MakeProvinceArray(kCountries * kProvincesPerCountry + 1);
        for (int c = 1; c <= kCountries; ++c) {
            g_humanPlayerFlags[c] = 0;
            CVQCountry& country = *CreateSpecialCountry(c);
            countries.push_back(&country);
            country.energy = country.metal = country.rare_materials = 1e6f;
            country.manpower = 1000.0f;
            // Country 1 gets provinces 1 to 26 and country 100 gets 2575 to 2600. The first one is
            // also the capital.
            const int first = (c - 1) * kProvincesPerCountry + 1;
            country.capital = first;
            for (int id = first; id < first + kProvincesPerCountry; ++id) {
                CProvince& province = g_provinces[id];
                province.SetProvinceId(id);
                province.SetTerrain(0);
                const int last = first + kProvincesPerCountry - 1;
                // The two comparisons add up to 1 at either end of the chain and 2 in between. The
                // count must match the records written below.
                province.MakeNeighbourRecords((id > first) + (id < last));
                int record = 0;
                // The index advances only when a record is written, so the first province puts its
                // single neighbour into slot 0. No record crosses to another country's provinces,
                // which keeps each chain a separate piece of land.
                if (id > first) province.SetNeighbourRecord(record++, {id - 1, 5, 0});
                if (id < last) province.SetNeighbourRecord(record++, {id + 1, 5, 0});
                province.effectivity = 1.0f;
                province.oil = province.metal = province.energy = province.rareMaterials = 2.0f;
                province.manpower = 1.0f;
                // Sizes cycle from 1 to 5 with the id: province 26 gets 1 + 1 = 2.
                province.AddBuilding(1, static_cast<float>(1 + id % 5));
                province.AddBuilding(5, 1.0f);
                country.nationalprovinces.push_back(id);
            }
            // A second pass, so that no province changes hands while a later one in its chain
            // still lacks its neighbour records.
            for (int id = first; id < first + kProvincesPerCountry; ++id) {
                CProvince& province = g_provinces[id];
                province.SetOwner(&country);
                // The areas are updated before the province is assigned its new controller; keep
                // this order.
                UpdateAreasOnControllerChange(&province, &country, nullptr);
                province.AssignController(&country);
                province.SetController(&country);
            }
            // Costs cycle through 1, 2 and 3 and times run from 30 to 39 days: item 4 costs 2 and
            // takes 34. The country's queue takes ownership of each item.
            for (int i = 0; i < kItemsPerCountry; ++i) {
                auto item = std::make_unique<CBrigadeDevelopment>();
                item->owner = &country;
                item->cost = 1.0f + static_cast<float>(i % 3);
                item->days_for_first = 30 + i;
                item->size = 20;
                country.developments.push_back(std::move(item));
            }
        }
    }
    // The areas go first, then the countries, while the provinces, the rules and the clock are
    // still there for their destructors.
    ~SWorld() {
        DestroyAllAreas();
        for (CVQCountry* country : countries) delete country;
        countries.clear();
        for (int& flag : g_humanPlayerFlags) flag = 0;
        FreeProvinceArray();
        g_global = nullptr;
        CGameClock::Stop();
    }
};

void BM_EconomyDay(benchmark::State& state) {
    SWorld world;
    // Read after the world is built, so sums asked for during setup are not counted.
    const uint64_t before = g_countryModifierSums;
    int64_t days = 0;
    for (auto _ : state) {
        // The world is not rebuilt between iterations: each day starts from the stocks and queues
        // the day before left behind.
        for (CVQCountry* country : world.countries) country->OnTimerDay(nullptr);
        ++days;
    }
    // Whole-number average per day, rounded down; the test avoids a division by zero when no day
    // was run.
    const uint64_t perDay = days > 0 ? (g_countryModifierSums - before) / static_cast<uint64_t>(days) : 0;
    state.SetLabel("100 countries, 2,600 provinces, 10 items each; " + std::to_string(perDay) +
                   " modifier sums a day");
}
BENCHMARK(BM_EconomyDay)->Unit(benchmark::kMillisecond);

}  // namespace

// One game day of the economy: 100 countries of 26 provinces each on a world of 2,600
// provinces run their day handler - province production, IC and TC, dissent and a production
// queue of ten items.
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "country/Development.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCountries = 100;
constexpr int kProvincesPerCountry = 26;
constexpr int kItemsPerCountry = 10;

struct SWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::vector<std::unique_ptr<CVQCountry>> countries;

    SWorld() {
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1939));
        g_global = global.get();
        float* economy = g_global->miscEconomy;
        economy[0] = 1.0f, economy[5] = 0.5f, economy[6] = 0.05f, economy[7] = 0.25f, economy[8] = 0.1f;
        economy[9] = 1.0f, economy[10] = 0.5f, economy[20] = 0.03f, economy[82] = 0.05f, economy[91] = 0.02f;
        economy[3] = 0.1f, economy[4] = 0.05f, economy[45] = 0.0001f;
        MakeProvinceArray(kCountries * kProvincesPerCountry + 1);
        for (int c = 1; c <= kCountries; ++c) {
            countries.push_back(std::make_unique<CVQCountry>());
            CVQCountry& country = *countries.back();
            country.SetID(CVQID(kIdTypeCountry, c));
            g_countries[c] = &country;
            country.energy = country.metal = country.rare_materials = 1e6f;
            country.manpower = 1000.0f;
            const int first = (c - 1) * kProvincesPerCountry + 1;
            country.capital = first;
            for (int id = first; id < first + kProvincesPerCountry; ++id) {
                CProvince& province = g_provinces[id];
                province.SetProvinceId(id);
                province.areaIndex = c;
                province.owner = province.controller = &country;
                province.effectivity = 1.0f;
                province.oil = province.metal = province.energy = province.rareMaterials = 2.0f;
                province.manpower = 1.0f;
                province.AddBuilding(1, static_cast<float>(1 + id % 5));
                province.AddBuilding(5, 1.0f);
                country.ownedprovinces.push_back(id);
                country.controlledprovinces.push_back(id);
                country.nationalprovinces.push_back(id);
            }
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
    ~SWorld() {
        for (int c = 1; c <= kCountries; ++c) g_countries[c] = nullptr;
        countries.clear();
        FreeProvinceArray();
        g_global = nullptr;
        CGameClock::Stop();
    }
};

void BM_EconomyDay(benchmark::State& state) {
    SWorld world;
    for (auto _ : state)
        for (auto& country : world.countries) country->OnTimerDay();
    state.SetLabel("100 countries, 2,600 provinces, 10 items each");
}
BENCHMARK(BM_EconomyDay)->Unit(benchmark::kMillisecond);

}  // namespace

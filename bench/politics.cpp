// The politics window's country list with every country of the full world: the refill of a tab
// (444 countries sorted by name, the scroll place kept; aim: under 2 ms) and the drawing of its
// visible rows with their six net surpluses each (aim: well under 5 ms a frame), also for a list
// sixty rows high.
#include "core/Keywords.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "screens/CountryList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSixtyRows = 60;
constexpr int kTallScreen = 248 + kSixtyRows * 24;

struct SPoliticsBenchWorld {
    SPoliticsBenchWorld() {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        if (!g_video) {
            g_video = new CVideo;
            // Tall enough for a list of sixty rows below the window's usual place.
            g_video->SetVideoMode(1024, kTallScreen, 16, 1);
            BuildBlendTables();
            LoadStartupFonts(0);
        }
        rules = std::make_unique<CVQGlobal>();
        g_global = rules.get();
        for (int id = 1; id < kCountryCount - 1; ++id) {
            countries.push_back(std::make_unique<CVQCountry>());
            countries.back()->SetID(CVQID(kIdTypeCountry, id));
            countries.back()->oil = static_cast<float>(id % 7) * 100.0f;
            g_countries[id] = countries.back().get();
        }
    }
    ~SPoliticsBenchWorld() {
        for (auto& country : countries) g_countries[country->GetIndex()] = nullptr;
        countries.clear();
        g_global = nullptr;
    }
    std::unique_ptr<CVQGlobal> rules;
    std::vector<std::unique_ptr<CVQCountry>> countries;
};

void BM_FillCountryList(benchmark::State& state) {
    SPoliticsBenchWorld world;
    CCountryListBox list;
    for (auto _ : state) {
        FillCountryList(list, 0, 7, kPoliticsMode);
        benchmark::DoNotOptimize(list.GetCount());
    }
}
BENCHMARK(BM_FillCountryList)->Unit(benchmark::kMillisecond);

void BM_DrawCountryList(benchmark::State& state) {
    SPoliticsBenchWorld world;
    CCountryListBox list;
    FillCountryList(list, 0, 7, kPoliticsMode);
    list.SetPosition(72, 248);
    list.Draw();  // the visible rows load their flags once
    for (auto _ : state) {
        list.Draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawCountryList)->Unit(benchmark::kMillisecond);

void BM_DrawSixtyCountryRows(benchmark::State& state) {
    SPoliticsBenchWorld world;
    CCountryListBox list(kSixtyRows * 24);
    FillCountryList(list, 0, 7, kPoliticsMode);
    list.SetPosition(72, 248);
    list.Draw();
    for (auto _ : state) {
        list.Draw();
        benchmark::ClobberMemory();
    }
    state.counters["listed"] = static_cast<double>(list.GetCount());
}
BENCHMARK(BM_DrawSixtyCountryRows)->Unit(benchmark::kMillisecond);

}  // namespace

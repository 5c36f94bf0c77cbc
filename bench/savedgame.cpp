// Reading and writing a full-size game: 2,600 provinces and 120 countries, each owning its share
// of them, read through the scenario reader and written back by the saved-game writer.
#include "core/Keywords.h"
#include "country/Country.h"
#include "persistence/SavedGame.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

constexpr int kBenchProvinces = 2600;
constexpr int kBenchCountries = 120;

std::string MakeScenario() {
    std::string text = "name = \"Bench\"\nheader = { name = \"Bench\" }\nglobaldata = { }\n";
    const int share = (kBenchProvinces - 1) / kBenchCountries;
    for (int c = 0; c < kBenchCountries; ++c) {
        const int id = c + 1 < kCountryAliens ? c + 1 : c + 2;
        text += std::string("country = { tag = ") + CountryTagFromId(id) + " capital = " +
                std::to_string(1 + c * share) + " manpower = 100 money = 50 dissent = 3\n  ownedprovinces = { ";
        std::string list;
        for (int p = 1 + c * share; p < 1 + (c + 1) * share; ++p) list += std::to_string(p) + " ";
        text += list + "}\n  controlledprovinces = { " + list + "}\n  nationalprovinces = { " + list + "}\n}\n";
    }
    return text;
}

void ClearBenchWorld() {
    delete g_countryObjects;
    g_countryObjects = new CVQObjectList;
    std::fill(std::begin(g_countries), std::end(g_countries), nullptr);
    for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].owner = g_provinces[id].controller = nullptr;
}

struct SBenchWorld {
    SBenchWorld() {
        BuildKeywordMap();
        root = std::filesystem::temp_directory_path() / "vq_bench_savedgame";
        std::filesystem::create_directories(root);
        SetDataRoot(root);
        MakeProvinceArray(kBenchProvinces);
        for (int id = 0; id < kBenchProvinces; ++id) g_provinces[id].SetProvinceId(id);
        g_global = new CVQGlobal;
        text = MakeScenario();
    }
    ~SBenchWorld() {
        ClearBenchWorld();
        delete g_countryObjects;
        g_countryObjects = nullptr;
        DeleteScenarioInformation();
        delete g_global;
        g_global = nullptr;
        FreeProvinceArray();
        SetDataRoot({});
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
    std::string text;
};

void BM_LoadScenario(benchmark::State& state) {
    SBenchWorld world;
    for (auto _ : state) {
        ClearBenchWorld();
        CScriptReader reader;
        reader.OpenText(world.text, "bench.vqg");
        reader.ReadFile();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(world.text.size()));
}
BENCHMARK(BM_LoadScenario)->Unit(benchmark::kMillisecond);

void BM_SaveGame(benchmark::State& state) {
    SBenchWorld world;
    ClearBenchWorld();
    CScriptReader reader;
    reader.OpenText(world.text, "bench.vqg");
    reader.ReadFile();
    int64_t bytes = 0;
    for (auto _ : state) {
        CScriptWriter writer;
        writer.Open("bench_save.vqg");
        writer.WriteSavedGame();
        writer.Close();
        bytes += static_cast<int64_t>(std::filesystem::file_size(world.root / "bench_save.vqg"));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

}  // namespace

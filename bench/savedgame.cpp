// Reading and writing a full-size game: 2,600 provinces (each with a province block) and 120
// countries, each owning its share of them with five armies of five divisions under a leader,
// read through the scenario reader, written back by the saved-game writer, and two machines' saves
// compared. The save writes every country's AI preferences; their share is measured alone too:
// 120 records read from the sample world's default file, each built into its script and written.
#include "ai/Preferences.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "persistence/SavedGame.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "world/Province.h"

#include "../tests/support/SaveDiff.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kBenchProvinces = 2600;
constexpr int kBenchCountries = 120;
constexpr int kBenchArmies = 5;            // per country
constexpr int kBenchArmyDivisions = 5;     // 120 x 5 x 5 = 3,000 divisions

std::string MakeScenario() {
    std::string text = "name = \"Bench\"\nheader = { name = \"Bench\" saved = yes }\nglobaldata = { }\n";
    for (int p = 1; p < kBenchProvinces; ++p)
        text += "province = { id = " + std::to_string(p) + " ic = 1 infra = 1 manpower = 3 oilpool = 5 }\n";
    const int share = (kBenchProvinces - 1) / kBenchCountries;
    int leader = 1;
    for (int c = 0; c < kBenchCountries; ++c) {
        const int id = c + 1 < kCountryAliens ? c + 1 : c + 2;
        text += std::string("country = { tag = ") + CountryTagFromId(id) + " capital = " +
                std::to_string(1 + c * share) + " manpower = 100 money = 50 dissent = 3\n  ownedprovinces = { ";
        std::string list;
        for (int p = 1 + c * share; p < 1 + (c + 1) * share; ++p) list += std::to_string(p) + " ";
        text += list + "}\n  controlledprovinces = { " + list + "}\n  nationalprovinces = { " + list + "}\n  ai = { }\n";
        for (int a = 0; a < kBenchArmies; ++a) {
            text += "  landunit = { name = \"Army\" location = " + std::to_string(1 + c * share + a) +
                    " leader = { id = { type = 6 id = " + std::to_string(leader++) + " } name = \"General\" skill = 3 }\n";
            for (int d = 0; d < kBenchArmyDivisions; ++d)
                text += "    division = { name = \"Division\" type = infantry model = 0 strength = 90 organisation = 30 "
                        "supplies = 10 oil = 0 softattack = 4 defensiveness = 6 }\n";
            text += "  }\n";
        }
        text += "}\n";
    }
    return text;
}

void ClearBenchWorld() {
    // The units go with their countries; the leaders with the session's list.
    delete g_countryObjects;
    g_countryObjects = new CVQObjectList;
    std::fill(std::begin(g_countries), std::end(g_countries), nullptr);
    for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].owner = g_provinces[id].controller = nullptr;
    g_leaders.clear();
}

struct SBenchWorld {
    SBenchWorld() {
        BuildKeywordMap();
        root = std::filesystem::temp_directory_path() / "vq_bench_savedgame";
        std::filesystem::create_directories(root);
        SetDataRoot(root);
        MakeProvinceArray(kBenchProvinces);
        for (int id = 0; id < kBenchProvinces; ++id) {
            g_provinces[id].SetProvinceId(id);
            g_provinces[id].SetGroups(1 + id / 10, 0, 0, 0);  // buildings stand only in provinces with an area
        }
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

// The preferences' share of the save: each country's record, read from the default file,
// built into its script and written.
void BM_SavePreferences(benchmark::State& state) {
    SBenchWorld world;
    std::vector<CVQPreferences> records(kBenchCountries);
    SetDataRoot(VQ_DATA_DIR);
    for (CVQPreferences& record : records) {
        CScriptReader reader;
        if (!reader.Open("ai\\default.ai", "r")) state.SkipWithError("no default.ai");
        record.Read(reader);
        reader.Close();
    }
    SetDataRoot(world.root);
    int64_t bytes = 0;
    for (auto _ : state) {
        CScriptWriter writer;
        writer.Open("bench_preferences.txt");
        for (CVQPreferences& record : records) writer.WriteTopLevelObject("ai", record.WritePreferences());
        writer.Close();
        bytes += static_cast<int64_t>(std::filesystem::file_size(world.root / "bench_preferences.txt"));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SavePreferences)->Unit(benchmark::kMillisecond);

// Two machines' saves of the full-size game compared line by line, as the two-machine tests do,
// leaving out what each machine keeps for itself. The saves are equal, so every line is read.
void BM_CompareSaves(benchmark::State& state) {
    SBenchWorld world;
    ClearBenchWorld();
    CScriptReader reader;
    reader.OpenText(world.text, "bench.vqg");
    reader.ReadFile();
    CScriptWriter writer;
    writer.Open("bench_save.vqg");
    writer.WriteSavedGame();
    writer.Close();
    std::ifstream in(world.root / "bench_save.vqg", std::ios::binary);
    const std::string save((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string copy = save;
    const std::vector<std::string> perMachine = {"header/id", "delayed_events", "globaldata/random", "country/ai"};
    for (auto _ : state) {
        const std::string difference = FirstSaveDifference(save, copy, perMachine);
        benchmark::DoNotOptimize(difference);
        if (!difference.empty()) state.SkipWithError("the saves differ");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * save.size()));
}
BENCHMARK(BM_CompareSaves)->Unit(benchmark::kMillisecond);

}  // namespace

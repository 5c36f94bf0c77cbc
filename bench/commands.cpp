// Applying the starting technologies of a full-size scenario on the machine that loads it: 150
// countries, each with 150 technology applications of 5 commands, a third of them naming a whole
// kind of division ("land", "naval", "air"), which fans out to one update per division type.
#include "core/Identity.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "scripted/Command.h"
#include "scripted/CommandExecution.h"
#include "scripted/Flags.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCountries = 150;
constexpr int kApplications = 150;

std::string ApplicationText(int n) {
    static const char* const kKinds[] = {"land", "naval", "air"};
    std::string text;
    text += "command = { type = soft_attack which = " + std::string(kKinds[n % 3]) + " value = 1 }";
    text += "command = { type = land_fort_eff value = 5 }";
    text += "command = { type = tc_mod value = 2 }";
    text += "command = { type = relation which = " + std::to_string(1 + n % 100) + " value = 1 }";
    text += "command = { type = new_model which = infantry value = " + std::to_string(n % 4) + " }";
    return text + " }";
}

void BM_ApplyStartingTechnologies(benchmark::State& state) {
    BuildKeywordMap();
    auto rules = std::make_unique<CVQGlobal>();
    g_global = rules.get();
    g_global->flags = std::make_unique<CFlags>();
    std::vector<std::unique_ptr<CVQCountry>> countries;
    for (int id = 1; id <= kCountries; ++id) {
        countries.push_back(std::make_unique<CVQCountry>());
        countries.back()->SetID(CVQID(kIdTypeCountry, id));
        g_countries[id] = countries.back().get();
    }
    std::vector<CVQCommandList> applications(kApplications);
    for (int n = 0; n < kApplications; ++n) {
        CScriptReader reader;
        reader.OpenText(ApplicationText(n), "tech.txt");
        applications[static_cast<size_t>(n)].Parse(reader);
    }
    for (auto _ : state) {
        for (auto& country : countries)
            for (const auto& application : applications) ApplyCommandsLocally(application, country.get());
    }
    state.SetItemsProcessed(state.iterations() * kCountries * kApplications * 5);
    for (int id = 1; id <= kCountries; ++id) g_countries[id] = nullptr;
    g_global = nullptr;
}
BENCHMARK(BM_ApplyStartingTechnologies)->Unit(benchmark::kMillisecond);

}  // namespace

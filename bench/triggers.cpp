// Scripted-event conditions on a full-size world (444 countries, 2,600 provinces): 10^5
// evaluations of generated trees of 3 to 20 nodes with every failing reason printed to the
// console, and the grand-alliance victory-point totals.
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "persistence/ScriptReader.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "scripted/Flags.h"
#include "scripted/Trigger.h"
#include "shell/Console.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a world of countries and provinces, parses condition texts into CAndTrigger trees and
// times their evaluation. CBenchWorld has to exist before any parsing, since it builds the keyword
// map, and it must outlive the trees evaluated against its globals. GenerateTree writes the text
// and ParseTree turns it into a tree; the second benchmark hands ParseTree two fixed texts
// instead. Fixed seeds keep the generated trees the same from run to run.
constexpr int kProvinces = 2600;
constexpr int kTrees = 1000;
constexpr int kAskedCountries = 100;  // kTrees x kAskedCountries = 10^5 evaluations

// Picks are taken modulo the length of this table, so adding, removing or moving an entry changes
// the generated trees and makes timings incomparable with earlier ones.
const char* const kLeaves[] = {
    "year = 1938",
    "month = 5",
    "flag = spanish_war",
    "oil = 500",
    "manpower = 100",
    "vp = 20",
    "owned = { province = %P data = GER }",
    "control = { province = %P }",
    "war = { country = GER }",
    "alliance = { country = ENG country = FRA }",
    "relation = { which = GER value = 50 }",
    "exists = ITA",
    "belligerence = { value = 10 }",
    "random = 40",
    "atwar = yes",
    "ai = yes",
    "technology = 1234",
    "infantry = 10",
};

// One generated tree of `nodes` nodes: leaves, and and/or/not blocks around some of them.
std::string GenerateTree(CRandomGenerator& random, int nodes) {
    // The root's opening brace is left out and its closing one is added at the end, as ParseTree
    // expects: for example "oil = 500 not = { atwar = yes } }".
    std::string text;
    int open = 0;
    for (int n = 0; n < nodes; ++n) {
        const int pick = random.Next() % 24;
        // One node in eight or so opens a block, but never the last one. As blocks are closed only
        // after a leaf, none is ever empty.
        if (pick < 3 && n + 1 < nodes) {
            static const char* const kBlocks[] = {"and = { ", "or = { ", "not = { "};
            text += kBlocks[pick];
            ++open;
            continue;
        }
        std::string leaf = kLeaves[random.Next() % std::size(kLeaves)];
        // The placeholder becomes an id from 1 to 2599, the range the world sets up.
        if (const size_t at = leaf.find("%P"); at != std::string::npos)
            leaf.replace(at, 2, std::to_string(1 + random.Next() % (kProvinces - 1)));
        text += leaf + " ";
        // After a leaf, the innermost open block is closed about one time in three; blocks still
        // open at the end are closed below.
        if (open > 0 && random.Next() % 3 == 0) {
            text += "} ";
            --open;
        }
    }
    while (open-- > 0) text += "} ";
    return text + "}";
}

class CBenchWorld {
public:
    CBenchWorld() {
        BuildKeywordMap();
        m_global = std::make_unique<CVQGlobal>();
        g_global = m_global.get();
        g_global->flags = std::make_unique<CFlags>();
        g_global->axis = &m_axis;
        g_global->allies = &m_allies;
        g_global->comintern = &m_comintern;
        MakeProvinceArray(kProvinces);
        for (int id = 0; id < kCountryCount; ++id) {
            auto* country = new CVQCountry();
            country->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(id)));
            // Ids divisible by 4 join the axis, remainder 1 the allies, remainder 2 the comintern,
            // and remainder 3 stays outside.
            country->alliance = id % 4 == 0   ? &m_axis
                                : id % 4 == 1 ? &m_allies
                                : id % 4 == 2 ? &m_comintern
                                              : nullptr;
            country->oil = static_cast<float>(id * 3);
            g_countries[id] = country;
        }
        for (int id = 1; id < kProvinces; ++id) {
            CProvince& province = g_provinces[id];
            province.SetProvinceId(id);
            province.points = id % 5;
            // Provinces are dealt out in turn, so each country holds several, spread over the map,
            // and owner and controller are the same.
            CVQCountry* holder = g_countries[id % kCountryCount];
            province.AssignOwner(holder);
            province.AssignController(holder);
            province.SetOwner(holder);
            province.SetController(holder);
        }
        m_console = std::make_unique<CConsole>();
        g_console = m_console.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 3, 1938));
        SeedTriggerRandom(12345);
    }
    uint64_t Reasons() const { return m_console->GetErrorLineTotal(); }

    // The countries go while the alliances they point to, members of this object, are still alive.
    ~CBenchWorld() {
        CGameClock::Stop();
        g_console = nullptr;
        for (CVQCountry*& country : g_countries) {
            delete country;
            country = nullptr;
        }
        FreeProvinceArray();
        g_global = nullptr;
    }

private:
    std::unique_ptr<CVQGlobal> m_global;
    std::unique_ptr<CConsole> m_console;
    CVQAlliance m_axis, m_allies, m_comintern;
};

// The text must start inside the root block and end with its closing brace. The caller owns the
// tree.
std::unique_ptr<CAndTrigger> ParseTree(const std::string& text) {
    auto root = std::make_unique<CAndTrigger>();
    CScriptReader reader;
    reader.OpenText(text, "bench.txt");
    root->Parse(reader);
    return root;
}

void TriggerEvaluations(benchmark::State& state) {
    CBenchWorld world;
    CRandomGenerator random(2024);
    std::vector<std::unique_ptr<CAndTrigger>> trees;
    // Sizes run from 3 to 20 nodes, blocks and leaves both counted.
    for (int n = 0; n < kTrees; ++n) trees.push_back(ParseTree(GenerateTree(random, 3 + random.Next() % 18)));
    int held = 0;
    // Taken after parsing, so lines printed before the loop do not count.
    const uint64_t reasonsBefore = world.Reasons();
    for (auto _ : state) {
        for (int c = 0; c < kAskedCountries; ++c) {
            // Asks countries 1, 5, 9 up to 397. All have remainder 1 and so belong to the allies,
            // while their oil runs from 3 to 1191, on both sides of the 500 in the oil leaf.
            CVQCountry* country = g_countries[1 + c * 4];
            for (auto& tree : trees) held += tree->Evaluate(country);
        }
    }
    benchmark::DoNotOptimize(held);
    // Divided by the number of iterations, this gives the reasons printed in one pass over all
    // trees and countries.
    state.counters["reasons"] = benchmark::Counter(static_cast<double>(world.Reasons() - reasonsBefore),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(TriggerEvaluations)->Unit(benchmark::kMillisecond);

void AllianceVictoryPoints(benchmark::State& state) {
    CBenchWorld world;
    // All provinces together hold 5200 points, so the axis cannot reach 100000, while the allies'
    // provinces hold 1300, well over their 100. One condition is thus out of reach and the other
    // within it.
    auto axis = ParseTree("axis = 100000 }");
    auto allies = ParseTree("allies = 100 }");
    int held = 0;
    for (auto _ : state) {
        // These conditions concern a whole alliance, so no asking country is passed.
        held += axis->Evaluate(nullptr);
        held += allies->Evaluate(nullptr);
    }
    benchmark::DoNotOptimize(held);
}
BENCHMARK(AllianceVictoryPoints)->Unit(benchmark::kMicrosecond);

}  // namespace

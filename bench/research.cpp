// A research day: each of 100 countries advances five projects (payment, the day's factors and
// the random spread), as the countries' progress handlers do once a game day.
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/NormalRandom.h"
#include "country/Country.h"
#include "persistence/Game.h"
#include "persistence/ScriptReader.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCountries = 100;
constexpr int kProjectsPerCountry = 5;
constexpr int kApplications = 20;
// Copied in this order to the front of miscResearch, so a value's position decides which rule it
// sets.
constexpr float kResearchValues[11] = {2.0f,  -0.002f, 0.25f, 1.0f, 0.001f, 1.0f,
                                       0.25f, 2.0f,    5.0f,  1.0f, 0.1f};

// Owns the rules, countries and teams that the globals and projects point to by raw pointer. The
// constructor registers them and the destructor must undo that, so worlds cannot overlap.
struct SWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::vector<std::unique_ptr<CVQCountry>> countries;
    std::vector<std::unique_ptr<CTechnologyTeam>> teams;

    SWorld() {
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // The applications' years run from 1936 to 1943, so this date leaves some behind the
        // current year, some level with it and some ahead.
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1939));
        g_global = global.get();
        std::copy(std::begin(kResearchValues), std::end(kResearchValues), g_global->miscResearch);
        ResetRandomNormal();
        // A fixed seed makes the random spread start from the same point in each run.
        SeedRandom(1);
        CreateTechnologyAreas();
        const char* const types[] = {"artillery", "rocketry", "nuclear_physics", "training", "electronics"};
        std::string text;
        for (int a = 0; a < kApplications; ++a) {
            text +=
                "application = { id = " + std::to_string(100 + a) + " year = " + std::to_string(1936 + a % 8);
            // Five neighbouring steps through five types give each application every type once,
            // with difficulties from 2 to 8. For a = 7, c = 4 the type is index 11 % 5 = 1,
            // rocketry, and the difficulty 2 + 11 % 7 = 6; only this last component has
            // double_time.
            for (int c = 0; c < 5; ++c)
                text += std::string(" component = { type = ") + types[(a + c) % 5] +
                        " difficulty = " + std::to_string(2 + (a + c) % 7) +
                        (c == 4 ? " double_time = yes" : "") + " }";
            text += " }\n";
        }
        CScriptReader reader;
        // The added brace closes the area's block. The text has no opening one, as Read is handed
        // a reader already inside the block.
        reader.OpenText(text + "}", "bench_tech.txt");
        g_technologies[0]->Read(&reader);
        for (int c = 1; c <= kCountries; ++c) {
            countries.push_back(std::make_unique<CVQCountry>());
            CVQCountry& country = *countries.back();
            country.SetID(CVQID(kIdTypeCountry, c));
            g_countries[c] = &country;
            // Countries 10, 20 and so on to 100 are flagged as human, ten in all.
            g_humanPlayerFlags[c] = c % 10 == 0 ? 1 : 0;
            // A very large sum, so that payment does not run dry over many iterations.
            country.money = 1e9f;
            for (int p = 0; p < kProjectsPerCountry; ++p) {
                teams.push_back(std::make_unique<CTechnologyTeam>());
                CTechnologyTeam& team = *teams.back();
                team.AssignNewID();
                team.m_country = c;
                // Skills cover 1 to 10: c = 9, p = 0 gives 10, and c = 10, p = 0 wraps to 1.
                team.m_skill = static_cast<float>(1 + (c + p) % 10);
                team.m_researchTypes[static_cast<size_t>((c + p) % 34)] = true;
                country.application.push_back(std::make_unique<CTechnologyProject>());
                CTechnologyProject& project = *country.application.back();
                project.AssignNewID();
                project.country = &country;
                // Country 1 takes applications 5 to 9 and country 4 takes 0 to 4, so four
                // countries in a row cover all 20 and each application is shared by 25 countries.
                project.application =
                    g_technologies[0]->applications[static_cast<size_t>((c * 5 + p) % kApplications)].get();
                project.SetTeam(&team);
                // Projects 0, 2 and 4 have a blueprint, so both cases are measured, three to two.
                if (p % 2 == 0) country.blueprints.AddTail(project.application->GetID());
            }
        }
    }
    // The slots are cleared before their countries are freed. The countries own the projects,
    // which point to teams and applications, so they go before both.
    ~SWorld() {
        for (int c = 1; c <= kCountries; ++c) {
            g_countries[c] = nullptr;
            g_humanPlayerFlags[c] = 0;
        }
        countries.clear();
        teams.clear();
        DestroyTechnologyAreas();
        g_global = nullptr;
        CGameClock::Stop();
    }
};

void BM_ResearchDay(benchmark::State& state) {
    SWorld world;
    for (auto _ : state) {
        for (auto& country : world.countries)
            for (auto& project : country->application) {
                // Each day starts from zero so the work stays the same across iterations.
                project->progress = {};
                project->AdvanceDay();
            }
        benchmark::DoNotOptimize(world.countries.front()->application.front()->progress[0]);
    }
    // Counts one project's day as an item, 500 for each iteration.
    state.SetItemsProcessed(state.iterations() * kCountries * kProjectsPerCountry);
}
BENCHMARK(BM_ResearchDay)->Unit(benchmark::kMicrosecond);

}  // namespace

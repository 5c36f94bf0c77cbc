// Modifier sums: every kind summed for each of 100 countries, each with ten ministers in office
// and three national ideas, over a database of 300 personalities and 100 ideas (three items
// each), as the daily economy, combat and tooltips ask them.
#include "rules/Modifiers.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "country/politics/Minister.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "platform/Timer.h"
#include "rules/Personality.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times modifier sums over a made-up rule database. SWorld writes script text, lets the reader
// fill the global modifier lists, personalities and ideas, and then gives the countries ministers
// and ideas that point into those tables. SumEveryKind asks for the sums of one country through
// the different entry points, and the benchmark repeats that for all countries. Because the tables
// are global, only one SWorld may live at a time, and its destructor has to empty them before
// another run builds the next.
constexpr int kCountries = 100;
constexpr int kPersonalities = 300;
constexpr int kIdeas = 100;

// The order counts: the index is both the position written for personality p (p % 10) and the slot
// in a country's ministers.
const char* const kPositions[] = {"HeadOfState",      "HeadOfGovernment",   "ForeignMinister",
                                  "ArmamentMinister", "MinisterOfSecurity", "MinisterOfIntelligence",
                                  "ChiefOfStaff",     "ChiefOfArmy",        "ChiefOfNavy",
                                  "ChiefOfAir"};
const char* const kSlots[] = {"nationalidentity", "socialpolicy", "nationalculture"};

// An item of the kind with a sub-value or options where the kind takes them.
std::string Item(int kind, int n) {
    std::string text = std::string("modifier = { type = ") + ModifierKeywordFromType(kind) + " ";
    switch (kind) {
        case 35:
            text += "value = consumer ";
            break;
        case 36:
            text += "value = armor ";
            break;
        case 37:
            text += "value = infantry ";
            break;
        case 38:
            text += "value = artillery ";
            break;
        case 39:
            text += "value = oil ";
            break;
        case 40:
            text += "value = ic ";
            break;
        case 41:
            text += "value = coup ";
            break;
        case 42:
            text += "value = 3 option1 = 1 ";
            break;
        case 43:
            text += "value = trade option1 = 1 ";
            break;
        case 44:
            text += "value = trade option2 = 1 ";
            break;
        case 45:
            text += n % 2 ? "division = infantry " : "extra = artillery ";
            break;
        default:
            break;
    }
    // One digit follows the 0.0, so effects run from 0.01 to 0.09: n = 35 gives 35 % 9 = 8 and so
    // 0.09, and n = 36 starts again at 0.01.
    return text + "modifier_effect = 0.0" + std::to_string(1 + n % 9) + " }\n";
}

struct SWorld {
    std::vector<std::unique_ptr<CVQCountry>> countries;
    // Owns the ministers; a country keeps only their IDs.
    std::vector<std::unique_ptr<CMinister>> ministers;
    CDivision division{0, "infantry"};

    SWorld() {
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1940));
        std::string personalities =
            "minister_modifiers = { dissent_mod = multiplicative retooling_time_mod = minimum }\n"
            "minister_personalities = {\n";
        // Runs on through both texts, so the 46 kinds are dealt out in turn: the 900 personality
        // items end on kind 25 and the first idea starts with kind 26.
        int n = 0;
        for (int p = 0; p < kPersonalities; ++p) {
            personalities += std::string("personality = { personality_string = p") + std::to_string(p) +
                             " minister_position = " + kPositions[p % 10] + "\n";
            for (int i = 0; i < 3; ++i, ++n) personalities += Item(n % 46, n);
            personalities += "}\n";
        }
        personalities += "}\n";
        std::string ideas = "national_ideas = {\n";
        for (int d = 0; d < kIdeas; ++d) {
            ideas += std::string("national_idea = { personality_string = i") + std::to_string(d) +
                     " minister_position = " + kSlots[d % 3] + "\n";
            for (int i = 0; i < 3; ++i, ++n) ideas += Item(n % 46, n);
            ideas += "}\n";
        }
        ideas += "}\n";
        // Both texts are read before the loop below takes addresses in the tables, as an entry
        // added later could move the ones already there.
        CScriptReader reader;
        reader.OpenText(personalities, "minister_modifiers.txt");
        g_modifiers.ReadModifiersFile(reader);
        reader.OpenText(ideas, "Ideas.txt");
        g_modifiers.ReadIdeasFile(reader);

        division.m_brigadeType = 1;
        for (int c = 1; c <= kCountries; ++c) {
            countries.push_back(std::make_unique<CVQCountry>());
            CVQCountry& country = *countries.back();
            country.SetID(CVQID(kIdTypeCountry, c));
            g_countries[c] = &country;
            for (int position = 0; position < 10; ++position) {
                auto minister = std::make_unique<CMinister>();
                minister->AssignNewID();
                // Personality ids 1..300; position p holds ids p + 1, p + 11, ...
                minister->personality = &g_personalities[static_cast<size_t>(1 + position + 10 * (c % 30))];
                // The ID must have been assigned by now, or the country would store an empty
                // reference.
                country.ministers[static_cast<size_t>(position)] = minister->GetID();
                ministers.push_back(std::move(minister));
            }
            // Idea d was written for slot d % 3, so a slot's ideas lie three apart. Country 34 has
            // 34 % 33 = 1 and gets entries 4, 5 and 6; the highest entry reached is 1 + 2 + 96 =
            // 99.
            for (int slot = 0; slot < 3; ++slot)
                country.nationalIdeas[static_cast<size_t>(slot)] =
                    &g_ideas[static_cast<size_t>(1 + slot + 3 * (c % 33))];
            // Countries with the same last digit share a row and write the same value to it, so
            // the order of countries does not matter.
            g_ideologyMatrix[c % 10][4] = c % 10;
            country.policy->democratic = c % 10;
        }
    }
    ~SWorld() {
        // The countries themselves die after this body, with the members, so the global table must
        // let go of them first.
        for (int c = 1; c <= kCountries; ++c) g_countries[c] = nullptr;
        ministers.clear();
        g_modifiers.Clear();
        g_personalities.clear();
        g_ideas.clear();
        CGameClock::Stop();
    }
};

// One sum of every kind with the arguments its callers pass.
float SumEveryKind(int country, const CDivision& division) {
    float total = 0.0f;
    // 35 kinds here, 7 in the next loop and one for each of the four calls after it make the 46 of
    // the item count.
    for (int kind = 0; kind < 35; ++kind) total += SumModifiersOfList(country, g_modifiers.lists[kind]);
    for (int kind = 35; kind <= 41; ++kind) total += SumModifiers(country, g_modifiers.lists[kind], 0);
    // The other country is the next one, with 100 wrapping to 1, so it is never the country
    // itself.
    total += SumModifiersForCountry(country, country % kCountries + 1);
    total += SumModifiersForCountryPair(country, 18, true);
    SModifierArgs cost;
    cost.country = country;
    cost.subValue = 18;
    cost.flag2 = true;
    total += SumModifierList(g_modifiers.lists[44], cost);
    total += SumCombatModifiers(country, &division, true);
    return total;
}

void BM_SumModifiersEveryKind(benchmark::State& state) {
    // Built before the timed loop, so parsing is not measured; the library may call this function
    // more than once, each time with a fresh world.
    SWorld world;
    for (auto _ : state) {
        float total = 0.0f;
        for (int c = 1; c <= kCountries; ++c) total += SumEveryKind(c, world.division);
        // Without this the compiler could drop sums whose result nobody reads.
        benchmark::DoNotOptimize(total);
    }
    // Items counted: one sum per kind and country.
    state.SetItemsProcessed(state.iterations() * kCountries * 46);
}
BENCHMARK(BM_SumModifiersEveryKind)->Unit(benchmark::kMicrosecond);

}  // namespace

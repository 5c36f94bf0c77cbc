// The rules of the sample world load without a report, and every key table has its texts.
#include "RulesTestSupport.h"

#include "core/Text.h"
#include "country/economy/BuildingTypes.h"
#include "country/CountryTagTable.h"
#include "military/DivisionTemplate.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "rules/Personality.h"
#include "country/politics/Minister.h"
#include "military/Unit.h"
#include "rules/TechnologyTeam.h"
#include "world/Weather.h"

#include <cstring>

namespace {

// Loads the rules of the sample data from a copied folder and checks that they are complete and
// raise no report. The tests cover the rules as a whole, the text of each key built from the
// tables, and the pools of five countries. The loaders fill global tables, so TearDown empties
// them again after each test. CModifiers::Load has to run before anything that looks at
// personalities or ideas.
class RulesDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the rules of data/, so that reports go to the work folder.
        m_folder.CopyData("db");
        m_folder.CopyData("config");
        m_folder.CopyData("gfx/map/units");
        BuildKeywordMap();
    }
    void TearDown() override {
        g_modifiers.Clear();
        g_personalities.clear();
        g_ideas.clear();
        // Only the loaded fields are reset; the tags stay, because CountryIdFromTag and the text
        // keys still need them.
        for (CCountryTagRecord& record : g_countryTagTable)
            record.colour = record.leaderNameCountry = record.counterCountry = 0;
        std::memset(g_difficultyTable, 0, sizeof g_difficultyTable);
    }
    CRulesFolder m_folder;
};

// The country table and the modifiers are loaded ahead of the rules object. Lookups alone could
// hide a bad row, so the two report files are compared as well.
TEST_F(RulesDataTest, TheSampleWorldsRulesLoadWithoutAReport) {
    LoadCountryTable();
    CModifiers::Load();
    CVQGlobal global;
    global.Load();
    LoadDifficultyTable();
    global.LoadResourceValues();
    EXPECT_EQ(m_folder.Read("Error.txt"), "");
    // The parser's report holds its column titles even when nothing went wrong, so clean data
    // leaves exactly this line.
    EXPECT_EQ(m_folder.Read("ParsingErrors.csv"), "File\tLine\tMessage\tExpression\n");
    // Id 0 is left out of the check, and each later id needs a counter country.
    for (int id = 1; id < kCountryCount; ++id) EXPECT_NE(GetCounterCountry(id), 0) << id;
    // These are lower bounds, so records can be added to the data without changing the test.
    EXPECT_GT(GetPersonalityCount(), 10);
    EXPECT_GT(GetIdeaCount(), 3);
    // Model 0 must exist for each of the 31 division types and 51 brigade types.
    for (int t = 0; t < 31; ++t) EXPECT_NE(global.GetDivisionModel(t, 0), nullptr) << t;
    for (int b = 0; b < 51; ++b) EXPECT_NE(global.GetBrigadeModel(b, 0), nullptr) << b;
    EXPECT_GT(global.resourceValues[0], 0.0f);
    EXPECT_NE(g_difficultyTable[kGroupHuman][0][0], 0);
    global.Unload();
}

// Gathers the keys first and looks them up in one loop at the end. The checks do not stop at a
// failure, so one run names each missing text.
TEST_F(RulesDataTest, EveryKeyOfTheRulesTablesHasAText) {
    CText text;
    text.Load(0);
    std::vector<std::string> keys;
    for (const CCountryTagRecord& record : g_countryTagTable) keys.emplace_back(record.tag);
    for (int t = 0; t < 31; ++t)
        for (const char* prefix : {"NAME_", "SNAME_", "LDESC_"})
            keys.push_back(DivisionTypeTextKey(prefix, t));
    // Brigade types start at 1 here, while division types start at 0, and brigades have a short
    // description as a fourth text.
    for (int b = 1; b < 51; ++b)
        for (const char* prefix : {"NAME_", "SNAME_", "SDESC_", "LDESC_"})
            keys.push_back(BrigadeTypeTextKey(prefix, b));
    for (int p = 0; p < kPositionCount; ++p) keys.emplace_back(MinisterPositionTextKey(p));
    for (int s = 0; s < kIdeaSlotCount; ++s) keys.emplace_back(NationalIdeaTextKey(s));
    for (int c = 0; c < kMinisterCategoryCount; ++c) keys.emplace_back(MinisterCategoryTextKey(c));
    for (int b = 1; b <= kBuildingTypeLast; ++b) keys.emplace_back(BuildingTypeTextKey(b));
    for (int w = 0; w <= 6; ++w) keys.emplace_back(WeatherTextKey(w));
    // Fills g_personalities and g_ideas; without it the loop below would run over empty tables and
    // check nothing.
    CModifiers::Load();
    for (const auto* table : {&g_personalities, &g_ideas})
        for (const CMinisterPersonality& record : *table) {
            keys.push_back(record.nameKey);
            keys.push_back(record.descKey);
        }
    for (const std::string& key : keys) EXPECT_FALSE(text.IsMissing(key.c_str())) << key;
}

// Each of the five countries must be playable from its tables: all ten posts can be filled, at
// least two tech teams and at least three leaders.
TEST_F(RulesDataTest, TheSampleCountriesPoolTablesLoad) {
    // Comes before the ministers, whose rows are matched against the loaded personalities.
    CModifiers::Load();
    auto global = std::make_unique<CVQGlobal>();
    EXPECT_EQ(global->LoadAllMinisters(), 0);
    global->LoadAllLeaders();
    global->LoadAllTechTeams();
    EXPECT_EQ(m_folder.Read("Error.txt"), "");
    const std::vector<const char*> tags = {"ENG", "FRA", "GER", "ITA", "SOV"};
    for (const char* tag : tags) {
        const int id = CountryIdFromTag(tag);
        CList<CMinister*> ministers;
        global->CollectMinistersForTag(id, ministers);
        std::vector<bool> posts(10, false);
        for (auto it = ministers.Begin(); it.IsValid();) {
            const CMinister* minister = it.Next().Get();
            ASSERT_NE(minister->personality, nullptr);
            // A personality that is not found becomes "none", so this catches a misspelt trait in
            // a row.
            EXPECT_NE(minister->personality->personalityString, "none") << minister->GetName();
            // An unknown title gives position 10, which has no flag in the ten posts and must not
            // be used as an index.
            if (minister->position < 10) posts[static_cast<size_t>(minister->position)] = true;
        }
        EXPECT_EQ(std::count(posts.begin(), posts.end(), true), 10) << tag;
        int teams = 0;
        for (auto it = global->techTeamPool.Begin(); it.IsValid();) {
            const CTechnologyTeam* team = it.Next().Get();
            if (team->m_country != id) continue;
            ++teams;
            // The sample teams have exactly three types each; an unknown type name would lower the
            // count.
            EXPECT_EQ(std::count(team->m_researchTypes.begin(), team->m_researchTypes.end(), true), 3)
                << team->GetName();
        }
        EXPECT_GE(teams, 2) << tag;
        int leaders = 0;
        // The comparison adds 1 for each match. It uses the country id, since pooled leaders have
        // not been given to a country object yet.
        for (auto it = global->leaderPool.Begin(); it.IsValid();) leaders += it.Next().Get()->m_countryId == id;
        EXPECT_GE(leaders, 3) << tag;
    }
    // The rules object goes before the leaders, because its pool still points to them.
    global.reset();
    g_leaders.clear();
}

}  // namespace

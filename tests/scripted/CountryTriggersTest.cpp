// The conditions on one country: identity, computer play, major power, government and ideology,
// policy, national ideas, ministers, dissent, difficulty, intelligence, belligerence, puppets.
#include "TriggerWorld.h"

#include "country/politics/Minister.h"
#include "rules/Personality.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every test starts with its own world holding only country 3, which the scripts call GER; further
// countries are added where needed, and ITA is named only to stand for a country that does not
// exist. Tests that replace g_ideas or g_settings put the old value back at their end, which
// EXPECT allows because a failed check does not leave the test.
class CountryTriggersTest : public ::testing::Test {
protected:
    void SetUp() override { m_ger = &m_world.AddCountry(3); }

    // The text goes through the parser on each call, so a wrong result can come from reading the
    // condition as well as from evaluating it. The country may be null for conditions that name
    // their own or need none.
    bool Holds(const std::string& text, CVQCountry* country) {
        return CTriggerWorld::Parse(text)->Evaluate(country);
    }

    CTriggerWorld m_world;
    CVQCountry* m_ger = nullptr;
};

TEST_F(CountryTriggersTest, MajorPowerByIdAgainstTheFlag) {
    CVQCountry& sov = m_world.AddCountry(7);
    CVQCountry& other = m_world.AddCountry(4);
    EXPECT_TRUE(Holds("major = yes", &sov));
    EXPECT_FALSE(Holds("major = yes", &other));
    EXPECT_FALSE(Holds("major = no", &sov));
    EXPECT_TRUE(Holds("major = no", &other));
    // Without a country even the negative form fails, so "no" is not simply the reverse of "yes".
    EXPECT_FALSE(Holds("major = no", nullptr));
}

TEST_F(CountryTriggersTest, GovernmentAndIdeologyFollowTheTableEntry) {
    // Democratic position 9 and political-left 0 read entry 90 of the table.
    g_ideologyMatrix[9][0] = 1;
    m_ger->policy->democratic = 9;
    m_ger->policy->political_left = 0;
    struct Case {
        const char* text;
        bool holds;
    };
    // Entry 1 satisfies both "fascist" and "paternal" as a government, but as an ideology it
    // matches "fascist" and not "nazi". Government names therefore overlap, while the ideology is
    // the finer test.
    const Case cases[] = {
        {"government = fascist", true},     {"government = paternal", true},
        {"government = democratic", false}, {"government = communist", false},
        {"ideology = fascist", true},       {"ideology = nazi", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, m_ger), c.holds) << c.text;
    g_ideologyMatrix[9][0] = 8;
    EXPECT_TRUE(Holds("government = communist", m_ger));
    // Data outside the table's range is held to 0-9.
    g_ideologyMatrix[9][0] = 42;
    // 42 is read as 9, the stalinist entry.
    EXPECT_TRUE(Holds("ideology = stalinist", m_ger));
    // 15 is held to 9 and -3 to 0, so the lookup comes back to the same table entry instead of
    // reading beyond the table.
    m_ger->policy->democratic = 15;
    m_ger->policy->political_left = -3;
    EXPECT_TRUE(Holds("ideology = stalinist", m_ger));
}

TEST_F(CountryTriggersTest, DomesticCountsTheValueFromOne) {
    for (int position = 0; position <= 9; ++position) {
        m_ger->policy->freedom = position;
        EXPECT_TRUE(Holds("domestic = { type = freedom value = 1 }", m_ger)) << position;
        // Positions are stored from 0 but scripts count from 1: position 4 counts as 5 and fails,
        // position 5 counts as 6 and holds.
        EXPECT_EQ(Holds("domestic = { type = freedom value = 6 }", m_ger), position >= 5) << position;
    }
    // The loop above evaluated failing conditions too; clearing here lets the size check below
    // count this one evaluation alone.
    m_world.ClearReasons();
    m_ger->tag = "GER";
    m_ger->policy->freedom = 2;
    EXPECT_FALSE(Holds("domestic = { type = freedom value = 8 }", m_ger));
    ASSERT_EQ(m_world.Reasons().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the name of the policy open.
    EXPECT_EQ(m_world.Reasons()[0].rfind("GER has not at least 8 in ", 0), 0u) << m_world.Reasons()[0];
}

TEST_F(CountryTriggersTest, IntelligenceScoreDividesByTheFreedomTerm) {
    m_ger->intelligence = 50.0f;
    m_ger->enemy_intelligence = 30.0f;
    struct Case {
        int freedom;
        int score;  // 50 - 30 / divisor
    };
    // Freedom 5 gives 50 - 30 / 1 = 20, freedom 0 gives 50 - 30 / 1.5 = 30 and freedom 9 gives 50
    // - 30 / 0.6 = 0. The values 15 and -7 score like 9 and 0, so freedom is held to its range
    // before the divisor is formed.
    const Case cases[] = {{5, 20}, {0, 30}, {9, 0}, {15, 0}, {-7, 30}};
    for (const Case& c : cases) {
        m_ger->policy->freedom = c.freedom;
        EXPECT_EQ(CIntelDiffTrigger::Score(*m_ger), c.score) << c.freedom;
        // The score itself still satisfies the condition and one more does not, which pins the
        // comparison to "at least".
        EXPECT_TRUE(Holds("intel_diff = " + std::to_string(c.score), m_ger)) << c.freedom;
        EXPECT_FALSE(Holds("intel_diff = " + std::to_string(c.score + 1), m_ger)) << c.freedom;
    }
}

TEST_F(CountryTriggersTest, ComputerPlayByTagOrFlag) {
    CVQCountry& eng = m_world.AddCountry(1);
    // The flags are indexed by country id, so this makes ENG a human player and leaves GER to the
    // computer.
    g_humanPlayerFlags[1] = 1;
    struct Case {
        const char* text;
        CVQCountry* country;
        bool holds;
    };
    // A tag takes the place of the asked country: "ai = GER" holds although human ENG is asked,
    // and "ai = ENG" fails although GER is asked. A tag without a country in the world fails.
    const Case cases[] = {
        {"ai = yes", m_ger, true},  {"ai = no", m_ger, false}, {"ai = yes", &eng, false},
        {"ai = no", &eng, true},    {"ai = GER", &eng, true},  {"ai = ENG", m_ger, false},
        {"ai = ITA", m_ger, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.text, c.country), c.holds) << c.text;
}

TEST_F(CountryTriggersTest, ExistenceBelligerenceAndPuppetsWithTheirReasons) {
    m_ger->belligerence = 40.0f;
    m_ger->tag = "GER";
    CVQCountry& slo = m_world.AddCountry(20);
    slo.overlord = 3;
    m_world.ClearReasons();
    EXPECT_TRUE(Holds("exists = GER", nullptr));
    EXPECT_FALSE(Holds("exists = ITA", nullptr));
    EXPECT_TRUE(Holds("belligerence = { value = 40 }", m_ger));
    EXPECT_FALSE(Holds("belligerence = { value = 41 }", m_ger));
    // GER's 40 would satisfy a value of 0, so this failure shows that a named but missing country
    // is not replaced by the asked one.
    EXPECT_FALSE(Holds("belligerence = { country = ITA value = 0 }", m_ger));
    EXPECT_TRUE(Holds("ispuppet = " + std::string(CountryTagFromId(20)), m_ger));
    // With ITA missing the answer follows the asked country: false for GER, which has no overlord,
    // and true for country 20, which has one.
    EXPECT_FALSE(Holds("ispuppet = ITA", m_ger));
    EXPECT_TRUE(Holds("ispuppet = ITA", &slo));
    // The whole list is compared, so order counts and nothing else may be recorded: the failures
    // that name ITA under belligerence and ispuppet leave no reason.
    const std::vector<std::string> expected = {"Country ITA does not exist.",
                                               "GER has a belligerence lower than 41"};
    EXPECT_EQ(m_world.Reasons(), expected);
}

TEST_F(CountryTriggersTest, NationalIdeaComparesTheSlots) {
    const auto savedIdeas = g_ideas;
    g_ideas.clear();
    g_ideas.push_back({true, 5, 0, "none", "NONE", "", "", {}});
    g_ideas.push_back({true, 6, 1, "steel_will", "STEEL", "", "", {}});
    // The addresses are taken only after both ideas are stored, since adding an element may move
    // the earlier ones.
    m_ger->nationalIdeas = {&g_ideas[0], &g_ideas[1], nullptr};
    m_world.ClearReasons();
    // The idea sits in the second slot and is written in another letter case, so the search must
    // pass the first slot and ignore case.
    EXPECT_TRUE(Holds("national_idea = { personality_string = Steel_Will }", m_ger));
    EXPECT_TRUE(Holds("national_idea = { country = GER personality_string = steel_will }", nullptr));
    // GER has the idea, yet naming the missing ITA fails and is reported as an argument error.
    EXPECT_FALSE(Holds("national_idea = { country = ITA personality_string = steel_will }", m_ger));
    EXPECT_EQ(m_world.Reasons(), std::vector<std::string>{"Invalid arguments in control."});
    // Empty slots must be skipped without being read. Clearing them also drops the pointers into
    // g_ideas before the old contents are put back.
    m_ger->nationalIdeas = {nullptr, nullptr, nullptr};
    EXPECT_FALSE(Holds("national_idea = { personality_string = steel_will }", m_ger));
    g_ideas = savedIdeas;
}

TEST_F(CountryTriggersTest, MinistersByPositionAndAvailability) {
    CMinister minister;
    minister.SetID(CVQID(9, 12));
    minister.year = 1938;
    // Slot 1 is the head of government, so the HeadOfState check on the same number must fail.
    // Scripts give only the second part of the id, 12.
    m_ger->ministers[1] = CVQID(9, 12);
    EXPECT_FALSE(Holds("HeadOfState = 12", m_ger));
    EXPECT_TRUE(Holds("HeadOfGovernment = 12", m_ger));
    EXPECT_TRUE(Holds("InCabinet = 12", m_ger));
    EXPECT_FALSE(Holds("InCabinet = 13", m_ger));
    // The minister's year is 1938, so he is not available until the date is moved there. Being in
    // the cabinet does not depend on that, as the checks above hold already.
    EXPECT_FALSE(Holds("minister = 12", m_ger));
    m_world.SetDate(CGameDate(0, 0, 0, 1938));
    EXPECT_TRUE(Holds("minister = 12", m_ger));
    // Listing the minister as dormant overrides a year that has been reached.
    m_ger->dormant_ministers.push_back(CVQID(9, 12));
    EXPECT_FALSE(Holds("minister = 12", m_ger));
}

TEST_F(CountryTriggersTest, DifficultyHoldsFromTheLevelUpAndNamesTheSetting) {
    CSettings settings;
    CSettings* saved = g_settings;
    // The global now points at a local object, so it must be set back before the test returns.
    g_settings = &settings;
    settings.SetDifficulty(3);
    g_text.Store("FE_DIFFI2", "Level two");
    g_text.Store("TC_DIFFICULTY", "difficulty %s\n");
    EXPECT_TRUE(Holds("difficulty = 3", nullptr));
    EXPECT_FALSE(Holds("difficulty = 4", nullptr));
    // Level 4 in the script is named by the text FE_DIFFI2; the number in the key is not the
    // script's number. That name then fills the %s of TC_DIFFICULTY.
    const std::string text = CTriggerWorld::Described(*CTriggerWorld::Parse("difficulty = 4"), nullptr);
    EXPECT_NE(text.find("difficulty Level two\n"), std::string::npos) << text;
    g_settings = saved;
}

}  // namespace

// The difficulty table, the difficulty modifier of a country and the resource values.
#include "RulesTestSupport.h"

#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "shell/Settings.h"

#include <cstring>

namespace {

class DifficultyTest : public ::testing::Test {
protected:
    // Points the globals at the fixture's own objects and registers countries 1 and 3, the two ids
    // the cases use.
    void SetUp() override {
        g_settings = &m_settings;
        g_global = &m_global;
        m_global.axis = &m_axis;
        for (int id : {1, 3}) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = m_countries.back().get();
        }
    }
    // The table, the flags and the pointers are global and outlive the fixture. They are cleared
    // here, before the members they refer to are destroyed.
    void TearDown() override {
        std::memset(g_difficultyTable, 0, sizeof g_difficultyTable);
        for (int id : {1, 3}) g_countries[id] = nullptr;
        for (int& flag : g_humanPlayerFlags) flag = 0;
        g_global = nullptr;
        g_settings = nullptr;
    }

    CRulesFolder m_folder;
    CSettings m_settings;
    CVQGlobal m_global;
    CVQAlliance m_axis;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
};

TEST_F(DifficultyTest, TheModifierAddsTheControllerAndAllianceTermsAndStopsAtMinus99) {
    // A row with a group's name opens that group, and the rows after it give one percentage for
    // each of the levels 0 to 4. A further cell, such as the x, is ignored. "EOF" does not end
    // this table: the groups below it are still read.
    m_folder.Write("db/difficulty.csv",
                   "Group;0;1;2;3;4\n"
                   "AI;;;;;\nINDUSTRY;0;0;0;0;20;x\n"
                   "EOF;;\n"
                   "AXIS;\nindustry;0;0;0;0;-10\n"
                   "HUMAN;\nRESEARCH;0;0;-80;0;0\nORGANIZATION;1;2;3;4;5\norganisation;6;7;8;9;10;\n"
                   "NEUTRAL;\nRESEARCH;0;0;-40;0;0\n"
                   "#;9;9;9;9;9\n"
                   "BOGUS;9;9;9;9;9\n"
                   "\n");
    LoadDifficultyTable();
    struct Case {
        int level;
        int country;
        bool axis;
        int controller;
        int category;
        float modifier;
    };
    // The terms are added as percentages and returned as a fraction: 20 - 10 = 10 gives 0.10. -80
    // - 40 = -120 would take away more than everything, so it stops at -0.99.
    const Case cases[] = {
        {4, 3, true, 0, 0, 0.10f},    // computer-played Axis country: 20 - 10
        {2, 1, false, 1, 3, -0.99f},  // human outside the alliances: -80 - 40 stops at -99
        {2, 1, false, 4, 3, -0.99f},  // the rebels' kind counts as human
        {2, 1, false, 0, 3, -0.40f},
        {4, 1, false, 1, 4, 0.10f},  // both spellings fill one category: the last row holds
        {9, 3, true, 0, 0, 0.10f},   // the level is held to 0..4
    };
    for (const Case& c : cases) {
        m_settings.SetDifficulty(c.level);
        // A country without an alliance takes the NEUTRAL terms, one in m_axis the AXIS terms.
        g_countries[c.country]->alliance = c.axis ? &m_axis : nullptr;
        g_humanPlayerFlags[c.country] = c.controller;
        EXPECT_NEAR(GetDifficultyModifier(c.country, c.category), c.modifier, 1e-6)
            << c.level << " " << c.country << " " << c.category;
    }
    // The "#" row and the blank row fill nothing; the unknown row is reported and fills nothing.
    EXPECT_EQ(g_difficultyTable[kGroupNeutral][0][0], 0);
    EXPECT_EQ(g_difficultyTable[kGroupHuman][0][0], 0);
    const std::string parsing = m_folder.Read("ParsingErrors.csv");
    EXPECT_NE(parsing.find("BOGUS"), std::string::npos) << parsing;
    // A "#" row is skipped silently, unlike an unknown name, which is reported.
    EXPECT_EQ(parsing.find("\t#"), std::string::npos) << parsing;
}

TEST_F(DifficultyTest, ResourceValuesStopAtEofAndPassOverOtherNames) {
    // Here "EOF" does end the reading, unlike in the difficulty table, so the money row is not
    // reached. Names are matched in either case, and manpower is passed over as it has no value
    // here.
    m_folder.Write("db/resource_values.csv",
                   "Resource;Value\n#;9\noil;1.5;x\nmanpower;7\nRARE_MATERIALS;2.25\nEOF;\nmoney;3\n");
    m_global.LoadResourceValues();
    EXPECT_FLOAT_EQ(m_global.resourceValues[0], 1.5f);
    EXPECT_FLOAT_EQ(m_global.resourceValues[3], 2.25f);
    EXPECT_FLOAT_EQ(m_global.resourceValues[4], 0.0f);
    // Energy has no row in this file, so its value stays 0 until the second file sets it.
    EXPECT_FLOAT_EQ(m_global.resourceValues[1], 0.0f);
    // A last row without a line end is read too.
    m_folder.Write("db/resource_values.csv", "Resource;Value\nenergy;0.5");
    m_global.LoadResourceValues();
    EXPECT_FLOAT_EQ(m_global.resourceValues[1], 0.5f);
}

TEST(HumanPlayerFlagsTest, ClearingLeavesTheRebelsAndTheAliensTheirKinds) {
    // Country 5 stands for an ordinary country, whose flag goes back to 0. Ids 443 and 163 get
    // their fixed kinds 4 and 5 from the same call.
    g_humanPlayerFlags[5] = 1;
    ClearHumanPlayerFlags();
    EXPECT_EQ(g_humanPlayerFlags[5], 0);
    EXPECT_EQ(g_humanPlayerFlags[443], 4);
    EXPECT_EQ(g_humanPlayerFlags[163], 5);
    // ClearHumanPlayerFlags() leaves 4 and 5 behind, so the flags are set to 0 by hand for the
    // tests that follow.
    for (int& flag : g_humanPlayerFlags) flag = 0;
}

}  // namespace

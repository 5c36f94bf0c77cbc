// Tech teams: the saved block, the research slots, the daily cost, and the speciality test.
#include "ResearchTestSupport.h"

#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"

namespace {

// Checks a tech team by itself and through a project. ReadTeam feeds a team the body of a block
// and SavedBody gives the text it writes, so a test can compare what goes in with what comes out.
// The world supplies the country, whose slots decide if a team is available and whose policy sets
// its daily cost. Reported errors land in the log files of the fixture's folder, where the tests
// look for them.
class TechnologyTeamTest : public ::testing::Test {
protected:
    // The body starts behind the opening brace and normally ends with the closing one. Without a
    // current country the team is read as standing outside a country block.
    static void ReadTeam(CTechnologyTeam& team, const std::string& body, CVQCountry* current = nullptr) {
        CScriptReader reader;
        reader.OpenText(body, "team.txt");
        reader.SetCurrentCountry(current);
        EXPECT_EQ(team.Read(&reader), 0);
    }
    CRulesFolder m_folder;
    CResearchWorld m_world;
};

TEST_F(TechnologyTeamTest, TheBlockReadsAndWritesBack) {
    CTechnologyTeam team;
    ReadTeam(team,
             "id = { type = 10 id = 4401 } name = \"Dr Example\" picture = t_ger_01 skill = 7.5"
             " research_types = { rocketry artillery no_such_type piloting } startyear = 1936 endyear = 1950"
             " origin = GER active = yes changed = yes }",
             m_world.country.get());
    EXPECT_EQ(team.GetID(), CVQID(10, 4401));
    EXPECT_STREQ(team.GetName(), "Dr Example");
    EXPECT_EQ(team.GetPicture(), "t_ger_01");
    EXPECT_FLOAT_EQ(team.m_skill, 7.5f);
    // Artillery is 0, rocketry 6 and piloting 33; the unknown word in the list is passed over and
    // marks nothing.
    for (int type = 0; type < kResearchTypeCount; ++type)
        EXPECT_EQ(team.HasResearchType(type), type == 0 || type == 6 || type == 33) << type;
    EXPECT_EQ(team.m_startYear, 1936);
    EXPECT_EQ(team.m_endYear, 1950);
    EXPECT_EQ(team.m_origin, CountryIdFromTag("GER"));
    EXPECT_EQ(team.m_country, CResearchWorld::kCountryId);  // the block's country
    EXPECT_TRUE(team.m_changed);
    const std::string saved = SavedBody(team, m_folder);
    // Frees the identity, as the second team reads the same one. With both holding it, Error.txt
    // would get an ID conflict and the last check would fail.
    team.ClearID();
    CTechnologyTeam back;
    ReadTeam(back, saved);
    EXPECT_EQ(back.m_country, back.m_origin);  // outside a country block
    EXPECT_TRUE(back.m_changed);
    EXPECT_EQ(SavedBody(back, m_folder), saved);
    EXPECT_EQ(m_folder.Read("Error.txt"), "");
}

// The picture field holds 63 characters. A block's picture of 64 is dropped whole, while
// SetPicture cuts a long one to the first 63 and marks the team as changed.
TEST_F(TechnologyTeamTest, ReadingSettlesIdentityPictureAndChangedFlag) {
    CTechnologyTeam team;
    ReadTeam(team, "name = Anon picture = " + std::string(64, 'p') + " skill = 3 }");
    EXPECT_EQ(team.GetID().type, kIdTypeTechTeam);  // the next identity of type 10
    EXPECT_NE(team.GetID().id, 0);
    EXPECT_EQ(team.GetPicture(), "");  // too long for the field
    EXPECT_FALSE(team.m_changed);      // only "changed" decides in the end
    EXPECT_EQ(SavedBody(team, m_folder).find("changed"), std::string::npos);
    team.SetPicture(std::string(80, 'q').c_str());
    EXPECT_EQ(team.GetPicture(), std::string(63, 'q'));
    EXPECT_TRUE(team.m_changed);
    // Another object under the identity is reported and the identity taken.
    CTechnologyTeam other;
    ReadTeam(other, "id = { type = " + std::to_string(team.GetID().type) +
                        " id = " + std::to_string(team.GetID().id) + " } }");
    EXPECT_NE(m_folder.Read("Error.txt")
                  .find("ID conflict (type = 10 id =" + std::to_string(team.GetID().id) + ") at team.txt 1."),
              std::string::npos);
}

TEST_F(TechnologyTeamTest, BadTeamBlocks) {
    CTechnologyTeam team;
    const std::string report = FailureOf([&] { ReadTeam(team, "skill = 3 speed = 4 }"); });
    EXPECT_NE(report.find("unknown lhs in scenario file (minister)"), std::string::npos);
    CTechnologyTeam cut;
    // A cut text is no fatal error: the read still returns 0 and keeps what came before the cut.
    ReadTeam(cut, "skill = 3 research_types = { artillery ");
    EXPECT_TRUE(cut.HasResearchType(0));
    EXPECT_NE(m_folder.Read("ParsingErrors.csv").find("The file ends inside a block"), std::string::npos);
}

TEST_F(TechnologyTeamTest, ATeamIsAvailableInTheFirstResearchSlots) {
    CVQCountry& country = *m_world.country;
    ASSERT_EQ(country.team_slots.size(), 5u);
    country.team_slots.push_back(CVQID());
    CTechnologyTeam team;
    team.AssignNewID();
    team.m_country = CResearchWorld::kCountryId;
    EXPECT_FALSE(team.IsAvailableTo());
    country.team_slots[4] = team.GetID();
    EXPECT_TRUE(team.IsAvailableTo());
    country.team_slots[4] = CVQID();
    country.team_slots[5] = team.GetID();
    EXPECT_FALSE(team.IsAvailableTo());  // past the slot count
    // The number of usable slots is value 8 of the research values, rounded: 6.4 gives 6, which
    // takes in index 5, while 0.4 gives none.
    g_global->miscResearch[8] = 6.4f;    // rounds to 6
    EXPECT_TRUE(team.IsAvailableTo());
    g_global->miscResearch[8] = 0.4f;
    EXPECT_FALSE(team.IsAvailableTo());
    // Brings index 5 back into reach, so the last refusal is due to the unknown country alone.
    g_global->miscResearch[8] = 6;
    team.m_country = CResearchWorld::kCountryId + 1;  // no such country
    EXPECT_FALSE(team.IsAvailableTo());
}

// A position below 5 counts as position - 5 and the others as position - 4, so no step is 0. A
// step of free_market weighs 0.05 and one of freedom 0.04: {9, 0} gives 1 + 5 x 0.05 - 5 x 0.04 =
// 1.05, and a skill of 8 then costs 2 x 1.05 = 2.10.
TEST_F(TechnologyTeamTest, TheDailyCostFollowsThePolicy) {
    CTechnologyTeam team;
    team.m_skill = 8;
    team.m_country = CResearchWorld::kCountryId;
    struct Case {
        int freeMarket, freedom;
        float factor;
    };
    // Positions 0..9 step as -5..-1 and +1..+5.
    const Case cases[] = {{4, 4, 0.91f}, {5, 5, 1.09f}, {9, 0, 1.05f}, {0, 9, 0.95f}};
    for (const Case& c : cases) {
        m_world.country->policy->free_market = c.freeMarket;
        m_world.country->policy->freedom = c.freedom;
        EXPECT_FLOAT_EQ(team.GetDailyCost(), 8 * 0.25f * c.factor) << c.freeMarket << " " << c.freedom;
    }
    team.m_country = 0;
    EXPECT_FLOAT_EQ(team.GetDailyCost(), 2.0f);
}

TEST_F(TechnologyTeamTest, AComponentWithoutTypeMatchesNoSpeciality) {
    CTechnologyApp& app = m_world.AddApplication("id = 2101 year = 1938 component = { difficulty = 3 }");
    CTechnologyTeam team;
    team.m_researchTypes.fill(true);
    team.m_skill = 6;
    team.m_country = CResearchWorld::kCountryId;
    EXPECT_FALSE(team.HasResearchType(kResearchTypeNone));
    CTechnologyProject project;
    project.country = m_world.country.get();
    project.application = &app;
    project.SetTeam(&team);
    project.ComputeProgress();
    EXPECT_FALSE(project.specialised);
    EXPECT_FLOAT_EQ(project.teamFactor, 1.2f);
}

}  // namespace

// Research projects: the day's progress by the formula, payment, the random spread, the estimate,
// the average, and the saved project block.
#include "ResearchTestSupport.h"

#include "ProvinceFixture.h"

#include "core/Random.h"
#include "persistence/Game.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"

#include <cmath>
#include <vector>

namespace {

// Checks how a research project earns its progress day by day. The fixture puts a team and a
// project on an application; ComputeProgress then fills the project's factors and answers which
// component is in work, while AdvanceDay also settles the payment and adds the gain. Money, sites,
// blueprints and the global research values are set before these calls, as the results hang on
// them. The later tests cover the random spread on the gain, the estimate in days, the average,
// and project blocks read from and written to text.
class TechnologyProjectTest : public ::testing::Test {
protected:
    CVQCountry& Country() { return *m_world.country; }

    // A project of the country on the application with a team of the skill.
    CTechnologyProject& Project(CTechnologyApp& application, float skill) {
        // The fixture owns the team and the country owns the project, both through unique_ptr, so
        // the references handed out stay good when later calls make the vectors grow.
        m_teams.push_back(std::make_unique<CTechnologyTeam>());
        CTechnologyTeam& team = *m_teams.back();
        team.AssignNewID();
        team.m_skill = skill;
        team.m_country = CResearchWorld::kCountryId;
        Country().application.push_back(std::make_unique<CTechnologyProject>());
        CTechnologyProject& project = *Country().application.back();
        project.country = &Country();
        project.application = &application;
        project.SetTeam(&team);
        return project;
    }

    CResearchWorld m_world;
    std::vector<std::unique_ptr<CTechnologyTeam>> m_teams;
};

TEST_F(TechnologyProjectTest, TheDaysFactorsFollowTheFormula) {
    struct Case {
        const char* name;
        const char* component;  // the body of the application's one component
        int year;
        float skill;
        int speciality;  // the team's research type, -1 for none
        float expense, rocketLevel, reactorTotal;
        bool blueprint, paid;
        // Expected: base team factor, team factor, difficulty factor t, date factor percent,
        // blueprint factor, requirement, daily progress.
        float base, team, t, datePercent, blueprintFactor, requirement, daily;
    };
    // One year ahead gives 28 percent, so 1.2 x 0.28 = 0.336 a day. Far from its time the factor
    // rests at its limits of 25 and 200 percent, which give 0.3 and 2.4.
    const Case cases[] = {
        {"skill 6.5 rounds to 6", "type = artillery difficulty = 3", 1938, 6.5f, -1, 1, 0, 0, false, true,
         1.2f, 1.2f, 1.0f, 0, 0, 100, 1.2f},
        {"skill 7.5 rounds to 8", "type = artillery difficulty = 3", 1938, 7.5f, -1, 1, 0, 0, false, true,
         1.4f, 1.4f, 1.0f, 0, 0, 100, 1.4f},
        {"double time needs 200", "type = artillery difficulty = 3 double_time = yes", 1938, 6, -1, 1, 0, 0,
         false, true, 1.2f, 1.2f, 1.0f, 0, 0, 200, 1.2f},
        {"difficulty 8", "type = artillery difficulty = 8", 1938, 6, -1, 1, 0, 0, false, true, 1.2f, 1.2f,
         2.0f, 0, 0, 100, 0.6f},
        {"no research expense", "type = artillery difficulty = 3", 1938, 6, -1, 0, 0, 0, false, true, 1.2f,
         1.2f, 20.0f, 0, 0, 100, 0.06f},
        {"unpaid: skill does not count", "type = artillery difficulty = 3", 1938, 9, -1, 1, 0, 0, false,
         false, 0.6f, 0.6f, 1.0f, 0, 0, 100, 0.6f},
        {"specialised doubles before the rocket site", "type = rocketry difficulty = 3", 1938, 6, 6, 1, 3, 0,
         false, true, 1.2f, 5.4f, 1.0f, 0, 0, 100, 5.4f},
        {"rocket site without speciality", "type = rocketry difficulty = 3", 1938, 6, 0, 1, 3, 0, false, true,
         1.2f, 4.2f, 1.0f, 0, 0, 100, 4.2f},
        {"nuclear reactors add the root", "type = nuclear_physics difficulty = 3", 1938, 6, 9, 1, 0, 9, false,
         true, 1.2f, 5.4f, 1.0f, 0, 0, 100, 5.4f},
        {"a year ahead", "type = artillery difficulty = 3", 1939, 6, -1, 1, 0, 0, false, true, 1.2f, 1.2f,
         1.0f, 28, 0, 100, 1.2f * 0.28f},
        {"far ahead: the lowest factor", "type = artillery difficulty = 3", 1941, 6, -1, 1, 0, 0, false, true,
         1.2f, 1.2f, 1.0f, 25, 0, 100, 0.3f},
        {"a year behind", "type = artillery difficulty = 3", 1937, 6, -1, 1, 0, 0, false, true, 1.2f, 1.2f,
         1.0f, 136, 0, 100, 1.2f * 1.36f},
        {"far behind: the highest factor", "type = artillery difficulty = 3", 1930, 6, -1, 1, 0, 0, false,
         true, 1.2f, 1.2f, 1.0f, 200, 0, 100, 2.4f},
        {"blueprint", "type = artillery difficulty = 3", 1938, 6, -1, 1, 0, 0, true, true, 1.2f, 1.2f, 1.0f,
         0, 2, 100, 2.4f},
    };
    // The sites the country owns: a rocket test site in 1, reactors in 2 and 3.
    CProvinceFixture provinces(4);
    // The sites are made once at size 0 and resized for each case, so the cases that give no level
    // see them without effect.
    provinces[1].AddBuilding(kBuildingTypeRocketTest, 0.0f);
    provinces[2].AddBuilding(kBuildingTypeNuclearReactor, 0.0f);
    provinces[3].AddBuilding(kBuildingTypeNuclearReactor, 0.0f);
    Country().ownedprovinces = {1, 2, 3};
    int id = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTechnologyApp& app =
            m_world.AddApplication("id = " + std::to_string(++id) + " year = " + std::to_string(c.year) +
                                   " component = { " + c.component + " }");
        CTechnologyProject& project = Project(app, c.skill);
        if (c.speciality >= 0) project.team->m_researchTypes[static_cast<size_t>(c.speciality)] = true;
        CVQCountry& country = Country();
        country.expense_research = c.expense;
        provinces[1].buildings[kBuildingTypeRocketTest]->currentSize = c.rocketLevel;
        // The total is split 1 to 2 to show that the sizes are added before the root is taken: 9
        // becomes 3 and 6, and the root of 9 is 3. Rooting each one first would give about 1.73 +
        // 2.45 = 4.18.
        provinces[2].buildings[kBuildingTypeNuclearReactor]->currentSize = c.reactorTotal / 3.0f;
        provinces[3].buildings[kBuildingTypeNuclearReactor]->currentSize = c.reactorTotal * 2.0f / 3.0f;
        country.blueprints.RemoveAll();
        if (c.blueprint) country.blueprints.AddTail(app.GetID());
        project.paid = c.paid;
        // The call fills the factors read below; its answer is the index of the first unfinished
        // component, here the only one.
        EXPECT_EQ(project.ComputeProgress(), 0);
        EXPECT_FLOAT_EQ(project.baseTeamFactor, c.base);
        EXPECT_FLOAT_EQ(project.teamFactor, c.team);
        // Having a speciality is not enough, it must be the component's own type: type 0 against
        // rocketry (6) stays false, and the factor is 1.2 + 3 = 4.2.
        EXPECT_EQ(project.specialised,
                  c.speciality >= 0 && c.speciality == app.GetComponent(0)->researchType);
        EXPECT_FLOAT_EQ(project.difficultyFactor, c.t);
        EXPECT_NEAR(project.dateFactorPercent, c.datePercent, 1e-3);
        EXPECT_FLOAT_EQ(project.blueprintFactor, c.blueprintFactor);
        EXPECT_FLOAT_EQ(project.requirement, c.requirement);
        EXPECT_NEAR(project.dailyProgress, c.daily, 1e-5);
    }
}

// A NaN fails every less-than and greater-than test, so a plain upper limit could let it through
// and spoil the day's progress. It has to end at the same 20 that a missing expense gives.
TEST_F(TechnologyProjectTest, ADifficultyFactorThatIsNoNumberCountsAsTwenty) {
    // No expense makes x1 infinite and a difficulty of -2 makes (0.2 d + 0.4) zero: 0 x infinity.
    CTechnologyApp& app = m_world.AddApplication("id = 1101 year = 1938 component = { difficulty = -2 }");
    CTechnologyProject& project = Project(app, 6);
    Country().expense_research = 0;
    project.ComputeProgress();
    EXPECT_FLOAT_EQ(project.difficultyFactor, 20.0f);
}

// Tells the answers of ComputeProgress apart: with both components at 100 it is their count, 2;
// with the second at 0 it is that one's index, 1; without a team it is 0, whatever the progress.
TEST_F(TechnologyProjectTest, WithoutATeamOrWorkLeftNothingIsComputed) {
    CTechnologyApp& app = m_world.AddApplication("id = 1201 year = 1938 component = { } component = { }");
    CTechnologyProject& project = Project(app, 6);
    project.progress = {100, 100};
    EXPECT_EQ(project.ComputeProgress(), 2);
    EXPECT_EQ(project.dailyProgress, 0.0f);
    EXPECT_EQ(project.requirement, 0.0f);
    project.progress = {100, 0};
    EXPECT_EQ(project.ComputeProgress(), 1);
    project.SetTeam(nullptr);
    EXPECT_EQ(project.ComputeProgress(), 0);
    // The call before had a team and an open component, so the 0 shows that the factors are
    // cleared and not left over.
    EXPECT_EQ(project.baseTeamFactor, 0.0f);
    project.AdvanceDay();
    EXPECT_EQ(project.progress[1], 0.0f);
}

// The payment is settled before the gain, as it decides whether the skill counts. At a cost of
// 1.365 a human with 10 keeps 8.635 and gains 1.2; with 1 the money stays untouched, no part is
// paid, and the day gives 0.6. The computer gets the full gain with no money at all.
TEST_F(TechnologyProjectTest, AHumanPaysForTheDayOrResearchesUnpaid) {
    CTechnologyApp& app = m_world.AddApplication("id = 1301 year = 1938 component = { difficulty = 3 }");
    CTechnologyProject& project = Project(app, 6);
    CVQCountry& country = Country();
    // Cost 6 x 0.25 x (1 - 0.05 - 0.04) at the policy's starting positions.
    const float cost = 6 * 0.25f * 0.91f;
    EXPECT_FLOAT_EQ(project.team->GetDailyCost(), cost);
    struct Case {
        const char* name;
        int controller;
        float money;
        bool paid;
        float moneyAfter, spent, progress;
    };
    const Case cases[] = {
        {"human with the money", 1, 10, true, 10 - cost, cost, 1.2f},
        {"human without the money", 1, 1, false, 1, 0, 0.6f},
        {"another machine's human", 2, 10, true, 10 - cost, cost, 1.2f},
        {"computer: nothing paid", 0, 0, true, 0, 0, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both 1 and 2 pay as humans. The computer's case comes last and leaves this global flag
        // at 0 after the loop.
        g_humanPlayerFlags[CResearchWorld::kCountryId] = c.controller;
        country.money = c.money;
        country.m_researchSpending = 0;
        project.progress = {};
        project.AdvanceDay();
        EXPECT_EQ(project.paid, c.paid);
        EXPECT_FLOAT_EQ(country.money, c.moneyAfter);
        EXPECT_FLOAT_EQ(country.m_researchSpending, c.spent);
        EXPECT_FLOAT_EQ(project.progress[0], c.progress);
    }
}

// From 99.5 a day of 1.2 would reach 100.7. The value is cut to 100 and the 0.7 is not carried
// over; the second component starts only on the following day.
TEST_F(TechnologyProjectTest, ProgressStopsAtTheRequirementAndMovesOn) {
    CTechnologyApp& app = m_world.AddApplication(
        "id = 1401 year = 1938 component = { difficulty = 3 } component = { difficulty = 3 }");
    CTechnologyProject& project = Project(app, 6);
    project.progress[0] = 99.5f;
    project.AdvanceDay();
    EXPECT_FLOAT_EQ(project.progress[0], 100.0f);  // the surplus goes nowhere
    EXPECT_EQ(project.progress[1], 0.0f);
    project.AdvanceDay();
    EXPECT_FLOAT_EQ(project.progress[1], 1.2f);
}

TEST_F(TechnologyProjectTest, EqualSeedsGiveEqualSpreads) {
    CTechnologyApp& app = m_world.AddApplication("id = 1501 year = 1938 component = { difficulty = 3 }");
    CTechnologyProject& project = Project(app, 6);
    g_global->miscResearch[10] = -0.5f;  // the size counts
    // The generator takes over its spread here, so the call has to follow each change of value 10.
    ResetRandomNormal();
    ASSERT_TRUE(g_researchRandom.IsOn());
    // Seeds anew on each call and empties the progress before each day, so the list holds twenty
    // separate gains and not a running sum.
    const auto days = [&](int seed) {
        SeedRandom(seed);
        std::vector<float> gains;
        for (int day = 0; day < 20; ++day) {
            project.progress = {};
            project.AdvanceDay();
            gains.push_back(project.progress[0]);
        }
        return gains;
    };
    const std::vector<float> first = days(7);
    EXPECT_EQ(days(7), first);
    EXPECT_NE(days(8), first);
    EXPECT_NE(first[0], 1.2f);
    // A spread below 0.01 turns it off: the formula's gain.
    g_global->miscResearch[10] = 0.005f;
    ResetRandomNormal();
    EXPECT_FALSE(g_researchRandom.IsOn());
    EXPECT_EQ(days(7), std::vector<float>(20, 1.2f));
    // The shared generator is seeded alike.
    SeedRandom(99);
    // Draws once after SeedRandom and once after VQSrand with the same number; equal values show
    // that SeedRandom seeds the shared generator too.
    const int drawn = VQRand();
    VQSrand(99);
    EXPECT_EQ(VQRand(), drawn);
    // Leaves the shared generator at a fixed seed, so what is drawn later does not depend on the
    // draws made here.
    VQSrand(1);
}

// The seed is fixed, so the outcome repeats from run to run. The limits suit the sample: with a
// spread of 2 the mean of 20000 draws strays by about 2 / sqrt(20000) = 0.014 and the measured
// spread by about 0.01, both well inside 0.05.
TEST(NormalRandomTest, ThePolarMethodGivesTheSpread) {
    CNormalRandom random;
    random.Seed(12345);
    random.SetSpread(2.0f);
    double sum = 0.0;
    double squares = 0.0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const double value = random.Next();
        sum += value;
        squares += value * value;
    }
    const double mean = sum / kDraws;
    EXPECT_NEAR(mean, 0.0, 0.05);
    EXPECT_NEAR(std::sqrt(squares / kDraws - mean * mean), 2.0, 0.05);
}

// The polar method makes two values at a time and holds the second for the next call. Seeding has
// to drop such leftovers, or a used generator would part from a fresh one.
TEST(NormalRandomTest, ASeedGivesOneStateWhateverWasDrawnBefore) {
    CNormalRandom fresh;
    fresh.Seed(7);
    CNormalRandom used;
    used.Seed(3);
    used.Next();  // keeps the pair's second value
    used.Next();
    used.Seed(7);
    EXPECT_EQ(used.GetState(), fresh.GetState());
    EXPECT_EQ(used.Next(), fresh.Next());
}

// Each component is rounded up to whole days on its own: 100 / 1.2 = 83.3 gives 84 and 200 / 1.2 =
// 166.7 gives 167, together 251, where rounding the sum once would give 250. Minus one answers a
// missing argument or research that would never end, while 0 is a true answer for an application
// without components.
TEST_F(TechnologyProjectTest, EstimateCountsTheDaysOrAnswersMinusOne) {
    // No date factor: behind time the factor stays 1.
    g_global->miscResearch[4] = 0.0f;
    g_global->miscResearch[7] = 1.0f;
    CTechnologyApp& app = m_world.AddApplication(
        "id = 1601 year = 1938 component = { difficulty = 3 } component = { difficulty = 3 double_time = yes "
        "}");
    CTechnologyApp& empty = m_world.AddApplication("id = 1602 year = 1938");
    CTechnologyProject& project = Project(app, 6);
    const CTechnologyTeam* team = project.team;
    // 1.2 a day: 84 days for 100, 167 for 200.
    EXPECT_EQ(CTechnologyProject::EstimateDays(&Country(), &app, team), 84 + 167);
    EXPECT_EQ(CTechnologyProject::EstimateDays(&Country(), &empty, team), 0);
    EXPECT_EQ(CTechnologyProject::EstimateDays(nullptr, &app, team), -1);
    EXPECT_EQ(CTechnologyProject::EstimateDays(&Country(), nullptr, team), -1);
    EXPECT_EQ(CTechnologyProject::EstimateDays(&Country(), &app, nullptr), -1);
    // Changes the team that the const pointer also points to. With the skill unrounded a day would
    // give 1.25, and the answer would be 80 + 160 = 240.
    project.team->m_skill = 6.5f;
    EXPECT_EQ(CTechnologyProject::EstimateDays(&Country(), &app, team), 84 + 167) << "6.5 points count as 6";
    g_global->miscResearch[5] = 0.0f;  // no progress ever
    EXPECT_EQ(CTechnologyProject::EstimateDays(&Country(), &app, team), -1);
}

// Progress and requirements are added up before the division: (100 + 50) / (100 + 200) = 0.5. The
// mean of the two shares, 1 and 0.25, would be 0.625.
TEST_F(TechnologyProjectTest, AverageProgressWeighsTheRequirements) {
    CTechnologyApp& app =
        m_world.AddApplication("id = 1701 component = { } component = { double_time = yes }");
    CTechnologyApp& empty = m_world.AddApplication("id = 1702");
    CTechnologyProject& project = Project(app, 6);
    project.progress = {100, 50};
    EXPECT_FLOAT_EQ(project.GetAverageProgress(), 0.5f);
    // Without components the requirements add up to 0, so this case needs an answer that does not
    // come from the division.
    project.application = &empty;
    EXPECT_EQ(project.GetAverageProgress(), 0.0f);
}

// Takes a block through read, write, read and write. Team and application are stored as
// identities, so both objects must exist before the block is read. The first write trims the
// progress to the three components; after that the text no longer changes.
TEST_F(TechnologyProjectTest, TheSavedBlockReadsBack) {
    CRulesFolder folder;
    CTechnologyApp& app =
        m_world.AddApplication("id = 1801 year = 1938 component = { } component = { } component = { }");
    CTechnologyTeam team;
    team.SetID(CVQID(10, 55));
    team.m_skill = 5;
    CScriptReader reader;
    // The text starts behind the opening brace, where the reader of a project block takes over,
    // and ends with the closing one.
    reader.OpenText(
        "id = { type = 17 id = 9001 } project = { type = 17 id = 1801 } tech_team = { type = 10 id = 55 }"
        " progress = 100 progress = 30.5 progress = 1 progress = 2 progress = 3 progress = 4 progress = 5"
        " status = \"ongoing\" }",
        "saved.vqg");
    reader.SetCurrentCountry(&Country());
    ASSERT_TRUE(ReadCountryProject(reader, Country()));
    CTechnologyProject& project = *Country().application.back();
    EXPECT_EQ(project.GetID(), CVQID(17, 9001));
    EXPECT_EQ(project.application, &app);
    EXPECT_EQ(project.team, &team);
    EXPECT_EQ(team.m_project, &project);
    EXPECT_EQ(project.progress, (std::array<float, 5>{100, 30.5f, 1, 2, 3}));  // five kept
    EXPECT_TRUE(project.status);
    EXPECT_FLOAT_EQ(project.baseTeamFactor, 1.1f);  // recomputed after reading
    const std::string saved = SavedBody(project, folder);
    // The block holds one progress per component of the application.
    EXPECT_EQ(saved.find("progress = 2"), std::string::npos);
    // Ends the first project, which lets go of its team and its identity, so the next read can
    // take up both again.
    Country().application.clear();
    EXPECT_EQ(team.m_project, nullptr);
    CScriptReader again;
    again.OpenText(saved, "saved.vqg");
    ASSERT_TRUE(ReadCountryProject(again, Country()));
    CTechnologyProject& back = *Country().application.back();
    EXPECT_EQ(back.GetID(), CVQID(17, 9001));
    EXPECT_EQ(back.team, &team);
    EXPECT_EQ(back.progress, (std::array<float, 5>{100, 30.5f, 1, 0, 0}));
    EXPECT_TRUE(back.status);
    EXPECT_EQ(SavedBody(back, folder), saved);
    Country().application.clear();
}

// The application decides whether a project is kept: without a known one the read answers false
// and adds nothing to the list. The team is optional, and an identity held by an object of another
// kind counts as no team.
TEST_F(TechnologyProjectTest, ProjectBlocksThatNameNoTeamOrNoApplication) {
    CRulesFolder folder;
    m_world.AddApplication("id = 1901 component = { }");
    CTechnologyProject stranger;  // a dynamic object of another kind under a team's identity
    stranger.SetID(CVQID(10, 77));
    struct Case {
        const char* body;
        bool kept, hasTeam, ongoing;
    };
    const Case cases[] = {
        {"project = { type = 17 id = 1901 } tech_team = { type = 10 id = 77 } status = halted }", true, false,
         false},
        {"project = { type = 17 id = 1901 } status = ongoing }", true, false, true},
        {"project = { type = 17 id = 4242 } }", false, false, false},
        {"tech_team = { type = 10 id = 77 } }", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Country().application.clear();
        CScriptReader reader;
        reader.OpenText(c.body, "saved.vqg");
        EXPECT_EQ(ReadCountryProject(reader, Country()), c.kept);
        ASSERT_EQ(Country().application.size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        const CTechnologyProject& project = *Country().application[0];
        EXPECT_EQ(project.team != nullptr, c.hasTeam);
        EXPECT_EQ(project.status, c.ongoing);
        EXPECT_EQ(project.GetID().type, kIdTypeTechnology);  // a new identity
    }
    EXPECT_NE(folder.Read("ParsingErrors.csv").find("No such application"), std::string::npos);
    // An unknown key is fatal. FailureOf gives an empty text when nothing is thrown, and the
    // search below would then fail.
    const std::string report = FailureOf([&] {
        CScriptReader reader;
        reader.OpenText("project = { type = 17 id = 1901 } speed = 3 }", "saved.vqg");
        ReadCountryProject(reader, Country());
    });
    EXPECT_NE(report.find("unknown lhs in scenario file (tech project)"), std::string::npos);
    Country().application.clear();
}

}  // namespace

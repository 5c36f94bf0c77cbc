// Technology areas and applications: the research types, the readers of the technology files,
// the research states, the doctrine question of the technology window, and the files of data/.
#include "ResearchTestSupport.h"

#include "core/Keywords.h"
#include "core/Text.h"
#include "military/DivisionTemplate.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "scripted/Command.h"
#include "shell/Player.h"

#include <cstring>

namespace {

// Checks how technology areas and applications are read from script text and how they answer
// questions about research. Many tests add an application from the body of its block, then read
// its fields or put its identity into a country's lists. What is known, deactivated or in work is
// kept by the country, so the same application can stand differently from one country to the next.
// Reading also acts on the global unit models, which must exist by then. The last test loads the
// sample world's files instead of such short texts.
constexpr const char* kResearchTypeWords[kResearchTypeCount] = {"artillery",
                                                                "mechanics",
                                                                "electronics",
                                                                "chemistry",
                                                                "training",
                                                                "general_equipment",
                                                                "rocketry",
                                                                "naval_engineering",
                                                                "aeronautics",
                                                                "nuclear_physics",
                                                                "nuclear_engineering",
                                                                "management",
                                                                "industrial_engineering",
                                                                "mathematics",
                                                                "small_unit_tactics",
                                                                "large_unit_tactics",
                                                                "centralized_execution",
                                                                "decentralized_execution",
                                                                "technical_efficiency",
                                                                "individual_courage",
                                                                "infantry_focus",
                                                                "combined_arms_focus",
                                                                "large_unit_focus",
                                                                "naval_artillery",
                                                                "naval_training",
                                                                "aircraft_testing",
                                                                "fighter_tactics",
                                                                "bomber_tactics",
                                                                "carrier_tactics",
                                                                "submarine_tactics",
                                                                "large_taskforce_tactics",
                                                                "small_taskforce_tactics",
                                                                "seamanship",
                                                                "piloting"};

// The place of a word in the table is its type's number, so moving a word would fail here. The
// keyword map has to be built before the words are looked up.
TEST(ResearchTypeTest, EveryWordGivesItsTypeAndBack) {
    BuildKeywordMap();
    for (int type = 0; type < kResearchTypeCount; ++type) {
        SCOPED_TRACE(kResearchTypeWords[type]);
        const int32_t keyword = LookupKeywordId(kResearchTypeWords[type]);
        EXPECT_EQ(ResearchTypeFromKeyword(keyword), type);
        EXPECT_EQ(ResearchTypeToKeyword(type), keyword);
    }
    // Words outside the table give 34, one past the last type. ResearchTypeText has no text for
    // that number and answers null, as it does for a negative one.
    for (const char* other : {"infantry", "armor", "none"})
        EXPECT_EQ(ResearchTypeFromKeyword(LookupKeywordId(other)), 34);
    EXPECT_EQ(ResearchTypeText(34), nullptr);
    EXPECT_EQ(ResearchTypeText(-1), nullptr);
}

class TechnologyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample world's technology texts (the game's own, so they may stay in the table).
        m_folder.CopyData("config");
        // Runs after the copy, as the file is read from the work folder; names such as "Basic
        // infantry" in the tests come from it.
        g_text.LoadFile("config\\tech_names.csv", 0);
    }
    // Members are made in this order, so the folder and its error log are there before the world
    // and outlast it.
    CRulesFolder m_folder;
    CResearchWorld m_world;
    CVQCountry& Country() { return *m_world.country; }
};

// The bare numbers in required and OR_required become identities of type 17. A component that
// gives only its id keeps the defaults: no research type, difficulty 1 and single time.
TEST_F(TechnologyTest, AnApplicationReadsItsKeysAndComponents) {
    CTechnologyApp& app = m_world.AddApplication(
        "id = 501 name = INF_BASIC_INFANTRY desc = NO_SUCH_DESC year = 1939 position = { x = 4 y = 5 }"
        " component = { id = 5011 name = C1 type = rocketry difficulty = 7 double_time = yes }"
        " component = { id = 5012 }"
        " required = { 1, 2 } OR_required = { 3 }"
        " effects = { command = { type = new_model which = infantry value = 1 } }");
    EXPECT_EQ(app.GetID(), CVQID(kIdTypeTechnology, 501));
    EXPECT_STREQ(app.GetName(), "Basic infantry");
    EXPECT_EQ(app.shortName, "Basic inf.");
    EXPECT_EQ(app.description, "NO_SUCH_DESC");  // no text: the key itself
    EXPECT_EQ(app.year, 1939);
    ASSERT_EQ(app.positions.size(), 1u);
    EXPECT_EQ(app.positions[0], CPoint(4, 5));
    ASSERT_EQ(app.GetComponentCount(), 2);
    const CTechnologyComponent& first = *app.GetComponent(0);
    EXPECT_EQ(first.researchType, 6);
    EXPECT_EQ(first.difficulty, 7);
    EXPECT_TRUE(first.doubleTime);
    EXPECT_EQ(first.application, app.GetID());
    const CTechnologyComponent& bare = *app.GetComponent(1);
    EXPECT_EQ(bare.researchType, kResearchTypeNone);
    EXPECT_EQ(bare.difficulty, 1);
    EXPECT_FALSE(bare.doubleTime);
    EXPECT_EQ(app.required, (std::vector<CVQID>{{17, 1}, {17, 2}}));
    EXPECT_EQ(app.orRequired, (std::vector<CVQID>{{17, 3}}));
    ASSERT_EQ(app.effects->commands.size(), 1u);
    EXPECT_EQ(app.effects->commands[0]->which, 0);
    EXPECT_FLOAT_EQ(app.effects->commands[0]->value, 1.0f);
    EXPECT_EQ(FindTechnologyApp(CVQID(17, 501)), &app);
}

// The two names fall back differently: a missing name shows its own key, while a missing short
// name gives the table's mark for missing text.
TEST_F(TechnologyTest, NameWithoutTextKeepsTheKeyAndLooksUpTheShortName) {
    CTechnologyApp& app = m_world.AddApplication("name = NOT_IN_TABLE");
    EXPECT_STREQ(app.GetName(), "NOT_IN_TABLE");
    EXPECT_EQ(app.shortName, CText::kMissingText);
}

// Four faults with one report: a foreign key, a sixth component, a foreign key inside a component,
// and a block where year wants a number. Five components are the limit, as many as a project has
// progress values.
TEST_F(TechnologyTest, BadKeysEndTheReadWithTheTechFileError) {
    const char* bodies[] = {
        "colour = 3",
        "component = { id = 1 } component = { id = 2 } component = { id = 3 } component = { id = 4 }"
        " component = { id = 5 } component = { id = 6 }",
        "component = { weight = 3 }",
        "year = { 1939 }",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        const std::string report = FailureOf([&] { m_world.AddApplication(body); });
        EXPECT_NE(report.find("unknown lhs in tech file"), std::string::npos) << report;
    }
}

// The value of a new_model command is an index into the unit's models, and the application's year
// goes to that model while the application is read. Index 1 therefore gets 1941, while the
// artillery model and the other infantry model keep 1936, the year a template starts with.
TEST_F(TechnologyTest, NewModelDatesOnlyAnExistingDivisionModel) {
    for (int i = 0; i < 2; ++i)
        g_global->divisionModels[0].push_back(std::make_unique<CLandDivisionTemplate>());
    g_global->brigadeModels[1].push_back(std::make_unique<CLandDivisionTemplate>());
    m_world.AddApplication(
        "year = 1941 effects = {"
        " command = { type = new_model which = infantry value = 1 }"
        " command = { type = new_model which = infantry value = 5 }"
        " command = { type = new_model which = artillery value = 0 }"
        " command = { type = soft_attack which = infantry value = 0 } }");
    EXPECT_EQ(g_global->divisionModels[0][1]->year, 1941);
    // Model 5 does not exist: the first model is no stand-in for it, nor for another command type.
    EXPECT_EQ(g_global->divisionModels[0][0]->year, 1936);
    EXPECT_EQ(g_global->brigadeModels[1][0]->year, 1936);
}

// The text stops in the middle of a component. Reading must come to an end although the closing
// braces never arrive, and what was read so far stays: the application with its one component.
TEST_F(TechnologyTest, AFileCutInsideABlockIsAParsingErrorAndEnds) {
    CScriptReader reader;
    reader.OpenText("technology = { id = 1 application = { id = 7 component = { type = ", "cut_tech.txt");
    // Takes the key off the text, so that Read starts at the technology's block.
    ASSERT_EQ(reader.ReadAssignment(), 1);
    g_technologies[0]->Read(&reader);
    EXPECT_NE(m_folder.Read("ParsingErrors.csv").find("The file ends inside a block"), std::string::npos);
    ASSERT_EQ(g_technologies[0]->applications.size(), 1u);
    EXPECT_EQ(g_technologies[0]->applications[0]->GetComponentCount(), 1);
}

// The first rule that fits decides: known gives 1, deactivated 2, a missing prerequisite 5, a
// project in work 6, and otherwise 0. Of the OR_required list one known application is enough: 602
// serves, although no 604 was added.
TEST_F(TechnologyTest, ResearchStatesAreTestedInTheirOrder) {
    CTechnologyApp& base = m_world.AddApplication("id = 601");
    CTechnologyApp& other = m_world.AddApplication("id = 602");
    CTechnologyApp& app = m_world.AddApplication("id = 603 required = { 601 } OR_required = { 602 604 }");
    CTechnologyApp& open = m_world.AddApplication("id = 605 required = { 601 }");
    struct Case {
        const char* name;
        bool known, deactivated, baseKnown, otherKnown, researched;
        int state;
    };
    // The rows set several flags at once to pin the order: known wins over deactivated,
    // deactivated over researchable, and a lost prerequisite over a running project.
    const Case cases[] = {
        {"known and deactivated", true, true, false, false, false, 1},
        {"deactivated", false, true, true, true, false, 2},
        {"required missing", false, false, false, true, false, 5},
        {"no alternative known", false, false, true, false, false, 5},
        {"researched, prerequisite lost", false, false, false, true, true, 5},
        {"researched", false, false, true, true, true, 6},
        {"researchable", false, false, true, true, false, 0},
    };
    CVQCountry& country = Country();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        country.techapps.RemoveAll();
        country.deactivate.RemoveAll();
        country.application.clear();
        if (c.known) country.techapps.AddTail(app.GetID());
        if (c.deactivated) country.deactivate.AddTail(app.GetID());
        if (c.baseKnown) country.techapps.AddTail(base.GetID());
        if (c.otherKnown) country.techapps.AddTail(other.GetID());
        if (c.researched) {
            country.application.push_back(std::make_unique<CTechnologyProject>());
            country.application.back()->application = &app;
        }
        EXPECT_EQ(app.GetResearchState(country), c.state);
        // The form that takes a country's number must agree with the one that takes the country.
        EXPECT_EQ(app.GetResearchState(CResearchWorld::kCountryId), c.state);
    }
    // Empty OR list and its required known: researchable, and listed in the area's order.
    country.application.clear();
    EXPECT_EQ(open.GetResearchState(country), 0);
    // The last case left 601 and 602 known, so neither counts as new, and the two applications in
    // state 0 remain.
    const std::vector<CTechnologyApp*> fresh = g_technologies[0]->CollectNew(country);
    EXPECT_EQ(fresh, (std::vector<CTechnologyApp*>{&app, &open}));
    EXPECT_EQ(app.GetResearchState(kCountryCount + 5), 5);  // no such country
}

// A known doctrine is open while no other application of its area is in work and no known one
// requires it. Starting 702 closes 701, a project on 701 itself does not, and knowing 703, which
// requires 701, closes it again.
TEST_F(TechnologyTest, ADoctrineIsOpenUntilReplacedOrBuiltOn) {
    CVQPlayer player(CResearchWorld::kCountryId + 1);
    CVQPlayer* previous = g_player;
    // The question goes to the global player, so a local one takes its place. The old pointer must
    // be put back before the local player is gone, or g_player would point at a dead object.
    g_player = &player;
    CTechnology& area = *g_technologies[5];
    area.area = 5;
    CScriptReader reader;
    reader.OpenText(
        "application = { id = 701 } application = { id = 702 } application = { id = 703 required = { 701 } } "
        "}",
        "land_doctrines_tech.txt");
    area.Read(&reader);
    CTechnologyApp& doctrine = *area.applications[0];
    CTechnologyApp& rival = *area.applications[1];
    CTechnologyApp& follower = *area.applications[2];
    EXPECT_FALSE(doctrine.IsOpenForPlayer());  // not known
    player.techapps.AddTail(doctrine.GetID());
    EXPECT_TRUE(doctrine.IsOpenForPlayer());
    // A project counts as work on its application even without a team; only the application
    // pointer is set here.
    player.application.push_back(std::make_unique<CTechnologyProject>());
    player.application.back()->application = &rival;
    EXPECT_FALSE(doctrine.IsOpenForPlayer());
    player.application.back()->application = &doctrine;  // its own project does not count
    EXPECT_TRUE(doctrine.IsOpenForPlayer());
    player.techapps.AddTail(follower.GetID());
    EXPECT_FALSE(doctrine.IsOpenForPlayer());
    // Another area never opens.
    CTechnologyApp& plain = m_world.AddApplication("id = 704");
    player.techapps.AddTail(plain.GetID());
    EXPECT_FALSE(plain.IsOpenForPlayer());
    player.application.clear();
    g_player = previous;
}

// The texts are stored after the applications were read and still show, so they are looked up when
// the lines are built. An application without effects gives an empty text, and each command's line
// ends with a line break.
TEST_F(TechnologyTest, DescribeEffectsGivesOneLinePerCommand) {
    CTechnologyApp& none = m_world.AddApplication("id = 801");
    EXPECT_STREQ(none.DescribeEffects(), "");
    CTechnologyApp& two = m_world.AddApplication(
        "id = 802 effects = { command = { type = soft_attack which = infantry value = 1 }"
        " command = { type = new_model which = armor value = 2 } }");
    g_text.Store("SNAME_INFANTRY", "Inf");
    g_text.Store("SNAME_ARMOR", "Arm");
    g_text.Store("EE_SOFT_ATTACK", "soft attack");
    g_text.Store("EE_NOW", "now");
    g_text.Store("EE_NEW_MODEL", "new model");
    // Without a player there is no model name to show.
    EXPECT_STREQ(two.DescribeEffects(), "Inf: soft attack +1 now\nArm new model: \n");
}

TEST_F(TechnologyTest, TheSampleWorldsTechnologyFilesLoad) {
    m_folder.CopyData("db");
    // Infantry models for the files to date.
    for (int i = 0; i < 3; ++i)
        g_global->divisionModels[0].push_back(std::make_unique<CLandDivisionTemplate>());
    // Loading dates the models, so they have to be there beforehand; a new_model command for a
    // missing model would change nothing.
    LoadTechnologies();
    EXPECT_EQ(m_folder.Read("Error.txt"), "");
    // The log holds its header line and nothing else, so the files were read without a parsing
    // error.
    EXPECT_EQ(m_folder.Read("ParsingErrors.csv"), "File\tLine\tMessage\tExpression\n");
    for (int type = 0; type < kResearchTypeCount; ++type)
        EXPECT_STRNE(ResearchTypeText(type), CText::kMissingText) << type;
    for (int area = 0; area < kTechnologyAreaCount; ++area) {
        SCOPED_TRACE(area);
        const CTechnology& technology = *g_technologies[static_cast<size_t>(area)];
        EXPECT_EQ(technology.area, area);
        EXPECT_FALSE(technology.applications.empty());
        for (const auto& app : technology.applications) {
            SCOPED_TRACE(app->GetName());
            EXPECT_EQ(app->area, area);
            EXPECT_NE(app->shortName, CText::kMissingText);
            EXPECT_GT(app->GetComponentCount(), 0);
            for (int i = 0; i < app->GetComponentCount(); ++i)
                EXPECT_LT(app->GetComponent(i)->researchType, kResearchTypeNone);
            // Checked after all areas are loaded, as a requirement is only an identity and its
            // application may stand in another area.
            for (const CVQID& need : app->required) EXPECT_NE(FindTechnologyApp(need), nullptr);
            for (const CVQID& need : app->orRequired) EXPECT_NE(FindTechnologyApp(need), nullptr);
        }
    }
    EXPECT_STREQ(g_technologies[0]->GetName(), "Infantry");
    // With the research values of "db\\misc.txt", the first infantry application (two years
    // behind its time) takes months, not days or years.
    CScriptReader misc;
    misc.Open("db\\misc.txt");
    ASSERT_EQ(misc.ReadAssignment(), 1);
    // Skips the blocks before "research". The ASSERT in the loop ends the test when the file runs
    // out without such a block; otherwise the loop would have no end.
    while (std::string(misc.GetKey().GetText()) != "research") {
        misc.SkipBlock();
        ASSERT_EQ(misc.ReadAssignment(), 1);
    }
    // Filled with -1 so that a short list shows: if fewer than eleven values were read, the last
    // one would still be -1.
    std::fill(std::begin(g_global->miscResearch), std::end(g_global->miscResearch), -1.0f);
    misc.ReadFloatArray(g_global->miscResearch, 11);
    EXPECT_NE(g_global->miscResearch[10], -1.0f);  // all eleven given
    CTechnologyTeam team;
    team.m_skill = 5;
    const int days =
        CTechnologyProject::EstimateDays(m_world.country.get(), FindTechnologyApp(CVQID(17, 101)), &team);
    EXPECT_GT(days, 30);
    EXPECT_LT(days, 720);
    // The improved infantry brings the infantry's third model.
    EXPECT_EQ(g_global->divisionModels[0][2]->year, 1939);
    // Unloading empties the areas but keeps the area objects. The lookup by identity must forget
    // the applications as well, or it would give out pointers to objects that are gone.
    UnloadTechnologies();
    for (const auto& technology : g_technologies) EXPECT_TRUE(technology->applications.empty());
    EXPECT_EQ(FindTechnologyApp(CVQID(17, 101)), nullptr);
}

}  // namespace

// The "globaldata" block: read, written and read again; rule switches, treaties, alliances,
// losses, the weather section and the pools a scenario fills from the tables.
#include "RulesTestSupport.h"

#include "core/Identity.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/Minister.h"
#include "country/diplomacy/Treaty.h"
#include "military/Unit.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptWriter.h"
#include "rules/Global.h"
#include "rules/TechnologyTeam.h"
#include "scripted/Flags.h"
#include "world/Weather.h"

namespace {

// Both directions use this keyword number: ReadText demands it of the key the reader finds, and
// WriteText hands it to the writer as the key of the block.
constexpr int32_t kGlobalDataKeyword = 260;

// The entries are picked to exercise the round trip: flags in mixed case and out of order, two
// kinds of treaty, a fractional loss figure and a weather pattern. The last key, dormant_leaders,
// is one that the writer leaves out.
const char* const kSampleGlobalData = R"(globaldata = {
  startdate = { year = 1940 month = june day = 15 hour = 6 }
  enddate = { year = 1948 month = december day = 30 hour = 23 }
  rules = { production = yes diplomacy = no technology = yes convoy = yes intelligence = no }
  desc = "fantasy"
  treaty = { id = { type = 4712 id = 5 } type = trade country = GER country = ITA
             startdate = { year = 1939 } expirydate = { year = 1950 } oil = -10.5 money = 5
             efficiency = 0.7 cancel = no }
  treaty = { id = { type = 4712 id = 6 } type = non_aggression country = GER country = SOV
             startdate = { year = 1939 month = august day = 23 } expirydate = { year = 1949 } }
  weather = { static = yes pattern = { id = { type = 4712 id = 7 } provinces = { 3 4 5 } centre = 4
              speed = 2 special = yes heading = southwest } }
  flags = { beta = 3 Alpha = yes gamma = no }
  combatlosses = { country = GER data = { 1 2 3.5 } }
  dormant_leaders = yes
}
)";

// The tests pass script text through the rules object's reader, then check its fields or write the
// block out again and compare the text. Part of what a read produces lives outside the object, in
// g_weatherPatterns, g_leaders, g_fantasyScenario and the identity generator. A test that reads
// twice must therefore clear what it counts, and TearDown resets these globals for the next test.
class GlobalDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        m_savedNextId = g_nextDynamicId;
        // A fixed starting point makes generated identities predictable: the treaty test below
        // expects 101 for a treaty that brings none.
        g_nextDynamicId.Set(kIdTypeFirstDynamic, 100);
        m_global = MakeGlobal();
    }
    void TearDown() override {
        // The rules object goes first, while the globals its reading filled are still there, and
        // the generator is restored last.
        m_global.reset();
        g_weatherPatterns.clear();
        g_fantasyScenario = false;
        g_leaders.clear();
        g_nextDynamicId = m_savedNextId;
    }

    // Each rules object gets its own scenario header, because the pool test sets the saved flag
    // there before it reads.
    static std::unique_ptr<CVQGlobal> MakeGlobal() {
        auto global = std::make_unique<CVQGlobal>();
        global->scenarioInformation = std::make_unique<CVQScenarioInformation>();
        return global;
    }

    // Reads the top-level "globaldata = {" and the block through the rules object.
    static void ReadText(CVQGlobal& global, const std::string& text) {
        CScriptReader reader;
        reader.OpenText(text, "scenario.eug");
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // an object that has read nothing.
        ASSERT_EQ(reader.ReadAssignment(), 1);
        ASSERT_EQ(reader.GetKey().GetId(), kGlobalDataKeyword);
        EXPECT_EQ(global.Read(&reader), 0);
    }

    std::string WriteText(CVQGlobal& global) {
        {
            // The inner scope ends the writer's life before the file is read back, and the result
            // of Close is checked so that a failed write is noticed here.
            CScriptWriter writer;
            EXPECT_TRUE(writer.Open("saved.eug"));
            writer.WriteTopLevelObject(kGlobalDataKeyword, global.ToScript());
            EXPECT_TRUE(writer.Close());
        }
        return m_folder.Read("saved.eug");
    }

    CRulesFolder m_folder;
    std::unique_ptr<CVQGlobal> m_global;
    CVQID m_savedNextId;
};

TEST_F(GlobalDataTest, WrittenBlockReadsBackToTheSameText) {
    ReadText(*m_global, kSampleGlobalData);
    const std::string first = WriteText(*m_global);
    // A new object alone is not enough for a clean second read. The patterns are held in a global
    // list, and without clearing it the count checked below could not be relied on to be 1.
    m_global = MakeGlobal();
    g_weatherPatterns.clear();
    ReadText(*m_global, first);
    const std::string second = WriteText(*m_global);
    // The two written texts are compared with each other and not with the sample, because the
    // writer uses its own order and adds records the sample lacks.
    EXPECT_EQ(first, second);

    EXPECT_TRUE(g_fantasyScenario);
    EXPECT_TRUE(m_global->dormantLeaders == false) << "not written, so a saved game reads it as no";
    EXPECT_FALSE(m_global->ruleDiplomacy);
    EXPECT_FALSE(m_global->ruleIntelligence);
    EXPECT_TRUE(m_global->ruleProduction);
    EXPECT_EQ(m_global->treaties.GetCount(), 2);
    const CVQTreaty* trade = m_global->treaties.GetHead();
    EXPECT_EQ(trade->m_country1, CountryIdFromTag("GER"));
    EXPECT_EQ(trade->m_country2, CountryIdFromTag("ITA"));
    // The named goods land at fixed places in the amounts: oil at index 0 and money at index 4.
    EXPECT_FLOAT_EQ(trade->m_amounts[0], -10.5f);
    EXPECT_FLOAT_EQ(trade->m_amounts[4], 5.0f);
    EXPECT_FLOAT_EQ(trade->m_efficiency, 0.7f);
    EXPECT_EQ(m_global->treaties.RBegin().Get()->m_type, CVQTreaty::kNonAggression);
    ASSERT_EQ(g_weatherPatterns.size(), 1u);
    const CWeatherPattern& pattern = *g_weatherPatterns.front();
    EXPECT_EQ(pattern.provinces, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(pattern.centre, 4);
    EXPECT_EQ(pattern.speed, 2);
    EXPECT_TRUE(pattern.special);
    // The heading is given as a word and kept as a number; southwest is 5.
    EXPECT_EQ(pattern.heading, 5);
    EXPECT_TRUE(m_global->weatherStatic);
    // Flags are found whatever the case of the name: the script has Alpha and beta, and the
    // lookups ask for alpha and BETA. A value of yes counts as 1.
    EXPECT_EQ(m_global->flags->GetValue("alpha"), 1);
    EXPECT_EQ(m_global->flags->GetValue("BETA"), 3);
    // The first index selects the kind of loss, and combatlosses is 1. The third number of the
    // data block sits at index 2.
    EXPECT_FLOAT_EQ(m_global->losses[1][CountryIdFromTag("GER")][2], 3.5f);
    // Flags are written in the order of their lower-cased names; every loss record is written.
    EXPECT_LT(first.find("Alpha"), first.find("beta"));
    EXPECT_LT(first.find("beta"), first.find("gamma"));
    size_t lossBlocks = 0;
    for (size_t at = first.find("losses"); at != std::string::npos; at = first.find("losses", at + 1))
        ++lossBlocks;
    // Four kinds of loss for 444 countries make 1776 blocks, although the sample gave figures for
    // only one country. The search counts the ending that the loss keywords share.
    EXPECT_EQ(lossBlocks, 4u * 444u);
}

// The ships sunk so far stay on the game's list when it is saved and loaded.
TEST_F(GlobalDataTest, SunkShipsAreWrittenAndReadBack) {
    // Ships are sunk in play: only a saved game holds them.
    CVQScenarioInformation* header = g_scenarioInformation;
    CVQScenarioInformation saved;
    saved.saved = true;
    // The global header is swapped for one marked as saved, which makes the reader accept the sunk
    // ships. It points to a local object, so the old header has to be put back before the test
    // returns.
    g_scenarioInformation = &saved;
    ReadText(*m_global, R"(globaldata = { sunk = { id = { type = 4712 id = 9 } name = "Hood" strength = 0 } })");
    ASSERT_EQ(m_global->sunkShips.GetCount(), 1);
    const CDivision* ship = m_global->sunkShips.GetHead();
    EXPECT_EQ(ship->GetID(), CVQID(4712, 9));
    // The block does not say what class the unit is; ships on this list are read as naval units.
    EXPECT_EQ(ship->GetClassKind(), kUnitNaval);
    EXPECT_STREQ(ship->GetName(), "Hood");
    const std::string first = WriteText(*m_global);
    EXPECT_NE(first.find("sunk"), std::string::npos);

    m_global = MakeGlobal();
    g_weatherPatterns.clear();
    ReadText(*m_global, first);
    ASSERT_EQ(m_global->sunkShips.GetCount(), 1);
    EXPECT_EQ(m_global->sunkShips.GetHead()->GetID(), CVQID(4712, 9));
    // A third writing, made from the object that was read back, must match the first, so nothing
    // about the ship is lost or added on the way.
    EXPECT_EQ(WriteText(*m_global), first);
    g_scenarioInformation = header;
}

TEST_F(GlobalDataTest, SavedStartDateSetsTheClock) {
    // The clock starts in 1936, so the year 1940 seen afterwards can only have come from the
    // block.
    CFixedClock clock(CGameDate(0, 0, 0, 1936));
    ReadText(*m_global, "globaldata = { startdate = { year = 1940 month = 6 day = 14 } }");
    EXPECT_EQ(g_gameClock->GetDate().GetYear(), 1940);
    EXPECT_EQ(g_gameClock->GetDate().GetMonth(), 6);
    const std::string text = WriteText(*m_global);
    EXPECT_NE(text.find("year = 1940"), std::string::npos) << text;
}

TEST_F(GlobalDataTest, RuleSwitchesStartOnAndOnlyTheGivenOnesChange) {
    struct Case {
        const char* block;
        bool production, diplomacy, technology, convoy, intelligence;
    };
    const Case cases[] = {
        {"globaldata = { }", true, true, true, true, true},
        {"globaldata = { rules = { convoy = no } }", true, true, true, false, true},
        {"globaldata = { rules = { production = no technology = maybe unknown = no } }", false, true, false,
         true, true},
    };
    for (const Case& c : cases) {
        // All five switches are turned off by hand first. Otherwise the reset could do nothing and
        // the cases that expect true might still pass.
        m_global->ruleProduction = m_global->ruleDiplomacy = m_global->ruleTechnology = false;
        m_global->ruleConvoy = m_global->ruleIntelligence = false;
        m_global->ResetRuleSwitches();
        // The read changes only the switches it names. In the third case the value maybe turns
        // technology off just as no would, and the key unknown is passed over without ending the
        // read.
        ReadText(*m_global, c.block);
        EXPECT_EQ(m_global->ruleProduction, c.production) << c.block;
        EXPECT_EQ(m_global->ruleDiplomacy, c.diplomacy) << c.block;
        EXPECT_EQ(m_global->ruleTechnology, c.technology) << c.block;
        EXPECT_EQ(m_global->ruleConvoy, c.convoy) << c.block;
        EXPECT_EQ(m_global->ruleIntelligence, c.intelligence) << c.block;
    }
}

TEST_F(GlobalDataTest, TreatyStartingAfterTheFileDateIsDroppedAndItsIdentityFreed) {
    // The file date is day 0. Treaty 50 starts on day 1 and is dropped, treaty 51 starts on day 0
    // itself and stays, and the peace treaty without a start date stays too, which leaves two.
    ReadText(*m_global, R"(globaldata = {
      startdate = { year = 1940 month = 0 day = 0 }
      treaty = { id = { type = 4712 id = 50 } type = trade country = GER country = ITA
                 startdate = { year = 1940 month = 0 day = 1 } }
      treaty = { id = { type = 4712 id = 51 } type = trade country = GER country = ITA
                 startdate = { year = 1940 month = 0 day = 0 } }
      treaty = { type = peace country = GER country = ITA country = FRA } })");
    ASSERT_EQ(m_global->treaties.GetCount(), 2);
    // The script writes the type as 4712 and the check uses kIdTypeFirstDynamic, so the two must
    // remain the same number.
    EXPECT_EQ(m_global->treaties.GetHead()->GetID(), CVQID(kIdTypeFirstDynamic, 51));
    // Dropping the treaty must also take it out of the identity table, or the lookup would return
    // an object that is not on the list.
    EXPECT_EQ(LookupDynamicObject(CVQID(kIdTypeFirstDynamic, 50)), nullptr);
    // A treaty without an identity takes the generator's next one; a third country replaces the
    // second.
    const CVQTreaty* peace = m_global->treaties.RBegin().Get();
    EXPECT_EQ(peace->GetID(), CVQID(kIdTypeFirstDynamic, 101));
    // The word peace has no treaty type of its own here and is read as kOther.
    EXPECT_EQ(peace->m_type, CVQTreaty::kOther);
    EXPECT_EQ(peace->m_country2, CountryIdFromTag("FRA"));
}

TEST_F(GlobalDataTest, RepeatedFixedAllianceBlockIsListedOnce) {
    // Both alliances are locals owned by the test. They are taken off the list at the end, before
    // TearDown destroys the rules object, so that it never holds pointers to objects that have
    // gone.
    CVQAlliance axis;
    CVQAlliance allies;
    m_global->axis = &axis;
    m_global->allies = &allies;
    ReadText(*m_global, "globaldata = { axis = { } allies = { } axis = { name = Axis } }");
    // Three blocks name two alliances. The second axis block is read into the same object and must
    // not list it again or change the order.
    EXPECT_EQ(m_global->alliances.GetCount(), 2);
    EXPECT_EQ(m_global->alliances.GetHead(), &axis);
    EXPECT_EQ(m_global->alliances.RBegin().Get(), &allies);
    m_global->alliances.RemoveAll();
}

TEST_F(GlobalDataTest, LossRecordsKeepTheirSizeAndDefaultToCountryZero) {
    const int ger = CountryIdFromTag("GER");
    std::string numbers;
    for (int i = 1; i <= 40; ++i) numbers += std::to_string(i) + " ";
    // This marks the first figure of the next country's record. Forty numbers are given, more than
    // a record holds, and any that ran past its end would be caught here.
    m_global->losses[2][ger + 1][0] = -7.0f;
    ReadText(*m_global, "globaldata = { attritionlosses = { country = GER data = { " + numbers +
                            "} } disbandlosses = { data = { 4 , 5 } other = 1 } }");
    EXPECT_FLOAT_EQ(m_global->losses[2][ger][0], 1.0f);
    // Index 31 holds the 32nd number, the last one this test looks for in the record.
    EXPECT_FLOAT_EQ(m_global->losses[2][ger][31], 32.0f);
    EXPECT_FLOAT_EQ(m_global->losses[2][ger + 1][0], -7.0f);
    // A block without a country goes to country 0. The comma between the figures is not taken as a
    // value, so 5 follows 4 directly, and the key other is ignored.
    EXPECT_FLOAT_EQ(m_global->losses[3][0][0], 4.0f);
    EXPECT_FLOAT_EQ(m_global->losses[3][0][1], 5.0f);
}

TEST_F(GlobalDataTest, PatternProvincesOutsideTheMapAreDroppedWithAReport) {
    // The generator is noted before the read, to show later that reading patterns without
    // identities does not move it.
    const CVQID generator = g_nextDynamicId;
    ReadText(*m_global,
             "globaldata = { weather = { pattern = { provinces = { 0 12 10000 -3 } centre = 10000 } "
             "pattern = { centre = 0 } } }");
    ASSERT_EQ(g_weatherPatterns.size(), 2u);
    // Of 0, 12, 10000 and -3 only 12 is a usable province. The centre 10000 is likewise out of
    // range and falls back to 0.
    EXPECT_EQ(g_weatherPatterns[0]->provinces, std::vector<int>{12});
    EXPECT_EQ(g_weatherPatterns[0]->centre, 0);
    // Without a saved identity it takes none: the generator stays where the save left it.
    EXPECT_TRUE(g_weatherPatterns[0]->GetID().IsNull());
    EXPECT_EQ(g_nextDynamicId, generator);
    const std::string report = m_folder.Read("ParsingErrors.csv");
    EXPECT_NE(report.find("10000"), std::string::npos) << report;
    EXPECT_NE(report.find("-3"), std::string::npos) << report;
}

TEST_F(GlobalDataTest, FileEndingInsideABlockEndsTheReadWithAReport) {
    struct Cut {
        const char* text;
        const char* block;  // the innermost block that reports the end
    };
    // Only the weather block and its pattern are expected to report under their own names. An end
    // inside rules, losses, flags, a treaty or a date is put down to globaldata.
    const Cut cuts[] = {
        {"globaldata = { rules = { convoy = no ", "globaldata"},
        {"globaldata = { weather = { static = yes ", "weather"},
        {"globaldata = { weather = { pattern = { provinces = { 1 2 ", "pattern"},
        {"globaldata = { combatlosses = { country = GER data = { 1 2 ", "globaldata"},
        {"globaldata = { flags = { a = 1 ", "globaldata"},
        {"globaldata = { treaty = { type = trade startdate = { year = 1930 ", "globaldata"},
        {"globaldata = { startdate = { year = 1930 } ", "globaldata"},
    };
    for (const Cut& cut : cuts) {
        // The report grows from one cut to the next, so the search below starts at its old length
        // and sees only what this cut added.
        const std::string before = m_folder.Read("ParsingErrors.csv");
        const std::string failure = FailureOf([&] { ReadText(*m_global, cut.text); });
        // An empty text means that the read ended without a fatal error; a file cut short is
        // reported but does not stop the program.
        EXPECT_EQ(failure, "") << cut.text;
        const std::string after = m_folder.Read("ParsingErrors.csv");
        EXPECT_NE(after.find(cut.block, before.size()), std::string::npos) << cut.text << "\n" << after;
    }
}

TEST_F(GlobalDataTest, BadKeysAreFatal) {
    struct Case {
        const char* text;
        const char* message;
    };
    // An unknown key is fatal at each level tried here, from the block itself down to a weather
    // pattern, and so is a treaty that is not a block. Each level has its own message.
    const Case cases[] = {
        {"globaldata = { bogus = 1 }", "Globals : Unexpected field"},
        {"globaldata = { treaty = 3 }", "No Left Curly"},
        {"globaldata = { weather = { rain = yes } }", "unknown lhs in scenario file (weather )"},
        {"globaldata = { weather = { pattern = { wind = 3 } } }",
         "unknown lhs in scenario file (weather pattern)"},
        {"globaldata = { treaty = { colour = red } }", "Illegal thingie"},
    };
    for (const Case& c : cases) {
        const std::string failure = FailureOf([&] { ReadText(*m_global, c.text); });
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.text << ": " << failure;
    }
}

TEST_F(GlobalDataTest, ScenarioFillsEmptyPoolsFromTablesAndSavedGameDoesNot) {
    // Each of the three tables has a heading and a single row, so a filled pool counts exactly 1.
    m_folder.Write("db/leaders/ger.csv", "Name;Id;Country\nGuderian;9001;GER;;;;;;;;;3;;;0;pic;36;50\n");
    m_folder.Write("db/ministers/ger.csv",
                   "GER;Ruling Cabinet - Start\n9002;Head of State;Someone;36;FA;none;High;\n");
    m_folder.Write("db/tech/teams/ger.csv", "GER;header\n9003;Team;pic;5;36;45;artillery\n");
    for (bool saved : {false, true}) {
        // A new object for each pass keeps the pools filled by the unsaved pass out of the counts
        // of the saved one. The flag has to be set before reading, because the read decides
        // whether the tables are used.
        m_global = MakeGlobal();
        m_global->scenarioInformation->saved = saved;
        ReadText(*m_global, "globaldata = { }");
        EXPECT_EQ(m_global->leaderPool.GetCount(), saved ? 0 : 1);
        EXPECT_EQ(m_global->ministerPool.GetCount(), saved ? 0 : 1);
        EXPECT_EQ(m_global->techTeamPool.GetCount(), saved ? 0 : 1);
        g_leaders.clear();
    }
}

}  // namespace

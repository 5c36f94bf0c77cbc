// The pools of leaders, ministers and tech teams read from fixture tables, and their hand-out
// and return.
#include "RulesTestSupport.h"

#include "core/ModFolder.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/politics/Minister.h"
#include "military/Unit.h"
#include "platform/MessageBox.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"

namespace {

// Runs the loaders of CVQGlobal on small tables written into a work folder, then checks the pools
// and what happens when their entries are handed to countries or returned. Each test writes its
// files first, calls a loader on m_global, and reads the pools through Items. The tests share
// process-wide state: g_leaders, g_countries and the message box policy. SetUp therefore installs
// the scripted policy and a new rules object, and TearDown puts the policy back and empties what
// the tests filled.
class PoolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        m_global = std::make_unique<CVQGlobal>();
        m_previousPolicy = SetMessageBoxPolicy(&m_boxes);
    }
    void TearDown() override {
        // The previous policy goes back in before the fixture's members are destroyed, since the
        // installed one points to m_boxes.
        SetMessageBoxPolicy(m_previousPolicy);
        // The rules object goes first because its leader pool holds plain pointers to leaders that
        // g_leaders owns.
        m_global.reset();
        g_leaders.clear();
        // Only the slots filled by MakeCountry are deleted and set back to null, so no later test
        // finds a stale country.
        for (int id : m_countryIds) {
            delete g_countries[id];
            g_countries[id] = nullptr;
        }
    }

    // Puts a new country into the global slot of its tag and remembers the id, so that TearDown
    // deletes it. Use each tag once per test, because the slot is filled without looking at what
    // it holds.
    CVQCountry& MakeCountry(const char* tag) {
        const int id = CountryIdFromTag(tag);
        g_countries[id] = new CVQCountry();
        g_countries[id]->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(id)));
        m_countryIds.push_back(id);
        return *g_countries[id];
    }
    // Copies the pointers of a list in list order, so that tests can index and compare them. The
    // objects stay with their owner. Next returns the current entry and moves on, which is why the
    // loop has no step of its own.
    template <class T>
    static std::vector<T*> Items(const CList<T*>& list) {
        std::vector<T*> items;
        for (auto it = list.Begin(); it.IsValid();) items.push_back(it.Next().Get());
        return items;
    }

    CRulesFolder m_folder;
    std::unique_ptr<CVQGlobal> m_global;
    CScriptedMessageBoxPolicy m_boxes;
    IMessageBoxPolicy* m_previousPolicy = nullptr;
    // Ids of the countries this test created, in order of creation; TearDown works from this list.
    std::vector<int> m_countryIds;
};

TEST_F(PoolsTest, TechTeamRowsAreLimitedAndKeepFiveResearchTypes) {
    m_folder.Write("db/tech/teams/ger.csv",
                   "GER;Name;Picture;Skill;Start;End;Types\n"
                   "11;Alpha;alpha;12;38;1950;artillery;;rocketry;bogus;training;chemistry;piloting;\n"
                   "#;comment\n"
                   ";empty\n"
                   "12;Beta;" +
                       std::string(64, 'p') + ";0.5;40;44\n");
    m_global->LoadAllTechTeams();
    const auto teams = Items(m_global->techTeamPool);
    ASSERT_EQ(teams.size(), 2u);
    const CTechnologyTeam& alpha = *teams[0];
    EXPECT_STREQ(alpha.GetName(), "Alpha");
    EXPECT_EQ(alpha.GetID(), CVQID(10, 11));
    EXPECT_EQ(alpha.m_country, CountryIdFromTag("GER"));
    EXPECT_FLOAT_EQ(alpha.m_skill, 10.0f);
    EXPECT_EQ(alpha.m_startYear, 1938);
    EXPECT_EQ(alpha.m_endYear, 1950);
    EXPECT_EQ(alpha.GetPicture(), "alpha");
    // "bogus" is one of the five that are looked at; "piloting" is the sixth.
    std::vector<int> types;
    // The empty field after artillery does not use up one of the five places: artillery, rocketry,
    // bogus, training and chemistry fill them. As bogus matches no type, four flags remain.
    for (int t = 0; t < kResearchTypeCount; ++t)
        if (alpha.m_researchTypes[static_cast<size_t>(t)]) types.push_back(t);
    EXPECT_EQ(types, (std::vector<int>{0, 3, 4, 6}));
    EXPECT_FLOAT_EQ(teams[1]->m_skill, 1.0f);
    EXPECT_EQ(teams[1]->GetPicture(), "");
    // Loading must leave the flag unset, because ReturnTechTeam keeps a team only when it is set.
    EXPECT_FALSE(alpha.m_changed);
}

// A row with id 0 starts a new section, and the section decides whether the rows below it are
// read. The start cabinet gives cabinet 0 and the replacements give cabinet 8, while rows 201 and
// 202 stand in sections that are passed over. The Italian file opens with an unknown section, so
// its minister 401 is not read either.
TEST_F(PoolsTest, MinisterSectionsDecideWhichRowsAreRead) {
    const std::vector<CMinisterPersonality> previous = g_personalities;
    g_personalities.clear();
    // The table is filled before loading, so that rows can be matched to it. The "none" record is
    // the one expected for a personality that is not found.
    g_personalities.push_back(CMinisterPersonality{});
    g_personalities.back().personalityString = "none";
    g_personalities.push_back(CMinisterPersonality{});
    g_personalities.back().personalityString = "Iron Fist";
    m_folder.Write("db/ministers/ger.csv",
                   "GER;Ruling Cabinet - Start;x\n"
                   "101;Head of State;Adolf;33;NS;iron fist;Undying;hos\n"
                   "102;Chief of Air;Hermann;35;FA;Unknown Trait;Whatever;air\n"
                   "0;A Cabinet - Alternative\n"
                   "201;Foreign Minister;Skipped;36;FA;none;High;x\n"
                   "0;Nonsense Cabinet\n"
                   "202;Foreign Minister;Still skipped;36;FA;none;High;x\n"
                   "0;replacements\n"
                   "301;Minister of Armament;Spare;40;FA;none;Low;x\n"
                   "302;Something Else;Other;40;FA;none;Very Low;x\n");
    m_folder.Write("db/ministers/ita.csv", "ITA;Shadow Cabinet\n401;Head of State;Never;36;FA;none;High;x\n");
    // The result is 0 even though the tables hold errors; those are only reported in Error.txt.
    EXPECT_EQ(m_global->LoadAllMinisters(), 0);
    const auto ministers = Items(m_global->ministerPool);
    ASSERT_EQ(ministers.size(), 4u);
    struct Case {
        int id, position, year, loyalty, cabinet;
        const char* personality;
    };
    // Row 101 finds "Iron Fist" from "iron fist", so case does not matter. In row 102 the unknown
    // loyalty gives 0, the same value as "Very Low" in row 302. The unknown title of row 302 gives
    // position 10, one past the last real post.
    const Case cases[] = {
        {101, 0, 1933, 4, 0, "Iron Fist"},
        {102, 9, 1935, 0, 0, "none"},
        {301, 3, 1940, 1, 8, "none"},
        {302, 10, 1940, 0, 8, "none"},
    };
    for (size_t i = 0; i < 4; ++i) {
        const CMinister& minister = *ministers[i];
        EXPECT_EQ(minister.GetID(), CVQID(9, cases[i].id));
        EXPECT_EQ(minister.position, cases[i].position) << cases[i].id;
        EXPECT_EQ(minister.year, cases[i].year) << cases[i].id;
        EXPECT_EQ(minister.loyalty, cases[i].loyalty) << cases[i].id;
        EXPECT_EQ(minister.cabinet, std::vector<int>{cases[i].cabinet}) << cases[i].id;
        ASSERT_NE(minister.personality, nullptr);
        EXPECT_EQ(minister.personality->personalityString, cases[i].personality);
    }
    const std::string errors = m_folder.Read("Error.txt");
    EXPECT_NE(errors.find("Unknown minister loyalty: Whatever"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Ministerfile corrupt"), std::string::npos) << errors;
    g_personalities = previous;
}

// A minister already in the pool is matched by id and updated in place, not added again. The name
// held in the object wins over the table, while position goes from 2 to 0 and year becomes 1933.
TEST_F(PoolsTest, MinisterReadAgainKeepsNameButTakesPositionAndYear) {
    m_folder.Write("db/ministers/ger.csv",
                   "GER;Ruling Cabinet - Start\n101;Head of State;Table Name;33;FA;none;High;x\n");
    auto* saved = new CMinister;
    saved->SetID(CVQID(9, 101));
    saved->SetName("Saved Name");
    saved->position = 2;
    saved->cabinet = {0};
    m_global->ministerPool.AddTail(saved);
    m_global->LoadMinistersForTag(CountryIdFromTag("GER"));
    EXPECT_EQ(m_global->ministerPool.GetCount(), 1);
    EXPECT_STREQ(saved->GetName(), "Saved Name");
    EXPECT_EQ(saved->position, 0);
    EXPECT_EQ(saved->year, 1933);
    // The row names cabinet 0 again, and the list must not gain a second 0.
    EXPECT_EQ(saved->cabinet, std::vector<int>{0});
}

// Reading for one country ends at the first row of another, so Fourth is not loaded although it
// belongs to GER. A table must therefore keep the rows of a country together.
TEST_F(PoolsTest, LeaderFileForOneCountryStopsAtAnotherCountrysRow) {
    m_folder.Write("db/leaders/mixed.csv",
                   "Name;Id;Country;R1;R2;R3;R4;x;Max;Traits;Skill;Exp;Loyalty;Category;Picture;Start;End\n"
                   "First;501;GER;36;39;40;0;;6;3;4;10;2;1;first;36;45\n"
                   "Second;502;GER;36;39;40;0;;6;3;12;-5;2;7;second;36;45\n"
                   "Third;503;ITA;36;39;40;0;;6;3;4;10;2;1;third;36;45\n"
                   "Fourth;504;GER;36;39;40;0;;6;3;4;10;2;1;fourth;36;45\n");
    m_global->LoadLeadersForTag(CountryIdFromTag("GER"));
    const auto leaders = Items(m_global->leaderPool);
    ASSERT_EQ(leaders.size(), 2u);
    const CVQLeader& first = *leaders[0];
    EXPECT_EQ(first.m_name, "First");
    EXPECT_EQ(first.GetID(), CVQID(kIdTypeLeader, 501));
    EXPECT_EQ(first.m_skill, 4);
    // The experience field is not taken over as it stands: 10 with skill 4 gives 80, and below -5
    // with skill 10 gives 600.
    EXPECT_EQ(first.m_experience, 80);
    EXPECT_EQ(first.m_category, 1);
    // The fourth rank year is 0 in the row and is counted from 1900 like the others.
    EXPECT_EQ(first.m_rankYears, (std::array<int, 4>{1936, 1939, 1940, 1900}));
    EXPECT_EQ(first.m_picture, "gfx\\interface\\pics\\first.bmp");
    // A pooled leader has no country object yet; CleanLeaderPool sets it on hand-out.
    EXPECT_EQ(first.m_country, nullptr);
    // Skill 12 is cut to 10, and the category 7 falls back to 0.
    EXPECT_EQ(leaders[1]->m_skill, 10);
    EXPECT_EQ(leaders[1]->m_experience, 600);
    EXPECT_EQ(leaders[1]->m_category, 0);
    // The pool refers to the leaders; the leader list owns them.
    EXPECT_EQ(g_leaders.size(), 2u);
}

// Leader ids must be unique across all files. Ok skips the repeated row and reads on, so Two and
// Three still load from b.csv. Cancel at the repeat in c.csv ends that file before Four.
TEST_F(PoolsTest, RepeatedLeaderIdAsksAndCancelStopsTheFile) {
    const std::string header = "Name;Id;Country\n";
    m_folder.Write("db/leaders/a.csv", header + "One;601;GER\n");
    m_folder.Write("db/leaders/b.csv", header + "Again;601;GER\nTwo;602;GER\nThree;603;GER\n");
    m_folder.Write("db/leaders/c.csv", header + "Again;601;GER\nFour;604;GER\n");
    m_boxes.QueueAnswer(EMessageBoxResult::Ok);
    m_boxes.QueueAnswer(EMessageBoxResult::Cancel);
    m_global->LoadAllLeaders();
    std::vector<std::string> names;
    for (CVQLeader* leader : Items(m_global->leaderPool)) names.push_back(leader->m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Two", "Three"}));
    ASSERT_EQ(m_boxes.GetShown().size(), 2u);
    EXPECT_EQ(m_boxes.GetShown()[0].title, "Fatal error!");
    EXPECT_NE(m_boxes.GetShown()[0].text.find("Leader ID already used: file:db\\leaders\\b.csv line:1"),
              std::string::npos)
        << m_boxes.GetShown()[0].text;
}

// Team 2 stands in both files, so its country shows which file was read first. The German file
// must win each time, whatever the order of writing or the case of the names.
TEST_F(PoolsTest, FilesGiveTheSamePoolsWhateverTheirOrderOrCase) {
    // Each load has its own folder and rules object, and returns plain numbers that can be
    // compared after both are gone.
    auto load = [&](const std::vector<std::pair<std::string, std::string>>& files) {
        CRulesFolder folder;
        for (const auto& [name, text] : files) folder.Write(name, text);
        auto global = std::make_unique<CVQGlobal>();
        global->LoadAllTechTeams();
        std::vector<std::pair<int, int>> pool;
        for (CTechnologyTeam* team : Items(global->techTeamPool))
            pool.emplace_back(team->GetID().id, team->m_country);
        return pool;
    };
    const std::string ger = "GER;h\n1;A;a;5;36;40\n2;B;b;5;36;40\n";
    const std::string ita = "ITA;h\n2;C;c;5;36;40\n3;D;d;5;36;40\n";
    const auto forward = load({{"db/tech/teams/Germany.csv", ger}, {"db/tech/teams/italy.csv", ita}});
    const auto backward = load({{"db/tech/teams/italy.csv", ita}, {"db/tech/teams/germany.CSV", ger}});
    // A case-sensitive sort would put ITALY.csv before germany.csv and give team 2 to Italy.
    const auto upper = load({{"db/tech/teams/ITALY.csv", ita}, {"db/tech/teams/germany.csv", ger}});
    const int gerId = CountryIdFromTag("GER");
    const int itaId = CountryIdFromTag("ITA");
    EXPECT_EQ(forward, (std::vector<std::pair<int, int>>{{1, gerId}, {2, gerId}, {3, itaId}}));
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(upper, forward);
}

// The two tables use different ids, so reading both would give two teams. A single team shows that
// the mod's file replaces the plain one instead of adding to it.
TEST_F(PoolsTest, ModFolderTablesReplaceThePlainOnes) {
    m_folder.Write("db/tech/teams/ger.csv", "GER;h\n1;Plain;a;5;36;40\n");
    m_folder.Write("mymod/db/tech/teams/ger.csv", "GER;h\n2;Mod;a;5;36;40\n");
    g_modFolder = "mymod";
    m_global->LoadAllTechTeams();
    // Cleared before the first assertion, because a failed ASSERT leaves the test at once and the
    // global would keep its value for later tests.
    g_modFolder.clear();
    const auto teams = Items(m_global->techTeamPool);
    ASSERT_EQ(teams.size(), 1u);
    EXPECT_STREQ(teams[0]->GetName(), "Mod");
}

// ReturnTechTeam takes over the team: an unchanged one is deleted, as its row can be read again,
// and a changed one goes into the pool.
TEST_F(PoolsTest, ReturnedTeamIsDeletedUnlessChangedAndPooledOnce) {
    MakeCountry("GER");
    auto* plain = new CTechnologyTeam;
    plain->SetID(CVQID(10, 1));
    m_global->ReturnTechTeam(plain);  // deleted: ASan would report a leak otherwise
    EXPECT_EQ(LookupDynamicObject(CVQID(10, 1)), nullptr);
    auto* changed = new CTechnologyTeam;
    changed->m_changed = true;
    changed->m_country = CountryIdFromTag("GER");
    m_global->ReturnTechTeam(changed);
    // The second return must find the team already pooled; two entries would hand the same object
    // out twice.
    m_global->ReturnTechTeam(changed);
    EXPECT_EQ(Items(m_global->techTeamPool), std::vector<CTechnologyTeam*>{changed});
    m_global->GiveTechTeamsToCountry(CountryIdFromTag("GER"));
    EXPECT_TRUE(m_global->techTeamPool.IsEmpty());
    EXPECT_EQ(Items(g_countries[CountryIdFromTag("GER")]->tech_team), std::vector<CTechnologyTeam*>{changed});
    // The country now owns the team and deletes it with itself.
}

// Follows a leader from the file to a country and back. CleanLeaderPool empties the pool: Kept
// goes to the dormant leaders of Germany, and Lost is deleted because no Italian country exists.
TEST_F(PoolsTest, LeadersGoToExistingCountriesAndReturnWhenChanged) {
    CVQCountry& germany = MakeCountry("GER");
    m_folder.Write("db/leaders/all.csv", "Name;Id;Country\nKept;701;GER\nLost;702;ITA\n");
    m_global->LoadAllLeaders();
    ASSERT_EQ(g_leaders.size(), 2u);
    m_global->CleanLeaderPool();
    EXPECT_TRUE(m_global->leaderPool.IsEmpty());
    ASSERT_EQ(g_leaders.size(), 1u);
    CVQLeader* kept = g_leaders.front().get();
    EXPECT_EQ(kept->m_country, &germany);
    EXPECT_EQ(Items(germany.dormant_leaders), std::vector<CVQLeader*>{kept});
    // Taken out by hand so that the leader is not in the country's list and the pool at once.
    // Removing the pointer leaves the leader alive in g_leaders.
    germany.dormant_leaders.RemoveAll();
    kept->m_changed = true;
    m_global->ReturnLeader(kept);
    m_global->ReturnLeader(kept);
    EXPECT_EQ(Items(m_global->leaderPool), std::vector<CVQLeader*>{kept});
    EXPECT_EQ(kept->m_country, nullptr);
    m_global->leaderPool.RemoveAll();
    // Without the changed flag a return erases the leader from g_leaders, which deletes it. The
    // pointer must not be used after this call.
    kept->m_changed = false;
    m_global->ReturnLeader(kept);
    EXPECT_TRUE(g_leaders.empty());
}

}  // namespace

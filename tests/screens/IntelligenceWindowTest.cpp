// The intelligence window: the noise behind the spy report (levels by month, ids, teams, spies
// and alliance, wide enough for large identities), the report's key buckets and lines, the
// strict winner of the production categories, the mission rows and their roll-over costs, what
// confirming a mission sends, and the window on screen with a mission dialog open.
#include "ProductionTestSupport.h"

#include "core/TextFormat.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/economy/Development.h"
#include "country/politics/DomesticPolicy.h"
#include "engine/draw/TextFit.h"
#include "events/CommandEvents.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "rules/TechnologyTeam.h"
#include "screens/CountryList.h"
#include "screens/IntelligenceWindow.h"
#include "screens/PoliticsWindow.h"
#include "screens/SpyActions.h"

#include "ProvinceFixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// The id is part of the expected numbers: it goes into the noise base V (month 3 + id 8 + team
// ids), so another id would change the levels worked out in the tests below.
constexpr int kIntelTarget = 8;
// A bystander beside the target: it gives the player an alliance that leaves the target out,
// foreign agents that are not counted, and a second country to select.
constexpr int kIntelThird = 9;
// April: month 3.
const CGameDate kIntelToday(0, 0, 3, 1939);

// Fixture with the player's country and two foreign ones. A test sets spies, alliance, units,
// teams or production first and calls Select afterwards, which makes the window work out its
// levels, counts and rows from that state. The countries, teams and units belong to the fixture,
// while the game's tables and lists hold plain pointers to them, so the clean-up overrides have to
// unlink them.
class IntelligenceWindowTest : public CScreenWindowTest<CIntelligenceWindow, CIntelligenceWindow::kWindowNumber> {
public:
    using CScreenWindowTest::m_player;
    using CScreenWindowTest::m_window;

    void PrepareWorld() override {
        // The cost table is global, so it is copied before being overwritten; ClearWorld puts this
        // copy back for later tests.
        m_savedCosts = g_spyMissionCosts;
        // Costs by mission (entry m = 10 (m + 1)); entries 17 on give the chances.
        g_spyMissionCosts.assign(34, 0.0f);
        // Missions 0 to 16 cost 10 to 170, for example 20 for mission 1 and 40 for mission 3,
        // while entries 17 to 33 stay zero. As no two missions share a price, a roll-over that
        // reads the wrong entry shows up.
        for (int m = 0; m <= 16; ++m) g_spyMissionCosts[static_cast<size_t>(m)] = 10.0f * static_cast<float>(m + 1);
        for (int id : {kIntelTarget, kIntelThird}) {
            auto& country = m_others[id == kIntelTarget ? 0 : 1];
            country.SetID(CVQID(kIdTypeCountry, id));
            country.SetName(CountryNameFromId(id));
            country.policy = std::make_unique<CVQDomesticPolicy>(&country);
            // The table gets the address of a fixture member, so the slot must be emptied in
            // ClearWorld before the fixture is destroyed.
            g_countries[id] = &country;
        }
        // The month is a term of the noise base, so the date is fixed to keep the noise digits
        // repeatable.
        g_gameClock->SetDate(kIntelToday);
    }
    void SetUp() override {
        CScreenWindowTest::SetUp();
        // The base SetUp has to come first, since the player is dereferenced here. Interventionism
        // 5 leaves the mission costs as they stand in the table, and the money covers the dearest
        // mission at 170.
        m_player->policy = std::make_unique<CVQDomesticPolicy>(m_player.get());
        m_player->policy->interventionism = 5;
        m_player->policy->freedom = 5;
        m_player->money = 1000.0f;
    }
    // Undoes the links to objects the fixture owns: the player only borrows m_alliance, and the
    // countries' team lists hold plain pointers into m_teams.
    void ReleasePlayerState() override {
        m_player->alliance = nullptr;
        m_units.clear();
        for (auto& other : m_others) {
            other.tech_team.RemoveAll();
            other.developments.clear();
        }
        // The lists are emptied before m_teams is, otherwise they would point at destroyed teams.
        m_player->tech_team.RemoveAll();
        m_teams.clear();
    }
    void ClearWorld() override {
        for (int id : {kIntelTarget, kIntelThird}) g_countries[id] = nullptr;
        g_spyMissionCosts = m_savedCosts;
    }

    CVQCountry& Target() { return m_others[0]; }
    // Selecting the country already selected still refreshes the window; tests rely on this when
    // they change the spies or the alliance and select the same target again.
    void Select(int country) { m_window->SetCountry(GetCountry(country)); }

    // The id adds to the noise base of the country, so tests choose it for the digits it yields.
    // m_teams owns the team and the country's list only points to it; the returned reference stays
    // valid as more teams are added, because the vector moves the pointers and not the teams.
    CTechnologyTeam& AddTeam(CVQCountry& country, int id) {
        m_teams.push_back(std::make_unique<CTechnologyTeam>());
        CTechnologyTeam& team = *m_teams.back();
        team.SetID(CVQID(kIdTypeTechTeam, id));
        team.SetName(("Team " + std::to_string(id)).c_str());
        team.m_country = country.GetIndex();
        country.tech_team.AddTail(&team);
        return team;
    }
    // A unit of the target holding divisions of the types.
    CVQUnit& AddUnit(std::initializer_list<int> types) {
        // One land unit takes all the types, ships included, because the tests count divisions by
        // type and not by the kind of unit that holds them.
        m_units.push_back(std::make_unique<CVQLandUnit>(kIntelTarget));
        CVQUnit& unit = *m_units.back();
        for (int type : types) unit.AddDivision(type, "d");
        Target().GetUnitList().AddTail(&unit);
        return unit;
    }
    // Appends one division order per type, so a type named twice counts twice towards the
    // production category.
    void Produce(CVQCountry& country, std::initializer_list<int> types) {
        for (int type : types) {
            auto item = std::make_unique<CDivisionDevelopment>();
            item->type = type;
            country.developments.push_back(std::move(item));
        }
    }
    // Levels in the order of the rows. Entries of another class fail the cast and are skipped.
    std::vector<int> TeamLevels() {
        std::vector<int> levels;
        for (auto* node = m_window->GetTechTeamList()->GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CIWSpyTechTeamSlot*>(node->value)) levels.push_back(row->GetLevel());
        return levels;
    }
    // Finds the row by mission type, not by position, as the list is not in numerical order. It
    // returns null if the mission has no row. Tests ask again after each Select instead of keeping
    // the pointer, since rows may be rebuilt.
    CSpyAction* Row(int type) {
        for (auto* node = m_window->GetMissionList()->GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CSpyAction*>(node->value); row && row->GetType() == type) return row;
        return nullptr;
    }
    // Picks the mission row and lets the window make its dialog.
    void ChooseMission(int type) {
        m_window->GetMissionList()->SelectRow(Row(type));
        SendTick(*m_window);
    }
    std::vector<SProductionRequest> Requests(uint16_t type) {
        // Requests travel through the scheduler, so what is due is run before the recorder is
        // read. Without this a request still waiting would look like one never sent. The recorder
        // also keeps earlier requests, so tests clear it before the step they check.
        g_scheduler.RunAllDue();
        std::vector<SProductionRequest> found;
        for (const auto& r : m_recorder.requests)
            if (r.type == type) found.push_back(r);
        return found;
    }
    // Searches for a part of a text, so a report line may carry other sentences around the
    // expected one.
    static bool Has(const std::vector<std::string>& texts, const std::string& part) {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos) return true;
        return false;
    }

    // Declared ahead of the teams and units, so these are destroyed first and the countries
    // outlive them.
    CVQCountry m_others[2];
    CVQAlliance m_alliance;
    std::vector<std::unique_ptr<CTechnologyTeam>> m_teams;
    std::vector<std::unique_ptr<CVQUnit>> m_units;
    std::vector<float> m_savedCosts;
};

// ---- The noise ----------------------------------------------------------------------------------------

TEST(IntelligenceNoiseTest, LevelsFollowTheNoiseDigitOfTheirPrime) {
    // Inputs and the two expected levels: v is the noise base, k the counter that picks the team's
    // prime, and the type level is asked for type 0 throughout.
    struct Case {
        const char* name;
        bool own, allied;
        int spies;
        int64_t v;
        int k;
        int team, type;
    };
    // V = 311: the team counter 5 takes prime 13 (311 x 13 = 4043: digit 3), type 0 takes 2
    // (622: 2). V = 4,000,000,011 (two teams of id 2e9): 52,000,000,143 with 13 (digit 3) and
    // 404,000,001,111 with 101 (digit 1); in 32 bits the products would wrap.
    const Case cases[] = {
        {"spies plus the digit", false, false, 2, 311, 5, 2 + 3, 2 - 2},
        {"type counts its own prime", false, false, 3, 311, 6, 3 + 7, 3 - 2},
        {"one spy, digit 1", false, false, 1, 7, 5, 1 + 1, 1 - 4},
        {"no spies", false, false, 0, 311, 5, -100, 0 - 2},
        {"allied", false, true, 0, 311, 5, 100, 10},
        {"own country", true, false, 0, 311, 5, 100, 0 - 2},
        {"large identities", false, false, 2, 4000000011LL, 5, 2 + 3, 2 - 2},
        {"beyond 32 bits with a large prime", false, false, 4, 4000000011LL, 25, 4 + 1, 4 - 2},
    };
    // With spies, a team's level is the spies plus the last digit of V x prime, a type's level the
    // spies minus it. For V = 7 and one spy, 7 x 13 = 91 gives 1 + 1 = 2 and 7 x 2 = 14 gives 1 -
    // 4 = -3. DivisionInfoLevel takes no flag for the own country, which is why that case still
    // expects 0 - 2.
    for (const Case& c : cases) {
        EXPECT_EQ(TechTeamInfoLevel(c.own, c.allied, c.spies, c.v, c.k), c.team) << c.name;
        EXPECT_EQ(DivisionInfoLevel(c.allied, c.spies, c.v, 0), c.type) << c.name;
    }
    // Indexes 0, 5 and 25 give the first, sixth and 26th primes: 2, 13 and 101. Counter 31 is one
    // full turn of 26 plus 5 and so gives 13 again.
    EXPECT_EQ(SpyNoisePrime(0), 2);
    EXPECT_EQ(SpyNoisePrime(25), 101);
    EXPECT_EQ(SpyNoisePrime(26 + 5), 13) << "the counter wraps at 26";
}

TEST(IntelligenceNoiseTest, LowCountsAreScaledAndKeysBucketed) {
    // The factor is 0.5 plus a tenth per step of the second argument, and the product is cut, not
    // rounded: 7 x 1.5 = 10.5 gives 10, 7 x 0.8 = 5.6 gives 5 and 7 x 0.5 = 3.5 gives 3.
    EXPECT_EQ(BlurredCount(7, 10), 10) << "x 1.5";
    EXPECT_EQ(BlurredCount(7, 3), 5) << "x 0.8, truncated";
    EXPECT_EQ(BlurredCount(7, 0), 3) << "x 0.5";
    struct Case {
        const char* stem;
        int level;
        bool infantry;
        const char* key;
    };
    // The levels sit on both sides of the limits: -5 gives key 0, -4 to -1 key 1, 0 to 10 key 2
    // and 11 to 100 key 3. From 101 the armour and ship stems give way to the infantry one.
    const Case cases[] = {
        {"SPY_ARM_LVL", -5, false, "SPY_ARM_LVL0"}, {"SPY_ARM_LVL", -4, false, "SPY_ARM_LVL1"},
        {"SPY_ARM_LVL", -1, false, "SPY_ARM_LVL1"}, {"SPY_ARM_LVL", 0, false, "SPY_ARM_LVL2"},
        {"SPY_ARM_LVL", 10, false, "SPY_ARM_LVL2"}, {"SPY_ARM_LVL", 11, false, "SPY_ARM_LVL3"},
        {"SPY_ARM_LVL", 100, false, "SPY_ARM_LVL3"}, {"SPY_ARM_LVL", 101, false, "SPY_INF_LVL3"},
        {"SPY_SHIP_LVL", 150, false, "SPY_INF_LVL3"}, {"SPY_INF_LVL", 101, true, "SPY_INF_LVL3"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpyReportKey(c.stem, c.level, c.infantry), c.key) << c.stem << " " << c.level;
}

TEST_F(IntelligenceWindowTest, NoiseBaseSumsLargeTeamIdentitiesWide) {
    // Each id fits a signed 32-bit integer but their sum, 3,999,999,999, does not, so V =
    // 4,000,000,010 comes out right only if the adding itself is done in a wider type.
    AddTeam(Target(), 2000000000);
    AddTeam(Target(), 2000000000 - 1);
    EXPECT_EQ(SpyNoiseBase(Target()), 3 + kIntelTarget + 3999999999LL);
}

TEST_F(IntelligenceWindowTest, TechTeamRowsShowWhatTheSpiesSee) {
    // V = month 3 + id 8 + 100 + 200 = 311: counters 5 and 6 give digits 3 and 7.
    AddTeam(Target(), 100);
    // The ids matter through their sum only; which prime a team gets depends on its place in the
    // list. Two spies therefore give 2 + 3 = 5 for the first row and 2 + 7 = 9 for the second.
    AddTeam(Target(), 200);
    struct Case {
        const char* name;
        int spies;
        bool allied;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {"two spies", 2, false, {5, 9}},
        {"no spies", 0, false, {-100, -100}},
        {"allied without spies", 0, true, {100, 100}},
    };
    for (const Case& c : cases) {
        m_player->NumberOfSpies[kIntelTarget] = c.spies;
        // The alliance is shared by the cases, so its members are cleared on each pass; a case
        // then does not depend on the one before it, and no country is listed twice.
        m_alliance.GetMembers().RemoveAll();
        if (c.allied) {
            m_alliance.GetMembers().AddTail(kCountry);
            m_alliance.GetMembers().AddTail(kIntelTarget);
        }
        m_player->alliance = c.allied ? &m_alliance : nullptr;
        // Selected last, once spies and alliance are in place, because the rows take their levels
        // from that state.
        Select(kIntelTarget);
        EXPECT_EQ(TeamLevels(), c.levels) << c.name;
    }
    // A level below 3 hides the name; above 5 the project line appears, above 8 the progress.
    CTechnologyTeam& team = *m_teams.front();
    struct Line {
        int level;
        std::array<std::string, 3> lines;
    };
    // Levels 2 and 3 lie on the two sides of the name's limit, 6 and 9 are the first past the
    // other two. The rows are built directly from a level, so neither spies nor noise play a part.
    const Line lines[] = {
        {2, {"?", "", "?"}},
        {3, {"Team 100", "", "?"}},
        {6, {"Team 100", "?", "?"}},
        {9, {"Team 100", "?", ""}},
    };
    for (const Line& l : lines) EXPECT_EQ(CIWSpyTechTeamSlot(team, l.level).Lines(), l.lines) << l.level;
}

// A tech-team row is 60 pixels high with its texts from x + 60: the team's picture (the
// technology window's 96 x 118) shows at half size left of the texts and ends before the next
// row's picture and texts (from that row's y + 4).
TEST_F(IntelligenceWindowTest, ATechTeamRowsPictureStaysInsideItsRow) {
    // The row is placed at (100, 100), so it ends at y = 160, the next row's texts would start at
    // y = 164 and this row's texts start at x = 160.
    CIWSpyTechTeamSlot row(AddTeam(Target(), 100), 2);
    row.SetPosition(100, 100);
    g_backBuffer->Fill(0);
    row.Draw(0);
    int inside = 0, below = 0, beforeTexts = 0;
    // The scanned area starts ten pixels before the row and is large enough for the picture at
    // full size, which from (100, 100) would reach (196, 218) and be counted in the two forbidden
    // zones.
    for (int y = 90; y < 260; ++y)
        for (int x = 90; x < 220; ++x) {
            // The buffer was filled with 0, so any other value was drawn by the row. Black pixels
            // of the picture go uncounted.
            if (g_backBuffer->GetPixel(x, y) == 0) continue;
            if (y >= 164) ++below;  // the next row draws from its y + 4
            else if (x < 150) ++inside;
            else if (x < 158) ++beforeTexts;  // the gap left of the texts and icons at x + 60
        }
    // At half size the picture covers 48 x 59 = 2832 pixels, so 500 leaves ample room for dark
    // ones and still fails if nothing is drawn.
    EXPECT_GT(inside, 500) << "no picture";
    EXPECT_EQ(below, 0);
    EXPECT_EQ(beforeTexts, 0);
}

TEST_F(IntelligenceWindowTest, ReportOfAnAlliedTargetDividesTheShipLevelsByThree) {
    m_alliance.GetMembers().AddTail(kCountry);
    m_alliance.GetMembers().AddTail(kIntelTarget);
    m_player->alliance = &m_alliance;
    // Battleships (21) once, carriers (26) twice, cruisers (24) three times, two destroyers.
    AddUnit({21, 26, 26, 24, 24, 24, 22, 22, 0});
    Select(kIntelTarget);
    // The count is exact: the player is in an alliance here too, but the growth by half, which
    // would make 3 of the 2 carriers, does not apply to an allied target.
    EXPECT_EQ(m_window->GetUnitCount(26), 2);
    for (int t : {0, 21, 30}) EXPECT_EQ(m_window->GetInfoLevel(t), 10) << t;
    const std::vector<std::string> report = m_window->ReportTexts();
    // Four levels of 10 over three: 13, the full-knowledge line; over four it would read 10.
    EXPECT_TRUE(Has(report, "They sail 1 battleships, 2 carriers and 3 cruisers.")) << report.size();
    EXPECT_TRUE(Has(report, "They field 2 escorts and submarines.")) << "the small ships share the level";
    // Infantry: ((10 + 10 + 10) / 3 + 5 x 10) / 5 = 12.
    EXPECT_TRUE(Has(report, "They field 1 infantry divisions."));
    // No spies were placed in the target, yet the heading about having no agents stays away,
    // because an ally is known without them.
    EXPECT_TRUE(m_window->HeadingTexts().empty());
}

TEST_F(IntelligenceWindowTest, LowLevelsBlurTheCountsByThePlayersOwnNoise) {
    // One spy, V = 3 + 8 = 11: type 0 level 1 - (22 % 10) = -1; type 1 level 1 - 3 = -2.
    // The player's own V' = 3 + 7 = 10: w = (10 x prime(10)) % 10 = 0, so counts halve.
    m_player->NumberOfSpies[kIntelTarget] = 1;
    // Five divisions of type 0 and two of type 1. No teams are added, so V stays at month plus
    // country id.
    AddUnit({0, 0, 0, 0, 0, 1, 1});
    Select(kIntelTarget);
    EXPECT_EQ(m_window->GetInfoLevel(0), -1);
    EXPECT_EQ(m_window->GetInfoLevel(1), -2);
    EXPECT_EQ(m_window->GetUnitCount(0), 2) << "5 x 0.5";
    EXPECT_EQ(m_window->GetUnitCount(1), 1) << "2 x 0.5";
    // In an active alliance the counts grow by half instead.
    m_alliance.GetMembers().AddTail(kCountry);
    // The third country joins, not the target: an allied target would have level 10 and exact
    // counts, and there would be no blur to see.
    m_alliance.GetMembers().AddTail(kIntelThird);
    m_player->alliance = &m_alliance;
    // The level is still -1, only the factor changes: 5 x 1.5 = 7.5, cut to 7.
    Select(kIntelTarget);
    EXPECT_EQ(m_window->GetUnitCount(0), 7) << "5 x 1.5";
}

TEST_F(IntelligenceWindowTest, ReportHeadingsForTheOwnCountryAndATargetWithoutSpies) {
    m_player->NumberOfSpies[kCountry] = 4;
    // Two countries keep agents with the player, 2 and 3 of them, so a heading that counted the
    // sleeping ones would read 5.
    Target().NumberOfSpies[kCountry] = 2;
    m_others[1].NumberOfSpies[kCountry] = 3;
    m_others[1].spyFriendly[kCountry] = true;  // sleeping agents are not counted
    m_player->policy->freedom = 7;
    Select(kCountry);
    EXPECT_EQ(m_window->HeadingTexts(), (std::vector<std::string>{"Our agents at home: 4. Foreign agents known among us: 2."}));
    const std::vector<std::string> own = m_window->ReportTexts();
    // Stops the test here if a line is missing, as own[1] is read next.
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[1], "Our counter-intelligence works at 80 percent.");
    EXPECT_TRUE(m_window->GetMissionList()->IsEmpty()) << "no missions against the own country";

    // The target's two agents among us do not help: what counts is the player's own number of
    // spies there, which is zero. Without them the report is empty and only the heading remains.
    Select(kIntelTarget);
    EXPECT_EQ(m_window->HeadingTexts(), (std::vector<std::string>{"We have no agents in this country."}));
    EXPECT_TRUE(m_window->ReportTexts().empty());
}

TEST_F(IntelligenceWindowTest, ReportNamesTheBestLeaderAndTheProductionCategory) {
    CProvinceFixture map(4);
    map[2].SetName("Ridgeford");
    m_player->NumberOfSpies[kIntelTarget] = 5;
    Target().NumberOfSpies[kCountry] = 1;
    // Two armour orders against one of type 0 make armour the strict winner.
    Produce(Target(), {3, 3, 0});
    // A smaller rank number is the higher rank, and skill decides between equal ranks. Better
    // therefore beats Lower by rank and Tied by 2 to 1 in skill. The admiral has the highest rank
    // of the four but is of another kind and must not be named.
    CVQLeader lower, better, tied, naval;
    lower.m_name = "Lower";
    lower.m_rank = 2;
    better.m_name = "Better";
    better.m_rank = 1;
    better.m_skill = 2;
    tied.m_name = "Tied";
    tied.m_rank = 1;
    tied.m_skill = 1;
    naval.m_name = "Admiral";
    naval.m_kind = 1;
    naval.m_rank = 0;
    // Better comes neither first nor last, so naming simply the first or the last leader found
    // would fail.
    for (CVQLeader* leader : {&lower, &tied, &better, &naval}) {
        CVQUnit& unit = AddUnit({0});
        unit.SetLocation(2);
        unit.m_leader = leader;
        // Leader and unit point at each other, and the report needs the unit's province for the
        // place name.
        leader->m_unit = &unit;
    }
    Select(kIntelTarget);
    const std::vector<std::string> report = m_window->ReportTexts();
    EXPECT_TRUE(Has(report, "Our agents there: 5. Their agents among us: 1."));
    EXPECT_TRUE(Has(report, "Their factories mostly build armour."));
    EXPECT_TRUE(Has(report, FormatText("Their best commander: %s Better at Ridgeford.", GetRankName(0, 1))));
    // The units point at leaders that are locals of this test, so they are destroyed while the
    // leaders still exist instead of waiting for the fixture's clean-up.
    m_units.clear();
}

TEST(IntelligenceProductionTest, OnlyAStrictWinnerNamesTheCategory) {
    struct Case {
        const char* name;
        std::vector<int> types;
        int category;
    };
    // A category wins only with more orders than any other: {14, 15, 12} has two bombers against
    // one fighter and gives 2, while {12, 14} has one of each and gives 0.
    const Case cases[] = {
        {"nothing built", {}, 0},
        {"armour", {3, 4, 0}, 1},
        {"bombers over fighters", {14, 15, 12}, 2},
        {"fighters", {12, 13, 21}, 3},
        {"navy", {21, 28, 0}, 4},
        {"a tie has no winner", {3, 3, 21, 21}, 0},
        {"a tie of fighters and bombers", {12, 14}, 0},
    };
    for (const Case& c : cases) {
        CVQCountry country;
        for (int type : c.types) {
            auto item = std::make_unique<CDivisionDevelopment>();
            item->type = type;
            country.developments.push_back(std::move(item));
        }
        // Added to all cases, so even with nothing else built the list is not empty and the answer
        // must still be 0.
        country.developments.push_back(std::make_unique<CBrigadeDevelopment>());  // not a division
        EXPECT_EQ(DominantProductionCategory(country), c.category) << c.name;
    }
}

// ---- Missions -----------------------------------------------------------------------------------------

TEST_F(IntelligenceWindowTest, MissionRowsInTheirOrderOpenByTheStartRule) {
    Select(kIntelTarget);
    // The expected order is that of the rows on screen. Missions such as 3 have no row here,
    // though the window can still give their roll-over text.
    EXPECT_EQ(m_window->GetMissionList()->Types(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 12, 13, 0, 15, 16}));
    EXPECT_FALSE(Row(1)->IsEnabled()) << "no spies there";
    m_player->NumberOfSpies[kIntelTarget] = 2;
    m_player->spy_mission[kIntelTarget] = 6;
    m_player->spyFriendly[kIntelTarget] = true;
    Select(kIntelTarget);
    EXPECT_FALSE(Row(1)->IsEnabled()) << "sleeping spies start nothing";
    EXPECT_EQ(m_window->GetMissionList()->GetSelected(), Row(6)) << "the current mission is selected";
    EXPECT_EQ(Row(0)->GetText(), g_text.Lookup("SPY_CHANGE_MODE_SLEEP")) << "whatever the sleep flag";
    m_player->spyFriendly[kIntelTarget] = false;
    // The sleep flag was changed behind the window's back, so the target is selected again before
    // the row is asked.
    Select(kIntelTarget);
    EXPECT_TRUE(Row(1)->IsEnabled());
    // The row's icon: hovered 2, normal 1, closed 3, the current mission 4.
    Row(1)->Draw();
    EXPECT_EQ(Row(1)->GetIconFrame(), 1);
    Row(6)->Draw();
    EXPECT_EQ(Row(6)->GetIconFrame(), 4);
    Row(7)->Draw();
    EXPECT_EQ(Row(7)->GetIconFrame(), 3) << "no nuclear work to sabotage";
}

TEST_F(IntelligenceWindowTest, MissionRollOverNamesTheCostOrWhatIsMissing) {
    Select(kIntelTarget);
    // Steal technology costs 20 at interventionism 5, 16 at 7.
    auto priced = [](const char* key, int cost) {
        // Builds the expected text from the same text table the game uses, so the test depends on
        // keys and costs and not on the wording.
        return FormatText("%s\n \n%s: %d", g_text.Lookup(key), g_text.Lookup("RESOURCE_MONEY"), cost);
    };
    struct Case {
        const char* name;
        int spies;
        float money;
        int interventionism;
        int type;
        std::string text;
    };
    // Missing agents are reported before the price is compared, and recruiting (mission 3) is
    // exempt from that check. Mission 1 costs 10 x (1 + 1) = 20, which 10 in money does not cover.
    // Mission 0 has a price in the table but still gives no text.
    const Case cases[] = {
        {"no spies", 0, 1000.0f, 5, 1, "We have no agents there to send. Cost: 20"},
        {"no spies needed to recruit", 0, 1000.0f, 5, 3, priced("SPY_INCREASE_INTELLIGENCE_FOUNDING_ROLL", 40)},
        {"too dear", 1, 10.0f, 5, 1, FormatText(g_text.Lookup("DIPROL_COST"), 20.0)},
        {"affordable", 1, 1000.0f, 5, 1, priced("SPY_STEAL_TECH_ROLL", 20)},
        {"interventionism lowers the cost", 1, 1000.0f, 7, 1, priced("SPY_STEAL_TECH_ROLL", 16)},
        {"mode change has no text", 1, 1000.0f, 5, 0, ""},
    };
    // Nothing is selected again between cases, so the text has to be worked out from the player's
    // state at the time of the call.
    for (const Case& c : cases) {
        m_player->NumberOfSpies[kIntelTarget] = c.spies;
        m_player->money = c.money;
        m_player->policy->interventionism = c.interventionism;
        EXPECT_EQ(m_window->GetMissionRollOverText(c.type), c.text) << c.name;
    }
    // Until the next mission date the list says when orders may change.
    CGameDate later = GetCurrentDate();
    later.AddHours(48);
    m_player->spyDates[kIntelTarget] = later;
    // A point 20 right and 5 down from the list's corner lies in its first row, the rows being 20
    // high.
    const CPoint list(m_window->GetMissionList()->GetX() + 20, m_window->GetMissionList()->GetY() + 5);
    const char* wait = m_window->GetRollOverText(list.x, list.y);
    ASSERT_NE(wait, nullptr);
    // rfind from position 0 tests for a beginning, so the text may go on after the fixed words.
    EXPECT_EQ(std::string(wait).rfind(g_text.Lookup("SPY_NO_INSTANT"), 0), 0u);
}

TEST_F(IntelligenceWindowTest, ConfirmingSendsTheMissionWithItsValue) {
    CProvinceFixture map(4);
    // Province 3 lies in region 5 and is the target's only one, which is why the partisans' dialog
    // further down already offers area 5 without a click.
    map.SetRow(3, {kTerrainClear, 5, {}});
    Target().ownedprovinces = {3};
    m_player->NumberOfSpies[kIntelTarget] = 2;
    Select(kIntelTarget);
    // The request as the window sends it, by mission: the region for 8, the post for 2.
    struct Case {
        int mission, region, post, value;
    };
    // Region and post are both passed each time and differ, 5 and 3, so the value sent shows which
    // was taken; mission 1 needs neither and sends 0.
    for (const Case& c : {Case{8, 5, 3, 5}, Case{2, 5, 3, 3}, Case{1, 5, 3, 0}}) {
        m_recorder.requests.clear();
        m_window->SendSpyMission(c.mission, c.region, c.post);
        const auto sent = Requests(479);
        ASSERT_EQ(sent.size(), 1u) << c.mission;
        EXPECT_EQ(sent[0].addressee, kEspionageServerID);
        // The four 32-bit fields at offsets 26, 30, 34 and 38 fill the record to its end: 38 + 4 =
        // 42.
        EXPECT_EQ(sent[0].data.size(), 42u);
        EXPECT_EQ(sent[0].I32(26), kIntelTarget);
        EXPECT_EQ(sent[0].I32(30), kCountry);
        EXPECT_EQ(sent[0].I32(34), c.mission);
        EXPECT_EQ(sent[0].I32(38), c.value) << c.mission;
    }

    // The assassination: OK stays off until a post is chosen, then sends that post.
    m_window->Draw(0);
    ChooseMission(2);
    auto* dialog = dynamic_cast<CIWMinisterAssassination*>(m_window->GetDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(m_window->GetOkButton()->IsDisabled());
    const CPoint post = CIWMinisterAssassination::PostPoint(4);
    Click(post.x + 8, post.y + 8);
    EXPECT_EQ(dialog->GetSelectedMinister(), 4);
    EXPECT_FALSE(m_window->GetOkButton()->IsDisabled());
    EXPECT_EQ(dialog->GetMarker()->GetPosition().x, post.x + 2);
    // Cleared after the clicks in the dialog, so the single request found below can come only from
    // OK.
    m_recorder.requests.clear();
    m_window->Draw(0);
    const CPoint ok = Centre(*m_window->GetOkButton());
    // The height of the buttons follows that of the dialog: y is 523 here, 409 for the partisans
    // and 354 for the sabotage.
    EXPECT_EQ(m_window->GetOkButton()->GetPosition().y, 523) << "the tall dialog's buttons";
    Click(ok.x, ok.y);
    const auto sent = Requests(479);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].I32(34), 2);
    EXPECT_EQ(sent[0].I32(38), 4);
    EXPECT_EQ(m_window->GetDialog(), nullptr) << "the dialog closes after sending";
    EXPECT_EQ(m_window->GetMissionList()->GetSelected(), nullptr);

    // Partisans: the area chosen in the dialog travels; Cancel sends nothing.
    ChooseMission(8);
    ASSERT_NE(dynamic_cast<CIWFoundPartisans*>(m_window->GetDialog()), nullptr);
    EXPECT_EQ(m_window->GetDialog()->GetSelectedArea(), 5);
    m_window->Draw(0);
    EXPECT_EQ(m_window->GetOkButton()->GetPosition().y, 409) << "a dialog 320 high";
    m_recorder.requests.clear();
    const CPoint cancel = Centre(*m_window->GetCancelButton());
    Click(cancel.x, cancel.y);
    // Requests runs the scheduler first, so an empty result means that nothing was sent and not
    // that something is still waiting.
    EXPECT_TRUE(Requests(479).empty());
    EXPECT_EQ(m_window->GetDialog(), nullptr);
}

TEST_F(IntelligenceWindowTest, SelectionFollowsThePoliticsWindowAndTheSpyResults) {
    m_player->ShowWindow(CPoliticsWindow::kWindowNumber);
    auto* politics = static_cast<CPoliticsWindow*>(m_player->GetWindow(CPoliticsWindow::kWindowNumber));
    politics->SetCountry(GetCountry(kIntelThird));
    EXPECT_EQ(m_window->GetSelectedCountry(), kIntelThird) << "the politics window passes its selection";
    m_player->ShowWindow(CIntelligenceWindow::kWindowNumber);
    EXPECT_EQ(m_window->GetSelectedCountry(), kIntelThird) << "kept after the politics window";
    m_window->SetCountry(GetCountry(kIntelTarget));
    EXPECT_EQ(politics->GetSelectedCountry(), kIntelTarget) << "and takes this window's";

    // The espionage server's report date reaches the open window: its report is rebuilt.
    ASSERT_EQ(g_intelligenceWindow, m_window);
    m_player->NumberOfSpies[kIntelTarget] = 3;
    m_window->RefreshSpyInfo();
    EXPECT_TRUE(Has(m_window->ReportTexts(), "Our agents there: 3."));
    // The spies change without a refresh, so 5 can appear in the report only through the handling
    // of the event.
    m_player->NumberOfSpies[kIntelTarget] = 5;
    CVQSetAllowedToSendDateEventData record;
    record.header = CommandHeader(490, m_player->GetID());
    record.target = kIntelTarget;
    record.date = GetCurrentDate().ToStamp();
    CVQSetAllowedToSendDateEvent report(record);
    m_player->HandleEvent(&report);
    EXPECT_TRUE(Has(m_window->ReportTexts(), "Our agents there: 5."));
    // Once the next mission date passes, the rows are rebuilt on the next event.
    CGameDate soon = GetCurrentDate();
    soon.AddHours(1);
    m_player->spyDates[kIntelTarget] = soon;
    // One tick runs while the date is still ahead and one after the clock has passed it. The 7
    // spies are set between the two, so only work done after the first tick can show them.
    SendTick(*m_window);
    m_player->NumberOfSpies[kIntelTarget] = 7;
    g_gameClock->SetDate(CGameDate(2, 0, 3, 1939));
    SendTick(*m_window);
    EXPECT_TRUE(Has(m_window->ReportTexts(), "Our agents there: 7."));
}

// The window on screen with the sabotage dialog open, saved as a screenshot and read back at chosen
// pixels. Set VQ_INTELLIGENCE_PICTURE=<file> to keep a copy.
TEST_F(IntelligenceWindowTest, ScreenshotShowsTheMissionDialogAndTheRows) {
    m_player->NumberOfSpies[kIntelTarget] = 2;
    // The running mission is 1 and the dialog is opened for 6, so the picture can tell the current
    // mission from the one merely picked.
    m_player->spy_mission[kIntelTarget] = 1;
    m_player->ShowWindow(CIntelligenceWindow::kWindowNumber);
    ASSERT_EQ(m_player->GetActiveWindow(), m_window);
    Select(kIntelTarget);
    ChooseMission(6);
    ASSERT_NE(m_window->GetDialog(), nullptr);
    g_backBuffer->Fill(0);
    SetTextChecks(true);
    // The result is dropped, so that texts noted earlier are not blamed on the Draw that follows.
    TakeFaintTexts();
    m_window->Draw(0);
    const std::vector<std::string> faint = TakeFaintTexts();
    // Switched off before the first check, so that a failing check cannot leave it on for other
    // tests.
    SetTextChecks(false);
    EXPECT_TRUE(faint.empty()) << testing::PrintToString(faint);
    ASSERT_TRUE(g_video->SaveScreenshot());
    CImage shot("ScreenSave0.bmp", kLoadNormal, 0, false);
    ASSERT_EQ(shot.GetWidth(), 1024);
    if (const char* keep = std::getenv("VQ_INTELLIGENCE_PICTURE"))
        std::filesystem::copy_file(m_folder.GetRoot() / "ScreenSave0.bmp", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    auto at = [&](int x, int y) { return Rgb(&shot, x, y); };
    // The sample world's colours (tools/gfx/widgets.txt): the dialog's near-black ground, the generic
    // buttons' bevel face, the mission rows' faces by state.
    constexpr uint32_t kGround = RgbOf(8, 7, 5), kButtonFace = RgbOf(150, 138, 108), kRowFace = RgbOf(156, 168, 180),
                       kClosedFace = RgbOf(128, 122, 114), kCurrentFace = RgbOf(236, 228, 196);
    // The checks on colour read single pixels, so the points are chosen on plain faces, a few
    // pixels in from the edges and away from the text.
    EXPECT_EQ(at(356 + 8, 100 + 150), kGround) << "the dialog at (356, 100)";
    EXPECT_EQ(m_window->GetOkButton()->GetPosition().x, 660);
    EXPECT_EQ(m_window->GetOkButton()->GetPosition().y, 354);
    EXPECT_EQ(m_window->GetCancelButton()->GetPosition().x, 400);
    EXPECT_EQ(at(660 + 3, 354 + 12), kButtonFace);
    EXPECT_EQ(at(400 + 3, 354 + 12), kButtonFace);
    // Rows from (760, 112), 20 high: steal technology (current), assassination, ... nuclear (closed).
    // The face lies two pixels inside each bevel, right of the chance and below the text.
    const int rowX = m_window->GetMissionList()->GetX() + 144;
    // Row 1 keeps the current face although row 6 was picked for the dialog: the face follows the
    // mission the country is running. Row 7 is closed even with two spies in place.
    EXPECT_EQ(at(rowX, Row(1)->GetY() + 16), kCurrentFace);
    EXPECT_EQ(at(rowX, Row(2)->GetY() + 16), kRowFace);
    EXPECT_EQ(at(rowX, Row(7)->GetY() + 16), kClosedFace);
}

}  // namespace

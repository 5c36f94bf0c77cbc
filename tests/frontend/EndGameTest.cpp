// The end-game panel's totals and score bars, the bar's drawing in 64 bits, and the end page's OK.
#include "frontend/EndGame.h"

#include "FrontEndPanelFixture.h"
#include "ProvinceFixture.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/widgets/Button.h"
#include "events/Client.h"
#include "events/net/Network.h"
#include "rules/Global.h"

#include <memory>
#include <vector>

namespace {

// Checks the end-game score from a single bar up to the whole page. The bar tests set a
// CScoreBar's fields by hand, then read back its column count or the pixels it draws. The panel
// tests instead put countries, alliances and owned provinces behind the game's globals and build a
// CFEEndGame, whose totals are ready once it is constructed. Points are therefore set before a
// panel is built, and a new panel is built after they change. The last test hands a panel to a
// CFrontEndWinner and drives that page with events.
TEST(ScoreBarTest, FilledColumnsFollowThePercentageAndNothingFillsWithoutAValue) {
    struct Case {
        int percentage, value, maximum, columns;
    };
    // The percentage is taken of the 400-pixel width and one column is added: 60 percent gives 240
    // + 1 = 241. A percentage, value or maximum of zero gives 0, without the extra column.
    const Case cases[] = {{60, 60, 100, 241}, {30, 30, 100, 121}, {10, 10, 100, 41}, {100, 5, 5, 401},
                          {0, 5, 100, 0},     {50, 0, 100, 0},    {50, 5, 0, 0}};
    for (const Case& c : cases) {
        CScoreBar bar(c.maximum, 400, 26, 101);
        bar.m_percentage = c.percentage;
        bar.m_value = c.value;
        EXPECT_EQ(bar.FilledColumns(), c.columns) << c.percentage;
    }
}

class ScoreBarDrawTest : public CFrontEndPanelFixture {};

TEST_F(ScoreBarDrawTest, TheGradientRunsToTheFillColourAndStaysInsideTheBuffer) {
    CImage target(64, 40, 32);
    CScoreBar bar(100, 40, 200, 100);
    bar.m_target = &target;
    bar.m_frame = 0;
    bar.m_number = 0;
    bar.m_value = 100;
    bar.m_percentage = 100;
    bar.m_x = 30;  // 41 columns from x 30: the last 7 fall outside
    bar.m_y = 20;
    bar.Draw(0);
    // Column c of 40 has c/40 of each channel: at x 50 (column 20) half the fill colour.
    EXPECT_EQ(target.GetPixel(50, 20), CVideo::MapColour(100, 50, 0));
    // 200 x 33 / 40 is 165, and 100 x 33 / 40 is 82.5, cut to 82. Row 35 is 20 + 15, the sixteenth
    // row of a bar that keeps its initial height.
    EXPECT_EQ(target.GetPixel(63, 35), CVideo::MapColour(165, 82, 0)) << "column 33, the last row";
    EXPECT_EQ(target.GetPixel(30, 20), CVideo::MapColour(0, 0, 0)) << "black at the left end";
    // The pixels just left of, above and below the bar must stay untouched, which catches a bar
    // that is one column or row too large.
    EXPECT_EQ(target.GetPixel(29, 20), 0u);
    EXPECT_EQ(target.GetPixel(40, 19), 0u) << "height + 1 rows from y";
    EXPECT_EQ(target.GetPixel(40, 36), 0u);
}

// A full 400-column bar: the last column's g x channel (399 x 65,536 x 101) is past 2^31 and still
// shades to 100 of 101.
TEST_F(ScoreBarDrawTest, AWideFullBarShadesItsLastColumnsWithoutOverflow) {
    CImage target(420, 20, 32);
    CScoreBar bar(100, 400, 0, 101);
    bar.m_target = &target;
    bar.m_frame = 0;
    bar.m_number = 0;
    bar.m_value = 100;
    bar.m_percentage = 100;
    bar.m_height = 3;
    bar.Draw(0);
    EXPECT_EQ(target.GetPixel(200, 1), CVideo::MapColour(0, 50, 0));
    // The product first passes 2^31 at column 325 (325 x 65,536 x 101 = 2,151,219,200), so the
    // check at column 200 alone would not notice a 32-bit calculation.
    EXPECT_EQ(target.GetPixel(399, 1), CVideo::MapColour(0, 100, 0));
}

// A province map with owners in the three alliances and one outside them.
class EndGamePanelTest : public CFrontEndPanelFixture {
protected:
    // The panel gets its points through globals, so these are saved and pointed at this fixture's
    // own objects. Country id c is m_countries[c - 1]. The alliances hold ids, and country 4 joins
    // none of them, which makes it the neutral.
    EndGamePanelTest() : m_map(6) {
        m_savedGlobal = g_global;
        g_global = &m_global;
        m_global.axis = &m_axis;
        m_global.allies = &m_allies;
        m_global.comintern = &m_comintern;
        for (int c = 1; c <= 4; ++c) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(c)));
            m_saved[c] = g_countries[c];
            g_countries[c] = m_countries.back().get();
        }
        m_axis.GetMembers().AddTail(1);
        m_allies.GetMembers().AddTail(2);
        m_comintern.GetMembers().AddTail(3);
        g_winnerID = CVQID();
    }
    // Runs before the members are destroyed, so no global is left pointing at a dead country or
    // alliance.
    ~EndGamePanelTest() override {
        for (int c = 1; c <= 4; ++c) g_countries[c] = m_saved[c];
        g_global = m_savedGlobal;
    }
    void Own(int province, int country, int points) {
        m_map.SetOwner(province, country);
        m_map[province].points = points;
    }

    CProvinceFixture m_map;
    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    CAxis m_axis;
    CAllies m_allies;
    CComintern m_comintern;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    // Indexed by country id, so slot 0 stays unused.
    CVQCountry* m_saved[5] = {};
};

TEST_F(EndGamePanelTest, AllianceTotalsFillTheirBarsAndNeutralPointsCountInTheTotalOnly) {
    Own(1, 1, 50);
    Own(2, 2, 30);
    Own(3, 3, 10);
    // A country's own points add to those of its provinces: 50 + 10 makes the axis total 60.
    m_countries[0]->victoryPoints = 10;
    {
        CFEEndGame panel(3);
        EXPECT_EQ((std::vector<int>{panel.m_axis, panel.m_allies, panel.m_comintern, panel.m_total}),
                  (std::vector<int>{60, 30, 10, 100}));
        const int columns[3] = {241, 121, 41};
        const int values[3] = {60, 30, 10};
        for (int i = 0; i < 3; ++i) {
            panel.SetBar(values[i], 10, 10);
            EXPECT_EQ(panel.GetBar().FilledColumns(), columns[i]) << i;
            EXPECT_EQ(panel.GetBar().m_maximum, 100);
        }
        panel.Draw(0);
    }
    Own(4, 4, 100);  // a neutral's
    CFEEndGame neutral(3);
    EXPECT_EQ(neutral.m_total, 200);
    neutral.SetBar(neutral.m_axis, 10, 10);
    // 60 of 200 is 30 percent: the neutral's points shorten an alliance's bar although they belong
    // to no alliance.
    EXPECT_EQ(neutral.GetBar().m_percentage, 30);
}

// Points read from a game file: no number counts nothing, huge ones are held, a removed member is out.
TEST_F(EndGamePanelTest, PointsThatAreNoNumberOrHugeKeepTheTotalsSound) {
    // C++ defines no result for converting NaN or 3e38 to an int, so both have to be dealt with
    // before the conversion.
    m_countries[0]->victoryPoints = std::numeric_limits<float>::quiet_NaN();
    m_countries[1]->victoryPoints = 3e38f;
    m_countries[2]->victoryPoints = 7;
    m_comintern.GetMembers().AddTail(4);
    m_countries[3]->victoryPoints = 5;
    m_comintern.GetMembers().Remove(4);
    CFEEndGame panel(3);
    EXPECT_EQ(panel.m_axis, 0);
    EXPECT_EQ(panel.m_allies, 100000000);
    EXPECT_EQ(panel.m_comintern, 7);
    // Country 4's 5 points are absent here too: a country's own points count through its alliance,
    // while a neutral's province points still reach the total.
    EXPECT_EQ(panel.m_total, 100000007);
    // Province points as large as an int holds: the sums are held, never wrapped.
    Own(1, 1, std::numeric_limits<int>::max());
    Own(2, 1, std::numeric_limits<int>::max());
    CFEEndGame huge(3);
    EXPECT_EQ(huge.m_axis, 1000000000);
    // The total has a limit of its own: 1,000,000,000 + 100,000,000 + 7 from the three alliances
    // would pass it.
    EXPECT_EQ(huge.m_total, 1000000000);
}

TEST_F(EndGamePanelTest, NoPointsFillNoBarAndTheEndPageOkLeavesTheNetworkGame) {
    CFEEndGame empty(5);
    EXPECT_EQ(empty.m_total, 0);
    empty.SetBar(0, 10, 10);
    // With a total of zero there is nothing to divide by, so the share has to come out as 0.
    EXPECT_EQ(empty.GetBar().m_percentage, 0);
    EXPECT_EQ(empty.GetBar().FilledColumns(), 0);
    empty.Draw(0);

    CPeer2Peer peer;
    // The three fields start at 1 so that the page's clearing of them shows.
    peer.m_networkGame = 1;
    peer.m_host = 1;
    peer.m_playerListChanged = 1;
    g_peer = &peer;
    CFrontEndWinner page("won", std::make_unique<CFEEndGame>(4));
    EXPECT_EQ(page.GetPageId(), 9);
    CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
    // The page ignores its first events; without these ticks the Enter key would be swallowed.
    for (int i = 0; i < 5; ++i) page.HandleEvent(&tick);
    CVQInputEvent enter(_CVQEVT_KEYUP_, 13, 0, 0, 0);
    EXPECT_EQ(page.HandleEvent(&enter), kEventHandledDelete);
    EXPECT_EQ(page.GetNextPage(), 0);
    EXPECT_EQ((std::vector<int>{peer.m_networkGame, peer.m_host, peer.m_playerListChanged}), (std::vector<int>{0, 0, 0}));
    // The peer is a local object, so the global must let go of it before the test returns.
    g_peer = nullptr;
}

}  // namespace

// Chapters 2 to 6 of the tutorial played to their ends in the real program on the sample world
// (WalkFixture.h): each walk starts the chapter from the tutorial page, waits for each lesson part
// to come and answers it as a player would (a box closed, a window opened by its key, a counter
// clicked, a province right-clicked), and ends when the lesson's last box closes and the tutorial
// page is back. Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures the walks look at.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// From the main menu to the chapter's button (its row on the tutorial page, from the top: 1, 5,
// 3, 4, 2, 6), then the options menu: the settings, the message button delay set to none, OK and
// back to the game, so that a box's buttons answer at once. The lesson waits for Enter first.
std::string ChapterStart(int row) {
    return R"(
        wait page main
        click 512,345
        wait page tutorial
        click 586,)" +
           std::to_string(92 + 88 * row) + R"(
        wait game
        type {F10}
        wait changed 400,250,624,550 2000
        click 512,331
        wait changed 300,200,724,600 2000
        click 450,285
        click 470,369
        click 574,573
        wait changed 340,160,690,610 5000
        click 512,526
        wait not window COptMain
        wait part WaitForEnter
        type {Return}
    )";
}

// The lesson's last box closes and the game gives way to the tutorial page.
constexpr const char* kChapterEnd = R"(
    type {Return}
    wait page tutorial
    shot
)";

// The face of a lesson box, which stands at (300, 200).
constexpr uint32_t kChapterBoxFace = 0x080705u;  // the window frame's near-black face (8, 7, 5)

using SChapterScreen = walk_fixture::SWalkScreen;

class TutorialChaptersWalkThroughTest : public walk_fixture::CWalkTest {
protected:
    // The lesson's box over the screen it explains, at (300, 200).
    static int BoxFace(const SChapterScreen& screen) { return screen.Count(300, 200, 620, 410, kChapterBoxFace); }
    void ExpectNoParsingErrors() { EXPECT_EQ(Read("ParsingErrors.csv"), "File\tLine\tMessage\tExpression\n"); }
};

// Chapter 2: the production window by its key, three boxes over it, the research window by its
// key, a box over it, the end.
TEST_F(TutorialChaptersWalkThroughTest, ChapterTwoTeachesProductionTheBudgetAndResearch) {
    Walk(ChapterStart(4) + R"(
        wait part TUT2_PROD
        type {Return}
        wait part IsIW
        type p
        wait part TUT2_SHARES
        wait window CProductionWindow
        wait changed 300,200,620,400 1000
        shot
        type {Return}
        wait part TUT2_MONEY
        type {Return}
        wait part TUT2_QUEUE
        type {Return}
        wait part TUT2_TECH
        type {Return}
        wait part IsIW
        type t
        wait part TUT2_RESEARCH
        wait window CTechnologyWindow
        wait changed 300,200,620,400 1000
        shot
        type {Return}
        wait part TUT2_END
    )" + kChapterEnd);
    ExpectNoParsingErrors();
    const std::vector<SChapterScreen> screens = TakeScreens(3);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_GT(BoxFace(screens[0]), 30000);
    EXPECT_GT(BoxFace(screens[1]), 30000);
    // The box text differs between the two windows' lessons.
    EXPECT_GT(screens[1].Changed(screens[0], 310, 235, 610, 350), 500);
    EXPECT_LT(BoxFace(screens[2]), 1000) << "the tutorial page, no box";
}

// Chapter 3: the politics window by its key, Italy's invitation accepted in its answer box, the
// trade window by its key. The box's Accept stands at the height its three lines of text leave it.
TEST_F(TutorialChaptersWalkThroughTest, ChapterThreeTeachesThePoliticsWindowAnAllianceAndTrade) {
    Walk(ChapterStart(2) + R"(
        wait part TUT3_POLITICS
        type {Return}
        wait part IsIW
        type d
        wait part TUT3_HOME
        wait window CPoliticsWindow
        type {Return}
        wait part TUT3_ACTIONS
        type {Return}
        wait part TUT3_OFFER
        type {Return}
        wait part CheckMilAlliance
        wait window CVQAnswerInvitationWindow
        click 260,228
        wait not window CVQAnswerInvitationWindow
        wait part TUT3_TRADE
        type {Return}
        wait part IsIW
        type r
        wait part TUT3_DEALS
        wait window CTradeWindow
        wait changed 300,200,620,400 1000
        shot
        type {Return}
        wait part TUT3_END
    )" + kChapterEnd);
    ExpectNoParsingErrors();
    const std::vector<SChapterScreen> screens = TakeScreens(2);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_GT(BoxFace(screens[0]), 30000);
}

// Chapter 4: a counter in Kirchow clicked, the army sent to Mittelau by a right click, the
// boxes on missions and the timed attack, the supply map's button.
TEST_F(TutorialChaptersWalkThroughTest, ChapterFourTeachesMovingMissionsAndSupply) {
    m_clockTicksPerPass = 10;
    Walk(ChapterStart(3) + R"(
        wait part TUT4_SELECT
        type {Return}
        wait part ArmySelected
        click 523,384
        wait window CUnitWindow
        wait part TUT4_MOVE
        type {Return}
        wait part ArmyIn
        rclick 493,442
        wait part TUT4_MISSIONS
        type {Return}
        wait part TUT4_TIMED
        type {Return}
        wait part TUT4_SUPPLY
        type {Return}
        wait part IsButtonPress
        shot
        click 115,755
        wait part TUT4_END
        wait changed 300,200,620,400 1000
        shot
    )" + kChapterEnd);
    ExpectNoParsingErrors();
    const std::vector<SChapterScreen> screens = TakeScreens(3);
    ASSERT_EQ(screens.size(), 3u);
    // The supply map colours the map around the box anew.
    EXPECT_GT(screens[1].Changed(screens[0], 640, 120, 1000, 640), 20000);
    EXPECT_GT(BoxFace(screens[1]), 30000);
}

// Chapter 5: at war with Poland, the 4th Army's counter clicked, the Polish province right-clicked
// and the timed-attack menu's OK: the battle is fought until no Polish division is left there and
// the province is Germany's.
TEST_F(TutorialChaptersWalkThroughTest, ChapterFiveIsALandBattleWonOnTheBorder) {
    m_clockTicksPerPass = 10;
    Walk(ChapterStart(1) + R"(
        wait part TUT5_ENEMY
        type {Return}
        wait part ArmySelected
        click 493,442
        wait window CUnitWindow
        wait part TUT5_ATTACK
        type {Return}
        wait part NoEnemyIn
        rclick 621,462
        wait window CTimeMenu
        click 668,572
        wait not window CTimeMenu
        wait 6000 part TUT5_WON
        wait changed 300,200,620,400 1000
        shot
    )" + kChapterEnd);
    ExpectNoParsingErrors();
    const std::vector<SChapterScreen> screens = TakeScreens(2);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_GT(BoxFace(screens[0]), 30000);
}

// Chapter 6: at war with China, the Combined Fleet taken from Tokyo's province window, sent by a
// right click into the sea zone of the Chinese squadron, and the zone cleared; then the air group
// chosen from the air list (the "War declared abroad" box over the list's button closed first)
// and rebased by a right click on the Yokosuka air base and the menu's Rebase, until it is there.
TEST_F(TutorialChaptersWalkThroughTest, ChapterSixFightsItsSeaBattleAndRebasesItsAirGroup) {
    m_clockTicksPerPass = 10;
    Walk(ChapterStart(5) + R"(
        wait part TUT6_FLEET
        type {Return}
        wait part FleetSelected
        click 120,445
        wait window CUnitWindow
        wait part TUT6_SAIL
        type {Return}
        wait part FleetIn
        rclick 839,527
        wait 6000 part TUT6_SEA_BATTLE
        type {Return}
        wait 6000 part TUT6_AIR
        wait changed 300,200,620,400 1000
        shot
        type {Return}
        wait part AirSelected
        wait window CMessageBoxGoto
        # the box's OK by its key: its place follows the length of the box's text
        type {Return}
        wait not window CMessageBoxGoto
        click 104,78
        wait window CAirListWindow
        click 130,160
        wait window CUnitWindow
        wait part TUT6_BASE
        type {Return}
        wait part AirIn
        rclick 470,440
        wait changed 420,400,620,540 5000
        click 480,433
        wait 6000 part TUT6_END
        wait changed 300,200,620,400 1000
        shot
    )" + kChapterEnd);
    ExpectNoParsingErrors();
    const std::vector<SChapterScreen> screens = TakeScreens(3);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_GT(BoxFace(screens[0]), 30000);
    EXPECT_GT(BoxFace(screens[1]), 30000);
    EXPECT_GT(screens[1].Changed(screens[0], 310, 235, 610, 350), 500) << "the end's text, not the air lesson's";
    EXPECT_LT(BoxFace(screens[2]), 1000) << "the tutorial page, no box";
}

}  // namespace

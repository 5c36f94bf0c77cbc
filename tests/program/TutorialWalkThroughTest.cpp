// The sample lesson played to its end in the real program on the sample world (WalkFixture.h):
// the player starts chapter 1 from the tutorial page and does what each part of the lesson asks
// by clicks and keys, each given once the part that asks for it runs, until the lesson's end box
// closes and the game gives way to the tutorial page again. Set VQ_WALKTHROUGH_SCREENS=<folder>
// to keep the pictures the walk looks at.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The tutorial page, chapter 1's button, the welcome band once drawn (a lesson's part runs after
// the frame is drawn, so a picture waits for the screen to change); the options menu (F10) then
// turns the answer buttons' delay off (settings, the delay's row and "None", OK, back to the
// game), so that a box's buttons answer at once. The lesson still waits for Enter.
constexpr const char* kTutorialWalkStart = R"(
    wait page main
    click 512,345
    wait page tutorial
    shot
    click 586,92
    wait game
    wait part WaitForEnter
    wait changed 30,32,740,72 1000
    shot
    type {F10}
    wait window COptMain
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
)";

// The lesson: its Enter button; the boxes on the country and its capital; the production button
// by its key; the selection's box, then any click once the whole screen is a hot spot; the
// alliance's box and, in the politics window, the Europe tab, Italy, "Joining an alliance" and the
// join dialog's OK once it shows the chance; the provinces list back beside the map; the loading
// step's box; once the war's first reports are in (they come with the hour after the declaration)
// and closed, the army list, the 3rd Army's row in Kiel and its window's load button; the scroll
// step's box, a scroll, the end box. The Dutch refusal of the lesson's offer and the war's
// reports are message boxes that come with the game's hours: they are answered whenever the walk
// waits for what they hold up, until the boxes the walk looks at (the lesson's own boxes are of
// the same class).
constexpr const char* kTutorialWalkLesson = R"(
    click 930,64
    wait part TUT_INTRO
    type {Return}
    wait part TUT_CAPITAL
    type {Return}
    wait part IsButtonPress
    type p
    wait part TUT_SELECT
    type {Return}
    wait part WaitForHotSpotClick
    click 700,740
    wait part TUT_ALLIANCE
    type {Return}
    answer CMessageBoxNormal CMessageBoxDetail CMessageBoxGoto
    wait part CheckMilAlliance
    wait not window CMessageBoxNormal
    type d
    wait window CPoliticsWindow
    click 279,223
    click 123,617
    click 872,261
    wait count 520,305,660,325 00FA00 1
    shot
    click 731,364
    click 32,38
    wait window CProvinceListWindow
    wait part TUT_LOAD
    type {Return}
    wait part CheckIfAnyLoadedUnits
    wait date 1936 1 1 3
    wait not window CMessageBoxGoto
    wait not window CMessageBoxDetail
    wait not window CMessageBoxNormal
    click 64,78
    wait window CArmyListWindow
    click 130,422
    wait window CUnitWindow
    click 186,591
    answer none
    wait part TUT_SCROLL
    wait changed 300,200,620,410 20000
    shot
    type {Return}
    wait part WaitForScroll
    type {Left}
    wait part TUT_END
    wait changed 300,200,620,410 20000
    shot
    type {Return}
    wait page tutorial
    shot
)";

using STutorialWalkScreen = walk_fixture::SWalkScreen;

class TutorialWalkThroughTest : public walk_fixture::CWalkTest {};

// The tutorial page reads on its ground: the black title and check box label, the amber
// descriptions, the chapters' buttons, and with the check box pressed the three chapters that are no
// battle greyed.
TEST_F(TutorialWalkThroughTest, ThePagesTextsReadOnItsGroundWithTheCheckBoxEitherWay) {
    Walk(R"(
        wait page main
        click 512,345
        wait page tutorial
        move 10,740
        contrast
        texts
        shot
        click 104,304
        wait changed 536,248,756,456 2000
        move 10,740
        contrast
        texts
        shot
    )");
    const std::vector<STutorialWalkScreen> screens = TakeScreens(2);
    ASSERT_EQ(screens.size(), 2u);
    // The title's black letters stand on the page's light ground, not on black.
    EXPECT_GT(screens[0].Count(96, 72, 400, 88, 0x000000u), 20);
    EXPECT_GT(screens[0].Count(96, 72, 400, 88, 0xC4BAA0u), 1000);
}

// The credits page and the connection pages read on their grounds: the credits' light blue lines as
// they scroll up and the version's black letters, the name box's black title and entry (whose
// caret stands on the entry's first letter: no "texts" step there), the address box's white title.
TEST_F(TutorialWalkThroughTest, TheCreditsAndConnectionPagesReadOnTheirGrounds) {
    Walk(R"(
        wait page main
        type c
        wait page credits
        wait changed 440,600,1024,768 500
        move 10,740
        contrast
        texts
        shot
        click 512,384
        wait page main
        type m
        wait page connection
        move 10,740
        contrast
        shot
        click 512,365
        wait page tcpip
        move 10,740
        contrast
        shot
    )");
    const std::vector<STutorialWalkScreen> screens = TakeScreens(3);
    ASSERT_EQ(screens.size(), 3u);
    // The credits' first lines have come up from the foot of the page in their light blue, and the
    // version's black letters stand on its light plate.
    EXPECT_GT(screens[0].Count(440, 560, 1024, 768, 0xD0E8F8u), 50);
    EXPECT_GT(screens[0].Count(840, 0, 1024, 20, 0xECE4C4u), 1000);
    EXPECT_GT(screens[0].Count(840, 0, 1024, 20, 0x000000u), 50);
}

TEST_F(TutorialWalkThroughTest, TheSampleLessonRunsToItsEndOnClicksAndKeys) {
    Walk(std::string(kTutorialWalkStart) + kTutorialWalkLesson);
    EXPECT_EQ(Read("ParsingErrors.csv"), "File\tLine\tMessage\tExpression\n");
    const std::vector<STutorialWalkScreen> screens = TakeScreens(6);
    ASSERT_EQ(screens.size(), 6u);
    const STutorialWalkScreen& page = screens[0];
    const STutorialWalkScreen& welcome = screens[1];
    const STutorialWalkScreen& joining = screens[2];
    const STutorialWalkScreen& scrolling = screens[3];
    const STutorialWalkScreen& last = screens[4];
    const STutorialWalkScreen& back = screens[5];

    // The welcome band's title in white and its text in the lesson's amber over the dark screen.
    constexpr uint32_t kWhite = 0xFFFFFFu;
    constexpr uint32_t kAmber = 0xFFBD00u;
    EXPECT_GT(welcome.Count(30, 8, 300, 30, kWhite), 200);
    EXPECT_GT(welcome.Count(30, 32, 740, 72, kAmber), 1000);
    // Italy's answer is sure: the join dialog shows the chance of 100 in green.
    constexpr uint32_t kSureChance = 0x00FA00u;
    EXPECT_GT(joining.Count(520, 305, 660, 325, kSureChance), 0);
    // With the army aboard, the scroll step's box and then the last part's box stand at
    // (300, 200): the same face, other words.
    constexpr uint32_t kBoxFace = 0x080705u;  // the window frame's near-black face (8, 7, 5)
    EXPECT_GT(scrolling.Count(300, 200, 620, 410, kBoxFace), 30000);
    EXPECT_GT(last.Count(300, 200, 620, 410, kBoxFace), 30000);
    EXPECT_GT(last.Changed(scrolling, 310, 235, 610, 350), 500);
    // Closing the last box ends the lesson: the tutorial page is back as it was.
    EXPECT_TRUE(back.SameAs(page, 0, 0, 1024, 768));
    EXPECT_FALSE(last.SameAs(page, 536, 72, 756, 104));
}

}  // namespace

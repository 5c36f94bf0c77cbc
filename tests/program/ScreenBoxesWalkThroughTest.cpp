// Boxes of the screens as a player meets them: the program closed with the message settings page
// open ends cleanly; each box's texts stay inside it and clear of its neighbours.
// The real program on the sample world under SDL's dummy drivers (WalkFixture.h). Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class ScreenBoxesWalkThroughTest : public walk_fixture::CWalkTest {};

// The options menu's settings, then their message page; the walk ends with the page open, so
// the program's window closes over it and the program must still end with code 0 (the
// sanitizers fail a call into an object already destroyed at exit). The page's buttons stand
// apart.
TEST_F(ScreenBoxesWalkThroughTest, TheProgramClosesCleanlyWithTheMessagePageOpen) {
    Walk(std::string(walk_fixture::kWalkStartGame) + walk_fixture::kWalkOpenSettings + R"(
        click 514,544
        wait changed 400,230,640,600 2000
        shot
    )");
    const std::vector<walk_fixture::SWalkScreen> screens = TakeScreens(1);
    ASSERT_EQ(screens.size(), 1u);
    // The page's buttons, each centred on its fifth of the 350-pixel dialog from x 337: DEFAULT
    // (on x 477) and ALLPAUSE (on x 547) stand apart, the dialog's face between them.
    constexpr uint32_t kDialogFace = 0x080705u;  // the options menu's near-black face (8, 7, 5)
    EXPECT_GE(screens[0].Count(504, 582, 518, 596, kDialogFace), 2 * 14) << "the buttons run into each other";
}

// Germany's start box (and the unit row beside it), then its politics window: the ministers'
// names wrapped within their boxes.
TEST_F(ScreenBoxesWalkThroughTest, TheStartBoxAndThePoliticsWindowKeepTheirTextsInside) {
    Walk(std::string(walk_fixture::kWalkStartGermany) + R"(
        shot
        click 383,438
        wait window CHints
        click 498,246
        wait not window CHints
        type d
        wait window CPoliticsWindow
        shot
        texts
    )");
    const std::vector<walk_fixture::SWalkScreen> screens = TakeScreens(2);
    ASSERT_EQ(screens.size(), 2u);
    constexpr uint32_t kWhite = 0xFFFFFFu;
    // The start box: its last white line (the date the game runs until) stands above the Start
    // button, which begins at row 427; under a title of several lines it was pushed under it.
    const walk_fixture::SWalkScreen& box = screens[0];
    EXPECT_GT(box.Count(300, 396, 470, 426, kWhite), 100);
    // Beside it the home army's row: a unit without a leader of its own shows the picture of
    // nobody in particular, a grey silhouette (its figure's grey), never a "?" (its light ink).
    EXPECT_GE(box.Count(8, 302, 40, 342, 0x585858u), 50) << "no silhouette in the unit row";
    EXPECT_EQ(box.Count(8, 302, 40, 342, 0xDDDDDDu), 0) << "a question mark in the unit row";
    // The politics window: the Foreign Minister's "Joachim von Ribbentrop" takes two lines
    // beside his portrait (post 2 at 424, 451) and none of a minister's name, in its colour,
    // runs under the right-hand column's portraits (x 584 to 630).
    constexpr uint32_t kNameColour = 0xFFBD00u;
    const walk_fixture::SWalkScreen& politics = screens[1];
    EXPECT_GT(politics.Count(472, 466, 580, 480, kNameColour), 20);
    EXPECT_GT(politics.Count(472, 480, 580, 496, kNameColour), 20);
    EXPECT_EQ(politics.Count(580, 403, 631, 640, kNameColour), 0);
}

// The single-player page's options panel: its boxes, and its values read on their ground (the
// grey of the values not chosen on a dark well beside the radio buttons).
TEST_F(ScreenBoxesWalkThroughTest, TheOptionsPanelHoldsItsLabelsValuesAndButtons) {
    Walk(R"(
        wait page main
        click 512,385
        wait page single
        click 60,88
        wait not pixel 444,94 C4BAA0
        click 614,718
        wait changed 380,190,700,450 2000
        shot
        click 420,209
        wait changed 670,200,800,340 200
        shot
        texts
        # the values not chosen, grey, read on the ground beside the radio buttons
        contrast
        click 420,305
        wait changed 670,200,800,340 200
        contrast
    )");
    const std::vector<walk_fixture::SWalkScreen> screens = TakeScreens(2);
    ASSERT_EQ(screens.size(), 2u);
    // The box (from 374, 198) reaches past the Back button (750 to 890, rows 408 to 436) and
    // holds, with the first row chosen, its radio buttons (from 674) and their values (from
    // 696): its face shows right of them and under Back.
    constexpr uint32_t kBoxFace = 0x464E58u;  // the "panel" face (70, 78, 88)
    for (const walk_fixture::SWalkScreen& screen : screens) {
        EXPECT_GT(screen.Count(892, 300, 900, 440, kBoxFace), 800);
        EXPECT_GT(screen.Count(750, 438, 890, 446, kBoxFace), 800);
    }
    EXPECT_GT(screens[1].Count(800, 210, 900, 340, kBoxFace), 10000);
    // No label (in 208, 232, 248) runs into the values' column (from 540): each ends before it.
    constexpr uint32_t kLabel = 0xD0E8F8u;
    EXPECT_GT(screens[0].Count(380, 202, 528, 400, kLabel), 1000);
    EXPECT_EQ(screens[0].Count(528, 202, 538, 400, kLabel), 0);
}

}  // namespace

// The sample lesson played to its end in the real program on the sample world (ProgramFixture.h):
// the player starts chapter 1 from the tutorial page and does what each step asks by clicks and
// keys, until the lesson's end box closes and the game gives way to the tutorial page again. Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures the walk looks at.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Returns at every `step` passes from `from` to `to`: boxes come when the game's hours bring
// them, so each is answered by whichever Return finds it open.
std::string TutorialWalkReturns(int from, int to, int step) {
    std::string keys;
    for (int pass = from; pass <= to; pass += step) keys += ";" + std::to_string(pass) + ":{Return}";
    return keys;
}

// The clicks of the walk, in order.
std::string TutorialWalkClicks() {
    std::string clicks;
    auto add = [&clicks](int pass, const char* point) {
        clicks += (clicks.empty() ? "" : ";") + std::to_string(pass) + ":" + point;
    };
    add(10, "512,345");  // the main menu's tutorial button
    add(20, "586,92");   // chapter 1
    // In the options menu (F10): settings, the answer buttons' delay row and "None", OK, back to
    // the game; a box's buttons then answer at once.
    add(52, "512,331");
    add(57, "450,285");
    add(58, "470,369");
    add(60, "574,573");
    add(62, "512,526");
    add(64, "930,64");    // the lesson's Enter button
    add(130, "700,740");  // any click, once the lesson has lit the whole screen as a hot spot
    // The politics window: the Europe tab, Italy, "Joining an alliance" and the dialog's OK.
    add(186, "279,223");
    add(190, "123,617");
    add(194, "872,261");
    add(198, "731,364");
    add(212, "32,38");  // the provinces list, back beside the map
    // The army list, the 3rd Army's row in Kiel and its window's load button.
    add(470, "64,78");
    add(476, "130,422");
    add(484, "186,591");
    return clicks;
}

std::string TutorialWalkKeys() {
    std::string keys = "50:{F10}";
    keys += TutorialWalkReturns(72, 90, 6);    // the first two message boxes
    keys += ";100:p";                          // the production button, as the lesson asks
    keys += TutorialWalkReturns(110, 122, 6);  // the selection's box
    keys += TutorialWalkReturns(150, 174, 6);  // the alliance's box and the Dutch refusal
    keys += ";182:d";                          // the politics window
    keys += TutorialWalkReturns(240, 450, 7);  // the war's reports and the loading step's box
    keys += ";495:{Return};505:{Left};525:{Return}";  // the scroll box, a scroll, the end box
    return keys;
}

using STutorialWalkScreen = walk_fixture::SWalkScreen;

class TutorialWalkThroughTest : public walk_fixture::CWalkTest {};

TEST_F(TutorialWalkThroughTest, TheSampleLessonRunsToItsEndOnClicksAndKeys) {
    Walk(TutorialWalkClicks(), TutorialWalkKeys(), "18,45,197,492,520,545", 560);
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
    constexpr uint32_t kBoxFace = 0xC2B9A4u;
    EXPECT_GT(scrolling.Count(300, 200, 620, 410, kBoxFace), 30000);
    EXPECT_GT(last.Count(300, 200, 620, 410, kBoxFace), 30000);
    EXPECT_GT(last.Changed(scrolling, 310, 235, 610, 350), 500);
    // Closing the last box ends the lesson: the tutorial page is back as it was.
    EXPECT_TRUE(back.SameAs(page, 0, 0, 1024, 768));
    EXPECT_FALSE(last.SameAs(page, 536, 72, 756, 104));
}

}  // namespace

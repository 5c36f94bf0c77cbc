// The game's messages in the real program on the sample world under SDL's dummy drivers: the
// start box over a new game, a revolt's message as a box with its go-to button and as a line of
// the history strip, and a double click on that line that centres the map on the province.
// Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures the walk looks at.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The single-player page's clicks that start the sample scenario as England; the start box
// stands from pass 32 on.
constexpr const char* kMessagesWalkStart = "10:512,385;20:60,88;26:300,94;32:934,718";
// The start box's start button, then the hints window's close button.
constexpr const char* kMessagesWalkCloseStart = "40:383,438;42:498,246";
// The revolt's line, the newest of the history strip.
constexpr const char* kMessagesWalkRevoltLine = "420,682";
// The end box's button, where the start box had its own.
constexpr const char* kMessagesWalkEndButton = "382,455";

using SMessagesWalkScreen = walk_fixture::SWalkScreen;

class MessagesWalkThroughTest : public walk_fixture::CWalkTest {};

TEST_F(MessagesWalkThroughTest, TheStartBoxARevoltsBoxAndItsHistoryLineWhoseDoubleClickCentresTheMap) {
    Walk(std::string(kMessagesWalkStart) + ";" + kMessagesWalkCloseStart + ";54:" + kMessagesWalkRevoltLine + ";54:" +
             kMessagesWalkRevoltLine + ",2",
         "44:{F12}revolt 5{Return};46:{F12}", "38,43,50,58", 60);
    const std::vector<SMessagesWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 4u);
    for (const SMessagesWalkScreen& screen : screens) ASSERT_EQ(screen.width, 1024);
    const SMessagesWalkScreen& startBox = screens[0];
    const SMessagesWalkScreen& started = screens[1];
    const SMessagesWalkScreen& revolt = screens[2];
    const SMessagesWalkScreen& centred = screens[3];
    // The start box over the map until its button is clicked.
    EXPECT_GT(startBox.Changed(started, 228, 280, 542, 484), 20000);
    // The revolt's box at the top with its OK and go-to buttons.
    EXPECT_GT(revolt.Changed(started, 312, 110, 626, 218), 20000);
    // Its line in the history strip, the newest.
    EXPECT_GT(revolt.Changed(started, 284, 674, 560, 690), 200);
    // The double click on the line moves the map to Rosyth, far up the coast.
    EXPECT_GT(centred.Changed(revolt, 320, 230, 1020, 640), 100000);
}

// A scenario that ends where it starts: the end box comes at once in place of the start box,
// with the alliances' totals, and its button leaves the game for the end page.
TEST_F(MessagesWalkThroughTest, TheEndDateEndsTheGameOnAnEndPage) {
    const fs::path scenario = m_root / "scenarios" / "1936.vqg";
    std::string text = Read("scenarios/1936.vqg");
    const std::string end = "enddate = { year = 1948 month = december day = 29 hour = 23 }";
    const std::string now = "enddate = { year = 1936 month = january day = 0 hour = 0 }";
    for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, at + now.size()))
        text.replace(at, end.size(), now);
    {
        std::ofstream out(scenario, std::ios::binary | std::ios::trunc);
        out << text;
    }
    Walk(std::string(kMessagesWalkStart) + ";40:" + kMessagesWalkEndButton, "", "36,60", 62);
    const std::vector<SMessagesWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 2u);
    const SMessagesWalkScreen& endBox = screens[0];
    const SMessagesWalkScreen& endPage = screens[1];
    // The end box's third totals bar is red; the start box has none.
    auto red = [](const SMessagesWalkScreen& screen) {
        int count = 0;
        for (int y = 416; y < 438; ++y)
            for (int x = 286; x < 482; ++x) {
                const uint32_t pixel = screen.At(x, y);
                count += ((pixel >> 16) & 0xff) > 160 && ((pixel >> 8) & 0xff) < 90 && (pixel & 0xff) < 90 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(red(endBox), 2000);
    // The end page stands over the whole screen.
    EXPECT_GT(endPage.Changed(endBox, 0, 0, 1024, 768), 500000);
    // Its own picture, not the box's totals bar, fills the bar's place.
    EXPECT_GT(endPage.Changed(endBox, 286, 416, 482, 438), 2000);
}
}  // namespace

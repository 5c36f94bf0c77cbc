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

// From the main menu to the start of the sample scenario as England.
constexpr const char* kMessagesWalkStart = R"(
    wait page main
    click 512,385
    wait page single
    click 60,88
    wait not pixel 300,94 C4BAA0
    click 300,94
    wait pixel 910,712 B89A74
    click 934,718
)";

using SMessagesWalkScreen = walk_fixture::SWalkScreen;

class MessagesWalkThroughTest : public walk_fixture::CWalkTest {};

TEST_F(MessagesWalkThroughTest, TheStartBoxARevoltsBoxAndItsHistoryLineWhoseDoubleClickCentresTheMap) {
    // Pictures of the start box, of the map once it and the hints window are closed, of the
    // revolt's box once the console is closed, and of the map once the double click on the
    // revolt's line (the newest of the history strip) moved it.
    Walk(std::string(kMessagesWalkStart) + R"(
        wait game
        wait window CStartupBox
        shot
        click 383,438
        wait window CHints
        click 498,246
        wait not window CHints
        shot
        type {F12}revolt 5{Return}
        wait window CConsole
        type {F12}
        wait not window CConsole
        wait window CMessageBoxGoto
        shot
        click 420,682
        dclick 420,682
        wait changed 320,230,1020,640 100000
        shot
    )");
    const std::vector<SMessagesWalkScreen> screens = TakeScreens(4);
    ASSERT_FALSE(screens.empty());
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
    // The end box's button stands at its foot, below the alliances' legends.
    Walk(std::string(kMessagesWalkStart) + R"(
        wait window CEndBox
        shot
        click 382,486
        wait page loser
        shot
    )");
    const std::vector<SMessagesWalkScreen> screens = TakeScreens(2);
    ASSERT_FALSE(screens.empty());
    const SMessagesWalkScreen& endBox = screens[0];
    const SMessagesWalkScreen& endPage = screens[1];
    // The end box's third totals legend carries its alliance's red band; the start box has none.
    auto red = [](const SMessagesWalkScreen& screen) {
        int count = 0;
        for (int y = 428; y < 472; ++y)
            for (int x = 284; x < 300; ++x) {
                const uint32_t pixel = screen.At(x, y);
                count += ((pixel >> 16) & 0xff) > 160 && ((pixel >> 8) & 0xff) < 90 && (pixel & 0xff) < 90 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(red(endBox), 300);
    // The end page stands over the whole screen.
    EXPECT_GT(endPage.Changed(endBox, 0, 0, 1024, 768), 500000);
    // Its own picture, not the box's totals legend, fills the legend's place.
    EXPECT_GT(endPage.Changed(endBox, 286, 430, 482, 470), 4000);
}
}  // namespace

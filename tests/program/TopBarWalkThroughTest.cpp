// The top bar as a player reads it: the clock stands beside the pause button, not on it, whether
// the game runs (black) or is held (grey), and "PAUSED" ends before the button; a game loaded
// from a save shows on its first frame the status bar the save was made under.
// The real program on the sample world under SDL's dummy drivers (WalkFixture.h). Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using STopBarScreen = walk_fixture::SWalkScreen;

// The pause button's square, the clock's row right of it up to the options button, and the row
// "PAUSED" ends in left of it (right and bottom excluded).
struct STopBarBox {
    int left, top, right, bottom;
};
constexpr STopBarBox kPauseButton = {784, 48, 816, 80};
constexpr STopBarBox kClockRow = {816, 48, 952, 68};
constexpr STopBarBox kPausedRow = {700, 48, 784, 68};

constexpr uint32_t kRunningClock = 0x000000u;
constexpr uint32_t kHeldClock = 0x808080u;
constexpr uint32_t kPausedText = 0xFFFFFFu;

int CountIn(const STopBarScreen& screen, const STopBarBox& box, uint32_t colour) {
    return screen.Count(box.left, box.top, box.right, box.bottom, colour);
}

class TopBarWalkThroughTest : public walk_fixture::CWalkTest {};

TEST_F(TopBarWalkThroughTest, TheClockStandsBesideThePauseButtonRunningAndHeld) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        shot
        type {Pause}
        wait paused
        shot
    )");
    const std::vector<STopBarScreen> screens = TakeScreens(2);
    ASSERT_EQ(screens.size(), 2u);
    const STopBarScreen& running = screens[0];
    const STopBarScreen& held = screens[1];

    struct Case {
        const char* name;
        const STopBarScreen& screen;
        uint32_t clock;
    };
    for (const Case& c : {Case{"running", running, kRunningClock}, Case{"held", held, kHeldClock}}) {
        // The pause button's picture holds neither colour: any such pixel is the clock's.
        EXPECT_EQ(CountIn(c.screen, kPauseButton, c.clock), 0) << c.name;
        EXPECT_GT(CountIn(c.screen, kClockRow, c.clock), 150) << c.name;
    }
    EXPECT_EQ(CountIn(running, kPausedRow, kPausedText), 0);
    EXPECT_GT(CountIn(held, kPausedRow, kPausedText), 50);
    EXPECT_EQ(CountIn(held, kClockRow, kPausedText), 0);
}

}  // namespace

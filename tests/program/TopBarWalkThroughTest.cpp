// The top bar as a player reads it: the clock stands beside the pause button, not on it, whether
// the game runs (black) or is held (grey), and "PAUSED" ends before the button; a game loaded
// from a save shows on its first frame the status bar the save was made under.
// The real program on the sample world under SDL's dummy drivers (WalkFixture.h). Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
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

// The contrast ratio of two colours 0xRRGGBB (1 to 21), from their relative luminances.
double TopBarContrast(uint32_t one, uint32_t other) {
    auto luminance = [](uint32_t colour) {
        auto channel = [](uint32_t value) {
            const double v = static_cast<double>(value & 0xFFu) / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour >> 16) + 0.7152 * channel(colour >> 8) + 0.0722 * channel(colour);
    };
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    return a > b ? a / b : b / a;
}

// The colour most pixels of the box show besides the one given: the ground under a text.
uint32_t GroundIn(const STopBarScreen& screen, const STopBarBox& box, uint32_t text) {
    std::map<uint32_t, int> counts;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (screen.At(x, y) != text) ++counts[screen.At(x, y)];
    uint32_t ground = text;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) ground = colour, most = count;
    return ground;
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
    // The running clock reads black on the plate under it. Held, its grey cannot reach the same
    // contrast against any ground the black also reads on.
    constexpr STopBarBox kClockText = {820, 51, 910, 65};
    EXPECT_GE(TopBarContrast(kRunningClock, GroundIn(running, kClockText, kRunningClock)), 4.5);
    EXPECT_EQ(CountIn(running, kPausedRow, kPausedText), 0);
    EXPECT_GT(CountIn(held, kPausedRow, kPausedText), 50);
    EXPECT_EQ(CountIn(held, kClockRow, kPausedText), 0);
}

// The status bar at a paused hour of the third day (the day's flows made), then the game saved
// through the options menu; the save loaded from the single-player page shows the same status
// bar, figures and colours, on its first frame, before any hour of the loaded game has run.
TEST_F(TopBarWalkThroughTest, ALoadedGameShowsTheSavedStatusBarOnItsFirstFrame) {
    m_clockTicksPerPass = 33;
    // Two days are long enough for the session's seed to bring an event or a message that holds
    // the clock: the walk answers such a window whenever it waits.
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        answer CEventWindow CMessageBoxNormal CMessageBoxGoto
        wait 20000 date 1936 1 3 5
        type {Pause}
        wait paused
        shot
        type {F10}
        wait window COptMain
        click 512,285
        wait changed 400,230,640,600 2000
        click 575,552
        wait file scenarios/save games/England_1936_January_3.vqg
    )");
    const std::vector<STopBarScreen> saved = TakeScreens(1);
    ASSERT_EQ(saved.size(), 1u);

    Walk(R"(
        wait page main
        click 512,385
        wait page single
        click 130,511
        wait not pixel 300,94 C4BAA0
        # England comes chosen: the save names this player for it
        wait pixel 910,712 B89A74
        click 934,718
        wait game
        shot
    )");
    const std::vector<STopBarScreen> loaded = TakeScreens(1);
    ASSERT_EQ(loaded.size(), 1u);
    // Stocks with their colours, manpower, bombs, dissent, transport and industry.
    EXPECT_EQ(loaded[0].Changed(saved[0], 0, 0, 1024, 24), 0);
}

}  // namespace

// The minimap as a player reads it: the night of its day-and-night overlay shades the world
// rather than hiding it, so the view frame never sits on a blank band while the night slides by
// the hour. The real program on the sample world under SDL's dummy drivers (WalkFixture.h). Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using SMinimapScreen = walk_fixture::SWalkScreen;

// The overlay's night colour, and the part of the minimap it may cover at 1024×768 (the picture
// at (8, 663), the overlay clipped 4 pixels inside its right and bottom edges).
constexpr uint32_t kMinimapNight = 0x0A0A28u;
constexpr int kMinimapLeft = 8, kMinimapTop = 663, kMinimapRight = 254, kMinimapBottom = 755;

// Night pixels, and night pixels whose right neighbour is night too (a run that hides the world).
struct SNightCount {
    int pixels = 0;
    int covered = 0;
};
SNightCount CountNight(const SMinimapScreen& screen) {
    SNightCount count;
    for (int y = kMinimapTop; y < kMinimapBottom; ++y)
        for (int x = kMinimapLeft; x < kMinimapRight; ++x) {
            if (screen.At(x, y) != kMinimapNight) continue;
            ++count.pixels;
            if (x + 1 < kMinimapRight && screen.At(x + 1, y) == kMinimapNight) ++count.covered;
        }
    return count;
}

class MinimapWalkThroughTest : public walk_fixture::CWalkTest {};

// At midnight of the first day and again eleven hours on, with the night elsewhere.
TEST_F(MinimapWalkThroughTest, TheNightShadesTheWorldWithoutHidingIt) {
    m_clockTicksPerPass = 33;
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        shot
        wait date 1936 1 1 11
        shot
    )");
    const std::vector<SMinimapScreen> screens = TakeScreens(2);
    ASSERT_EQ(screens.size(), 2u);
    for (const SMinimapScreen& screen : screens) {
        const SNightCount night = CountNight(screen);
        EXPECT_GT(night.pixels, 2000);
        EXPECT_EQ(night.covered, 0);
    }
    // The night moved with the hour.
    EXPECT_GT(screens[1].Changed(screens[0], kMinimapLeft, kMinimapTop, kMinimapRight, kMinimapBottom), 1000);
}

}  // namespace

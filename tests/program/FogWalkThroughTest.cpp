// The fog of war in the running program (WalkFixture.h): England's opening view shows its own land,
// its ally France and the waters its ports look out on in their colours, and draws Holland, Belgium
// and the open North Sea, which it cannot see, darkened to half. The console's "nofog" lifts the
// fog and the next frame shows those provinces in their full colours; "nofog" again brings the
// darkening back. Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using SFogWalkScreen = walk_fixture::SWalkScreen;

// A rectangle of the opening view inside one kind of ground, away from counters, names, borders
// and the console's corner (right and bottom excluded).
struct SFogWalkPatch {
    const char* name;
    int left;
    int top;
    int right;
    int bottom;
    bool seen;
};

constexpr SFogWalkPatch kFogWalkPatches[] = {
    {"Holland's coast", 880, 270, 1020, 304, false},  // clear of the Dutch army's counter below it
    {"Belgium", 930, 400, 1000, 434, false},  // clear of the counter at its south-east corner
    {"the open North Sea", 800, 110, 1000, 200, false},
    {"England north of London", 360, 320, 460, 400, true},
    {"the Channel", 560, 440, 640, 500, true},
    {"northern France (an ally)", 560, 560, 700, 640, true},
};

// The fogged form of a colour: each channel halved.
uint32_t FogWalkHalved(uint32_t colour) {
    return (colour >> 1) & 0x7F7F7Fu;
}

// Pixels of the patch that are the other picture's colour halved, and not that colour itself.
int FogWalkHalvedPixels(const SFogWalkScreen& fogged, const SFogWalkScreen& clear,
                        const SFogWalkPatch& patch) {
    int count = 0;
    for (int y = patch.top; y < patch.bottom; ++y)
        for (int x = patch.left; x < patch.right; ++x) {
            const uint32_t bright = clear.At(x, y);
            count += fogged.At(x, y) == FogWalkHalved(bright) && fogged.At(x, y) != bright ? 1 : 0;
        }
    return count;
}

class FogWalkThroughTest : public walk_fixture::CWalkTest {};

// Pictures as the game starts, once the console that ran "nofog" is closed, and once the one that
// ran "nofog" again is closed. The game clock is driven by the passes and the walk takes far fewer
// passes than a game hour, so nothing changes what England sees however loaded the machine is. The
// patches lie outside the console's corner, which stays drawn.
TEST_F(FogWalkThroughTest, WhatThePlayerCannotSeeIsDarkenedUntilTheConsoleLiftsTheFog) {
    m_clockTicksPerPass = 1;
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        shot
        type {F12}nofog{Return}
        wait window CConsole
        type {F12}
        wait not window CConsole
        shot
        type {F12}nofog{Return}
        wait window CConsole
        type {F12}
        wait not window CConsole
        shot
        wait 1 not date 1936 1 1 1
    )");
    const std::vector<SFogWalkScreen> screens = TakeScreens(3);
    ASSERT_FALSE(screens.empty());
    const SFogWalkScreen& fogged = screens[0];
    const SFogWalkScreen& clear = screens[1];
    const SFogWalkScreen& again = screens[2];
    for (const SFogWalkPatch& patch : kFogWalkPatches) {
        const int area = (patch.right - patch.left) * (patch.bottom - patch.top);
        if (patch.seen) {
            EXPECT_TRUE(clear.SameAs(fogged, patch.left, patch.top, patch.right, patch.bottom)) << patch.name;
            EXPECT_EQ(FogWalkHalvedPixels(fogged, clear, patch), 0) << patch.name;
        } else {
            EXPECT_EQ(FogWalkHalvedPixels(fogged, clear, patch), area) << patch.name;
        }
        EXPECT_TRUE(again.SameAs(fogged, patch.left, patch.top, patch.right, patch.bottom)) << patch.name;
    }
}

}  // namespace

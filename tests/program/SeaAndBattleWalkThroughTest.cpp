// The sea and battle windows reached from the map of the running program (WalkFixture.h): a click
// on the North Sea shows the sea window with its picture, name and sea neighbours, and a click on
// a neighbour's row moves the map and the window there; a click on the counter of an army fighting
// rebels in London shows its unit window, whose battle row opens the battle window. Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using SSeaWalkScreen = walk_fixture::SWalkScreen;

class SeaAndBattleWalkThroughTest : public walk_fixture::CWalkTest {};

constexpr uint32_t kSeaWalkPicture = 0x336699u;  // (51, 102, 153): the sea picture's blue
constexpr uint32_t kSeaWalkWhite = 0xFFFFFFu;
constexpr uint32_t kSeaWalkBlack = 0x000000u;

// The North Sea clicked: the sea window's picture from (0, 104) with the zone's name in black at
// (8, 112), and its sea neighbours, one row of 14 from (76, 126), each name in white with its
// border picture at (236, y). A click on the first row moves the map to that neighbour and shows
// its window.
TEST_F(SeaAndBattleWalkThroughTest, TheSeaWindowListsTheNeighboursAndARowMovesThereWithTheMap) {
    // Pictures of London's window, of the sea window, and once the map moved to the neighbour, the
    // pointer taken off the window (a roll-over text comes beside it after a real-time delay).
    // The zone's black name reads on the light band at the picture's top, the neighbours' white
    // names on its blue (the clock's grey on its plate is let pass, as everywhere).
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        shot
        contrast except "
        click 600,250
        wait window CSeaWindow
        shot
        contrast except "0:00 Jan 1, 1936"
        click 150,132
        wait changed 300,100,1024,660 200000
        move 1010,300
        shot
        contrast except "0:00 Jan 1, 1936"
    )");
    const std::vector<SSeaWalkScreen> screens = TakeScreens(3);
    ASSERT_FALSE(screens.empty());
    const SSeaWalkScreen& province = screens[0];
    const SSeaWalkScreen& sea = screens[1];
    const SSeaWalkScreen& neighbour = screens[2];
    // The picture (inside its one-pixel border) replaces London's and fills the window's head below
    // the rows.
    EXPECT_EQ(province.Count(0, 200, 256, 270, kSeaWalkPicture), 0);
    EXPECT_EQ(sea.Count(1, 200, 256, 270, kSeaWalkPicture), 255 * 70);
    EXPECT_GT(sea.Count(8, 112, 70, 124, kSeaWalkBlack), 50) << "the name";
    // Four sea neighbours of the North Sea: each row's name, legible on the picture, and its border
    // picture; no fifth row.
    for (int row = 0; row < 4; ++row) {
        const int top = 126 + 14 * row;
        EXPECT_GT(sea.Count(76, top, 200, top + 14, kSeaWalkWhite), 50) << row;
        EXPECT_LT(sea.Count(76, top, 200, top + 14, kSeaWalkPicture), 124 * 14 - 50) << row;
        EXPECT_NE(sea.At(240, top + 6), kSeaWalkPicture) << row;
    }
    EXPECT_EQ(sea.Count(76, 182, 256, 196, kSeaWalkPicture), 180 * 14);
    // Elmby Sound: the map moved north (the view all but changed), the window names the
    // neighbour and lists its own neighbours.
    EXPECT_GT(neighbour.Changed(sea, 300, 100, 1024, 660), 200000);
    EXPECT_GT(neighbour.Changed(sea, 8, 112, 200, 124), 10);
    EXPECT_GT(neighbour.Changed(sea, 76, 126, 200, 196), 200);
    EXPECT_EQ(neighbour.Count(1, 200, 256, 270, kSeaWalkPicture), 255 * 70);
}

// The console starts a revolt in London; the rebels fight the home army there within a few game
// hours (the clock follows the passes). A click on the army's counter on the map shows its
// unit window with the battle's row under its head (the progress bar red for the defenders, blue
// for the rebels); a click on that row opens the battle window: its backdrop over the window's top,
// the sides' division rows from (16, 336) and (160, 336) and the progress bar at y 312. The row's
// black province name and division counts read on its plate, and the attacker's division figure
// at (64, 240) stands clear of the leader's portrait at (20, 216).
TEST_F(SeaAndBattleWalkThroughTest, AClickOnAFightingArmyLeadsToItsBattleWindow) {
    // Four game hours in, a picture; then of the unit window once its battle row shows, and of the
    // battle window.
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        type {F12}revolt 399{Return}
        wait window CConsole
        type {F12}
        wait not window CConsole
        wait date 1936 1 1 4
        shot
        click 531,386
        contrast except "
        wait window CUnitWindow
        wait count 24,240,232,256 CD3031 100
        shot
        contrast except "0:00 Jan 1, 1936"
        click 120,220
        wait window CBattleWindow
        shot
        contrast except "0:00 Jan 1, 1936"
    )");
    const std::vector<SSeaWalkScreen> screens = TakeScreens(3);
    ASSERT_FALSE(screens.empty());
    const SSeaWalkScreen& before = screens[0];
    const SSeaWalkScreen& unit = screens[1];
    const SSeaWalkScreen& battle = screens[2];
    constexpr uint32_t kDefenders = 0xCD3031u;
    constexpr uint32_t kAttackers = 0x3165CDu;
    EXPECT_EQ(before.Count(24, 240, 232, 256, kDefenders), 0);
    EXPECT_GT(unit.Count(24, 240, 232, 256, kDefenders), 100);
    EXPECT_GT(unit.Count(24, 240, 232, 256, kAttackers), 10);
    const uint32_t backdrop = battle.At(240, 200);
    EXPECT_GT(battle.Count(8, 112, 248, 328, backdrop), 12000);
    EXPECT_LT(unit.Count(8, 112, 248, 328, backdrop), 1000);
    EXPECT_GT(battle.Changed(unit, 16, 336, 100, 384), 2000);
    EXPECT_GT(battle.Changed(unit, 160, 336, 244, 384), 2000);
    EXPECT_GT(battle.Count(28, 312, 228, 324, kDefenders), 500);
}

}  // namespace

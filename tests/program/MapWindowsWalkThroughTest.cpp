// Windows opened from the map in the running program: a right click on the player's land opens
// the menu over the map and a click on its first row the province window; a battle in the capital
// (a revolt the console starts) listed by the combat list opens the battle window. Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures the walks look at.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The map point right-clicked: English land north of London in the opening view, whose province
// window shows London.
constexpr int kMenuWalkX = 420;
constexpr int kMenuWalkY = 250;

using SMenuWalkScreen = walk_fixture::SWalkScreen;

class MapWindowsWalkThroughTest : public walk_fixture::CWalkTest {};

TEST_F(MapWindowsWalkThroughTest, ARightClickOpensTheMenuAndItsFirstRowTheProvinceWindow) {
    const std::string at = std::to_string(kMenuWalkX) + "," + std::to_string(kMenuWalkY);
    // The first row lies 12 below and 10 right of the menu's corner, which opens 16 above and 14
    // left of the pointer. Pictures before the click, of the menu once it covers the map below the
    // pointer (the player draws it), and of the side window once it shows another province.
    const std::string firstRow = std::to_string(kMenuWalkX + 4) + "," + std::to_string(kMenuWalkY + 2);
    Walk(std::string(walk_fixture::kWalkStartGame) + "shot\nrclick " + at + R"(
        wait changed 420,360,600,440 2000
        shot
        click )" + firstRow + R"(
        wait changed 0,104,256,272 500
        shot
    )");
    const std::vector<SMenuWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 3u);
    const SMenuWalkScreen& before = screens[0];
    const SMenuWalkScreen& menu = screens[1];
    const SMenuWalkScreen& province = screens[2];
    ASSERT_GT(before.width, kMenuWalkX + 100);
    // The menu covers the map below and right of the pointer (its lower rows, away from the
    // pointer's tooltip).
    const int left = kMenuWalkX;
    const int top = kMenuWalkY + 110;
    EXPECT_GT(menu.Changed(before, left, top, left + 180, top + 80), 2000);
    // The side window shows the clicked province instead of the capital: its name and figures.
    EXPECT_GT(province.Changed(menu, 0, 104, 256, 272), 500);
    // And the menu is gone again: its face no longer fills the rectangle.
    constexpr uint32_t ground = 0x080705u;  // (8, 7, 5): the menu's face
    EXPECT_GT(menu.Count(left, top, left + 180, top + 80, ground), 2000);
    EXPECT_LT(province.Count(left, top, left + 180, top + 80, ground), 100);
}


// The console starts a revolt in London, where the home army stands; the rebels' army fights it
// there within the hour. Four game hours in (the clock follows the passes), the combat list's
// button (30) lists the battle, and its row opens the battle window on it.
TEST_F(MapWindowsWalkThroughTest, ABattleInTheCapitalOpensFromTheCombatList) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        type {F12}revolt 399{Return}
        wait window CConsole
        type {F12}
        wait not window CConsole
        wait date 1936 1 1 4
        click 184,78
        wait window CCombatListWindow
        shot
        click 118,150
        wait window CBattleWindow
        shot
    )");
    const std::vector<SMenuWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 2u);
    const SMenuWalkScreen& list = screens[0];
    const SMenuWalkScreen& battle = screens[1];
    // The battle window's unit backdrop fills the top of the side bar, the combat list's row is gone.
    const uint32_t backdrop = battle.At(240, 200);
    EXPECT_GT(battle.Count(8, 112, 248, 328, backdrop), 12000);
    EXPECT_LT(list.Count(8, 112, 248, 328, backdrop), 1000);
    // Both division lists hold rows: the attacker's from (16, 336), the defender's from (160, 336).
    EXPECT_GT(battle.Changed(list, 16, 336, 100, 384), 2000);
    EXPECT_GT(battle.Changed(list, 160, 336, 244, 384), 2000);
    // The progress bar at y 312.
    EXPECT_GT(battle.Changed(list, 28, 312, 228, 324), 1000);
}

}  // namespace

// The interface buttons in a running game of the sample world, the way a player uses them: the
// real program under SDL's dummy drivers, driven by a walk script that waits for what each step
// needs (WalkFixture.h). The top row's production button opens the full-screen window, which
// hides the buttons beside the map; the back-to-map button and a list button switch the side
// window; a map-mode button recolours the map; the status bar shows its values and the roll-over
// box follows the pointer. Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures.
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The box's face, in the tip frame's colour.
constexpr uint32_t kButtonsWalkTipFace = 0xEBE1C8u;  // (235, 225, 200)
// The status values' colours.
constexpr uint32_t kButtonsWalkGreen = 0x64FF64u;  // (100, 255, 100)
constexpr uint32_t kButtonsWalkRed = 0xFF6464u;    // (255, 100, 100)

using SButtonsWalkScreen = walk_fixture::SWalkScreen;

class InterfaceButtonsWalkThroughTest : public walk_fixture::CWalkTest {};

TEST_F(InterfaceButtonsWalkThroughTest, ButtonsSwitchWindowsAndMapModesAndTheBoxFollowsThePointer) {
    // Production (button 3, top row); back to the map (44), the province list; the army list
    // (27); map mode 3 (40); the oil icon of the status bar; a province of the map. Each picture
    // once what it looks at shows: the window open, the map recoloured, the roll-over box drawn
    // (it comes after a real-time delay).
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        shot
        click 526,40
        wait window CProductionWindow
        shot
        click 30,40
        wait window CProvinceListWindow
        wait not window CProductionWindow
        shot
        click 60,74
        wait window CArmyListWindow
        shot
        click 212,752
        wait changed 300,120,1024,648 20000
        shot
        click 418,8
        wait count 418,8,800,200 EBE1C8 50
        shot
        click 600,400
        wait count 600,400,1000,700 EBE1C8 50
        shot
    )");
    const std::vector<SButtonsWalkScreen> shots = TakeScreens();
    ASSERT_EQ(shots.size(), 7u);
    for (const SButtonsWalkScreen& shot : shots) {
        ASSERT_EQ(shot.width, 1024);
        ASSERT_EQ(shot.height, 768);
    }
    const SButtonsWalkScreen& map = shots[0];
    const SButtonsWalkScreen& production = shots[1];
    const SButtonsWalkScreen& provinces = shots[2];
    const SButtonsWalkScreen& armies = shots[3];
    const SButtonsWalkScreen& recoloured = shots[4];
    const SButtonsWalkScreen& oil = shots[5];
    const SButtonsWalkScreen& province = shots[6];
    const int h = map.height;

    // The full-screen window: the list buttons (y 62) and the zoom buttons are gone, the top
    // row's technology and summary buttons stay, and the window covers the map.
    EXPECT_GT(production.Changed(map, 8, 62, 232, 86), 1000);
    EXPECT_GT(production.Changed(map, 230, h - 96, 254, h - 24), 300);
    EXPECT_EQ(production.Changed(map, 380, 24, 404, 48), 0);
    EXPECT_EQ(production.Changed(map, 900, 24, 924, 48), 0);
    EXPECT_GT(production.Changed(map, 300, 300, 900, 600), 300 * 600 / 2);

    // Back to the map: the buttons beside it are where they were (the box of the back button's
    // text lies over the first list buttons), and the map shows again.
    EXPECT_EQ(provinces.Changed(map, 208, 62, 232, 86), 0);
    EXPECT_EQ(provinces.Changed(map, 8, h - 24, 248, h), 0);
    EXPECT_LT(provinces.Changed(map, 300, 300, 900, 600), 300 * 600 / 10);

    // The army list replaces the province list in the side panel; the map stays.
    EXPECT_GT(armies.Changed(provinces, 0, 100, 256, 600), 2000);
    EXPECT_LT(armies.Changed(provinces, 300, 300, 900, 600), 300 * 600 / 10);

    // Map mode 3 recolours the map.
    int changed = 0;
    int total = 0;
    for (int y = 120; y < h - 120; y += 4)
        for (int x = 300; x < map.width; x += 4) {
            ++total;
            changed += recoloured.At(x, y) != armies.At(x, y) ? 1 : 0;
        }
    EXPECT_GT(changed, total / 4);

    // The status bar's values in green or red; the box beside the pointer over the oil icon and
    // over the province, inside the screen.
    EXPECT_GT(oil.Count(220, 6, 1000, 24, kButtonsWalkGreen) + oil.Count(220, 6, 1000, 24, kButtonsWalkRed), 50);
    EXPECT_GT(oil.Count(418, 8, 800, 200, kButtonsWalkTipFace) - recoloured.Count(418, 8, 800, 200, kButtonsWalkTipFace),
              50);
    EXPECT_GT(province.Count(600, 400, 1000, 700, kButtonsWalkTipFace) -
                  recoloured.Count(600, 400, 1000, 700, kButtonsWalkTipFace),
              50);
}

}  // namespace

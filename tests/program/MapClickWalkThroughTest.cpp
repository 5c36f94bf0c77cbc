// Left clicks on the map of the running sample game reach the player: a click on a French
// province selects it on the map and shows its province window, a click on the North Sea shows
// the sea window. The real program under SDL's dummy drivers, driven by a walk script (WalkFixture.h).
#include "WalkFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMapClickSelectedLand = 0x97804Cu;  // a selected plains province
constexpr uint32_t kMapClickLand = 0xCDB578u;
constexpr uint32_t kMapClickProvincePanel = 0x999966u;  // the plains picture (153, 153, 102)
constexpr uint32_t kMapClickSeaPanel = 0x336699u;  // the sea picture's blue

using SMapClickScreen = walk_fixture::SWalkScreen;

class MapClickWalkThroughTest : public walk_fixture::CWalkTest {};

// The game runs with London selected in its window; a picture of that, of the French province
// once it is drawn selected, and of the sea window once it shows.
TEST_F(MapClickWalkThroughTest, ClicksOnTheMapSelectAProvinceAndOpenItsWindow) {
    Walk(std::string(walk_fixture::kWalkStartGame) + R"(
        wait window CHProvinceWindow
        shot
        click 700,600
        wait pixel 650,620 97804C
        shot
        click 600,250
        wait window CSeaWindow
        shot
    )");
    const std::vector<SMapClickScreen> screens = TakeScreens(3);
    ASSERT_FALSE(screens.empty());
    const SMapClickScreen& london = screens[0];
    const SMapClickScreen& france = screens[1];
    const SMapClickScreen& sea = screens[2];
    // London, selected at the start, in the province window.
    EXPECT_EQ(london.At(540, 380), kMapClickSelectedLand);
    EXPECT_EQ(london.At(650, 620), kMapClickLand);
    EXPECT_EQ(london.At(160, 180), kMapClickProvincePanel);
    // The French province clicked is selected instead, and its window replaces London's.
    EXPECT_EQ(france.At(650, 620), kMapClickSelectedLand);
    EXPECT_EQ(france.At(540, 380), kMapClickLand);
    EXPECT_EQ(france.At(160, 180), kMapClickProvincePanel);
    EXPECT_GT(france.Changed(london, 8, 110, 190, 126), 20) << "the window names the clicked province";
    // The sea clicked: the sea window, no land selected.
    EXPECT_EQ(sea.At(280, 200), kMapClickSeaPanel);
    EXPECT_EQ(sea.At(650, 620), kMapClickLand);
    EXPECT_EQ(sea.At(540, 380), kMapClickLand);
}

}  // namespace

// Left clicks on the map of the running sample game reach the player: a click on a French
// province selects it on the map and shows its province window, a click on the North Sea shows
// the sea window. The real program under SDL's dummy drivers (ProgramFixture.h).
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The single-player page's clicks that start the sample scenario as England, closing the start
// box and the hints window; the game runs from pass 42 on, London selected in its window.
constexpr const char* kMapClickStart = "10:512,385;20:60,88;26:300,94;32:934,718;40:383,438;42:498,246";

constexpr uint32_t kMapClickSelectedLand = 0x97804Cu;  // a selected plains province
constexpr uint32_t kMapClickLand = 0xD0B77Au;
constexpr uint32_t kMapClickProvincePanel = 0xA0A8B0u;
constexpr uint32_t kMapClickSeaPanel = 0x336699u;  // the sea picture's blue

class MapClickWalkThroughTest : public program_fixture::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program_fixture::LinkMapTables(m_root);
    }

    struct SShot {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    };

    SShot Shot(int n) const {
        SShot shot;
        shot.pixels = program_fixture::ScreenPixels(Read("ScreenSave" + std::to_string(n) + ".bmp"), shot.width, shot.height);
        return shot;
    }
};

TEST_F(MapClickWalkThroughTest, ClicksOnTheMapSelectAProvinceAndOpenItsWindow) {
    const std::string input = std::string("VQ_CLICKS='") + kMapClickStart +
                              ";46:700,600;52:600,250' VQ_SCREENSHOT_AFTER_FRAMES=44,50,56 VQ_QUIT_AFTER_FRAMES=60";
    ASSERT_EQ(Run("dummy", "", input), 0) << Read("stderr.txt");
    EXPECT_EQ(Read("Error.txt"), "");
    const SShot london = Shot(0);
    const SShot france = Shot(1);
    const SShot sea = Shot(2);
    for (const SShot* shot : {&london, &france, &sea}) {
        ASSERT_EQ(shot->width, 1024);
        ASSERT_EQ(shot->height, 768);
    }
    // London, selected at the start, in the province window.
    EXPECT_EQ(london.At(540, 380), kMapClickSelectedLand);
    EXPECT_EQ(london.At(650, 620), kMapClickLand);
    EXPECT_EQ(london.At(280, 200), kMapClickProvincePanel);
    // The French province clicked is selected instead, and its window replaces London's.
    EXPECT_EQ(france.At(650, 620), kMapClickSelectedLand);
    EXPECT_EQ(france.At(540, 380), kMapClickLand);
    EXPECT_EQ(france.At(280, 200), kMapClickProvincePanel);
    int headChanged = 0;
    for (int y = 110; y < 126; ++y)
        for (int x = 8; x < 190; ++x) headChanged += london.At(x, y) != france.At(x, y) ? 1 : 0;
    EXPECT_GT(headChanged, 20) << "the window names the clicked province";
    // The sea clicked: the sea window, no land selected.
    EXPECT_EQ(sea.At(280, 200), kMapClickSeaPanel);
    EXPECT_EQ(sea.At(650, 620), kMapClickLand);
    EXPECT_EQ(sea.At(540, 380), kMapClickLand);
}

}  // namespace

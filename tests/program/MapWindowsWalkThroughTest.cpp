// Windows opened from the map in the running program: a right click on the player's land opens
// the menu over the map and a click on its first row the province window; a battle in the capital
// (a revolt the console starts) listed by the combat list opens the battle window. Set
// VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures the walks look at.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The clicks of the single-player page that start the sample scenario as England and close the
// start box and the hints window; the game runs from pass 32 on.
constexpr const char* kMapWalkStart = "10:512,385;20:60,88;26:300,94;32:934,718;40:382,456;42:498,246";
// The map point right-clicked: English land north of London in the opening view, whose province
// window shows London.
constexpr int kMenuWalkX = 420;
constexpr int kMenuWalkY = 250;

struct SMenuWalkScreen {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;

    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    // Pixels of the colour inside the rectangle (right and bottom excluded).
    int Count(int left, int top, int right, int bottom, uint32_t colour) const {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) count += At(x, y) == colour ? 1 : 0;
        return count;
    }
    // How many pixels of the rectangle differ between the two pictures.
    int Differences(const SMenuWalkScreen& other, int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) count += At(x, y) != other.At(x, y) ? 1 : 0;
        return count;
    }
};

class MapWindowsWalkThroughTest : public program_fixture::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program_fixture::LinkMapTables(m_root);
    }

    std::vector<SMenuWalkScreen> Walk(const std::string& clicks, const std::string& screenshots, int quitAfter) {
        const std::string input = "VQ_CLICKS='" + clicks + "' VQ_SCREENSHOT_AFTER_FRAMES=" + screenshots +
                                  " VQ_QUIT_AFTER_FRAMES=" + std::to_string(quitAfter);
        EXPECT_EQ(Run("dummy", "", input), 0) << Read("stderr.txt");
        EXPECT_EQ(Read("Error.txt"), "");
        return TakeScreens();
    }

    std::vector<SMenuWalkScreen> TakeScreens() {
        std::vector<SMenuWalkScreen> screens;
        const char* keep = std::getenv("VQ_WALKTHROUGH_SCREENS");
        for (int n = 0; Exists("ScreenSave" + std::to_string(n) + ".bmp"); ++n) {
            const std::string name = "ScreenSave" + std::to_string(n) + ".bmp";
            SMenuWalkScreen screen;
            screen.pixels = program_fixture::ScreenPixels(Read(name), screen.width, screen.height);
            screens.push_back(std::move(screen));
            if (keep) {
                const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
                fs::create_directories(keep);
                fs::copy_file(m_root / name, fs::path(keep) / (test + "_" + std::to_string(n) + ".bmp"),
                              fs::copy_options::overwrite_existing);
            }
        }
        return screens;
    }
};

TEST_F(MapWindowsWalkThroughTest, ARightClickOpensTheMenuAndItsFirstRowTheProvinceWindow) {
    const std::string at = std::to_string(kMenuWalkX) + "," + std::to_string(kMenuWalkY);
    // The first row lies 12 below and 10 right of the menu's corner, which opens 16 above and 14
    // left of the pointer.
    const std::string firstRow = std::to_string(kMenuWalkX + 4) + "," + std::to_string(kMenuWalkY + 2);
    const std::string clicks = std::string(kMapWalkStart) + ";50:" + at + ",r;60:" + firstRow;
    const std::vector<SMenuWalkScreen> screens = Walk(clicks, "48,54,66", 70);
    ASSERT_EQ(screens.size(), 3u);
    const SMenuWalkScreen& before = screens[0];
    const SMenuWalkScreen& menu = screens[1];
    const SMenuWalkScreen& province = screens[2];
    ASSERT_GT(before.width, kMenuWalkX + 100);
    // The menu covers the map below and right of the pointer (its lower rows, away from the
    // pointer's tooltip).
    const int left = kMenuWalkX;
    const int top = kMenuWalkY + 110;
    EXPECT_GT(menu.Differences(before, left, top, left + 180, top + 80), 2000);
    // The side window shows the clicked province instead of the capital: its name and figures.
    EXPECT_GT(province.Differences(menu, 0, 104, 256, 272), 500);
    // And the menu is gone again: its ground colour no longer fills the rectangle.
    const uint32_t ground = menu.At(left + 175, top + 75);
    EXPECT_GT(menu.Count(left, top, left + 180, top + 80, ground), 2000);
    EXPECT_LT(province.Count(left, top, left + 180, top + 80, ground), 100);
}


// The console starts a revolt in London, where the home army stands; the rebels' army fights it
// there within the hour (game hours follow the clock, so the list is opened some 250 passes
// later). The combat list's button (30) lists the battle, and its row opens the
// battle window on it.
TEST_F(MapWindowsWalkThroughTest, ABattleInTheCapitalOpensFromTheCombatList) {
    const std::string clicks = std::string(kMapWalkStart) + ";300:184,78;306:118,150";
    const std::string keys = "44:{F12}revolt 399{Return};46:{F12}";
    const std::string input = "VQ_CLICKS='" + clicks + "' VQ_TYPE_AFTER_FRAMES='" + keys +
                              "' VQ_SCREENSHOT_AFTER_FRAMES=304,310 VQ_QUIT_AFTER_FRAMES=314";
    ASSERT_EQ(Run("dummy", "", input), 0) << Read("stderr.txt");
    const std::vector<SMenuWalkScreen> screens = TakeScreens();
    ASSERT_EQ(screens.size(), 2u);
    const SMenuWalkScreen& list = screens[0];
    const SMenuWalkScreen& battle = screens[1];
    // The battle window's unit backdrop fills the top of the side bar, the combat list's row is gone.
    const uint32_t backdrop = battle.At(240, 200);
    EXPECT_GT(battle.Count(8, 112, 248, 328, backdrop), 12000);
    EXPECT_LT(list.Count(8, 112, 248, 328, backdrop), 1000);
    // Both division lists hold rows: the attacker's from (16, 336), the defender's from (160, 336).
    EXPECT_GT(battle.Differences(list, 16, 336, 100, 384), 2000);
    EXPECT_GT(battle.Differences(list, 160, 336, 244, 384), 2000);
    // The progress bar at y 312.
    EXPECT_GT(battle.Differences(list, 28, 312, 228, 324), 1000);
}

}  // namespace

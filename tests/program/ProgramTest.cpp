// The whole program started, driven and ended through its test hooks (ProgramFixture.h).
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using program_fixture::LinkMapTables;
using program_fixture::ProgramTest;
using program_fixture::ScreenPixels;
namespace fs = std::filesystem;

TEST_F(ProgramTest, StartsOnTheSampleWorldAndEndsCleanlyWhenTheWindowCloses) {
    for (const std::string arguments : {"", "WINDOWED DEBUG"}) {
        ASSERT_EQ(Run("dummy", arguments), 0) << arguments << "\n" << Read("stderr.txt");
        EXPECT_EQ(Read("Error.txt"), "") << arguments;
        EXPECT_EQ(Read("ParsingErrors.csv"), "File\tLine\tMessage\tExpression\n") << arguments;
        EXPECT_TRUE(Exists("scenarios/save games/temp.txt")) << arguments;
        EXPECT_TRUE(Exists("gfx/skins/vor/temp.txt")) << arguments;
        EXPECT_NE(Read("stderr.txt").find("Window 1 closed"), std::string::npos) << arguments;
    }
}

// Without its bounding-box cache the game builds the boxes from the run table and writes the
// cache, byte for byte the committed one; the next start reads it and leaves it alone.
TEST_F(ProgramTest, WritesAMissingBoundingBoxCacheThatTheNextStartReads) {
    fs::remove(m_root / "map");
    fs::create_directory(m_root / "map");
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VQ_DATA_DIR) / "map"))
        if (entry.path().filename() != "boundbox.tbl")
            fs::create_symlink(entry.path(), m_root / "map" / entry.path().filename());
    ASSERT_EQ(Run("dummy"), 0) << Read("stderr.txt");
    EXPECT_EQ(Read("Error.txt"), "");
    ASSERT_TRUE(Exists("map/boundbox.tbl"));
    EXPECT_FALSE(Exists("map/boundbox.tbl.tmp"));
    std::ifstream committed(fs::path(VQ_DATA_DIR) / "map" / "boundbox.tbl", std::ios::binary);
    std::ostringstream bytes;
    bytes << committed.rdbuf();
    EXPECT_TRUE(Read("map/boundbox.tbl") == bytes.str());

    const fs::file_time_type written = fs::last_write_time(m_root / "map" / "boundbox.tbl");
    ASSERT_EQ(Run("dummy"), 0) << Read("stderr.txt");
    EXPECT_EQ(fs::last_write_time(m_root / "map" / "boundbox.tbl"), written);
    EXPECT_EQ(Read("Error.txt"), "");
}

// A new user's first game: the main menu's single-player button, the sample scenario in the
// scenario list, its first nation's shield and the start button start "scenarios\1936"; on a
// fresh tree it builds the naval distance table first. The screenshot key then shows the game's
// screen, not the front end: the minimap in its corner.
TEST_F(ProgramTest, TheMenuAndSinglePlayerPageStartTheSampleScenarioAndShowTheMap) {
    LinkMapTables(m_root);
    // The scenario, then England's shield once the scenario's shields show, a picture once Start
    // is lit, Start, and a picture once the game runs.
    ASSERT_EQ(RunWalk(R"(
        wait page main
        click 512,385
        wait page single
        click 60,88
        wait not pixel 300,94 C4BAA0
        click 300,94
        wait pixel 910,712 B89A74
        shot
        click 934,718
        wait game
        shot
    )"), 0)
        << Read("stderr.txt");
    EXPECT_EQ(Read("Error.txt"), "");
    EXPECT_EQ(Read("ParsingErrors.csv"), "File\tLine\tMessage\tExpression\n");
    ASSERT_TRUE(Exists("map/navaldist.tbl"));
    EXPECT_EQ(fs::file_size(m_root / "map" / "navaldist.tbl"), 36000004u);
    int width = 0;
    int height = 0;
    // The single-player page once the sample scenario and England are chosen: the page's
    // background, and England's shield with its border where the first shield stands.
    const std::vector<uint32_t> page = ScreenPixels(Read("ScreenSave0.bmp"), width, height);
    ASSERT_EQ(width, 1024);
    constexpr uint32_t kPageFace = 0xC4BAA0u;  // (196, 186, 160)
    EXPECT_EQ(page[600u * 1024u + 1000u], kPageFace);  // beside the dark grounds of its texts
    EXPECT_NE(page[94u * 1024u + 300u], kPageFace);
    const std::vector<uint32_t> screen = ScreenPixels(Read("ScreenSave1.bmp"), width, height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    // The game's minimap lies in the lower left corner, drawn from the minimap picture: its sea
    // and land colours fill the corner, where the main page shows the loading picture.
    constexpr uint32_t kMinimapSea = 0x284682u;   // (40, 70, 130)
    constexpr uint32_t kMinimapLand = 0x6E9650u;  // (110, 150, 80)
    int sea = 0;
    int land = 0;
    for (int y = height - 112; y < height; ++y)
        for (int x = 0; x < 260; ++x) {
            const uint32_t pixel = screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            sea += pixel == kMinimapSea;
            land += pixel == kMinimapLand;
        }
    EXPECT_GT(sea, 2000);
    EXPECT_GT(land, 300);
}

// The interface frame of a game on a 1280 x 1024 screen, and the province search box: "?", a
// province's name and Return move the map there. Two screenshots, before and after the search.
TEST_F(ProgramTest, TheFrameReachesTheRightEdgeAndTheSearchBoxMovesTheMap) {
    LinkMapTables(m_root);
    {
        std::string settings = Read("settings.cfg");
        settings.replace(settings.find("1024"), 4, "1280");
        settings.replace(settings.find("768"), 3, "1024");
        std::ofstream(m_root / "settings.cfg", std::ios::binary) << settings;
    }
    // The single-player page centred on the larger screen; the search typed over the start box.
    ASSERT_EQ(RunWalk(R"(
        wait page main
        click 640,512
        wait page single
        click 188,216
        wait not pixel 428,222 C4BAA0
        click 428,222
        wait pixel 1038,840 B89A74
        click 1062,846
        wait game
        wait window CStartupBox
        shot
        type ?wanamin{Return}
        wait changed 300,120,1280,904 300000
        shot
    )"), 0)
        << Read("stderr.txt");
    EXPECT_EQ(Read("Error.txt"), "");
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> before = ScreenPixels(Read("ScreenSave0.bmp"), width, height);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 1024);
    const std::vector<uint32_t> after = ScreenPixels(Read("ScreenSave1.bmp"), width, height);
    ASSERT_EQ(after.size(), before.size());
    auto at = [&](const std::vector<uint32_t>& screen, int x, int y) {
        return screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    // The default skin's top bar is 1024 pixels wide and 96 high: each row goes on to the right
    // edge in its last pixel's colour (below the plate, which covers the top 28 rows there),
    // with four black rows under it. The map view blacks the screen's last column. The player's
    // black stripe lies over rows 68 to 73 up to x 1023.
    for (int y = 28; y < 96; ++y) {
        if (y >= 68 && y <= 73) continue;
        EXPECT_EQ(at(before, width - 2, y), at(before, 1023, y)) << y;
    }
    for (int y = 96; y < 100; ++y) EXPECT_EQ(at(before, 1200, y), 0u) << y;
    // Faces of the bars' pictures: the top bar, the plate at (624, 0) below the status bar's
    // icons and values, the side bar below the top bar and the minimap bar at the bottom, right
    // of the minimap.
    constexpr uint32_t kTopBarFace = 0x24282Eu;      // (36, 40, 46)
    constexpr uint32_t kPlateFace = 0x302A1Eu;       // (48, 42, 30)
    constexpr uint32_t kSideBarFace = 0x343A42u;     // (52, 58, 66)
    constexpr uint32_t kMinimapBarFace = 0x3C4048u;  // (60, 64, 72)
    EXPECT_EQ(at(before, 500, 60), kTopBarFace);
    EXPECT_EQ(at(before, 824, 25), kPlateFace);
    EXPECT_EQ(at(before, 128, 500), kSideBarFace);
    EXPECT_EQ(at(before, 250, height - 4), kMinimapBarFace);
    // The search moved the map: most of the map area right of the side bar changed.
    int changed = 0;
    int total = 0;
    for (int y = 120; y < height - 120; y += 4)
        for (int x = 300; x < width; x += 4) {
            ++total;
            changed += at(before, x, y) != at(after, x, y);
        }
    EXPECT_GT(changed, total / 2);
}

TEST_F(ProgramTest, VideoThatCannotStartIsReportedAndEndsWithAnError) {
    EXPECT_EQ(Run("no-such-driver"), 1) << Read("stderr.txt");
    const std::string errors = Read("Error.txt");
    EXPECT_NE(errors.find("Fatal error: Could not initialize Video!"), std::string::npos) << errors;
    EXPECT_NE(Read("stderr.txt").find("Critical error!"), std::string::npos);
}

TEST_F(ProgramTest, AnUnknownKeyInAUnitFileEndsTheProgramNamingKeyLineAndFile) {
    {
        std::ofstream out(m_root / "db/units/divisions/cavalry.txt", std::ios::app);
        // The pair ends the file: the reader stands on its line when it fails.
        out << "horses = 4 ";
    }
    const std::string lines = Read("db/units/divisions/cavalry.txt");
    const long line = std::count(lines.begin(), lines.end(), '\n') + 1;
    EXPECT_EQ(Run("dummy"), 1) << Read("stderr.txt");
    const std::string errors = Read("Error.txt");
    EXPECT_NE(errors.find("unknown lhs in unit file"), std::string::npos) << errors;
    EXPECT_NE(errors.find("'horses = 4'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Line = " + std::to_string(line)), std::string::npos) << errors;
    EXPECT_NE(errors.find("cavalry.txt"), std::string::npos) << errors;
}

// The player's status bar and roll-over box in a running game, and a map-mode button: once the
// start box is closed, a click on button 40 recolours the map; the mouse resting on the oil icon
// and then on a province shows a framed box beside it, inside the screen.
TEST_F(ProgramTest, MapModeButtonRecoloursTheMapAndTheRollOverBoxFollowsTheMouse) {
    LinkMapTables(m_root);
    // The start box closed (the hints window it opens stays), map mode 40, then the pointer on
    // the oil icon and on a province, each picture once the screen shows what it looks at.
    ASSERT_EQ(RunWalk(R"(
        wait page main
        click 512,385
        wait page single
        click 60,88
        wait not pixel 300,94 C4BAA0
        click 300,94
        wait pixel 910,712 B89A74
        click 934,718
        wait game
        wait window CStartupBox
        click 383,438
        wait window CHints
        shot
        click 202,746
        wait changed 300,120,1024,648 100000
        shot
        click 418,8
        wait pixel 455,45 EBE1C8
        shot
        click 600,400
        wait pixel 640,440 EBE1C8
        shot
    )"), 0)
        << Read("stderr.txt");
    EXPECT_EQ(Read("Error.txt"), "");
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> before = ScreenPixels(Read("ScreenSave0.bmp"), width, height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    const std::vector<uint32_t> recoloured = ScreenPixels(Read("ScreenSave1.bmp"), width, height);
    const std::vector<uint32_t> oil = ScreenPixels(Read("ScreenSave2.bmp"), width, height);
    const std::vector<uint32_t> province = ScreenPixels(Read("ScreenSave3.bmp"), width, height);
    ASSERT_EQ(province.size(), before.size());
    auto at = [&](const std::vector<uint32_t>& screen, int x, int y) {
        return screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    int changed = 0;
    int total = 0;
    for (int y = 120; y < height - 120; y += 4)
        for (int x = 300; x < width; x += 4) {
            ++total;
            changed += at(before, x, y) != at(recoloured, x, y);
        }
    EXPECT_GT(changed, total / 4);
    // The status bar's values are drawn in green or red beside their icons.
    constexpr uint32_t kGreen = 0x64FF64u;  // (100, 255, 100)
    constexpr uint32_t kRed = 0xFF6464u;    // (255, 100, 100)
    int values = 0;
    for (int y = 6; y < 24; ++y)
        for (int x = 220; x < 1000; ++x) values += at(oil, x, y) == kGreen || at(oil, x, y) == kRed;
    EXPECT_GT(values, 50);
    // The box's face, in the tip frame's colour, 32 pixels right of and below the mouse.
    constexpr uint32_t kTipFace = 0xEBE1C8u;  // (235, 225, 200)
    int oilBox = 0;
    int provinceBox = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            oilBox += at(oil, x, y) == kTipFace && at(before, x, y) != kTipFace;
            provinceBox += at(province, x, y) == kTipFace && at(before, x, y) != kTipFace;
        }
    EXPECT_GT(oilBox, 50);
    EXPECT_GT(provinceBox, 50);
    EXPECT_EQ(at(oil, 455, 45), kTipFace);
    EXPECT_EQ(at(province, 640, 440), kTipFace);
}


// The tutorial from the menu: its button opens the tutorial page, chapter 1 starts the lesson,
// whose first parts darken the screen with a lit box and wait for the Enter button; a click on
// the button lets the lesson go on to its first message box.
TEST_F(ProgramTest, TheTutorialDarkensTheScreenAndGoesOnAtTheEnterButton) {
    LinkMapTables(m_root);
    // The picture once the lesson darkened most of the screen and waits for Enter; the next once
    // the map beside the box is lit again.
    ASSERT_EQ(RunWalk(R"(
        wait page main
        click 512,345
        wait page tutorial
        click 586,92
        wait game
        wait changed 300,120,1024,648 200000
        shot
        click 930,64
        wait changed 300,120,1024,648 200000
        shot
    )"), 0)
        << Read("stderr.txt");
    EXPECT_EQ(Read("Error.txt"), "");
    EXPECT_EQ(Read("ParsingErrors.csv"), "File\tLine\tMessage\tExpression\n");
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> dark = ScreenPixels(Read("ScreenSave0.bmp"), width, height);
    ASSERT_EQ(width, 1024);
    const std::vector<uint32_t> after = ScreenPixels(Read("ScreenSave1.bmp"), width, height);
    ASSERT_EQ(after.size(), dark.size());
    auto brightness = [&](const std::vector<uint32_t>& screen, int x, int y) {
        const uint32_t pixel = screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        return ((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff);
    };
    // The map beside the lesson's lit box (8, 96)-(300, 600) is half as bright until Enter; the
    // side panel inside the box keeps its brightness.
    EXPECT_LT(2 * brightness(dark, 600, 400), brightness(after, 600, 400) + 30) << "the dark screen";
    EXPECT_GE(brightness(dark, 150, 400) + 30, brightness(after, 150, 400)) << "the lit box";
}

// The politics window from its key in a game of the sample world: its background where the map
// was, and the game still running and ending cleanly. Set VQ_POLITICS_SCREEN=<file> to keep the
// picture.
TEST_F(ProgramTest, ThePoliticsWindowOpensFromItsKeyInAGame) {
    LinkMapTables(m_root);
    // "d" over the start box; the picture once the window is open.
    ASSERT_EQ(RunWalk(R"(
        wait page main
        click 512,385
        wait page single
        click 60,88
        wait not pixel 300,94 C4BAA0
        click 300,94
        wait pixel 910,712 B89A74
        click 934,718
        wait game
        wait window CStartupBox
        shot
        type d
        wait window CPoliticsWindow
        shot
    )"), 0)
        << Read("stderr.txt");
    EXPECT_EQ(Read("Error.txt"), "");
    if (const char* keep = std::getenv("VQ_POLITICS_SCREEN"))
        fs::copy_file(m_root / "ScreenSave1.bmp", keep, fs::copy_options::overwrite_existing);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> map = ScreenPixels(Read("ScreenSave0.bmp"), width, height);
    const std::vector<uint32_t> politics = ScreenPixels(Read("ScreenSave1.bmp"), width, height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(politics.size(), map.size());
    auto at = [&](const std::vector<uint32_t>& screen, int x, int y) {
        return screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    // The window's ground (tools/gfx/widgets.txt, style window) between the country list and
    // the frame of the selected country.
    constexpr uint32_t kGround = 0xC4BAA0u;  // (196, 186, 160)
    EXPECT_EQ(at(politics, 330, 720), kGround);
    EXPECT_NE(at(map, 330, 720), kGround);
}

}  // namespace

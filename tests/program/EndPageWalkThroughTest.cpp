// The whole program from the main menu to a game's end and back: the single-player page starts the
// sample scenario as Germany, the game runs to its end date (two hours in, in this copy, with
// Germany and Italy in the Axis), the end box's button ends it, the winner page shows the
// alliances' bars, OK returns to the main menu, and Escape closes the program. Driven by a walk
// script (src/engine/WalkScript.h).
#include "WalkFixture.h"

namespace {

using namespace program_fixture;

class EndPageWalkThroughTest : public ProgramTest {
protected:
    // The copy's scenario ends after two hours and has an Axis of Germany and Italy.
    void ShortenTheScenario() {
        std::string text = Read("scenarios/1936.vqg");
        const std::string end = "enddate = { year = 1948 month = december day = 29 hour = 23 }";
        const std::string soon = "enddate = { year = 1936 month = january day = 0 hour = 2 }";
        for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, at)) text.replace(at, end.size(), soon);
        const std::string global = "globaldata = {\n";
        const size_t at = text.find(global);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + global.size(),
                    "\taxis = {\n\t\tid = { type = 4712 id = 9100 }\n\t\tname = \"Axis\"\n\t\tparticipant = { GER ITA }\n\t}\n");
        std::ofstream(m_root / "scenarios" / "1936.vqg", std::ios::binary) << text;
    }
};

TEST_F(EndPageWalkThroughTest, AGameRunToItsEndShowsTheWinnerPageAndOkReturnsToTheMenu) {
    LinkMapTables(m_root);
    ShortenTheScenario();
    // Single player, the sample scenario, Germany's shield, start, the start box's button; the
    // end box's button once the end comes, the end page's OK, then Escape on the main menu.
    // Pictures: the end box, the winner page, the main menu. Escape must close the program: the
    // walk's last wait cannot be met in the front end.
    ASSERT_EQ(RunWalk(std::string(walk_fixture::kWalkStartGermany) + R"(
        click 383,438
        wait window CEndBox
        shot
        click 383,486
        wait page winner
        shot
        click 512,716
        wait page main
        shot
        type {Escape}
        wait game
    )"),
              0)
        << Read("stderr.txt");
    EXPECT_EQ(Read("Error.txt"), "");
    int width = 0;
    int height = 0;
    // The end box over the map: "Victory" for Germany, the Axis bar on top.
    const std::vector<uint32_t> box = ScreenPixels(Read("ScreenSave0.bmp"), width, height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    // The end box's lines all stand above its legends (from row 340): the upper-case line under
    // the title, in (208, 232, 248), reads clear of the Axis legend.
    auto countIn = [&](const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom, uint32_t colour) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += pixels[static_cast<size_t>(y) * 1024u + static_cast<size_t>(x)] == colour ? 1 : 0;
        return n;
    };
    EXPECT_GT(countIn(box, 300, 318, 470, 338, 0xD0E8F8u), 50);
    // The winner page: the Axis picture fills the screen around the three legends and bars.
    const std::vector<uint32_t> page = ScreenPixels(Read("ScreenSave1.bmp"), width, height);
    ASSERT_EQ(width, 1024);
    auto at = [&](const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<size_t>(y) * 1024u + static_cast<size_t>(x)];
    };
    constexpr uint32_t kAxisFace = 0x464E58u;  // the "panel" face (70, 78, 88): the white title reads on it
    EXPECT_EQ(at(page, 40, 40), kAxisFace);
    EXPECT_EQ(at(page, 980, 600), kAxisFace);
    // The three bars at x 432 from rows 144, 304 and 464: the Axis bar holds all the points, so
    // its far end is filled (the gradient reaches the bar colour); the others are dark.
    EXPECT_NE(at(page, 820, 150), at(page, 820, 310));
    EXPECT_EQ(at(page, 820, 310), at(page, 820, 470));
    EXPECT_NE(at(page, 820, 150), kAxisFace);
    // Each alliance's name, 20 pixels down its legend, stands on the legend's plate: none of the
    // page's face shows around it. Each bar's figure is white on the bar (the Axis's over its
    // filled gradient, the others' over the darkened page).
    auto count = [&](const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom, uint32_t colour) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += at(pixels, x, y) == colour ? 1 : 0;
        return n;
    };
    constexpr uint32_t kWhite = 0xFFFFFFu;
    for (const int legendTop : {112, 272, 432}) {
        EXPECT_GT(count(page, 222, legendTop + 20, 322, legendTop + 40, kWhite), 20) << legendTop;
        EXPECT_EQ(count(page, 222, legendTop + 18, 322, legendTop + 42, kAxisFace), 0) << legendTop;
        EXPECT_GT(count(page, 600, legendTop + 32, 664, legendTop + 48, kWhite), 5) << legendTop;
    }
    // The main menu: its face around the buttons, and no bar left.
    const std::vector<uint32_t> menu = ScreenPixels(Read("ScreenSave2.bmp"), width, height);
    ASSERT_EQ(width, 1024);
    EXPECT_NE(at(menu, 820, 150), at(page, 820, 150));
    EXPECT_EQ(at(menu, 820, 150), at(menu, 100, 100));
    EXPECT_NE(box, page);
}

// The boxes and pages a game begins and ends with read against their grounds ("contrast" after
// each): the start box, the end box over the map, and the end page, the winner's for Germany (in
// the Axis of this copy, which wins) and the loser's for England. The start opens the hints
// window on the same frame as the boxes: England's walk closes it, Germany's leaves it under the
// end box.
TEST_F(EndPageWalkThroughTest, TheStartAndEndBoxesAndTheEndPagesTextsStandOut) {
    LinkMapTables(m_root);
    ShortenTheScenario();
    struct SCase {
        const char* nation;
        int shieldX;
        const char* page;
        const char* afterStart;
    };
    const SCase kCases[] = {
        {"Germany", 444, "winner", ""},
        {"England", 300, "loser", "wait window CHints\n        click 498,246\n        wait not window CHints\n"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nation);
        const std::string shield = std::to_string(c.shieldX) + ",94";
        // The front end's texts are another walk's business: the first step lets them pass.
        const std::string walk = std::string(R"(
        wait page main
        click 512,385
        wait page single
        click 60,88
        wait not pixel )") + shield + R"( C4BAA0
        click )" + shield + R"(
        wait pixel 910,712 B89A74
        contrast except "
        click 934,718
        wait game
        wait window CStartupBox
        move 600,740
        # the clock is grey while the box holds the game, on the plate its black reads on
        contrast
        click 383,438
        )" + c.afterStart + R"(
        wait window CEndBox
        move 600,740
        contrast except "2:00 Jan 1, 1936"
        click 383,486
        wait page )" + c.page + R"(
        contrast
        click 512,716
        wait page main
        type {Escape}
        wait game
    )";
        EXPECT_EQ(RunWalk(walk), 0) << Read("stderr.txt");
        EXPECT_EQ(Read("Error.txt"), "");
    }
}

}  // namespace

// What the walk-throughs share: the real program on a copy of the sample world (ProgramFixture.h)
// driven by a walk script, and the screenshots it took, read back as pixels. A walk script
// (src/engine/WalkScript.h lists its steps) waits for what each click or key needs before it
// gives it: the page or the window open, the game running, a date reached, the save written, the
// screen showing a colour or a change. Its waits count main-loop passes, with bounds far above
// what a walk needs, and the game clock moves by the passes (m_clockTicksPerPass), so a walk does
// the same on a loaded machine as on an idle one. A wait that is not met ends the program and
// fails the test with the step and what the screen held. For example:
//
//     Walk(std::string(walk_fixture::kWalkStartGame) + R"(
//         click 531,386
//         wait window CUnitWindow
//         shot
//         type {F12}save walk{Return}
//         wait file scenarios/walk.vqg
//     )");
//     const std::vector<walk_fixture::SWalkScreen> screens = TakeScreens(1);
//
// Set VQ_WALKTHROUGH_SCREENS=<folder> to keep the pictures a walk looks at.
#pragma once

#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace walk_fixture {

// From the main menu through the single-player page into the sample scenario as England, the
// start box shown.
constexpr const char* kWalkToEnglandsStartBox = R"(
    wait page main
    click 512,385
    wait page single
    # the scenario, then England's shield once the scenario's shields show, then Start once lit
    click 60,88
    wait not pixel 300,94 C4BAA0
    click 300,94
    wait pixel 910,712 B89A74
    click 934,718
    wait game
    wait window CStartupBox
)";

// The same with the start box and the hints window it opens closed: the game runs, the map shown.
inline const std::string kWalkStartGame = std::string(kWalkToEnglandsStartBox) + R"(
    click 383,438
    wait window CHints
    click 498,246
    wait not window CHints
)";

// From the main menu into the sample scenario as Germany, the start box shown.
constexpr const char* kWalkStartGermany = R"(
    wait page main
    click 512,385
    wait page single
    click 60,88
    wait not pixel 444,94 C4BAA0
    click 444,94
    wait pixel 910,712 B89A74
    click 934,718
    wait game
    wait window CStartupBox
)";

// The options menu (F10) saves the game under the name its file dialog (drawn by the menu in its
// place) offers, by the dialog's OK; the walk goes on once the file is written.
constexpr const char* kWalkSaveFromOptions = R"(
    type {F10}
    wait window COptMain
    click 512,285
    wait changed 400,230,640,600 2000
    click 575,552
    wait file scenarios/save games/England_1936_January_1.vqg
)";

// The options menu (F10) and its settings dialog, which the menu draws in its place, open.
constexpr const char* kWalkOpenSettings = R"(
    type {F10}
    wait window COptMain
    click 512,331
    wait changed 400,230,640,600 2000
)";

// The options menu's settings (drawn by the menu in its place) turn the answer buttons' delay off
// (its row, "None", OK), and the menu's last button goes back to the game: a box's buttons then answer at once.
constexpr const char* kWalkNoAnswerDelay = R"(
    type {F10}
    wait window COptMain
    click 512,331
    wait changed 400,230,640,600 2000
    click 450,285
    click 470,369
    click 574,573
    wait changed 400,230,640,600 2000
    click 512,526
    wait not window COptMain
)";

// One screen picture of a walk.
struct SWalkScreen {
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
    // Pixels that differ from the other picture inside the rectangle.
    int Changed(const SWalkScreen& other, int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) count += At(x, y) != other.At(x, y) ? 1 : 0;
        return count;
    }
    // Whether the rectangle holds the same pixels in both pictures.
    bool SameAs(const SWalkScreen& other, int left, int top, int right, int bottom) const {
        return Changed(other, left, top, right, bottom) == 0;
    }
};

// The block of the country with the tag in a saved game, up to the next country's; empty when
// the game has no such country. Line ends as the game writes them (CR LF) or without the CR.
inline std::string SavedCountryBlock(const std::string& file, const std::string& tag) {
    size_t start = file.find("\ncountry = { \r\n\ttag = " + tag + " ");
    if (start == std::string::npos) start = file.find("\ncountry = { \n\ttag = " + tag + " ");
    if (start == std::string::npos) return {};
    const size_t end = file.find("\ncountry = {", start + 1);
    return file.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The innermost block of a saved game that opens with `opening` and holds `inside`, up to its
// closing brace at the same indentation: a unit, a convoy or an order.
inline std::string SavedBlockAround(const std::string& text, const std::string& opening, const std::string& inside) {
    const size_t at = text.find(inside);
    if (at == std::string::npos) return {};
    const size_t start = text.rfind(opening, at);
    if (start == std::string::npos) return {};
    const size_t indent = opening.find_first_not_of("\n\t");
    const std::string closing = "\n" + opening.substr(1, indent - 1) + "\t} ";
    const size_t end = text.find(closing, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end + closing.size() - start);
}

class CWalkTest : public program_fixture::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program_fixture::LinkMapTables(m_root);
    }

    // The game clock's ticks at every pass: the game's hours follow the passes, not the real
    // clock. At the start's speed an hour takes 66 ticks; at the fastest, 2.
    int m_clockTicksPerPass = 1;

    // Runs the game with the walk script; the run must end cleanly and report no error.
    void Walk(const std::string& script) {
        ASSERT_EQ(RunWalk(script, m_clockTicksPerPass), 0) << Read("stderr.txt");
        EXPECT_EQ(Read("Error.txt"), "");
    }

    // The screenshots of the last walk, in the order taken; they are taken out of the folder so
    // the next walk numbers its own from 0. With VQ_WALKTHROUGH_SCREENS set, they are kept there
    // named after the test.
    std::vector<SWalkScreen> TakeScreens() {
        std::vector<SWalkScreen> screens;
        const char* keep = std::getenv("VQ_WALKTHROUGH_SCREENS");
        for (int n = 0; Exists("ScreenSave" + std::to_string(n) + ".bmp"); ++n) {
            const std::string name = "ScreenSave" + std::to_string(n) + ".bmp";
            SWalkScreen screen;
            screen.pixels = program_fixture::ScreenPixels(Read(name), screen.width, screen.height);
            screens.push_back(std::move(screen));
            if (keep) {
                const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
                std::filesystem::create_directories(keep);
                std::filesystem::copy_file(m_root / name,
                                           std::filesystem::path(keep) / (test + "_" + std::to_string(m_kept++) + ".bmp"),
                                           std::filesystem::copy_options::overwrite_existing);
            }
            std::filesystem::remove(m_root / name);
        }
        return screens;
    }
    // The same, each a whole 1024×768 screen and exactly `expected` of them; none otherwise.
    std::vector<SWalkScreen> TakeScreens(size_t expected) {
        std::vector<SWalkScreen> screens = TakeScreens();
        EXPECT_EQ(screens.size(), expected);
        for (const SWalkScreen& screen : screens) {
            EXPECT_EQ(screen.width, 1024);
            EXPECT_EQ(screen.height, 768);
            if (screen.width != 1024 || screen.height != 768) return {};
        }
        if (screens.size() != expected) return {};
        return screens;
    }

    int m_kept = 0;
};

}  // namespace walk_fixture

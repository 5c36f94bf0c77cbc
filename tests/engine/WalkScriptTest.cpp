// The walk script of the whole-program tests: its lines read or refused with the line named, its
// waits holding the script until the front end shows the page, its bound ending the program with
// the failure's code, and its end closing the window.
#include "engine/WalkScript.h"

#include "EngineTestSupport.h"
#include "engine/Input.h"
#include "engine/MainLoop.h"
#include "engine/Startup.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/TextFit.h"
#include "engine/draw/Video.h"
#include "core/MissingTexts.h"
#include "core/Text.h"
#include "events/Scheduler.h"
#include "frontend/FrontEnd.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A window the walk answers, standing on the display list; in the global namespace, where the
// game's classes are.
class CWalkAnsweredBox : public CDrawable {};

namespace {

TEST(WalkScriptReadTest, LinesThatCannotBeReadAreRefusedNamingTheLine) {
    const struct {
        const char* script;
        const char* error;  // empty: read
    } kCases[] = {
        {"# a comment\n\nwait page main\nclick 512,385\nwait 40 not window CHints\ntype {F12}save walk{Return}\n"
         "wait file scenarios/save games/a b.vqg\nwait date 1936 1 15 0\nwait pixel 1,2 C4BAA0\n"
         "wait count 0,0,10,10 00FF00 5\nwait changed 0,0,10,10 1\nwait not paused\nwait window CConsole\nwait exists ../other/a.vqg\nwait part TUT_INTRO\nrclick 1,1\ndclick 1,1\npress 1,1\nrelease 2,2\nmove 3,3\n"
         "shot\nquit\nanswer CEventWindow CMessageBoxNormal\n",
         ""},
        {"wait page main\nwait page nowhere\n", "walk: line 2 \"wait page nowhere\": expected a page name"},
        {"click 512\n", "walk: line 1 \"click 512\": expected X,Y"},
        {"click 1,2,3\n", "walk: line 1 \"click 1,2,3\": expected X,Y"},
        {"wait pixel 1,2 red\n", "walk: line 1 \"wait pixel 1,2 red\": expected X,Y RRGGBB"},
        {"wait date 1936 13 1 0\n", "walk: line 1 \"wait date 1936 13 1 0\": expected a date: year, month 1-12, day 1-30, hour 0-23"},
        {"wait 0 game\n", "walk: line 1 \"wait 0 game\": expected a bound of at least one pass"},
        {"wait soon\n", "walk: line 1 \"wait soon\": expected a condition (page, game, paused, window, date, file, exists, pixel, count, changed, part)"},
        {"jump 1,1\n", "walk: line 1 \"jump 1,1\": expected a step (wait, click, rclick, dclick, press, release, move, type, shot, quit, texts, contrast, answer)"},
        {"wait part\n", "walk: line 1 \"wait part\": expected a lesson part: its command or its text key"},
        {"type\n", "walk: line 1 \"type\": expected keys"},
        {"answer\n", "walk: line 1 \"answer\": expected window classes"},
    };
    for (const auto& c : kCases) {
        std::string error;
        const bool read = LoadWalkScript(c.script, error);
        EXPECT_EQ(read, error.empty()) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
        EXPECT_EQ(IsWalkScriptRunning(), error.empty());
        ClearWalkScript();
    }
}

CFont* g_walkTestFont = nullptr;

class WalkScriptLoopTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(64, 48);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ResetInputState();
        g_frontEnd = &m_frontEnd;
        m_frontEnd.ShowPage(CNewFrontEnd::kMainMenuPage);
        g_exitCode = 0;
    }
    void TearDown() override {
        ClearWalkScript();
        g_scheduler.ProcessInputEvents();
        g_frontEnd = nullptr;
        g_exitCode = 0;
        g_videoReady = true;
        ResetInputState();
        CVideoTest::TearDown();
    }
    // Each run of a table starts as the fixture's first: the main menu shown, no input left over.
    void StartAtTheMainMenu() {
        g_scheduler.ProcessInputEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ResetInputState();
        m_frontEnd.ShowPage(CNewFrontEnd::kMainMenuPage);
        g_exitCode = 0;
        g_videoReady = true;
    }
    // Runs the loop over the script; answers the exit code.
    int RunWalk(const std::string& script) {
        std::string error;
        EXPECT_TRUE(LoadWalkScript(script, error)) << error;
        return RunMainLoop();
    }

    CNewFrontEnd m_frontEnd;
};

TEST_F(WalkScriptLoopTest, AWaitThatIsMetLetsTheScriptGoOnAndItsEndClosesTheWindow) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWalk("wait page main\nclick 5,5\nwait 20 not page single\n"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("walk:"), std::string::npos);
    EXPECT_FALSE(IsWalkScriptRunning());
}

TEST_F(WalkScriptLoopTest, AWaitNotMetWithinItsBoundEndsTheProgramNamingTheStep) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWalk("wait page main\nclick 5,5\nwait 7 page single\nclick 6,6\n"), kWalkFailureExitCode);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("walk: line 3 \"wait 7 page single\" not met within 7 passes (page main"), std::string::npos)
        << said;
}

// A condition asked from inside a test reads as a wait's does; those that compare with what was
// there as a wait began, and those that cannot be read, are refused with the reason.
TEST_F(WalkScriptLoopTest, AConditionAskedFromATestHoldsAsTheWaitWouldOrIsRefused) {
    const struct {
        const char* condition;
        bool holds;
        const char* error;  // empty: asked
    } kCases[] = {
        {"page tutorial", false, ""},
        {"not page tutorial", true, ""},
        {"40 not page tutorial", true, ""},
        {"window CWalkAnsweredBox", false, ""},
        {"not window CWalkAnsweredBox", true, ""},
        {"changed 0,0,10,10 1", false, "walk condition \"changed 0,0,10,10 1\": compares with what was there as a wait began"},
        {"file a.vqg", false, "walk condition \"file a.vqg\": compares with what was there as a wait began"},
        {"page nowhere", false, "walk condition \"page nowhere\": expected a page name"},
        {"soon", false,
         "walk condition \"soon\": expected a condition (page, game, paused, window, date, file, exists, pixel, count, "
         "changed, part)"},
    };
    for (const auto& c : kCases) {
        std::string error;
        EXPECT_EQ(WalkConditionHolds(c.condition, error), c.holds) << c.condition;
        EXPECT_EQ(error, c.error) << c.condition;
    }
    // The window once it stands on the display list.
    CDisplayList list;
    CDisplayList* const savedList = g_displayList;
    g_displayList = &list;
    CWalkAnsweredBox box;
    list.Add(&box, 0, 0);
    std::string error;
    EXPECT_TRUE(WalkConditionHolds("window CWalkAnsweredBox", error));
    EXPECT_FALSE(WalkConditionHolds("not window CWalkAnsweredBox", error));
    EXPECT_EQ(error, "");
    list.RemoveDrawable(&box);
    g_displayList = savedList;
}

// The checks end the program naming what they found: a key without a text, a text cut by its box,
// a text too faint to read.
TEST_F(WalkScriptLoopTest, ChecksOfTheTextsDrawnEndTheProgramNamingWhatFailed) {
    // A font whose every glyph is a block four pixels wide, five high.
    std::vector<uint8_t> cells(static_cast<size_t>(6 * 5 * kFontCells), 255);
    for (int i = 0; i < kFontCells; ++i)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) cells[static_cast<size_t>((i * 5 + y) * 6 + x)] = 0x2F;
    m_folder.Write("gfx/fonts/walk.bmp", EncodeBmp8(6, 5 * kFontCells, cells, RampColours()));
    CFont font;
    ASSERT_TRUE(font.Load("gfx\\fonts\\walk.bmp", 5));
    g_walkTestFont = &font;
    struct Case {
        const char* step;
        void (*spoil)();
        const char* said;
        const char* notSaid = nullptr;
    };
    const Case kCases[] = {
        {"texts", [] { g_text.Lookup("WALK_TEST_KEY_WITHOUT_TEXT"); },
         "walk: no text for WALK_TEST_KEY_WITHOUT_TEXT"},
        {"texts",
         [] {
             const SImageRect box{0, 0, 6, 40};
             g_walkTestFont->DrawLeft("Cut", 0, 0, g_backBuffer, CVideo::MapColour(255, 255, 255), &box);
         },
         "walk: cut \"Cut\""},
        {"contrast",
         [] {
             g_backBuffer->Fill(CVideo::MapColour(196, 186, 160));
             g_walkTestFont->DrawLeft("Pale", 0, 0, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
         },
         "walk: faint \"Pale\""},
        // A text the step excepts is let pass; another as faint still fails it.
        {"contrast except \"Kept\"|Other",
         [] {
             g_backBuffer->Fill(CVideo::MapColour(196, 186, 160));
             g_walkTestFont->DrawLeft("Kept", 0, 0, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
             g_walkTestFont->DrawLeft("Pale", 0, 10, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
         },
         "walk: faint \"Pale\"", "walk: faint \"Kept\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.step);
        std::string error;
        ASSERT_TRUE(LoadWalkScript(std::string("wait page main\n") + c.step + "\nclick 5,5\n", error)) << error;
        c.spoil();
        testing::internal::CaptureStderr();
        g_exitCode = 0;
        EXPECT_EQ(RunMainLoop(), kWalkFailureExitCode);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("walk: line 2 \"") + c.step + "\""), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (c.notSaid) {
            EXPECT_EQ(said.find(c.notSaid), std::string::npos) << said;
        }
    }
    g_walkTestFont = nullptr;
}

// "exists" holds for a file there before the wait began (one another program wrote), "file" only
// for one written since.
TEST_F(WalkScriptLoopTest, AFileThereBeforeTheWaitIsThereForExistsButNotWrittenForFile) {
    const std::filesystem::path there = std::filesystem::temp_directory_path() / "vq_walk_exists_there.txt";
    std::ofstream(there) << "written";
    const struct {
        std::string wait;
        int exit;
    } kCases[] = {
        {"wait 5 exists " + there.string(), 0},
        {"wait 5 exists " + there.string() + ".missing", kWalkFailureExitCode},
        {"wait 5 file " + there.string(), kWalkFailureExitCode},
    };
    for (const auto& c : kCases) {
        StartAtTheMainMenu();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunWalk("wait page main\n" + c.wait + "\n"), c.exit) << c.wait;
        testing::internal::GetCapturedStderr();
    }
    std::filesystem::remove(there);
}

// "answer": while a later wait is not met, Return is typed for an open window of a class named
// (the trace says so at each pass it does); without such a window, or after "answer none",
// nothing is typed.
TEST_F(WalkScriptLoopTest, AWaitAnswersAWindowOfAClassTheWalkAnswersWhileItIsOpen) {
    CDisplayList list;
    CDisplayList* const savedList = g_displayList;
    g_displayList = &list;
    CWalkAnsweredBox box;
    setenv("VQ_WALK_TRACE", "1", 1);
    const struct {
        bool open;
        const char* answer;
        bool answered;
    } kCases[] = {{true, "answer CNoSuchWindow CWalkAnsweredBox", true},
                  {false, "answer CNoSuchWindow CWalkAnsweredBox", false},
                  {true, "answer CWalkAnsweredBox\nanswer none", false}};
    for (const auto& c : kCases) {
        StartAtTheMainMenu();
        if (c.open) list.Add(&box, 0, 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunWalk(std::string(c.answer) + "\nwait 6 page single\n"), kWalkFailureExitCode);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("answers CWalkAnsweredBox") != std::string::npos, c.answered) << c.answer << said;
        list.RemoveDrawable(&box);
    }
    unsetenv("VQ_WALK_TRACE");
    g_displayList = savedList;
}

}  // namespace

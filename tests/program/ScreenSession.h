// The running program inside the test: start-up on a copy of the sample world (map tables
// linked), the game clock on a manual timer, passes of the main loop run by the test, clicks and
// keys queued into SDL as the player's own, and the back buffer read back. Each session runs in
// a child process of its own (a death test that must end with code 0), because the program's
// globals live until the process ends.
#pragma once

#include "core/GameClock.h"
#include "engine/MainLoop.h"
#include "engine/Startup.h"
#include "engine/WalkScript.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"

#include "ProgramFixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace screen_session {

namespace fs = std::filesystem;

class CScreenSession {
public:
    // Starts the program up to its main menu in the folder (a copy of the sample world).
    explicit CScreenSession(const fs::path& root) {
        fs::current_path(root);
        auto timer = std::make_unique<CManualTimer>();
        m_timer = timer.get();
        m_started = StartProgram("", kShowNormal, std::move(timer)) == 0;
    }
    ~CScreenSession() { EndProgram(); }
    CScreenSession(const CScreenSession&) = delete;
    CScreenSession& operator=(const CScreenSession&) = delete;

    bool IsStarted() const { return m_started; }

    // Passes of the main loop, as paced as the real loop's fast passes; false once it ended.
    bool Run(int passes) {
        for (int i = 0; i < passes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!RunMainLoopPass(m_loop)) return false;
        }
        return true;
    }
    // A click at a window point, handled by the next pass.
    void Click(int x, int y) { PushClickAt(x, y); }
    // Keys, "{name}" for a named key ("{Return}"), handled by the next pass.
    void Type(const std::string& keys) { PushTypedText(keys); }
    // Game time: the clock's timer fires n times.
    int Tick(int n) { return m_timer ? m_timer->FireTimes(n) : 0; }

    // Passes until the condition holds, written as a walk script's wait ("page main", "window
    // CHints"; src/engine/WalkScript.h), at most `bound` of them; the pass that handles input
    // queued before comes first. False, with a failure that names it, when it was not met.
    bool RunUntil(const std::string& condition, int bound = kWalkDefaultBound) {
        for (int pass = 0; pass < bound; ++pass) {
            if (!Run(1)) return false;
            std::string error;
            if (WalkConditionHolds(condition, error)) return true;
            if (!error.empty()) {
                ADD_FAILURE() << error;
                return false;
            }
        }
        ADD_FAILURE() << "\"" << condition << "\" not met within " << bound << " passes";
        return false;
    }

    // From the main menu into the sample scenario as England, the start box and the hints window
    // closed: each click once what it needs shows (the page, England's shield, the lit Start, the
    // box, the window), as the walk scripts' start does (WalkFixture.h).
    bool StartSampleGame() {
        struct SStep {
            const char* until;
            int x, y;
        };
        const SStep kSteps[] = {{"page main", 512, 385},
                                {"page single", 60, 88},
                                {"not pixel 300,94 C4BAA0", 300, 94},
                                {"pixel 910,712 B89A74", 934, 718},
                                {"window CStartupBox", 383, 438},
                                {"window CHints", 498, 246}};
        for (const SStep& step : kSteps) {
            if (!RunUntil(step.until)) return false;
            Click(step.x, step.y);
        }
        return RunUntil("not window CHints") && RunUntil("game");
    }

    // The back buffer's colour at a point, 0xRRGGBB.
    static uint32_t Pixel(int x, int y) { return g_backBuffer ? g_backBuffer->GetPixel(x, y) & 0xFFFFFFu : 0; }
    static int Width() { return g_backBuffer ? g_backBuffer->GetWidth() : 0; }
    static int Height() { return g_backBuffer ? g_backBuffer->GetHeight() : 0; }

private:
    CManualTimer* m_timer = nullptr;  // owned by the game clock
    bool m_started = false;
    SMainLoopState m_loop;  // the passes count from this session's start
};

// The copy of the sample world a session runs in; removed with the test.
class ScreenSessionTest : public program_fixture::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program_fixture::LinkMapTables(m_root);
        m_savedFolder = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(m_savedFolder);
        ProgramTest::TearDown();
    }

    fs::path m_savedFolder;
};

}  // namespace screen_session

// Runs the body in a child process with a session started on the test's copy of the sample
// world; the child's failed checks are printed and make it end with code 1, which fails the test
// and shows them.
#define VQ_IN_SCREEN_SESSION(body)                                                                      \
    EXPECT_EXIT(                                                                                        \
        {                                                                                               \
            ::testing::TestPartResultArray vqSessionResults;                                           \
            {                                                                                           \
                ::testing::ScopedFakeTestPartResultReporter vqSessionReporter(                          \
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &vqSessionResults); \
                screen_session::CScreenSession session(m_root);                                         \
                if (!session.IsStarted())                                                               \
                    ADD_FAILURE() << "the program did not start";                                       \
                else                                                                                    \
                    body(session);                                                                      \
            }                                                                                           \
            int vqSessionFailures = 0;                                                                  \
            for (int i = 0; i < vqSessionResults.size(); ++i) {                                         \
                const ::testing::TestPartResult& result = vqSessionResults.GetTestPartResult(i);        \
                if (!result.failed()) continue;                                                         \
                ++vqSessionFailures;                                                                    \
                std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",      \
                             result.line_number(), result.message());                                   \
            }                                                                                           \
            std::fflush(nullptr);                                                                       \
            std::_Exit(vqSessionFailures ? 1 : 0);                                                      \
        },                                                                                              \
        ::testing::ExitedWithCode(0), "")

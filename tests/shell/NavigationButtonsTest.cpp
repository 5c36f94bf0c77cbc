// The forward and back buttons of the side window: the player draws them in the standard row
// below the side panel, and a press there, handed on by the player, steps the window.
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "engine/Input.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InformationWindow.h"
#include "events/Scheduler.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/PlayerDrawing.h"
#include "shell/Settings.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The slot of the player's window table that the test fills with its own window.
constexpr int kSteppingWindowNumber = 20;

// A side window that counts its steps instead of changing its contents, so a test can tell which
// button acted and how often.
class CSteppingWindow : public CInformationWindow {
public:
    using CInformationWindow::CInformationWindow;
    bool HasForwardBack() override { return true; }
    void Forward() override { ++forward; }
    void Back() override { ++back; }
    int forward = 0;
    int back = 0;
};

class NavigationButtonsTest : public ::testing::Test {
protected:
    NavigationButtonsTest() : m_map(4) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1936));
        // g_global and g_countries[1] are borrowed for the test. Their former values are kept here
        // and put back by the destructor.
        m_savedGlobal = g_global;
        g_global = &m_global;
        g_backBuffer = new CImage(1024, 768, 32);
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        m_savedCountry = g_countries[1];
        g_countries[1] = m_player.get();
        auto window = std::make_unique<CSteppingWindow>(m_player.get());
        // The plain pointer is taken before the move, since the player's window table owns the
        // window from then on. It stays usable as long as the player lives.
        m_window = window.get();
        m_player->m_windows[kSteppingWindowNumber] = std::move(window);
        m_player->ShowWindow(kSteppingWindowNumber);
    }
    ~NavigationButtonsTest() override {
        m_player->ShowWindow(0);
        // The country table lets go of the player before the player is destroyed, so it never
        // holds a dead pointer.
        g_countries[1] = m_savedCountry;
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_global = m_savedGlobal;
        // The test sets this global by hand, so it is cleared here for whatever runs next.
        g_leftButtonDown = 0;
        CGameClock::Stop();
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    CProvinceFixture m_map;
    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry* m_savedCountry = nullptr;
    CSteppingWindow* m_window = nullptr;
};

TEST_F(NavigationButtonsTest, DrawnInTheStandardRowAndPressedThereThroughThePlayer) {
    CVQPlayerDrawing drawing(m_player.get());
    // The drawing comes first because it places the two buttons whose positions are read below.
    drawing.DrawLayer(0);
    const int left = m_window->GetPosition().x;
    const CPoint forward = m_window->GetForwardButton()->GetPosition();
    const CPoint back = m_window->GetBackButton()->GetPosition();
    // The buttons share the line y = 640, with back 4 pixels and forward 240 pixels from the
    // window's left edge.
    EXPECT_EQ(forward, CPoint(left + 240, 640));
    EXPECT_EQ(back, CPoint(left + 4, 640));
    // The counts are running totals: the first case makes one forward step, the second adds one
    // back step, and the third, at the same x as forward but in the top bar, adds nothing.
    struct Case {
        CPoint at;
        int forward;
        int back;
    };
    const Case kCases[] = {{CPoint(forward.x + 3, forward.y + 3), 1, 0},
                           {CPoint(back.x + 3, back.y + 3), 1, 1},
                           {CPoint(forward.x + 3, 3), 1, 1}};  // the top bar is no button
    for (const Case& c : kCases) {
        // The button state is a global beside the event, so it is set and cleared in step with the
        // two events. A press and its release together have to count as one step, not two.
        g_leftButtonDown = 1;
        CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, c.at.x, c.at.y);
        m_player->HandleEvent(&press);
        g_leftButtonDown = 0;
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, c.at.x, c.at.y);
        m_player->HandleEvent(&release);
        EXPECT_EQ(m_window->forward, c.forward) << c.at.x << "," << c.at.y;
        EXPECT_EQ(m_window->back, c.back) << c.at.x << "," << c.at.y;
    }
}

}  // namespace

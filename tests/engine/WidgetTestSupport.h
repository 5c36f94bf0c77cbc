// Shared pieces of the widget tests: a temporary working folder that sees the sample world's
// pictures, fonts, palettes and texts (linked, never written), a 1024 x 768 back buffer under
// the dummy video driver, the interface (hover token, window list), a game clock whose raw
// ticks the test fires, the frame sets and button bars, and input events as the translator
// makes them.
#pragma once

#include "EngineTestSupport.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/DisplayList.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "engine/widgets/Window.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "platform/Timer.h"
#include "shell/Interface.h"
#include "shell/Player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class CWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample world's read-only folders, seen from the temporary working folder.
        for (const char* folder : {"gfx", "config"}) {
            std::error_code error;
            std::filesystem::create_directory_symlink(std::filesystem::path(VQ_DATA_DIR) / folder,
                                                      m_folder.GetRoot() / folder, error);
            if (error)
                std::filesystem::copy(std::filesystem::path(VQ_DATA_DIR) / folder,
                                      m_folder.GetRoot() / folder, std::filesystem::copy_options::recursive);
        }
        InvalidateDataPathCache();
        g_video = new CVideo;
        ASSERT_TRUE(g_video->SetVideoMode(1024, 768, 16, 1));
        BuildBlendTables();
        LoadStartupFonts(0);
        g_text.Load(0);
        // Script files are read through the keyword table (the human player reads the buttons).
        BuildKeywordMap();
        g_interface = new CInterface;
        auto timer = std::make_unique<CManualTimer>();
        m_timer = timer.get();
        ASSERT_TRUE(CGameClock::Start(CGameClock::kPeriodMs, std::move(timer)));
        LoadButtonBars();
        LoadWindowFrameSets();
        g_windowCascade = CPoint(CWindow::kCascadeStartX, CWindow::kCascadeStartY);
        ResetInput();
    }

    void TearDown() override {
        FreeWindowFrameSets();
        FreeButtonBars();
        delete g_displayList;
        g_displayList = nullptr;
        delete g_interface;
        g_interface = nullptr;
        CGameClock::Stop();
        m_timer = nullptr;
        g_player = nullptr;
        ResetInput();
        UnloadStartupFonts();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        DeletePaletteDB();
        ClearImageCache();
        g_screenOutput = 1;
    }

    static void ResetInput() {
        g_mousePos = CPoint(0, 0);
        g_leftButtonDown = 0;
        g_shiftDown = 0;
        g_ctrlDown = 0;
    }

    // Raw clock ticks pass.
    void Wait(int ticks) { m_timer->FireTimes(ticks); }
    static int Now() { return g_gameClock->GetTicks(); }

    static std::unique_ptr<CVQInputEvent> Input(int type, int x, int y, int second = 0) {
        return std::make_unique<CVQInputEvent>(type, 0, second, x, y);
    }
    // The frame tick, which hands out the hover token and the click permit.
    static std::unique_ptr<CVQEvent> Tick() {
        if (g_interface) g_interface->m_hoverToken = g_interface->m_clickPermit = 1;
        return std::make_unique<CVQGenericEvent>(_CVQEVT_TIMER_TICK_LOOP_, CVQID(65535, -1));
    }
    static std::unique_ptr<CVQInputEvent> Key(int code) {
        return std::make_unique<CVQInputEvent>(_CVQEVT_KEYUP_, code, 0, 0, 0);
    }

    // The player's actions as the main loop reports them: the mouse moves there first.
    template <class W>
    static int Press(W& widget, int x, int y) {
        g_mousePos = CPoint(x, y);
        g_leftButtonDown = 1;
        return widget.HandleEvent(Input(_CVQEVT_MOUSELBDOWN_, x, y).get());
    }
    template <class W>
    static int Release(W& widget, int x, int y) {
        g_mousePos = CPoint(x, y);
        g_leftButtonDown = 0;
        return widget.HandleEvent(Input(_CVQEVT_MOUSELBUP_, x, y).get());
    }
    template <class W>
    static int Hold(W& widget, int x, int y) {
        g_mousePos = CPoint(x, y);
        g_leftButtonDown = 1;
        return widget.HandleEvent(Input(_CVQEVT_MOUSELBHELD_, x, y).get());
    }
    template <class W>
    static int Move(W& widget, int x, int y) {
        g_mousePos = CPoint(x, y);
        return widget.HandleEvent(Input(_CVQEVT_MOUSEMOVE_, x, y).get());
    }
    template <class W>
    static int SendTick(W& widget) {
        return widget.HandleEvent(Tick().get());
    }
    template <class W>
    static int SendKey(W& widget, int code) {
        return widget.HandleEvent(Key(code).get());
    }

    // The colour of a pixel of a 32-bit image as red, green, blue (alpha dropped).
    static uint32_t Rgb(CImage* image, int x, int y) { return image->GetPixel(x, y) & 0x00FFFFFFu; }
    static constexpr uint32_t RgbOf(int r, int g, int b) {
        return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
    }

    CWorkFolder m_folder;
    CManualTimer* m_timer = nullptr;
};

// A human player whose button commands the test can see.
class CCommandPlayer : public CVQPlayer {
public:
    explicit CCommandPlayer(int country) : CVQPlayer(country) {}
    int OnButton(int id) override {
        lastButton = id;
        ++buttons;
        return 0;
    }
    int lastButton = -1;
    int buttons = 0;
};

/*
 * Checks the video layer: mode setting and window kinds, colour mapping, screenshots, cursor
 * pictures, copying to the window and blackening borders. Most tests call StartVideo and then work
 * on the shared globals, above all g_video, g_window and g_backBuffer, and read pixels back to see
 * the effect. Two begin without it, one to set modes itself and one to see the state before any
 * mode is set. Tests that change a global switch or the data root restore it before they end.
 */
#include "engine/draw/Video.h"

#include "EngineTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class VideoTest : public CVideoTest {};

TEST_F(VideoTest, TheWindowKindFollowsTheRequestedSize) {
    struct Case {
        int width, height, windowed;
        Uint32 flag;
    };
    SDL_DisplayMode desktop{};
    // This test does not go through StartVideo, so it supplies the default palette file itself.
    m_folder.Write("gfx/palette/palette.act", EncodeAct(RampColours()));
    for (const Case& c : {Case{64, 48, 1, 0}, Case{-1, -1, 1, SDL_WINDOW_BORDERLESS},
                          Case{64, 48, 0, SDL_WINDOW_FULLSCREEN}}) {
        g_video = new CVideo;
        // SDL knows the desktop size only while its video subsystem runs, so the question comes
        // after CVideo is created, and again in each round.
        ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &desktop), 0);
        const int width = c.width < 0 ? desktop.w : c.width;
        const int height = c.height < 0 ? desktop.h : c.height;
        ASSERT_TRUE(g_video->SetVideoMode(width, height, 16, c.windowed));
        const Uint32 flags = SDL_GetWindowFlags(g_window);
        // Masked to the two flags of interest, since SDL also reports others, such as whether the
        // window is shown.
        EXPECT_EQ(flags & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN), c.flag) << width << "x" << height;
        EXPECT_EQ(g_windowOrigin.right, g_backBuffer->GetWidth());
        // Called by hand so that the next round starts without a window. The framework calls it
        // once more after the test, so it has to cope with everything being gone already.
        TearDown();
    }
}

TEST_F(VideoTest, LaterModeSetsKeepTheFirstBackBuffer) {
    StartVideo(64, 48);
    CImage* back = g_backBuffer;
    EXPECT_EQ(g_video->GetWidth(), 64);
    EXPECT_EQ(g_video->GetHeight(), 48);
    EXPECT_EQ(g_backBuffer->GetSurface()->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(g_scratchImage->GetWidth(), 512);
    EXPECT_EQ(Pixel(5, 5), Argb(0, 0, 0));  // cleared to opaque black
    // The call succeeds, but the size asked for is not taken: the back buffer and the 64 x 48 of
    // the first mode remain.
    EXPECT_TRUE(g_video->SetVideoMode(200, 100, 16, 1));
    EXPECT_EQ(g_backBuffer, back);
    EXPECT_EQ(g_video->GetWidth(), 64);
    g_videoReady = false;
    EXPECT_FALSE(g_video->SetVideoMode(64, 48, 16, 1));
    // Put back because the flag is global and the fixture still has to shut the video down.
    g_videoReady = true;
}

TEST_F(VideoTest, MapColourClampsAndWrapsComponents) {
    EXPECT_EQ(CVideo::MapColour(10, 20, 30), 0u);  // no screen format yet
    StartVideo();
    struct Case {
        int r, g, b;
        uint32_t expected;
    };
    // A component outside 0 to 255 ends up as 255 on either side: 300 and 261 do, and so does -1,
    // which does not become 0.
    for (const Case& c : {Case{300, 128, 0, Argb(255, 128, 0)}, Case{255, 128, 0, Argb(255, 128, 0)},
                          Case{-1, 0, 0, Argb(255, 0, 0)}, Case{0, 0, 256 + 5, Argb(0, 0, 255)},
                          Case{0, 0, 0, Argb(0, 0, 0)}})
        EXPECT_EQ(CVideo::MapColour(c.r, c.g, c.b), c.expected) << c.r << "," << c.g << "," << c.b;
}

TEST_F(VideoTest, ScreenshotsTakeTheFirstFreeNumber) {
    StartVideo(16, 8);
    struct Case {
        std::vector<int> existing;
        int written;
    };
    // The number is the lowest one free, not one above the highest: with only file 1 present the
    // picture goes to 0.
    for (const Case& c : {Case{{0, 1}, 2}, Case{{1}, 0}, Case{{}, 0}}) {
        CWorkFolder folder;
        for (int n : c.existing) folder.Write("ScreenSave" + std::to_string(n) + ".bmp", "old");
        FillBack(Argb(12, 34, 56));
        EXPECT_TRUE(g_video->SaveScreenshot());
        const std::string name = "ScreenSave" + std::to_string(c.written) + ".bmp";
        ASSERT_TRUE(folder.Exists(name)) << name;
        SDL_Surface* saved = SDL_LoadBMP((folder.GetRoot() / name).c_str());
        ASSERT_NE(saved, nullptr);
        // Converted first, because a loaded BMP need not have 32-bit pixels, and the next check
        // reads it as such. 12, 34 and 56 are 0C, 22 and 38 in hex; the mask leaves out alpha.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(saved, SDL_PIXELFORMAT_ARGB8888, 0);
        EXPECT_EQ(argb->w, 16);
        EXPECT_EQ(static_cast<const uint32_t*>(argb->pixels)[3] & 0xFFFFFFu, 0x0C2238u);
        SDL_FreeSurface(argb);
        SDL_FreeSurface(saved);
        for (int n : c.existing) EXPECT_EQ(folder.Read("ScreenSave" + std::to_string(n) + ".bmp"), "old");
    }
}

TEST_F(VideoTest, AScreenshotThatCannotBeWrittenAnswersFalse) {
    StartVideo(16, 8);
    m_folder.Write("not a folder", "x");
    // The data root is now an ordinary file, so nothing can be created beneath it and the write
    // has to fail.
    SetDataRoot(m_folder.GetRoot() / "not a folder");
    EXPECT_FALSE(g_video->SaveScreenshot());
    SetDataRoot(m_folder.GetRoot());
}

TEST_F(VideoTest, CursorSlotZeroKeepsACopyOfTheFirstPicture) {
    StartVideo();
    m_folder.Write("gfx/interface/cursor_inactive.bmp",
                   EncodeBmp8(4, 4, std::vector<uint8_t>(16, 3), RampColours()));
    m_folder.Write("gfx/interface/cursor_active.bmp",
                   EncodeBmp8(4, 4, std::vector<uint8_t>(16, 4), RampColours()));
    // The first load fills two slots, 0 with a separate copy and 1 with the picture itself, and
    // answers 1. The next load therefore gets 2, and the count is 3.
    EXPECT_EQ(g_video->LoadCursorImage("gfx\\interface\\cursor_inactive.bmp"), 1);
    ASSERT_NE(g_cursorImages[0], nullptr);
    EXPECT_NE(g_cursorImages[0], g_cursorImages[1]);
    EXPECT_EQ(g_video->LoadCursorImage("gfx\\interface\\cursor_active.bmp"), 2);
    EXPECT_EQ(g_cursorCount, 3);

    // Static, so that lambdas without captures can write to them.
    static int inactive = 0;
    static int active = 0;
    static int freed = 0;
    g_displayResetHooks.freeFrontEndButtons = [] { ++freed; };
    g_displayResetHooks.setInterfaceCursors = [](int i, int a) {
        inactive = i;
        active = a;
    };
    g_video->ResetDisplay();
    // The hooks are global; clearing them keeps later resets from calling into this test.
    g_displayResetHooks = {};
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(inactive, 1);
    EXPECT_EQ(active, 2);
    // After the reset, slots 1 and 2 again hold the interface cursors and 3 is the current one;
    // with slot 0 that makes four.
    EXPECT_EQ(g_currentCursor, 3);
    EXPECT_EQ(g_cursorCount, 4);
    g_video->FreeCursorImages();
    EXPECT_EQ(g_cursorCount, 0);
    EXPECT_EQ(g_cursorImages[0], nullptr);
    // One load fewer than there are slots fills them all, because the first takes two. The next
    // finds no room and answers -1.
    for (int i = 0; i < kCursorSlots - 1; ++i) g_video->LoadCursorImage("gfx\\interface\\cursor_active.bmp");
    EXPECT_EQ(g_video->LoadCursorImage("gfx\\interface\\cursor_active.bmp"), -1);
}

TEST_F(VideoTest, FlipCopiesOnlyWhileScreenOutputIsOn) {
    StartVideo(16, 8);
    SDL_Surface* window = SDL_GetWindowSurface(g_window);
    auto windowPixel = [window] {
        uint8_t r, g, b;
        // The window may store its colours in another layout than the back buffer, so the pixel is
        // decoded through the window's own format.
        SDL_GetRGB(static_cast<const uint32_t*>(window->pixels)[0], window->format, &r, &g, &b);
        return Argb(r, g, b);
    };
    FillBack(Argb(200, 0, 0));
    g_video->Flip();
    EXPECT_EQ(windowPixel(), Argb(200, 0, 0));
    FillBack(Argb(0, 0, 200));
    g_screenOutput = 0;
    g_video->Flip();
    // The window keeps the red of the last copy. Switching output on again is enough to show the
    // blue, without filling the buffer anew.
    EXPECT_EQ(windowPixel(), Argb(200, 0, 0));
    g_screenOutput = 1;
    g_video->Flip();
    EXPECT_EQ(windowPixel(), Argb(0, 0, 200));
}

TEST_F(VideoTest, BlackenOutsidePaintsTheBorders) {
    StartVideo(64, 48);
    FillBack(Argb(9, 9, 9));
    // Left and top belong to the part that is kept, while the black on the far sides starts one
    // before the given values: x 10 to 48 and y 8 to 38 stay, and 49 and 39 are already black.
    g_video->BlackenOutside(10, 8, 50, 40);
    struct Case {
        int x, y;
        bool black;
    };
    for (const Case& c :
         {Case{20, 20, false}, Case{48, 38, false}, Case{49, 20, true}, Case{20, 39, true}, Case{9, 20, true},
          Case{10, 20, false}, Case{20, 7, true}, Case{20, 8, false}, Case{63, 47, true}})
        EXPECT_EQ(Pixel(c.x, c.y) == Argb(0, 0, 0), c.black) << c.x << "," << c.y;
}

}  // namespace

// Windows: sizes in whole tiles, placement and the cascade, dragging, closing, drawing; the
// frame sets and the solid frame.
#include "engine/widgets/Window.h"

#include "WidgetTestSupport.h"
#include "engine/draw/Palette.h"
#include "engine/widgets/Frame.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"

#include <gtest/gtest.h>

namespace {

// The base fixture clears up after the widgets; this one adds the game globals that a test may
// have set. The game is made with new inside a test and so is deleted here, while the scenario
// information points at a local of the test body, which is gone by now, so it is just set to null.
class WindowTest : public CWidgetTest {
protected:
    void TearDown() override {
        delete g_game;
        g_game = nullptr;
        g_scenarioInformation = nullptr;
        CWidgetTest::TearDown();
    }
};

// A child that takes every event.
class CGreedyChild : public CDrawable {
public:
    int HandleEvent(CVQEvent*) override { return kEventConsumed; }
};

// A size is rounded down to whole tiles and then raised to at least three of them. With 16-pixel
// tiles a width of 50 gives 3 tiles or 48, a height of 20 gives 1 tile and is raised to 48, and
// 364 by 108 gives 22 by 6 tiles or 352 by 96. Negative sizes end at the same minimum.
TEST_F(WindowTest, SizesAreWholeTilesOfAtLeastThreeEachWay) {
    struct Case {
        int type, width, height;
        int expectedWidth, expectedHeight, tile;
        CWindowFrameSet* set;
    };
    // Types 7 and 8 have 8-pixel tiles, so 100 becomes 96 and the smallest side is 24. Type 3 has
    // no set of its own in this table and is expected to get the 16-pixel one.
    const Case cases[] = {
        {16, 50, 20, 48, 48, 16, g_windowFrameSet16}, {7, 100, 100, 96, 96, 8, g_windowFrameSet7},
        {8, 100, 30, 96, 24, 8, g_windowFrameSet8},   {16, 364, 108, 352, 96, 16, g_windowFrameSet16},
        {16, 0, -5, 48, 48, 16, g_windowFrameSet16},  {3, 40, 40, 48, 48, 16, g_windowFrameSet16},
    };
    for (const Case& c : cases) {
        CPoint place(100, 100);
        CWindow window(&place, c.type, c.width, c.height);
        EXPECT_EQ(window.GetWidth(), c.expectedWidth) << c.type << " " << c.width;
        EXPECT_EQ(window.GetHeight(), c.expectedHeight) << c.type << " " << c.height;
        EXPECT_EQ(window.GetTileSize(), c.tile);
        EXPECT_EQ(window.GetFrameSet(), c.set);
        EXPECT_EQ(window.GetPicture()->GetWidth(), c.expectedWidth);
        EXPECT_EQ(g_lastWindow, &window);
    }
    // Each window lived for one turn of the loop, so its destructor has to take it out of the
    // global again.
    EXPECT_EQ(g_lastWindow, nullptr);
}

// The right edge limits a 400-wide window to 1024 - 400 = 624. The first case ends at 768,
// although its width would allow more, so x has a tighter limit as well. At the top no window
// starts above 32.
TEST_F(WindowTest, AGivenPositionIsKeptOnTheScreenBelowTheTopBar) {
    struct Case {
        CPoint asked;
        int width, height;
        CPoint placed;
    };
    for (const Case& c : {Case{{900, 100}, 200, 100, {768, 100}}, Case{{700, 100}, 400, 100, {624, 100}},
                          Case{{100, 10}, 100, 100, {100, 32}}, Case{{100, 700}, 100, 100, {100, 668}},
                          Case{{0, 40}, 100, 100, {0, 40}}}) {
        // The constructor writes the corrected position back through the pointer, so it needs a
        // copy that may change; both this copy and the window must show the corrected place.
        CPoint place = c.asked;
        CWindow window(&place, 16, c.width, c.height);
        EXPECT_EQ(place, c.placed) << c.asked.x << "," << c.asked.y;
        EXPECT_EQ(CPoint(window.GetX(), window.GetY()), c.placed);
    }
}

// The place moves 8 pixels right and down per window, so 50 steps lead from (300, 100) to (700,
// 500), and the next window starts over. Each window is destroyed before the next is made, which
// shows that the cascade does not depend on open windows.
TEST_F(WindowTest, WindowsWithoutAPositionCascade) {
    std::vector<CPoint> places;
    for (int i = 0; i < 52; ++i) {
        CWindow window(nullptr, 16, 100, 100);
        places.push_back(CPoint(window.GetX(), window.GetY()));
    }
    EXPECT_EQ(places[0], CPoint(300, 100));
    EXPECT_EQ(places[1], CPoint(308, 108));
    EXPECT_EQ(places[2], CPoint(316, 116));
    EXPECT_EQ(places[50], CPoint(700, 500));
    EXPECT_EQ(places[51], CPoint(300, 100));
    // Low in the cascade a tall window is lifted to end at 700.
    g_windowCascade = CPoint(700, 500);
    // The lift counts the height asked for: 700 - 250 = 450. The x stays at 700, and since (700,
    // 500) is the last place, the cascade starts over afterwards.
    CWindow tall(nullptr, 16, 100, 250);
    EXPECT_EQ(CPoint(tall.GetX(), tall.GetY()), CPoint(700, 450));
    EXPECT_EQ(g_windowCascade, CPoint(300, 100));
}

// The fixed place needs both the tutorial flag and a running game, so the first window still takes
// the cascade's place. The second one opens at (8, 50), yet two steps have been counted: 300 + 2 *
// 8 = 316.
TEST_F(WindowTest, ATutorialOpensWindowsAtTheLeftAndTheCascadeStillMoves) {
    CVQScenarioInformation information;
    information.m_tutorial = 1;
    g_scenarioInformation = &information;
    CWindow before(nullptr, 16, 100, 100);  // no game yet
    EXPECT_EQ(CPoint(before.GetX(), before.GetY()), CPoint(300, 100));
    g_game = new CVQGame("tutorial.vqg", 1);
    CWindow window(nullptr, 16, 100, 100);
    EXPECT_EQ(CPoint(window.GetX(), window.GetY()), CPoint(8, 50));
    EXPECT_EQ(g_windowCascade, CPoint(316, 116));
}

// The window keeps the distance to the mouse that it had at the press: from (110, 120) to (160,
// 170) is 50 each way, so 100 becomes 150. The x stops one pixel short of the right edge, and y
// may go up to 0, above the limit that holds when a window is placed.
TEST_F(WindowTest, APressInsideDragsTheWindowWithinTheScreen) {
    CPoint place(100, 100);
    CWindow window(&place, 16, 200, 100);
    EXPECT_FALSE(window.IsDragging());
    // Held moves without a press inside do nothing.
    EXPECT_EQ(Hold(window, 150, 150), 0);
    EXPECT_EQ(window.GetX(), 100);
    EXPECT_EQ(Press(window, 110, 120), 2);
    EXPECT_TRUE(window.IsDragging());
    EXPECT_EQ(Hold(window, 160, 170), 3);
    EXPECT_EQ(CPoint(window.GetX(), window.GetY()), CPoint(150, 150));
    EXPECT_EQ(Hold(window, 2000, 170), 3);
    EXPECT_EQ(window.GetX(), 1024 - window.GetWidth() - 1);
    EXPECT_EQ(Hold(window, -500, -500), 3);
    EXPECT_EQ(CPoint(window.GetX(), window.GetY()), CPoint(0, 0));
    EXPECT_EQ(Release(window, 5, 5), 3);
    EXPECT_FALSE(window.IsDragging());
    EXPECT_EQ(Hold(window, 300, 300), 0);
    EXPECT_EQ(CPoint(window.GetX(), window.GetY()), CPoint(0, 0));
}

// No release reaches the window here. The button state alone ends the drag, and the event itself
// is left untaken.
TEST_F(WindowTest, AnyEventWithTheButtonUpEndsADrag) {
    CPoint place(100, 100);
    CWindow window(&place, 16, 200, 100);
    Press(window, 110, 120);
    g_leftButtonDown = 0;
    EXPECT_EQ(window.HandleEvent(Tick().get()), 0);
    EXPECT_FALSE(window.IsDragging());
}

TEST_F(WindowTest, CloseAllWindowsClosesEvenWhenAChildTakesTheEvent) {
    CPoint place(100, 100);
    CWindow window(&place, 16, 200, 100);
    window.GetChildren()->AddTail(new CGreedyChild);
    CVQGenericEvent closeAll(_CVQEVT_CLOSEALLWINDOWS_, CVQID(65535, -1));
    EXPECT_EQ(window.HandleEvent(&closeAll), 1);
    // The point lies outside the window, which would answer 0 by itself, so the 3 can come just
    // from the child.
    EXPECT_EQ(Move(window, 10, 10), 3);  // the child answers first
}

// A window asked for at 200 by 100 is 192 by 96, so (292, 196) is exactly its far corner and still
// counts as inside. A right button release is left alone even inside.
TEST_F(WindowTest, EventsInsideAreTakenAndOutsideLeftAlone) {
    CPoint place(100, 100);
    CWindow window(&place, 16, 200, 100);
    struct Case {
        int type;
        CPoint at;
        int answer;
    };
    for (const Case& c :
         {Case{_CVQEVT_MOUSEMOVE_, {150, 150}, 3}, Case{_CVQEVT_MOUSELBDOUBLECLICK_, {292, 196}, 3},
          Case{_CVQEVT_MOUSEMOVE_, {301, 150}, 0}, Case{_CVQEVT_MOUSERBUP_, {150, 150}, 0},
          Case{_CVQEVT_MOUSELBUP_, {100, 100}, 3}}) {
        // The mouse position is set along with the event's own coordinates, so both agree
        // whichever the window reads.
        g_mousePos = c.at;
        EXPECT_EQ(window.HandleEvent(Input(c.type, c.at.x, c.at.y).get()), c.answer) << c.type;
    }
}

TEST_F(WindowTest, TheFrameIsDrawnFromTheTilesAndCopiedToTheBackBuffer) {
    CPoint place(100, 100);
    CWindow window(&place, 16, 64, 48);
    CImage* picture = window.GetPicture();
    // Each tile position shows its own tile: compare with the tile pictures over "dialogue.act".
    CPalette* dialogue = GetPalette("dialogue.act");
    // A tile's pixel is an index into the palette, so the expected colour is looked up in the
    // dialogue palette before it is compared.
    auto tileColour = [&](int tile, int x, int y) {
        CImageNode* image = g_windowFrameSet16->GetTile(tile)->GetImage();
        const CPalette::SColour c = dialogue->GetColour(static_cast<int>(image->GetPixel(x, y)));
        return RgbOf(c.red, c.green, c.blue);
    };
    EXPECT_EQ(Rgb(picture, 0, 0), tileColour(CWindowFrameSet::kTopLeft, 0, 0));
    // The picture is 4 by 3 tiles, so the bottom right tile starts at (48, 32) and the picture's
    // last pixel is the tile's pixel (15, 15).
    EXPECT_EQ(Rgb(picture, 63, 47), tileColour(CWindowFrameSet::kBottomRight, 15, 15));
    EXPECT_EQ(Rgb(picture, 20, 2), tileColour(CWindowFrameSet::kTop, 4, 2));
    EXPECT_EQ(Rgb(picture, 2, 20), tileColour(CWindowFrameSet::kLeft, 2, 4));
    EXPECT_EQ(Rgb(picture, 24, 24), tileColour(CWindowFrameSet::kCentre, 8, 8));
    // If the corner and the centre had the same colour, the comparisons above would prove little
    // about which tile went where.
    EXPECT_NE(Rgb(picture, 0, 0), Rgb(picture, 24, 24));
    g_backBuffer->Fill(Argb(1, 2, 3));
    window.SetShadow(true);
    window.Draw(0);
    EXPECT_EQ(Rgb(g_backBuffer, 124, 124), Rgb(picture, 24, 24));
    EXPECT_EQ(Rgb(g_backBuffer, 100, 100), Rgb(picture, 0, 0));
    EXPECT_EQ(Rgb(g_backBuffer, 96, 140), RgbOf(0, 1, 1));  // the shadow halves what lies beside
    EXPECT_EQ(Rgb(g_backBuffer, 200, 200), RgbOf(1, 2, 3));
    // A window below the screen draws nothing.
    window.MoveTo(100, 767);
    // The buffer is filled again to wipe the first drawing, and the shadow is off so that nothing
    // but the window itself could change the pixel checked.
    g_backBuffer->Fill(Argb(1, 2, 3));
    window.SetShadow(false);
    window.Draw(0);
    EXPECT_EQ(Rgb(g_backBuffer, 110, 767), RgbOf(1, 2, 3));
}

TEST_F(WindowTest, FrameSetsAreMadeInOrderAndFreed) {
    ASSERT_NE(g_windowFrameSet16, nullptr);
    EXPECT_EQ(g_windowFrameSet16->GetTile(CWindowFrameSet::kTopLeft)->GetImage()->GetName(),
              "gfx\\interface\\win_tl.bmp");
    EXPECT_EQ(g_windowFrameSet7->GetTile(CWindowFrameSet::kBottom)->GetImage()->GetName(),
              "gfx\\interface\\tt32.bmp");
    EXPECT_EQ(g_windowFrameSet8->GetTile(CWindowFrameSet::kCentre)->GetFrameWidth(), 8);
    EXPECT_EQ(g_windowFrameSet7->GetTile(CWindowFrameSet::kCentre)->GetImage()->GetPalette(),
              GetPalette("dialogue.act"));
    FreeWindowFrameSets();
    EXPECT_EQ(g_windowFrameSet16, nullptr);
    // Without frame sets a window is still made, just without a frame.
    CPoint place(100, 100);
    CWindow bare(&place, 16, 64, 48);
    EXPECT_EQ(bare.GetPicture()->GetPixel(0, 0), 0u);
}

// A 10 by 4 frame has 2 * 10 + 2 * 2 = 24 border pixels and 8 * 2 = 16 inside. Just pixels with
// the right colour in the right place are counted, so one wrong pixel makes a total too small.
TEST_F(WindowTest, ASolidFrameIsABorderAroundAFilledInside) {
    CVQSolidFrame frame(10, 4);
    CImage* picture = frame.GetImage();
    int border = 0;
    int inside = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t c = Rgb(picture, x, y);
            const bool edge = x == 0 || y == 0 || x == 9 || y == 3;
            if (edge && c == RgbOf(116, 101, 94)) ++border;
            if (!edge && c == RgbOf(213, 210, 198)) ++inside;
        }
    EXPECT_EQ(border, 24);
    EXPECT_EQ(inside, 16);
    CVQSolidFrame coloured(6, 6, 0, CVideo::MapColour(255, 0, 0), CVideo::MapColour(0, 0, 255));
    EXPECT_EQ(Rgb(coloured.GetImage(), 0, 0), RgbOf(255, 0, 0));
    EXPECT_EQ(Rgb(coloured.GetImage(), 3, 3), RgbOf(0, 0, 255));
}

}  // namespace

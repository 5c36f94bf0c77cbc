// The minimap: its view frame goes into the back buffer and comes out again without a trace,
// also when split at the map's seam or partly off a small screen; the day-and-night overlay
// follows hour and month; clicks scroll the map view or are only kept from the map.
#include "world/MiniMap.h"

#include "../../tools/BmpFile.h"
#include "../core/WorkFolder.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "platform/Timer.h"
#include "shell/Player.h"
#include "world/GameMap.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The picture size sets the scale: 29,952 / 240 = 124.8 map columns and 11,520 / 96 = 120 map rows
// to a minimap pixel. Expected positions throughout the tests rest on these numbers.
constexpr int kMiniWidth = 240;
constexpr int kMiniHeight = 96;

// Gives each test a picture file and a patterned back buffer, but no minimap: tests create it
// themselves, because some need other files or another buffer first. The minimap, back buffer and
// view are globals, so TearDown must put them back for other tests in the process.
class MiniMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.Write("gfx/interface/minimap.bmp",
                       EncodeBmp24(kMiniWidth, kMiniHeight,
                                   std::vector<SRgb>(kMiniWidth * kMiniHeight, SRgb{10, 20, 30})));
        MakeBackBuffer(1024, 768);
    }
    void TearDown() override {
        // Tests may already have freed the minimap themselves, so FreeMinimap has to accept a
        // second call.
        FreeMinimap();
        FreeMapView();
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_viewRect = {};
        g_mapZoom = 0;
        g_mapCentre = CPoint();
        g_viewOrigin = CPoint(8816, 2600);
        g_mapDirty = true;
    }

    // A back buffer of the size filled with a byte pattern, so any stray write shows.
    static void MakeBackBuffer(int width, int height) {
        // The old view is released before its back buffer goes, and the view is set up again only
        // once the new buffer exists.
        FreeMapView();
        delete g_backBuffer;
        g_backBuffer = new CImage(width, height, 32);
        SDL_Surface* surface = g_backBuffer->GetSurface();
        auto* bytes = static_cast<uint8_t*>(surface->pixels);
        // The i / 251 term keeps rows from being alike. With i * 7 alone the bytes would repeat
        // every 256, and a 4,096-byte row would equal the next one, hiding a write that landed on
        // the wrong row. With it, row 1 starts at 16 where row 0 starts at 0.
        for (int i = 0; i < surface->pitch * surface->h; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
        SetupMapView();
    }
    // Takes a copy of the whole buffer, any row padding included, so that later drawing does not
    // change the snapshot.
    static std::vector<uint8_t> BackBufferBytes() {
        SDL_Surface* surface = g_backBuffer->GetSurface();
        const auto* bytes = static_cast<const uint8_t*>(surface->pixels);
        return {bytes, bytes + surface->pitch * surface->h};
    }
    // Points into the live buffer, at blue, green, red and alpha in that order. The pointer is no
    // longer valid once MakeBackBuffer has replaced the buffer.
    static const uint8_t* Pixel(int x, int y) {
        SDL_Surface* surface = g_backBuffer->GetSurface();
        return static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    }
    static void MakeMiniMap() {
        g_miniMap = new CMiniMap();
        ASSERT_TRUE(g_miniMap->HasPicture());
    }

    CWorkFolder m_folder;
};

// Each case takes a snapshot, draws a frame, restores it and compares every byte of the buffer.
// The cases push the frame over each edge of the picture, where the saving and the restoring must
// cut it in the same way.
TEST_F(MiniMapTest, AFrameDrawnThenRestoredLeavesTheBackBufferAsItWas) {
    struct Case {
        const char* what;
        int screenWidth, screenHeight;
        int left, top, right, bottom;
    };
    const int top = 768 - 105;
    const Case cases[] = {
        {"inside", 1024, 768, 40, top + 10, 90, top + 40},
        {"past the right edge", 1024, 768, 200, top + 10, 300, top + 40},
        {"past the left edge", 1024, 768, -30, top + 10, 50, top + 40},
        {"one row high", 1024, 768, 40, top + 20, 90, top + 20},
        {"taller than the picture", 1024, 768, 40, top - 50, 90, top + 500},
        {"wider than the picture, both pieces overlap", 1024, 768, -300, top + 5, 600, top + 30},
        // A picture larger than the screen leaves room for: the minimap starts above row 0.
        {"small screen", 200, 80, 0, -40, 180, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeBackBuffer(c.screenWidth, c.screenHeight);
        MakeMiniMap();
        const std::vector<uint8_t> before = BackBufferBytes();
        g_miniMap->DrawViewFrame(c.left, c.top, c.right, c.bottom);
        EXPECT_TRUE(g_miniMap->HasFrame());
        // Without this check, a frame that drew nothing at all would pass the comparison after the
        // restore.
        EXPECT_NE(BackBufferBytes(), before);
        g_miniMap->RestoreViewFrame();
        EXPECT_EQ(BackBufferBytes(), before);
        // The minimap is freed before the next case replaces the back buffer and makes a new one.
        FreeMinimap();
    }
}

TEST_F(MiniMapTest, TheFrameIsWhiteLinesWithBlueGreenSides) {
    MakeMiniMap();
    const int top = CMiniMap::Top();
    const std::vector<uint8_t> before = BackBufferBytes();
    // Reads one byte of the snapshot at the offset Pixel uses, so drawn and former values can be
    // compared.
    auto old = [&](int x, int y, int byte) {
        return before[(y * g_backBuffer->GetSurface()->pitch) + x * 4 + byte];
    };
    g_miniMap->DrawViewFrame(40, top + 10, 90, top + 40);
    // Top line: whole white pixels, the last column blue and green only.
    for (int byte = 0; byte < 4; ++byte) EXPECT_EQ(Pixel(40, top + 10)[byte], 255);
    // The horizontal lines stop one column before the right side: with right = 90 the last fully
    // white pixel is at 89. Column 90 belongs to the side, which sets only blue and green.
    for (int byte = 0; byte < 4; ++byte) EXPECT_EQ(Pixel(89, top + 40)[byte], 255);
    EXPECT_EQ(Pixel(90, top + 10)[0], 255);
    EXPECT_EQ(Pixel(90, top + 10)[1], 255);
    EXPECT_EQ(Pixel(90, top + 10)[2], old(90, top + 10, 2));
    EXPECT_EQ(Pixel(90, top + 10)[3], old(90, top + 10, 3));
    // Sides keep red and alpha; the inside is untouched.
    for (int x : {40, 90}) {
        EXPECT_EQ(Pixel(x, top + 20)[0], 255);
        EXPECT_EQ(Pixel(x, top + 20)[1], 255);
        EXPECT_EQ(Pixel(x, top + 20)[2], old(x, top + 20, 2));
        EXPECT_EQ(Pixel(x, top + 20)[3], old(x, top + 20, 3));
    }
    EXPECT_EQ(Pixel(60, top + 20)[0], old(60, top + 20, 0));
    g_miniMap->RestoreViewFrame();
}

TEST_F(MiniMapTest, AFrameAcrossTheSeamContinuesFromTheOppositeEdge) {
    MakeMiniMap();
    const int top = CMiniMap::Top();
    // With the picture's left edge at 8, lastColumn is 8 + 240 - 2 = 246.
    const int px = kMiniMapLeft, lastColumn = px + kMiniWidth - 2;
    const std::vector<uint8_t> before = BackBufferBytes();
    auto unchanged = [&](int x, int y) {
        return std::memcmp(Pixel(x, y), before.data() + y * g_backBuffer->GetSurface()->pitch + x * 4, 4) ==
               0;
    };
    // Ten columns past the right edge: a right side at column px + 10, the left edge bare.
    g_miniMap->DrawViewFrame(lastColumn - 50, top + 10, lastColumn + 10, top + 40);
    // The right side asked for at 246 + 10 = 256 appears at 8 + 10 = 18, on the far end of the
    // picture.
    EXPECT_EQ(Pixel(px + 10, top + 20)[0], 255);
    EXPECT_TRUE(unchanged(px, top + 20));
    // The horizontal line does reach the edge column, so the two pieces read as one frame; only a
    // vertical side there would be wrong.
    EXPECT_EQ(Pixel(px, top + 10)[0], 255);
    EXPECT_TRUE(unchanged(lastColumn, top + 20)) << "no right side on the main piece";
    EXPECT_EQ(Pixel(lastColumn - 50, top + 20)[0], 255);
    g_miniMap->RestoreViewFrame();

    // Ten columns past the left edge: a left side at px + W - 11, the right edge bare.
    g_miniMap->DrawViewFrame(px - 10, top + 10, px + 50, top + 40);
    // The left side asked for at 8 - 10 = -2 appears at 8 + 240 - 11 = 237.
    EXPECT_EQ(Pixel(px + kMiniWidth - 11, top + 20)[0], 255);
    EXPECT_TRUE(unchanged(px + kMiniWidth - 1, top + 20));
    EXPECT_EQ(Pixel(px + kMiniWidth - 1, top + 10)[0], 255);
    EXPECT_TRUE(unchanged(px, top + 20)) << "no left side on the main piece";
    EXPECT_EQ(Pixel(px + 50, top + 20)[0], 255);
    g_miniMap->RestoreViewFrame();
    // Both frames have been taken out by now, so even the pieces beyond the seam must have been
    // restored.
    EXPECT_EQ(BackBufferBytes(), before);
}

TEST_F(MiniMapTest, TheRefreshRedrawsTheFrameWhereTheViewLooks) {
    MakeMiniMap();
    g_miniMap->Show(true);
    ScrollMapTo(14976, 5760);
    RefreshMinimap();
    const std::vector<uint8_t> once = BackBufferBytes();
    RefreshMinimap();
    EXPECT_EQ(BackBufferBytes(), once) << "the old frame is taken out before the new one";
    // The view's centre column carries the top line.
    const int cx = static_cast<int>(14976 * g_miniMap->scaleX) + kMiniMapLeft;
    const int hh = static_cast<int>(static_cast<float>(g_viewRect.bottom) * g_miniMap->scaleY * 0.5f);
    const int cy = static_cast<int>(5760 * g_miniMap->scaleY) + CMiniMap::Top();
    for (int byte = 0; byte < 4; ++byte) EXPECT_EQ(Pixel(cx, cy - hh)[byte], 255);
}

// Draw pass 3 decides on each call whether the minimap is visible, from the player's active window
// number. No case calls Show, so the result comes from the pass alone.
TEST_F(MiniMapTest, TheViewShowsTheMinimapOnlyBesideASideWindow) {
    MakeMiniMap();
    CGameMap view;
    CVQPlayer player(3);
    CVQPlayer* savedPlayer = g_player;
    g_player = &player;
    struct Case {
        int window;
        bool shown;
    };
    const Case cases[] = {{0, true}, {5, true}, {16, true}, {20, true}, {24, true},
                          {14, false}, {15, false}, {19, false}, {21, false}, {22, false}, {23, false}};
    for (const Case& c : cases) {
        player.m_activeWindowNumber = c.window;
        view.Draw(3);
        EXPECT_EQ(g_miniMap->visible != 0, c.shown) << "window " << c.window;
    }
    // The last case left the minimap hidden, so finding it visible now shows that the pass turned
    // it back on without a player.
    g_player = nullptr;
    view.Draw(3);
    EXPECT_TRUE(g_miniMap->visible) << "no player";
    // The test's player is a local object, so the global must stop pointing to it before the test
    // ends.
    g_player = savedPlayer;
}

// The overlay moves 10 pixels left for each hour, a 24th of the picture's width, and between 5 and
// 35 pixels above the picture's top by month. At hour 23 it starts at 8 - 230 = -222 and, being
// 480 wide, ends at 258, still past the picture's right edge at 248.
TEST_F(MiniMapTest, TheOverlayFollowsTheHourAndTheMonth) {
    m_folder.Write("gfx/interface/minimap_day.bmp",
                   EncodeBmp24(2 * kMiniWidth, 140, std::vector<SRgb>(2 * kMiniWidth * 140, SRgb{1, 2, 3})));
    // The clock must be running before the loop sets its date, and it is stopped only after the
    // minimap has been freed.
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    MakeMiniMap();
    g_miniMap->Show(true);
    MakeDayMinimapSprite();
    const int top = CMiniMap::Top();
    struct Case {
        int hour, month, x, y;
    };
    // Months count from 0 (January).
    const Case cases[] = {
        {0, 0, 8, top - 25 + 20},       {12, 5, 8 - 12 * 10, top - 25 - 10},
        {23, 6, 8 - 23 * 10, top - 35}, {6, 11, 8 - 60, top - 5},
        {1, 3, 8 - 10, top - 23},
    };
    for (const Case& c : cases) {
        g_gameClock->SetDate(CGameDate(c.hour, 3, c.month, 1940));
        RefreshMinimap();
        EXPECT_EQ(g_dayMinimapSprite->GetPosition(), CPoint(c.x, c.y)) << c.hour << " " << c.month;
        // The clip rectangle stays put while the sprite moves, and it ends 4 pixels short of the
        // picture's right and bottom edges.
        EXPECT_EQ(g_dayMinimapSprite->GetClipRect(),
                  (SImageRect{8, top, 8 + kMiniWidth - 4, top + kMiniHeight - 4}));
    }
    FreeMinimap();
    CGameClock::Stop();
}

// An answer of 3 means the minimap took the event, and 0 leaves it to others. A release must lie
// strictly inside the right and bottom edges, while a press exactly on them is still taken. Only a
// release scrolls: 120 pixels across and 48 down give 120 * 124.8 = 14976 and 48 * 120 = 5760.
TEST_F(MiniMapTest, ClicksScrollTheViewOrAreOnlyKeptFromTheMap) {
    MakeMiniMap();
    const int top = CMiniMap::Top();
    struct Case {
        const char* what;
        int type, x, y;
        bool shown;
        int answer;
        bool scrolls;
        CPoint centre;
    };
    const Case cases[] = {
        {"release inside", _CVQEVT_MOUSELBUP_, 8 + 120, top + 48, true, 3, true, {14976, 5760}},
        {"release at the top-left", _CVQEVT_MOUSELBUP_, 8, top, true, 3, true, {0, 0}},
        {"release on the right edge", _CVQEVT_MOUSELBUP_, 8 + kMiniWidth, top + 10, true, 0, false, {}},
        {"release on the bottom edge", _CVQEVT_MOUSELBUP_, 20, top + kMiniHeight, true, 0, false, {}},
        {"release while hidden", _CVQEVT_MOUSELBUP_, 20, top + 10, false, 0, false, {}},
        {"release outside", _CVQEVT_MOUSELBUP_, 300, top + 10, true, 0, false, {}},
        {"press on the right edge",
         _CVQEVT_MOUSELBDOWN_,
         8 + kMiniWidth,
         top + kMiniHeight,
         true,
         3,
         false,
         {}},
        {"held inside", _CVQEVT_MOUSELBHELD_, 20, top + 10, true, 3, false, {}},
        {"double click inside", _CVQEVT_MOUSELBDOUBLECLICK_, 20, top + 10, true, 3, false, {}},
        {"press outside", _CVQEVT_MOUSELBDOWN_, 8 + kMiniWidth + 1, top + 10, true, 0, false, {}},
        {"press left of it", _CVQEVT_MOUSELBDOWN_, 7, top + 10, true, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_miniMap->Show(c.shown);
        // Every case starts from a centre that no click in the table leads to, with the dirty flag
        // cleared after the scroll, so any change comes from the event.
        ScrollMapTo(2000, 3000);
        g_mapDirty = false;
        CVQInputEvent event(static_cast<uint16_t>(c.type), 0, 0, c.x, c.y);
        EXPECT_EQ(g_miniMap->HandleEvent(&event), c.answer);
        EXPECT_EQ(g_mapCentre, c.scrolls ? c.centre : CPoint(2000, 3000));
        EXPECT_EQ(g_mapDirty, c.scrolls);
    }
}

TEST_F(MiniMapTest, WithoutAPictureTheMinimapStaysHiddenAndInert) {
    // Built directly, because MakeMiniMap insists on a picture.
    g_miniMap = new CMiniMap("gfx\\interface\\missing.bmp");
    // Asking for the minimap to be shown has no effect without a picture, and every later check
    // relies on it staying hidden.
    g_miniMap->Show(true);
    EXPECT_FALSE(g_miniMap->visible);
    const int top = CMiniMap::Top();
    EXPECT_FALSE(g_miniMap->ContainsPoint(8, top));
    CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, 8, top);
    EXPECT_EQ(g_miniMap->HandleEvent(&press), 0);
    const std::vector<uint8_t> before = BackBufferBytes();
    g_miniMap->DrawViewFrame(8, top, 40, top + 20);
    g_miniMap->Draw();
    RefreshMinimap();
    EXPECT_EQ(BackBufferBytes(), before);
}

TEST_F(MiniMapTest, MapPointsLandOnThePicture) {
    MakeMiniMap();
    const int top = CMiniMap::Top();
    CPoint out;
    MapToMinimap(out, 0, 0);
    EXPECT_EQ(out, CPoint(8, top));
    // Positions are rounded down: the last map column gives 29,951 / 124.8 = 239.99, so 239, and
    // the last row 11,519 / 120 = 95.99, so 95. Both stay on the picture.
    MapToMinimap(out, 29951, 11519);
    EXPECT_EQ(out, CPoint(8 + 239, top + 95));
    MapToMinimap(out, 14976, 5760);
    EXPECT_EQ(out, CPoint(8 + 120, top + 48));
}

}  // namespace

// The map view's input and pass work: wheel zoom, arrow keys and edge scrolling, the black
// around the view, the ring picture on the back buffer, the tile overlay and the "map" block.
#include "world/GameMap.h"

#include "../core/WorkFolder.h"
#include "ProvinceFixture.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "persistence/ScriptWriter.h"
#include "engine/Input.h"
#include "engine/draw/Image.h"
#include "engine/draw/ScreenCopy.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "world/LightMap.h"
#include "world/MapModes.h"
#include "world/MapTables.h"
#include "world/TileOverlay.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Gives each test a map view centred at (10000, 5000) and a player of its own. The fixture owns
// the player and g_player only borrows it, so TearDown() puts the old pointer back before the
// fixture's members are destroyed.
class MapInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_backBuffer = new CImage(1024, 768, 32);
        SetupMapView();
        m_player = std::make_unique<CVQPlayer>(5);
        m_savedPlayer = g_player;
        m_savedScenario = g_scenarioInformation;
        g_player = m_player.get();
        ScrollMapTo(10000, 5000);
    }
    void TearDown() override {
        g_player = m_savedPlayer;
        g_scenarioInformation = m_savedScenario;
        g_lastDrawnOrigin = CPoint();
        FreeMapView();
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_viewRect = {};
        g_mapZoom = 0;
        g_scrollLimits = CRect(-1, -1, -1, -1);
        g_mapCentre = CPoint();
        g_viewOrigin = CPoint(8816, 2600);
        g_scrollRequest = CPoint();
        g_mousePos = CPoint();
        g_selectedProvince = 1;
        g_mapDirty = true;
    }
    // The meaning of the arguments depends on the type: a key event has its key in a, a wheel
    // event has its direction in b and the mouse position in c and d.
    static int Input(uint16_t type, int a, int b = 0, int c = 0, int d = 0) {
        CVQInputEvent event(type, a, b, c, d);
        return m_view.HandleInput(&event);
    }
    // The timer event goes through HandleEvent(), not HandleInput(). Key input only leaves a
    // request in g_scrollRequest; the centre moves here, on the tick.
    static void Tick() {
        CVQInputEvent event(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
        m_view.HandleEvent(&event);
    }

    std::unique_ptr<CVQPlayer> m_player;
    CVQPlayer* m_savedPlayer = nullptr;
    CVQScenarioInformation* m_savedScenario = nullptr;
    static inline CGameMap m_view;
};

TEST_F(MapInputTest, WheelZoomsUnlessTheMapIsHiddenOrCovered) {
    // Starting at 1 leaves room for a step in either direction, so a wheel event that is ignored
    // can be told from one stopped by the zoom limits.
    g_mapZoom = 1;
    EXPECT_EQ(Input(_CVQEVT_MOUSEWHEEL_, 0, 1, 500, 300), 0);
    EXPECT_EQ(g_mapZoom, 0);
    Input(_CVQEVT_MOUSEWHEEL_, 0, -1, 500, 300);
    EXPECT_EQ(g_mapZoom, 1);
    // The top bar covers the rows up to 67, and row 68 is the first where the wheel reaches the
    // map.
    Input(_CVQEVT_MOUSEWHEEL_, 0, 1, 500, 67);
    EXPECT_EQ(g_mapZoom, 1) << "over the top bar";
    Input(_CVQEVT_MOUSEWHEEL_, 0, 1, 500, 68);
    EXPECT_EQ(g_mapZoom, 0) << "just below the top bar";
    m_player->m_activeWindowNumber = 14;
    Input(_CVQEVT_MOUSEWHEEL_, 0, -1, 10, 10);
    EXPECT_EQ(g_mapZoom, 0) << "map hidden";
    g_player = nullptr;
    Input(_CVQEVT_MOUSEWHEEL_, 0, -1, 10, 10);
    EXPECT_EQ(g_mapZoom, 0) << "no player";
}

TEST_F(MapInputTest, TheInterfaceHandsGameInputToTheMapView) {
    CInterface frame;
    const uint8_t savedReady = g_sessionReady;
    CGameMap* savedView = g_gameMap;
    g_gameMap = &m_view;
    struct Case {
        const char* what;
        uint8_t sessionReady;
        int zoom;
    };
    // Both cases start at zoom 1 and send the same step in. Without a running game the zoom must
    // stay at 1; in a game it drops to 0.
    const Case cases[] = {{"no game running", 0, 1}, {"in a game", 1, 0}};
    for (const Case& c : cases) {
        g_sessionReady = c.sessionReady;
        g_mapZoom = 1;
        CVQInputEvent wheel(_CVQEVT_MOUSEWHEEL_, 0, 1, 500, 300);
        EXPECT_EQ(frame.DispatchInput(&wheel), 0) << c.what;
        EXPECT_EQ(g_mapZoom, c.zoom) << c.what;
    }
    // An arrow key reaches the view's scroll request the same way.
    CVQInputEvent key(_CVQEVT_KEYUP_, kKeyRight, 0, 0, 0);
    // Needs g_sessionReady at 1, as the last case above left it; with the cases in the other order
    // the key would not get through. No tick follows, so the request can still be seen.
    frame.DispatchInput(&key);
    EXPECT_EQ(g_scrollRequest, CPoint(10000, 0));
    // TearDown() does not restore these two. The checks above are EXPECTs, which don't leave the
    // test, so these lines run after a failed check as well.
    g_sessionReady = savedReady;
    g_gameMap = savedView;
}

TEST_F(MapInputTest, ArrowKeysScrollOneBlockPerTick) {
    // Well inside the view, so that edge scrolling adds nothing to the moves of the keys.
    g_mousePos = CPoint(500, 400);
    struct Case {
        int keys[2];
        CPoint move;
    };
    // The same key twice before a tick still gives one block, while keys on different axes combine
    // into a diagonal step.
    const Case cases[] = {
        {{kKeyUp, 0}, {0, -32}},           {{kKeyDown, 0}, {0, 32}},
        {{kKeyLeft, 0}, {-32, 0}},         {{kKeyRight, 0}, {32, 0}},
        {{kKeyRight, kKeyRight}, {32, 0}}, {{kKeyUp, kKeyLeft}, {-32, -32}},
    };
    for (const Case& c : cases) {
        // The centre is carried from case to case, so each move is measured from where the last
        // one ended.
        const CPoint before = g_mapCentre;
        for (int key : c.keys)
            if (key) Input(_CVQEVT_KEYUP_, key);
        Tick();
        EXPECT_EQ(g_mapCentre.x - before.x, c.move.x) << c.keys[0] << " " << c.keys[1];
        EXPECT_EQ(g_mapCentre.y - before.y, c.move.y) << c.keys[0] << " " << c.keys[1];
        // The tick uses up the request; if it stayed, the map would go on scrolling without a key.
        EXPECT_EQ(g_scrollRequest, CPoint());
    }
    g_mapZoom = 2;
    const CPoint before = g_mapCentre;
    Input(_CVQEVT_KEYUP_, kKeyDown);
    Tick();
    // The step is one 32-pixel block on the screen, which at zoom 2 covers 32 * 4 = 128 map
    // points.
    EXPECT_EQ(g_mapCentre.y - before.y, 128) << "one block of the zoomed map";
}

TEST_F(MapInputTest, EdgeScrollingFollowsTheMouseAndStopsForLocksAndHolds) {
    struct Case {
        const char* what;
        CPoint mouse;
        uint8_t lock, hold;
        int window;  // the active side window
        CPoint move;
    };
    // The edge is a single pixel wide: x 0 and 1023, y 0 and 767. That makes (1, 766) already
    // inside, and a corner scrolls on both axes at once. Window 18 leaves the map in view, window
    // 21 hides it, and a number out of range stops the scrolling just as a hidden map does.
    const Case cases[] = {
        {"left edge", {0, 300}, 0, 0, 0, {-32, 0}},
        {"beside a side window", {0, 300}, 0, 0, 18, {-32, 0}},
        {"bottom right corner", {1023, 767}, 0, 0, 0, {32, 32}},
        {"inside", {1, 766}, 0, 0, 0, {0, 0}},
        {"map lock", {0, 0}, 1, 0, 0, {0, 0}},
        {"scroll hold", {0, 0}, 0, 1, 0, {0, 0}},
        {"map hidden", {0, 0}, 0, 0, 21, {0, 0}},
        {"window number out of range", {0, 0}, 0, 0, 26, {0, 0}},
    };
    for (const Case& c : cases) {
        // All the player's settings are written in each case, so a lock from one row cannot stop
        // the scroll in the next.
        m_player->m_mapLock = c.lock;
        m_player->m_scrollHold = c.hold;
        m_player->m_activeWindowNumber = c.window;
        g_mousePos = c.mouse;
        const CPoint before = g_mapCentre;
        Tick();
        EXPECT_EQ(g_mapCentre, CPoint(before.x + c.move.x, before.y + c.move.y)) << c.what;
    }
    // The map lock also refuses the arrow keys.
    m_player->m_mapLock = 1;
    // The key is refused when it arrives and not at the tick: no request is stored that could take
    // effect once the lock is lifted.
    Input(_CVQEVT_KEYUP_, kKeyLeft);
    EXPECT_EQ(g_scrollRequest, CPoint());
}

TEST_F(MapInputTest, TutorialCountsTheScrolls) {
    CVQScenarioInformation tutorial;
    tutorial.m_tutorial = 1;
    g_mousePos = CPoint(500, 400);
    Input(_CVQEVT_KEYUP_, kKeyLeft);
    Tick();
    EXPECT_EQ(m_player->m_mapScrollCount, 0) << "not a tutorial";
    g_scenarioInformation = &tutorial;
    // The earlier key's request was used up by the tick before, and the mouse is inside the view,
    // so these two ticks have nothing to scroll.
    Tick();
    Tick();
    EXPECT_EQ(m_player->m_mapScrollCount, 0) << "ticks that scroll nothing";
    Input(_CVQEVT_KEYUP_, kKeyLeft);
    Tick();
    // A key scroll counts twice, once when the key is taken and once when the tick moves the map.
    // The edge step below has no key event and adds only one.
    EXPECT_EQ(m_player->m_mapScrollCount, 2) << "the key and the tick's scroll";
    g_mousePos = CPoint(0, 400);
    Tick();
    EXPECT_EQ(m_player->m_mapScrollCount, 3) << "a step at the edge";
}

TEST_F(MapInputTest, PassThreeBlacksOutAroundTheViewAndKeepsTheSidePanelRows) {
    FreeMapView();
    delete g_backBuffer;
    g_backBuffer = new CImage(1000, 700, 32);  // view 992 x 672
    SetupMapView();
    struct Case {
        CPoint point;
        bool black;
    };
    // The view is 992 x 672, yet the black begins at column 991 and row 671: the view's own last
    // column and row are covered too. (990, 100) and (100, 670) are just inside.
    const Case cases[] = {
        {{990, 100}, false}, {{991, 100}, true}, {{999, 0}, true},  {{100, 670}, false},
        {{254, 671}, false}, {{255, 671}, true}, {{600, 699}, true}, {{0, 699}, false},
    };
    // A side window beside the map keeps the bottom rows left of x 255; a full-screen window
    // does not.
    struct Window {
        int number;
        bool fullScreen;
    };
    // The first four leave the map in view; the others take the whole screen.
    const Window windows[] = {{0, false}, {13, false}, {18, false}, {25, false},
                              {14, true}, {19, true},  {23, true}};
    for (const Window& window : windows) {
        m_player->m_activeWindowNumber = window.number;
        // Starts all white, so a pixel that reads 0 afterwards was made black by this pass.
        SDL_FillRect(g_backBuffer->GetSurface(), nullptr, 0xFFFFFFFFu);
        // The map is neither dirty nor moved since it was last drawn; the border has to be blacked
        // out all the same.
        g_mapDirty = false;
        g_lastDrawnOrigin = g_viewOrigin;
        m_view.Draw(3);
        for (const Case& c : cases) {
            // With a full-screen window the bottom rows are black over their whole width, which
            // turns (254, 671) and (0, 699) from kept to black.
            const bool black = c.black || (window.fullScreen && c.point.y >= 671);
            EXPECT_EQ(g_backBuffer->GetPixel(c.point.x, c.point.y) == 0, black)
                << "window " << window.number << " at " << c.point.x << "," << c.point.y;
        }
    }
}

TEST(ScreenCopyTest, WrappedBlitPutsTheRingOffsetFirstAndClips) {
    CImage ring(4, 3, 32), target(6, 5, 32);
    SDL_Surface* source = ring.GetSurface();
    // Each pixel tells where it came from: 24 is row 2, column 3. Values start at 1, so 0 in the
    // target means that nothing was drawn there.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<uint32_t*>(source->pixels)[y * (source->pitch / 4) + x] = static_cast<uint32_t>(10 * y + x + 1);
    struct Case {
        int x, y, ringX, ringY;
        CPoint at;
        uint32_t expected;
    };
    // With the ring at (1, 2), target (0, 1) takes source row (2 + 1) % 3 = 0 and column 1, which
    // is 2. Placed at (2, 1) with the ring at (3, 1), target (3, 1) wraps to column 0 of row 1,
    // which is 11. The last three rows hang over the target's edges: the part inside keeps its
    // place, and (3, 3) lies left of the image and stays 0.
    const Case cases[] = {
        {0, 0, 0, 0, {0, 0}, 1},   {0, 0, 0, 0, {3, 2}, 24},  {0, 0, 1, 2, {0, 0}, 22}, {0, 0, 1, 2, {3, 0}, 21},
        {0, 0, 1, 2, {0, 1}, 2},   {2, 1, 3, 1, {2, 1}, 14},  {2, 1, 3, 1, {3, 1}, 11}, {-1, -1, 0, 0, {0, 0}, 12},
        {4, 3, 0, 0, {5, 4}, 12},  {4, 3, 0, 0, {3, 3}, 0},
    };
    for (const Case& c : cases) {
        SDL_FillRect(target.GetSurface(), nullptr, 0);
        BlitWrappedImage(ring, c.x, c.y, c.ringX, c.ringY, target);
        EXPECT_EQ(target.GetPixel(c.at.x, c.at.y), c.expected) << c.x << "," << c.y << " ring " << c.ringX << ","
                                                               << c.ringY << " at " << c.at.x << "," << c.at.y;
    }
}

// One map block with a tile picture of two 32 x 32 tiles (the first empty) whose marks are
// palette entries 1 (red) and 2 (transparent alpha), at zoom 0 and 1.
class TileOverlayTest : public ::testing::Test {
protected:
    // Builds the overlay's globals by hand instead of loading a picture: the tile sprite, an index
    // with no tile in any map block, and no shading.
    void SetUp() override {
        g_backBuffer = new CImage(64, 64, 32);
        g_tileSprite = new CSprite(64, 64, 8);
        SDL_Surface* tiles = g_tileSprite->GetImage()->GetSurface();
        ASSERT_NE(tiles->format->palette, nullptr);
        SDL_Color colours[3] = {{0, 0, 0, 255}, {200, 100, 50, 255}, {1, 2, 3, 0}};
        SDL_SetPaletteColors(tiles->format->palette, colours, 0, 3);
        auto* pixels = static_cast<uint8_t*>(tiles->pixels);
        // Paints only the tile right of the first. Entry 1 lies where x + y is odd and entry 2
        // elsewhere, but row 2 is entry 1 throughout. Zoom 1 reads every second pixel of every
        // second row, where x + y is even, so without that row nothing visible would be left to
        // check.
        for (int y = 0; y < 32; ++y)
            for (int x = 32; x < 64; ++x) pixels[y * tiles->pitch + x] = y == 2 || (x + y) % 2 ? 1 : 2;
        g_tileIndex.assign(static_cast<size_t>(kMapBlockColumns) * kMapBlockRows, 0);
        std::fill(std::begin(g_blockShadeClass), std::end(g_blockShadeClass), 0);
    }
    void TearDown() override {
        FreeTileOverlay();
        delete g_backBuffer;
        g_backBuffer = nullptr;
    }
    // Puts a colour into the back buffer's pixel format, so it can be compared with raw values in
    // the block.
    static uint32_t Screen(uint8_t r, uint8_t g, uint8_t b) {
        return SDL_MapRGBA(g_backBuffer->GetSurface()->format, r, g, b, 255);
    }
    uint32_t m_block[32 * 32] = {};
};

TEST_F(TileOverlayTest, TilesKeepProtectedColoursDarkenInTheFogAndSkipTransparency) {
    const uint32_t background = Screen(10, 20, 30), cream = Screen(248, 244, 216);
    std::fill(std::begin(m_block), std::end(m_block), background);
    // The tile has a visible pixel at (1, 0), so the cream remains only if the overlay leaves this
    // colour alone.
    m_block[1] = cream;  // (1, 0): a red tile pixel over a protected colour
    g_blockShadeClass[3] = 40;  // (3, 0): fogged
    // The index runs down the columns: column times kMapBlockRows plus row. An entry has the
    // tile's column in its low byte and the tile's row in the next, and 0 means no tile.
    g_tileIndex[static_cast<size_t>(5) * kMapBlockRows + 7] = 1;  // column 5, row 7: tile (1, 0)
    DrawBlockTiles(m_block, 32, 5 * 32, 7 * 32, 0);
    EXPECT_EQ(m_block[0], background) << "alpha 0";
    EXPECT_EQ(m_block[1], cream);
    // The tile colour (200, 100, 50) at half strength; pixel 5 is in the clear and shows it in
    // full.
    EXPECT_EQ(m_block[3], Screen(100, 50, 25));
    EXPECT_EQ(m_block[5], Screen(200, 100, 50));
    // Zoom 1: the block holds 2 x 2 cells; only cell (0, 1) has a tile, shown at every 2nd pixel.
    std::fill(std::begin(m_block), std::end(m_block), background);
    g_tileIndex.assign(g_tileIndex.size(), 0);
    g_tileIndex[static_cast<size_t>(7) * kMapBlockRows + 4] = 1;  // column 6 + 1, row 4
    // The block now covers map columns 6 and 7 and rows 4 and 5, each cell 16 pixels wide. The
    // tile in column 7 therefore starts at pixel 16, and pixel 15 still belongs to the empty cell.
    DrawBlockTiles(m_block, 32, 6 * 32, 4 * 32, 1);
    EXPECT_EQ(m_block[0 * 32 + 16], background) << "tile pixel (0, 0) is entry 2";
    EXPECT_EQ(m_block[1 * 32 + 16], Screen(200, 100, 50)) << "tile pixel (0, 2)";
    EXPECT_EQ(m_block[1 * 32 + 15], background) << "cell (0, 0) has no tile";
    // A tile outside the picture, and a column past the seam, draw nothing.
    std::fill(std::begin(m_block), std::end(m_block), background);
    g_tileIndex.assign(g_tileIndex.size(), 0);
    // The picture is 2 tiles wide and 2 high. Entry 5 names tile column 5, and the entry in the
    // next line names tile row 3; both are outside it.
    g_tileIndex[0] = 5;
    g_tileIndex[static_cast<size_t>(kMapBlockRows) * 1] = 1 | (3 << 8);
    DrawBlockTiles(m_block, 32, 0, 0, 0);
    DrawBlockTiles(m_block, 32, 32, 0, 0);
    EXPECT_EQ(std::count(std::begin(m_block), std::end(m_block), background), 32 * 32);
    // Past the last column the index wraps to column 0.
    g_tileIndex[0] = 1;
    // At zoom 1 the block covers the last map column and the one after it, so the right half has
    // to take its tile from column 0.
    DrawBlockTiles(m_block, 32, (kMapBlockColumns - 1) * 32, 0, 1);
    EXPECT_EQ(m_block[1 * 32 + 16], Screen(200, 100, 50));
}

class MapBlockTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeywordMap(); }
    void TearDown() override { g_scrollLimits = CRect(-1, -1, -1, -1); }
    // Returns the text of the "map" block as written to a file. The writer is closed and gone
    // before the tree it read from is released.
    std::string Written() {
        CLSList* tree = WriteMapBlock();
        {
            CScriptWriter writer;
            EXPECT_TRUE(writer.Open("map.txt"));
            tree->Write(writer, 0);
            EXPECT_TRUE(writer.Close());
        }
        CLScript::Release(tree);
        return m_folder.Read("map.txt");
    }
    CWorkFolder m_folder;
};

TEST_F(MapBlockTest, WritesTheShorterProvinceListAndTheLimits) {
    // Provinces 0 to 5. With only province 2 closed, naming the closed ones is shorter, so the
    // block has one "no" entry and no "yes".
    CProvinceFixture map(6);
    map[2].unenterable = 1;
    const std::string few = Written();
    EXPECT_NE(few.find("no = 2"), std::string::npos) << few;
    EXPECT_EQ(few.find("yes"), std::string::npos) << few;
    // The scroll limits are still -1, and limits that are not set are left out of the block.
    EXPECT_EQ(few.find("top"), std::string::npos) << few;
    // Now 0 to 4 are closed and only 5 is open. The block closes all of them with "no = all" and
    // then names the one exception with "yes = 5".
    for (int id : {0, 1, 3, 4}) map[id].unenterable = 1;
    // A band across the seam, with its left greater than its right; 28000 must appear in the text
    // as it stands.
    g_scrollLimits = CRect(28000, 100, 2000, 900);
    const std::string most = Written();
    EXPECT_NE(most.find("no = all"), std::string::npos) << most;
    EXPECT_NE(most.find("yes = 5"), std::string::npos) << most;
    EXPECT_EQ(most.find("yes = 2"), std::string::npos) << most;
    EXPECT_NE(most.find("top"), std::string::npos) << most;
    EXPECT_NE(most.find("28000"), std::string::npos) << most;
    EXPECT_NE(most.find("bottom"), std::string::npos) << most;
}

}  // namespace

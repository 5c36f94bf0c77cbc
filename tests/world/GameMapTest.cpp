// The map view's transforms and scrolling: the centre within its limits, the origin on whole
// blocks, screen and map points both ways at every zoom and across the seam, zoom and selection.
#include "world/GameMap.h"

#include "../core/WorkFolder.h"
#include "ProvinceFixture.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"
#include "world/LightMap.h"
#include "world/MapInit.h"
#include "world/MapModes.h"
#include "world/MapSize.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

namespace {

// Gives each test a 1024 x 768 back buffer and a map view made from it. The view's state lives in
// globals, so TearDown() puts them back one by one; a test that changes another global needs a
// line for it there, or the value reaches the next test.
class GameMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The buffer has to exist first, because SetupMapView() takes the view's size from it.
        g_backBuffer = new CImage(1024, 768, 32);
        SetupMapView();
    }
    void TearDown() override {
        FreeMapView();
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_viewRect = {};
        g_mapZoom = 0;
        g_scrollLimits = CRect(-1, -1, -1, -1);
        g_mapCentre = CPoint();
        g_viewOrigin = CPoint(8816, 2600);
        g_selectedProvince = 1;
        g_mapDirty = true;
        g_mapMode = 0;
        g_mapModeFlags = 0;
    }
};

TEST_F(GameMapTest, TheViewIsTheBackBufferInWholeBlocks) {
    // The fixture's view belongs to the old buffer size, so it is freed and made again around the
    // new buffer.
    FreeMapView();
    delete g_backBuffer;
    g_backBuffer = new CImage(1000, 700, 32);
    SetupMapView();
    // Only whole 32-pixel blocks count: 1000 / 32 gives 31 columns or 992 pixels, and 700 / 32
    // gives 21 rows or 672. There is one dirty flag for each block.
    EXPECT_EQ(g_viewRect, CRect(0, 0, 992, 672));
    ASSERT_NE(g_mapViewImage, nullptr);
    EXPECT_EQ(g_mapViewImage->GetWidth(), 992);
    EXPECT_EQ(g_blockDirty.size(), 31u * 21u);
}

TEST_F(GameMapTest, ScrollMapToKeepsTheCentreInItsLimits) {
    struct Case {
        const char* what;
        CRect limits;
        CPoint to;
        CPoint centre;
    };
    // Limits of -1 mean none. The map is 29952 wide, so x -10 wraps to 29942. A band whose left is
    // greater than its right runs across the seam, here 28000 to 29951 and on from 0 to 2000. A
    // point outside goes to the nearer end: 2500 is 500 past the right end, 27500 is 500 short of
    // the left.
    const Case cases[] = {
        {"no limits, wraps once", {-1, -1, -1, -1}, {-10, 50}, {29942, 50}},
        {"no limits, y within the map", {-1, -1, -1, -1}, {100, 20000}, {100, 11519}},
        {"band inside the map", {1000, 200, 5000, 900}, {6000, 100}, {5000, 200}},
        {"band across the seam, just past right", {28000, 0, 2000, 11519}, {2500, 50}, {2000, 50}},
        {"band across the seam, just short of left", {28000, 0, 2000, 11519}, {27500, 50}, {28000, 50}},
        {"band across the seam, inside", {28000, 0, 2000, 11519}, {29950, 50}, {29950, 50}},
        {"band across the seam, wrapped inside", {28000, 0, 2000, 11519}, {29952 + 100, 50}, {100, 50}},
    };
    for (const Case& c : cases) {
        g_scrollLimits = c.limits;
        ScrollMapTo(c.to.x, c.to.y);
        EXPECT_EQ(g_mapCentre, c.centre) << c.what;
        EXPECT_EQ(g_viewOrigin.x % 32, 0) << c.what;
        EXPECT_GE(g_viewOrigin.x, 0) << c.what;
        EXPECT_LT(g_viewOrigin.x, kMapWidth) << c.what;
    }
    // The origin is half a view up and left of the centre, rounded down to whole blocks.
    g_scrollLimits = CRect(-1, -1, -1, -1);
    g_mapZoom = 1;
    ScrollMapTo(100, 100);
    // At zoom 1 the view covers 2048 x 1536 map points and a block covers 64. For x, 100 - 1024 +
    // 29952 = 29028 is rounded down to 28992. For y, -668 becomes -704: the mask rounds towards
    // minus infinity, and the origin's y may be negative.
    EXPECT_EQ(g_viewOrigin, CPoint((100 - 1024 + kMapWidth) & -64, (100 - 768) & -64));
}

TEST_F(GameMapTest, ScreenAndMapPointsRoundTripAtEveryZoom) {
    for (int zoom = 0; zoom <= 3; ++zoom) {
        g_mapZoom = zoom;
        ScrollMapTo(15, 5000);  // the view spans the seam
        for (const CPoint screen : {CPoint(0, 0), CPoint(100, 200), CPoint(1023, 767), CPoint(512, 10)}) {
            CPoint map, back;
            // The trip starts from the screen because that direction is exact. Zoomed out, one
            // pixel stands for several map points, so a trip starting from the map would lose the
            // low bits.
            ScreenToMap(map, screen.x, screen.y);
            ASSERT_GE(map.x, 0);
            ASSERT_LT(map.x, kMapWidth);
            EXPECT_TRUE(MapToScreen(map, back)) << zoom;
            EXPECT_EQ(back, screen) << "zoom " << zoom;
        }
    }
}

TEST_F(GameMapTest, MapToScreenTakesTheShortWayAcrossTheSeam) {
    ScrollMapTo(100, 1000);  // origin x near the right end of the map
    CPoint screen;
    ASSERT_GT(g_viewOrigin.x, 20000);
    EXPECT_TRUE(MapToScreen(CPoint(50, 1000), screen));
    // The origin is 100 - 512 + 29952 = 29540 rounded down to 29536, so map x 50 lies at 50 +
    // 29952 - 29536 = 466 on the screen, not far off to the left.
    EXPECT_EQ(screen.x, 50 + kMapWidth - g_viewOrigin.x);
    EXPECT_TRUE(MapToScreen(CPoint(50 - kMapWidth, 1000), screen)) << "negative x is one map to the left";
    EXPECT_FALSE(MapToScreen(CPoint(15000, 1000), screen));
    // The x is in view here; the point is refused for its y alone.
    EXPECT_FALSE(MapToScreen(CPoint(100, 11000), screen));
    CPoint clamped;
    MapToScreenClamped(clamped, 100, -5000);
    EXPECT_EQ(clamped.y, 0);
}

TEST_F(GameMapTest, ZoomStopsAtItsLimits) {
    EXPECT_FALSE(ZoomIn());
    EXPECT_TRUE(ZoomOut());
    EXPECT_TRUE(ZoomOut());
    EXPECT_TRUE(ZoomOut());
    EXPECT_EQ(g_mapZoom, 3);
    EXPECT_FALSE(ZoomOut());
    // A view wider than the zoomed-out map refuses.
    g_mapZoom = 0;
    // One step out would show 2 * 15000 = 30000 map points, more than the map's 29952, so the same
    // column would appear twice.
    g_viewRect = CRect(0, 0, 15000, 768);
    EXPECT_FALSE(ZoomOut());
    EXPECT_EQ(g_mapZoom, 0);
}

TEST_F(GameMapTest, SelectionRefusesNothingToSelect) {
    // Provinces 0 to 3 exist, which puts 9 out of range; row 3 is then made a province without
    // terrain.
    CProvinceFixture map(4);
    map.SetRow(3, {kTerrainNone, kAreaNone, {}});
    g_selectedProvince = 1;
    // Cleared first, so the check after the refusals shows that none of them asked for a redraw.
    g_mapDirty = false;
    EXPECT_FALSE(SelectMapProvince(0));
    EXPECT_FALSE(SelectMapProvince(1)) << "already selected";
    EXPECT_FALSE(SelectMapProvince(3)) << "no terrain";
    EXPECT_FALSE(SelectMapProvince(9));
    EXPECT_FALSE(g_mapDirty);
    g_mapMode = 1;
    EXPECT_TRUE(SelectMapProvince(2));
    EXPECT_EQ(g_selectedProvince, 2);
    EXPECT_TRUE(g_mapDirty);
    EXPECT_EQ(map[2].mapColour, 15);
    DeselectMapProvince();
    EXPECT_EQ(g_selectedProvince, 0);
    EXPECT_EQ(map[2].mapColour, 31);
}

// The sample world drawn into a small view: scrolling moves the ring and draws only the exposed
// blocks, and the picture then equals a full redraw; a jump of several blocks redraws everything.
class MapViewRenderTest : public GameMapTest {
protected:
    // Replaces the base set-up and does not call it, as the buffer here is only 8 x 6 blocks. The
    // order matters: the map's files must be in the work folder before InitMap(), and the province
    // array it makes must exist before the database is read into it.
    void SetUp() override {
        const std::filesystem::path data = VQ_DATA_DIR;
        std::filesystem::copy(data / "map", m_folder.GetRoot() / "map",
                              std::filesystem::copy_options::recursive);
        // Paths looked up earlier may be remembered, so the cache is dropped after files are
        // copied in.
        InvalidateDataPathCache();
        g_backBuffer = new CImage(256, 192, 32);
        std::filesystem::create_directories(m_folder.GetRoot() / "db");
        std::filesystem::copy_file(data / "db" / "province.csv", m_folder.GetRoot() / "db" / "province.csv");
        InvalidateDataPathCache();
        ASSERT_EQ(InitMap(), 1);
        ReadProvinceDatabase();
        SetMapMode(0, 1);
        SetupMapView();
        // Centred on the first land province, so the view shows coasts and borders.
        int land = 1;
        while (land < g_provinceCount && !g_provinces[land].IsLand()) ++land;
        CPoint centre;
        GetProvinceCentre(centre, land);
        ScrollMapTo(centre.x, centre.y);
    }
    // The map goes before the base frees the view, and the path cache is dropped so that later
    // tests don't look in this folder.
    void TearDown() override {
        ShutdownMap();
        InvalidateDataPathCache();
        GameMapTest::TearDown();
    }
    static void Frame() {
        for (int pass : {0, 2, 3, 4}) g_gameMap ? g_gameMap->Draw(pass) : m_view.Draw(pass);
    }
    // The view's picture in view order, unrolled from the ring.
    static std::vector<uint32_t> ViewPixels() {
        // The image is a ring: the view's top left pixel is stored at g_ringOffset and both axes
        // wrap. With a width of 256 and an offset of 32, view column 230 is read from (32 + 230) %
        // 256 = 6. The pitch is in bytes, hence the division by 4.
        SDL_Surface* surface = g_mapViewImage->GetSurface();
        const int w = surface->w, h = surface->h;
        std::vector<uint32_t> out(static_cast<size_t>(w * h));
        const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[static_cast<size_t>(y * w + x)] =
                    pixels[((g_ringOffset.y + y) % h) * (surface->pitch / 4) + (g_ringOffset.x + x) % w];
        return out;
    }
    // Draws every block anew with the ring at zero and returns that picture. It then restores the
    // offset and draws everything again: otherwise the image would still be laid out for offset
    // zero, and the next scroll step would start from a wrong picture.
    static std::vector<uint32_t> FullRedraw() {
        const CPoint ring = g_ringOffset;
        g_ringOffset = CPoint();
        std::fill(g_blockDirty.begin(), g_blockDirty.end(), 1);
        RenderMapBlocks();
        std::vector<uint32_t> pixels = ViewPixels();
        g_ringOffset = ring;
        std::fill(g_blockDirty.begin(), g_blockDirty.end(), 1);
        RenderMapBlocks();
        return pixels;
    }

    CWorkFolder m_folder;
    static inline CGameMap m_view;
};

TEST_F(MapViewRenderTest, ScrolledPicturesEqualAFullRedraw) {
    Frame();
    EXPECT_FALSE(g_mapDirty);
    const std::vector<uint32_t> first = ViewPixels();
    size_t distinct = 0;
    // Counts neighbouring pixels that differ. Without this check an empty picture would pass every
    // comparison below.
    for (size_t i = 1; i < first.size(); ++i) distinct += first[i] != first[i - 1];
    EXPECT_GT(distinct, 100u) << "the sample map draws something ";
    struct Move {
        int dx, dy;
        bool ringMoves;
    };
    // One block on either axis or on both moves the ring; three blocks (96) leave it where it is
    // and redraw the view.
    for (const Move& move :
         {Move{32, 0, true}, Move{-32, 32, true}, Move{96, 0, false}, Move{0, -96, false}}) {
        const CPoint ring = g_ringOffset;
        ScrollMapTo(g_mapCentre.x + move.dx, g_mapCentre.y + move.dy);
        Frame();
        // Has to be taken before FullRedraw(), which draws over the same image.
        const std::vector<uint32_t> scrolled = ViewPixels();
        EXPECT_EQ(g_ringOffset != ring, move.ringMoves) << move.dx << "," << move.dy;
        EXPECT_TRUE(scrolled == FullRedraw()) << move.dx << "," << move.dy;
    }
    // Pass 2 shows the picture unrolled on the back buffer (pass 3 then blacks out its last
    // column and row).
    Frame();
    const std::vector<uint32_t> view = ViewPixels();
    const int width = g_mapViewImage->GetWidth();
    // (254, 190) is the last pixel that can be compared, since column 255 and row 191 are the ones
    // blacked out.
    for (const CPoint p : {CPoint(0, 0), CPoint(254, 190), CPoint(100, 37), CPoint(31, 32)})
        EXPECT_EQ(g_backBuffer->GetPixel(p.x, p.y), view[static_cast<size_t>(p.y * width + p.x)])
            << p.x << "," << p.y;
}

// Within a rendering pass a block decoded again comes from the pass's store: its provinces and
// its corner light are those of a fresh decode, at every zoom.
TEST_F(MapViewRenderTest, ABlockKeptForThePassDecodesAsAFreshOne) {
    struct SDecodedView {
        std::vector<int> provinces;
        int light = 0;
        bool decoded = false;
        bool operator==(const SDecodedView&) const = default;
    };
    const auto decode = [](int x, int y, int z) {
        SDecodedView view;
        // The block must be decoded first: the light and the painted indices read next are those
        // of the block decoded last.
        view.decoded = DecodeMapBlock(x, y, z);
        view.light = LastBlockLight();
        PaintBlockIndices(0, 0, 5);
        // Indices are turned into province numbers through the block's palette, so two decodes
        // compare by what they show and not by how their palettes are ordered.
        for (int r = 0; r < kLightBlockSize; ++r)
            for (int c = 0; c < kLightBlockSize; ++c)
                view.provinces.push_back(g_blockPalette[g_blockIndexBuffer[r * kBlockBufferStride + c]]);
        return view;
    };
    std::vector<CPoint> points;
    for (int y = 200; y < kMapHeight; y += 1450)
        for (int x = 0; x < kMapWidth; x += 2900) points.emplace_back(x, y);
    for (int z : {0, 2}) {
        std::vector<SDecodedView> fresh;
        // Decoded before the store is opened, so these are the reference. Inside the pass round 0
        // asks for each block the first time, and round 1 asks for the same blocks again.
        for (const CPoint& p : points) fresh.push_back(decode(p.x, p.y, z));
        BeginBlockDecodeCache();
        for (int round = 0; round < 2; ++round)
            for (size_t i = 0; i < points.size(); ++i)
                EXPECT_TRUE(decode(points[i].x, points[i].y, z) == fresh[i]) << z << " " << i << " round " << round;
        EndBlockDecodeCache();
    }
}

}  // namespace

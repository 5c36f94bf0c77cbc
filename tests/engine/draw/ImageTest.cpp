/*
 * Draws small pictures into images held in memory and compares single pixels with values worked
 * out by hand or by a second, plain calculation. Tests that load pictures first make a
 * CWorkFolder, write a BMP file into it and load that file by its relative path. Targets are
 * filled with a known colour beforehand, so a pixel that should stay untouched can be checked as
 * well as a drawn one. Many tests walk a table of cases, with SCOPED_TRACE or a streamed message
 * naming the one that fails. The blend tables and the image cache are global, so tests that use
 * them build them first or empty them afterwards.
 */
#include "engine/draw/Image.h"

#include "EngineTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The shadow entry is black with alpha 127. Over white, 255 x (1 - 127/255) is exactly 128 on
// paper, but in single precision it lands just below and is cut to 127, hence 7F and not 80.
constexpr uint32_t kGrey = 0xFF7F7F7Fu;  // the shadow index over white

// Source picture: row 0 = 2, 0, 1, 200; row 1 = 10, 20, 30, 40 over the ramp palette.
std::unique_ptr<CImage> LoadSource(CWorkFolder& folder) {
    folder.Write("src.bmp", EncodeBmp8(4, 2, {2, 0, 1, 200, 10, 20, 30, 40}, RampColours()));
    return std::make_unique<CImage>("src.bmp", kLoadNormal, 0, false);
}

// Expected pixel for a palette index at brightness f. The index is halved as an integer first and
// each channel is cut, not rounded: Ramp(40, 0.5f) is 20, 107, 10, because 215 x 0.5 = 107.5 loses
// its fraction.
uint32_t Ramp(int index, float f = 1.0f) {
    auto c = [f](int v) { return static_cast<int>(static_cast<float>(v) * f); };
    return Argb(c(index), c(255 - index), c(index / 2));
}

TEST(ImageTest, BlitClipsPlacesAndBlendsEightBitPictures) {
    struct Case {
        const char* what;
        int x;
        int y;
        int shade;
        int shift;
        // No value means BlitRect is given a null clip; an empty rectangle is a different case and
        // draws nothing.
        std::optional<SImageRect> clip;
        // The return value BlitRect must give: false when nothing of the picture is left to draw.
        bool drawn;
        std::vector<SPixel> expected;
    };
    // Brightness of shade mode 2. For index 200 the colour 200, 55, 100 becomes 156.9, 43.1, 78.4
    // and is cut to 156, 43, 78.
    const float dark = 200.0f / 255.0f;
    // Rectangles are left, top, right, bottom, with the last two exclusive. Reduced by shift 1,
    // the 4 x 2 source leaves one row of two pixels, indices 2 and 1, and the shadow index 1 is
    // skipped. On the 8 x 4 target x 10 wraps to 10 - 8 = 2 and y -1 to row 3, yet the source's
    // second row does not come back at row 0. Half brightness leaves the shadow alone because its
    // colour is black already and its alpha is not scaled.
    const Case cases[] = {
        {"opaque, transparent and shadow entries",
         2,
         1,
         0,
         0,
         {},
         true,
         {{2, 1, Ramp(2)},
          {3, 1, kWhite},
          {4, 1, kGrey},
          {5, 1, Ramp(200)},
          {2, 2, Ramp(10)},
          {5, 2, Ramp(40)},
          {1, 1, kWhite},
          {6, 1, kWhite},
          {2, 0, kWhite},
          {2, 3, kWhite}}},
        {"an odd x lands on the even x below",
         3,
         1,
         0,
         0,
         {},
         true,
         {{2, 1, Ramp(2)}, {5, 1, Ramp(200)}, {6, 1, kWhite}}},
        {"half brightness leaves the shadow as it is",
         2,
         1,
         1,
         0,
         {},
         true,
         {{2, 1, Ramp(2, 0.5f)}, {4, 1, kGrey}, {5, 2, Ramp(40, 0.5f)}}},
        {"the darker tone", 2, 1, 2, 0, {}, true, {{5, 1, Argb(156, 43, 78)}, {2, 1, Ramp(2, dark)}}},
        {"reduced: every second pixel, shadow counts as transparent",
         2,
         1,
         0,
         1,
         {},
         true,
         {{2, 1, Ramp(2)}, {3, 1, kWhite}, {4, 1, kWhite}, {2, 2, kWhite}}},
        {"clip cuts the left part",
         2,
         1,
         0,
         0,
         SImageRect{4, 0, 8, 4},
         true,
         {{2, 1, kWhite}, {3, 1, kWhite}, {4, 1, kGrey}, {5, 1, Ramp(200)}}},
        {"clip left is made even", 2, 1, 0, 0, SImageRect{3, 0, 8, 4}, true, {{2, 1, Ramp(2)}}},
        {"clip cuts the bottom row",
         2,
         1,
         0,
         0,
         SImageRect{0, 0, 8, 2},
         true,
         {{2, 1, Ramp(2)}, {2, 2, kWhite}}},
        {"an empty clip draws nothing", 2, 1, 0, 0, SImageRect{0, 0, 0, 0}, false, {{2, 1, kWhite}}},
        {"a picture left of the clip draws nothing", -6, 1, 0, 0, {}, false, {{0, 1, kWhite}}},
        {"past the right edge it wraps to the left",
         10,
         1,
         0,
         0,
         SImageRect{0, 0, 16, 4},
         true,
         {{2, 1, Ramp(2)}, {5, 2, Ramp(40)}}},
        {"above the top it wraps to the bottom",
         2,
         -1,
         0,
         0,
         SImageRect{0, -4, 8, 4},
         true,
         {{2, 3, Ramp(2)}, {2, 0, kWhite}}},
        {"a clip wider than the destination is cut to it",
         6,
         3,
         0,
         0,
         SImageRect{0, 0, 16, 8},
         true,
         {{6, 3, Ramp(2)}, {7, 3, kWhite}, {0, 0, kWhite}, {1, 0, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorkFolder folder;
        auto source = LoadSource(folder);
        ASSERT_NE(source->GetSurface(), nullptr);
        // A fresh target for each case, since a pixel left over from the case before would pass
        // for a drawn one.
        CImage target(8, 4, 32);
        target.Fill(kWhite);
        source->SetShadeMode(c.shade);
        source->SetSizeShift(c.shift);
        // The table is const, while the call below is handed a pointer to a non-const rectangle,
        // so it gets a copy.
        std::optional<SImageRect> clip = c.clip;
        EXPECT_EQ(source->BlitRect(c.x, c.y, {0, 0, 4, 2}, clip ? &*clip : nullptr, &target), c.drawn);
        for (const SPixel& p : c.expected) EXPECT_EQ(target.GetPixel(p.x, p.y), p.value) << p.x << "," << p.y;
    }
}

// The blend of one 8-bit entry over a 32-bit pixel: C x a x f + D x (1 - a) per channel in single
// precision, cut to 255; a clear entry leaves the pixel; the pixel keeps its own alpha byte.
uint32_t SumOverPixel(const SDL_Color& c, uint32_t d, float f) {
    if (c.a == 0) return d;
    const float a = static_cast<float>(c.a) / 255.0f;
    auto channel = [&](uint8_t source, int shift) {
        const float below = static_cast<float>((d >> shift) & 255u);
        // Both parts are added before the fraction is cut. Red 90 with alpha 64 over 100 gives
        // 22.59 + 74.90 = 97.49, so 97; cutting each part first would give 96.
        const auto sum = static_cast<uint32_t>(static_cast<float>(source) * a * f + below * (1.0f - a));
        return std::min(sum, 255u) << shift;
    };
    return (d & 0xFF000000u) | channel(c.r, 16) | channel(c.g, 8) | channel(c.b, 0);
}

TEST(ImageTest, WideBlitsGiveThePerPixelSumOfEveryKindOfEntry) {
    // 14 x 3 (rows of whole groups of four and a rest) over indices 0 to 8: the clear entry, the
    // shadow, opaque entries and, in the second case, two more partly clear ones.
    constexpr int kWidth = 14;
    constexpr int kHeight = 3;
    std::vector<uint8_t> indices;
    // 5 and 9 share no factor, so any nine pixels in a row hold all nine indices: 0, 5, 1, 6, 2,
    // 7, 3, 8, 4. The rows start at 0, 7 and 5, which puts the kinds of entry at different places
    // within the groups of four.
    for (int i = 0; i < kWidth * kHeight; ++i) indices.push_back(static_cast<uint8_t>(i * 5 % 9));
    struct Case {
        const char* what;
        bool partlyClear;
        int shade;
        // Must be the factor that belongs to the shade mode beside it, as SumOverPixel knows
        // nothing of modes.
        float brightness;
    };
    const Case cases[] = {
        {"the shadow alone", false, 0, 1.0f},
        {"three partly clear entries", true, 0, 1.0f},
        {"half brightness", true, 1, 0.5f},
        {"the darker tone", true, 2, 200.0f / 255.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorkFolder folder;
        folder.Write("wide.bmp", EncodeBmp8(kWidth, kHeight, indices, RampColours()));
        CImage source("wide.bmp", kLoadNormal, 0, false);
        ASSERT_NE(source.GetSurface(), nullptr);
        SDL_Palette* palette = source.GetSurface()->format->palette;
        const SDL_Color partly[2] = {{90, 30, 250, 64}, {250, 120, 5, 200}};
        // Replaces entries 3 and 4 with alpha 64 and 200. This has to follow loading, which sets
        // the palette, and come before the blit; the expected values below are read from the same
        // palette.
        if (c.partlyClear) SDL_SetPaletteColors(palette, partly, 3, 2);
        source.SetShadeMode(c.shade);
        CImage target(16, 5, 32);
        std::vector<uint32_t> before;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 16; ++x) {
                // Colour and alpha differ from column to column, so a pixel taken from the wrong
                // column or a lost alpha byte shows up. The largest values, 225, 240, 250 and 205,
                // still fit a byte and do not spill into the next channel.
                const uint32_t pixel = Argb(x * 15, 40 + y * 50, 250 - x * 9, 100 + x * 7);
                std::memcpy(target.PixelAddress(x, y), &pixel, 4);
                before.push_back(pixel);
            }
        // Ends the direct writes through PixelAddress before the image is used as a blit target.
        target.Unlock();
        // At 2, 1 the picture covers columns 2 to 15 and rows 1 to 3. Columns 0 and 1 and rows 0
        // and 4 form a border that must keep its old pixels.
        ASSERT_TRUE(source.BlitRect(2, 1, {0, 0, kWidth, kHeight}, nullptr, &target));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t below = before[static_cast<size_t>(y * 16 + x)];
                const int sx = x - 2;
                const int sy = y - 1;
                const bool covered = sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight;
                const uint32_t expected =
                    covered ? SumOverPixel(palette->colors[indices[static_cast<size_t>(sy * kWidth + sx)]], below,
                                           c.brightness)
                            : below;
                EXPECT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(ImageTest, ClipToRectMovesThePositionAndCutsTheSource) {
    struct Case {
        int x, y, shift;
        SImageRect source, clip;
        bool visible;
        int outX, outY;
        SImageRect outSource;
    };
    // Screen distances are shifted up to get source distances. At shift 1, x -3 moves to 0 and the
    // source left to 3 x 2 = 6. At shift 2, x 16 leaves 4 columns before the clip's edge at 20, so
    // the source right becomes 4 x 4 = 16. In the last case 25 + 10 passes 20 by 15, which turns
    // the right edge into 10 - 15 = -5; the result is false and the position stays.
    const Case cases[] = {
        {-3, 2, 0, {0, 0, 10, 5}, {0, 0, 20, 20}, true, 0, 2, {3, 0, 10, 5}},
        {15, 18, 0, {0, 0, 10, 5}, {0, 0, 20, 20}, true, 15, 18, {0, 0, 5, 2}},
        {-3, -1, 1, {0, 0, 20, 10}, {0, 0, 20, 20}, true, 0, 0, {6, 2, 20, 10}},
        {16, 0, 2, {0, 0, 40, 8}, {0, 0, 20, 20}, true, 16, 0, {0, 0, 16, 8}},
        {25, 0, 0, {0, 0, 10, 5}, {0, 0, 20, 20}, false, 25, 0, {0, 0, -5, 5}},
    };
    // Only the size shift of this picture matters: the source rectangles are far larger than 4 x 4
    // and are not cut to it.
    CImage picture(4, 4, 32);
    for (const Case& c : cases) {
        picture.SetSizeShift(c.shift);
        // ClipToRect changes x, y and the source in place, so each case works on copies.
        int x = c.x;
        int y = c.y;
        SImageRect source = c.source;
        EXPECT_EQ(picture.ClipToRect(x, y, source, c.clip), c.visible);
        EXPECT_EQ(x, c.outX);
        EXPECT_EQ(y, c.outY);
        EXPECT_EQ(source, c.outSource);
    }
}

TEST(ImageTest, ThirtyTwoBitPicturesKeyOutGreen) {
    CWorkFolder folder;
    folder.Write("rgb.bmp", EncodeBmp24(3, 1, {{0, 255, 0}, {255, 0, 0}, {10, 20, 30}}));
    CImage picture("rgb.bmp", kLoadNormal, 0, false);
    ASSERT_NE(picture.GetSurface(), nullptr);
    // The file has 24 bits per pixel; loading turns it into 32 bits with alpha.
    EXPECT_EQ(picture.GetSurface()->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(picture.GetPixel(2, 0), Argb(10, 20, 30));
    CImage target(6, 2, 32);
    target.Fill(kWhite);
    EXPECT_TRUE(picture.BlitTo(2, 1, &target));
    EXPECT_EQ(target.GetPixel(2, 1), kWhite);
    EXPECT_EQ(target.GetPixel(3, 1), Argb(255, 0, 0));
    EXPECT_EQ(target.GetPixel(4, 1), kWhite);  // the source's right edge is made even too
    picture.SetShadeMode(1);
    EXPECT_TRUE(picture.BlitTo(2, 0, &target));
    // 255 x 0.5 = 127.5 is cut to 127.
    EXPECT_EQ(target.GetPixel(3, 0), Argb(127, 0, 0));
}

TEST(ImageTest, LoadingSetsTheEntryConventionsOrKeepsThePalette) {
    CWorkFolder folder;
    CColourTable colours = RampColours();
    // The ramp's own entry 0 is already 0, 255, 0. Another colour in the file proves that loading
    // writes the green and does not merely find it there.
    colours[0] = {9, 9, 9};
    folder.Write("pic.bmp", EncodeBmp8(2, 1, {0, 1}, colours));
    struct Case {
        bool keep;
        SDL_Color first, second;
    };
    // Without keep, entry 0 becomes clear green and entry 1 the half-clear black shadow. With
    // keep, entry 0 still turns green but stays opaque, and entry 1 remains the ramp colour 1,
    // 254, 0.
    const Case cases[] = {{false, {0, 255, 0, 0}, {0, 0, 0, 127}},
                          {true, {0, 255, 0, 255}, {1, 254, 0, 255}}};
    for (const Case& c : cases) {
        CImage picture("pic.bmp", kLoadNormal, 0, c.keep);
        const SDL_Palette* palette = picture.GetSurface()->format->palette;
        ASSERT_NE(palette, nullptr);
        for (int i = 0; i < 2; ++i) {
            const SDL_Color expected = i == 0 ? c.first : c.second;
            EXPECT_EQ(palette->colors[i].r, expected.r);
            EXPECT_EQ(palette->colors[i].g, expected.g);
            EXPECT_EQ(palette->colors[i].b, expected.b);
            EXPECT_EQ(palette->colors[i].a, expected.a) << "keep " << c.keep << " entry " << i;
        }
    }
}

TEST(ImageTest, AMissingPictureBecomesTheDummyOnceAndNeverLoops) {
    CWorkFolder folder;
    // The folder holds no dummy yet, so the path changes to the dummy's and the surface stays
    // null. Asking for the dummy itself must end in the same way and not fall back to itself
    // again.
    CImage noDummy("gfx\\missing.bmp", kLoadNormal, 0, false);
    EXPECT_EQ(noDummy.GetPath(), "gfx\\dummy.bmp");
    EXPECT_EQ(noDummy.GetSurface(), nullptr);
    CImage dummyItself("gfx\\dummy.bmp", kLoadNormal, 0, false);
    EXPECT_EQ(dummyItself.GetSurface(), nullptr);
    CImage target(4, 4, 32);
    target.Fill(kWhite);
    // Drawing a picture without a surface must leave the target as it was.
    noDummy.BlitTo(0, 0, &target);
    EXPECT_EQ(target.GetPixel(0, 0), kWhite);

    // From here on the dummy exists; its width of 5 tells that it was really loaded in place of
    // the missing file.
    folder.Write("gfx/dummy.bmp", EncodeBmp8(5, 3, std::vector<uint8_t>(15, 7), RampColours()));
    CImage withDummy("gfx\\missing.bmp", kLoadNormal, 0, false);
    EXPECT_EQ(withDummy.GetPath(), "gfx\\dummy.bmp");
    EXPECT_EQ(withDummy.GetWidth(), 5);
    // This mode gives no surface even though the dummy could now be loaded.
    CImage none("gfx\\missing.bmp", kLoadNoPicture, 0, false);
    EXPECT_EQ(none.GetSurface(), nullptr);
    EXPECT_EQ(none.GetDrawMode(), kDrawNoPicture);
}

TEST(ImageTest, FrameDataOnlyForEightBitPicturesAndOnlyOnce) {
    CWorkFolder folder;
    CImage wide(8, 2, 32);
    // A refused build must leave the surface in place; only a successful one gives it up.
    EXPECT_FALSE(wide.BuildFrameMasks(2));
    EXPECT_NE(wide.GetSurface(), nullptr);
    // Without frame data the fade request is not taken up: the mode stays normal and the level
    // reads 31, not 3.
    wide.SetFadeLevel(3);
    EXPECT_EQ(wide.GetDrawMode(), kDrawNormal);
    EXPECT_EQ(wide.GetFadeLevel(), 31);

    folder.Write("strip.bmp", EncodeBmp8(8, 2, std::vector<uint8_t>(16, 9), RampColours()));
    CImage strip("strip.bmp", kLoadNormal, 0, false);
    EXPECT_FALSE(strip.BuildFrameMasks(9));  // frames narrower than a pixel
    // Works only because the refused call above kept the pixels. Success releases the surface,
    // which is why a second build fails and IsClearAt answers false even for 0, 0.
    ASSERT_TRUE(strip.BuildFrameMasks(2));
    EXPECT_EQ(strip.GetSurface(), nullptr);
    EXPECT_EQ(strip.GetPixelsReleased(), 1);
    EXPECT_FALSE(strip.BuildFrameMasks(2));
    EXPECT_FALSE(strip.IsClearAt(0, 0));
    struct Case {
        int level, mode, fade;
    };
    // The order matters: 40 comes after 10 to show that a fading strip returns to normal drawing
    // with level 0.
    for (const Case& c :
         {Case{32, kDrawNormal, 0}, Case{10, kDrawFadingStrip, 10}, Case{40, kDrawNormal, 0}}) {
        strip.SetFadeLevel(c.level);
        EXPECT_EQ(strip.GetDrawMode(), c.mode);
        EXPECT_EQ(strip.GetFadeLevel(), c.fade);
    }
}

TEST(ImageTest, ColourRectanglesStayInsideTheImage) {
    BuildBlendTables();
    struct Case {
        const char* what;
        uint32_t start;
        std::function<void(CImage&)> operation;
        std::vector<SPixel> expected;
    };
    // Darkening 1, 1, 3, 3 reaches columns 0 and 1 and rows 1 and 2: only the horizontal start
    // moves down to an even value. Tinting by 20 takes red from 250 to 255 instead of 270, which
    // would spill into alpha. Scaling white by 0.5 gives 127, while doubling blue stops at 255.
    const Case cases[] = {
        {"darken a rectangle far larger than the image",
         kWhite,
         [](CImage& i) { i.DarkenRect(-50, -50, 500, 500); },
         {{0, 0, kGrey}, {7, 3, kGrey}}},
        {"darken with odd sides made even",
         kWhite,
         [](CImage& i) { i.DarkenRect(1, 1, 3, 3); },
         {{0, 1, kGrey}, {1, 2, kGrey}, {2, 1, kWhite}, {0, 0, kWhite}, {0, 3, kWhite}}},
        {"tint saturates instead of wrapping",
         Argb(250, 10, 0),
         [](CImage& i) { i.TintRect(0, 0, 900, 900, 20); },
         {{0, 0, Argb(255, 30, 20)}, {7, 3, Argb(255, 30, 20)}}},
        {"scale leaves the last row and column",
         kWhite,
         [](CImage& i) { i.ScaleColours(-9, -9, 900, 900, 0.5f, 0.5f, 2.0f); },
         {{0, 0, Argb(127, 127, 255)}, {6, 2, Argb(127, 127, 255)}, {7, 3, kWhite}, {7, 0, kWhite}}},
        {"a line is clamped into the image",
         0xFF000000u,
         [](CImage& i) {
             // The line colour is state kept in the image, so it must be set before DrawLine.
             i.SetLineColour(Argb(1, 2, 3));
             i.DrawLine(-5, 1, 100, 1);
         },
         {{0, 1, Argb(1, 2, 3)}, {7, 1, Argb(1, 2, 3)}, {0, 0, 0xFF000000u}, {0, 2, 0xFF000000u}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImage image(8, 4, 32);
        image.Fill(c.start);
        c.operation(image);
        for (const SPixel& p : c.expected) EXPECT_EQ(image.GetPixel(p.x, p.y), p.value) << p.x << "," << p.y;
    }
}

TEST(ImageTest, FloodFillCoversALargeAreaWithoutRecursion) {
    CImage image(1000, 1000, 32);
    image.Clear();
    image.SetLineColour(Argb(9, 9, 9));
    // The wall runs over all 1000 rows; a single gap would let the fill reach the right half. The
    // left half has 500 x 1000 pixels, far too many for one nested call per pixel.
    image.DrawLine(500, 0, 500, 999);
    image.FloodFill(-20, 5000, Argb(1, 1, 1));  // clamped to (0, 999)
    EXPECT_EQ(image.GetPixel(0, 0), Argb(1, 1, 1));
    EXPECT_EQ(image.GetPixel(499, 500), Argb(1, 1, 1));
    EXPECT_EQ(image.GetPixel(500, 500), Argb(9, 9, 9));
    EXPECT_EQ(image.GetPixel(501, 500), g_clearPixel);
    // Here the new value equals the old one, so a fill that tells finished pixels by their changed
    // value would find no difference to stop at.
    image.FloodFill(900, 900, g_clearPixel);  // the clear value changes nothing
    EXPECT_EQ(image.GetPixel(900, 900), g_clearPixel);
}

TEST(ImageTest, CopyWrappedFromRotatesRowsAndStaysInTheDestination) {
    CImage map(4, 3, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t* p = reinterpret_cast<uint32_t*>(map.PixelAddress(x, y));
            *p = static_cast<uint32_t>(10 * y + x);
            map.Unlock();
        }
    CImage screen(3, 4, 32);
    screen.Fill(kWhite);
    // The map is read and the screen is written. The first pair is the place on the screen, the
    // second the map's starting column and row. From row 2 the map rows follow as 2, 0, 1, so
    // screen rows 1 to 3 begin with 21, 1 and 11, and row 0 is not touched.
    map.CopyWrappedFrom(0, 1, 1, 2, &screen);
    const uint32_t expected[4][3] = {{kWhite, kWhite, kWhite}, {21, 22, 23}, {1, 2, 3}, {11, 12, 13}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(screen.GetPixel(x, y), expected[y][x]) << x << "," << y;

    CImage narrow(3, 2, 32);
    narrow.Fill(kWhite);
    map.CopyWrappedFrom(2, 0, 3, 0, &narrow);  // one column left at x 2: column 3 of the map
    EXPECT_EQ(narrow.GetPixel(2, 0), 3u);
    EXPECT_EQ(narrow.GetPixel(2, 1), 13u);
    EXPECT_EQ(narrow.GetPixel(1, 0), kWhite);
}

TEST(ImageTest, IsClearAtKnowsTheEmptyIndices) {
    CWorkFolder folder;
    folder.Write("idx.bmp", EncodeBmp8(5, 1, {0, 1, 255, 2, 200}, RampColours()));
    CImage picture("idx.bmp", kLoadNormal, 0, false);
    // Indices 0, 1 and 255 count as empty, so the shadow is clear here although it is drawn by a
    // blit. Positions outside the picture count as clear too.
    const bool expected[] = {true, true, true, false, false};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(picture.IsClearAt(x, 0), expected[x]) << x;
    EXPECT_TRUE(picture.IsClearAt(5, 0));
    EXPECT_TRUE(picture.IsClearAt(-1, 0));
}

TEST(ImageTest, TheCacheFindsPathsWithoutRegardToCase) {
    CImageNode node(2, 2, 32);
    InsertCachedImage("GFX\\Interface\\A.bmp", &node);
    // The cache gives back the address of the node itself, not of a copy. The node lives on the
    // stack, so its entry must be gone before the test ends.
    EXPECT_EQ(FindCachedImage("gfx\\interface\\a.BMP"), &node);
    EXPECT_EQ(FindCachedImage("gfx\\interface\\b.bmp"), nullptr);
    EraseCachedImage("gfx\\INTERFACE\\a.bmp");
    EXPECT_EQ(FindCachedImage("GFX\\Interface\\A.bmp"), nullptr);
    ClearImageCache();
}

TEST(ImageTest, BlendTables) {
    BuildBlendTables();
    struct Case {
        int a, b, multiply, lighten;
    };
    // The multiply values match a x b / 32 cut down: 31 x 31 / 32 gives 30. The lighten values
    // match a + b - a x b / 32: 16 + 8 - 4 = 20, and 5 + 31 - 4.84 = 31.16 gives 31, the top of
    // the range.
    for (const Case& c : {Case{0, 5, 0, 5}, Case{31, 31, 30, 31}, Case{16, 8, 4, 20}, Case{5, 31, 4, 31}}) {
        EXPECT_EQ(g_blendMultiply[c.a][c.b], c.multiply) << c.a << "," << c.b;
        EXPECT_EQ(g_blendLighten[c.a][c.b], c.lighten) << c.a << "," << c.b;
    }
}

TEST(ImageTest, Latin1PathsBecomeUtf8) {
    // Byte E9 lies above 7F and becomes the two bytes C3 A9; plain ASCII passes unchanged. A hex
    // escape in a literal swallows all hex digits after it, so the character that follows must not
    // be one, as with t and the dot here.
    EXPECT_EQ(Latin1ToUtf8("gfx\\\xE9t\xE9.bmp"), "gfx\\\xC3\xA9t\xC3\xA9.bmp");
    EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
}

}  // namespace

namespace {

TEST(ImageTest, TrianglesFillInsideTheImageOnly) {
    CImage image(8, 8, 32);
    image.Fill(kWhite);
    image.FillTriangle({0, 0}, {6, 0}, {0, 6}, Argb(5, 5, 5));
    EXPECT_EQ(image.GetPixel(1, 1), Argb(5, 5, 5));
    // The slanted side runs where x + y = 6, so 6, 6 lies well outside although it is within the
    // triangle's bounding box.
    EXPECT_EQ(image.GetPixel(6, 6), kWhite);
    image.FillTriangle({-20, -20}, {40, 0}, {0, 40}, Argb(6, 6, 6));  // clipped to the image
    EXPECT_EQ(image.GetPixel(7, 0), Argb(6, 6, 6));

    CImage mask(8, 8, 8);
    mask.FillBytes(0);
    mask.FillTriangleMask({0, 0}, {7, 0}, {0, 7});
    // Covered pixels of the 8-bit mask get the value 5. The mask must be zeroed first, or the
    // pixels outside would not be known.
    EXPECT_EQ(mask.GetPixel(1, 1), 5u);
    EXPECT_EQ(mask.GetPixel(7, 7), 0u);
}

TEST(ImageTest, TexturedTrianglesTakeTexelsOrDrawAShadow) {
    const uint32_t texels[4] = {Argb(10, 0, 0), Argb(20, 0, 0), Argb(30, 0, 0), Argb(40, 0, 0)};
    CImage image(16, 16, 32);
    image.Fill(kWhite);
    // The three numbers after the offset are texture positions at the corners. Along the top edge
    // they run from 0 to 3, so x 14 has 14 / 15 x 3 = 2.8, which is cut to texel 2, red 30;
    // rounding would take texel 3.
    image.DrawTexturedTriangle({0, 0}, {15, 0}, {0, 15}, {0, 0}, 0, 3, 0, texels, 4);
    EXPECT_EQ(image.GetPixel(0, 0), Argb(10, 0, 0));
    EXPECT_EQ(image.GetPixel(14, 0), Argb(30, 0, 0));
    EXPECT_EQ(image.GetPixel(15, 15), kWhite);
    image.Fill(kWhite);
    // An offset other than 0, 0 draws the shadow alone, moved by that offset: 1, 1 shows up
    // darkened at 5, 7, and no texel is drawn at 1, 1 itself.
    image.DrawTexturedTriangle({0, 0}, {15, 0}, {0, 15}, {4, 6}, 0, 3, 0, texels, 4);
    EXPECT_EQ(image.GetPixel(5, 7), kGrey);
    EXPECT_EQ(image.GetPixel(1, 1), kWhite);
    // Corners far outside are clamped; huge texture coordinates stay inside the texel row.
    image.DrawTexturedTriangle({-100, -100}, {500, 3}, {3, 500}, {0, 0}, 65535, 65535, 65535, texels, 4);
    // A texture position of 65535 ends at the last of the four texels, red 40, instead of reading
    // past the array.
    EXPECT_EQ(image.GetPixel(2, 2), Argb(40, 0, 0));
    CImage tall(2, 2600, 32);
    tall.Fill(kWhite);
    tall.DrawTexturedTriangle({0, 0}, {1, 0}, {0, 5}, {0, 0}, 0, 0, 0, texels, 4);
    EXPECT_EQ(tall.GetPixel(0, 1), kWhite);
}

TEST(ImageTest, OutlinedLinesDarkenTheirBorder) {
    CImage image(8, 8, 32);
    image.Fill(kWhite);
    image.SetLineColour(Argb(200, 0, 0));
    image.DrawOutlinedLine(1, 4, 6, 4);
    EXPECT_EQ(image.GetPixel(3, 4), Argb(200, 0, 0));
    // This pixel touches several pixels of the line but is darkened once; a second darkening would
    // bring it to about 63. The border is one pixel wide, goes round the end at column 7 and
    // leaves row 6 white.
    EXPECT_EQ(image.GetPixel(3, 5), kGrey);
    EXPECT_EQ(image.GetPixel(3, 3), kGrey);
    EXPECT_EQ(image.GetPixel(7, 4), kGrey);
    EXPECT_EQ(image.GetPixel(3, 6), kWhite);
}

}  // namespace

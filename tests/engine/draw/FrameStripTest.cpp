// The run-length strips: the encoder against a decoder of its codes, and the strip blit against
// a pixel-by-pixel reference over random strips, positions, clips, reductions and modes.
#include "EngineTestSupport.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Turns a code stream back into pixel indices while checking the rules the encoder must keep. The
// checks use EXPECT because ASSERT macros only work in functions returning void, so decoding
// carries on after a failure and the caller's comparison still runs.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& codes, int width, int height) {
    std::vector<uint8_t> pixels;
    // The loop header has no increment because codes differ in length: a transparent or shadow
    // code is one byte, a run is followed by one index, and a literal by as many indices as it
    // counts.
    for (size_t i = 0; i < codes.size();) {
        const uint8_t code = codes[i++];
        // The low six bits hold the count and the top two the kind, so no code covers more than 63
        // pixels. 0x42, for example, is two shadow pixels.
        const int n = code & 0x3F;
        // The output length gives the position in the row, so no separate column counter is
        // needed. With width 4 and seven pixels decoded, the column is 3 and a code for two more
        // would cross the row end.
        const size_t column = pixels.size() % static_cast<size_t>(width);
        EXPECT_GE(n, 1);
        EXPECT_LE(column + static_cast<size_t>(n), static_cast<size_t>(width)) << "a code crosses a row end";
        switch (code & 0xC0) {
            case kCodeTransparent:
                pixels.insert(pixels.end(), static_cast<size_t>(n), 0);
                break;
            case kCodeShadow:
                pixels.insert(pixels.end(), static_cast<size_t>(n), 1);
                break;
            case kCodeRun:
                // The checked at() throws if the stream ends before the index a run or literal
                // needs, so a truncated stream fails the test instead of reading past the vector.
                pixels.insert(pixels.end(), static_cast<size_t>(n), codes.at(i++));
                break;
            default:
                EXPECT_LE(n, kMaxLiteral);
                for (int k = 0; k < n; ++k) pixels.push_back(codes.at(i++));
        }
    }
    EXPECT_EQ(pixels.size(), static_cast<size_t>(width * height));
    return pixels;
}

// Values that make runs, literals, shadows and holes likely.
uint8_t RandomIndex(CRandomGenerator& random, uint8_t previous) {
    // Out of ten picks, three repeat the previous pixel, two give 0, one gives 1 and four give a
    // value from 2 to 255. A second number is drawn only in that last case.
    const int pick = random.Next() % 10;
    if (pick < 3) return previous;
    if (pick < 5) return 0;
    if (pick < 6) return 1;
    return static_cast<uint8_t>(2 + random.Next() % 254);
}

std::vector<uint8_t> RandomPixels(CRandomGenerator& random, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    uint8_t previous = 0;
    for (uint8_t& p : pixels) previous = p = RandomIndex(random, previous);
    return pixels;
}

TEST(FrameStripTest, CodesDecodeToTheFrameAndRespectTheirLimits) {
    CRandomGenerator random(7);
    for (int round = 0; round < 300; ++round) {
        // Widths up to 140 exceed twice the 63-pixel code limit, so a long equal stretch can need
        // three codes.
        const int width = 1 + random.Next() % 140;
        const int height = 1 + random.Next() % 6;
        const std::vector<uint8_t> pixels = RandomPixels(random, width, height);
        const std::vector<uint8_t> codes = EncodeFrameCodes(pixels.data(), width, 0, width, height);
        EXPECT_EQ(Decode(codes, width, height), pixels) << "round " << round;
    }
}

TEST(FrameStripTest, CodeLengthsAtTheLimits) {
    struct Case {
        const char* what;
        std::vector<uint8_t> row;
        std::vector<uint8_t> codes;
    };
    std::vector<uint8_t> alternating;
    // The row alternates 2, 3, 2, 3, so no pixel equals its right neighbour and only the length
    // limit or the row end can stop a literal.
    for (int i = 0; i < 64; ++i) alternating.push_back(static_cast<uint8_t>(2 + (i & 1)));
    std::vector<uint8_t> alternatingCodes = {0xC0 + 62};
    alternatingCodes.insert(alternatingCodes.end(), alternating.begin(), alternating.begin() + 62);
    // After 62 literals two pixels remain: the 2 at index 62 becomes a literal of one, and the
    // final 3 becomes a run of one.
    alternatingCodes.insert(alternatingCodes.end(), {0xC1, 2, 0x81, 3});
    const Case cases[] = {
        {"63 equal pixels are one code", std::vector<uint8_t>(63, 5), {0x80 + 63, 5}},
        {"64 equal pixels need two", std::vector<uint8_t>(64, 5), {0x80 + 63, 5, 0x81, 5}},
        {"63 transparent pixels", std::vector<uint8_t>(63, 0), {63}},
        {"65 shadow pixels", std::vector<uint8_t>(65, 1), {0x40 + 63, 0x42}},
        {"the last pixel is never a literal", {5, 6}, {0xC1, 5, 0x81, 6}},
        {"a single pixel", {9}, {0x81, 9}},
        {"literals stop at 62 and before a run", alternating, alternatingCodes},
        {"shadow and transparent never go into literals",
         {4, 1, 5, 0, 6},
         {0xC1, 4, 0x41, 0xC1, 5, 0x01, 0x81, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int width = static_cast<int>(c.row.size());
        EXPECT_EQ(EncodeFrameCodes(c.row.data(), width, 0, width, 1), c.codes);
    }
}

class FrameStripBlitTest : public CVideoTest {
protected:
    // The noise loop and the failure message of the random test use this 32 by 24 size as plain
    // numbers, so they must change together with it.
    void SetUp() override { StartVideo(32, 24); }

    // A strip picture of frames x frameWidth by height, 8-bit, with its frame data built.
    std::unique_ptr<CImage> MakeStrip(const std::vector<uint8_t>& pixels, int frames, int frameWidth,
                                      int height) {
        m_folder.Write("strip.bmp", EncodeBmp8(frames * frameWidth, height, pixels, RampColours()));
        auto strip = std::make_unique<CImage>("strip.bmp", kLoadNormal, 0, false);
        EXPECT_TRUE(strip->BuildFrameMasks(frames));
        return strip;
    }
};

// One blit to try. The x and y values are kept unrounded, shift is the size reduction as a power
// of two, and an empty clip means a null clip pointer for the blit and the whole back buffer for
// the reference.
struct SStripDraw {
    int x, y, frame, shift, shade, drawMode;
    std::optional<SImageRect> clip;
};

// Which pixels of a row the encoder keeps as literals: from each position, pixels above 1
// that differ from their right neighbour, never the row's last pixel, at most 62 at a time;
// otherwise the position starts a run of up to 63 equal pixels.
std::vector<bool> LiteralMask(const uint8_t* row, int width) {
    std::vector<bool> literal(static_cast<size_t>(width), false);
    // For the row 5 6 6 7 only the 5 is marked: the second 6 matches its neighbour, so the pair is
    // a run, and the 7 is last in the row.
    for (int p = 0; p < width;) {
        int n = 0;
        while (p + n < width - 1 && n < 62 && row[p + n] > 1 && row[p + n] != row[p + n + 1])
            literal[static_cast<size_t>(p + n++)] = true;
        // Scanning restarts after a literal group, so a group stopped by the limit of 62 may be
        // followed directly by another one.
        if (n > 0) {
            p += n;
            continue;
        }
        // r counts the repeats after the first pixel, so its limit of 62 gives runs of 63. The
        // step of r + 1 is at least one, which guarantees progress.
        int r = 0;
        while (p + r < width - 1 && r < 62 && row[p + r + 1] == row[p]) ++r;
        p += r + 1;
    }
    return literal;
}

// What the strip blit must leave in the back buffer, worked out pixel by pixel. In light-map
// mode only runs multiply the target; literals take their colours.
std::vector<uint32_t> Reference(const std::vector<uint32_t>& before, const std::vector<uint8_t>& pixels,
                                int stripWidth, int frameWidth, int height, const SStripDraw& d,
                                const CPalette& palette, CImage& strip) {
    const int W = g_backBuffer->GetWidth();
    const int H = g_backBuffer->GetHeight();
    std::vector<uint32_t> after = before;
    int x = d.x & ~1;
    int y = d.y;
    // Both edges round down to even columns. For frame 1 of width 5, the range 5 to 10 becomes 4
    // to 10.
    SImageRect source = {(d.frame * frameWidth) & ~1, 0, (d.frame * frameWidth + frameWidth) & ~1, height};
    SImageRect clip = d.clip ? *d.clip : SImageRect{0, 0, W, H};
    // Only the horizontal edges are rounded, and before the cut to the buffer: a clip from 3 to 7
    // becomes 2 to 6, while top and bottom stay exact.
    clip.left &= ~1;
    clip.right &= ~1;
    clip = {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, W), std::min(clip.bottom, H)};
    // The strip's own ClipToRect is used here, so the reduction must be set on the strip before
    // the call. The rounded x and y serve only this call; pixels below are placed from d.x and
    // d.y.
    strip.SetSizeShift(d.shift);
    if (!strip.ClipToRect(x, y, source, clip)) return after;
    // The frame follows from the rounded left edge, not from d.frame, and the source columns are
    // then made relative to that frame.
    const int frame = source.left / frameWidth;
    source.left -= frame * frameWidth;
    source.right -= frame * frameWidth;
    const int s = d.shift;
    const int m = (1 << s) - 1;
    const uint32_t* table = palette.GetShadeTable(d.shade);
    for (int row = 0; row < height; ++row) {
        // The mask is built from the whole frame row, whatever the clip or reduction, because
        // where a literal ends depends on the pixels before it.
        const std::vector<bool> literal =
            LiteralMask(pixels.data() + row * stripWidth + frame * frameWidth, frameWidth);
        for (int col = 0; col < frameWidth; ++col) {
            const int destRow = row >> s;
            // Only each 2^s-th row and column survives. On a kept row, row * frameWidth is a
            // multiple of 2^s, so the first test amounts to col & m. With shift 2, row 4 and
            // column 8 land one down and two across.
            if (((row * frameWidth + col) & m) != 0 || (row & m) != 0) continue;
            // Columns are compared at full size but rows after reduction, so a source bottom of 5
            // at shift 1 allows target rows 0 and 1 and drops source row 4.
            if (col < source.left || col >= source.right || destRow < (source.top >> s) ||
                destRow >= (source.bottom >> s))
                continue;
            const int px = d.x + (col >> s);
            const int py = d.y + destRow;
            // Since pixels are placed from the unrounded x, an odd position can push the last
            // column past the clip edge, which the source rectangle alone does not prevent.
            if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
            const uint8_t v = pixels[static_cast<size_t>(row * stripWidth + frame * frameWidth + col)];
            uint32_t& out = after[static_cast<size_t>(py * W + px)];
            if (v == 0) continue;
            if (v == 1) {
                // All channels are halved in one shift. The mask removes the bit that each channel
                // would pass down to the next, and the top byte is kept.
                out = ((out >> 1) & 0x7F7F7Fu) | (out & 0xFF000000u);
            } else if (d.drawMode == kDrawLightMap && !literal[static_cast<size_t>(col)]) {
                // The index serves as one of 32 light levels. Values 248 to 255 give level 31,
                // which leaves the target as it is.
                const int level = v >> 3;
                if (level == 31) continue;
                uint32_t result = out & 0xFF000000u;
                // Each channel is cut to five bits to index the table and scaled back by 8, so its
                // low three bits end up zero.
                for (int shift : {16, 8, 0})
                    result |= static_cast<uint32_t>(g_blendMultiply[level][((out >> shift) & 255) >> 3] << 3)
                              << shift;
                out = result;
            } else {
                out = table[v];
            }
        }
    }
    return after;
}

std::string Describe(const SStripDraw& d, int frames, int frameWidth, int height) {
    std::string text = std::to_string(frames) + " frames of " + std::to_string(frameWidth) + "x" +
                       std::to_string(height) + " at " + std::to_string(d.x) + "," + std::to_string(d.y) +
                       " frame " + std::to_string(d.frame) + " shift " + std::to_string(d.shift) + " shade " +
                       std::to_string(d.shade) + " mode " + std::to_string(d.drawMode);
    if (d.clip)
        text += " clip " + std::to_string(d.clip->left) + "," + std::to_string(d.clip->top) + "," +
                std::to_string(d.clip->right) + "," + std::to_string(d.clip->bottom);
    return text;
}

// Reads row by row, so that index y * width + x matches the indexing in Reference.
std::vector<uint32_t> BackBufferPixels() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < g_backBuffer->GetHeight(); ++y)
        for (int x = 0; x < g_backBuffer->GetWidth(); ++x) pixels.push_back(g_backBuffer->GetPixel(x, y));
    return pixels;
}

TEST_F(FrameStripBlitTest, MatchesTheReferenceOverRandomStrips) {
    CRandomGenerator random(2024);
    ASSERT_NE(g_defaultPalette, nullptr);
    for (int round = 0; round < 250; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int frames = 1 + random.Next() % 4;
        const int frameWidth = 1 + random.Next() % 24;
        const int height = 1 + random.Next() % 20;
        const std::vector<uint8_t> pixels = RandomPixels(random, frames * frameWidth, height);
        auto strip = MakeStrip(pixels, frames, frameWidth, height);
        // Braced initialisers are evaluated left to right, so the draws keep a fixed order.
        // Positions from -20 to 39 and -20 to 29 put strips partly or wholly outside the buffer.
        SStripDraw d{random.Next() % 60 - 20,
                     random.Next() % 50 - 20,
                     random.Next() % frames,
                     random.Next() % 4,
                     random.Next() % 3,
                     random.Next() % 3 == 0 ? kDrawLightMap : kDrawNormal,
                     std::nullopt};
        // About half the rounds use a clip. It can start at -4, reach past the buffer or have no
        // width or height at all.
        if (random.Next() % 2) {
            const int l = random.Next() % 40 - 4;
            const int t = random.Next() % 30 - 4;
            d.clip = SImageRect{l, t, l + random.Next() % 40, t + random.Next() % 30};
        }
        // Noise in the target makes a misplaced write visible and gives shadows and light maps
        // varied colours to work on.
        for (int i = 0; i < 32 * 24; ++i) {
            uint32_t* p = reinterpret_cast<uint32_t*>(g_backBuffer->PixelAddress(i % 32, i / 32));
            *p = static_cast<uint32_t>(random.Next()) * 65599u + static_cast<uint32_t>(random.Next());
            g_backBuffer->Unlock();
        }
        const std::vector<uint32_t> before = BackBufferPixels();
        const std::vector<uint32_t> expected =
            Reference(before, pixels, frames * frameWidth, frameWidth, height, d, *g_defaultPalette, *strip);
        strip->SetSizeShift(d.shift);
        strip->SetShadeMode(d.shade);
        strip->SetDrawMode(d.drawMode);
        // The blit gets a pointer to a copy, so d.clip still holds the drawn values when Describe
        // prints them.
        std::optional<SImageRect> clip = d.clip;
        strip->BlitRect(d.x, d.y, {d.frame * frameWidth, 0, d.frame * frameWidth + frameWidth, height},
                        clip ? &*clip : nullptr, g_backBuffer);
        const std::vector<uint32_t> after = BackBufferPixels();
        SCOPED_TRACE(Describe(d, frames, frameWidth, height));
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ(after[i], expected[i]) << "pixel " << i % 32 << "," << i / 32;
    }
}

TEST_F(FrameStripBlitTest, FramesModesAndPlacement) {
    // Three frames of 4 x 1: frame 0 all 10, frame 1 shadow then 20, frame 2 values 250 and 0.
    const std::vector<uint8_t> pixels = {10, 10, 10, 10, 1, 1, 20, 20, 250, 250, 0, 0};
    auto strip = MakeStrip(pixels, 3, 4, 1);
    const uint32_t back = Argb(200, 100, 60);
    // The ramp gives index 10 the colour 10, 245, 5. The shade cases expect half of it, 5, 122, 2,
    // and half as much again capped at 255, which is 15, 255, 7.
    const uint32_t normal10 = Argb(10, 245, 5);
    struct Case {
        const char* what;
        int x, frame, shade, mode;
        std::vector<SPixel> expected;
    };
    // Repeats the light-map arithmetic for one channel. Index 10 is level 1, and a channel of 200
    // becomes table column 25.
    auto g = [](int level, int c) { return g_blendMultiply[level][c >> 3] << 3; };
    const Case cases[] = {
        {"the first frame", 4, 0, 0, kDrawNormal, {{4, 0, normal10}, {7, 0, normal10}, {8, 0, back}}},
        {"the third frame is chosen by the left edge",
         4,
         2,
         0,
         kDrawNormal,
         {{4, 0, Argb(250, 5, 125)}, {6, 0, back}}},
        {"shadow pixels halve the target",
         4,
         1,
         0,
         kDrawNormal,
         {{4, 0, Argb(100, 50, 30)}, {5, 0, Argb(100, 50, 30)}, {6, 0, Argb(20, 235, 10)}}},
        {"half colours", 4, 0, 1, kDrawNormal, {{4, 0, Argb(5, 122, 2)}}},
        {"bright colours", 4, 0, 2, kDrawNormal, {{4, 0, Argb(15, 255, 7)}}},
        {"an odd x places the strip from the odd column",
         5,
         0,
         0,
         kDrawNormal,
         {{4, 0, back}, {5, 0, normal10}, {8, 0, normal10}, {9, 0, back}}},
        {"light map: level 31 keeps, others multiply", 4, 2, 0, kDrawLightMap, {{4, 0, back}, {6, 0, back}}},
        {"light map: a low value darkens",
         4,
         0,
         0,
         kDrawLightMap,
         {{4, 0, Argb(g(1, 200), g(1, 100), g(1, 60))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one strip and one buffer. Shadows and light maps read the target, so it
        // is refilled each time, and both modes are set anew because they would carry over.
        FillBack(back);
        strip->SetShadeMode(c.shade);
        strip->SetDrawMode(c.mode);
        EXPECT_TRUE(strip->BlitRect(c.x, 0, {c.frame * 4, 0, c.frame * 4 + 4, 1}, nullptr, g_backBuffer));
        for (const SPixel& p : c.expected) EXPECT_EQ(Pixel(p.x, p.y), p.value) << p.x << "," << p.y;
        // The blit must also record the frame it derived from the source rectangle's left edge.
        EXPECT_EQ(strip->GetFrameData()->currentFrame, c.frame);
    }
}

TEST_F(FrameStripBlitTest, AnOddPositionAtTheRightEdgeStaysInsideTheClip) {
    const std::vector<uint8_t> pixels(8 * 2, 30);
    auto strip = MakeStrip(pixels, 1, 8, 2);
    FillBack(Argb(1, 2, 3));
    SImageRect clip = {0, 0, 20, 24};
    EXPECT_TRUE(strip->BlitRect(15, 23, {0, 0, 8, 2}, &clip, g_backBuffer));
    EXPECT_EQ(Pixel(19, 23), Argb(30, 225, 15));
    EXPECT_EQ(Pixel(20, 23), Argb(1, 2, 3));
    EXPECT_EQ(Pixel(15, 23), Argb(30, 225, 15));
    // Column 14 is where x would land if rounded down to even, so it must keep the background.
    EXPECT_EQ(Pixel(14, 23), Argb(1, 2, 3));
}

}  // namespace

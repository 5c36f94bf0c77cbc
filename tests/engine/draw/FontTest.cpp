#include "engine/draw/Font.h"

#include "EngineTestSupport.h"
#include "engine/draw/TextFit.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kCellWidth = 6;
constexpr int kCellHeight = 5;
constexpr uint8_t kInk = 0x2F;  // colour index 15
const std::string kSection = "\xA7";

// Lower-case letters are 3 pixels wide, capitals 4, digits 2, everything else 5. Each glyph
// fills its columns on every row but the last.
int WidthOf(int c) {
    if (c >= 'a' && c <= 'z') return 3;
    if (c >= 'A' && c <= 'Z') return 4;
    if (c >= '0' && c <= '9') return 2;
    return 5;
}

std::string FontPicture(int cells, int cellWidth = kCellWidth) {
    std::vector<uint8_t> pixels(static_cast<size_t>(cellWidth * kCellHeight * cells), 255);
    for (int i = 0; i < cells; ++i)
        for (int y = 0; y < kCellHeight - 1; ++y)
            for (int x = 0; x < WidthOf(33 + i); ++x)
                pixels[static_cast<size_t>((i * kCellHeight + y) * cellWidth + x)] = kInk;
    return EncodeBmp8(cellWidth, kCellHeight * cells, pixels, RampColours());
}

class FontTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(64, 48);
        m_folder.Write("gfx/fonts/test.bmp", FontPicture(kFontCells));
        ASSERT_TRUE(m_font.Load("gfx\\fonts\\test.bmp", kCellHeight));
        m_white = CVideo::MapColour(255, 255, 255);
        FillBack(Argb(0, 0, 0));
    }

    // The colour of the first ink pixel of the glyph drawn at column x on row y.
    static uint32_t At(int x, int y = 0) { return Pixel(x, y); }

    CFont m_font;
    uint32_t m_white = 0;
};

TEST_F(FontTest, TextWidthSkipsCodesAndLineBreaks) {
    struct Case {
        std::string text;
        int width;
    };
    const Case cases[] = {
        {"ab", 6},
        {"ab\\nab", 12},
        {"a\nb\rc", 9},
        {kSection + "Rred " + kSection + "Wwhite", 3 * 3 + 1 + 5 * 3},
        {kSection + kSection + "x", 3},
        {"%700x", 3},
        {"% x", 5 + 1 + 3},
        {kSection + " x", 5 + 1 + 3},
        {kSection + "Q12x", 3},
        {"\\%x", 5 + 3},
        {"\tx", kCellWidth + 3},
        {"ab%", 6},
        {"ab%1", 6},
        {"ab%12", 6},
        {"ab" + kSection, 6},
        {"ab" + kSection + "Q1", 6},
        {"ab\\", 6},
    };
    for (const Case& c : cases) EXPECT_EQ(m_font.GetTextWidth(c.text.c_str()), c.width) << c.text;
    EXPECT_EQ(m_font.GetTextWidth(nullptr), 0);
}

TEST_F(FontTest, ColourCodesChangeTheInk) {
    struct Case {
        std::string text;
        int x;  // where the checked glyph starts
        uint32_t colour;
    };
    const Case cases[] = {
        {kSection + "Rr", 0, Argb(240, 0, 0)},
        {kSection + "Rred " + kSection + "Wx", 3 * 3 + 1, Argb(255, 255, 255)},
        {kSection + "Rr" + kSection + kSection + "x", 3, Argb(1, 2, 3)},
        {kSection + "Yx", 0, Argb(208, 232, 248)},
        {kSection + "Gx", 0, Argb(0, 100, 0)},
        {kSection + "Nx", 0, Argb(255, 100, 100)},
        {kSection + "Mx", 0, Argb(100, 255, 100)},
        {"%700x", 0, Argb(0, 0, 224)},
        {"%007x", 0, Argb(224, 0, 0)},
        {"%990x", 0, Argb(0, 255, 255)},
        {kSection + "Q12x", 0, Argb(64, 32, 255)},
        {"% x", 6, Argb(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FillBack(Argb(0, 0, 0));
        m_font.DrawLeft(c.text.c_str(), 0, 0, g_backBuffer, Argb(1, 2, 3), nullptr);
        EXPECT_EQ(At(c.x), c.colour);
    }
    FillBack(Argb(0, 0, 0));
    EXPECT_EQ(m_font.DrawLeft("% x", 0, 0, g_backBuffer, m_white, nullptr), 9);
    EXPECT_EQ(At(0), m_white);  // the percent sign itself is drawn
}

TEST_F(FontTest, LineFeedsDrawNothingAndBackslashNBreaks) {
    EXPECT_EQ(m_font.DrawLeft("A\nB", 10, 2, g_backBuffer, m_white, nullptr), 18);
    EXPECT_EQ(At(10, 2), m_white);
    EXPECT_EQ(At(14, 2), m_white);
    FillBack(Argb(0, 0, 0));
    EXPECT_EQ(m_font.DrawLeft("A\\nB", 10, 2, g_backBuffer, m_white, nullptr), 14);
    EXPECT_EQ(At(14, 2), Argb(0, 0, 0));
    EXPECT_EQ(At(10, 2 + kCellHeight), m_white);
}

TEST_F(FontTest, GlyphsAreClippedWhole) {
    struct Case {
        const char* text;
        SImageRect clip;
        int pen;
        std::vector<int> inked;  // columns on row 0 that must hold ink
        std::vector<int> blank;
    };
    const Case cases[] = {
        {"AAAa", {0, 0, 11, 20}, 15, {0, 7}, {8, 11, 12}}, {"AAAa", {0, 0, 12, 20}, 15, {0, 11}, {12}},
        {"AAAa", {2, 0, 20, 20}, 15, {4, 14}, {0, 3}},     {"Aa", {0, 1, 20, 20}, 7, {}, {0, 4}},
        {"Aa", {-9, -9, 500, 500}, 7, {0, 6}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FillBack(Argb(0, 0, 0));
        EXPECT_EQ(m_font.DrawLeft(c.text, 0, 0, g_backBuffer, m_white, &c.clip), c.pen);
        for (int x : c.inked) EXPECT_EQ(At(x), m_white) << x;
        for (int x : c.blank) EXPECT_EQ(At(x), Argb(0, 0, 0)) << x;
    }
}

// A text whose glyphs run past the side of its clip is noted once with its box; one that fits,
// or whose rows lie above or below the clip (a list scrolled past them), is not.
TEST_F(FontTest, TextsCutAtTheSideOfTheirBoxAreNoted) {
    TakeCutTexts();
    struct Case {
        const char* text;
        SImageRect clip;
        int x;
        int y;
        bool cut;
    };
    const Case cases[] = {
        {"AAAa", {0, 0, 20, 20}, 0, 0, false}, {"AAAa", {0, 0, 11, 20}, 0, 0, true},
        {"AAAa", {2, 0, 20, 20}, 0, 0, true},  {"AAAa", {0, 10, 20, 20}, 0, 0, false},
        {"Aa", {0, 0, 7, 20}, 0, 0, false},    {"Aa", {0, 0, 6, 20}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_font.DrawLeft(c.text, c.x, c.y, g_backBuffer, m_white, &c.clip);
        m_font.DrawLeft(c.text, c.x, c.y, g_backBuffer, m_white, &c.clip);
        const std::vector<std::string> cut = TakeCutTexts();
        if (!c.cut) {
            EXPECT_TRUE(cut.empty()) << cut.front();
            continue;
        }
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_EQ(cut[0].rfind("\"" + std::string(c.text) + "\"", 0), 0u) << cut[0];
        EXPECT_NE(cut[0].find("box " + std::to_string(c.clip.left) + ".." + std::to_string(c.clip.right)),
                  std::string::npos)
            << cut[0];
    }
}

// A text drawn on the screen inside a window whose glyphs land outside the window's rectangle
// (past either side, above or below it) is noted with the window, whatever its clip; the
// innermost window holds while it lives, and outside every window nothing is noted.
TEST_F(FontTest, TextsRunOutOfTheirWindowAreNoted) {
    TakeCutTexts();
    struct Case {
        SImageRect window;  // empty: drawn outside every window
        int x;
        int y;
        bool past;
    };
    // "AAAa" is 15 pixels wide, its cells 5 high.
    const Case cases[] = {
        {{0, 0, 20, 20}, 0, 0, false}, {{0, 0, 15, 5}, 0, 0, false}, {{0, 0, 14, 20}, 0, 0, true},
        {{2, 0, 20, 20}, 0, 0, true},  {{0, 0, 20, 4}, 0, 0, true},  {{0, 10, 20, 20}, 0, 8, true},
        {{}, 40, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.left << ".." << c.window.right << " x " << c.window.top << ".."
                                        << c.window.bottom);
        {
            std::optional<CTextWindow> window;
            if (c.window.right > 0) window.emplace(c.window.left, c.window.top, c.window.right, c.window.bottom);
            m_font.DrawLeft("AAAa", c.x, c.y, g_backBuffer, m_white, nullptr);
        }
        const std::vector<std::string> cut = TakeCutTexts();
        if (!c.past) {
            EXPECT_TRUE(cut.empty()) << cut.front();
            continue;
        }
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_NE(cut[0].find("window " + std::to_string(c.window.left) + ".." + std::to_string(c.window.right)),
                  std::string::npos)
            << cut[0];
    }
    // Nested, the inner window holds until it ends; then the outer one does again.
    const CTextWindow outer(0, 0, 64, 48);
    {
        const CTextWindow inner(0, 0, 20, 20);
        m_font.DrawLeft("AAAa", 30, 0, g_backBuffer, m_white, nullptr);
        EXPECT_EQ(TakeCutTexts().size(), 1u);
    }
    m_font.DrawLeft("AAAa", 30, 0, g_backBuffer, m_white, nullptr);
    EXPECT_TRUE(TakeCutTexts().empty());
}

// With the checks on, a text whose colour stands out from the pixels under its glyphs by less
// than the least contrast is noted with its ratio.
TEST_F(FontTest, TextsWithTooLittleContrastAreNotedWhileTheChecksAreOn) {
    struct Case {
        uint32_t ink;
        uint32_t under;
        bool faint;
        const char* text = "Aa";
        bool shadowed = false;
    };
    const Case cases[] = {
        {Argb(255, 255, 255), Argb(0, 0, 0), false},       // 21:1
        {Argb(255, 255, 255), Argb(196, 186, 160), true},  // white on beige, about 1.9:1
        {Argb(255, 189, 0), Argb(208, 183, 122), true},    // amber on sand
        {Argb(0, 0, 0), Argb(208, 183, 122), false},       // black on sand, about 11:1
        {Argb(118, 118, 118), Argb(255, 255, 255), false}, // 4.54:1, just above the floor
        {Argb(120, 120, 120), Argb(255, 255, 255), true},  // 4.42:1, just below
        // A colour code: the glyphs after it are measured in the colour they are drawn in.
        {Argb(0, 0, 0), Argb(0, 0, 0), false, "\xA7WAa"},        // white drawn on black
        {Argb(0, 0, 0), Argb(255, 255, 255), true, "Aa\xA7WAa"},  // the white half on white
        {Argb(255, 255, 255), Argb(255, 255, 255), false, "\xA7ZAa"},
        // A shadow leaves the strokes on the ground: light text on a light ground stays faint.
        {Argb(255, 255, 255), Argb(196, 186, 160), true, "Aa", true},
        {Argb(255, 255, 255), Argb(40, 30, 20), false, "Aa", true},
        {Argb(0, 0, 0), Argb(120, 120, 120), false, "Aa", true},
        {Argb(0, 0, 0), Argb(40, 40, 40), true, "Aa", true},
    };
    SetTextChecks(true);
    TakeFaintTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.ink << " on " << c.under);
        FillBack(c.under);
        if (c.shadowed)
            m_font.DrawLeftShadowed(c.text, 0, 0, g_backBuffer, c.ink, nullptr);
        else
            m_font.DrawLeft(c.text, 0, 0, g_backBuffer, c.ink, nullptr);
        const std::vector<std::string> faint = TakeFaintTexts();
        EXPECT_EQ(!faint.empty(), c.faint) << c.text << (c.shadowed ? " shadowed" : "");
        if (!faint.empty()) {
            EXPECT_NE(faint[0].find("\" at 0,0 (contrast "), std::string::npos) << faint[0];
        }
    }
    SetTextChecks(false);
    FillBack(Argb(196, 186, 160));
    m_font.DrawLeft("Aa", 0, 0, g_backBuffer, m_white, nullptr);
    EXPECT_TRUE(TakeFaintTexts().empty()) << "measured with the checks off";
}

// Each glyph is judged on the ground around its own strokes: black text running from a white
// ground onto a black one is faint where it lies on the black, although the ground's average
// light would carry it; a shadowed text is judged alike.
TEST_F(FontTest, GlyphsOverADarkPartOfTheGroundAreFaintWhateverTheRestIsLike) {
    // "AaAa" spans x 0 to 14 (4 + 3 + 4 + 3 columns) on rows 0 to 3.
    auto groundSplitAt = [](int x, uint32_t left, uint32_t right) {
        uint8_t* pixels = g_backBuffer->Lock();
        for (int row = 0; row < g_backBuffer->GetHeight(); ++row)
            for (int column = 0; column < g_backBuffer->GetWidth(); ++column) {
                const uint32_t value = column < x ? left : right;
                std::memcpy(pixels + static_cast<ptrdiff_t>(row) * g_backBuffer->GetPitch() + column * 4, &value, 4);
            }
        g_backBuffer->Unlock();
    };
    struct Case {
        int split;  // the first column of the black ground
        bool shadowed;
        bool faint;
    };
    const Case cases[] = {
        {7, false, true},    // the second "Aa" on black
        {7, true, true},
        {40, false, false},  // all on white
    };
    SetTextChecks(true);
    TakeFaintTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "black from x " << c.split << (c.shadowed ? ", shadowed" : ""));
        groundSplitAt(c.split, Argb(255, 255, 255), Argb(0, 0, 0));
        if (c.shadowed)
            m_font.DrawLeftShadowed("AaAa", 0, 0, g_backBuffer, Argb(0, 0, 0), nullptr);
        else
            m_font.DrawLeft("AaAa", 0, 0, g_backBuffer, Argb(0, 0, 0), nullptr);
        EXPECT_EQ(!TakeFaintTexts().empty(), c.faint);
    }
    SetTextChecks(false);
}

// A picture's clear pixels show whatever it is later put on: a caption drawn on them is not
// measured against them, while the same pixels on the screen count.
TEST_F(FontTest, ClearPixelsOfAPictureAreNotMeasuredForContrast) {
    SetTextChecks(true);
    TakeFaintTexts();
    CImage caption(32, kCellHeight, 32);
    caption.Clear();
    m_font.DrawLeft("Aa", 0, 0, &caption, Argb(0, 0, 0), nullptr);
    EXPECT_TRUE(TakeFaintTexts().empty());
    FillBack(g_clearPixel);
    m_font.DrawLeft("Aa", 0, 0, g_backBuffer, Argb(0, 0, 0), nullptr);
    EXPECT_EQ(TakeFaintTexts().size(), 1u) << "black on the screen's black";
    SetTextChecks(false);
}

// With the checks on, a text drawn over another text's glyphs in one frame is noted with both;
// the same text drawn again in its place, a text on the next row, one drawn after a picture laid
// over the first, and one drawn after the frame went to the screen are not.
TEST_F(FontTest, TextsDrawnOverEachOtherInOneFrameAreNoted) {
    struct Case {
        const char* name;
        int secondX;
        int secondY;
        const char* second;
        bool paintBetween;
        bool showBetween;
        bool over;
    };
    const Case cases[] = {
        {"two columns into the first", 2, 0, "aa", false, false, true},
        {"one row lower", 0, 1, "aa", false, false, true},
        {"the same text again", 0, 0, "AA", false, false, false},
        {"on the next row", 0, kCellHeight, "aa", false, false, false},
        {"beside it", 8, 0, "aa", false, false, false},
        {"after a picture over the first", 2, 0, "aa", true, false, false},
        {"in the next frame", 2, 0, "aa", false, true, false},
    };
    SetTextChecks(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillBack(Argb(0, 0, 0));
        NoteTextFrameShown();
        TakeOverlappingTexts();
        m_font.DrawLeft("AA", 0, 0, g_backBuffer, m_white, nullptr);
        if (c.paintBetween) FillBack(Argb(40, 40, 40));
        if (c.showBetween) NoteTextFrameShown();
        m_font.DrawLeft(c.second, c.secondX, c.secondY, g_backBuffer, m_white, nullptr);
        const std::vector<std::string> over = TakeOverlappingTexts();
        ASSERT_EQ(over.size(), c.over ? 1u : 0u);
        if (c.over) {
            EXPECT_EQ(over[0].rfind("\"" + std::string(c.second) + "\" at", 0), 0u) << over[0];
            EXPECT_NE(over[0].find("over \"AA\" at 0,0"), std::string::npos) << over[0];
        }
    }
    SetTextChecks(false);
}

// The texts of the frame last shown that something drawn after them covers in part are noted;
// one left whole, or wholly covered (a window laid over it), is not.
TEST_F(FontTest, TextsCoveredInPartAfterTheyWereDrawnAreNoted) {
    struct Case {
        const char* name;
        int left;   // the black rectangle laid over the text afterwards, inclusive corners
        int right;  // -1: none
        bool covered;
    };
    const Case cases[] = {
        {"left whole", 0, -1, false},
        {"its last letter under a picture", 12, 20, true},
        {"wholly under a window", 0, 30, false},
    };
    SetTextChecks(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillBack(Argb(90, 90, 90));
        NoteTextFrameShown();
        m_font.DrawLeft("AAAA", 0, 0, g_backBuffer, m_white, nullptr);
        if (c.right >= 0) ClearBackBufferRect(c.left, 0, c.right, kCellHeight);
        NoteTextFrameShown();
        const std::vector<std::string> covered = TakeCoveredTexts();
        ASSERT_EQ(covered.size(), c.covered ? 1u : 0u);
        if (c.covered) {
            EXPECT_EQ(covered[0].rfind("\"AAAA\" at 0,0 covered (16 of 64", 0), 0u) << covered[0];
        }
    }
    SetTextChecks(false);
}

TEST_F(FontTest, ShadowPixelsMayPassTheClipButNotTheImage) {
    CImage small(8, 5, 32);
    small.Fill(Argb(9, 9, 9));
    // "a" at x 5 ends at the right edge; its shadow column would be x 8. At y 0 the glyph's
    // last ink row is 3 and its shadow row 4; the cell fills the image's five rows.
    EXPECT_EQ(m_font.DrawLeftShadowed("a", 5, 0, &small, m_white, nullptr), 8);
    EXPECT_EQ(small.GetPixel(5, 0), m_white);
    EXPECT_EQ(small.GetPixel(7, 3), m_white);
    EXPECT_EQ(small.GetPixel(6, 1), m_white);
    EXPECT_EQ(small.GetPixel(7, 4), 0xFF000000u);  // shadow below the last column
    EXPECT_EQ(small.GetPixel(5, 4), Argb(9, 9, 9));
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(small.GetPixel(0, y), Argb(9, 9, 9)) << "no shadow wrapped to " << y;

    // The glyph fits the clip exactly; its shadow lands one column and one row past it.
    small.Fill(Argb(9, 9, 9));
    const SImageRect fitting = {0, 0, 7, 5};
    EXPECT_EQ(m_font.DrawLeftShadowed("a", 4, 0, &small, m_white, &fitting), 7);
    EXPECT_EQ(small.GetPixel(6, 3), m_white);
    EXPECT_EQ(small.GetPixel(7, 1), 0xFF000000u);
    EXPECT_EQ(small.GetPixel(7, 4), 0xFF000000u);

    small.Fill(Argb(9, 9, 9));
    const SImageRect clip = {0, 0, 7, 4};
    m_font.DrawLeftShadowed("a", 4, 0, &small, m_white, &clip);
    EXPECT_EQ(small.GetPixel(6, 3), Argb(9, 9, 9));  // the glyph needs 5 rows: not drawn
    m_font.DrawLeftShadowed("a", 4, -1, &small, m_white, nullptr);
    EXPECT_EQ(small.GetPixel(4, 0), Argb(9, 9, 9));
}

TEST_F(FontTest, AlignmentAndEightBitTargets) {
    EXPECT_EQ(m_font.DrawCentred("ab", 20, 0, g_backBuffer, m_white, nullptr), 23);
    EXPECT_EQ(At(17), m_white);
    EXPECT_EQ(m_font.DrawRightAligned("ab", 40, 0, g_backBuffer, m_white, nullptr), 40);
    EXPECT_EQ(At(34), m_white);
    CImage indexed(10, 6, 8);
    indexed.FillBytes(3);
    m_font.DrawLeftShadowed("a", 0, 0, &indexed, m_white, nullptr);
    EXPECT_EQ(indexed.GetPixel(0, 0), 15u);
    EXPECT_EQ(indexed.GetPixel(3, 1), 0u);
}

TEST_F(FontTest, TextsEndingInsideACodeStopAtTheirEnd) {
    const std::string endings[] = {"%", "%1", "%12", kSection, kSection + "Q", kSection + "Q1", "\\"};
    for (const std::string& ending : endings) {
        // An exact-size copy, so that reading past the terminating zero would be caught.
        const std::string text = "ab" + ending;
        auto exact = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(exact.get(), text.c_str(), text.size() + 1);
        EXPECT_EQ(m_font.DrawLeft(exact.get(), 0, 0, g_backBuffer, m_white, nullptr), 6) << ending;
        EXPECT_EQ(m_font.GetTextWidth(exact.get()), 6) << ending;
        EXPECT_EQ(m_font.CountLines(exact.get(), 100), 1) << ending;
    }
}

TEST_F(FontTest, CountLinesWrapsWords) {
    struct Case {
        std::string text;
        int maximum;
        int lines;
    };
    const int oneTwo = m_font.GetTextWidth("one two");
    const Case cases[] = {
        {"one two three", oneTwo, 2},
        {"one two three", 1000, 1},
        {"one ", 1000, 0},
        {"aaaaaa", 6, 3},
        {"a\nb", 1000, 2},
        {"ab\\n", 1000, 1},
        {"ab\\ncd", 1000, 2},
        {kSection + "Rone " + kSection + "Wtwo three", oneTwo, 2},
        {std::string(1000, 'a'), 9, 334},
    };
    for (const Case& c : cases) EXPECT_EQ(m_font.CountLines(c.text.c_str(), c.maximum), c.lines) << c.text;
}

TEST_F(FontTest, AShortPictureMakesGlyphsOnlyForItsCells) {
    m_folder.Write("gfx/fonts/short.bmp", FontPicture(40));
    CFont font;
    ASSERT_TRUE(font.Load("gfx\\fonts\\short.bmp", kCellHeight));
    EXPECT_NE(font.GetGlyph(33 + 39), nullptr);
    EXPECT_EQ(font.GetGlyph(33 + 40), nullptr);
    EXPECT_EQ(font.GetGlyphWidth('a'), kCellWidth);
    EXPECT_EQ(font.DrawLeft("Aa", 0, 0, g_backBuffer, m_white, nullptr), 4);
    EXPECT_EQ(At(4), Argb(0, 0, 0));
}

TEST_F(FontTest, ACharacterListPicksTheCells) {
    CFont font;
    ASSERT_TRUE(font.Load("gfx\\fonts\\test.bmp", kCellHeight, "xy"));
    ASSERT_NE(font.GetGlyph('x'), nullptr);
    EXPECT_EQ(font.GetGlyphWidth('x'), 5);  // cell 0 holds "!", five wide
    EXPECT_EQ(font.GetGlyphWidth('y'), 5);
    EXPECT_EQ(font.GetGlyph('!'), nullptr);
}

TEST_F(FontTest, AMissingFontIsReportedAndDrawsNothing) {
    CScriptedMessageBoxPolicy boxes{EMessageBoxResult::Ignore};
    CMessageBoxPolicyGuard guard(&boxes);
    CFont font;
    EXPECT_FALSE(font.Load("gfx\\fonts\\gone.bmp", 14));
    ASSERT_EQ(boxes.GetShown().size(), 1u);
    EXPECT_NE(boxes.GetShown()[0].text.find("didnt find FONT : gfx\\fonts\\gone.bmp"), std::string::npos);
    EXPECT_EQ(font.DrawLeftShadowed("hello", 7, 3, g_backBuffer, m_white, nullptr), 7);
    EXPECT_EQ(font.GetTextWidth("hello"), 0);
    EXPECT_EQ(font.CountLines("hello world", 10), 1);
    EXPECT_EQ(At(7, 3), Argb(0, 0, 0));
}

TEST_F(FontTest, APictureThatIsNotABmpGivesOnePixelGlyphs) {
    m_folder.Write("gfx/fonts/junk.bmp", "not a picture");
    CFont junk;
    EXPECT_TRUE(junk.Load("gfx\\fonts\\junk.bmp", 14));
    EXPECT_EQ(g_fontCache.Find("gfx\\fonts\\junk.bmp"), &junk);
    EXPECT_EQ(junk.GetCellWidth(), 0);
    for (int c = 33; c <= 255; ++c) {
        const CFont::Glyph* glyph = junk.GetGlyph(static_cast<unsigned char>(c));
        ASSERT_NE(glyph, nullptr) << c;
        EXPECT_EQ(glyph->width, 1) << c;
        EXPECT_TRUE(glyph->runs.empty()) << c;
    }
    EXPECT_EQ(junk.GetGlyphWidth(' '), 0);
    EXPECT_EQ(junk.GetGlyph('\t'), nullptr);
    EXPECT_EQ(junk.GetTextWidth("he llo"), 5);
    EXPECT_EQ(junk.DrawLeftShadowed("hello", 7, 3, g_backBuffer, m_white, nullptr), 12);
    for (int x = 7; x < 13; ++x) EXPECT_EQ(At(x, 3), Argb(0, 0, 0)) << x;
}

TEST_F(FontTest, TheSpaceIsASixthOfTheCellWidth) {
    // 30 pixels: a quarter would be 7, a fifth 6, a sixth 5.
    m_folder.Write("gfx/fonts/wide.bmp", FontPicture(kFontCells, 30));
    CFont wide;
    ASSERT_TRUE(wide.Load("gfx\\fonts\\wide.bmp", kCellHeight));
    EXPECT_EQ(wide.GetGlyphWidth(' '), 5);
    EXPECT_EQ(wide.GetTextWidth("a b"), 3 + 5 + 3);
    EXPECT_EQ(wide.DrawLeft(" a", 0, 0, g_backBuffer, m_white, nullptr), 5 + 3);
    EXPECT_EQ(At(5), m_white);
    EXPECT_EQ(At(4), Argb(0, 0, 0));
}

TEST_F(FontTest, GlyphRunsJoinPixelsWhoseIndexIsTheRunValue) {
    struct Case {
        const char* name;
        std::vector<uint8_t> row;  // a cell one row high
        int width;
        std::vector<uint8_t> runs;
    };
    const Case cases[] = {
        {"at most sixteen long", std::vector<uint8_t>(20, 1), 20, {0xF1, 0x31}},
        // Index 0x21 has the value 1 but is not 1 itself, so no pixel joins the open run.
        {"high bits open new runs", {0x21, 0x21, 0x21}, 3, {0x01, 0x01, 0x01}},
        // 255 is background (value 0) yet never equals 0, so each 255 opens a run; index 0 joins.
        {"background indices", {1, 255, 255, 0, 1}, 5, {0x01, 0x00, 0x10, 0x01}},
        // Low bits 0: transparent, but it still widens the glyph.
        {"sixteen widens", {255, 255, 16, 255}, 3, {0x00, 0x00, 0x00}},
        {"blank cell", {255, 255, 255, 255}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CFont::Glyph glyph =
            EncodeGlyph(c.row.data(), static_cast<int>(c.row.size()), static_cast<int>(c.row.size()), 1);
        EXPECT_EQ(glyph.width, c.width);
        EXPECT_EQ(glyph.runs, c.runs);
    }
    // Runs go on from the end of one row into the next.
    const std::vector<uint8_t> square = {3, 3, 3, 3};
    EXPECT_EQ(EncodeGlyph(square.data(), 2, 2, 2).runs, std::vector<uint8_t>{0x33});
}

TEST_F(FontTest, TheRegistryFindsLoadedFontsByPath) {
    EXPECT_EQ(g_fontCache.Find("GFX\\FONTS\\TEST.BMP"), &m_font);
    {
        CFont other;
        ASSERT_TRUE(other.Load("gfx\\fonts\\test.bmp", kCellHeight));
        EXPECT_EQ(g_fontCache.Find("gfx\\fonts\\test.bmp"), &other);
    }
    EXPECT_EQ(g_fontCache.Find("gfx\\fonts\\test.bmp"), nullptr);
}

TEST_F(FontTest, StartupFontsComeFromTheCyrillicFolderForLanguageSeven) {
    m_folder.Write("gfx/fonts/kyr/arial8.bmp", FontPicture(kFontCells));
    m_folder.Write("gfx/fonts/arial8.bmp", FontPicture(5));
    CScriptedMessageBoxPolicy boxes;
    CMessageBoxPolicyGuard guard(&boxes);
    LoadStartupFonts(7);
    EXPECT_EQ(boxes.GetShown().size(), 6u);
    EXPECT_EQ(g_font8.GetPath(), "gfx\\fonts\\kyr\\arial8.bmp");
    EXPECT_NE(g_font8.GetGlyph('z'), nullptr);
    EXPECT_FALSE(g_font14.HasGlyphTable());
    UnloadStartupFonts();
    EXPECT_TRUE(g_font8.GetPath().empty());
}

}  // namespace

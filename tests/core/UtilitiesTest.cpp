/*
 * Checks small numeric, text and geometry helpers against tables of inputs and expected results.
 * The text helpers write into fixed arrays, so the cases include input that is cut, one-byte
 * destinations and null sources. Upper-casing also depends on the global settings pointer, which
 * its test sets and clears itself, and the sine table must be filled before it is read.
 */
#include "core/Geometry.h"
#include "core/Utilities.h"

#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

TEST(UtilitiesTest, SolveTriangularInvertsTheTriangularSum) {
    struct Case {
        float value;
        float step;
        float result;
    };
    // The result is the last term of step + 2 * step + ... that adds up to the value: 30 with step
    // 10 is 10 + 20, giving 20. The sign carries over, and a step of 0 gives 0.
    const Case cases[] = {
        {3, 1, 2}, {6, 1, 3}, {0, 1, 0}, {-3, 1, -2}, {10, 1, 4}, {30, 10, 20}, {1, 1, 1}, {5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SolveTriangular(c.value, c.step), c.result, 1e-5) << c.value << " / " << c.step;
    // Solving n(n + 1) / 2 = 2 gives n = (sqrt(17) - 1) / 2, about 1.56155.
    EXPECT_NEAR(SolveTriangular(2, 1), 1.5615528f, 1e-6);  // between whole steps it grows smoothly
}

TEST(UtilitiesTest, FloatToTextKeepsAtMostTwoDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    // Rounding comes before trailing zeros are dropped, so 0.999 becomes "1" and not "1.00".
    const Case cases[] = {
        {2.5f, "2.5"}, {3.0f, "3"},       {0.0f, "0"},  {10.0f, "10"},          {-0.5f, "-0.5"},
        {1234.567f, "1234.57"}, {0.999f, "1"}, {100.0f, "100"}, {0.01f, "0.01"}, {-20.0f, "-20"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToText(c.value), c.text) << c.value;
}

TEST(UtilitiesTest, ToUpperTextFollowsTheCodePageOfTheTexts) {
    struct Case {
        uint8_t cyrillic;
        const char* source;
        const char* upper;
    };
    // The flag selects the mapping: 0xFF becomes 0x9F with flag 0 but 0xDF with flag 1, where
    // ASCII letters stay as they are.
    const Case cases[] = {
        {0, "abc xyz 123", "ABC XYZ 123"},
        {0, "\xE9\xE0\xFF\xF7\x9A\x9C\x9E", "\xC9\xC0\x9F\xF7\x8A\x8C\x8E"},
        {0, "\xB8\xB5", "\xB8\xB5"},
        {1, "abc", "abc"},
        {1, "\xE9\xB8\xE0\xFF", "\xC9\xA8\xC0\xDF"},
        {1, "\x9A", "\x9A"},
    };
    CSettings settings;
    g_settings = &settings;
    for (const Case& c : cases) {
        settings.SetCyrillicFlag(c.cyrillic);
        char upper[32];
        ToUpperText(c.source, upper);
        EXPECT_STREQ(upper, c.upper) << c.source;
    }
    g_settings = nullptr;  // no settings: the Latin rule
    char upper[4];
    ToUpperText("abcdef", upper);  // cut to the destination
    EXPECT_STREQ(upper, "ABC");
    char one[1] = {'x'};
    ToUpperText("abc", one);
    EXPECT_EQ(one[0], '\0');
}

// The result tells whether the whole text fitted: four bytes hold "abc" and its terminator, so
// "abcd" is cut and reported. Null counts as an empty text.
TEST(UtilitiesTest, CopyTextIsBoundedAndTerminated) {
    char field[4];
    EXPECT_TRUE(CopyText(field, "abc"));
    EXPECT_STREQ(field, "abc");
    EXPECT_FALSE(CopyText(field, "abcd"));
    EXPECT_STREQ(field, "abc");
    EXPECT_TRUE(CopyText(field, nullptr));
    EXPECT_STREQ(field, "");
}

TEST(UtilitiesTest, EqualNoCaseFoldsAsciiLetters) {
    EXPECT_TRUE(EqualNoCase("#EOF", "#eof"));
    EXPECT_TRUE(EqualNoCase("", ""));
    EXPECT_FALSE(EqualNoCase("abc", "abcd"));
    EXPECT_FALSE(EqualNoCase("\xE9", "\xC9"));
}

TEST(GeometryTest, SineTableAndRotation) {
    InitTrigTables();
    EXPECT_FLOAT_EQ(g_sineTable[0], 0.0f);
    EXPECT_FLOAT_EQ(g_sineTable[90], 1.0f);
    EXPECT_FLOAT_EQ(g_sineTable[30], 0.5f);
    // The table runs past a full turn, at least to index 449, which is 359 + 90.
    EXPECT_FLOAT_EQ(g_sineTable[449], static_cast<float>(std::sin(449.0 * std::numbers::pi / 180.0)));
    struct Case {
        int16_t x, y;
        int angle;
        int cx, cy;
        int outX, outY;
    };
    // The point is turned about the origin and then moved by the centre. Angles outside one turn
    // fold back, so 450 acts as 90 and -90 as 270; 40000 wraps to 40000 - 65536 = -25536.
    const Case cases[] = {
        {3, 4, 0, 10, 20, 13, 24},     {1, 0, 90, 0, 0, 0, 1},       {1, 0, 360, 5, 5, 6, 5},
        {1, 0, 450, 0, 0, 0, 1},       {10, 0, 180, 0, 0, -10, 0},   {10, 0, 270, 0, 0, 0, -10},
        {1, 0, -90, 0, 0, 0, -1},      {0, 0, 0, 40000, 0, -25536, 0},  // wraps to 16 bits
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        RotatePoint(x, y, c.x, c.y, c.angle, c.cx, c.cy);
        EXPECT_EQ(x, c.outX) << c.angle;
        EXPECT_EQ(y, c.outY) << c.angle;
    }
    EXPECT_EQ(CPoint(5, 7).Subtract(2, 3), CPoint(3, 4));
    const CRect rect(0, 0, 29951, 11519);
    EXPECT_EQ(rect.right, 29951);
}

}  // namespace

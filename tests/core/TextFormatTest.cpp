/*
 * Checks FormatText, a printf-like formatter that answers a std::string and looks at the real type
 * of each argument. One table covers conversions that fit their argument, one those that cannot be
 * carried out and are printed as written, and the last test passes text without a terminator.
 */
#include "core/TextFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

enum class EColour { Red = 3 };

// Integers convert to the signedness that the conversion asks for: -1 under %u gives 4294967295,
// and the unsigned 4294967295 under %d gives -1. A null text prints as (null), while a null format
// gives an empty string.
TEST(TextFormatTest, RendersMatchingConversions) {
    struct Case {
        std::string got;
        const char* expected;
    };
    const std::string name = "Poland";
    const char buffer[] = "array";
    const Case cases[] = {
        {FormatText("%d apples", 5), "5 apples"},
        {FormatText("%i|%5d|%-5d|%05d|%+d", 1, 42, 42, 42, 7), "1|   42|42   |00042|+7"},
        {FormatText("%u %x %X %o", 10u, 255, 255u, 8), "10 ff FF 10"},
        {FormatText("%u %x", -1, -1), "4294967295 ffffffff"},
        {FormatText("%d", uint32_t{4294967295u}), "-1"},
        {FormatText("%lld %ld %hd", int64_t{-5000000000}, 7L, short{3}), "-5000000000 7 3"},
        {FormatText("%s left %s", name, "the game"), "Poland left the game"},
        {FormatText("[%8s][%-8s][%.3s]", "ab", "ab", "abcdef"), "[      ab][ab      ][abc]"},
        {FormatText("%s", buffer), "array"},
        {FormatText("%s", static_cast<const char*>(nullptr)), "(null)"},
        {FormatText("%c%c", 'O', 75), "OK"},
        {FormatText("%d", 'A'), "65"},
        {FormatText("%f %.2f %.0f %6.1f", 1.5, 3.14159, 2.7f, -0.3), "1.500000 3.14 3   -0.3"},
        {FormatText("%e %g", 1234.5, 0.5), "1.234500e+03 0.5"},
        {FormatText("%d", EColour::Red), "3"},
        {FormatText("%d", true), "1"},
        {FormatText("100%% sure"), "100% sure"},
        {FormatText("no conversions"), "no conversions"},
        {FormatText(""), ""},
        {FormatText(nullptr, 1), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// A known conversion given the wrong type stays in the text and still consumes its argument, so in
// "%d and %s" with two texts the second goes to %s. Unsupported ones such as %n, %p and %q consume
// nothing: the 9 passed with "%p %q %d" reaches %d.
TEST(TextFormatTest, PrintsMismatchedAndMissingConversionsLiterally) {
    struct Case {
        std::string got;
        const char* expected;
    };
    const Case cases[] = {
        {FormatText("%s", 5), "%s"},                          // a text conversion given an int
        {FormatText("%d and %s", "text", "x"), "%d and x"},   // a mismatch still uses up its argument
        {FormatText("%d %d %d", 1), "1 %d %d"},               // missing arguments
        {FormatText("%s"), "%s"},
        {FormatText("%f", 3), "%f"},
        {FormatText("%d", 2.5), "%d"},
        {FormatText("%c", "x"), "%c"},
        {FormatText("%n%d", 4), "%n4"},                       // never writes, takes no argument
        {FormatText("%p %q %d", 9), "%p %q 9"},
        {FormatText("%*d", 5, 1), "%*d"},
        {FormatText("100%", 1), "100%"},                     // a trailing percent sign
        {FormatText("50%-"), "50%-"},
        {FormatText("%5", 1), "%5"},
        {FormatText("%99999999999d", 1), "%99999999999d"},    // absurd widths print as written
        {FormatText("%.5000f", 1.0), "%.5000f"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(TextFormatTest, TextArgumentsNeedNoTerminator) {
    // The view ends after 7 characters, but the literal behind it goes on with " and Italy", so
    // reading up to a terminator would print too much.
    const std::string_view part = std::string_view("Germany and Italy").substr(0, 7);
    EXPECT_EQ(FormatText("<%s>", part), "<Germany>");
    EXPECT_EQ(FormatText("<%.3s>", part), "<Ger>");
    EXPECT_EQ(FormatText("<%10s>", part), "<   Germany>");
}

}  // namespace

/*
 * Checks a game date held both as fields and as running totals, and the text made from it. The
 * calendar has 30-day months and 360-day years, so a year is 8640 hours; days and months count
 * from zero in the fields, and only the text shows day 0 as 1. The date tests need nothing but
 * CGameDate values, while the text tests share a fixture, because the formatters draw on global
 * templates and on month names in g_text that must be in place before a date is formatted.
 */
#include "core/GameDate.h"

#include "core/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

struct Fields {
    int hour, day, month, year;
};

// The expected total is computed from f, not from the date's own getters, so a date whose fields
// are right but whose totals are stale still fails.
void ExpectFields(const CGameDate& date, const Fields& f, const std::string& label) {
    EXPECT_EQ(date.GetHour(), f.hour) << label;
    EXPECT_EQ(date.GetDay(), f.day) << label;
    EXPECT_EQ(date.GetMonth(), f.month) << label;
    EXPECT_EQ(date.GetYear(), f.year) << label;
    // The totals always follow the fields.
    EXPECT_EQ(date.GetTotalHours(), f.hour + 24 * f.day + 720 * f.month + 8640 * f.year) << label;
    // Integer division drops the hours of an unfinished day.
    EXPECT_EQ(date.GetTotalDays(), date.GetTotalHours() / 24) << label;
}

TEST(GameDateTest, ConstructedDatesCarryTheirTotals) {
    // For hour 6 of the first day of September 1939: 1939 * 8640 + 8 * 720 + 6 = 16758726 hours,
    // and 16758726 / 24 = 698280 whole days.
    const struct {
        Fields fields;
        int32_t totalHours;
        int32_t totalDays;
    } kCases[] = {
        {{0, 0, 0, 0}, 0, 0},
        {{0, 0, 0, 1936}, 16727040, 696960},
        {{23, 29, 11, 0}, 8639, 359},
        {{6, 0, 8, 1939}, 16758726, 698280},
        {{13, 14, 5, 1944}, 16800109, 700004},
    };
    for (const auto& c : kCases) {
        const CGameDate date(c.fields.hour, c.fields.day, c.fields.month, c.fields.year);
        EXPECT_EQ(date.GetTotalHours(), c.totalHours) << c.fields.year;
        EXPECT_EQ(date.GetTotalDays(), c.totalDays) << c.fields.year;
    }
}

TEST(GameDateTest, SetFromHoursSplitsAndKeepsTheRange) {
    const struct {
        int64_t hours;
        Fields fields;
    } kCases[] = {
        {0, {0, 0, 0, 0}},
        {8639, {23, 29, 11, 0}},
        {8640, {0, 0, 0, 1}},
        {16727040 + 25, {1, 1, 0, 1936}},
        {-5, {0, 0, 0, 0}},                                 // a negative length is no length
        {int64_t{1} << 40, {23, 29, 11, 65535}},            // beyond the 16-bit year
        {CGameDate::kMaxTotalHours, {23, 29, 11, 65535}},
    };
    for (const auto& c : kCases) {
        // Starting from nonzero fields exposes any field that SetFromHours fails to overwrite,
        // which matters most for the rows expecting zeros.
        CGameDate date(5, 5, 5, 5);
        date.SetFromHours(c.hours);
        ExpectFields(date, c.fields, std::to_string(c.hours));
    }
}

TEST(GameDateTest, ArithmeticRollsOverTheCalendar) {
    // The last hour of the year: one more hour has to carry through day, month and year at once.
    CGameDate date(23, 29, 11, 1938);
    date.AddHours(1);
    ExpectFields(date, {0, 0, 0, 1939}, "new year");
    date.AddDays(30);
    ExpectFields(date, {0, 0, 1, 1939}, "a month of days");

    const CGameDate start(0, 0, 0, 1936);
    // A length uses the same type as a date, so its fields are plain counts: day 2 here means two
    // full days, 53 hours in total.
    const CGameDate length(5, 2, 0, 0);  // 2 days and 5 hours
    const CGameDate later = start + length;
    ExpectFields(start, {0, 0, 0, 1936}, "operator+ leaves its operand");
    ExpectFields(later, {5, 2, 0, 1936}, "operator+");
    ExpectFields(later - start, {5, 2, 0, 0}, "difference");
    // The difference stops at zero instead of going negative.
    ExpectFields(start - later, {0, 0, 0, 0}, "an earlier minus a later date");
    // Add changes the object itself and returns it, unlike operator+, so it works on a copy to
    // leave start intact.
    CGameDate moved = start;
    EXPECT_EQ(&moved.Add(length), &moved);
    ExpectFields(moved, {5, 2, 0, 1936}, "Add");
}

TEST(GameDateTest, ComparesByTotalHoursOnly) {
    const CGameDate a(0, 1, 0, 1936);
    // Hour 24 of day 0 and hour 0 of day 1 both total 16727064 hours.
    const CGameDate b(24, 0, 0, 1936);  // the same hour written another way
    const CGameDate c(1, 1, 0, 1936);
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(b > a);
    EXPECT_TRUE(a >= b);
    EXPECT_TRUE(b >= a);
    EXPECT_TRUE(c > a);
    EXPECT_FALSE(a >= c);
}

TEST(GameDateTest, ClearedDateHasNoDays) {
    CGameDate date(7, 3, 2, 1940);
    date.Clear();
    ExpectFields(date, {0, 0, 0, 0}, "cleared");
    EXPECT_EQ(CGameDate().GetTotalDays(), 0);
}

TEST(GameDateTest, StampBytesFollowTheRecordLayout) {
    const CGameDate date(6, 0, 8, 1939);
    std::array<uint8_t, 16> bytes{};
    // Numbers wider than a byte are stored lowest byte first: year 1939 is 0x0793 and becomes 93
    // 07.
    WriteDateStamp(bytes, 0, date.ToStamp());
    const std::array<uint8_t, 16> expected = {6,    0,    8,    0,  // hour, day, month, reserved
                                              0x93, 0x07, 0,    0,  // year 1939, reserved
                                              0xC6, 0xB7, 0xFF, 0,  // total hours 16758726
                                              0xA8, 0xA7, 0x0A, 0}; // total days 698280
    EXPECT_EQ(bytes, expected);
    const CGameDate back = CGameDate::FromStamp(ReadDateStamp(bytes, 0));
    ExpectFields(back, {6, 0, 8, 1939}, "read back");
}

class DateTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pairs of text key and text. May's short form needs the separate key MAYS, since its
        // first three letters are already the long key; the text "My" differs from "May" so that a
        // test can tell which key was read.
        const char* months[][2] = {{"JANUARY", "January"}, {"MAY", "May"},     {"MAYS", "My"},
                                   {"SEPTEMBER", "September"}, {"SEP", "Sep"}, {"DECEMBER", "December"},
                                   {"DEC", "Dec"}};
        for (const auto& m : months) g_text.Store(m[0], m[1]);
        SetDateTemplate("M D, Y");
        SetTimeTemplate("H:00 M D, Y");
    }
    void TearDown() override {
        // The templates are global and outlive the fixture, so a test's own templates must not
        // carry over into later tests.
        SetDateTemplate("M D, Y");
        SetTimeTemplate("H:00 M D, Y");
    }
};

TEST_F(DateTextTest, TemplatesReplaceTheFourCapitalLetters) {
    using Formatter = size_t (*)(char*, const CGameDate&, size_t);
    // FormatDate and FormatDateShort fill the time template, with long and short month names,
    // while FormatDateTime fills the date template. Lower-case letters pass through unchanged:
    // "hDHdY" at hour 23 of day 1 in year 7 gives h, 2, 23, d, 7.
    const struct {
        const char* dateTemplate;
        const char* timeTemplate;
        Formatter format;
        CGameDate date;
        const char* text;
    } kCases[] = {
        {"M D, Y", "H:00 M D, Y", FormatDate, CGameDate(6, 0, 8, 1939), "6:00 September 1, 1939"},
        {"M D, Y", "H:00 M D, Y", FormatDateShort, CGameDate(6, 0, 8, 1939), "6:00 Sep 1, 1939"},
        {"M D, Y", "H:00 M D, Y", FormatDateTime, CGameDate(6, 0, 8, 1939), "September 1, 1939"},
        {"M D, Y", "H M", FormatDateShort, CGameDate(0, 0, 4, 1940), "0 My"},  // May's short key
        {"M D, Y", "H M", FormatDate, CGameDate(0, 0, 4, 1940), "0 May"},
        {"d.m.y D/M/Y", "", FormatDateTime, CGameDate(0, 29, 11, 1941), "d.m.y 30/December/1941"},
        {"", "hDHdY", FormatDate, CGameDate(23, 1, 0, 7), "h223d7"},
        {"YYYY", "", FormatDateTime, CGameDate(0, 0, 0, 2), "2222"},
    };
    for (const auto& c : kCases) {
        SetDateTemplate(c.dateTemplate);
        SetTimeTemplate(c.timeTemplate);
        char buffer[128];
        const size_t length = c.format(buffer, c.date, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << c.dateTemplate << " / " << c.timeTemplate;
        // The returned length leaves out the terminating zero.
        EXPECT_EQ(length, std::string(c.text).size());
    }
}

TEST_F(DateTextTest, FormattersNeverWritePastTheBuffer) {
    const CGameDate date(6, 0, 8, 1939);  // "6:00 September 1, 1939"
    // The full text has 22 characters, so 23 is the smallest size that holds it with its
    // terminator; 22 loses the last digit, 7 cuts inside the month name, and 1 leaves room for the
    // terminator alone.
    for (size_t size : {0u, 1u, 2u, 7u, 10u, 22u, 23u}) {
        char buffer[32];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        const size_t length = FormatDate(buffer, date, size);
        const std::string full = "6:00 September 1, 1939";
        const size_t kept = size == 0 ? 0 : std::min(size - 1, full.size());
        EXPECT_EQ(length, kept) << size;
        // With size 0 not even a terminator is written, so the buffer can't be read as a string.
        if (size > 0) {
            EXPECT_EQ(std::string(buffer), full.substr(0, kept)) << size;
        }
        // The '#' filler must survive from the given size onward, which shows that the terminator
        // also stays inside the limit.
        for (size_t i = size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i << " of " << size;
    }
    EXPECT_EQ(FormatDateTime(nullptr, date, 40), 0u);
}

TEST_F(DateTextTest, TemplatesFromTheTextTablesAreBoundedAndOptional) {
    // Without the keys the templates stay as they are.
    ASSERT_TRUE(g_text.IsMissing("DATE"));
    ASSERT_TRUE(g_text.IsMissing("TIME"));
    TakeDateTemplatesFromText();
    EXPECT_EQ(g_dateTemplate, "M D, Y");
    EXPECT_EQ(g_timeTemplate, "H:00 M D, Y");

    g_text.Store("DATE", "D.M.Y");
    // A text longer than kMaxDateTemplateLength is cut to that length, not rejected.
    g_text.Store("TIME", std::string(300, 'H').c_str());
    TakeDateTemplatesFromText();
    EXPECT_EQ(g_dateTemplate, "D.M.Y");
    EXPECT_EQ(g_timeTemplate, std::string(kMaxDateTemplateLength, 'H'));
}

}  // namespace

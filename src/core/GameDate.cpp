/*
 * Keeps a date's calendar fields and hour totals in step and turns dates into text for the player.
 * Sums and differences work on the hour total and end in SetFromHours, which splits it into fields
 * and refreshes the totals. The formatters hand one of two shared templates and a set of month
 * keys to FormatThrough, which takes the month's text from g_text. Replacing a template therefore
 * changes the format calls that follow.
 */
#include "core/GameDate.h"

#include "core/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kFullMonthKeys[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                            "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// May's short key is "MAYS": "MAY" is already its full key.
constexpr const char* kShortMonthKeys[12] = {"JAN", "FEB", "MAR", "APR", "MAYS", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// A null text gives an empty template, and with it an empty date. The length search stops at the
// limit, so a longer text is cut there.
std::string BoundedTemplate(const char* text) {
    if (!text) return {};
    return std::string(text, strnlen(text, kMaxDateTemplateLength));
}

// Appends to the buffer while room is left; the buffer always ends with its NUL.
class CBoundedText {
public:
    CBoundedText(char* buffer, size_t size) : m_buffer(buffer), m_size(size) {
        if (m_buffer && m_size > 0) m_buffer[0] = '\0';
    }
    void Append(const char* text) {
        if (!m_buffer || m_size == 0) return;
        // m_length never passes m_size - 1, so this can't wrap and one place stays for the NUL.
        // With size 8 and length 5 the room is 2: "1936" adds "19" and later pieces add nothing.
        const size_t room = m_size - 1 - m_length;
        const size_t n = std::min(room, std::strlen(text));
        std::memcpy(m_buffer + m_length, text, n);
        m_length += n;
        m_buffer[m_length] = '\0';
    }
    void AppendNumber(int value) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", value);
        Append(digits);
    }
    void AppendChar(char c) {
        const char text[2] = {c, '\0'};
        Append(text);
    }
    size_t GetLength() const { return m_length; }

private:
    char* m_buffer;
    size_t m_size;
    size_t m_length = 0;
};

// Inserted text isn't scanned again, so a D in a month's name stays. Hour 5, day 0, month 0, year
// 1936 through "H:00 M D, Y" gives "5:00 ", the text of "JANUARY", then " 1, 1936".
size_t FormatThrough(const std::string& pattern, const char* const* monthKeys, char* buffer,
                     const CGameDate& date, size_t size) {
    CBoundedText out(buffer, size);
    for (const char c : pattern) {
        switch (c) {
            case 'D': out.AppendNumber(date.GetDay() + 1); break;
            case 'H': out.AppendNumber(date.GetHour()); break;
            case 'M': out.Append(g_text.Lookup(monthKeys[date.GetMonth() % 12])); break;
            case 'Y': out.AppendNumber(date.GetYear()); break;
            default: out.AppendChar(c); break;
        }
    }
    return out.GetLength();
}

}  // namespace

// Out-of-range months are clamped here but wrapped in FormatThrough: month 12 gives "DEC" here and
// the January key there.
const char* ShortMonthKey(int month) { return kShortMonthKeys[std::clamp(month, 0, 11)]; }

std::string g_dateTemplate = "M D, Y";
std::string g_timeTemplate = "H:00 M D, Y";

CGameDate::CGameDate(int hour, int day, int month, int year)
    : m_hour(static_cast<uint8_t>(hour)),
      m_day(static_cast<uint8_t>(day)),
      m_month(static_cast<uint8_t>(month)),
      m_year(static_cast<uint16_t>(year)) {
    UpdateTotals();
}

// Call it after changing a field. Nothing is normalised: day 30 of month 0 counts 720 hours, just
// like day 0 of month 1.
void CGameDate::UpdateTotals() {
    m_totalHours = m_hour + kHoursPerDay * m_day + kHoursPerMonth * m_month + kHoursPerYear * m_year;
    m_totalDays = m_totalHours / kHoursPerDay;
}

void CGameDate::SetFromHours(int64_t hours) {
    const int32_t h = static_cast<int32_t>(std::clamp<int64_t>(hours, 0, kMaxTotalHours));
    // Plain remainders suffice because a day's hours divide a month's, and a month's divide a
    // year's. 10000 hours give year 1, month 1 (1360 / 720), day 26 (640 / 24) and hour 16.
    m_year = static_cast<uint16_t>(h / kHoursPerYear);
    m_month = static_cast<uint8_t>(h % kHoursPerYear / kHoursPerMonth);
    m_day = static_cast<uint8_t>(h % kHoursPerMonth / kHoursPerDay);
    m_hour = static_cast<uint8_t>(h % kHoursPerDay);
    UpdateTotals();
}

CGameDate& CGameDate::Add(const CGameDate& duration) {
    AddHours(duration.m_totalHours);
    return *this;
}

CGameDate CGameDate::operator+(const CGameDate& duration) const {
    CGameDate sum = *this;
    return sum.Add(duration);
}

CGameDate CGameDate::operator-(const CGameDate& other) const {
    CGameDate difference;
    difference.SetFromHours(static_cast<int64_t>(m_totalHours) - other.m_totalHours);
    return difference;
}

SDateStamp CGameDate::ToStamp() const {
    SDateStamp stamp;
    stamp.hour = m_hour;
    stamp.day = m_day;
    stamp.month = m_month;
    stamp.year = m_year;
    stamp.totalHours = m_totalHours;
    stamp.totalDays = m_totalDays;
    return stamp;
}

CGameDate CGameDate::FromStamp(const SDateStamp& stamp) {
    CGameDate date;
    date.m_hour = stamp.hour;
    date.m_day = stamp.day;
    date.m_month = stamp.month;
    date.m_year = stamp.year;
    date.m_totalHours = stamp.totalHours;
    date.m_totalDays = stamp.totalDays;
    return date;
}

void SetDateTemplate(const char* text) { g_dateTemplate = BoundedTemplate(text); }

void SetTimeTemplate(const char* text) { g_timeTemplate = BoundedTemplate(text); }

void TakeDateTemplatesFromText() {
    if (!g_text.IsMissing("DATE")) SetDateTemplate(g_text.Lookup("DATE"));
    if (!g_text.IsMissing("TIME")) SetTimeTemplate(g_text.Lookup("TIME"));
}

size_t FormatDate(char* buffer, const CGameDate& date, size_t size) {
    return FormatThrough(g_timeTemplate, kFullMonthKeys, buffer, date, size);
}

std::string FormatDateText(const CGameDate& date, size_t limit) {
    // Filled to the limit first so that the formatter has a buffer to write in, then cut at the
    // NUL so that no padding stays.
    std::string text(limit, '\0');
    if (limit == 0) return text;
    FormatDate(text.data(), date, limit);
    text.resize(strnlen(text.c_str(), limit));
    return text;
}

size_t FormatDateShort(char* buffer, const CGameDate& date, size_t size) {
    return FormatThrough(g_timeTemplate, kShortMonthKeys, buffer, date, size);
}

size_t FormatDateTime(char* buffer, const CGameDate& date, size_t size) {
    return FormatThrough(g_dateTemplate, kFullMonthKeys, buffer, date, size);
}

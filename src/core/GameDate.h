// CGameDate: one point (or one length) of game time in the game's calendar of 24-hour days,
// 30-day months and 12-month years, held both as calendar fields and as running totals so that
// dates order by one integer. Its 16 bytes are the date stamp of every event record; the
// formatters write a date for the player through the localised templates.
#pragma once

#include "events/EventRecords.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class CScriptReader;
class CLSList;

class CGameDate {
public:
    static constexpr int32_t kHoursPerDay = 24;
    static constexpr int32_t kHoursPerMonth = 720;
    static constexpr int32_t kHoursPerYear = 8640;
    // The last hour whose year still fits the 16-bit year field.
    static constexpr int32_t kMaxTotalHours = 65536 * kHoursPerYear - 1;

    // The cleared date: every field 0. It stands for "no date" (an event to run at once).
    CGameDate() = default;
    // Hour, day and month are kept as 8 bits and the year as 16 bits, as the record holds them.
    CGameDate(int hour, int day, int month, int year);

    void Clear() { *this = CGameDate(); }

    int GetHour() const { return m_hour; }
    int GetDay() const { return m_day; }
    int GetMonth() const { return m_month; }
    int GetYear() const { return m_year; }
    int32_t GetTotalHours() const { return m_totalHours; }
    int32_t GetTotalDays() const { return m_totalDays; }

    void UpdateTotals();
    // Splits the hours into the calendar fields. Hours below 0 count as 0 and hours beyond the
    // 16-bit year as kMaxTotalHours, so the fields always describe the totals.
    void SetFromHours(int64_t hours);

    void AddHours(int64_t hours) { SetFromHours(static_cast<int64_t>(m_totalHours) + hours); }
    void AddDays(int64_t days) { AddHours(days * kHoursPerDay); }
    CGameDate& Add(const CGameDate& duration);
    CGameDate operator+(const CGameDate& duration) const;
    // The duration from the other date to this one; 0 when the other date is later.
    CGameDate operator-(const CGameDate& other) const;

    bool operator>=(const CGameDate& other) const { return m_totalHours >= other.m_totalHours; }
    bool operator>(const CGameDate& other) const { return m_totalHours > other.m_totalHours; }

    // The date block of scripts: reads the body after its "{" up to and including the "}",
    // keeping fields not given; writes the four pairs as a new list for the caller.
    int Read(CScriptReader& reader);
    CLSList* ToScript() const;

    // The date stamp of an event record, field for field (totals as held, not recomputed).
    SDateStamp ToStamp() const;
    static CGameDate FromStamp(const SDateStamp& stamp);

private:
    uint8_t m_hour = 0;
    uint8_t m_day = 0;
    uint8_t m_month = 0;
    uint16_t m_year = 0;
    int32_t m_totalHours = 0;
    int32_t m_totalDays = 0;
};

// The game's present date, held by the game clock; a cleared date while no clock exists.
const CGameDate& GetCurrentDate();

// The templates in which D, H, M and Y stand for the day (from 1), the hour, the month's text
// and the year. They are texts of the text tables, so at most kMaxDateTemplateLength characters
// are kept.
constexpr size_t kMaxDateTemplateLength = 255;
extern std::string g_dateTemplate;
extern std::string g_timeTemplate;
void SetDateTemplate(const char* text);
void SetTimeTemplate(const char* text);
// Takes the templates from the text keys "DATE" and "TIME"; a key without a text keeps the
// template in force.
void TakeDateTemplatesFromText();

// Each writes the date into the buffer as a terminated text of at most size - 1 characters
// (cut when longer) and answers the number of characters written. FormatDate and
// FormatDateShort write through the time template (full and short month names), FormatDateTime
// through the date template; callers rely on this pairing.
// The text key of a month's short name (months 0 to 11; others are held to them).
const char* ShortMonthKey(int month);
size_t FormatDate(char* buffer, const CGameDate& date, size_t size);
// FormatDate into a text of at most limit - 1 characters.
std::string FormatDateText(const CGameDate& date, size_t limit);
size_t FormatDateShort(char* buffer, const CGameDate& date, size_t size);
size_t FormatDateTime(char* buffer, const CGameDate& date, size_t size);

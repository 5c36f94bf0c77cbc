// The date block of scenarios and saved games: year, month, day and hour.
#include "core/GameDate.h"

#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "persistence/ScriptReader.h"

#include <cstdint>

namespace {

constexpr const char* kMonthNames[12] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};

int MonthFromText(const char* text) {
    for (int i = 0; i < 12; ++i)
        if (EqualNoCase(kMonthNames[i], text)) return i;
    return -1;
}

// A field beyond its range is held to its last value, as the format says, and reported: a date
// written by the game never holds one.
void ReportOutOfRange(CScriptReader& reader, const CToken& value, int number, int last) {
    if (number < 0 || number > last)
        ReportParsingErrorAtToken("A date field out of range:", value.GetText(), reader.GetStream());
}

}  // namespace

int CGameDate::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const bool number = value.Is(kTokenNumber);
        if (EqualNoCase(key, "year")) {
            // A year the date cannot hold keeps the year it had.
            const int year = number ? ParseScriptInt(value.GetText()) : -1;
            ReportOutOfRange(reader, value, year, UINT16_MAX);
            if (year >= 0 && year <= UINT16_MAX) m_year = static_cast<uint16_t>(year);
            UpdateTotals();
        } else if (EqualNoCase(key, "month")) {
            const int named = MonthFromText(value.GetText());
            // Stored in 8 bits first, so negative numbers end as 11 too.
            const uint8_t month = static_cast<uint8_t>(named >= 0 ? named : ParseScriptInt(value.GetText()));
            if (named < 0) ReportOutOfRange(reader, value, number ? ParseScriptInt(value.GetText()) : -1, 11);
            m_month = month > 11 ? 11 : month;
        } else if (EqualNoCase(key, "day")) {
            if (number) m_day = static_cast<uint8_t>(ParseScriptInt(value.GetText()));
            ReportOutOfRange(reader, value, number ? ParseScriptInt(value.GetText()) : -1, 29);
            if (m_day > 29) m_day = 29;
        } else if (EqualNoCase(key, "hour")) {
            if (number) m_hour = static_cast<uint8_t>(ParseScriptInt(value.GetText()));
            ReportOutOfRange(reader, value, number ? ParseScriptInt(value.GetText()) : -1, 23);
            if (m_hour > 23) m_hour = 23;
        } else {
            reader.Fail("Date : Unexpected field");
        }
    }
    UpdateTotals();
    return 0;
}

CLSList* CGameDate::ToScript() const {
    auto* list = new CLSList;
    list->Add(new CLSymbol(LookupKeywordId("year"), new CLInteger(m_year)));
    list->Add(new CLSymbol(LookupKeywordId("month"),
                           new CLIdentifier(LookupKeywordId(kMonthNames[m_month < 12 ? m_month : 0]))));
    list->Add(new CLSymbol(LookupKeywordId("day"), new CLInteger(m_day)));
    list->Add(new CLSymbol(LookupKeywordId("hour"), new CLInteger(m_hour)));
    return list;
}

/*
 * Fills a country id and a date from one block, passing ReadBlockPairs a handler that reads or
 * skips each nested block so that the outer loop keeps its place.
 */
#include "persistence/BlockPairs.h"

#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Utilities.h"
#include "country/CountryTagTable.h"

void ReadCountryDatePair(CScriptReader& reader, int& country, CGameDate& date) {
    ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        if (EqualNoCase(key, "country"))
            country = CountryIdFromTag(value.GetText());
        else if (EqualNoCase(key, "date") && value.Is(kTokenOpenBrace))
            date.Read(reader);
        else if (value.Is(kTokenOpenBrace))
            reader.SkipBlock();
    });
}

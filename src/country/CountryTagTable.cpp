#include "country/CountryTagTable.h"

#include "core/Text.h"
#include "core/Utilities.h"

CCountryTagRecord g_countryTagTable[kCountryTagRecords];

const char* CountryTagFromId(int countryId) {
    for (int i = 0; i < kCountryCount; ++i)
        if (g_countryTagTable[i].id == countryId && g_countryTagTable[i].tag[0]) return g_countryTagTable[i].tag;
    return "MIN";
}

void LoadCountryTable() {}

const char* CountryNameFromId(int countryId) { return g_text.Lookup(CountryTagFromId(countryId)); }

int CountryIdFromTag(const char* tag) {
    if (!tag || !*tag) return 0;
    for (const CCountryTagRecord& record : g_countryTagTable)
        if (record.tag[0] && EqualNoCase(record.tag, tag)) return record.id;
    return 0;
}

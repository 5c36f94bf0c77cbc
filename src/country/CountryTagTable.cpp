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

uint32_t MapModeColor(int countryId) {
    static constexpr uint32_t kColours[] = {
        0x808080, 0x3050C0, 0x2020D0, 0xC04020, 0x40A040, 0x20A0C0, 0xA040A0, 0x40C0C0,
        0xC0C040, 0x6060A0, 0x306030, 0x2080E0, 0x808020, 0xB08060, 0x5030A0, 0x90C0F0,
    };
    int colourIndex = 0;
    for (int i = 0; i < kCountryCount; ++i)
        if (g_countryTagTable[i].id == countryId && g_countryTagTable[i].tag[0]) {
            colourIndex = g_countryTagTable[i].colourIndex;
            break;
        }
    const size_t count = sizeof kColours / sizeof kColours[0];
    const size_t slot = static_cast<size_t>(colourIndex < 0 ? -(colourIndex + 1) : colourIndex) % count;
    return (static_cast<uint32_t>(countryId) & 0xFF000000u) | kColours[slot];
}

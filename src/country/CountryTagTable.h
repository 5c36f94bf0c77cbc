// The country tag table read from "db\country.csv": tag and id of every country.
#pragma once

#include <cstdint>

constexpr int kCountryTagRecords = 448;
constexpr int kCountryCount = 444;

struct CCountryTagRecord {
    char tag[256] = {};
    int32_t id = 0;
    int32_t colourIndex = 0;
    char randomNamesTag[256] = {};  // the country whose random leader names it uses
};

extern CCountryTagRecord g_countryTagTable[kCountryTagRecords];

// Reads "db\country.csv" into the table once at start-up. The countries subsystem fills it in;
// until then the table stays empty and every id reads as "MIN".
void LoadCountryTable();

// The tag of the first of the first 444 records whose id is the country id; "MIN" when none.
const char* CountryTagFromId(int countryId);
// The localised name of a country: the text whose key is its tag ("MIN" when it has none).
const char* CountryNameFromId(int countryId);
// The id of a tag, any case; 0 when unknown.
int CountryIdFromTag(const char* tag);
// The country's map colour, red in the low byte, then green, then blue (the top byte is the
// id's), chosen by the colour index of its tag record. Until the countries subsystem brings its
// colour table, a small table of distinct colours stands in, used round by index.
uint32_t MapModeColor(int countryId);

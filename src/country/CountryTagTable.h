// The country tag table: the 444 fixed (tag, id) pairs, and three display attributes per country
// id read from "db\country.csv" at start-up (map colour, leader name country, counter country).
#pragma once

#include <array>
#include <cstdint>

constexpr int kCountryCount = 444;
// The ids with a rule of their own.
constexpr int kCountryAliens = 163;  // "ALI", passed over with 0 and 443
constexpr int kCountryMin = 164;     // "MIN", the fallback tag

struct CCountryTagRecord {
    char tag[256] = {};
    int32_t id = 0;
    // These three belong to the country whose id is the record's index, whatever tag stands in
    // the record: they are addressed by country id.
    int32_t colour = 0;             // map colour index 0 to 22
    int32_t leaderNameCountry = 0;  // the country whose random leader names it uses
    int32_t counterCountry = 0;     // the country whose unit counter pictures it shows
};

// Record 0 "---", record 1 "MIN" (164), records 2..164 the ids 1..163, records 165..442 the
// ids 165..442, record 443 "REB": every tag and every id once.
extern std::array<CCountryTagRecord, kCountryCount> g_countryTagTable;

// Reads "db\country.csv" into the attributes once at start-up.
void LoadCountryTable();

// The tag of the first record whose id is the country id; "MIN" when none.
const char* CountryTagFromId(int countryId);
// The localised name of a country: the text whose key is its tag ("MIN" when it has none).
const char* CountryNameFromId(int countryId);
// The id of a tag, any case; 0 when unknown.
int CountryIdFromTag(const char* tag);
// The colour index of a colour name, any case; 18 for any other text.
int ColorIndexFromName(const char* name);

// The attributes of a country id; 0 for ids outside 0..443.
int GetCountryColourIndex(int countryId);
int GetLeaderNameCountry(int countryId);
int GetCounterCountry(int countryId);

// The country's map colour by its colour index: red in the low byte, then green, then blue.
uint32_t MapModeColor(int countryId);

/*
 * Converts between country tags and ids and keeps the display attributes read from the country
 * file. The table of tags is fixed at compile time, so tag lookups work before LoadCountryTable
 * has run, while the attributes stay 0 until then. One array is addressed in two ways: tags are
 * found by searching the id field, attributes by using the id as the index. Loading joins the two,
 * turning a row's tag into an id and filling the record at that index. MapModeColor then turns the
 * stored colour index into a packed colour.
 */
#include "country/CountryTagTable.h"

#include "core/Diagnostics.h"
#include "core/ExcelParse.h"
#include "core/Text.h"
#include "core/Utilities.h"

#include <iterator>

namespace {

// Tags of the ids 0 to 164; the ids above follow a pattern (see TagOfId).
constexpr const char* kNamedTags[] = {
    "---", "ENG", "FRA", "GER", "HOL", "POR", "ITA", "SOV", "SPA", "SWE", "TUR", "JAP", "CHI", "POL", "NOR",
    "BEL", "DEN", "SCH", "CUB", "GRE", "BUL", "YUG", "HUN", "ROM", "AUS", "CZE", "IRE", "EST", "LAT", "LIT",
    "FIN", "PER", "AFG", "BRA", "ARG", "MEX", "COL", "VEN", "PRU", "ECU", "URU", "PAR", "BOL", "CHL", "NZL",
    "CAN", "AST", "VIC", "MAN", "USA", "ETH", "IND", "SPR", "CHC", "KOR", "INO", "CRO", "SLO", "ALB", "SIA",
    "SAU", "MON", "GUA", "COS", "NIC", "DOM", "PHI", "BHU", "BRU", "EGY", "SAL", "HAI", "HON", "ICL", "IRQ",
    "JOR", "LEB", "LIB", "LUX", "MTN", "NEP", "OMN", "PAN", "SAR", "SER", "SIK", "SAF", "SYR", "TAN", "TIB",
    "YEM", "ALG", "ARM", "AZB", "BUR", "BLR", "GEO", "IDC", "KAZ", "KYG", "LBY", "MLY", "MOR", "PAL", "RUS",
    "SIB", "SLV", "TAJ", "TUN", "TRK", "UKR", "UZB", "ANG", "ARA", "BEN", "BOS", "CAL", "CAM", "CGX", "CMB",
    "CON", "CSA", "CSX", "CXB", "CYN", "CYP", "DDR", "DFR", "EAF", "EQA", "EUS", "FLA", "GAB", "GLD", "GUI",
    "GUY", "ISR", "KUR", "LAO", "MAD", "MAL", "MEN", "MOZ", "NAM", "NIG", "OTT", "PAK", "PRI", "PRK", "QUE",
    "RHO", "RSI", "SCA", "SCO", "SIE", "SOM", "SUD", "TEX", "TRA", "VIE", "WLL", "ALS", "AXI", "ALI", "MIN",
};
// The position in the list is the id, so a missing or extra tag would shift those after it. This
// catches a wrong count, but not two tags swapped.
static_assert(sizeof kNamedTags / sizeof kNamedTags[0] == 165);

// Entry 0 is id 425 and entry 17 is id 442, so the order must not change.
constexpr const char* kLastTags[] = {"USN", "UAU", "UCH", "UBO", "UTC", "UGS", "UCS", "UIC", "UPR",
                                     "UER", "UTO", "UIR", "UTL", "UPS", "UES", "URO", "UAP", "UPE"};

constexpr void SetTag(CCountryTagRecord& record, const char* tag, int id) {
    // Copies three letters only; the terminator is the zero already in the record, which is why
    // the callers' char arrays need none.
    for (int i = 0; i < 3; ++i) record.tag[i] = tag[i];
    record.id = id;
}

// Ids 165..264 are "U00".."U99", 265..424 "UA0".."UP9", 425..442 the named list, 443 "REB".
constexpr void SetTagOfId(CCountryTagRecord& record, int id) {
    if (id <= 164) {
        SetTag(record, kNamedTags[id], id);
    } else if (id <= 264) {
        // Id 187 gives 22, hence "U22".
        const char tag[] = {'U', static_cast<char>('0' + (id - 165) / 10),
                            static_cast<char>('0' + (id - 165) % 10)};
        SetTag(record, tag, id);
    } else if (id <= 424) {
        // Tens pick the letter and units the digit: id 300 gives 35, hence "UD5".
        const char tag[] = {'U', static_cast<char>('A' + (id - 265) / 10),
                            static_cast<char>('0' + (id - 265) % 10)};
        SetTag(record, tag, id);
    } else if (id <= 442) {
        SetTag(record, kLastTags[id - 425], id);
    } else {
        SetTag(record, "REB", id);
    }
}

constexpr std::array<CCountryTagRecord, kCountryCount> BuildTagTable() {
    std::array<CCountryTagRecord, kCountryCount> table{};
    SetTagOfId(table[0], 0);
    // Putting id 164 in record 1 pushes ids 1 to 163 up by one, so id 2, "FRA", stands in record
    // 3. From 165 on, index and id agree again.
    SetTagOfId(table[1], kCountryMin);
    for (int id = 1; id <= 163; ++id) SetTagOfId(table[static_cast<size_t>(id + 1)], id);
    for (int id = 165; id <= 443; ++id) SetTagOfId(table[static_cast<size_t>(id)], id);
    return table;
}

// The position is the stored colour index, and kColours in MapModeColor must keep the same order:
// "Blue" is 12 in both.
constexpr const char* kColourNames[] = {
    "Black",       "Green",    "Orange",   "LightBlue",   "LightGray",  "LightBrown",
    "DarkYellow",  "Yellow",   "DarkGray", "LightYellow", "Gray",       "DarkGreen",
    "Blue",        "LightRed", "White",    "DarkBrown",   "Red",        "LightGreen",
    "LightOrange", "Brown",    "DarkBlue", "DarkRed",     "DarkOrange",
};
// Also the index of "LightOrange", so an unknown name looks the same on the map.
constexpr int kUnknownColour = 18;

bool ValidId(int countryId) {
    return countryId >= 0 && countryId < kCountryCount;
}

// A tag cell of the table: its id, or 0 with the table's report.
int ReadTagCell(CExcelParse& table) {
    char cell[256];
    table.ReadCell(cell);
    const int id = CountryIdFromTag(cell);
    // The tag "---" has id 0 too, so it is reported just like an unknown tag.
    if (id == 0) ShowCriticalError("%s", "Error in DB");
    return id;
}

}  // namespace

// Built by the compiler: in place before any start-up code runs.
constinit std::array<CCountryTagRecord, kCountryCount> g_countryTagTable = BuildTagTable();

// Searches rather than indexes, because record and id differ for 1 to 164. The pointer leads into
// the global table or to a literal, so the caller must not free it.
const char* CountryTagFromId(int countryId) {
    for (const CCountryTagRecord& record : g_countryTagTable)
        if (record.id == countryId) return record.tag;
    return "MIN";
}

const char* CountryNameFromId(int countryId) {
    return g_text.Lookup(CountryTagFromId(countryId));
}

int CountryIdFromTag(const char* tag) {
    if (!tag) return 0;
    for (const CCountryTagRecord& record : g_countryTagTable)
        if (EqualNoCase(record.tag, tag)) return record.id;
    return 0;
}

int ColorIndexFromName(const char* name) {
    if (!name) return kUnknownColour;
    for (int i = 0; i < static_cast<int>(sizeof kColourNames / sizeof kColourNames[0]); ++i)
        if (EqualNoCase(kColourNames[i], name)) return i;
    return kUnknownColour;
}

int GetCountryColourIndex(int countryId) {
    // Reads the record by index, whatever tag stands in it.
    return ValidId(countryId) ? g_countryTagTable[countryId].colour : 0;
}
int GetLeaderNameCountry(int countryId) {
    return ValidId(countryId) ? g_countryTagTable[countryId].leaderNameCountry : 0;
}
int GetCounterCountry(int countryId) {
    return ValidId(countryId) ? g_countryTagTable[countryId].counterCountry : 0;
}

void LoadCountryTable() {
    CExcelParse table("db\\country.csv");
    // Without the file the attributes all stay 0.
    if (!table.IsOpen()) return;
    table.SkipLines(1);
    char cell[256];
    // A table without its "END" row ends with the file.
    while (table.ReadCell(cell) || cell[0]) {
        if (EqualNoCase(cell, "END")) break;
        int a = CountryIdFromTag(cell);
        if (a == 0) ShowCriticalError("%s", "Error in DB");
        // Indexed by id, not by the record holding the tag: the row "ENG" fills record 1, whose
        // own tag is "MIN".
        CCountryTagRecord& record = g_countryTagTable[a];
        char colour[256];
        table.ReadCell(colour);
        record.colour = ColorIndexFromName(colour);
        record.leaderNameCountry = ReadTagCell(table);
        record.counterCountry = ReadTagCell(table);
        // Skips extra columns only when the third cell did not end the line; skipping regardless
        // would swallow the next country's row.
        if (table.GetLastCellEnd() != CExcelParse::ECellEnd::LineEnd && !table.SkipLines(1)) break;
        if (table.GetLastCellEnd() == CExcelParse::ECellEnd::EndOfFile) break;
    }
}

uint32_t MapModeColor(int countryId) {
    struct SRgbBytes {
        uint8_t r, g, b;
    };
    // By colour index; "LightYellow" shows as "Yellow".
    static constexpr SRgbBytes kColours[] = {
        {0, 0, 0},       {64, 255, 64},   {192, 160, 0},   {96, 192, 255},  {212, 212, 212}, {255, 192, 128},
        {96, 96, 0},     {255, 255, 0},   {160, 160, 160}, {255, 255, 0},   {192, 192, 192}, {0, 140, 0},
        {0, 0, 255},     {255, 128, 128}, {255, 255, 255}, {128, 64, 32},   {255, 0, 0},     {128, 255, 96},
        {255, 192, 0},   {160, 128, 64},  {0, 0, 128},     {128, 0, 0},     {255, 160, 0},
    };
    constexpr SRgbBytes kOther = {255, 192, 96};
    const int index = GetCountryColourIndex(countryId);
    // A country id out of range has already become index 0, black. kOther needs an index outside 0
    // to 22, which ColorIndexFromName does not return.
    const SRgbBytes c = index >= 0 && index < static_cast<int>(std::size(kColours)) ? kColours[index] : kOther;
    // LightBlue, 96, 192, 255, packs to 0xFFC060.
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16;
}

// Unit and division names: per-country name lists read at start-up from the "db" name files;
// a new unit or division takes the first name its country does not use, else a numbered ordinal
// name. Nothing here is random and only replicated state is read, so every peer names alike.
#include "core/ExcelParse.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "shell/Settings.h"

#include <array>
#include <cstring>

// Fills per-country lists from the name files and hands out names from them that the country does
// not use yet. LoadUnitNames turns each row's tag into the country id that indexes these arrays.
// MakeUnitName reads the division lists and NameUnit the army, navy and air lists, both in file
// order, and both fall back on FirstFreeOrdinal when the list yields nothing. A name counts as
// used only once an object of the country bears it: MakeUnitName reserves nothing, so asking twice
// before the first answer is stored gives the same name.
std::vector<std::string> g_armyNames[444];
std::vector<std::string> g_navyNames[444];
std::vector<std::string> g_airNames[444];
std::vector<std::string> g_divisionNames[444][kDivisionTypeCount];

namespace {

constexpr size_t kMaxNameLength = 255;
constexpr size_t kNameCellSize = 1024;

struct SDivisionCode {
    const char* code;
    int type;
};

// Read in both directions, so order matters: "Tac" and "Esc F" both load as type 15, but the
// reverse lookup takes the first entry, and generated names say "Tac". Type 27 has no entry; its
// rows must give the number.
constexpr SDivisionCode kDivisionCodes[] = {
    {"Inf", 0},  {"Cav", 1},   {"Mot", 2},  {"Mec", 3},  {"L Arm", 4}, {"Arm", 5},  {"Par", 6},  {"Mar", 7},
    {"Mtn", 8},  {"Gar", 9},   {"HQ", 10},  {"Mil", 11}, {"Fig", 12},  {"Int F", 13}, {"Str", 14}, {"Tac", 15},
    {"Esc F", 15}, {"Nav", 16}, {"CAS", 17}, {"Trp", 18}, {"V1", 19},   {"V2", 20},  {"BB", 21},  {"CL", 22},
    {"CA", 23},  {"BC", 24},   {"DD", 25},  {"CV", 26},  {"SS", 28},   {"NS", 29},  {"TP", 30},
};

// The Windows-1252 bytes a division name keeps besides letters and digits.
constexpr unsigned char kKeptBytes[] = {
    32,  33,  39,  40,  41,  45,  46,  47,  96,  145, 146, 154, 180, 196, 197, 200, 201, 213, 214, 216, 220, 223,
    224, 225, 227, 228, 229, 230, 231, 232, 233, 235, 237, 241, 243, 245, 246, 248, 249, 250, 252,
};

bool IsKeptByte(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    for (unsigned char kept : kKeptBytes)
        if (kept == c) return true;
    return false;
}

// Lengths are in bytes. FirstFreeOrdinal cuts before it compares, so the text tested is the text
// used.
std::string Cut(std::string text) {
    if (text.size() > kMaxNameLength) text.resize(kMaxNameLength);
    return text;
}

const char* Text(const char* key) { return g_text.Lookup(key); }

// One row of cells; false at the end of the table (the end of the file or an "EOF" row).
bool ReadRow(CExcelParse& table, std::vector<std::string>& cells) {
    cells.clear();
    char cell[kNameCellSize];
    for (;;) {
        const bool ended = table.ReadCell(cell);
        const CExcelParse::ECellEnd end = table.GetLastCellEnd();
        // Only an end of file with nothing read ends the table here. A last line without a line
        // break still returns its cells, and a blank line gives one empty cell, so cells[0] exists
        // below.
        if (!ended && end == CExcelParse::ECellEnd::EndOfFile && cells.empty() && cell[0] == '\0') return false;
        cells.emplace_back(cell);
        if (end != CExcelParse::ECellEnd::Separator) break;
    }
    return !(cells[0] == "EOF");
}

bool IsComment(const std::vector<std::string>& cells) { return !cells.empty() && !cells[0].empty() && cells[0][0] == '#'; }

// The code table is tried first, ignoring case, then the cell is read as a number, so "27" gives
// type 27. The answer -1 makes the loader skip the row.
int DivisionTypeFromCode(const std::string& code) {
    for (const SDivisionCode& entry : kDivisionCodes)
        if (EqualNoCase(entry.code, code.c_str())) return entry.type;
    const int number = ParseIntLikeAtoi(code.c_str());
    return number >= 0 && number < kDivisionTypeCount ? number : -1;
}

void LoadNameFile(const char* path, std::vector<std::string> (&lists)[444], bool skipEmptyTag) {
    CExcelParse table(path);
    if (!table.IsOpen()) return;
    std::vector<std::string> cells;
    // The row cap ends the loop even if ReadRow never reports the end of the table.
    for (int rows = table.CountLines() + 1; rows > 0 && ReadRow(table, cells); --rows) {
        if (IsComment(cells) || cells.size() < 2) continue;
        if (skipEmptyTag && cells[0].empty()) continue;
        lists[CountryIdFromTag(cells[0].c_str())].push_back(Cut(cells[1]));
    }
}

void LoadDivisionNames(const char* path) {
    CExcelParse table(path);
    if (!table.IsOpen()) return;
    const bool cyrillic = g_settings && g_settings->GetCyrillicFlag();
    std::vector<std::string> cells;
    for (int rows = table.CountLines() + 1; rows > 0 && ReadRow(table, cells); --rows) {
        // The columns are tag, division type and name; a row with fewer is skipped.
        if (IsComment(cells) || cells.size() < 3) continue;
        const int type = DivisionTypeFromCode(cells[1]);
        if (type < 0) continue;
        std::string name;
        // Bytes outside the kept set are dropped without a replacement: "A#B" becomes "AB". The
        // Cyrillic setting keeps every byte, since its letters use values the set lacks, such as
        // 192.
        for (char c : cells[2])
            if (cyrillic || IsKeptByte(static_cast<unsigned char>(c))) name.push_back(c);
        g_divisionNames[CountryIdFromTag(cells[0].c_str())][type].push_back(Cut(name));
    }
}

template <class F>
bool AnyName(const CVQCountry& country, F&& matches) {
    // A node marked removed can still be linked in the list, so it is passed over and its unit's
    // names are free again.
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->value;
        if (node->removed || !unit) continue;
        if (matches(unit->GetName())) return true;
        for (const auto& division : unit->m_divisions)
            if (matches(division->GetName())) return true;
    }
    for (const auto& division : country.divisions)
        if (matches(division->GetName())) return true;
    // Names of items in development count too, so a new name does not collide with one already
    // given there.
    for (const auto& item : country.developments)
        if (matches(item->GetName())) return true;
    return false;
}

// The first of the candidates made for n = 1, 2, ... that the country does not use.
template <class Make>
std::string FirstFreeOrdinal(const CVQCountry* country, Make&& make) {
    // Counting restarts at 1 each time, so gaps are refilled: with the first and third in use, the
    // second is returned. The number leads the text, so candidates stay distinct after the cut and
    // the loop ends.
    for (int n = 1;; ++n) {
        std::string candidate = Cut(make(n));
        if (!CVQUnitServer::IsUnitNameUsed(country, candidate.c_str())) return candidate;
    }
}

// The code of a division type in the name files, which generated names use.
std::string DivisionTypeCode(int type) {
    for (const SDivisionCode& entry : kDivisionCodes)
        if (entry.type == type) return entry.code;
    return std::to_string(type);
}

}  // namespace

std::string FormatOrdinal(int n) {
    static constexpr const char* kSuffixes[10] = {"0TH", "1ST", "2ND", "3RD", "4TH",
                                                  "5TH", "6TH", "7TH", "8TH", "9TH"};
    // 11, 12 and 13 take the TH keys in every hundred: 111 looks up "1TH", while 121 looks up
    // "1ST". n must not be negative, as n % 10 indexes the table.
    const int lastTwo = n % 100;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? (lastTwo == 11 ? "1TH" : lastTwo == 12 ? "2TH" : "3TH")
                                                           : kSuffixes[n % 10];
    return std::to_string(n) + Text(suffix) + " ";
}

// Case is ignored. A missing country or name answers false, the same as a free name.
bool CVQUnitServer::IsUnitNameUsed(const CVQCountry* country, const char* name) {
    if (!country || !name) return false;
    return AnyName(*country, [&](const char* used) { return used && EqualNoCase(used, name); });
}

std::string CVQUnitServer::MakeUnitName(const CVQCountry* country, int type) {
    if (!country || type < 0 || type >= kDivisionTypeCount) return std::string();
    for (const std::string& name : g_divisionNames[country->GetIndex()][type])
        if (!IsUnitNameUsed(country, name.c_str())) return name;
    // With n = 1 and type 0 the result is "1", the suffix text, " Inf. " and the word for
    // division.
    const std::string word = Text(type == 28 || type == 29 ? "FLOTILLA" : "DIVISION");
    const std::string shortName = DivisionTypeCode(type);
    return FirstFreeOrdinal(country, [&](int n) { return FormatOrdinal(n) + shortName + ". " + word; });
}

void CVQUnitServer::NameUnit(CVQUnit* unit) {
    CVQCountry* country = unit ? GetCountry(unit->m_owner) : nullptr;
    if (!country) return;
    const int id = country->GetIndex();
    const std::vector<std::string>& list = unit->IsFleet() ? g_navyNames[id] : unit->IsAir() ? g_airNames[id] : g_armyNames[id];
    std::string name;
    for (const std::string& candidate : list) {
        if (!IsUnitNameUsed(country, candidate.c_str())) {
            name = candidate;
            break;
        }
    }
    // Reached when the list is empty or used up, and also when the entry picked was itself blank.
    if (name.empty()) {
        // Six divisions make a fleet or an army, five still a squadron or a corps; air units have
        // one word for any size.
        const int divisions = unit->GetDivisionCount();
        const char* key = unit->IsFleet() ? (divisions > 5 ? "UNITNAMEFLEET" : "UNITNAMESQUADRON")
                          : unit->IsAir() ? "UNITNAMEAIRFLEET"
                                          : (divisions > 5 ? "UNITNAMEARMY" : "UNITNAMECORPS");
        const std::string word = Text(key);
        name = FirstFreeOrdinal(country, [&](int n) { return FormatOrdinal(n) + word; });
    }
    // Each peer names its own copy: run here only, nothing is sent.
    auto rename = std::make_unique<CVQRecordEvent>(_CVQEVT_RENAME_OBJECT_, country->GetID());
    rename->SetID(Rec::kRenameObject, unit->GetID()).SetText(Rec::kRenameText, Rec::kRenameTextField, name);
    CVQEvent::ProcessNow(std::move(rename));
}

// Clearing first keeps a second load from appending every name again.
void LoadUnitNames() {
    FreeUnitNames();
    // Only the army file drops rows with an empty tag; the others pass it to the tag lookup.
    LoadNameFile("db\\armynames.csv", g_armyNames, true);
    LoadNameFile("db\\navynames.csv", g_navyNames, false);
    LoadNameFile("db\\airnames.csv", g_airNames, false);
    LoadDivisionNames("db\\unitnames.csv");
}

void FreeUnitNames() {
    for (int c = 0; c < 444; ++c) {
        g_armyNames[c].clear();
        g_navyNames[c].clear();
        g_airNames[c].clear();
        for (auto& list : g_divisionNames[c]) list.clear();
    }
}

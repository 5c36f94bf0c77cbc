// The pools of leaders, ministers and tech teams that are in no country's service yet: read
// from the per-country tables, handed to the countries and taken back from them.
#include "rules/Global.h"

#include "core/Diagnostics.h"
#include "core/ExcelParse.h"
#include "core/ModFolder.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/politics/Minister.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "platform/MessageBox.h"
#include "rules/Personality.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A longer name is dropped whole by PictureCell instead of being cut, so this limit decides
// whether a picture is used, not how much of its name survives.
constexpr size_t kMaxPictureName = 63;

// The research type of a keyword; kResearchTypeCount for any other text.
// The research type a table cell names; kResearchTypeNone for any other word.
int ResearchTypeOfWord(const char* text) {
    return ResearchTypeFromKeyword(LookupKeywordId(text));
}

// Years below 100 count from 1900 and larger ones pass unchanged: 36 becomes 1936, and 1936 stays
// 1936. A cell that reads as 0 therefore gives 1900, not a missing year.
int TableYear(int year) {
    return year < 100 ? year + 1900 : year;
}

// Compares in lower case letter by letter, then by length, so a name sorts before a longer one
// that starts with it. Names that differ in case alone fall back to the plain comparison,
// "GER.csv" before "ger.csv", because std::sort leaves the order of equal elements open.
bool LessNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The ".csv" files of a table folder, in an order that does not depend on the letter case of
// their names (every peer must build the same pools). With a mod folder only its tables count.
std::vector<std::string> ListTableFiles(const char* folder) {
    const std::string base = g_modFolder.empty() ? std::string(folder) : g_modFolder + "\\" + folder;
    std::vector<std::string> names;
    for (const SDataFolderEntry& entry : ListDataFolder(base)) {
        // The length test has to come first: the suffix is taken at size() - 4, which would wrap
        // around for a shorter name.
        if (entry.isFolder || entry.name.size() < 4) continue;
        if (!EqualNoCase(entry.name.c_str() + entry.name.size() - 4, ".csv")) continue;
        names.push_back(entry.name);
    }
    // The sorted order decides which file is read first, and so which row creates the object when
    // an id occurs twice. Later rows with that id work on the object already there.
    std::sort(names.begin(), names.end(), LessNoCase);
    for (std::string& name : names) name = base + "\\" + name;
    return names;
}

// The table reader of one pool file: cells one after another, a row ending at its line end.
class CPoolTable {
public:
    explicit CPoolTable(const std::string& path) : m_table(path.c_str()) {
        // One line is taken off for the header, which the readers consume themselves before their
        // row loop. A file that did not open has no rows.
        m_rows = m_table.IsOpen() ? m_table.CountLines() - 1 : 0;
    }
    bool IsOpen() const { return m_table.IsOpen(); }
    int GetRowCount() const { return m_rows; }
    // The next cell of the row; empty once the row has ended.
    std::string Cell() {
        // A short row answers with empty cells. Reading on would take the missing cells from the
        // next row and shift everything after them, so callers may ask for a fixed number of cells
        // whatever the row holds.
        if (m_rowEnded) return {};
        char cell[256];
        m_table.ReadCell(cell);
        m_rowEnded = m_table.GetLastCellEnd() != CExcelParse::ECellEnd::Separator;
        return cell;
    }
    int IntCell() { return ParseIntLikeAtoi(Cell().c_str()); }
    float FloatCell() { return static_cast<float>(std::strtod(Cell().c_str(), nullptr)); }
    // Skips what is left of the row and starts the next one.
    void EndRow() {
        // Once the last cell of a row is read, the file already stands at the next row, and
        // skipping a line would lose it. The row loops call this in their step expression, so a
        // continue in the body still moves on by exactly one row.
        if (!m_rowEnded) m_table.SkipLines(1);
        m_rowEnded = false;
    }

private:
    CExcelParse m_table;
    int m_rows = 0;
    // Set when the last cell read was followed by something other than a separator. It tells Cell
    // to stop reading and EndRow that the line is already used up.
    bool m_rowEnded = false;
};

// 63 characters pass, 64 give an empty string.
std::string PictureCell(const std::string& cell) {
    return cell.size() <= kMaxPictureName ? cell : std::string();
}

// Gives 0 when the country has no creation info.
int RegularIdOf(int countryId) {
    const CVQCountryCreationInfo* info = GetCountryCreationInfo(countryId);
    return info ? info->regular_id : 0;
}

// Walks the unit lists of all country slots, not just the leader's own country, and compares by
// pointer. That makes it costly, so GiveLeadersToCountry asks it only after the plain country
// tests have passed.
bool CommandsUnit(const CVQLeader* leader) {
    for (int c = 0; c < kCountryCount; ++c) {
        const CVQCountry* country = GetCountry(c);
        if (!country) continue;
        for (auto it = country->GetUnitList().Begin(); it.IsValid();)
            if (it.Next().Get()->m_leader == leader) return true;
    }
    return false;
}

// The cast turns an object of another class into null, which the readers take to mean that the
// object is still to be created.
template <class T>
T* FindDynamic(uint16_t type, int id) {
    return dynamic_cast<T*>(LookupDynamicObject(CVQID(type, id)));
}

// Moves an object to another country by event: the present owner is the addressee and the receiver
// is the value. Types other than _CVQEVT_GIVE_TEAM_ go out as a leader event, so a further type
// would need its own branch.
void ProcessGiveEvent(uint16_t type, int owner, const CVQID& object, int receiver) {
    CVQIdentityEventData record;
    record.header.type = type;
    record.header.addressee = CVQID(kIdTypeCountry, owner);
    record.object = object;
    record.value = receiver;
    if (type == _CVQEVT_GIVE_TEAM_)
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQGiveTeamEvent>(record));
    else
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQGiveLeaderEvent>(record));
}

// The position is the index of the matching title, "Chief of Navy" giving 8, so the order of
// kNames is the numbering itself.
int MinisterPositionFromName(const std::string& text) {
    static constexpr const char* kNames[] = {"Head of State",        "Head of Government",
                                             "Foreign Minister",     "Minister of Armament",
                                             "Minister of Security", "Head of Military Intelligence",
                                             "Chief of Staff",       "Chief of Army",
                                             "Chief of Navy",        "Chief of Air Force"};
    for (int i = 0; i < 10; ++i)
        if (EqualNoCase(kNames[i], text.c_str())) return i;
    // A second spelling of position 9. It stands apart from the array because its index there
    // would be 10, the value for no position.
    if (EqualNoCase("Chief of Air", text.c_str())) return 9;
    return 10;
}

// -1 for a text that names no loyalty.
int LoyaltyFromName(const std::string& text) {
    // Names can share a level: "Undying" counts as 4 like "Very High", and "NA" as 0 like "Very
    // Low".
    static constexpr struct {
        const char* name;
        int loyalty;
    } kLoyalties[] = {{"Very Low", 0},  {"Low", 1},     {"Medium", 2}, {"High", 3},
                      {"Very High", 4}, {"Undying", 4}, {"NA", 0}};
    for (const auto& entry : kLoyalties)
        if (EqualNoCase(entry.name, text.c_str())) return entry.loyalty;
    return -1;
}

// The cabinet code of a section header; -1 for a text that names none.
int CabinetFromHeader(const std::string& text) {
    // Only the first nine characters are compared, and letter case counts, so "A Cabinet - Start"
    // gives 1. The section names below must match as a whole, in any case.
    if (text.compare(0, 9, "A Cabinet") == 0) return 1;
    if (text.compare(0, 9, "B Cabinet") == 0) return 2;
    static constexpr struct {
        const char* name;
        int code;
    } kSections[] = {{"Shadow Fascist Cabinet", 3},
                     {"Shadow Communist Cabinet", 4},
                     {"Shadow CE Cabinet", 5},
                     {"Shadow RS Cabinet", 6},
                     {"Shadow LC Cabinet", 7},
                     {"Shadow Democratic Cabinet", 7},
                     {"Replacements", 8}};
    for (const auto& entry : kSections)
        if (EqualNoCase(entry.name, text.c_str())) return entry.code;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tech teams

void CVQGlobal::LoadAllTechTeams() {
    // The filter -1 takes the files of all countries and treats a known id as a repeat within the
    // tables, not as a transfer.
    for (const std::string& path : ListTableFiles("db\\tech\\teams")) ReadTechTeamFile(path.c_str(), -1);
}

// With a country id as filter, files of other tags are left after their first line. A team of the
// matching files that already exists is handed over to the country instead of being created.
void CVQGlobal::LoadTechTeamsForTag(int countryId) {
    for (const std::string& path : ListTableFiles("db\\tech\\teams"))
        ReadTechTeamFile(path.c_str(), countryId);
}

// The first cell of the file names the country for the whole table. Each later row is one team:
// id, name, picture, skill, start year, end year, then research types. Cells can only be read in
// sequence, so the order of the statements below is the column order.
void CVQGlobal::ReadTechTeamFile(const char* path, int filter) {
    CPoolTable table(path);
    if (!table.IsOpen()) return;
    const int country = CountryIdFromTag(table.Cell().c_str());
    table.EndRow();
    if (filter >= 1 && filter != country) return;
    for (int row = 0; row < table.GetRowCount(); ++row, table.EndRow()) {
        const std::string first = table.Cell();
        if (first.empty() || first[0] == '#') continue;
        const int id = ParseIntLikeAtoi(first.c_str());
        if (CTechnologyTeam* team = FindDynamic<CTechnologyTeam>(kIdTypeTechTeam, id)) {
            if (filter == -1) {
                // In a full load a repeated id moves the team only when this file's country is the
                // regular country of the one holding it. Otherwise the team stays where the
                // earlier row put it.
                if (RegularIdOf(team->m_country) == country) team->m_country = country;
            } else {
                // Kept from before the transfer, since the origin test below needs the old country
                // and m_country may have changed by then.
                const int owner = team->m_country;
                if (GetCountry(owner)) {
                    ProcessGiveEvent(_CVQEVT_GIVE_TEAM_, owner, team->GetID(), country);
                } else {
                    // Without a country object behind the old owner there is nobody to address an
                    // event to, so the team is relabelled in place.
                    team->m_country = country;
                    team->m_origin = country;
                }
                const int regular = RegularIdOf(country);
                // A team that comes from the receiver's regular country has that country as its
                // origin. This runs last because it overrides the origin set just above.
                if (owner == regular) team->m_origin = regular;
            }
            continue;
        }
        auto* team = new CTechnologyTeam;
        team->m_country = country;
        team->SetID(CVQID(kIdTypeTechTeam, id));
        techTeamPool.AddTail(team);
        team->SetName(table.Cell().c_str());
        team->SetPicture(PictureCell(table.Cell()).c_str());
        team->m_skill = std::clamp(table.FloatCell(), 1.0f, 10.0f);
        team->m_startYear = TableYear(table.IntCell());
        team->m_endYear = TableYear(table.IntCell());
        int given = 0;
        // Blank cells do not count toward the five keywords, but a word that names no research
        // type does. The limit of 32 cells ends the loop on short rows, where Cell keeps returning
        // empty text and given would never reach five.
        for (int cell = 0; cell < 32 && given < 5; ++cell) {
            const std::string keyword = table.Cell();
            if (keyword.empty()) continue;
            ++given;
            const int type = ResearchTypeOfWord(keyword.c_str());
            if (type < kResearchTypeCount) team->m_researchTypes[static_cast<size_t>(type)] = true;
        }
        // A team still unchanged can be read again from its table, so ReturnTechTeam deletes it
        // instead of keeping it.
        team->m_changed = false;
    }
}

// Teams that move into the country's list leave the pool, so EmptyPools no longer deletes them.
void CVQGlobal::GiveTechTeamsToCountry(int countryId) {
    CVQCountry* country = GetCountry(countryId);
    if (!country) return;
    for (auto* node = techTeamPool.GetHeadNode(); node;) {
        // Fetched before RemoveAt takes the node out of the list.
        auto* next = node->next;
        CTechnologyTeam* team = node->value;
        if (team && team->m_country == countryId && !country->tech_team.Contains(team)) {
            country->tech_team.AddTail(team);
            techTeamPool.RemoveAt(node);
        }
        node = next;
    }
}

// Takes the team over from the caller. A changed team goes back to the pool, as its table no
// longer describes it; an unchanged one is deleted, so the caller must drop its pointer. Null and
// teams already pooled are left alone.
void CVQGlobal::ReturnTechTeam(CTechnologyTeam* team) {
    if (!team || techTeamPool.Contains(team)) return;
    if (team->m_changed)
        techTeamPool.AddTail(team);
    else
        delete team;
}

// ---------------------------------------------------------------------------------------------
// Ministers

int CVQGlobal::LoadAllMinisters() {
    const std::vector<std::string> files = ListTableFiles("db\\ministers");
    // -1 reports that there is no table at all. A file refused later on does not change the result
    // 0.
    if (files.empty()) return -1;
    for (const std::string& path : files) ReadMinisterFile(path.c_str(), -1);
    return 0;
}

void CVQGlobal::LoadMinistersForTag(int countryId) {
    for (const std::string& path : ListTableFiles("db\\ministers")) ReadMinisterFile(path.c_str(), countryId);
}

// The first line holds the country tag and "Ruling Cabinet - Start"; without that text the file is
// not read. After it, a row with a positive id is a minister, and a row whose first cell reads as
// less than 1 is a header that switches the section.
void CVQGlobal::ReadMinisterFile(const char* path, int filter) {
    CPoolTable table(path);
    if (!table.IsOpen()) return;
    const int country = CountryIdFromTag(table.Cell().c_str());
    const std::string start = table.Cell();
    table.EndRow();
    if (filter >= 1 && filter != country) return;
    if (!EqualNoCase(start.c_str(), "Ruling Cabinet - Start")) return;
    // 0 is the ruling cabinet, which the first line opens. Later values come from
    // CabinetFromHeader.
    int section = 0;
    for (int row = 0; row < table.GetRowCount(); ++row, table.EndRow()) {
        const std::string first = table.Cell();
        if (first.empty()) continue;
        const int id = ParseIntLikeAtoi(first.c_str());
        if (id < 1) {
            const std::string header = table.Cell();
            const int code = CabinetFromHeader(header);
            if (code < 0)
                ShowCriticalError("Ministerfile corrupt: %s", path);
            else
                section = code;
            continue;
        }
        // Only the ruling cabinet and "Replacements" (8) supply ministers; rows under codes 1 to 7
        // are passed over.
        if (section != 0 && section != 8) continue;
        CMinister* minister = FindDynamic<CMinister>(kIdTypeMinister, id);
        const bool isNew = minister == nullptr;
        if (isNew) {
            minister = new CMinister;
            minister->country = country;
            minister->SetID(CVQID(kIdTypeMinister, id));
        }
        minister->position = MinisterPositionFromName(table.Cell());
        // Collects the sections a minister appears in, each once: listed in the ruling cabinet and
        // again under "Replacements", it ends up with 0 and 8.
        if (std::find(minister->cabinet.begin(), minister->cabinet.end(), section) == minister->cabinet.end())
            minister->cabinet.push_back(section);
        // Read for known ministers too, because the year stands in the column after it.
        const std::string name = table.Cell();
        minister->year = TableYear(table.IntCell());
        // For a known id only position, cabinet and year are renewed. Its country and the
        // remaining fields stay, and it is not pooled a second time.
        if (!isNew) continue;
        minister->SetName(name.c_str());
        minister->category = MinisterCategoryFromShortName(table.Cell().c_str());
        const std::string personality = table.Cell();
        minister->personality = FindPersonalityByName(g_personalities, personality.c_str());
        // An unknown personality is replaced by the record named "none"; the pointer stays null if
        // the table lacks that record as well.
        if (!minister->personality)
            minister->personality = FindPersonalityByName(g_personalities, "none");
        const std::string loyalty = table.Cell();
        minister->loyalty = LoyaltyFromName(loyalty);
        if (minister->loyalty < 0) {
            ShowCriticalError("Unknown minister loyalty: %s", loyalty.c_str());
            minister->loyalty = 0;
        }
        minister->picture = PictureCell(table.Cell());
        ministerPool.AddTail(minister);
    }
}

// Appends to the list without emptying it. The ministers stay in the pool, which goes on owning
// them.
void CVQGlobal::CollectMinistersForTag(int countryId, CList<CMinister*>& list) const {
    for (auto it = ministerPool.Begin(); it.IsValid();) {
        CMinister* minister = it.Next().Get();
        if (minister && minister->country == countryId) list.AddTail(minister);
    }
}

// ---------------------------------------------------------------------------------------------
// Leaders

void CVQGlobal::LoadAllLeaders() {
    for (const std::string& path : ListTableFiles("db\\leaders")) ReadLeaderFile(path.c_str(), -1);
}

void CVQGlobal::LoadLeadersForTag(int countryId) {
    for (const std::string& path : ListTableFiles("db\\leaders")) ReadLeaderFile(path.c_str(), countryId);
}

// Here the country stands in the third cell of each row, and the first line is just a header.
// Under a country filter, reading stops at the first named row of another country, so the rows
// wanted must stand together at the top of the file.
void CVQGlobal::ReadLeaderFile(const char* path, int filter) {
    CPoolTable table(path);
    if (!table.IsOpen()) return;
    table.EndRow();
    for (int row = 0; row < table.GetRowCount(); ++row, table.EndRow()) {
        const std::string name = table.Cell();
        if (name.empty()) continue;
        const int id = table.IntCell();
        const int c = CountryIdFromTag(table.Cell().c_str());
        CVQCountry* country = GetCountry(c);
        if (filter > 0 && c != filter) return;
        if (auto* leader = dynamic_cast<CVQLeader*>(LookupIdentity(CVQID(kIdTypeLeader, id)))) {
            if (filter == -1) {
                char text[512];
                std::snprintf(text, sizeof text, "\n---  Leader ID already used: file:%s line:%u  ---", path,
                              static_cast<unsigned>(row + 1));
                // Cancel gives up the rest of this file.
                if (ShowMessageBox("Fatal error!", text, EMessageBoxButtons::OkCancel, 0) ==
                    EMessageBoxResult::Cancel)
                    return;
                if (RegularIdOf(leader->m_countryId) == c) {
                    leader->m_country = country;
                    if (country) leader->m_countryId = c;
                }
            } else {
                // A leader in service changes hands through the give event, addressed to its
                // present country. One without an owner is simply relabelled.
                if (leader->m_country) {
                    ProcessGiveEvent(_CVQEVT_GIVE_LEADER_, leader->m_country->GetIndex(), leader->GetID(), c);
                } else {
                    leader->m_country = country;
                    leader->m_countryId = c;
                }
                if (leader->m_country && RegularIdOf(c) == leader->m_country->GetIndex())
                    leader->m_countryId = RegularIdOf(c);
            }
            continue;
        }
        // g_leaders owns the leader, while the pool and the dormant lists hold plain pointers. A
        // leader must therefore go through DeleteLeader, not delete.
        auto owned = std::make_unique<CVQLeader>();
        CVQLeader* leader = owned.get();
        g_leaders.push_back(std::move(owned));
        leader->m_name = name;
        leader->SetID(CVQID(kIdTypeLeader, id));
        leader->m_countryId = c;
        leader->m_country = country;
        leaderPool.AddTail(leader);
        for (int& year : leader->m_rankYears) year = TableYear(table.IntCell());
        table.Cell();  // the rank follows from the promotion years
        leader->m_maxSkill = table.IntCell();
        leader->m_traits = table.IntCell();
        leader->m_skill = std::clamp(table.IntCell(), 0, 10);
        leader->m_experience = std::max(0, table.IntCell());
        leader->m_loyalty = table.IntCell();
        const int category = table.IntCell();
        leader->m_category = category >= 0 && category <= 2 ? category : 0;
        leader->m_kind = leader->m_category;
        const std::string picture = table.Cell();
        leader->m_picture = "gfx\\interface\\pics\\" + picture + ".bmp";
        leader->m_startYear = TableYear(table.IntCell());
        leader->m_endYear = TableYear(table.IntCell());
        // Needs both skill and experience read and clamped first. A row with skill 3 and
        // experience 0 is raised to the threshold of skill 3.
        leader->m_experience =
            std::max(leader->m_experience, CVQLeader::ExperienceThreshold(leader->m_skill));
        leader->m_changed = false;
    }
}

// Empties the pool completely: leaders whose country does not exist are destroyed, the others
// become dormant unless they command a unit or are dormant already. Pointers to destroyed leaders
// stay in the list until RemoveAll, so nothing in the loop may follow older entries.
void CVQGlobal::CleanLeaderPool() {
    for (auto it = leaderPool.Begin(); it.IsValid();) {
        CVQLeader* leader = it.Next().Get();
        if (!leader) continue;
        CVQCountry* country = GetCountry(leader->m_countryId);
        if (!country) {
            DeleteLeader(leader);
            continue;
        }
        if (!CommandsUnit(leader) && !country->dormant_leaders.Contains(leader)) {
            leader->m_country = country;
            country->dormant_leaders.AddTail(leader);
        }
    }
    leaderPool.RemoveAll();
}

void CVQGlobal::GiveLeadersToCountry(int countryId) {
    CVQCountry* country = GetCountry(countryId);
    if (!country) return;
    for (auto* node = leaderPool.GetHeadNode(); node;) {
        auto* next = node->next;
        CVQLeader* leader = node->value;
        // A leader in another country's service stays pooled even when its country id matches, and
        // so does one that commands a unit or is already dormant here.
        if (leader && leader->m_countryId == countryId &&
            (!leader->m_country || leader->m_country == country) && !CommandsUnit(leader) &&
            !country->dormant_leaders.Contains(leader)) {
            leader->m_country = country;
            country->dormant_leaders.AddTail(leader);
            leaderPool.RemoveAt(node);
        }
        node = next;
    }
}

// Erasing the owning pointer destroys the leader. Pools and country lists are not touched, so the
// caller has to take the pointer out of them; a leader that g_leaders does not hold is ignored.
void DeleteLeader(CVQLeader* leader) {
    auto it = std::find_if(g_leaders.begin(), g_leaders.end(),
                           [leader](const auto& p) { return p.get() == leader; });
    if (it != g_leaders.end()) g_leaders.erase(it);
}

void CVQGlobal::ReturnLeader(CVQLeader* leader) {
    if (!leader || leaderPool.Contains(leader)) return;
    if (!leader->m_changed) {
        DeleteLeader(leader);
        return;
    }
    // A pooled leader commands nothing: its unit and its owner go.
    ReleaseCommand(*leader);
    // With no owner, but its country id kept, the leader can be handed out again by
    // GiveLeadersToCountry.
    leader->m_country = nullptr;
    leaderPool.AddTail(leader);
}

// Pooled ministers and tech teams belong to the pools and are deleted here. The leaders belong to
// g_leaders and outlive the clearing of their list.
void CVQGlobal::EmptyPools() {
    for (auto it = ministerPool.Begin(); it.IsValid();) delete it.Next().Get();
    ministerPool.RemoveAll();
    for (auto it = techTeamPool.Begin(); it.IsValid();) delete it.Next().Get();
    techTeamPool.RemoveAll();
    leaderPool.RemoveAll();
}

/*
 * Sorts the provinces into named areas and land masses, works out which areas and regions touch,
 * and gives them map colours; it also turns region, continent and climate names into numbers and
 * text keys. Area names are first collected in a CAreaRegistry. BuildAreaTable turns that into the
 * final table and writes each area's number into its provinces, BuildNeighbourhoods reads those
 * numbers, and ColourAreasAndRegions reads the neighbour lists, so the three must run in that
 * order. The results are kept in globals. A lookup by an unknown name or a bad index falls back to
 * entry 0.
 */
#include "world/Areas.h"

#include "core/Text.h"
#include "world/Province.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <deque>

CAreaTable g_areaTable;
CList<CProvince*> g_regionProvinces[kRegionCount];
CList<CProvince*> g_continentProvinces[kContinentCount];
CList<CProvince*> g_climateProvinces[kClimateCount];
// Filled by BuildNeighbourhoods, without duplicates. Region 0 and the lake region get no list of
// their own but can appear in the lists of others.
std::vector<int> g_regionNeighbours[kRegionCount];
int g_regionColours[kRegionCount] = {};
// The land mass id for each province id; 0 for a province that is not land.
std::vector<int> g_landmassOfProvince;
// Indexed by land mass id, which is the lowest province id in the mass. The slots of all other ids
// stay empty.
std::vector<std::vector<CProvince*>> g_landmassProvinces;

namespace {

// The position in this table is the region number, so inserting or moving a name shifts
// kFirstSeaRegion and the numbered exceptions in MakeRegionKeys. The spelling matters too: the
// land region "Caribbean" and the sea region "Carribean" differ by it alone, and IndexOfName
// returns the first match, so spelling both alike would make the sea region impossible to find by
// name.
constexpr const char* kRegionNames[kRegionCount] = {"-",
                                                    "Afghanistan",
                                                    "Alaska",
                                                    "Algeria",
                                                    "Amazonas",
                                                    "American Pacific",
                                                    "Anatolia",
                                                    "Andes",
                                                    "Asian Pacific",
                                                    "Australia",
                                                    "Austria",
                                                    "Balkan",
                                                    "Baltic States",
                                                    "Benelux",
                                                    "Belarus",
                                                    "Bismarck Archipelago",
                                                    "Brazil",
                                                    "Brazilian Highlands",
                                                    "Canada",
                                                    "Caribbean",
                                                    "Central Africa",
                                                    "Central America",
                                                    "Central Asia",
                                                    "China",
                                                    "Czechoslovakia",
                                                    "Denmark",
                                                    "Diego Garcia Island",
                                                    "East Africa",
                                                    "Egypt",
                                                    "England",
                                                    "Ethiopia",
                                                    "Far East Siberia",
                                                    "Finland",
                                                    "France",
                                                    "Germany",
                                                    "Gran Chaco",
                                                    "Grand Colombia",
                                                    "Greenland",
                                                    "Horn of Africa",
                                                    "Hungary",
                                                    "Iceland",
                                                    "India",
                                                    "Indochine",
                                                    "Indonesia",
                                                    "Ireland",
                                                    "Irkutsk",
                                                    "Italy",
                                                    "Japan",
                                                    "Kaukasus",
                                                    "Kazakstan",
                                                    "Korea",
                                                    "Krasnoyarsk",
                                                    "Libya",
                                                    "Madagascar",
                                                    "Mexico",
                                                    "Middle East",
                                                    "Midwest US",
                                                    "Morocco",
                                                    "New Guinea",
                                                    "North Solomon Islands",
                                                    "Northeast US",
                                                    "Northern Permafrost",
                                                    "Northwest US",
                                                    "Norway",
                                                    "Novosibirsk",
                                                    "Patagonia",
                                                    "Persia",
                                                    "Philippines",
                                                    "Poland",
                                                    "Portugal",
                                                    "Rio de la Plata",
                                                    "Romania",
                                                    "Russia",
                                                    "Sahara",
                                                    "Scotland",
                                                    "South Africa",
                                                    "South Solomon Islands",
                                                    "Southcentral US",
                                                    "Southeast US",
                                                    "Southwest Africa",
                                                    "Southwest US",
                                                    "Spain",
                                                    "Sudan",
                                                    "Sweden",
                                                    "Switzerland",
                                                    "Tomsk",
                                                    "Tunisia",
                                                    "Ukraine",
                                                    "Urals",
                                                    "West Africa",
                                                    "White Sea Tundra",
                                                    "Eastern Canada",
                                                    "Western Canada",
                                                    "Northern Canada",
                                                    "Lake",
                                                    "Black Sea",
                                                    "Baltic Sea",
                                                    "Western Mediterranean",
                                                    "Central Mediterranean",
                                                    "Eastern Mediterranean",
                                                    "South China Sea",
                                                    "Philippine Sea",
                                                    "Moluccas",
                                                    "Java Sea",
                                                    "Coral Sea",
                                                    "East China Sea",
                                                    "North Sea",
                                                    "Northeast Atlantic",
                                                    "North Atlatic",
                                                    "Northwest Atlantic",
                                                    "Ice Sea",
                                                    "Tasman Sea",
                                                    "Carribean",
                                                    "Great Australian Bight",
                                                    "Sargassos",
                                                    "Mexican Gulf",
                                                    "Canadian Arctic",
                                                    "Grand Banks Shelf",
                                                    "Eastern Seaboard",
                                                    "Central Mid-Atlantic Ridge",
                                                    "Bismarck Sea",
                                                    "Bay of Bengal",
                                                    "Bering Sea",
                                                    "Central Pacific Ocean",
                                                    "East Indian Ocean",
                                                    "Home Islands",
                                                    "North Pacific Ocean",
                                                    "Sea of Okhotsk",
                                                    "West Coast of North America",
                                                    "Arabian Sea",
                                                    "Cape of Good Hope",
                                                    "Coast of Madagascar",
                                                    "East Pacific Ocean",
                                                    "Mozambique Channel",
                                                    "South Pacific Ocean",
                                                    "South Indian Ocean",
                                                    "West Indian Ocean",
                                                    "Pacific-Antarctic Ridge",
                                                    "Southeast Pacific Ocean",
                                                    "West Coast of South America",
                                                    "Southeast Atlantic Ocean",
                                                    "Southwest Atlantic Ocean",
                                                    "Western Ice Sea",
                                                    "Brazilian Coast",
                                                    "Southcentral Atlantic",
                                                    "Eastern Atlantic",
                                                    "Celtic Sea",
                                                    "Iberian West Coast"};

// Names and keys are parallel tables: the number found by name here picks the key at the same
// place below, so "Europe" gives 3 and 3 gives "CON_Europe". The climate tables pair up in the
// same way.
constexpr const char* kContinentNames[kContinentCount] = {"-",    "North America", "South America", "Europe",
                                                          "Asia", "Oceania",       "Africa"};
constexpr const char* kContinentKeys[kContinentCount] = {
    "CON_-", "CON_NAmerica", "CON_SAmerica", "CON_Europe", "CON_Asia", "CON_Oceania", "CON_Africa"};
constexpr const char* kClimateNames[kClimateCount] = {
    "-", "Arctic", "Subarctic", "Temperate", "Muddy", "Mediterranean", "Subtropical", "Tropical", "Arid"};
constexpr const char* kClimateKeys[kClimateCount] = {
    "CLIMATE_-",           "CLIMATE_ARCTIC",   "CLIMATE_SUBARCTIC",
    "CLIMATE_TEMPERATE",   "CLIMATE_MUDDY",    "CLIMATE_MEDITERRANEAN",
    "CLIMATE_SUBTROPICAL", "CLIMATE_TROPICAL", "CLIMATE_ARID"};

// The place of "Black Sea" in kRegionNames. From here to the end of the table the entries are sea
// regions, which decides the prefix of their keys.
constexpr int kFirstSeaRegion = 95;
// The two fixed records come first in the registry and keep these places in the final table, so
// named areas start at 2.
constexpr int kAreaNoneIndex = 0;
constexpr int kAreaLakeIndex = 1;
constexpr const char kAreaPrefix[] = "AREA_";

// "REGION_" (land) or "SEAREGION_" (sea) and the name in upper case with blanks and hyphens
// made underscores; a few keys of the text tables are spelt otherwise.
std::vector<std::string> MakeRegionKeys() {
    std::vector<std::string> keys(kRegionCount);
    for (int i = 0; i < kRegionCount; ++i) {
        // For example, 12 "Baltic States" becomes REGION_BALTIC_STATES, and "Pacific-Antarctic
        // Ridge", which lies beyond 95, becomes SEAREGION_PACIFIC_ANTARCTIC_RIDGE.
        std::string key = i >= kFirstSeaRegion ? "SEAREGION_" : "REGION_";
        for (const char* c = kRegionNames[i]; *c; ++c)
            key += *c == ' ' || *c == '-' ? '_'
                                          : static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        keys[static_cast<size_t>(i)] = key;
    }
    // These replace keys the loop has just made, so they have to come after it. Entry 108, for
    // instance, would otherwise be SEAREGION_NORTH_ATLATIC, after the spelling in the name table.
    keys[0] = "REG";
    keys[51] = "REGION_KRASNOYARSK_";
    keys[60] = "REGION_NORTHEAST_US_";
    keys[kLakeRegion] = "REG_Lake";
    keys[108] = "SEAREGION_NORTH_ATLANTIC";
    return keys;
}
// The keys are built on the first call and then kept for the rest of the run, which is why
// GetRegionKey can hand out a plain pointer into them.
const std::vector<std::string>& RegionKeys() {
    static const std::vector<std::string> keys = MakeRegionKeys();
    return keys;
}

// Compares without regard to case. A null or unknown name gives 0, the same answer as for "-", so
// a caller cannot tell the two apart.
int IndexOfName(const char* const* names, int count, const char* name) {
    if (!name) return 0;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(names[i], name) == 0) return i;
    return 0;
}

// The name has the form NormaliseAreaName would give it, "AREA_-" or "AREA_Lake", so a province
// registered under "Lake" joins the fixed record instead of starting a new one.
AreaRecord MakeFixedRecord(int index, const char* name) {
    AreaRecord record;
    record.index = index;
    record.name = std::string(kAreaPrefix) + name;
    return record;
}

// Id 0 passes this test. The land mass walk does its own check because it must leave 0 out.
bool IsValidId(int id) {
    return id >= 0 && id < g_provinceCount;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names and texts

int RegionFromName(const char* name) {
    return IndexOfName(kRegionNames, kRegionCount, name);
}
int ContinentFromName(const char* name) {
    return IndexOfName(kContinentNames, kContinentCount, name);
}
int ClimateFromName(const char* name) {
    return IndexOfName(kClimateNames, kClimateCount, name);
}

// An index out of range gives the key of entry 0, "REG". The pointer stays valid until the program
// ends.
const char* GetRegionKey(int index) {
    return RegionKeys()[static_cast<size_t>(index >= 0 && index < kRegionCount ? index : 0)].c_str();
}
const char* GetContinentKey(int index) {
    return kContinentKeys[index >= 0 && index < kContinentCount ? index : 0];
}
const char* GetClimateKey(int index) {
    return kClimateKeys[index >= 0 && index < kClimateCount ? index : 0];
}
const char* GetRegionText(int index) {
    return g_text.Lookup(GetRegionKey(index));
}
const char* GetContinentText(int index) {
    return g_text.Lookup(GetContinentKey(index));
}
const char* GetClimateText(int index) {
    return g_text.Lookup(GetClimateKey(index));
}
// The record's name is itself the text key, so a bad index looks up the text of "AREA_-".
const char* GetAreaText(int areaIndex) {
    return g_text.Lookup(GetAreaRecord(areaIndex).name.c_str());
}

// Blanks, tabs and underscores all separate pieces; a run of them becomes one underscore, and
// those at either end vanish. Thus " North _Sea " gives "AREA_North_Sea". Letter case is kept. A
// null or empty name gives the bare prefix. The prefix is added every time, so a name that has
// been through here must not be passed in again.
std::string NormaliseAreaName(const char* name) {
    std::string out = kAreaPrefix;
    bool pending = false;  // a piece ended: the next one is joined with an underscore
    bool first = true;
    for (const char* c = name ? name : ""; *c; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '_') {
            // Stays false until the first piece has begun, which drops leading separators.
            // Trailing ones set it, but no further character comes to write the underscore.
            pending = !first;
            continue;
        }
        if (pending) out += '_';
        pending = false;
        first = false;
        out += *c;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The area registry and table

CAreaRegistry::CAreaRegistry() {
    // The order of these two calls must match kAreaNoneIndex and kAreaLakeIndex, since
    // BuildAreaTable recognises the fixed records by their position alone.
    m_records.push_back(MakeFixedRecord(kAreaNoneIndex, "-"));
    m_records.push_back(MakeFixedRecord(kAreaLakeIndex, "Lake"));
    m_byName[m_records[0].name] = kAreaNoneIndex;
    m_byName[m_records[1].name] = kAreaLakeIndex;
}

// Finds or creates the record for the normalised name and adds the province to it. With a null
// province only the name is entered. The number returned is the place in the registry, which holds
// only until BuildAreaTable regroups the records and numbers them anew, so it must not be kept as
// an area index.
int CAreaRegistry::Register(const char* name, CProvince* province) {
    const std::string key = NormaliseAreaName(name);
    // The current record count is offered as the number of a new name, which is exactly where the
    // push below puts its record; the first new name gets 2. For a known name the offer is ignored
    // and the stored number stands.
    auto [found, added] = m_byName.try_emplace(key, static_cast<int>(m_records.size()));
    if (added) {
        AreaRecord record;
        record.index = found->second;
        record.name = key;
        m_records.push_back(std::move(record));
    }
    if (province) m_records[static_cast<size_t>(found->second)].provinces.push_back(province);
    return found->second;
}

int RegisterAreaProvince(CAreaRegistry& registry, const char* name, CProvince* province) {
    return registry.Register(name, province);
}

// Region neighbours, colours and land masses are left alone here, because BuildNeighbourhoods and
// ColourAreasAndRegions start those afresh on each run. References and pointers taken from the old
// area table are no longer valid afterwards.
void ResetMapGroupings() {
    g_areaTable = CAreaTable{};
    for (auto& list : g_regionProvinces) list.RemoveAll();
    for (auto& list : g_continentProvinces) list.RemoveAll();
    for (auto& list : g_climateProvinces) list.RemoveAll();
}

// Puts the named areas in the order land, mixed, sea, so that a kind can be told from the index
// alone. Within a kind the order of registration is kept. If 2 is a sea area, 3 land and 4 mixed,
// they become 4, 2 and 3, and firstLand, firstMixed and firstSea are 2, 3 and 4. The registry's
// records are moved out and cleared, so all registering has to be finished first.
void BuildAreaTable(CAreaRegistry& registry) {
    std::vector<AreaRecord>& source = registry.GetRecords();
    CAreaTable table;
    // These point into the registry's vector, which must therefore not grow or shrink until the
    // records have been moved out below.
    std::vector<AreaRecord*> groups[3];  // land, mixed, sea
    for (size_t i = 0; i < source.size(); ++i) {
        AreaRecord& record = source[i];
        if (i <= kAreaLakeIndex) {
            record.kind = kAreaKindFixed;
            table.records.push_back(std::move(record));
            continue;
        }
        // kAreaKindFixed here means that no province has been seen yet. The first province sets
        // land or sea, a later one of the opposite sort turns that into mixed, and mixed then
        // stays: land, sea, land ends as mixed.
        int kind = kAreaKindFixed;
        for (CProvince* province : record.provinces) {
            const bool sea = province->terrain == kTerrainSea;
            if (kind == kAreaKindFixed)
                kind = sea ? kAreaKindSea : kAreaKindLand;
            else if ((kind == kAreaKindLand && sea) || (kind == kAreaKindSea && province->IsLand()))
                kind = kAreaKindMixed;
        }
        // An area without provinces counts as land.
        record.kind = kind == kAreaKindFixed ? kAreaKindLand : kind;
        groups[record.kind == kAreaKindLand ? 0 : record.kind == kAreaKindMixed ? 1 : 2].push_back(&record);
    }
    // Each start is noted before its group is added, so an empty group starts where the next one
    // does. Without mixed areas firstMixed equals firstSea, and without sea areas firstSea equals
    // the record count.
    int* firsts[3] = {&table.firstLand, &table.firstMixed, &table.firstSea};
    for (int g = 0; g < 3; ++g) {
        *firsts[g] = static_cast<int>(table.records.size());
        for (AreaRecord* record : groups[g]) table.records.push_back(std::move(*record));
    }
    // Numbers can be given only now that every record has its final place. The index, the
    // provinces and the name map are set together so that they agree.
    for (size_t i = 0; i < table.records.size(); ++i) {
        AreaRecord& record = table.records[i];
        record.index = static_cast<int>(i);
        for (CProvince* province : record.provinces) province->SetAreaIndex(record.index);
        table.byName[record.name] = record.index;
    }
    // The table is built aside and replaces the global one in a single step. References to records
    // of the previous table do not survive this.
    g_areaTable = std::move(table);
    source.clear();
}

// Derives area and region contacts from the neighbour lists of the provinces, then gathers the
// land masses. Every province adds only to its own area and region, so a contact is known on both
// sides only when the provinces on both sides list each other. Running it again starts from empty
// lists.
void BuildNeighbourhoods() {
    const int count = std::max(g_provinceCount, 0);
    for (auto& list : g_regionNeighbours) list.clear();
    for (AreaRecord& record : g_areaTable.records) record.neighbours.clear();
    const auto areaCount = static_cast<int>(g_areaTable.records.size());
    for (int id = 1; id < count; ++id) {
        const CProvince& province = g_provinces[id];
        const int area = province.GetAreaRecordIndex();
        const int region = province.region;
        for (int k = 0; k < province.neighbourCount; ++k) {
            const int other = province.GetNeighbourId(k);
            if (!IsValidId(other)) continue;
            const CProvince& neighbour = g_provinces[other];
            const int otherArea = neighbour.GetAreaRecordIndex();
            // The fixed records 0 and 1 collect no neighbours, yet they may be entered as
            // neighbours of a named area. The range checks matter later, because
            // ColourAreasAndRegions indexes the table with these numbers unchecked.
            if (area >= 2 && area < areaCount && otherArea != area && otherArea >= 0 && otherArea < areaCount)
                g_areaTable.records[static_cast<size_t>(area)].neighbours.insert(otherArea);
            // The same pattern for regions: region 0 and the lake region get no list, but either
            // may stand in another region's list. Numbers outside the table are dropped, since
            // they index g_regionColours later.
            if (region > 0 && region < kRegionCount && region != kLakeRegion && neighbour.region != region &&
                neighbour.region >= 0 && neighbour.region < kRegionCount) {
                std::vector<int>& list = g_regionNeighbours[region];
                if (std::find(list.begin(), list.end(), neighbour.region) == list.end())
                    list.push_back(neighbour.region);
            }
        }
    }

    // Land masses: a breadth-first walk over land neighbours from every land province not yet
    // reached, in id order, so each mass is named by its lowest id.
    g_landmassOfProvince.assign(static_cast<size_t>(count), 0);
    // The outer vector gets its full size here and is not resized during the walk, so the
    // reference to a mass's member list stays good while it fills.
    g_landmassProvinces.assign(static_cast<size_t>(count), {});
    std::vector<uint8_t> reached(static_cast<size_t>(count), 0);
    std::deque<int> queue;
    // Suppose 3 touches 7, 7 touches 5, and 4 lies alone. The walk from 3 takes in 7 and 5, the
    // walk from 4 finds only itself, and 5 and 7 are skipped as starts because they are already
    // reached. The masses are then 3 and 4.
    for (int start = 1; start < count; ++start) {
        if (reached[static_cast<size_t>(start)] || !g_provinces[start].IsLand()) continue;
        std::vector<CProvince*>& members = g_landmassProvinces[static_cast<size_t>(start)];
        reached[static_cast<size_t>(start)] = 1;
        queue.push_back(start);
        while (!queue.empty()) {
            CProvince& province = g_provinces[queue.front()];
            queue.pop_front();
            members.push_back(&province);
            for (int k = 0; k < province.neighbourCount; ++k) {
                const int other = province.GetNeighbourId(k);
                if (other < 1 || other >= count || reached[static_cast<size_t>(other)] ||
                    !g_provinces[other].IsLand())
                    continue;
                // Marked when queued, not when taken out. Otherwise a province with two neighbours
                // in the mass could be queued twice and listed twice among the members.
                reached[static_cast<size_t>(other)] = 1;
                queue.push_back(other);
            }
        }
        for (CProvince* member : members)
            g_landmassOfProvince[static_cast<size_t>(member->GetIndex())] = start;
    }
}

// Gives each area, then each region, the first colour from its own starting value upwards that no
// listed neighbour has. Area 12 starts at 12 % 5 + 3 = 5 and, if neighbours already have 5 and 6,
// takes 7. Colours start at 3 and have no upper limit here beyond what the neighbours force.
void ColourAreasAndRegions() {
    std::vector<AreaRecord>& records = g_areaTable.records;
    // Colours of an earlier run must go, or they would block choices in this one; 0 is never a
    // candidate and so means not yet coloured. The fixed records are skipped because they come
    // first in the loop below and are given new colours before any named area looks at them.
    for (size_t i = static_cast<size_t>(std::max(g_areaTable.firstLand, 0)); i < records.size(); ++i)
        records[i].colour = 0;
    std::fill(std::begin(g_regionColours), std::end(g_regionColours), 0);
    for (AreaRecord& record : records) {
        int colour = record.index % 5 + 3;
        // A neighbour still at 0 blocks nothing; it will avoid this area's colour when its own
        // turn comes. The search ends because the neighbours can take up only as many colours as
        // there are neighbours.
        auto used = [&](int c) {
            for (int other : record.neighbours)
                if (records[static_cast<size_t>(other)].colour == c) return true;
            return false;
        };
        while (used(colour)) ++colour;
        record.colour = colour;
    }
    // Region 0 is left at colour 0. Starting values repeat every ten regions, so regions 5 and 15
    // both start at 8 and differ only if neighbours push one of them on.
    for (int region = 1; region < kRegionCount; ++region) {
        int colour = region % 10 + 3;
        auto used = [&](int c) {
            for (int other : g_regionNeighbours[region])
                if (g_regionColours[other] == c) return true;
            return false;
        };
        while (used(colour)) ++colour;
        g_regionColours[region] = colour;
    }
}

// Always returns a usable record: the static one while the table is empty, record 0 for an index
// out of range. A reference into the table holds only until the table is next reset or rebuilt.
const AreaRecord& GetAreaRecord(int index) {
    static const AreaRecord none = MakeFixedRecord(kAreaNoneIndex, "-");
    const std::vector<AreaRecord>& records = g_areaTable.records;
    if (records.empty()) return none;
    if (index < 0 || static_cast<size_t>(index) >= records.size()) return records[0];
    return records[static_cast<size_t>(index)];
}

// Expects the name as NormaliseAreaName returns it, prefix included. An unknown name gives record
// 0, which IsNamedArea tells apart from a real hit.
const AreaRecord& FindAreaRecord(const std::string& normalisedName) {
    auto found = g_areaTable.byName.find(normalisedName);
    return GetAreaRecord(found == g_areaTable.byName.end() ? 0 : found->second);
}

bool IsNamedArea(const AreaRecord& record) {
    return record.index > kAreaLakeIndex;
}
// One comparison is enough because BuildAreaTable puts the sea areas last. Mixed areas lie before
// firstSea and do not count.
bool IsSeaAreaRecord(const AreaRecord& record) {
    return record.index >= g_areaTable.firstSea;
}

// With AreaTableEnd this spans the named areas of all three kinds and leaves out the two fixed
// records. The start is clamped to the record count, so an empty table gives an empty range.
const AreaRecord* AreaTableBegin() {
    const std::vector<AreaRecord>& records = g_areaTable.records;
    const size_t first = std::min(static_cast<size_t>(std::max(g_areaTable.firstLand, 0)), records.size());
    return records.data() + first;
}
const AreaRecord* AreaTableEnd() {
    return g_areaTable.records.data() + g_areaTable.records.size();
}

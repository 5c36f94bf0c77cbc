// The fixed groupings of the provinces that the province rows name: areas (the area table),
// regions (148), continents (7) and climates (9), with their name lookups and texts; the
// neighbourhood of areas and of regions, their map colours, and the land masses. All of it is
// rebuilt whenever the province rows are read and stays fixed in between.
#pragma once

#include "core/List.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CProvince;

constexpr int kRegionCount = 148;
constexpr int kContinentCount = 7;
constexpr int kClimateCount = 9;
constexpr int kLakeRegion = 94;

// Kinds of area records.
constexpr int kAreaKindFixed = 0;
constexpr int kAreaKindLand = 2;
constexpr int kAreaKindSea = 4;
constexpr int kAreaKindMixed = 6;

struct AreaRecord {
    std::vector<CProvince*> provinces;
    int index = 0;
    std::string name;  // the text key: "AREA_" and the normalised name
    int kind = kAreaKindFixed;
    int colour = 0;
    std::set<int> neighbours;  // indices of the bordering records
};

// The area names met while the province rows are read, in the order met; records 0 ("AREA_-",
// no area) and 1 ("AREA_Lake") come first.
class CAreaRegistry {
public:
    CAreaRegistry();
    // The record of the (normalised) name, made at the end when new; the province joins it.
    // Answers the record's index.
    int Register(const char* name, CProvince* province);
    std::vector<AreaRecord>& GetRecords() { return m_records; }

private:
    std::vector<AreaRecord> m_records;
    std::map<std::string, int> m_byName;
};

// The area table: land areas, then mixed areas, then sea areas after the two fixed records.
struct CAreaTable {
    std::vector<AreaRecord> records;
    std::map<std::string, int> byName;
    int firstLand = 2;
    int firstMixed = 2;
    int firstSea = 2;
};
extern CAreaTable g_areaTable;

extern CList<CProvince*> g_regionProvinces[kRegionCount];
extern CList<CProvince*> g_continentProvinces[kContinentCount];
extern CList<CProvince*> g_climateProvinces[kClimateCount];
// Per region 1 .. 147, the regions that border it (index 0 stays empty).
extern std::vector<int> g_regionNeighbours[kRegionCount];
extern int g_regionColours[kRegionCount];
// Per province id: the lowest id of its land mass (0 for water), and for that lowest id the
// provinces of the land mass (the lists of every other id stay empty).
extern std::vector<int> g_landmassOfProvince;
extern std::vector<std::vector<CProvince*>> g_landmassProvinces;

// Case-insensitive lookups in index order; 0 for a name that is none of them.
int RegionFromName(const char* name);
int ContinentFromName(const char* name);
int ClimateFromName(const char* name);
// Text keys and the localised texts; an index out of range answers the key of index 0.
const char* GetRegionKey(int index);
const char* GetContinentKey(int index);
const char* GetClimateKey(int index);
const char* GetRegionText(int index);
const char* GetContinentText(int index);
const char* GetClimateText(int index);
const char* GetAreaText(int areaIndex);

// "AREA_" and the name split at blanks, tabs and underscores with its pieces joined by single
// underscores; letter case is kept.
std::string NormaliseAreaName(const char* name);
// The province row reader's registration of an area name.
int RegisterAreaProvince(CAreaRegistry& registry, const char* name, CProvince* province);
// Empties the area table and the region, continent and climate lists.
void ResetMapGroupings();
// After all rows: the area table from the registry (each province gets its final area index),
// the neighbourhoods and land masses, and the colours.
void BuildAreaTable(CAreaRegistry& registry);
void BuildNeighbourhoods();
void ColourAreasAndRegions();

// The record at the index; record 0 when the index is out of range.
const AreaRecord& GetAreaRecord(int index);
// The record of a normalised name; record 0 when there is none.
const AreaRecord& FindAreaRecord(const std::string& normalisedName);
bool IsNamedArea(const AreaRecord& record);
bool IsSeaAreaRecord(const AreaRecord& record);
// The records from the first land area to the end.
const AreaRecord* AreaTableBegin();
const AreaRecord* AreaTableEnd();

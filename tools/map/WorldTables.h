// The hand-written description of the 1936 world that the map tool reads beside the country
// outlines: owners, corrections, water, rivers, links, density zones, regions, relief, cities and
// economy totals. One line per record; see tools/map/world/*.txt for the words of each kind.
#pragma once

#include "TopoJson.h"

#include <map>
#include <string>
#include <vector>

namespace maptool {

struct SBox {
    double lon0, lat0, lon1, lat1;
    bool Holds(SLonLat p) const { return p.lon >= lon0 && p.lon <= lon1 && p.lat >= lat0 && p.lat <= lat1; }
};

// Land of a tag drawn over what the outlines say: over land of `from` ("*" any land), or over
// anything when `anywhere`.
struct SCorrection {
    int tag;
    int from;  // -1 any land
    bool anywhere;
    CRing polygon;
};

struct SNamedLine {
    std::string name;
    int width = 1;  // map pixels
    CRing points;
};

// A sea province with a fixed id: a strait (the water inside the polygon) or a canal (a carved
// strip along the line). `guard` is the land province that controls it.
struct SFixedWater {
    int id;
    int guard;
    std::string name;
    std::string region;
    bool canal;
    int width;
    CRing points;
};

// An adjacency that no shared edge gives, or a kind the edge has: between the provinces at a and b.
struct SLink {
    std::string kind;  // "sea", "canal", "impassable"
    std::string name;
    SLonLat a, b;
    int extra;
};

struct SZone {
    SBox box;
    int landSpacing;  // map pixels between seeds
    int seaSpacing;
};

struct SRegionRule {
    std::string region, continent, climate;
    SBox box;
    std::vector<int> tags;  // empty: any owner
};

struct SSeaRegionRule {
    std::string region;
    SBox box;
};

// A sea by its own name: the sea provinces whose centre the box holds are called after it.
struct SSeaName {
    std::string name;
    SBox box;
};

struct STerrainRule {
    std::string terrain;
    SBox box;
};

struct SCity {
    std::string name;
    SLonLat at;
    int id = 0;  // a fixed province id, 0 for none
    bool port = false;
    bool capital = false;
};

struct SEconomy {
    double ic = 0, manpower = 0, oil = 0, metal = 0, energy = 0, rare = 0;
    int infra = 30;
};

struct SWorldTables {
    std::map<std::string, int> ownerOfShape;  // outline name -> country id
    std::vector<std::string> dropShapes;      // outlines left out (Antarctica is province 0)
    std::vector<SCorrection> corrections;
    std::vector<SNamedLine> lakes;
    std::vector<SNamedLine> carves;
    std::vector<SFixedWater> fixedWater;
    std::vector<SNamedLine> rivers;
    std::vector<SLink> links;
    std::vector<SZone> zones;
    SZone defaultZone{{-180, -90, 180, 90}, 200, 600};
    std::vector<SRegionRule> regions;
    std::vector<SSeaRegionRule> seaRegions;
    std::vector<SSeaName> seaNames;
    std::string lakeName = "Lake";
    std::vector<STerrainRule> terrain;
    std::vector<SCity> cities;
    std::map<int, SEconomy> economy;
};

// Reads every "*.txt" of the folder in name order. Throws with file and line on a bad line,
// an unknown tag, region, continent, climate or terrain.
SWorldTables ReadWorldTables(const std::string& folder);

int TagId(const std::string& tag);  // -1 when the tag is not in the fixed table
int RegionIndex(const std::string& name);  // -1 when not one of the 148 names (exact spelling)

}  // namespace maptool

// The map tool's pipeline: country outlines and the world description in, the game's map tables,
// province rows, names and minimap out. Integer geometry after the projection and ordered
// containers keep the bytes the same from run to run.
#pragma once

#include "WorldTables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace maptool {

constexpr int kMapWidth = 29952;
constexpr int kMapHeight = 11520;

struct SMapOptions {
    std::string topoJsonPath;
    std::string worldFolder;
    std::string dataFolder;  // gets map/, db/, config/, gfx/interface/
    std::string outFolder;   // gets the 1936 tables (owners, capitals, areas)
    int divisor = 1;         // map pixels per raster cell (a power of two); 1 for the real world
    bool dense = false;      // about 9,500 provinces, for the benchmarks
    // The checks only the whole world can pass: the province count, the hard-wired ids and the
    // seas that must exist. A small test world turns them off; every other check still runs.
    bool wholeWorld = true;
};

// Map point of a longitude and latitude, in map pixels (x wraps at 29,952).
double ProjectX(double lon);
double ProjectY(double lat);
double UnprojectLat(double y);

struct SProvince {
    int id = 0;
    int kind = 0;  // 0 land, 1 sea, 2 lake, 3 Antarctica (province 0)
    int owner = 0;
    int seedX = 0, seedY = 0;  // raster cells
    bool forced = false;
    int wantedId = 0;
    std::string name;
    std::string area, region, continent, climate, terrain;
    long long pixels = 0;
    int cityIndex = -1;
    int portSeaZone = 0;
    bool portSprite = false;
    int portX = 0, portY = 0, fleetX = 0, fleetY = 0, beachFrame = 0;  // map pixels
    double ic = 0, manpower = 0, oil = 0, metal = 0, energy = 0, rare = 0;
    int infra = 0;
};

struct SNeighbour {
    int id;
    int kind;  // 1 river, 2 sea crossing, 3 canal, 4 impassable, 5 plain
    int extra;
    long long edge;
};

struct SAdjDef {
    int from, to;
    std::string kind;
    int extra;
    std::string name;
};

// What a run reports beside the files.
struct SMapReport {
    int land = 0, sea = 0, lakes = 0, seaIndices = 0;
    int pastSixteen = 0;  // provinces with more than 16 land neighbours (no drawn border past the 16th)
    int droppedCodeBlocks = 0, maxPalette = 0, mergedIslands = 0, drownedIslands = 0, filledPonds = 0;
    std::vector<std::string> notes;
};

// Runs the whole pipeline and writes the files; throws std::runtime_error when a check fails.
SMapReport BuildMap(const SMapOptions& options);

}  // namespace maptool

// Step 6 and 7 of the map tool: from the partitioned raster to the province rows, adjacency,
// groupings, light-map levels and every file, then the checks that fail the run.
#pragma once

#include "MapBuilder.h"

#include <functional>
#include <string>

namespace maptool {

struct SSeedInfo {
    int x = 0, y = 0;
    bool forced = false;
    int wantedId = 0;
    int city = -1;
    int kind = 0;    // 0 land, 1 sea, 2 lake
    int owner = 0;   // country id of land
    int fixed = -1;  // index into the fixed water
};

// `lab` holds per raster cell 0 for province 0 and seed index + 1 otherwise.
void WriteWorld(const SMapOptions& options, const SWorldTables& tables, int divisor, int width, int height,
                const std::vector<uint16_t>& zone, const std::vector<uint8_t>& barrier,
                std::vector<uint16_t>& lab, size_t seedCount, const std::function<SSeedInfo(size_t)>& seed,
                SMapReport& report);

// What the game's box builder computes from the bytes of id.tbl (10,000 records of 16 bytes).
std::string BuildBoundingBoxTable(const std::string& idTable);

}  // namespace maptool

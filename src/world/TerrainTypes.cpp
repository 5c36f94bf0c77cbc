/*
 * Keeps two arrays indexed by terrain code: names come from the text table, factors from the third
 * column of the CSV file. Rows are matched by position, so the first row after the heading belongs
 * to code 0. The name lookup is separate from the loaded data and works before the table is read.
 */
#include "world/TerrainTypes.h"

#include "core/ExcelParse.h"
#include "core/Text.h"

#include <strings.h>
#include <cstdlib>

std::string g_terrainNames[kTerrainTypeCount];
double g_terrainFactors[kTerrainTypeCount] = {};

namespace {

constexpr const char* kTerrainKeys[kTerrainTypeCount] = {
    "TERRAIN_PLAINS", "TERRAIN_FOREST", "TERRAIN_MOUNTAIN", "TERRAIN_DESERT",
    "TERRAIN_MARSH",  "TERRAIN_HILLS",  "TERRAIN_JUNGLE",   "TERRAIN_URBAN",
    "TERRAIN_OCEAN",  "TERRAIN_RIVER",  "TERRAIN_NONE"};

struct STerrainName {
    const char* name;
    int code;
};
// Several names may share a code, as "lake" and "river" both give 9. No name here gives code 10.
constexpr STerrainName kTerrainNames[] = {
    {"clear", 0},  {"plains", 0}, {"forest", 1}, {"mountain", 2}, {"desert", 3}, {"marsh", 4}, {"hills", 5},
    {"jungle", 6}, {"urban", 7},  {"sea", 8},    {"ocean", 8},    {"lake", 9},   {"river", 9}};

// Skips what is left of the row unless its last cell already ended it.
void EndTerrainRow(CExcelParse& table) {
    if (table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator) table.SkipLines(1);
}

}  // namespace

const char* GetTerrainKey(int code) {
    return code >= 0 && code < kTerrainTypeCount ? kTerrainKeys[code] : nullptr;
}

void LoadTerrainTypes() {
    CExcelParse table("map\\terrain types.csv");
    table.SkipLines(1);
    char cell[256];
    for (int i = 0; i < kTerrainTypeCount; ++i) {
        g_terrainNames[i] = g_text.Lookup(kTerrainKeys[i]);
        // The first cell is passed over and the second (the file's own name) only read.
        table.ReadCell(cell);
        // A cell that did not end at a separator was the last of its row, so reading on would take
        // cells from the next row.
        if (table.GetLastCellEnd() != CExcelParse::ECellEnd::Separator) continue;
        table.ReadCell(cell);
        if (table.GetLastCellEnd() != CExcelParse::ECellEnd::Separator) continue;
        table.ReadCell(cell);
        // Text that is not a number makes atof return 0, whereas an empty cell leaves the factor
        // alone.
        if (cell[0] != '\0') g_terrainFactors[i] = std::atof(cell);
        EndTerrainRow(table);
    }
}

int TerrainCodeFromName(const char* name) {
    if (!name) return 0;
    for (const STerrainName& entry : kTerrainNames)
        if (strcasecmp(entry.name, name) == 0) return entry.code;
    return 0;
}

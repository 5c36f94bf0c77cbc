// The terrain table: the localised name and the movement factor of each terrain code, read at
// start-up from "map\terrain types.csv", and the terrain code that a province row names.
#pragma once

#include <string>

constexpr int kTerrainTypeCount = 11;

// Indexed by terrain code 0 .. 10. Path search multiplies step costs by the factor of the
// entered province's terrain; windows show the name.
extern std::string g_terrainNames[kTerrainTypeCount];
extern double g_terrainFactors[kTerrainTypeCount];

// The text key of terrain code i ("TERRAIN_PLAINS" ...); null outside 0 .. 10.
const char* GetTerrainKey(int code);
// Fills both arrays. A row without a factor keeps the factor held before.
void LoadTerrainTypes();
// The terrain code of a name in a province row, without regard to case; 0 (clear) for a name
// that is not known.
int TerrainCodeFromName(const char* name);

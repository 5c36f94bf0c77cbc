// The map's part of each game's set-up and end: the province database read again with its
// adjacency kinds and naval distances, the area graph built, and everything torn down after.
#pragma once

#include "world/Province.h"

// The ids 0 .. count - 1 by the y of their unit position, top first: the order in which the map
// view draws the provinces' overlays, so that lower ones cover higher ones.
extern int g_provincesByY[kMaxProvinceCount];

// Sorts g_provincesByY again from the unit positions.
void SortProvincesByY();
// Province 0 and the four border pseudo-provinces after the last province: their identities,
// colour slots (24, 25 plain; 56, 57 fogged) and visibility.
void SetUpBorderProvinces();

// Reads "db\province.csv" and the map data that follows it into the province array; false, with
// a report, when the table does not open.
bool LoadProvinceDatabase();
// The map's set-up of a game up to the scenario: the province database; after the scenario
// (here nothing yet), the area graph and the allied groups.
bool StartGameMap();
// Tears the area graph down and clears every province's game state.
void EndGameMap();

// The map's part of each game's set-up and end: the province database read again with its
// adjacency kinds and naval distances, the area graph built, and everything torn down after.
#pragma once

// Reads "db\province.csv" and the map data that follows it into the province array; false, with
// a report, when the table does not open.
bool LoadProvinceDatabase();
// The map's set-up of a game up to the scenario: the province database; after the scenario
// (here nothing yet), the area graph and the allied groups.
bool StartGameMap();
// Tears the area graph down and clears every province's game state.
void EndGameMap();

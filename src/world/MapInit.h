// The world map's start-up: the terrain types of "map\terrain types.csv", and the map tables,
// province array and minimap. The world map fills both in; until then the map is empty.
#pragma once

#include <cstdint>


// 1 on success; start-up reports "Map init failed" otherwise and goes on.
uint8_t InitMap();

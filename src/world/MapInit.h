// The world map's start-up and shutdown: the province array, the bounding boxes, the adjacency,
// the rivers and the tile overlay, with the steps of the map display (light maps, colour scales,
// minimap, map mode), which the map display fills in.
#pragma once

#include <cstdint>

struct CPoint;

// Builds the province array and loads the start-up map tables; answers 1 (start-up reports
// "Map init failed" otherwise and goes on).
uint8_t InitMap();
// Frees what InitMap made.
void ShutdownMap();

// Reads "map\boundbox.tbl" into the boxes of provinces 0 .. count - 1; false when it is missing
// or short.
bool ReadBoundingBoxes();
// Builds the boxes from "map\id.tbl" and writes "map\boundbox.tbl".
void BuildBoundingBoxTable();
// Reads "map\adjacent.tbl": sets the province count and every province's neighbour records,
// the leading ones being those before the first inland-water neighbour. Answers true.
bool LoadAdjacencyTable();
// The centre of the province's box (id -1 stands for province 1; an id outside the array
// gives (0, 0)); x may lie past the map's width for a province across the seam.
void GetProvinceCentre(CPoint& out, int id);

// Makes the minimap in g_miniMap and clears the day-and-night overlay.
void BuildMinimap();

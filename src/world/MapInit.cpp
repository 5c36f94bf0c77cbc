/*
 * Starts and stops the world map. InitMap makes the province array first, since the later loaders
 * write into it, then reads the boxes, the adjacency and the display tables in an order where each
 * step finds what it needs. ReadBoundingBoxes and LoadAdjacencyTable copy file data into
 * g_provinces, and the adjacency also settles g_provinceCount for the loops that follow.
 * ShutdownMap drops what refers to the provinces before it frees the array.
 */
#include "world/MapInit.h"

#include "core/Geometry.h"
#include "engine/MainLoop.h"
#include "world/Areas.h"
#include "world/GameMap.h"
#include "world/LightMap.h"
#include "world/MapModes.h"
#include "world/MapSymbols.h"
#include "world/MapTables.h"
#include "world/MiniMap.h"
#include "world/Province.h"

#include <algorithm>
#include <vector>

void BuildMinimap() {
    FreeMinimap();
    g_miniMap = new CMiniMap();
}

uint8_t InitMap() {
    MakeProvinceArray(kMaxProvinceCount);
    // The boxes reach the provinces only through ReadBoundingBoxes, so the table is read again
    // after it has been built.
    if (!ReadBoundingBoxes()) {
        BuildBoundingBoxTable();
        ReadBoundingBoxes();
    }
    // May lower g_provinceCount, so it has to run before SetMapMode, which loops over that count.
    LoadAdjacencyTable();
    LoadRiverDefinitions();
    PumpWindowsMessage();
    LoadLightMaps();
    LoadColourScales();
    BuildMinimap();
    SetMapMode(0, 1);
    BuildMapPalette();
    LoadTileOverlay();
    LoadMapSymbols();
    return 1;
}

void ShutdownMap() {
    FreeMapSymbols();
    FreeTileOverlay();
    FreeLightMaps();
    // The groupings point into the array.
    ResetMapGroupings();
    g_landmassOfProvince.clear();
    g_landmassProvinces.clear();
    g_riverList.RemoveAll();
    FreeProvinceArray();
    FreeMinimap();
    FreeMapView();
}

bool ReadBoundingBoxes() {
    const int count = g_provinceCount;
    std::vector<SMapBox> boxes(static_cast<size_t>(count));
    // The present boxes go in and come back whatever the answer is, so an entry the reader leaves
    // alone keeps its old values.
    for (int i = 0; i < count; ++i) {
        const int* box = g_provinces[i].boundingBox;
        boxes[static_cast<size_t>(i)] = SMapBox{box[0], box[1], box[2], box[3]};
    }
    const bool read = ReadBoundingBoxFile(boxes.data(), count);
    for (int i = 0; i < count; ++i) {
        const SMapBox& box = boxes[static_cast<size_t>(i)];
        int* to = g_provinces[i].boundingBox;
        to[0] = box.minX;
        to[1] = box.minY;
        to[2] = box.maxX;
        to[3] = box.maxY;
    }
    return read;
}

// A failed write is not the player's concern: the boxes are built again on the next start.
void BuildBoundingBoxTable() {
    BuildBoundingBoxFile();
}

bool LoadAdjacencyTable() {
    const SAdjacencyTable table = ReadAdjacencyFile();
    // A table for more provinces than the array holds is read only as far as the array goes.
    g_provinceCount = std::min(table.count, GetProvinceArraySize());
    if (g_provinceCount > 0) {
        g_provinces[0].neighbourCount = 0;
        g_provinces[0].neighbourRecordCount = 0;
    }
    for (int i = 1; i < g_provinceCount; ++i) {
        CProvince& province = g_provinces[i];
        // Province i owns the records from starts[i] up to starts[i + 1]: starts of 10 and 14 give
        // it records 10 to 13.
        const int32_t first = table.starts[static_cast<size_t>(i)];
        const int count = table.starts[static_cast<size_t>(i) + 1] - first;
        province.MakeNeighbourRecords(count);
        // The records before the first inland-water neighbour lead; at start-up no terrain is
        // known yet, so all of them do.
        int leading = count;
        for (int k = 0; k < count; ++k) {
            const SAdjacencyRecord& record = table.records[static_cast<size_t>(first + k)];
            const CProvince* other = GetProvince(record.id);
            // leading == count also means that no inland water was found yet. With 5 records and
            // water at 2 and 4, leading stays 2.
            if (leading == count && other && other->terrain == kTerrainInlandWater) leading = k;
            province.SetNeighbourRecord(k, SNeighbour{record.id, record.kind, record.extra});
        }
        province.neighbourCount = leading;
    }
    NoteLandShapeChanged();
    return true;
}

void GetProvinceCentre(CPoint& out, int id) {
    const CProvince* province = GetProvince(id == -1 ? 1 : id);
    if (!province) {
        out = CPoint(0, 0);
        return;
    }
    const int* box = province->boundingBox;
    out = CPoint(box[0] + (box[2] - box[0]) / 2, box[1] + (box[3] - box[1]) / 2);
}

/*
 * Prepares the map for a game and clears it afterwards. StartGameMap reads the province table, and
 * from it come the drawing order, the border entries, the naval distances and at last the areas; a
 * table that does not open stops all of this. EndGameMap undoes it in the other direction, areas
 * before provinces.
 */
#include "world/GameMapLoad.h"

#include "core/Diagnostics.h"
#include "core/ModFolder.h"
#include "engine/Startup.h"
#include "frontend/LoadingBar.h"
#include "platform/DataPath.h"
#include "world/AreaGraph.h"
#include "world/MapModes.h"
#include "world/NavalDistance.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

constexpr const char* kProvinceTable = "db\\province.csv";

// The order matters to ResolveBorderCode: it takes the first two entries for a visible owner and
// the last two for one that is not.
constexpr int kBorderColourSlots[kBorderProvinceCount] = {24, 25, 24 | 32, 25 | 32};

}  // namespace

int g_provincesByY[kMaxProvinceCount];

void SortProvincesByY() {
    // The count is limited to the fixed size of g_provincesByY, so provinces beyond it would get
    // no place in the order.
    const int count = std::clamp(g_provinceCount, 0, kMaxProvinceCount);
    std::iota(g_provincesByY, g_provincesByY + count, 0);
    if (!g_provinces) return;
    // Stable, so that provinces on one row keep id order on every machine.
    std::stable_sort(g_provincesByY, g_provincesByY + count,
                     [](int a, int b) { return g_provinces[a].unitPosition.y < g_provinces[b].unitPosition.y; });
}

void SetUpBorderProvinces() {
    if (!g_provinces) return;
    CProvince& none = g_provinces[0];
    none.drawEnabled = 0;
    for (int k = 0; k < kBorderProvinceCount; ++k) g_provinces[g_provinceCount + k].colourSlot = kBorderColourSlots[k];
    none.colourSlot = kFogSlot;
    for (int k = 0; k < kBorderProvinceCount; ++k) g_provinces[g_provinceCount + k].visible = k < 2 ? 1 : 0;
    none.visible = 0;
    for (int k = 0; k < kBorderProvinceCount; ++k) g_provinces[g_provinceCount + k].SetProvinceId(g_provinceCount + k);
}

bool LoadProvinceDatabase() {
    // Opened only to learn whether the table is there; it is closed again before
    // ReadProvinceDatabase runs.
    std::FILE* probe = OpenDataFileModFirst(g_modFolder, kProvinceTable, "rb", nullptr);
    if (!probe) {
        ReportParsingError("The province database does not open:", kProvinceTable, kProvinceTable, "");
        return false;
    }
    std::fclose(probe);
    ReadProvinceDatabase();
    SortProvincesByY();
    SetUpBorderProvinces();
    // Building the table takes seconds on a fresh tree: the loading bar says so while it runs.
    LoadNavalDistances(GetSeaIndexCount(), [](int percent) {
        if (g_loadingBar) ShowLoadingProgress(*g_loadingBar, percent, "INIT_NAVAL_DISTANCES");
    });
    for (int id = 0; id < g_provinceCount; ++id) {
        CProvince& p = g_provinces[id];
        // Reset first, then set when at least one neighbour's kind lies below
        // kAdjacencyImpassable.
        p.hasCrossing = 0;
        for (int i = 0; i < p.GetNeighbourCount(); ++i)
            if (p.GetNeighbour(i).kind < kAdjacencyImpassable) p.hasCrossing = 1;
    }
    return true;
}

bool StartGameMap() {
    if (!LoadProvinceDatabase()) return false;
    BuildSeaAndLakeAreas();
    RebuildAreas();
    return true;
}

void EndGameMap() {
    // The areas go first: clearing a province's state would delete the ports they refer to.
    DestroyAllAreas();
    // The bound takes in the border entries stored after the last province.
    for (int id = 0; id < g_provinceCount + kBorderProvinceCount && g_provinces; ++id) g_provinces[id].ClearDynamicState();
}

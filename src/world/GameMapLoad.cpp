#include "world/GameMapLoad.h"

#include "core/Diagnostics.h"
#include "core/ModFolder.h"
#include "platform/DataPath.h"
#include "world/AreaGraph.h"
#include "world/NavalDistance.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include <cstdio>

namespace {

constexpr const char* kProvinceTable = "db\\province.csv";

}  // namespace

bool LoadProvinceDatabase() {
    std::FILE* probe = OpenDataFileModFirst(g_modFolder, kProvinceTable, "rb", nullptr);
    if (!probe) {
        ReportParsingError("The province database does not open:", kProvinceTable, kProvinceTable, "");
        return false;
    }
    std::fclose(probe);
    ReadProvinceDatabase();
    LoadNavalDistances(GetSeaIndexCount());
    for (int id = 0; id < g_provinceCount; ++id) {
        CProvince& p = g_provinces[id];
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
    for (int id = 0; id < g_provinceCount + kBorderProvinceCount && g_provinces; ++id) g_provinces[id].ClearDynamicState();
}

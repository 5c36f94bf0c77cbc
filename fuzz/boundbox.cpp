// Feeds arbitrary bytes to the reader of the bounding-box cache ("map\boundbox.tbl") as the
// start-up takes it (a refused cache is built again from the run table, here absent), then draws
// on them as the map view does: whether each province is on screen at every zoom, and its centre.
#include "FuzzData.h"

#include "core/Geometry.h"
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "world/MapTables.h"
#include "world/Province.h"

namespace {

constexpr int kProvinces = 64;

bool Initialise() {
    fuzz::UseFuzzFolder("vq_fuzz_boundbox");
    MakeProvinceArray(kProvinces);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = Initialise();
    (void)initialised;
    fuzz::WriteGameFile("map\\boundbox.tbl", data, size);
    for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].SetBoundingBox(0, 0, 0, 0);
    if (!ReadBoundingBoxes()) {
        BuildBoundingBoxTable();
        ReadBoundingBoxes();
    }
    for (int id = 0; id < g_provinceCount; ++id) {
        const int* box = g_provinces[id].boundingBox;
        fuzz::Check(IsBoxOnMap(SMapBox{box[0], box[1], box[2], box[3]}));
        for (int zoom = 0; zoom < 4; ++zoom) {
            g_mapZoom = zoom;
            (void)IsProvinceOnScreen(id);
        }
        CPoint centre;
        GetProvinceCentre(centre, id);
    }
    g_mapZoom = 0;
    RemoveDataFile("map\\boundbox.tbl");
    return 0;
}

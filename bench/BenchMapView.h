// The map view as a game shows it, over the data root's map tables: every province seen and drawn,
// the political map mode, scrolled to Europe.
#pragma once

#include "world/GameMap.h"
#include "world/GameMapLoad.h"
#include "world/MapInit.h"
#include "world/MapModes.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

inline CGameMap* MakeBenchMapView() {
    InitMap();
    ReadProvinceDatabase();
    SortProvincesByY();
    SetUpBorderProvinces();
    for (int id = 1; id < g_provinceCount; ++id) g_provinces[id].visible = g_provinces[id].drawEnabled = 1;
    SetMapMode(0, 1);
    auto* view = new CGameMap;
    ScrollMapTo(15400, 2500);
    return view;
}

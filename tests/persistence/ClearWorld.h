// Puts the world of a read game back to empty between the reads of one test: no countries, no
// saved-game state, provinces without owner or controller.
#pragma once

#include "core/VQObj.h"
#include "country/Country.h"
#include "persistence/SavedGame.h"
#include "world/Province.h"

#include <algorithm>
#include <iterator>

inline void ClearReadWorld() {
    delete g_countryObjects;
    g_countryObjects = new CVQObjectList;
    std::fill(std::begin(g_countries), std::end(g_countries), nullptr);
    ResetSavedGameState();
    for (int id = 0; id < g_provinceCount; ++id) {
        g_provinces[id].owner = nullptr;
        g_provinces[id].controller = nullptr;
        g_provinces[id].unenterable = 0;
    }
}

// The misc rules values read by position: economy value n (the production rules' accessor),
// combat value n and research value n; 0 for a position the lists do not have or before the rules
// are loaded.
#pragma once

#include "country/economy/ProductionCosts.h"
#include "rules/Global.h"

#include <iterator>

inline float MiscCombat(int n) {
    return g_global && n >= 0 && n < static_cast<int>(std::size(g_global->miscCombat)) ? g_global->miscCombat[n]
                                                                                      : 0.0f;
}

inline float MiscResearch(int n) {
    return g_global && n >= 0 && n < static_cast<int>(std::size(g_global->miscResearch)) ? g_global->miscResearch[n]
                                                                                        : 0.0f;
}

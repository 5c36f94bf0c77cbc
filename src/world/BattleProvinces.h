// The provinces that hold a battle list, so that the screens listing battles need not walk the
// whole map on every input event.
#pragma once

#include <set>

// The indices into g_provinces (below g_provinceCount), ascending, of every province that holds a
// battle list. Kept by CProvince::MakeCombatList; taken afresh from the whole array when the array
// or its size changed since.
const std::set<int>& ProvincesWithBattleLists();

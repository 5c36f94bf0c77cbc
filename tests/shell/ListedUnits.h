// The live units of a unit list in list order, for the selection tests.
#pragma once

#include "core/List.h"

#include <vector>

class CVQUnit;

inline std::vector<CVQUnit*> ListedUnits(const CList<CVQUnit*>& list) {
    std::vector<CVQUnit*> units;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed) units.push_back(node->value);
    return units;
}

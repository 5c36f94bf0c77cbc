// The live entries of a list, copied in order: a walk over the copy may change the list.
#pragma once

#include "core/List.h"

#include <vector>

template <class T>
std::vector<T> ListEntries(const CList<T>& list) {
    std::vector<T> entries;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed) entries.push_back(node->value);
    return entries;
}

// Walks over the lists the land-war agents keep (units, front records): removed nodes and null
// entries are passed over, and a copy lets the walk change the list it came from.
#pragma once

#include "core/List.h"

#include <vector>

template <class T, class F>
void ForEachLiveEntry(const CList<T*>& list, F&& f) {
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) f(node->value);
}

template <class T>
std::vector<T*> LiveEntries(const CList<T*>& list) {
    std::vector<T*> copy;
    ForEachLiveEntry(list, [&](T* value) { copy.push_back(value); });
    return copy;
}

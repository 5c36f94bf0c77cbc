// The texts of a list box's rows, for the box tests; a row that is no text shows as "<row>".
#pragma once

#include "engine/widgets/NewListBox.h"

#include <string>
#include <vector>

inline std::vector<std::string> ListBoxLines(const CNewListBox& list) {
    std::vector<std::string> lines;
    for (auto it = list.Begin(); it.IsValid();) {
        const auto* row = dynamic_cast<const CNewListBoxString*>(it.Next().Get());
        lines.push_back(row ? row->GetFullText() : "<row>");
    }
    return lines;
}

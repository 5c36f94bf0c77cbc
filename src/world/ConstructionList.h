// The constructions under way in a province. The list owns them: a province's list deletes what
// it still holds when it ends.
#pragma once

#include "core/List.h"

class CVQConstruction;

class CVQConstructionList : public CList<CVQConstruction*> {
public:
    CVQConstructionList() = default;
    ~CVQConstructionList() override;

    // The tooltip of the first construction under the point, in list order; null when none.
    const char* Describe(int x, int y);
};

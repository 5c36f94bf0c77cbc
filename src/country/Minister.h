// CMinister: a minister of a country's government, found by its dynamic identity; what the
// modifier sums read of it is its personality. The minister rules complete it.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"
#include "rules/Personality.h"

#include <string>
#include <vector>

class CMinister : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    // The id of its personality; 0 (the built-in one) when it has none.
    int GetPersonalityId() const { return m_personality ? m_personality->id : 0; }

    const CMinisterPersonality* m_personality = nullptr;
    int country = 0;
    int position = 0;          // 0 head of state .. 9 chief of air force; 10 none
    std::vector<int> cabinet;  // cabinet codes: 0 ruling, 1 to 7 the others, 8 replacements
    int year = 0;
    int category = 4;          // ideology category 0..9
    int loyalty = 0;           // 0 very low .. 4 very high
    std::string picture;       // at most 63 characters
};

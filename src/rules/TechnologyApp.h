// CTechnologyApp: a technology application of the rules database, found by its identity in the
// identity map, with its research state for each country (0: may be researched now).
#pragma once

#include "core/Identity.h"

#include <map>

constexpr int kResearchTypeCount = 34;

class CTechnologyApp : public CIdentity {
public:
    int GetResearchState(int countryId) const {
        auto it = m_researchState.find(countryId);
        return it == m_researchState.end() ? 0 : it->second;
    }

    std::map<int, int> m_researchState;
};

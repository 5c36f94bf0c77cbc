// CVQPreferences: a country's AI preference record. The host's diplomacy reads its resistance
// list: how strongly the country resists the influence of each other country. Its local flags
// are the country's own named flags, set by events and tested by their triggers.
#pragma once

#include "scripted/Flags.h"

#include <map>
#include <set>

class CVQPreferences {
public:
    // The value of the "resistance" list for the country; 0 when it is not listed.
    float GetResistanceValue(int countryId) const {
        auto it = m_resistance.find(countryId);
        return it == m_resistance.end() ? 0.0f : it->second;
    }

    // Area records (by index) whose sea the country's fleets avoid.
    bool IsDangerousSeaArea(int areaIndex) const { return m_dangerousSeaAreas.count(areaIndex) != 0; }

    // Target values of the air marshal: the weight of IC-days, of manpower, and the strength
    // below which a division is valued by its cost rather than its full price.
    float icDaysCostFactor = 10.0f;
    float manpowerCostFactor = 100.0f;
    float destructionRiskThreshold = 0.2f;

    std::map<int, float> m_resistance;
    std::set<int> m_dangerousSeaAreas;
    CFlags localFlags;
};

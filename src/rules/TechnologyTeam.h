// A research team, as the pools, the production server and the network checks see it; the
// research rules complete it.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"

#include <array>
#include <string>

constexpr int kResearchTypeCount = 34;

// A research team: the country it works for, and whether it is busy. The name is the object's.
class CTechnologyTeam : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    int m_country = 0;
    int m_currentProject = 0;
    bool IsBusy() const { return m_currentProject != 0; }

    float m_skill = 0.0f;  // 1 to 10
    std::array<bool, kResearchTypeCount> m_researchTypes{};
    std::string m_picture;  // at most 63 characters
    int m_origin = 0;       // the country it came from
    int m_endYear = 99999;
    int m_startYear = 0;
    // It carries changes that only a saved game keeps.
    bool m_changed = false;
};

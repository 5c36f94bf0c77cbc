// A research team, as the production server and the network checks see it; the research rules
// complete it.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"

// A research team: the country it works for, and whether it is busy.
class CTechnologyTeam : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    int m_country = 0;
    int m_currentProject = 0;
    bool IsBusy() const { return m_currentProject != 0; }
};

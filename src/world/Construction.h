// A construction under way in a province, as the servers and the network checks see it; the
// map's building rules complete it.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"

// A construction under way in a province, for its country.
class CConstruction : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    int m_country = 0;
};

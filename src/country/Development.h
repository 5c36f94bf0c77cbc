// A production item of a country, as the production server and the network checks see it; the
// production rules complete it.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"

// A production item (a development): it knows its owning country.
class CDevelopment : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    int m_country = 0;
};

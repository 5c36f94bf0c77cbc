// CVQTreaty: a treaty between two countries (trade, non-aggression, peace), held in the rules
// database's treaty list. The diplomacy rules complete it.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/VQObj.h"

class CVQTreaty : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }

    int m_type = 0;
    int m_country1 = 0;
    int m_country2 = 0;
    CGameDate m_startDate;
    CGameDate m_expiryDate;
};

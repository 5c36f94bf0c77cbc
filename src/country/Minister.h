// CMinister: a minister of a country's government, found by its dynamic identity; what the
// modifier sums read of it is its personality. The minister rules complete it.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"
#include "rules/Personality.h"

class CMinister : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    // The id of its personality; 0 (the built-in one) when it has none.
    int GetPersonalityId() const { return m_personality ? m_personality->id : 0; }

    const CMinisterPersonality* m_personality = nullptr;
};

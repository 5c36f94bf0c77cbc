// An AI air plan as the air bases see it: the air units it flies with. The air marshal's plans
// derive from it; a base only keeps pointers to the plans that use it.
#pragma once

#include "military/UnitList.h"

class CAIAirPlan {
public:
    CAIAirPlan() = default;
    virtual ~CAIAirPlan() { airUnits.RemoveAll(); }
    CAIAirPlan(const CAIAirPlan&) = delete;
    CAIAirPlan& operator=(const CAIAirPlan&) = delete;

    // The plan's air units; a reorganisation plan answers its own list.
    virtual const CVQUnitList* GetAirUnits() const { return &airUnits; }

    CVQUnitList airUnits;  // not owned
};

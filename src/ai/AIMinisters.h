// The agents a king makes: the ministers, the admiral, the generals of the areas and the two
// ministers that are plans (garrison and transport), gathered for the king and the tests.
#pragma once

#include "ai/AIAgent.h"
#include "ai/AIPlan.h"
#include "ai/ministers/AIArmamentMinister.h"
#include "ai/ministers/AIForeignMinister.h"
#include "ai/ministers/AIResearcher.h"
#include "ai/ministers/AITraderMinister.h"
#include "ai/operations/Admiral.h"
#include "ai/operations/AirMarshal.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/TransportMinister.h"
#include "military/UnitList.h"

class CVQOwnerArea;

// The unit lists of an agent that holds units of every kind.
template <class Base>
class CAIUnitHolder : public Base {
public:
    using Base::Base;
    CVQUnitList* GetArmyList() override { return &m_armies; }
    CVQUnitList* GetFleetList() override { return &m_fleets; }
    CVQUnitList* GetAirList() override { return &m_airUnits; }
    bool ReceiveArmy(CVQUnit* unit) override { return Take(unit); }
    bool ReceiveFleet(CVQUnit* unit) override { return Take(unit); }
    bool ReceiveAir(CVQUnit* unit) override { return Take(unit); }
    void ReleaseArmy(CVQUnit* unit) override { m_armies.Remove(unit); }
    void ReleaseFleet(CVQUnit* unit) override { m_fleets.Remove(unit); }
    void ReleaseAir(CVQUnit* unit) override { m_airUnits.Remove(unit); }

protected:
    bool Take(CVQUnit* unit) {
        if (!unit || !this->IsActive()) return false;
        this->TakeUnit(unit);
        return true;
    }
    CVQUnitList m_armies, m_fleets, m_airUnits;
};

class CAIMinisterBase : public CAIMinister {
public:
    explicit CAIMinisterBase(CAIKing* king);
};


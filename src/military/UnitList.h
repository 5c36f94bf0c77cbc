// CVQUnitList: the units standing in one place (a province, a port), front to back. It owns
// nothing; the countries own their units.
#pragma once

#include "core/List.h"

#include <string>

class CVQUnit;

class CVQUnitList : public CList<CVQUnit*> {
public:
    // A fleet in the list that can carry the army: its owner's, with free transport room.
    CVQUnit* FindTransportFleetFor(const CVQUnit* army) const;
    // The divisions of the units whose owners the country is at war with; 0 without an army here.
    int CountEnemyDivisions(const class CVQCountry* country) const;
    // A unit of the country here holds an HQ under a senior commander.
    bool HasSeniorHQ(int country) const;
    // The divisions of the air units; the divisions of every unit.
    int CountAirDivisions() const;
    int CountDivisions() const;
    // The divisions of the armies.
    int CountArmyDivisions() const;
    // One add-destination order (58) to the unit server for every unit that is not retreating,
    // with the host rule: a client sends it, the host and a single player run it at once.
    void SendMoveOrder(int destination, int flag, const class CGameDate& date) const;
    void AddMoveDestination(int destination, const class CGameDate& date) const { SendMoveOrder(destination, 1, date); }

    // ---- Stack texts and orders (UnitListStack.cpp).
    // What the viewer knows of the other country: its army detection against the other's
    // concealment, 100 for itself, its allies, its alliance and its vassals.
    static float GetIntelligenceValue(const class CVQCountry& viewer, const class CVQCountry& other);
    // The count of a stack at a detail level: exact at 5, "%d?" rounded down to 3s at 4 and to
    // 5s at 3 (at least 1), "?" below.
    static std::string FormatStackCount(int count, int level);
    // The detail the viewer has of this stack (2 to 5; 0 when nothing raises it).
    int GetStackDetailLevel(const class CVQCountry& viewer) const;
    // The count label of a layer's units (0, 2 armies, 1 air, 4 fleets): air and other divisions,
    // "%s/%s" when both are there.
    std::string GetStackCountLabel(const class CVQCountry& viewer, int layer) const;
    // The stack's tooltip as the viewer knows it.
    std::string GetStackTooltip(const class CVQCountry& viewer) const;
    // Screens (types 22, 25) against the other warships of the fleets: 1 when screens are at least
    // as many or there are no others, 0 without screens.
    float GetScreeningRatio() const;
    // The mission for every unit that is not retreating, scope 0, percentage 0, day and night.
    void SetMissionForAll(int type, int target, bool addDestination, const class CGameDate& start,
                          const class CGameDate& end) const;
};

// The lists that name their purpose: air plans, land and naval battle sides.
class CVQAirList : public CVQUnitList {};
class CVQArmyList : public CVQUnitList {};
class CVQFleetList : public CVQUnitList {};

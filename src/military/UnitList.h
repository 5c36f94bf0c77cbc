// CVQUnitList: the units standing in one place (a province, a port), front to back. It owns
// nothing; the countries own their units.
#pragma once

#include "core/List.h"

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
    // One add-destination order (58) to the unit server for every unit that is not retreating,
    // with the host rule: a client sends it, the host and a single player run it at once.
    void SendMoveOrder(int destination, int flag, const class CGameDate& date) const;
    void AddMoveDestination(int destination, const class CGameDate& date) const { SendMoveOrder(destination, 1, date); }
};

// CVQUnitList: the units standing in one place (a province, a port), front to back. It owns
// nothing; the countries own their units.
#pragma once

#include "core/List.h"

#include <string>

class CVQUnit;
class CSpriteWorld;

class CVQUnitList : public CList<CVQUnit*> {
public:
    // ---- Drawing the stack of one map position and its hit tests (UnitListDraw.cpp). Layers:
    // 2 armies, 1 air, 4 fleets (a unit's kind), drawn 0, 2, 1, 4.
    // Every layer, staggered when the settings' counter display is on, flat otherwise.
    void DrawCounters(int time, bool barsOnly);
    // Places the strength strips of the layer's visible units (the last nine at most, one
    // retreating unit) and notes whether the list holds a selected unit.
    virtual void LayoutCounters(int layer, bool raised, bool barsOnly);
    // The layer's top counter, its count label, and the status bars of the visible units.
    virtual void DrawStackFlat(int layer, bool raised, bool barsOnly);
    // Every visible counter of the layer, each 4 pixels up and left of the one before.
    virtual void DrawStackStaggered(int layer, bool raised, bool barsOnly);
    // Advances the strip and counter pictures of the units and of the armies the fleets carry.
    virtual void TickCounterSprites(int time);
    // The sprite at the status bar of every unit that passes the test in a province on show.
    virtual void DrawStatusBars(int time, bool (*test)(const CVQUnit&), CSpriteWorld* sprite);
    // Each unit's path as an arrow grown to its end, from where its counter stands (an army
    // aboard at its carrier's counter, 16 right and 6 up) through its path's provinces.
    void DrawPaths() const;
    // The first unit whose status bar holds the screen point; null when none.
    virtual CVQUnit* HitTestStatusBar(int x, int y) const;
    // The first army of the first fleet whose carried-army marker holds the point.
    virtual CVQUnit* HitTestCarriedArmy(int x, int y) const;
    // The last visible unit of the layer, a selected one preferred; null when none.
    CVQUnit* FindTopCounter(int layer) const;
    // The layer's count label for the local player, at (x + 6, y + 24) when that is on screen.
    void DrawStackCountLabel(int layer, int x, int y) const;
    // The flag over each located unit that is not retreating: exiled, or its controller's.
    void RefreshCounterFlags();
    // The same over any list of units (a country's).
    static void RefreshCounterFlagsOf(const CList<CVQUnit*>& units);
    bool HoldsSelectedUnit() const { return m_holdsSelected; }
    bool ContainsUnit(CVQUnit* unit) const { return Contains(unit); }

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

    // ---- The player's orders to a group (UnitListOrders.cpp).
    // The mission through each unit's own order (which moves it for the moving types), for every
    // unit that is not retreating; replace 0 queues the move behind the current one.
    void SetMission(int type, int target, const class CGameDate& start, const class CGameDate& end,
                    bool replace) const;
    // The province all units stand in; 0 when they stand apart or the list is empty.
    int GetCommonProvince() const;
    // Every army of the armies finds a fleet of this list of its own country, not fighting, with
    // room left for it once the armies before it took theirs.
    bool HasTransportForArmies(const CVQUnitList& armies) const;
    // An air unit of the list, at its base and free, with room for all the unit's divisions.
    bool HasAirTransportFor(const CVQUnit& unit) const;

private:
    bool m_holdsSelected = false;  // set by the layout when a unit of the list is selected
};

// The lists that name their purpose: air plans, land and naval battle sides.
class CVQAirList : public CVQUnitList {};
class CVQArmyList : public CVQUnitList {};
class CVQFleetList : public CVQUnitList {};

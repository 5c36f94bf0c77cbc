// CAIAirPlan: the base of every air plan of the computer opponent. A plan ties one air unit (its
// air list) to an air base and to a copy of the unit's actual task force, and says what flying
// it from there is worth. The bases keep pointers to the plans that use them, not owned.
#pragma once

#include "ai/AIPlan.h"
#include "ai/operations/AirOOB.h"
#include "military/UnitList.h"

class CAirBase;
class CAIAirMarshal;
class CProvince;

// The air base of the province when it has one; null otherwise.
CAirBase* GetAirBaseOf(const CProvince* province);
CAirBase* GetAirBaseOf(int province);

class CAIAirPlan : public CAIPlan {
public:
    friend class CAirPlanFields;

    explicit CAIAirPlan(CAIKing* king) : CAIPlan(king) {}
    // Leaves its base's list and clears the unit pointers that still name it.
    ~CAIAirPlan() override;

    // Joins the base's list, stamps the start and ticks an hour ahead.
    void Start() override;
    // Leaves the base's list and hands its units to its owner.
    void Stop() override;
    CVQUnitList* GetAirList() override { return &airUnits; }
    bool ReceiveAir(CVQUnit* unit) override;
    void ReleaseAir(CVQUnit* unit) override { airUnits.Remove(unit); }

    virtual float GetValue() = 0;
    virtual void TraceValue() = 0;
    virtual void SetTaskForceAndBase(const CActualAirTaskForce& taskForce, CAirBase* base);

    // The plan's air units as the base counts them.
    virtual const CVQUnitList* GetAirUnits() const { return &airUnits; }

    // The distance from where the unit stands to the base, the map wrapping sideways.
    float GetBaseDistance() const;
    // Takes the unit's identity afresh and forgets the cached type and minimums.
    void ResetTaskForce();
    // The base, unless the building went away.
    CAirBase* GetBase() const { return m_base; }
    int GetBaseProvince() const;
    CActualAirTaskForce& GetTaskForce() { return m_taskForce; }
    // The base's building is going away.
    void ForgetBase() { m_base = nullptr; }
    // The plan's unit names it (current or precalculated): it clears them when deleted.
    void MarkNamedByUnit() { m_namedByUnit = true; }

    CVQUnitList airUnits;  // not owned

protected:
    // The first unit of the air list; null when none.
    CVQUnit* GetUnit() const;
    // Based at the plan's base and standing in its province.
    bool IsAtBase(const CVQUnit& unit) const;
    // The air base of the unit's base province is the plan's base.
    bool IsBasedAtBase(const CVQUnit& unit) const;
    // The base's controller lets the unit's owner in.
    bool HasBaseAccess(const CVQUnit& unit) const;
    // The common head of the ticks: false (the tick is over) when the plan was cancelled or the
    // unit is busy bombarding (then only rescheduled). `unit` is the plan's unit.
    bool BeginTick(CVQUnit*& unit);
    // Mission 2 to the province, then the move there.
    void OrderRebase(CVQUnit& unit, int province);
    // The air marshal of the plan's king; null when none.
    CAIAirMarshal* GetMarshal() const;
    // The minimum mission strength and organisation of the preferences, as stored.
    float GetMinMissionStrength() const;

    CAirBase* m_base = nullptr;
    CActualAirTaskForce m_taskForce;
    bool m_namedByUnit = false;
};

// Sends the unit a mission order with both flags set, processed at once.
void SendAirMission(CVQUnit& unit, int mission, int province, float percentage, bool day, bool night,
                    const CGameDate& start, const CGameDate& end, int scope);
// The mission order; when the unit was moving and not yet on this mission against the province, a
// move to where it stands ends the move.
void OrderAirMission(CVQUnit& unit, int mission, int province, float percentage, bool day, bool night,
                     const CGameDate& start, const CGameDate& end, int scope = 0);

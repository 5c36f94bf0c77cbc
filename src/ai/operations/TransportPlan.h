// CAITransportPlan: carries one army across the sea for another agent. The army walks to the
// first sea step of its route, the king sends a fleet there, the fleet takes it aboard, sails
// the sea steps and lands it in the first land province after them; the army then goes back to
// the agent that asked and the fleet to the king.
#pragma once

#include "ai/AIPlan.h"
#include "military/UnitList.h"
#include "world/Path.h"

class CAITransportPlan : public CAIMilitaryPlan {
public:
    explicit CAITransportPlan(CAIKing* king) : CAIMilitaryPlan(king) {}

    void NotifyTick(int argument) override;
    void OnArmyEntered(CVQUnit* unit) override;
    void OnFleetEntered(CVQUnit* unit) override;
    void Finish() override;
    void Cancel() override;
    CVQUnitList* GetArmyList() override { return &m_armies; }
    bool ReceiveArmy(CVQUnit* unit) override;
    void ReleaseArmy(CVQUnit* unit) override;
    CVQUnitList* GetFleetList() override { return &m_fleets; }
    bool ReceiveFleet(CVQUnit* unit) override;
    void ReleaseFleet(CVQUnit* unit) override { m_fleets.Remove(unit); }
    int GetPlanType() const override { return kPlanTransport; }

    // Sets the destination and finds the route; a priority of -1 when there is none or the
    // country lacks the transport ships.
    virtual void PlanRoute(CVQUnit* unit, int province);
    virtual void StartTransport(CVQUnit* unit);
    CVQTransportPath& GetTransportPath() { return m_path; }
    // The priority PlanRoute left: the plan's own, below -0.1 when there is no route.
    float GetRoutePriority() const { return m_priority; }

    int GetTransitPoint() const { return m_transitPoint; }
    bool IsWaitingForFleet() const { return m_waiting; }

    // Hours without a fleet after which the plan gives up: a year, a month, a day and an hour.
    static constexpr int kFleetWaitHours = 9385;

private:
    // A saved game's "aistate" block writes and restores the plan.
    friend class CTransportSavedState;
    void LoadArmies();
    void UnloadArmies();
    void MoveToUnloadPoint();
    // The route's provinces in order.
    std::vector<int> Route() const { return m_path.GetPath(); }
    // One move order to the unit server per unit, the first replacing the unit's orders.
    static void OrderMove(CVQUnit& unit, int province, bool replace);

    CVQUnitList m_armies;
    CVQUnitList m_fleets;
    CVQTransportPath m_path;
    int m_transitPoint = 0;
    bool m_waiting = true;
};

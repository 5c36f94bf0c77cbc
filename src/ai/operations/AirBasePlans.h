// The air plans that work from a base without a province target: staying at a base (idle),
// going to a base to regroup the unit's divisions into their desired task forces (reorganize),
// and carrying paratroopers to a wished drop (airborne assault).
#pragma once

#include "ai/AirPlan.h"

struct CParadropWish;

class CAIIdlePlan : public CAIAirPlan {
public:
    friend class CAirPlanFields;

    using CAIAirPlan::CAIAirPlan;
    int GetPlanType() const override { return 55; }
    void Start() override;
    void NotifyTick(int argument) override;
    float GetValue() override;
    void TraceValue() override;
    int GetState() const { return m_state; }

private:
    int m_state = 0;
};

class CAIReorganizePlan : public CAIAirPlan {
public:
    friend class CAirPlanFields;

    using CAIAirPlan::CAIAirPlan;
    int GetPlanType() const override { return 57; }
    void Start() override;
    void NotifyTick(int argument) override;
    float GetValue() override;
    void TraceValue() override;
    // Moves each division of the unit into the unit that holds its desired task force, or into a
    // new unit with a plan of its own; an emptied unit is disbanded.
    void Regroup(CVQUnit& unit);
    int GetState() const { return m_state; }
    // The state a plan made by Regroup starts from (Start keeps it).
    void SetStartState(int state) { m_startState = state; }

private:
    int m_state = 0;
    int m_startState = 0;
};

class CAIAirAssultPlan : public CAIAirPlan {
public:
    friend class CAirPlanFields;

    using CAIAirPlan::CAIAirPlan;
    ~CAIAirAssultPlan() override;
    int GetPlanType() const override { return 69; }
    // Takes the first free wish, or wishes a drop on the unit's mission target.
    void Start() override;
    // Lets go of the wish first.
    void Stop() override;
    void NotifyTick(int argument) override;
    float GetValue() override;
    void TraceValue() override;
    // The wish is going away: the unit goes back to the base and the plan ends once empty.
    void AbortDrop();
    // Lets go of the wish without touching the unit.
    void DetachWish();
    int GetState() const { return m_state; }
    CParadropWish* GetWish() const { return m_wish; }

private:
    void LoadAndLaunch(CVQUnit& unit);
    bool OrderDrop(CVQUnit& unit);

    CParadropWish* m_wish = nullptr;
    int m_state = 0;
};

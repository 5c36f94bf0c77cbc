// The attack plans: a plan gathers armies for one target province, weighs the power it has
// against the power it wants, sends its armies in and finishes or gives up. The land attack holds
// the machinery; the invasion (the only kind the generals make) chooses coastal targets, gathers
// at a port and goes by sea where no safe land route leads.
#pragma once

#include "ai/AIPlan.h"
#include "military/UnitList.h"

class CVQOwnerArea;

// A marker base of the attack plans.
class CAIAttackPlan {
public:
    virtual ~CAIAttackPlan() = default;
};

class CAILandAttackPlan : public CAIAttackPlan, public CAIMilitaryPlan {
public:
    explicit CAILandAttackPlan(CAIKing* king) : CAIMilitaryPlan(king) {}

    void NotifyTick(int argument) override;
    void OnArmyEntered(CVQUnit* unit) override;
    void OnArmyCombatStarted(CVQUnit* unit) override;
    void OnProvinceControlChanged(CVQCountry* country, CProvince* province) override;
    void OnPeace(CVQCountry* country, CVQCountry* other) override;
    void Stop() override;
    void Start() override;
    bool IsFailing() const override;
    bool IsAttacking() const override { return IsActive(); }
    CVQUnitList* GetArmyList() override { return &m_armies; }
    bool ReceiveArmy(CVQUnit* unit) override;
    void ReleaseArmy(CVQUnit* unit) override;
    int GetPlanType() const override { return kPlanLandAttack; }
    CAIMilitaryPlan* CreateNew(CAIKing* king) override;
    void EvaluateTarget(CProvince* province, CVQOwnerArea* area) override;
    // A failing plan gives its battle up.
    int ShouldCallOffAttack(CVQCombat* battle) override;

    virtual float ComputeWantedPower();
    virtual float UpdatePowerHad();
    virtual float CountOwnDivisions();
    virtual float UpdateWantedPower();
    virtual CProvince* ChooseGatheringProvince(CVQUnit* unit);
    virtual bool IsReadyToAttack();
    virtual float GetPowerFactor() { return 1.0f; }
    virtual bool IsOver();
    virtual bool ShouldRetarget(CProvince* province);
    virtual void Engage();
    virtual void RequestOneArmy(CVQUnit* unit);
    virtual void RequestMissingPower();
    virtual CVQUnitList* GetAttackArmies() { return &m_armies; }

    // The attack state update: gathering (0) or attacking (1).
    void UpdateAttackState();

    bool engaged = false;
    float powerWanted = 0.0f;
    float powerHad = 0.0f;
    CProvince* gatheringProvince = nullptr;
    int attackState = 0;

protected:
    // A saved game's "aistate" block writes and restores the plan.
    friend class CGeneralSavedState;
    // The cheapest gathering place among the candidates, from the reference province.
    CProvince* CheapestGathering(CProvince* reference, const std::vector<CProvince*>& candidates) const;
    // The plan's unit or, from its armies, the province nearest to the target as the reference.
    CProvince* ChooseReference(CVQUnit* unit) const;
    CVQUnitList m_armies;
};

class CAIInvasionPlan : public CAILandAttackPlan {
public:
    explicit CAIInvasionPlan(CAIKing* king) : CAILandAttackPlan(king) {}

    void NotifyTick(int argument) override;
    void Start() override;
    void Stop() override;
    void Finish() override;
    void Cancel() override;
    int MoveUnit(CVQUnit* unit, int destination, int dropSteps) override;
    void OnPeonCancelled(CAIAgent* peon) override;
    bool ReceiveArmy(CVQUnit* unit) override;
    int GetPlanType() const override { return kPlanInvasion; }
    CAIMilitaryPlan* CreateNew(CAIKing* king) override;
    void EvaluateTarget(CProvince* province, CVQOwnerArea* area) override;
    float UpdateWantedPower() override;
    CProvince* ChooseGatheringProvince(CVQUnit* unit) override;
    bool IsOver() override;

    bool subPlanCancelled = false;

private:
    friend class CGeneralSavedState;
    // By land where a safe land route leads, else by sea.
    int Travel(CVQUnit* unit, int destination);
    bool NeedsSeaTransport(CVQUnit* unit, int destination);
    // The checks an invasion runs before its common tick; false when it ended.
    bool CheckStillWorthwhile();
    bool m_counted = false;  // counted among the king's running invasions
};

// Transport ships of the country's fleets.
int CountTransportShips(const CVQCountry& country);

// The general of one land area of its country: it keeps an unstarted invasion plan as a
// prototype, rates provinces of its area with it when their control changes or rebels rise
// there, keeps the two best candidates and starts them as its plans within a limit, and offers
// the armies that reach it to its plans, nearest target first.
#pragma once

#include "ai/AIMinisters.h"

#include <array>
#include <memory>

class CAIMilitaryPlan;
class CVQOwnerArea;

class CAIMilitaryMinister : public CAIMinisterBase {
public:
    explicit CAIMilitaryMinister(CAIKing* king) : CAIMinisterBase(king) {}
    ~CAIMilitaryMinister() override;

    void Stop() override;
    virtual void StartInArea(CVQOwnerArea* area);
    // The worth of the province to the minister, 0 to 1.
    virtual float RateProvince(CProvince* province);
    virtual void OnWarStateChanged() {}
    virtual void OnEnemyInArea(CProvince* /*province*/) {}
    virtual void ChooseHeadquarters();
    virtual void OnPlanFinished(int /*planType*/, CProvince* /*target*/) {}
    virtual void OnPlanCancelled(int /*planType*/, CProvince* /*target*/) {}
    virtual void OnUnitEntered(CVQUnit* unit);

    // Rates the province with the prototype and keeps it as a candidate when it ranks; true when
    // the prototype was taken.
    bool ConsiderTarget(CProvince* province);
    // Inserts the plan among the two candidates by priority; false when it would rank third.
    bool AddCandidate(CAIMilitaryPlan* plan);
    // Starts the candidates within the plan limit and cancels the weakest plan above it.
    void StartCandidates();
    // Offers the unit to the plans that do not watch it, nearest target first.
    bool OfferToPlans(CVQUnit* unit);
    int CountSubPlans() const;

    CVQOwnerArea* GetArea() const { return m_area; }
    CProvince* GetHeadquarters() const { return m_headquarters; }
    int GetCandidateCount() const { return m_candidateCount; }
    CAIMilitaryPlan* GetCandidate(int index) const { return m_candidates[static_cast<size_t>(index)].get(); }
    CAIMilitaryPlan* GetPrototype() const { return m_prototype.get(); }
    int planLimit = 0;

protected:
    // A saved game's "aistate" block writes and restores the general's candidates and plans.
    friend class CGeneralSavedState;
    void Begin(CVQOwnerArea* area);
    CProvince* m_headquarters = nullptr;
    CVQOwnerArea* m_area = nullptr;
    std::unique_ptr<CAIMilitaryPlan> m_prototype;
    std::array<std::unique_ptr<CAIMilitaryPlan>, 3> m_candidates;
    int m_candidateCount = 0;
    bool m_tickPending = false;
};

class CAIGeneral : public CAIMilitaryMinister {
public:
    using CAIMilitaryMinister::CAIMilitaryMinister;
    ~CAIGeneral() override;
    const char* TypeName() const override { return "General"; }
    CAIGeneral* AsGeneral() override { return this; }
    bool IsGeneral() const override { return true; }

    // Makes the prototype, takes the area and starts ticking.
    virtual void AssumeCommand(CVQOwnerArea* area);
    // 0 not owned by the country, 2 beside water or another owner, 3 inland.
    virtual int ClassifyProvince(CProvince* province);

    void NotifyTick(int argument) override;
    void OnArmyEntered(CVQUnit* unit) override;
    void OnProvinceControlChanged(CVQCountry* country, CProvince* province) override;
    void OnOwnerSet(CVQCountry* oldOwner, CProvince* province) override;
    void OnArmyCreated(CProvince* province) override;
    void OnWar(CVQCountry* country, CVQCountry* other) override;
    void Stop() override;
    void OnPeonFinished(CAIAgent* peon) override;
    void OnPeonCancelled(CAIAgent* peon) override;
    CVQUnitList* GetArmyList() override { return &m_armies; }
    // Offered to the plans; watched and refused when none takes it.
    bool ReceiveArmy(CVQUnit* unit) override;
    void ReleaseArmy(CVQUnit* unit) override { m_armies.Remove(unit); }

    // The area is going: the general no longer names it.
    void ForgetArea();

private:
    CVQUnitList m_armies;
};

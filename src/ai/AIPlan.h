// CAIPlan: the base of every plan of a king (fronts, the garrison and transport ministers, the
// sea transports, the air and attack plans). Plans in one tree share the top plan's priority and
// its watched-unit list. CAIMilitaryPlan adds the province the plan aims at.
#pragma once

#include "ai/AIAgent.h"
#include "ai/AIRequest.h"
#include "core/GameDate.h"

#include <array>

class CAIMilitaryPlan;

// Plan-type numbers of the classes that exist, and the name table indexed by plan type.
enum EAIPlanType {
    kPlanLandAttack = 2,
    kPlanTransport = 6,
    kPlanDefend = 10,
    kPlanNavalASW = 13,
    kPlanInvasion = 14,
    kPlanAirFirst = 55,
    kPlanAirLast = 70,
};
constexpr int kPlanTypeCount = 71;
extern const std::array<const char*, kPlanTypeCount> kPlanTypeNames;

class CAIPlan : public CAIPeon, public CAIAgent {
public:
    explicit CAIPlan(CAIKing* king);
    ~CAIPlan() override;

    // The top plan becomes the owner's when the owner is a plan; a fresh identity follows.
    void SetOwner(CAIAgent* owner) override;
    // Withdraws the requests from the king, then the agent's own kill.
    void Kill() override;
    void Start() override;
    const char* TypeName() const override;
    // Releases the peon, then cancels this plan while it is active: a cancelled sub-plan cancels
    // every active plan above it.
    void OnPeonCancelled(CAIAgent* peon) override;
    CVQUnit* AdoptUnit(CVQUnit* unit) override;
    bool IsPlan() const override { return true; }
    CAIPlan* AsPlan() override { return this; }
    CAIKing* GetKing() override { return m_king; }
    // A sub-plan watches through its top plan, so unit notices reach the top plan.
    bool WatchUnit(CVQUnit* unit) override;
    void UnwatchAllUnits() override;
    bool IsWatchingUnit(CVQUnit* unit) const override;
    void UnwatchUnit(CVQUnit* unit) override;
    void AddWatchedUnit(CVQUnit* unit) override;

    virtual int GetPlanType() const = 0;
    virtual bool IsMilitary() const { return false; }
    virtual CAIMilitaryPlan* AsMilitaryPlan() { return nullptr; }
    virtual void ResetPriority() { m_priority = 1.0f; }
    // 1 when this plan's top plan outranks the other's top plan, else 0.
    virtual float HasPriorityOver(const CAIPlan* other) const;
    virtual CVQUnit* AdoptAir(CVQUnit* unit) { return unit; }
    // 1 when the plan wants the battle it attacks in called off (a defending plan: non-zero);
    // no plan asks yet.
    virtual int ShouldCallOffAttack(class CVQCombat* /*battle*/) { return 0; }

    // The priority every comparison uses: the top plan's.
    float GetPriority() const { return m_topPlan->m_priority; }
    void SetPriority(float priority) { m_priority = priority; }
    CAIPlan* GetTopPlan() const { return m_topPlan; }
    const CGameDate& GetStartDate() const { return m_startDate; }
    CAIRequest*& RequestSlot(int kind) { return m_openRequests[static_cast<size_t>(kind)]; }

protected:
    CAIKing* m_king;
    CAIPlan* m_topPlan;
    float m_priority = 0.0f;
    CGameDate m_startDate;
    std::array<CAIRequest*, kRequestKinds> m_openRequests{};
    char m_name[24] = "_CAI_PLAN_UNDEFINED_";
};

class CAIMilitaryPlan : public CAIPlan {
public:
    using CAIPlan::CAIPlan;
    bool IsMilitary() const override { return true; }
    CAIMilitaryPlan* AsMilitaryPlan() override { return this; }
    void Kill() override;
    void Start() override;
    void Finish() override;
    void Cancel() override;
    // A new unstarted plan of the same class; the base has none.
    virtual CAIMilitaryPlan* CreateNew(CAIKing* king);
    // Takes the target; a negative priority means the plan is not worth starting.
    virtual void EvaluateTarget(CProvince* province, class CVQOwnerArea* area);

    CProvince* GetTarget() const { return m_target; }

protected:
    CProvince* m_target = nullptr;
};

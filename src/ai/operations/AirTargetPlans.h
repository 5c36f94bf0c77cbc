// The air plans against one target province: one class whose kind (a row of the table below)
// names the plan type, the mission it orders, the country's score it asks and whether the mission
// may be flown at night; the nuclear strike adds the target's reservation and the loaded bomb.
#pragma once

#include "ai/AirPlan.h"
#include "ai/UnitStrength.h"

class CProvince;
class CVQCountry;

// When a kind's mission may be flown by night.
enum class EAirNightRule : uint8_t { kByDay, kByRoll, kNever };

struct SAirTargetKind {
    int planType;
    int mission;
    float (CVQCountry::*score)(const CUnitStrength&, CUnitStrength&, const CProvince&);
    EAirNightRule night;
    int samples;  // balances averaged for the value
};

// The kinds in the order the air marshal tries them; the nuclear strike last.
extern const SAirTargetKind kAirTargetKinds[12];
constexpr int kAirTargetKindCount = 12;
constexpr int kNukeStrikeKind = 11;
constexpr int kAirPlanNukeStrike = 64;
constexpr int kAirSupplyPlan = 70;

// Whether the mission against the province goes by night: only against a human-run controller
// with fighters, by a chance the unit's leader raises and its divisions lower.
bool RollNightMission(int kind, const CVQUnit& unit, const CProvince& province);

// What a plan's value reads of its unit and base, looked up once per base while the air marshal
// weighs every target from it: nothing in that search moves the unit or fills the base.
struct SAirSearchFacts {
    const CAirBase* base = nullptr;
    bool filled = false;
    CVQUnit* unit = nullptr;
    CCombatValues own;
    float baseDistance = 0.0f;
    float load = 0.0f;
};

class CAIAirProvinceTargetPlan : public CAIAirPlan {
public:
    friend class CAirPlanFields;

    CAIAirProvinceTargetPlan(CAIKing* king, const SAirTargetKind& kind) : CAIAirPlan(king), m_kind(&kind) {}

    int GetPlanType() const override { return m_kind->planType; }
    void Start() override;
    void NotifyTick(int argument) override;
    float GetValue() override;
    void TraceValue() override;

    virtual void ReserveTarget(int /*province*/) {}
    void SetTarget(const CActualAirTaskForce& taskForce, CAirBase* base, CProvince* province);
    virtual float ScoreTarget(const CUnitStrength& own, CUnitStrength& hostile, const CProvince& province);
    virtual void OrderMission(CVQUnit& unit, int province);

    // The search's facts, shared by its candidates; null after the search.
    void UseSearchFacts(SAirSearchFacts* facts) { m_facts = facts; }

    CProvince* GetTarget() const { return m_target; }
    int GetState() const { return m_state; }
    const SAirTargetKind& GetKind() const { return *m_kind; }

protected:
    const SAirTargetKind* m_kind;
    int m_state = 0;
    CProvince* m_target = nullptr;
    SAirSearchFacts* m_facts = nullptr;
};

class CAINukeStrikePlan : public CAIAirProvinceTargetPlan {
public:
    friend class CAirPlanFields;

    explicit CAINukeStrikePlan(CAIKing* king) : CAIAirProvinceTargetPlan(king, kAirTargetKinds[kNukeStrikeKind]) {}
    // Gives back the reservation and leaves the pending count.
    ~CAINukeStrikePlan() override;

    void ReserveTarget(int province) override;
    float ScoreTarget(const CUnitStrength& own, CUnitStrength& hostile, const CProvince& province) override;
    void OrderMission(CVQUnit& unit, int province) override;

    int GetReservedProvince() const { return m_reserved; }
    bool IsCounted() const { return m_counted; }

    // The nuclear strike plans counted in the whole game.
    static int GetPendingStrikes();

private:
    void LeavePendingCount();

    int m_reserved = 0;
    bool m_counted = false;
};

// The first division of the unit able to carry a bomb for its country: a strategic bomber, or a
// flying bomb or rocket when the country may arm them; null when none.
CDivision* FindNuclearCarrier(const CVQUnit& unit, const CVQCountry& country);

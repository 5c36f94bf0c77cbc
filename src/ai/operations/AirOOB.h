// The air order of battle of a computer-run country: how its air divisions ought to be grouped
// into task forces, each of one task-force type of the air marshal preferences. The desired task
// forces are groups of division identities; an actual task force is one air unit seen as one.
// The air marshal keeps the planner; the reorganize plan moves divisions toward what it wants.
#pragma once

#include "ai/AirTaskForceType.h"
#include "core/GameDate.h"
#include "core/Identity.h"

#include <memory>
#include <vector>

class CDivision;
class CVQCountry;
class CVQUnit;

// The most divisions one air unit may hold (the limit air merges respect).
int AirDivisionsPerUnitLimit();
// The division of the identity; null once it is gone.
CDivision* FindDivision(const CVQID& id);
// A division's effective range: its own, or its brigade's when that is 1 or more and smaller.
float EffectiveAirRange(const CDivision& division);

class CAirTaskForce {
public:
    virtual ~CAirTaskForce() = default;
    virtual const CAirTaskForceType* GetType() = 0;
    virtual float GetAverageValue() = 0;
    virtual float GetTotalValue() = 0;
    virtual void Trace() = 0;
};

class CDesiredAirTaskForce : public CAirTaskForce {
public:
    static constexpr float kNoMinimum = 9999999.0f;

    explicit CDesiredAirTaskForce(const CAirTaskForceType* forType = nullptr) : type(forType) {}

    void AddDivision(const CVQID& id);
    bool Contains(const CVQID& id) const;
    const CAirTaskForceType* GetType() override { return type; }
    // The lowest float when empty; identities whose division is gone count nothing.
    float GetTotalValue() override;
    float GetAverageValue() override;
    // The total with the division added, every member scored at the new minimum range;
    // -9999999 when the task force is already full.
    float GetValueWith(const CDivision& division) const;
    // Takes its identities out of the pool and points their divisions at this task force.
    void Claim(std::vector<CVQID>& pool);
    // The first unit holding one of its divisions whose divisions all belong to one task force;
    // identities of divisions that are gone are dropped.
    CVQUnit* FindHoldingUnit();
    void Trace() override;

    const CAirTaskForceType* type;
    std::vector<CVQID> divisions;
    float minimumSpeed = kNoMinimum;
    float minimumRange = kNoMinimum;
};

class CActualAirTaskForce : public CAirTaskForce {
public:
    CActualAirTaskForce() = default;
    explicit CActualAirTaskForce(const CVQUnit& unit);

    // The minimum range and speed over the unit's divisions, at most once per game hour.
    void UpdateCache();
    bool IsHomogeneous() const;
    const CAirTaskForceType* GetType() override;
    float GetTotalValue() override;
    float GetAverageValue() override;
    void Trace() override;
    CVQUnit* GetUnit() const;
    // Forgets the cached type, date and minimums.
    void ClearCache();

    CVQID unit;
    const CAirTaskForceType* typeCache = nullptr;
    CGameDate cacheDate;
    float minimumRange = 0.0f;
    float minimumSpeed = 0.0f;
};

class CAirOOBPlanner {
public:
    friend class CAirMarshalSavedState;

    explicit CAirOOBPlanner(CVQCountry& country);
    ~CAirOOBPlanner();
    CAirOOBPlanner(const CAirOOBPlanner&) = delete;
    CAirOOBPlanner& operator=(const CAirOOBPlanner&) = delete;

    // Copies the preference types, their desired ratios made shares of their sum.
    void CopyTypes(const CVQCountry& country);
    // The full rebuild from the country's air divisions.
    void Update(CVQCountry& country);
    // Rebuilds only when the preference types were restamped or the air divisions counted differ.
    void Refresh(CVQCountry& country);
    // The same, with the country's air divisions already counted (units in list order).
    void Refresh(CVQCountry& country, size_t airDivisions);
    void BuildDesiredTaskForces();

    const std::vector<std::unique_ptr<CAirTaskForceType>>& GetTypes() const { return m_types; }
    const std::vector<std::unique_ptr<CDesiredAirTaskForce>>& GetDesired() const { return m_desired; }
    const std::vector<CVQID>& GetAirDivisions() const { return m_airDivisions; }
    const std::vector<CVQID>& GetPool() const { return m_pool; }
    // Full rebuilds run so far.
    int GetUpdateCount() const { return m_updates; }

    // The working task force of a type while a build runs (one per type, in type order).
    CDesiredAirTaskForce& CandidateOf(const CAirTaskForceType& type);

private:
    // Points no division at a desired task force of this planner any more, then deletes them.
    void DropDesired();

    CGameDate m_stamp;
    std::vector<std::unique_ptr<CAirTaskForceType>> m_types;
    std::vector<CDesiredAirTaskForce> m_candidates;
    std::vector<CVQID> m_airDivisions;
    std::vector<CVQID> m_pool;
    std::vector<std::unique_ptr<CDesiredAirTaskForce>> m_desired;
    int m_updates = 0;
};

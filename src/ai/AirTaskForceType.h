// CAirTaskForceType: one kind of air task force the air AI groups its divisions into, as the
// "taskforcetype" blocks of the air marshal preferences name it: the share of the air force it
// should have, how it weighs a division's combat values, and the air plans its task forces may fly.
#pragma once

#include "core/ScriptTree.h"

#include <string>
#include <vector>

class CScriptReader;
class CAirOOBPlanner;
class CDivision;

// Air plan types 55 .. 70 index the allowed-plan flags from 0.
constexpr int kFirstAirPlanType = 55;
constexpr int kAirPlanTypes = 16;

struct CAirTaskForceType : CLScripter {
    static constexpr size_t kNameLimit = 79;

    float desiredratio = 0.0f;
    float rangeweight = 0.0f, airkillpowerweight = 0.0f, hardkillpowerweight = 0.0f, softkillpowerweight = 0.0f,
          navalkillpowerweight = 0.0f, strategickillpowerweight = 0.0f, transportcapacityweight = 0.0f,
          airvulnurabilityweight = 0.0f, surfacevulnurabilityweight = 0.0f;
    std::string name = "Unnamed type";
    bool allowedPlans[kAirPlanTypes] = {};  // by air plan type - 55; the nuclear strike (64) has no key
    float share = 0.0f;
    float shortfall = 0.0f;

    bool AllowsPlan(int planType) const {
        return planType >= kFirstAirPlanType && planType < kFirstAirPlanType + kAirPlanTypes &&
               allowedPlans[planType - kFirstAirPlanType];
    }
    // The weighted sum of the division's combat values, its range term at the range given (a task
    // force's minimum range, not the division's own).
    float ScoreDivision(const CDivision& division, float range) const;
    // What the divisions are worth grouped as one task force of this type.
    float ValueOfDivisions(const std::vector<CDivision*>& divisions) const;
    // Grows the planner's candidate of this type from its pool: the first pool division seeds it,
    // then the division that raises its total most joins, until none raises it.
    void FillCandidate(CAirOOBPlanner& planner) const;
    // This type's share of the planner's desired task forces, and what it lacks of its ratio.
    void UpdateShare(const CAirOOBPlanner& planner);

    // The pairs of its block after the "{", to the "}" (consumed).
    void Read(CScriptReader& reader);
    CLSList* ToScript() override;
};

// The six types the air marshal preferences start with.
std::vector<CAirTaskForceType> DefaultAirTaskForceTypes();

// Naval battles: the fleets keep a distance that moves every round, each side a positioning value
// and the set of enemy ships it has spotted; ships fire only within their firing distance and only
// at ships their side has spotted. Every machine runs the rounds from the battle's generator.
#pragma once

#include "combat/Combat.h"

#include <vector>

class CVQNavalCombat;

class CVQNavalCombatant : public CVQCombatant {
public:
    CVQNavalCombatant(CVQCombat* battle, bool attacker) : CVQCombatant(battle, attacker) {}

    void BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) override;
    void Fire(CVQCombatant& enemy) override;
    void MarkDetected(const CVQID& division, int side) override;
    void MarkUndetected(const CVQID& division, int side) override;

    // Means over the side's divisions of the owners' positioning limits; 0 without units.
    float GetMaxPositioning() const;
    float GetMinPositioning() const;
    float GetEngagementRange();
    // The chance in percent that the spotter of this side sees the target now.
    float GetDetectionChance(const CDivision& spotter, const CDivision& target) const;
    // Screens (light cruisers, destroyers) over the other warships: 1 with enough screens.
    float GetScreeningRatio() const;
    // The mean over the units of their mean division maximum speed.
    float GetSpeed() const;
    bool HasCarrier(bool escortCarriers) const;
    void InitPositioning();
    void AdvancePositioning();
    // Whether the side gives up the fight this round (a retreat is asked unless it stands).
    bool CheckWithdrawal();

    bool IsDetected(const CVQID& division) const;
    const std::vector<CVQID>& GetDetectedList() const { return m_detected; }

    // Enemy divisions this side has spotted, by identity: a sunk ship drops out at the next look.
    std::vector<CVQID> m_detected;
    float m_positioning = 0.5f;

private:
    CVQNavalCombat& Naval() const;
    float MeanPositioning(bool maximum) const;
    void ClampPositioning();
    bool IsDark() const;
    void SendUndetect(const CVQID& division);
    CDivision* ChooseTarget(CDivision& firer, CVQCombatant& enemy, const std::vector<CDivision*> (&classes)[3],
                            float Pm, float Pe);
};

class CVQNavalCombat : public CVQCombat {
public:
    CVQNavalCombat(const CVQID& id, int province);

    const char* GetTypeName() const override { return "Navalcombat"; }
    int GetRulesValue() const override;
    void DetectDivision(const CVQID& division, int side) override;
    void UndetectDivision(const CVQID& division, int side) override;
    void StartCombat() override;
    void ApplyNavalStatistics(float distance, float attacker, float defender) override;
    void Step() override;

    CVQNavalCombatant& GetNavalSide(bool attacker) { return static_cast<CVQNavalCombatant&>(GetSide(attacker)); }
    bool IsDark() const;
    // The weather's factor on sight: 1 clear, 1.5 frozen or muddy, 2 rain, 3 snow, 5 storm or
    // blizzard; in the dark at least 4.
    float GetSightFactor() const;

    float m_distance = 1.0f;
};

// Attacks on a province: bombing from the air and from carriers, strategic and nuclear strikes, and
// artillery shelling. Each round may damage the province's buildings and output; the battle keeps
// the totals and reports them once at its end.
#pragma once

#include "combat/CombatSides.h"

class CVQBombardingPlanes : public CVQCombatant {
public:
    CVQBombardingPlanes(CVQCombat* battle, bool attacker) : CVQCombatant(battle, attacker) {}
    void BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) override;
    bool HasNuclearBomb() const override;
    void NuclearStrike() override;
};

class CVQGroundTargets : public CVQCombatant {
public:
    CVQGroundTargets(CVQCombat* battle, bool attacker) : CVQCombatant(battle, attacker) {}
    void BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) override;
};

class CVQArtilleryCombatant : public CVQLandCombatant {
public:
    CVQArtilleryCombatant(CVQCombat* battle, bool attacker) : CVQLandCombatant(battle, attacker) {}
    void BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) override;
};

// The interception value of a unit: its air battles' enemy strength over its own, as
// o / m x 0.1 + 0.01; 0 for a unit in no battle.
float GetInterceptionValue(const CVQUnit& unit);

class CVQBombardment : public CVQCombat {
public:
    CVQBombardment(int type, const CVQID& id, int province);
    ~CVQBombardment() override = default;

    const char* GetTypeName() const override { return "Bombardment"; }
    void Step() override;
    void DecideWinner() override;
    bool DamagesInstallations() const override;
    // One round of damage to the province by the attacking divisions.
    void BombInstallations();
    // Anti-aircraft fire at the attacking divisions (carriers only in the naval strikes), then
    // their losses.
    void FireAntiAircraft(int volleys, bool carrierStrike);

    static constexpr int kBuildingTypes = 37;
    float m_buildingDamage[kBuildingTypes] = {};
    float m_oilDamage = 0.0f;
    float m_rareMaterialsDamage = 0.0f;
    float m_energyDamage = 0.0f;
    float m_metalDamage = 0.0f;
    // Bombs a division may drop in one round; more are not dropped.
    static constexpr int kBombLimit = 10000;
    int m_bombsCapped = 0;  // divisions held to the limit, each reported in the error log
    bool m_nuclearStrike = false;  // the strike ran: the end reports no installation damage

protected:
    CVQBombardment(int type, const CVQID& id, int province, std::unique_ptr<CVQCombatant> attackers,
                   std::unique_ptr<CVQCombatant> defenders);
    int CountryOfLeader() const;
};

class CVQStrategicBombardment : public CVQBombardment {
public:
    CVQStrategicBombardment(const CVQID& id, int province) : CVQBombardment(kBattleStrategic, id, province) {}
    const char* GetTypeName() const override { return "StratBombardment"; }
    void Step() override;
    bool DamagesInstallations() const override { return true; }
};

class CVQArtilleryBombardment : public CVQBombardment {
public:
    CVQArtilleryBombardment(const CVQID& id, int province);
    const char* GetTypeName() const override { return "ArtyBombardment"; }
    void Step() override;
    bool CheckSides() override;
    bool DamagesInstallations() const override { return true; }
};

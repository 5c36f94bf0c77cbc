// The kinds of battle a province makes when a combat starts in it: land, naval and air battles,
// strategic and artillery bombardments, and the plain bombardment of the other air attacks.
// Land and air battles have their own sides and retreat rounds; the others keep the base sides.
#pragma once

#include "combat/CombatSides.h"

#include <memory>

class CVQLandCombat : public CVQCombat {
public:
    CVQLandCombat(const CVQID& id, int province);
    const char* GetTypeName() const override { return "Landcombat"; }
    int GetRulesValue() const override;
    bool IsDefenderGone() const override;
};

class CVQNavalCombat : public CVQCombat {
public:
    CVQNavalCombat(const CVQID& id, int province) : CVQCombat(kBattleNaval, id, province) {}
    const char* GetTypeName() const override { return "Navalcombat"; }
};

class CVQAirCombat : public CVQCombat {
public:
    CVQAirCombat(const CVQID& id, int province);
    const char* GetTypeName() const override { return "Aircombat"; }
    int GetRulesValue() const override;
};

class CVQStrategicBombardment : public CVQCombat {
public:
    CVQStrategicBombardment(const CVQID& id, int province) : CVQCombat(kBattleStrategic, id, province) {}
    const char* GetTypeName() const override { return "StratBombardment"; }
};

class CVQArtilleryBombardment : public CVQCombat {
public:
    CVQArtilleryBombardment(const CVQID& id, int province) : CVQCombat(kBattleArtillery, id, province) {}
    const char* GetTypeName() const override { return "ArtyBombardment"; }
};

// Tactical, sea, port, air base, runway and the tenth kind.
class CVQBombardment : public CVQCombat {
public:
    CVQBombardment(int type, const CVQID& id, int province) : CVQCombat(type, id, province) {}
    const char* GetTypeName() const override { return "Bombardment"; }
};

// The battle of the kind (1 to 11) in the province; null for any other kind.
std::unique_ptr<CVQCombat> MakeCombat(int type, const CVQID& id, int province);

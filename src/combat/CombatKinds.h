// The kinds of battle a province makes when a combat starts in it: land, naval and air battles,
// strategic and artillery bombardments, and the plain bombardment of the other air attacks.
// Each kind has its own sides; land, air and naval battles their own retreat rounds.
#pragma once

#include "combat/Bombardment.h"
#include "combat/CombatSides.h"
#include "combat/NavalCombat.h"

#include <memory>

class CVQLandCombat : public CVQCombat {
public:
    CVQLandCombat(const CVQID& id, int province);
    const char* GetTypeName() const override { return "Landcombat"; }
    int GetRulesValue() const override;
    bool IsDefenderGone() const override;
};

class CVQAirCombat : public CVQCombat {
public:
    CVQAirCombat(const CVQID& id, int province);
    const char* GetTypeName() const override { return "Aircombat"; }
    int GetRulesValue() const override;
};

// The battle of the kind (1 to 11) in the province; null for any other kind.
std::unique_ptr<CVQCombat> MakeCombat(int type, const CVQID& id, int province);

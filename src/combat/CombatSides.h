// The sides of the battle kinds that build their own modifier lists: the land side (province-of-
// origin command limits, terrain, weather, leaders, forts...) and the air side. The modifier kinds'
// text keys and the combat-event names and keywords are here too, for the battle windows and the
// saved battles.
#pragma once

#include "combat/Combat.h"

#include <vector>

class CVQCountry;

// The country's percentage for the division type and column of its modifier table (48 columns),
// as a fraction; 0 without a country or outside the table.
float ModifierFraction(const CVQCountry* country, int divisionType, int column);

// One battle modifier as shown to the player: its kind (0..54) and signed fraction.
struct sBattleModInfo {
    int kind = 0;
    float value = 0.0f;
};

// The text key of a modifier kind; empty outside 0..54.
const char* BattleModifierKey(int kind);
// Combat-event kinds 0..6: "CE_" keys and saved keywords; other kinds have the empty name and
// are saved as breakthrough.
const char* CombatEventName(int kind);
const char* CombatEventKeyword(int kind);

// The shore-bombardment support against the unit's side in the province, capped at combat value 10.
float SumNavalSupportForProvince(int province, const CVQUnit& unit);
// t(n) / combat value 94 for n divisions able to fight; 0 when combat value 94 is not positive.
float StackingShare(int divisions);

class CVQLandCombatant : public CVQCombatant {
public:
    CVQLandCombatant(CVQCombat* battle, bool attacker) : CVQCombatant(battle, attacker) {}
    void PrepareRound(CVQCombatant& enemy) override;
    void BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) override;

protected:
    // The province a unit fights from: for an attacker where it stands, or where it came from once
    // it stands in the battle province; for a defender the battle province.
    int OriginOf(const CVQUnit& unit) const;
    int& Entry(std::vector<int>& table, int province);

    std::vector<int> m_originDivisions;  // by province id
    std::vector<int> m_originLimits;     // by province id
};

class CVQAirCombatant : public CVQCombatant {
public:
    CVQAirCombatant(CVQCombat* battle, bool attacker) : CVQCombatant(battle, attacker) {}
    void BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) override;
};

// Adds the modifier to the division's list and, with the round flag, marks its kind seen this round.
void ListModifier(CDivision& division, CVQCombat& battle, int kind, float value, bool roundFlag);

// The artillery side's modifier rows. It keeps the land side's preparation (command limits by
// province of origin); only the rows differ. An attacking division out of supply deals nothing:
// its attack factor alone may fall to 0.
#include "combat/CombatSides.h"
#include "combat/LeaderTraits.h"
#include "combat/Bombardment.h"

#include "core/GameClock.h"
#include "country/Country.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "rules/Difficulty.h"
#include "rules/Modifiers.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

namespace {


// Works out the attack and defence factors of each division in an artillery unit. C gathers the
// rows that count for both and F those that count for attack alone; the terrain and weather tables
// supply the columns and listed kinds. The allowance per province of origin is used up division by
// division and lasts across units from the same origin. Supply comes late, as it may set F to 0,
// and the floors are applied last.
struct SArtilleryTerrain {
    // The kind is what ListModifier receives, while attack and defence are columns for
    // ModifierFraction. A trait of -1 means that no leader trait helps on this terrain.
    int terrain, kind, attack, defence, trait;
    bool roundFlag;
};
// Keep one row per terrain: the loop that reads the table does not stop at a match, so a second
// row would be applied as well. A terrain without a row changes nothing.
constexpr SArtilleryTerrain kArtilleryTerrain[] = {
    {kTerrainClear, 27, 17, 32, -1, false},
    {kTerrainJungle, 13, 11, 29, kTraitJungle, true},
    {kTerrainForest, 9, 10, 28, kTraitForest, true},
    {kTerrainMarsh, 15, 12, 30, -1, true},
    {kTerrainMountain, 16, 8, 26, kTraitMountain, true},
    {kTerrainDesert, 35, 7, 25, kTraitDesertFox, false},
    {kTerrainUrban, 25, 13, 31, kTraitUrban, true},
    {kTerrainHills, 17, 9, 27, kTraitHills, true},
};
// Weather 1..6: kind and the winter specialist's addition.
constexpr int kArtilleryWeatherKind[7] = {-1, 11, 21, 23, 24, 2, 18};
// Indexed by the same weather code as the kinds above. Entry 0 is not read, because the weather
// step starts at 1.
constexpr float kWinterBonus[7] = {0.0f, 0.2f, 0.0f, 0.25f, 0.0f, 0.25f, 0.0f};

}  // namespace

void CVQArtilleryCombatant::BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) {
    CVQCombat& battle = *m_battle;
    if (m_commandLimit < m_divisionsThisRound) battle.MarkModifier(kBMDivisionPenalty);
    const CProvince* province = ::GetProvince(battle.GetProvince());
    const int terrain = province ? province->terrain : kTerrainClear;
    const int weather = province ? std::clamp(province->weather, 0, 6) : 0;
    const bool dark = CProvince::GetNightState(province, GetCurrentDate());
    const CVQCountry* country = ::GetCountry(unit.m_owner);
    const CVQLeader& leader = unit.GetCommander();
    const bool qualifies = leader.GetCommandLimit() >= unit.GetDivisionCount();
    const bool dropped = unit.m_paratrooper;
    const int origin = OriginOf(unit);
    const float S = SumNavalSupportForProvince(battle.GetProvince(), unit);
    const CVQCountry* provinceOwner = province ? province->GetOwner() : nullptr;
    const float fortLevel = province ? province->GetBuilding(kBuildingTypeLandFort).currentSize : 0.0f;
    // The owner of the first enemy unit stands for the whole enemy side in the intelligence step.
    // An empty side leaves both pointers null and the step is skipped.
    const CVQUnit* enemyFirst = enemy.GetUnits().IsEmpty() ? nullptr : enemy.GetUnits().GetHead();
    const CVQCountry* enemyCountry = enemyFirst ? ::GetCountry(enemyFirst->m_owner) : nullptr;

    for (const auto& owned : unit.m_divisions) {
        CDivision& d = *owned;
        d.m_battleModifiers.clear();
        const int dt = d.m_type;
        float F = 1.0f, C = 1.0f;
        // Multiplies C and lists the same value, so a row counts for attack and defence alike.
        // Steps that change F, or list something other than what they apply, do both by hand.
        const auto row = [&](int kind, float value, bool roundFlag) {
            C *= 1.0f + value;
            ListModifier(d, battle, kind, value, roundFlag);
        };
        if (!unit.m_battles.IsEmpty() || !unit.m_bombardments.IsEmpty())
            row(41, MiscCombat(m_attacking ? 75 : 12), false);
        if (m_attacking && leader.HasTrait(kTraitOffDoc) && qualifies) row(29, 0.1f, false);
        if (!m_attacking && leader.HasTrait(kTraitDefDoc) && qualifies) row(30, 0.1f, false);
        if (m_surprised) row(42, MiscCombat(15), false);
        // The support total is negated: 0.1 becomes a factor of 0.9.
        if (S > 0.0f) row(26, -S, true);
        if (d.m_experience > 0.0f) row(46, d.m_experience / 100.0f * MiscCombat(49), true);
        // Half of the shortfall counts: an efficiency of 0.6 gives -0.2.
        if (const float s = d.GetSupplyEfficiency(true); s != 1.0f) row(49, (s - 1.0f) * 0.5f, true);
        for (const SArtilleryTerrain& t : kArtilleryTerrain) {
            if (t.terrain != terrain) continue;
            float v = ModifierFraction(country, dt, m_attacking ? t.attack : t.defence);
            // A defender in a city gains 0.3. An attacker gains nothing: air units and divisions
            // with a softness of 50 or more are left alone, and naval units and harder divisions
            // lose 0.5.
            if (terrain == kTerrainUrban) {
                float g = 0.3f;
                if (m_attacking) {
                    const int kind = d.GetKind();
                    g = kind == kUnitAir ? 0.0f : kind == kUnitNaval ? -0.5f : d.m_softness >= 50.0f ? 0.0f : -0.5f;
                }
                v += g;
            }
            ListModifier(d, battle, t.kind, v, t.roundFlag);
            // Clear terrain is the one that goes into F, by assignment, so a factor put into F
            // before this point would be lost. Other terrains change C; a matching trait is added
            // to the terrain value, not multiplied, and is not part of the listed figure.
            if (terrain == kTerrainClear) {
                F = 1.0f + v;
            } else {
                // The terrain trait counts whatever the leader commands.
                const float b = t.trait >= 0 && leader.HasTrait(t.trait) ? MiscCombat(65) : 0.0f;
                C *= 1.0f + v + b;
            }
        }
        if (weather >= 1) {
            float v = ModifierFraction(country, dt, CombatModifierKind(m_attacking, weather - 1));
            // Added to the weather value before it enters F: -0.3 in weather 3 becomes -0.05, a
            // factor of 0.95.
            if (leader.HasTrait(kTraitWinterSpecialist) && qualifies) v += kWinterBonus[weather];
            F *= 1.0f + v;
            ListModifier(d, battle, kArtilleryWeatherKind[weather], v, true);
        }
        // An attacker feels half of the night value: -0.5 gives 0.75.
        if (dark) {
            float v = ModifierFraction(country, dt, m_attacking ? 6 : 24);
            if (m_attacking) v *= 0.5f;
            F *= 1.0f + v;
            ListModifier(d, battle, 19, v, true);
        }
        if (qualifies) row(14, static_cast<float>(leader.m_skill) * 0.05f, true);
        // Lowered before the test: with an allowance of 3, three divisions pass at 2, 1 and 0, and
        // the fourth reaches -1 and takes the penalty.
        if (--Entry(m_originLimits, origin) < 0) row(kBMDivisionPenalty, MiscCombat(16), false);
        if (const float m = SumCombatModifiers(unit.m_owner, &d, m_attacking); m != 0.0f) row(37, m, false);
        if (leader.HasTrait(kTraitPanzerLeader) && qualifies && dt >= 3 && dt <= 5) row(38, 0.1f, false);
        if (leader.HasTrait(kTraitCommando) && qualifies) row(39, dt >= 6 && dt <= 8 ? 0.1f : -0.05f, false);
        if (!m_attacking && d.GetKind() == kUnitLand) {
            // Two per cent for each point dug in, so 10 points give 0.2. Only defending land
            // divisions get it.
            const float v = static_cast<float>(unit.m_digIn) * 0.01f * 2.0f;
            if (v > 0.0f) row(6, v, true);
        }
        if (m_attacking && !dropped) {
            float f = fortLevel * MiscCombat(21) * (provinceOwner ? provinceOwner->land_fort_eff : 0.0f) *
                      (1.0f - ModifierFraction(country, dt, 16));
            if (leader.HasTrait(kTraitFortBuster) && qualifies) f *= 0.75f;
            // The fort value is held between -0.99 and 0 and then quartered: -0.8 costs the
            // attacker 0.2, and no fort costs more than 0.2475. The fort buster's cut comes before
            // the bound.
            const float v = std::max(-0.99f, std::min(0.0f, f)) * 0.25f;
            if (v != 0.0f) {
                C *= 1.0f + v;
                ListModifier(d, battle, 10, v, false);
            }
            if (fortLevel > 0.0f) battle.MarkModifier(10);
        }
        if (const float dissent = country ? country->dissent * MiscCombat(23) : 0.0f; dissent != 0.0f)
            row(4, dissent, true);
        // Closing steps: difficulty, supplies, intelligence.
        if (const float A = GetDifficultyModifier(unit.m_owner, 5); A != 0.0f) row(33, A, false);
        // Setting F to 0 stops the attack but leaves defence as it was. Paratroopers are spared
        // both supply steps.
        if (!unit.m_inSupply && !dropped) {
            F = 0.0f;
            ListModifier(d, battle, 34, -1.0f, true);
        } else if (d.m_maxSupplyStock > 0.0f && !dropped) {
            // Maps the stock to a range from 0.2 when empty to 1 when full. At half stock r is
            // 0.6, so 0.4 of the misc value applies; full stock adds no row.
            const float r = d.m_supplies / d.m_maxSupplyStock * 0.8f + 0.2f;
            if (r < 1.0f) row(34, (1.0f - r) * MiscCombat(24), false);
        }
        if (enemyFirst && country && enemyCountry) {
            // Only the part above 120 counts: a sum of 150 gives 30 / 300, or 0.1.
            const float x = country->army_detection + enemyCountry->enemy_army_detection - 120.0f;
            if (x > 0.0f) row(51, x / 300.0f, true);
        }
        const float common = std::max(0.01f, C);
        // The floor here is 0, not 0.01, so that an F of 0 from missing supply really ends the
        // attack.
        d.m_roundAttack = std::max(0.0f, F * common);
        d.m_roundDefence = common;
    }
}

// The sides of a bombardment: the bombers' and the ground targets' modifier rows. Some rows assign
// a factor, some multiply it and the leader bonus adds to it, so the order of the rows is part of
// the rules.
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
#include <iterator>

namespace {

constexpr int kTargetTypeTransport = 30;
// Column numbers for ModifierFraction, not modifier kinds.
constexpr int kTargetColumnNight = 6, kTargetColumnFortAttack = 16;
// Weather 0..6: the listed kind (-1: no record).
constexpr int kListedWeather[7] = {-1, -1, 21, 23, 24, 2, -1};

// One row per terrain: kind is the number shown in the modifier list, while attack and defence are
// the table columns read for an attacking or defending side.
struct STerrainColumns {
    int terrain, kind, attack, defence;
    bool roundFlag;
};
constexpr STerrainColumns kBombingTerrain[] = {
    {kTerrainClear, 27, 17, 32, false},   {kTerrainJungle, 13, 11, 29, true}, {kTerrainForest, 9, 10, 28, true},
    {kTerrainMarsh, 15, 12, 30, true},    {kTerrainMountain, 16, 8, 26, true}, {kTerrainDesert, 35, 7, 25, false},
    {kTerrainUrban, 25, 13, 31, true},    {kTerrainHills, 17, 9, 27, true},
};

// The missions that suit each battle kind (index = kind 0..11).
float TargetsTotalStrength(const CVQCombatant& side) {
    // Gives the total strength of the units still listed on one side, which GetInterceptionValue
    // compares with the other side's.
    float sum = 0.0f;
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) sum += node->value->GetTotalStrength();
    return sum;
}

// The weather and night rows an air division opens with: the common factor C from the weather,
// the attack-only factor F from the night (and a night flyer's bonus).
void AirWeatherAndNight(CDivision& d, CVQCombat& battle, const CVQCountry* country, int weather, bool dark,
                        bool attacking, bool nightFlyer, float& F, float& C) {
    // Both C and F are assigned rather than multiplied, so this has to run while they are still 1;
    // anything applied earlier would be lost. Weather 0 has no effect, and weather 1 reads the
    // first column. A weather marked -1 in kListedWeather still changes C but is not listed.
    if (weather >= 1) {
        const float w = ModifierFraction(country, d.m_type, CombatModifierKind(attacking, weather - 1));
        C = 1.0f + w;
        if (kListedWeather[weather] >= 0) ListModifier(d, battle, kListedWeather[weather], w, true);
    }
    if (dark) {
        const float v = ModifierFraction(country, d.m_type, kTargetColumnNight);
        F = 1.0f + v;
        ListModifier(d, battle, 19, v, true);
        // The bonus counts only in the dark and multiplies the night factor: with v = -0.5, F
        // becomes 0.5 * 1.2 = 0.6.
        if (nightFlyer) {
            F *= 1.2f;
            ListModifier(d, battle, 28, 0.2f, false);
        }
    }
}

}  // namespace

// Measures how far enemy strength outweighs friendly strength in the air battles the unit is in.
// Other battles add no strength, but they do make the result nonzero.
float GetInterceptionValue(const CVQUnit& unit) {
    float m = 0.0f, o = 0.0f;
    bool any = false;
    // The unit's bombardments come first, then its other battles.
    for (const CList<CVQCombat*>* list : {&unit.m_bombardments, &unit.m_battles}) {
        for (auto* node = list->GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value) continue;
            const CVQCombat& battle = *node->value;
            any = true;
            if (battle.GetType() == kBattleAir) {
                // The unit's side is found by its country: if the attackers hold any unit of that
                // country, they count as friendly.
                const bool attacker = battle.GetAttackers().HoldsCountry(unit.m_owner);
                m += TargetsTotalStrength(battle.GetSide(attacker));
                o += TargetsTotalStrength(battle.GetSide(!attacker));
            }
            // Keeps both totals at 1 or more, so the division at the end is defined even when no
            // air battle was found.
            m = std::max(m, 1.0f);
            o = std::max(o, 1.0f);
        }
    }
    // Friendly 200 against enemy 300 gives 1.5 * 0.1 + 0.01 = 0.16; a single battle of another
    // kind gives 1 / 1 * 0.1 + 0.01 = 0.11. The ratio has no upper limit.
    return any ? o / m * 0.1f + 0.01f : 0.0f;
}

void CVQBombardingPlanes::BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) {
    CVQCombat& battle = *m_battle;
    const CProvince* province = ::GetProvince(battle.GetProvince());
    // The clamp keeps the index into kListedWeather valid; without a province, weather 0 and clear
    // terrain apply.
    const int weather = province ? std::clamp(province->weather, 0, 6) : 0;
    const int terrain = province ? province->terrain : kTerrainClear;
    const bool dark = CProvince::GetNightState(province, GetCurrentDate());
    const CVQCountry* country = ::GetCountry(unit.m_owner);
    const CVQLeader& leader = unit.GetCommander();
    // A leader's skill and traits help only if his own limit covers this unit's divisions. This is
    // separate from the side's limit, tested further down.
    const bool qualifies = leader.GetCommandLimit() >= unit.GetDivisionCount();
    const int type = battle.GetType();
    // The enemy armies' dig-in, weighted by their divisions.
    float digIn = 0.0f;
    int armyDivisions = 0;
    for (auto* node = enemy.GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !node->value->IsArmy()) continue;
        const int n = static_cast<int>(node->value->m_divisions.size());
        // Weighted by size: dig-in 4 with three divisions and 0 with one give 12 / 4 = 3, which
        // later cuts the attack by 9 percent.
        digIn += static_cast<float>(node->value->m_digIn * n);
        armyDivisions += n;
    }
    const float u = armyDivisions ? digIn / static_cast<float>(armyDivisions) : 0.0f;
    const float h = GetInterceptionValue(unit);
    const float mission = unit.GetMissionCombatModifier(&battle);
    const int S = CountDivisions(), E = enemy.CountDivisions();

    for (const auto& owned : unit.m_divisions) {
        CDivision& d = *owned;
        d.m_battleModifiers.clear();
        const int dt = d.m_type;
        // F collects what touches the attack alone, C what touches attack and defence alike; a row
        // put on the wrong one would change the other value too.
        float F = 1.0f, C = 1.0f;
        const auto list = [&](int kind, float value, bool roundFlag) { ListModifier(d, battle, kind, value, roundFlag); };
        AirWeatherAndNight(d, battle, country, weather, dark, m_attacking,
                           leader.HasTrait(kTraitNightFlyer) && qualifies, F, C);
        for (const STerrainColumns& row : kBombingTerrain) {
            if (row.terrain != terrain) continue;
            float v = ModifierFraction(country, dt, m_attacking ? row.attack : row.defence);
            if (terrain == kTerrainUrban) {
                // In urban terrain, defenders gain 0.3, while attackers lose 0.5 unless they are
                // air or land divisions of softness 50 or more. With a table value of -0.2, a
                // harder land division gets -0.7 and F is multiplied by 0.3.
                float g = 0.3f;
                if (m_attacking) {
                    const int kind = d.GetKind();
                    g = kind == kUnitAir                                 ? 0.0f
                        : kind == kUnitNaval                             ? -0.5f
                        : kind == kUnitLand && d.m_softness >= 50.0f     ? 0.0f
                                                                         : -0.5f;
                }
                v += g;
            }
            F *= 1.0f + v;
            list(row.kind, v, row.roundFlag);
        }
        if (mission != 0.0f) {
            C *= 1.0f + mission;
            list(48, mission, false);
        }
        if (h != 0.0f) {
            C *= 1.0f - h;
            list(50, -h, false);
        }
        if (u != 0.0f) {
            F *= 1.0f - 0.03f * u;
            list(6, -0.03f * u, true);
        }
        if (d.m_experience > 0.0f) {
            const float v = d.m_experience / 100.0f * MiscCombat(49);
            C *= 1.0f + v;
            list(46, v, true);
        }
        if (qualifies) {
            const float v = static_cast<float>(leader.m_skill) * 0.02f;
            // Added, not multiplied, so its place counts: with C at 0.8 and skill 5 the result is
            // 0.9, where multiplying would give 0.88. Rows before it are not scaled by it; rows
            // after it are.
            C += v;
            list(14, v, true);
        }
        const int traits[3][2] = {{kBattleSea, kTraitFleetDestroyer}, {kBattleStrategic, kTraitCarpetBomber},
                                  {kBattleTactical, kTraitTankBuster}};
        const int kinds[3] = {52, 54, 53};
        // The two arrays run in parallel, and since a battle has one type, at most one trait
        // applies.
        for (int i = 0; i < 3; ++i)
            if (type == traits[i][0] && leader.HasTrait(traits[i][1]) && qualifies) {
                C *= 1.1f;
                list(kinds[i], 0.1f, false);
            }
        if (const float dissent = country ? country->dissent * MiscCombat(23) : 0.0f; dissent != 0.0f) {
            C *= 1.0f + dissent;
            list(4, dissent, true);
        }
        const float A = GetDifficultyModifier(unit.m_owner, 5);
        // C must be complete here; the steps below work on P, which feeds both final factors.
        float P = (1.0f + A) * C;
        if (A != 0.0f) list(33, A, false);
        // The count runs on across the side's units, so their order decides which divisions exceed
        // the limit.
        if (++m_divisionsThisRound > m_commandLimit) {
            P *= 1.0f + MiscCombat(17);
            list(kBMDivisionPenalty, MiscCombat(17), true);
        }
        // Penalises a side with more divisions than its enemy; the test also keeps S above zero
        // for the division.
        if (E < S) {
            // With S = 10, E = 4 and a combat value of -0.5, Q is 6 * -0.5 / 10 = -0.3, so P is
            // cut to 70 percent. The loss stops at 75 percent.
            const int e = E == 0 ? S - 2 : S - E;
            const float Q = std::max(-0.75f, static_cast<float>(e) * MiscCombat(28) / static_cast<float>(S));
            if (Q != 0.0f) {
                P *= 1.0f + Q;
                list(32, Q, false);
            }
        }
        // The floor keeps both factors positive however many penalties come together.
        d.m_roundAttack = std::max(0.01f, F * P);
        d.m_roundDefence = std::max(0.01f, P);
    }
}

void CVQGroundTargets::BuildModifiers(CVQUnit& unit, CVQCombatant&) {
    CVQCombat& battle = *m_battle;
    const CProvince* province = ::GetProvince(battle.GetProvince());
    const int weather = province ? std::clamp(province->weather, 0, 6) : 0;
    const bool dark = CProvince::GetNightState(province, GetCurrentDate());
    const CVQCountry* country = ::GetCountry(unit.m_owner);
    const CVQLeader& leader = unit.GetCommander();
    const bool qualifies = leader.GetCommandLimit() >= unit.GetDivisionCount();
    const CVQCountry* provinceOwner = province ? province->GetOwner() : nullptr;
    // Counts only this owner's divisions and leaves out transports; the crowding penalty for ships
    // uses it.
    int ownDivisions = 0;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || node->value->m_owner != unit.m_owner) continue;
        for (const auto& d : node->value->m_divisions)
            if (d->m_type != kTargetTypeTransport) ++ownDivisions;
    }
    const float h = unit.IsAir() ? GetInterceptionValue(unit) : 0.0f;
    const float mission = unit.GetMissionCombatModifier(&battle);
    const CVQCountry* controller = unit.GetControllingCountry();

    for (const auto& owned : unit.m_divisions) {
        CDivision& d = *owned;
        d.m_battleModifiers.clear();
        const int dt = d.m_type;
        float g = 1.0f, C = 1.0f;
        const auto list = [&](int kind, float value, bool roundFlag) { ListModifier(d, battle, kind, value, roundFlag); };
        if (unit.IsAir()) {
            AirWeatherAndNight(d, battle, country, weather, dark, m_attacking,
                               leader.HasTrait(kTraitNightFlyer) && qualifies, g, C);
            // A surprised side keeps 67 percent, and radar in the province wins part of it back:
            // size 5, efficiency 1 and a combat value of 0.05 give 0.25, so 0.67 * 1.25 = 0.8375.
            if (m_surprised) {
                C *= 0.67f;
                list(42, -0.33f, true);
                const float R = province ? province->GetBuilding(kBuildingTypeRadar).currentSize : 0.0f;
                if (provinceOwner && R > 0.0f) {
                    const float v = R * provinceOwner->radar_eff * MiscCombat(135);
                    C *= 1.0f + v;
                    list(43, v, true);
                }
            }
            if (h != 0.0f) {
                g *= 1.0f - h;
                list(50, -h, false);
            }
        } else {
            // An owner is only known when there is a province, so this test also guards the
            // building lookup.
            if (provinceOwner) {
                const float level = province->GetBuilding(kBuildingTypeLandFort).currentSize;
                // The controlling country's fort attack value weakens the fort: level 10 with
                // efficiency 1 and a table value of 0.2 gives 0.5 * 0.8 = 0.4.
                const float v = level * 0.5f / 10.0f * provinceOwner->land_fort_eff *
                                (1.0f - ModifierFraction(controller, dt, kTargetColumnFortAttack));
                // An assignment, so the fort row must stay ahead of the rows that multiply C.
                C = 1.0f + v;
                list(10, v, false);
            }
            if (dark) {
                const float v = ModifierFraction(country, dt, kTargetColumnNight);
                g = 1.0f + v;
                list(19, v, true);
            }
            if (d.m_experience > 0.0f) {
                const float v = d.m_experience / 100.0f * MiscCombat(49);
                C *= 1.0f + v;
                list(46, v, true);
            }
            if (!unit.m_inSupply) {
                C *= 1.0f + MiscCombat(24);
                list(34, MiscCombat(24), true);
            }
            // The first two divisions are free. Six with a combat value of -0.05 give 4 * -0.05 =
            // -0.2, so C falls to 80 percent; the loss is limited to 75 percent.
            if (d.GetKind() == kUnitNaval && ownDivisions > 2) {
                const float Q = std::max(-0.75f, static_cast<float>(ownDivisions - 2) * MiscCombat(29));
                if (Q != 0.0f) {
                    C *= 1.0f + Q;
                    list(32, Q, false);
                }
            }
            if (mission != 0.0f) {
                C *= 1.0f + mission;
                list(48, mission, false);
            }
        }
        const float A = GetDifficultyModifier(unit.m_owner, 5);
        const float P = (1.0f + A) * C;
        if (A != 0.0f) list(33, A, false);
        // Only the attack takes g, so night, and interception for air units, do not lower the
        // defence.
        d.m_roundAttack = std::max(0.01f, g * P);
        d.m_roundDefence = std::max(0.01f, P);
    }
}

// The air side's modifier rows. Two rows (leader bonus, intercept) add to the common factor
// instead of multiplying it, so their effect depends on the rows before them: keep the order.
#include "combat/CombatSides.h"
#include "combat/LeaderTraits.h"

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

// Works out, division by division, the attack and defence factors an air unit fights with. C
// gathers what counts for both, F what counts for attack alone, and difficulty scales both at the
// end: defence is C with difficulty, attack is that times F. Rows are also put on the division
// through ListModifier, so a change to a factor and its listed value belong together. The count of
// divisions against the command limit is a member and runs on from unit to unit.
constexpr int kInterceptorType = 13;
constexpr int kColumnNightAttack = 6;
// The weathers whose modifier is listed (rain, snow, storm, blizzard), by weather code.
constexpr int kListedWeatherKind[7] = {-1, -1, 21, 23, 24, 2, -1};

// Looks for division types 14 to 16 in the side's air units and stops at the first. Nodes marked
// removed are still in the list and must be skipped.
bool HasBombers(const CVQCombatant& side) {
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !node->value->IsAir()) continue;
        for (const auto& d : node->value->m_divisions)
            if (d->m_type >= 14 && d->m_type <= 16) return true;
    }
    return false;
}

bool BaseNearby(const CVQUnit& unit, const CProvince* province) {
    // Base 0 means the unit has none. Otherwise the base must be the battle province itself or a
    // direct neighbour.
    if (!province || unit.m_base == 0) return false;
    if (unit.m_base == province->GetIndex()) return true;
    for (int i = 0; i < province->GetNeighbourCount(); ++i)
        if (province->GetNeighbourId(i) == unit.m_base) return true;
    return false;
}

}  // namespace

void CVQAirCombatant::BuildModifiers(CVQUnit& unit, CVQCombatant& enemy) {
    CVQCombat& battle = *m_battle;
    const CProvince* province = GetProvince(battle.GetProvince());
    const int weather = province ? province->weather : 0;
    const bool night = CProvince::GetNightState(province, GetCurrentDate());
    const CVQCountry* country = ::GetCountry(unit.m_owner);
    const CVQLeader& leader = unit.GetCommander();
    // The leader's skill and traits count only while his command limit covers all the divisions of
    // the unit.
    const bool qualifies = leader.GetCommandLimit() >= unit.GetDivisionCount();
    const bool enemyBombers = HasBombers(enemy);
    const int S = CountDivisions(), E = enemy.CountDivisions();
    const CVQCountry* provinceOwner = province ? province->GetOwner() : nullptr;
    const float radar = province ? province->GetBuilding(kBuildingTypeRadar).currentSize : 0.0f;
    const float mission = unit.GetMissionCombatModifier(&battle);

    // The old rows are cleared first, so building again replaces them instead of adding to them.
    for (const auto& owned : unit.m_divisions) {
        CDivision& d = *owned;
        d.m_battleModifiers.clear();
        const int dt = d.m_type;
        float F = 1.0f;
        float w = 0.0f;
        // Codes 1 to 6 map to columns 0 to 5 for the side. The result goes into C for all six,
        // though codes 1 and 6 are not listed.
        if (weather >= 1 && weather <= 6) {
            const int column = CombatModifierKind(m_attacking, weather - 1);
            w = ModifierFraction(country, dt, column);
        }
        float C = 1.0f + w;
        // The clamp guards the table lookup. Codes out of range land on an end entry, which is -1,
        // so the unclamped index in the call is reached only for 2 to 5.
        if (kListedWeatherKind[std::clamp(weather, 0, 6)] >= 0)
            ListModifier(d, battle, kListedWeatherKind[weather], w, true);
        // Missiles skip everything in this block. Weather, command limit, mission, numbers, supply
        // and difficulty still apply to them.
        if (!d.IsMissile()) {
            // The night row goes into F and so touches attack only, while the night flyer's 1.2
            // goes into C and raises defence too.
            if (night) {
                const float v = ModifierFraction(country, dt, kColumnNightAttack);
                F = 1.0f + v;
                ListModifier(d, battle, 19, v, true);
                if (leader.HasTrait(kTraitNightFlyer) && qualifies) {
                    C *= 1.2f;
                    ListModifier(d, battle, 28, 0.2f, false);
                }
            }
            if (BaseNearby(unit, province)) {
                C *= 1.0f + MiscCombat(8);
                ListModifier(d, battle, 1, MiscCombat(8), true);
            }
            // Added, not multiplied: with C at 0.8 and a skill of 5, C becomes 0.9, where a factor
            // of 1.1 would give 0.88.
            if (qualifies) {
                const float v = static_cast<float>(leader.m_skill) * 0.02f;
                C += v;
                ListModifier(d, battle, 14, v, true);
            }
            // Radar helps only by night, and only the units of the province's owner.
            if (provinceOwner && provinceOwner->GetIndex() == unit.m_owner && night && radar > 0.0f) {
                const float v = radar * provinceOwner->radar_eff * MiscCombat(25);
                C *= 1.0f + v;
                ListModifier(d, battle, 43, v, true);
            }
            if (const float m = SumCombatModifiers(unit.m_owner, &d, m_attacking); m != 0.0f) {
                C *= 1.0f + m;
                ListModifier(d, battle, 37, m, false);
            }
            if (m_attacking && leader.HasTrait(kTraitOffDoc) && qualifies) {
                C *= 1.1f;
                ListModifier(d, battle, 29, 0.1f, false);
            } else if (m_attacking && leader.HasTrait(kTraitDefDoc) && qualifies) {
                C *= 1.1f;
                ListModifier(d, battle, 30, 0.1f, false);
            }
            // Added to C like the leader bonus, and only for interceptors when the enemy side
            // brings bombers.
            if (enemyBombers && dt == kInterceptorType) {
                C += MiscCombat(27);
                ListModifier(d, battle, 47, MiscCombat(27), false);
            }
            if (battle.GetType() == kBattleAir && leader.HasTrait(kTraitSuperiorTactician) && qualifies) {
                C *= 1.1f;
                ListModifier(d, battle, 31, 0.1f, false);
            }
            if (d.m_experience > 0.0f) {
                // Experience is a percentage: at 50 a division gets half of the full value.
                const float v = d.m_experience / 100.0f * MiscCombat(49);
                C *= 1.0f + v;
                ListModifier(d, battle, 46, v, true);
            }
            if (const float dissent = country ? country->dissent * MiscCombat(23) : 0.0f; dissent != 0.0f) {
                C *= 1.0f + dissent;
                ListModifier(d, battle, 4, dissent, true);
            }
        }
        // Counts every division, missiles too. With a limit of 4 the fifth and later ones take the
        // penalty, so the order in which units are built decides who bears it.
        if (++m_divisionsThisRound > m_commandLimit) {
            C *= 1.0f + MiscCombat(17);
            ListModifier(d, battle, 5, MiscCombat(17), true);
        }
        if (mission != 0.0f) {
            C *= 1.0f + mission;
            ListModifier(d, battle, 48, mission, false);
        }
        // The larger side's attack is scaled by its surplus share: 10 divisions against 4 give 0.6
        // of the misc value. The bound of -0.74 leaves at least 0.26 of F.
        if (E < S && S > 0) {
            const float g = std::max(-0.74f, static_cast<float>(S - E) * MiscCombat(28) / static_cast<float>(S));
            if (g != 0.0f) {
                F *= 1.0f + g;
                ListModifier(d, battle, 32, g, false);
            }
        }
        if (!unit.m_inSupply) {
            C *= 1.0f + MiscCombat(24);
            ListModifier(d, battle, 34, MiscCombat(24), true);
        }
        const float D = GetDifficultyModifier(unit.m_owner, 5);
        const float H = (1.0f + D) * C;
        if (D != 0.0f) ListModifier(d, battle, 33, D, false);
        // Each factor has its own floor of 0.01, so neither can reach zero or turn negative
        // however the rows add up.
        d.m_roundAttack = std::max(0.01f, F * H);
        d.m_roundDefence = std::max(0.01f, H);
    }
}

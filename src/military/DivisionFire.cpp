// Division fire: shots from the attack value, a defence roll per shot and the damage added to
// the target's pending losses. Every draw comes from the battle's generator, in a fixed order,
// so a seeded battle gives the same losses everywhere.
#include "combat/Combat.h"
#include "core/Random.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "rules/Global.h"

#include <algorithm>
#include <cmath>

namespace {

float C(int n) { return g_global ? g_global->miscCombat[n] : 0.0f; }

float Uniform(CRandomGenerator& random) {
    return static_cast<float>(random.Next()) / static_cast<float>(kVQRandMax);
}

// int(x), plus one when a draw of 100 falls below the fraction's percent.
int RoundStochastically(float x, CRandomGenerator& random) {
    const int whole = static_cast<int>(x);
    const int percent = static_cast<int>(std::lround((x - static_cast<float>(whole)) * 100.0f));
    return whole + (random.Next() % 100 < percent ? 1 : 0);
}

// a / b, or 0 where data made b 0.
float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

float GroundDefenceEfficiency(const CDivision& target) {
    const CVQCountry* country = target.m_unit ? target.m_unit->GetControllingCountry() : nullptr;
    return country ? country->ground_def_eff : 1.0f;
}

// The target has nothing left that the pending losses do not already take.
bool IsSpent(const CDivision& target) {
    return target.m_strength - target.m_pendingStrengthLoss <= 0.0f &&
           target.m_organisation - target.m_pendingOrganisationLoss <= 0.0f;
}

}  // namespace

int CountShots(float s, CRandomGenerator& random) { return RoundStochastically(s, random); }

float CDivision::GetStrengthFactor() const {
    if (GetKind() == kUnitNaval) return 1.0f;
    return std::max(0.1f, static_cast<float>(static_cast<int>(m_strength / 10.0f)) * 0.1f);
}

void CDivision::FireAt(float, float, CDivision&, bool, CVQCombat&) {}

bool CDivision::RollHit(const CDivision& target, float x, CRandomGenerator& random) const {
    const int k = RoundStochastically(x, random);
    float d;
    if (k <= 0)
        d = C(62) * 100.0f;
    else if (target.GetKind() == kUnitLand)
        d = (GroundDefenceEfficiency(target) * C(60) - C(62) / static_cast<float>(k + 3)) * 100.0f;
    else
        d = (C(61) - C(62) / static_cast<float>(k + 1)) * 100.0f;
    d = std::min(d, 99.0f);
    return d <= static_cast<float>(random.Next() % 100);
}

void CLandDivision::FireAt(float a, float b, CDivision& target, bool targetDefends, CVQCombat& battle) {
    CRandomGenerator& random = battle.m_random;
    const bool artillery = battle.GetType() == kBattleArtillery;
    const int targetKind = target.GetKind();
    float e = 0.0f;
    float f = 100.0f;
    float g = 0.0f;
    if (targetKind == kUnitAir) {
        e = m_airAttack;
    } else if (targetKind == kUnitLand && artillery) {
        if (m_artilleryBombardment > 0.0f) {
            const float A = m_artilleryBombardment;
            const float s = target.m_softness;
            const float digIn = 0.0f;  // the army's dig-in comes with the land unit's rules
            e = (Ratio(A, C(71)) * (100.0f - s) / 100.0f + A * s / 100.0f) * (1.0f - digIn * 0.01f);
        }
    } else if (targetKind == kUnitLand) {
        f = target.m_softness;
        e = ((100.0f - f) * m_hardAttack / 100.0f + m_softAttack * f / 100.0f) *
            (Ratio(m_organisation, m_maxOrganisation) * 0.5f + 0.5f);
        g = target.m_hardAttack;
    }
    const int shots = CountShots(e * a, random);
    const int event = battle.m_combatEvent;
    for (int shot = 0; shot < shots && !IsSpent(target); ++shot) {
        float t = 1.0f;
        float r = 2.0f;
        if (targetKind == kUnitLand && f > m_softness && !artillery) {
            const float w = (f - m_softness) / 100.0f;
            const float q = std::sqrt(std::max(0.0f, Ratio(std::min(m_toughness, m_defensiveness) + 10.0f, g + 3.0f))) * w;
            t = q * C(126) + 1.0f;
            r = q * C(127) + 2.0f;
        }
        const float v = (100.0f - f) * C(125) / 100.0f + r;
        const float w2 = (100.0f - f) * C(124) / 100.0f + 2.0f;
        const float defence = targetKind == kUnitAir ? target.m_surfaceDefence
                              : targetDefends        ? target.m_defensiveness
                                                     : target.m_toughness;
        if (!artillery && !RollHit(target, defence * b, random)) continue;
        float F = t + Uniform(random) * v;
        float G = 1.0f + Uniform(random) * w2;
        bool hqImmune = target.m_type == 10;
        if (artillery) {
            F = C(77) * Ratio(F, (b - 1.0f) / 3.0f + 1.0f);
            G = C(76) * Ratio(G, (b - 1.0f) / 10.0f + 1.0f);
            hqImmune = false;
        }
        if (event >= 0 && event < 7) {
            const SCombatEventFactors& factors = kCombatEventFactors[event];
            G *= C(targetDefends ? factors.defendsStrength : factors.attacksStrength);
            F *= C(targetDefends ? factors.defendsOrganisation : factors.attacksOrganisation);
            if (event == 2) hqImmune = false;
        }
        G *= GetStrengthFactor();
        F *= GetStrengthFactor();
        if (hqImmune) G = 0.0f;
        if (targetKind == kUnitAir) {
            target.m_pendingOrganisationLoss += C(69) * F;
            target.m_pendingStrengthLoss += C(70) * G * Ratio(m_organisation, C(68));
        } else {
            target.m_pendingOrganisationLoss += C(79) * F;
            target.m_pendingStrengthLoss += C(78) * G;
        }
        target.m_references.push_back(GetID());
    }
}

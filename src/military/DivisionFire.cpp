// Division fire: shots from the attack value, a defence roll per shot and the damage added to
// the target's pending losses. Every draw comes from the battle's generator, in a fixed order,
// so a seeded battle gives the same losses everywhere.
#include "combat/Combat.h"
#include "core/Random.h"
#include "country/Country.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "world/Province.h"
#include "rules/Global.h"

#include <algorithm>
#include <cmath>

namespace {

float C(int n) { return MiscCombat(n); }

// One draw, scaled to a fraction of the generator's maximum.
float Uniform(CRandomGenerator& random) {
    return static_cast<float>(random.Next()) / static_cast<float>(kVQRandMax);
}

// int(x), plus one when a draw of 100 falls below the fraction's percent.
int RoundStochastically(float x, CRandomGenerator& random) {
    // For 2.3 the whole part is 2 and the percent 30, so draws 0 to 29 give 3 and the rest give 2.
    // A draw is taken even for a whole number, which keeps the sequence in step.
    const int whole = static_cast<int>(x);
    const int percent = static_cast<int>(std::lround((x - static_cast<float>(whole)) * 100.0f));
    return whole + (random.Next() % 100 < percent ? 1 : 0);
}

// a / b, or 0 where data made b 0.
float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

constexpr int kTraitTricks = 4;

int RandomPercent(CRandomGenerator& random) { return random.Next() % 100; }

// Appends the firer to the target's reference list: the first entry is credited with the losses.
void CreditHit(const CDivision& firer, CDivision& target) { target.m_references.push_back(firer.GetID()); }

float GroundDefenceEfficiency(const CDivision& target) {
    // Without a unit or a controlling country the efficiency is a neutral 1.
    const CVQCountry* country = target.m_unit ? target.m_unit->GetControllingCountry() : nullptr;
    return country ? country->ground_def_eff : 1.0f;
}

// The target has nothing left that the pending losses do not already take.
bool IsSpent(const CDivision& target) {
    // Both must run out: a target with no organisation left still draws fire while it has
    // strength.
    return target.m_strength - target.m_pendingStrengthLoss <= 0.0f &&
           target.m_organisation - target.m_pendingOrganisationLoss <= 0.0f;
}

// The dig-in of the army that holds the division; 0 outside a unit.
float ArmyDigIn(const CDivision& division) {
    return division.m_unit ? static_cast<float>(division.m_unit->m_digIn) : 0.0f;
}

}  // namespace

// A value of 3.25 fires three shots, and a fourth in a quarter of the cases.
int CountShots(float s, CRandomGenerator& random) { return RoundStochastically(s, random); }

float CDivision::GetStrengthFactor() const {
    if (GetKind() == kUnitNaval) return 1.0f;
    // Strength counts in whole steps of ten: 87 gives 0.8. Below 20 the factor stays at 0.1, so a
    // weak division still does some damage.
    return std::max(0.1f, static_cast<float>(static_cast<int>(m_strength / 10.0f)) * 0.1f);
}

// A plain division does no damage and takes no draws.
void CDivision::FireAt(float, float, CDivision&, bool, CVQCombat&) {}

bool CDivision::RollHit(const CDivision& target, float x, CRandomGenerator& random) const {
    // The defence value x is rounded by one draw and the roll takes a second, so each call costs
    // two. d is the percent chance of a miss. With a positive C(62), more defence raises it: if
    // C(61) were 0.8 and C(62) 0.4, k = 1 would give 60 and k = 3 would give 70.
    const int k = RoundStochastically(x, random);
    float d;
    if (k <= 0)
        d = C(62) * 100.0f;
    else if (target.GetKind() == kUnitLand)
        d = (GroundDefenceEfficiency(target) * C(60) - C(62) / static_cast<float>(k + 3)) * 100.0f;
    else
        d = (C(61) - C(62) / static_cast<float>(k + 1)) * 100.0f;
    // A draw of 99 thus hits against any defence.
    d = std::min(d, 99.0f);
    return d <= static_cast<float>(random.Next() % 100);
}

void CLandDivision::FireAt(float a, float b, CDivision& target, bool targetDefends, CVQCombat& battle) {
    // The factor a scales the number of shots and b the target's defence. Losses go to the
    // target's pending fields; its strength and organisation are not changed here.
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
            const float digIn = ArmyDigIn(target);
            // The soft share of the target takes the full bombardment and the hard share takes it
            // divided by C(71). Each point of dig-in removes 1%, so 20 leaves 80%.
            e = (Ratio(A, C(71)) * (100.0f - s) / 100.0f + A * s / 100.0f) * (1.0f - digIn * 0.01f);
        }
    } else if (targetKind == kUnitLand) {
        f = target.m_softness;
        // Attack is mixed by the target's softness, then scaled from 0.5 to 1 by the firer's
        // organisation. Hard attack 5 and soft attack 10 against softness 40 give 3 + 4 = 7, and
        // at half organisation 5.25.
        e = ((100.0f - f) * m_hardAttack / 100.0f + m_softAttack * f / 100.0f) *
            (Ratio(m_organisation, m_maxOrganisation) * 0.5f + 0.5f);
        g = target.m_hardAttack;
    }
    const int shots = CountShots(e * a, random);
    const int event = battle.m_combatEvent;
    // Pending losses count at once, so the remaining shots and their draws are dropped as soon as
    // the target is spent.
    for (int shot = 0; shot < shots && !IsSpent(target); ++shot) {
        float t = 1.0f;
        float r = 2.0f;
        // A firer harder than its target raises both the base and the span of the organisation
        // loss, in proportion to the gap in softness.
        if (targetKind == kUnitLand && f > m_softness && !artillery) {
            const float w = (f - m_softness) / 100.0f;
            const float q = std::sqrt(std::max(0.0f, Ratio(std::min(m_toughness, m_defensiveness) + 10.0f, g + 3.0f))) * w;
            t = q * C(126) + 1.0f;
            r = q * C(127) + 2.0f;
        }
        const float v = (100.0f - f) * C(125) / 100.0f + r;
        // These are the widths of the two random spans. Against a target with f at 100 the first
        // terms vanish, leaving r and 2.
        const float w2 = (100.0f - f) * C(124) / 100.0f + 2.0f;
        const float defence = targetKind == kUnitAir ? target.m_surfaceDefence
                              : targetDefends        ? target.m_defensiveness
                                                     : target.m_toughness;
        // Artillery skips the roll and its two draws.
        if (!artillery && !RollHit(target, defence * b, random)) continue;
        // The organisation draw comes before the strength draw; swapping them would change the
        // losses of a seeded battle.
        float F = t + Uniform(random) * v;
        float G = 1.0f + Uniform(random) * w2;
        // Type 10 loses organisation but no strength, except to artillery or in combat event 2.
        bool hqImmune = target.m_type == 10;
        if (artillery) {
            // Here b weakens the damage itself, organisation more than strength: b = 4 divides F
            // by 2 and G by 1.3.
            F = C(77) * Ratio(F, (b - 1.0f) / 3.0f + 1.0f);
            G = C(76) * Ratio(G, (b - 1.0f) / 10.0f + 1.0f);
            hqImmune = false;
        }
        // The bounds guard the factor table; any other value means that no event changes the
        // losses.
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
        CreditHit(*this, target);
    }
}

void CAirDivision::FireAt(float a, float b, CDivision& target, bool targetDefends, CVQCombat& battle) {
    CRandomGenerator& random = battle.m_random;
    const int targetKind = target.GetKind();
    const bool bombing = IsBombardmentGroup(battle.GetType()) && targetDefends;
    float e = 0.0f;
    if (targetKind == kUnitAir) {
        // The best of four scaled attacks counts: soft 15, hard 6, air 8 and strategic 24 become
        // 10, 6, 4 and 8, so 10 is used.
        e = bombing ? std::max({m_softAttack / 1.5f, m_hardAttack, m_airAttack * 0.5f, m_strategicAttack / 3.0f})
                    : m_airAttack;
    } else if (targetKind == kUnitLand) {
        const float s = target.m_softness;
        e = (100.0f - s) * m_hardAttack / 100.0f + m_softAttack * s / 100.0f;
        // A commander with the tricks trait hides its army from the bombers.
        if (target.m_unit && target.m_unit->CommanderAppliesTrait(kTraitTricks)) e *= 0.5f;
    } else if (targetKind == kUnitNaval) {
        e = m_navalAttack;
    }
    const bool groundAttack = m_unit && m_unit->m_mission && m_unit->m_mission->m_type == 10;
    const int shots = CountShots(e * a, random);
    for (int shot = 0; shot < shots && !IsSpent(target); ++shot) {
        if (target.IsSubmarine()) {
            // A submarine must first be found. Visibility 10 gives 30, so draws 0 to 30 go on and
            // higher ones lose the shot. The floor of 2 leaves a small chance against any
            // submarine.
            const int chance = std::max(2, static_cast<int>(std::lround(target.m_visibility * 3.0f)));
            if (chance < RandomPercent(random)) continue;
        }
        if (!RollHit(target, target.m_airDefence * b, random)) continue;
        // All three draws are taken for each hit, even where the stock loss is later dropped, so
        // the sequence does not depend on the target's kind.
        float w = static_cast<float>(random.Next() % 6 + 2);
        float v = static_cast<float>(random.Next() % 3 + 1);
        float stock = static_cast<float>(2 + (random.Next() % 20) / 10);
        const float remaining = std::max(0.0f, target.m_strength - target.m_pendingStrengthLoss) / 100.0f;
        if (targetKind == kUnitNaval) {
            // One hit in ten on a ship does ten times the strength damage of the others.
            v *= RandomPercent(random) <= 9 ? 15.0f : 1.5f;
            w *= 1.5f;
            stock = 0.0f;
        } else if (targetKind == kUnitLand) {
            const float p = groundAttack ? 0.3f : 0.1f, q = groundAttack ? 0.7f : 0.5f, r = groundAttack ? 0.1f : 0.4f;
            v = remaining * v * p;
            w *= q;
            stock *= r;
        } else if (targetKind == kUnitAir && bombing) {
            v = remaining * v;
            stock = 0.0f;
        }
        float strengthBase = v;
        float organisationBase = w;
        if (target.IsSubmarine()) {
            // Submarines take this factor on top of the one above: 30 in 5% of hits, otherwise 3.
            strengthBase = (RandomPercent(random) <= 4 ? 30.0f : 3.0f) * v;
            organisationBase = 3.0f * w;
        }
        strengthBase *= GetStrengthFactor();
        organisationBase *= GetStrengthFactor();
        if (targetKind == kUnitAir) {
            target.m_pendingOrganisationLoss += C(85) * organisationBase;
            target.m_pendingStrengthLoss += C(84) * strengthBase;
        } else if (targetKind == kUnitLand) {
            // The target army's dig-in shelters it.
            const float E = ArmyDigIn(target) * 0.5f;
            target.m_pendingOrganisationLoss += C(81) * (E >= 1.0f ? organisationBase / (E * 0.5f) : organisationBase);
            // From a dig-in of 2 upwards, strength damage is divided by half the dig-in, so 8 cuts
            // it to a quarter.
            target.m_pendingStrengthLoss += C(80) * (E >= 1.0f ? strengthBase / E : strengthBase);
            target.m_pendingSuppliesLoss += C(107) * stock * GetSupplyFillRatio();
            target.m_pendingOilLoss += C(107) * stock * GetOilFillRatio();
        } else {
            target.m_pendingOrganisationLoss += C(83) * organisationBase;
            target.m_pendingStrengthLoss += C(82) * strengthBase;
        }
        CreditHit(*this, target);
    }
}

void CNavalDivision::FireAt(float a, float b, CDivision& target, bool targetDefends, CVQCombat& battle) {
    CRandomGenerator& random = battle.m_random;
    const int targetKind = target.GetKind();
    const bool baseStrike = battle.GetType() == kBattlePortStrike || battle.GetType() == kBattleAirBaseStrike;
    float o = 0.0f;
    // The order matters: a convoy battle uses the convoy attack whatever the target is, and
    // submarines are tested before other ships.
    if (battle.m_convoyBattle)
        o = m_convoyAttack;
    else if (targetKind == kUnitAir)
        o = m_airAttack;
    else if (targetKind == kUnitLand)
        o = m_shoreBombardment;
    else if (target.IsSubmarine())
        o = m_subAttack;
    else if (targetKind == kUnitNaval)
        o = baseStrike && target.IsCarrier() && !targetDefends ? m_airAttack : m_seaAttack;
    const int shots = CountShots(o * a, random);
    const bool carrierStrike = IsCarrier() && baseStrike && targetDefends;
    // The strike costs the carrier itself 5 organisation, once per call and not per shot, and
    // nothing if no shot is fired.
    if (shots > 0 && carrierStrike) m_pendingOrganisationLoss += 5.0f;
    // Ships answer a carrier with their air defence and other ships with their sea defence; the
    // firer's type decides.
    const float m = targetKind == kUnitAir    ? target.m_surfaceDefence
                    : targetKind == kUnitLand ? target.m_defensiveness
                    : IsCarrier()             ? target.m_airDefence
                                              : target.m_seaDefence;
    for (int shot = 0; shot < shots && !IsSpent(target); ++shot) {
        if (!RollHit(target, m * b, random)) continue;
        float F = static_cast<float>(random.Next() % 7 + 3);
        float I = static_cast<float>(random.Next() % 3 + 1);
        // An attack more than 4 below the defence does reduced damage: 6 against 16 gives 6 / 12,
        // so half.
        if (o < m - 4.0f) {
            F *= o / (m - 4.0f);
            I *= o / (m - 4.0f);
        }
        if (target.IsSubmarine()) {
            F *= 3.0f;
            I *= 3.0f;
        }
        // C(128) is the percent chance of multiplying the strength loss by C(129). The draw is
        // taken for naval targets only.
        if (targetKind == kUnitNaval && C(128) > static_cast<float>(RandomPercent(random))) I *= C(129);
        // In a strike on a base, the attacking side loses organisation but no strength.
        if (baseStrike && !targetDefends) I = 0.0f;
        if (carrierStrike) I *= 2.0f;
        if (targetKind == kUnitAir) {
            target.m_pendingOrganisationLoss += C(89) * F;
            target.m_pendingStrengthLoss += C(88) * I;
        } else {
            target.m_pendingOrganisationLoss += C(87) * F;
            target.m_pendingStrengthLoss += C(86) * I;
        }
        CreditHit(*this, target);
    }
}

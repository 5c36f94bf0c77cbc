// Anti-air fire of a province at hostile aircraft: at an air unit that enters it and at the
// divisions that bomb it. The damage is pending; the combat code applies it.
#include "world/Province.h"

#include "core/GameDate.h"
#include "core/Random.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/Building.h"
#include "military/MiscValues.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Bounds both the targets one volley considers and, times 16, the shots it can fire: 1024 * 16 =
// 16384.
constexpr size_t kMaxTargets = 1024;
constexpr int kEvasionChance = 75;

// Losses still pending count as already taken, so shots of the same volley see the effect of
// earlier ones. Either strength or organisation above zero is enough.
bool HasStrengthLeft(const CDivision& division) {
    return division.m_strength - division.m_pendingStrengthLoss > 0.0f ||
           division.m_organisation - division.m_pendingOrganisationLoss > 0.0f;
}

}  // namespace

void CProvince::FireAntiAir(const std::vector<CDivision*>& divisions, bool noStrengthDamage,
                            CRandomGenerator& random) {
    std::array<CDivision*, kMaxTargets> targets;
    size_t count = 0;
    for (CDivision* division : divisions) {
        if (count == kMaxTargets) break;
        if (division) targets[count++] = division;
    }
    if (count == 0) return;

    const CVQCountry* shooter = controller;
    const float antiAir = GetBuilding(kBuildingTypeAntiAir).currentSize;
    const float radar = GetBuilding(kBuildingTypeRadar).currentSize;
    const float radarEfficiency = shooter ? shooter->radar_eff : 0.0f;
    // Without an owner or a controller there are no shots, and the check below returns before a
    // random number is drawn.
    float shots = owner && shooter ? shooter->AA_efficiency * antiAir : 0.0f;
    if (GetNightState(this, GetCurrentDate())) {
        // Night halves the fire, and radar wins part of it back up to the full daytime value. If
        // the radar product is 0.4, the factor is (0.4 + 1) * 0.5 = 0.7; without radar it is 0.5.
        shots *= radar > 0.0f ? std::min(1.0f, (radarEfficiency * radar * MiscCombat(25) + 1.0f) * 0.5f) : 0.5f;
    }
    // Applies by day and night alike, on top of the night factor.
    if (radar > 0.0f) shots *= radarEfficiency * radar * MiscCombat(26) + 1.0f;
    if (!std::isfinite(shots) || shots <= 0.0f) return;
    shots = std::min(shots, static_cast<float>(kMaxTargets) * 16.0f);  // bounded by data, never endless

    // The fraction in whole percent: 2.3 shots hold 30, not the 29.99... of its float.
    const long fraction = std::lround((shots - std::trunc(shots)) * 100.0f);
    // The draw is made even when the fraction is zero, so every volley that gets this far consumes
    // one number here.
    if (fraction >= random.Next() % 100) shots += 1.0f;

    const int targetCount = static_cast<int>(count);
    for (int fired = 0; static_cast<float>(fired) < shots; ++fired) {
        CDivision* target = nullptr;
        // A division with nothing left is drawn again, at most twice. The third draw is accepted
        // whatever its state, so target is never null after this loop, even when every division is
        // spent.
        for (int draw = 0; draw < 3 && !target; ++draw) {
            CDivision* drawn = targets[static_cast<size_t>(random.Next() % targetCount)];
            if (draw == 2 || HasStrengthLeft(*drawn)) target = drawn;
        }
        HitDivisionByAntiAir(*target, noStrengthDamage, random);
    }
}

void CProvince::FireAntiAirAtUnit(CVQUnit* unit, CRandomGenerator& random) {
    if (!unit) return;
    std::vector<CDivision*> divisions;
    divisions.reserve(std::min(unit->m_divisions.size(), kMaxTargets));
    for (const auto& division : unit->m_divisions) {
        if (divisions.size() == kMaxTargets) break;
        divisions.push_back(division.get());
    }
    FireAntiAir(divisions, false, random);
}

// Adds one shot's damage to the pending losses. Naval divisions lose organisation and, from 50
// strength up, strength; the others lose strength only.
void CProvince::HitDivisionByAntiAir(CDivision& division, bool noStrengthDamage, CRandomGenerator& random) {
    const int kind = division.GetKind();
    const bool air = kind == kUnitAir;
    const bool naval = kind == kUnitNaval;
    // Each shot that tests evasion uses up one point, whether it is evaded or not. With an evasion
    // of 2.5 the truncated remainders are 2, 1 and 0, so only the first two shots can be evaded.
    if ((air || naval) && static_cast<int>(division.m_antiAirEvasion - static_cast<float>(division.m_antiAirHits)) > 0) {
        ++division.m_antiAirHits;
        if (random.Next() % 100 < kEvasionChance) return;
    }
    const int a = random.Next() % 3 + 1;
    random.Next();  // drawn and unused; keeps the sequence every machine follows

    float strengthTerm = 0.0f;
    float organisationTerm = 0.0f;
    if (naval) {
        // Gives 0.30 or 0.45. This extra draw happens for naval divisions only, so the kind of
        // target affects the random sequence.
        organisationTerm = static_cast<float>(random.Next() % 2 + 2) * 0.15f;
        strengthTerm = division.m_strength < 50.0f ? 0.0f : static_cast<float>(a);
    } else {
        strengthTerm = MiscCombat(120) * static_cast<float>(a);
    }
    if (noStrengthDamage) strengthTerm = 0.0f;

    const CVQUnit* unit = division.m_unit;
    const float k = unit && !unit->IsBombingProvince(GetIndex()) ? MiscCombat(122) : MiscCombat(123);
    float strengthDamage = k * strengthTerm;
    // Scaled by the strength left after pending losses: with 60 strength and 10 pending the damage
    // is halved, so repeated hits weaken.
    if (air) strengthDamage *= (division.m_strength - division.m_pendingStrengthLoss) / 100.0f;
    division.m_pendingStrengthLoss += strengthDamage;
    division.m_pendingOrganisationLoss += k * organisationTerm;
}

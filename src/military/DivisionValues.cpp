// What a division is worth: its fighting power against a province (GetAttackValue), the record
// that target choice sums (GetCombatValues) and the production figures that value it.
#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "military/DivisionTemplate.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

namespace {

constexpr int kTraitEngineer = 5;
// The index of "engineer" in the brigade keyword table of DivisionTemplate.cpp.
constexpr int kBrigadeEngineer = 13;

// Per-type combat modifier kinds, by weather (frozen, raining, snowing, storm, blizzard, muddy)
// and by terrain (clear .. urban), for the attacker and the defender.
constexpr int kWeatherKinds[2][6] = {{2, 3, 1, 4, 0, 5}, {20, 21, 19, 22, 18, 23}};
// The first row is for the attacker and the second for the defender, with columns in the order of
// the terrain values. The entries are column numbers in the owner's modifiers, not percentages.
constexpr int kTerrainKinds[2][8] = {{17, 10, 8, 7, 12, 9, 11, 13}, {32, 28, 26, 25, 30, 27, 29, 31}};
constexpr int kFortKind = 16, kEngineerKind = 14;

// Organisation weakens a land division's power below 35 in steps: {below, divisor}.
struct SOrganisationStep {
    // The limit is exclusive, and organisation is divided by divisor when it lies under it.
    float below, divisor;
};
// Must stay in ascending order, as the first limit above the organisation wins. An organisation of
// 12 falls under 15 and becomes 12 / 12.5 = 0.96, while 35 or more is left alone.
constexpr SOrganisationStep kLandOrganisationSteps[] = {
    {5.0f, 50.0f}, {10.0f, 25.0f}, {15.0f, 12.5f}, {20.0f, 7.0f}, {25.0f, 4.5f}, {30.0f, 2.0f}, {35.0f, 1.5f},
};
constexpr SOrganisationStep kAirNavalOrganisationSteps[] = {
    {5.0f, 5.0f}, {10.0f, 3.0f}, {15.0f, 2.0f}, {20.0f, 1.5f}, {25.0f, 1.2f}, {30.0f, 1.1f},
};

template <size_t N>
float PenalisedOrganisation(float organisation, const SOrganisationStep (&steps)[N]) {
    for (const SOrganisationStep& step : steps)
        if (organisation < step.below) return organisation / step.divisor;
    return organisation;
}

// The owner's per-type combat modifier in percent; 0 without an owner or outside the table.
float TypeModifier(const CVQCountry* owner, int type, int kind) {
    // The bounds are checked here so that callers can pass a division's type as it stands; a
    // rejected lookup gives 0, which leaves a multiplier at 1.
    if (!owner || type < 0 || type >= kCountryDivisionTypes || kind < 0 || kind >= 48) return 0.0f;
    return static_cast<float>(owner->modifiers[type][kind]);
}

// 1 + a / (b + 1) weighting of a value by how little it is defended.
float Exposure(float defence) { return defence + 1.0f > 0.0f ? 1.0f / (defence + 1.0f) + 1.0f : 1.0f; }

}  // namespace

// Multiplies a base power from strength, organisation and combat values by a factor m collecting
// experience, dig-in, weather, terrain, fort and engineer effects. The percentages multiply one
// another rather than being summed.
float CLandDivision::GetAttackValue(bool attacking, bool organisationPenalty, int province, bool penaltyKind14) const {
    const float o = organisationPenalty ? PenalisedOrganisation(m_organisation, kLandOrganisationSteps) : m_organisation;
    const float h = attacking ? m_toughness : m_defensiveness;
    // Soft attack weighs twice as much as hard attack. With strength 100, organisation 35, h 10,
    // soft 9 and hard 3 this is (1 + 1.05) * 0.25 * (10 + 7), about 8.71.
    const float power = (m_strength * 0.01f + o * 0.03f) * 0.25f * (h + (2.0f * m_softAttack + m_hardAttack) / 3.0f);
    float m = 1.0f + m_experience * 0.01f * MiscCombat(49);
    // Dig-in strengthens a defending army.
    if (!attacking && m_unit) m *= 1.0f + static_cast<float>(m_unit->m_digIn) * 0.01f;
    const CVQCountry* owner = GetOwner();
    const int side = attacking ? 0 : 1;
    const CProvince* p = CVQUnit::GetProvince(province);
    // Without a land province, the weather, terrain and fort factors are skipped and the rest
    // still applies.
    if (p && p->IsLand()) {
        // The range check guards the table index, which counts from kWeatherFrozen. Other weather
        // has no column and changes nothing.
        if (p->weather >= kWeatherFrozen && p->weather <= kWeatherMuddy)
            m *= 1.0f + TypeModifier(owner, m_type, kWeatherKinds[side][p->weather - kWeatherFrozen]) / 100.0f;
        if (p->terrain >= kTerrainClear && p->terrain <= kTerrainUrban)
            m *= 1.0f + TypeModifier(owner, m_type, kTerrainKinds[side][p->terrain]) / 100.0f;
        const float fort = p->GetBuilding(kBuildingTypeLandFort).currentSize;
        if (attacking && fort > 0.0f) {
            const CVQCountry* holder = p->GetOwner();
            // Capped at 0, so a fort can never help the attacker. A positive modifier shrinks the
            // penalty: modifier 25, fort 2, MiscCombat(21) at -0.2 and holder factor 1 give 0.75 *
            // 2 * -0.2 = -0.3.
            const float x = std::min(0.0f, (1.0f - TypeModifier(owner, m_type, kFortKind) / 100.0f) * fort *
                                               MiscCombat(21) * (holder ? holder->land_fort_eff : 1.0f));
            // Only half of the penalty counts, so -0.3 becomes a factor of 0.85. The floor of
            // -0.99 keeps the factor from dropping below 0.505, however large the fort.
            m *= 1.0f + std::max(-0.99f, x) * 0.5f;
        }
    }
    if (penaltyKind14) {
        float u = TypeModifier(owner, m_type, kEngineerKind) / 100.0f;
        if (m_unit && m_unit->CommanderAppliesTrait(kTraitEngineer)) u += 0.2f;
        if (HasBrigadeOfType(kBrigadeEngineer)) u += 0.2f;
        // The commander's trait and the brigade can cancel a penalty but not turn it into a bonus:
        // a modifier of -50 with both gives -0.5 + 0.4 = -0.1, a factor of 0.9.
        m *= 1.0f + std::min(0.0f, u);
    }
    return std::max(-0.99f, m) * power;
}

// Strength and organisation both act as percentages on the sum of air attack and defence. Side,
// province and the last flag play no part.
float CAirDivision::GetAttackValue(bool, bool organisationPenalty, int, bool) const {
    const float o =
        organisationPenalty ? PenalisedOrganisation(m_organisation, kAirNavalOrganisationSteps) : m_organisation;
    return m_strength * 0.01f * o * 0.01f * (m_airAttack + m_airDefence);
}

float CNavalDivision::GetAttackValue(bool, bool organisationPenalty, int, bool) const {
    const float o =
        organisationPenalty ? PenalisedOrganisation(m_organisation, kAirNavalOrganisationSteps) : m_organisation;
    return m_strength * 0.01f * o * 0.01f * (m_seaAttack + m_seaDefence);
}

// Fills the cached production figures on demand. Later changes to the model, brigade or owner's
// figures show only after m_statsDirty is set again.
void CDivision::RefreshStats() const {
    if (!m_statsDirty) return;
    const CVQCountry* owner = GetOwner();
    const int type = m_type;
    if (owner) {
        m_dailyCost = owner->GetDivisionDailyCost(type, m_model);
        if (HasBrigade()) m_dailyCost += owner->GetBrigadeDailyCost(GetBrigadeType(), GetBrigadeModel(0));
        m_buildDays = static_cast<float>(owner->GetDivisionBuildTime(type, m_model, 1));
        m_statsManpower = owner->GetDivisionManpower(type, m_model, GetBrigadeType(), GetBrigadeModel(0));
    } else {
        // Without an owner there is no cost to ask for, so only the template's build time and
        // manpower count; a missing model is allowed for.
        const CDivisionTemplate* model = GetModel();
        m_dailyCost = 0.0f;
        m_buildDays = model ? static_cast<float>(model->buildTime) : 0.0f;
        m_statsManpower = std::max(0.1f, model ? model->manpower : 0.0f);
    }
    m_scaledCost = m_dailyCost * MiscEconomy(26);
    const float speed = owner ? owner->buildSpeedFactor : 1.0f;
    // A higher build speed shortens the time: speed 1.25 turns 100 days into 80 times
    // MiscEconomy(27). The test avoids a division by zero.
    m_buildFactor = speed != 0.0f ? MiscEconomy(27) / speed * m_buildDays : 0.0f;
    m_statsDirty = false;
}

namespace {

// The value V of a division for target choice, from its production figures weighed by the
// owner's preferences: below the strength threshold by its cost, else by its full price.
float TargetValue(const CDivision& division) {
    // Must run before the cached figures below are read, or they could be out of date.
    division.RefreshStats();
    const CVQCountry* owner = division.GetOwner();
    const CVQPreferences* prefs = owner ? owner->ai.get() : nullptr;
    // Stands in for a division with no owner or an owner with no AI; built once and shared.
    static const CVQPreferences kDefaults;
    const CVQPreferences& p = prefs ? *prefs : kDefaults;
    const bool weak = division.m_strength < p.airMarshal.destructionriskthreashold;
    const float x = weak ? division.m_dailyCost : division.m_scaledCost;
    const float y = weak ? division.m_buildDays : division.m_buildFactor;
    const float z = division.m_statsManpower;
    // With x 4, y 100, a cost factor of 1, manpower 10 and a manpower factor of 2 this is (400 +
    // 20) * 0.001 = 0.42.
    return (p.airMarshal.icxdayscostfactor * x * y + z * p.airMarshal.manpowercostfactor) * 0.001f;
}

CCombatValues FreshRecord() {
    CCombatValues record;
    record.date = GetCurrentDate();
    return record;
}

}  // namespace

CCombatValues CLandDivision::GetCombatValues() const {
    CCombatValues record = FreshRecord();
    const float v = TargetValue(*this);
    record.values[5] = m_airAttack * GetStrengthFactor();
    // Exposure raises the value of a poorly defended target: air defence 0 doubles v, and 3
    // multiplies it by 1.25.
    const float l = Exposure(m_airDefence) * v;
    // Softness is a percentage that splits l between two slots: at 60, slot 9 gets 0.6 of it and
    // slot 8 the remaining 0.4.
    record.values[9] = m_softness / 100.0f * l;
    record.values[8] = (1.0f - m_softness / 100.0f) * l;
    record.land = 1;
    return record;
}

// The values of GetCombatValues above, added without the record.
void CLandDivision::AddCombatValuesTo(CCombatValues& sum) const {
    const float v = TargetValue(*this);
    const float l = Exposure(m_airDefence) * v;
    // The arguments follow slots 5, 8 and 9, so the hard share comes before the soft one. A change
    // to the formulas in GetCombatValues has to be repeated here.
    sum.AddLand(m_airAttack * GetStrengthFactor(), (1.0f - m_softness / 100.0f) * l, m_softness / 100.0f * l);
}

CCombatValues CAirDivision::GetCombatValues() const {
    CCombatValues record = FreshRecord();
    const float v = TargetValue(*this);
    // Scales the five attack values only; the target values and transport capability below are
    // entered without it.
    const float factor = GetStrengthFactor();
    record.values[0] = m_airAttack * factor;
    record.values[1] = m_softAttack * factor;
    record.values[2] = m_hardAttack * factor;
    record.values[3] = m_strategicAttack * factor;
    record.values[4] = m_navalAttack * factor;
    // The same v is entered twice, weighed once by air defence and once by surface defence.
    record.values[6] = Exposure(m_airDefence) * v;
    record.values[7] = Exposure(m_surfaceDefence) * v;
    record.values[11] = m_transportCapability;
    record.air = 1;
    return record;
}

CCombatValues CNavalDivision::GetCombatValues() const {
    CCombatValues record = FreshRecord();
    const float v = TargetValue(*this);
    record.values[5] = m_airAttack;
    // Ships use slot 10 for their target value, apart from the land slots 8 and 9 and the air
    // slots 6 and 7, so sums over mixed forces keep them separate.
    record.values[10] = Exposure(m_airDefence) * v;
    record.naval = 1;
    return record;
}

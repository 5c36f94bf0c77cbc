// Attrition in a province: the factor by which a division standing here loses strength to
// weather, climate, terrain, movement, supply shortage and hostile surroundings, and the lines
// that explain it in the unit window. The unit code applies the factor.
#include "world/Province.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/Building.h"
#include "military/MiscValues.h"

#include <algorithm>
#include <cmath>

namespace {

// The traits are bits tested against the commander's m_traits, so each must stay a separate bit.
constexpr int kTraitLogistics = 1;
constexpr int kTraitWinter = 8;
constexpr size_t kAttritionTextSize = 2048;

bool IsWaterTerrain(int terrain) {
    return terrain == kTerrainSea || terrain == kTerrainInlandWater;
}

// A zero or negative modifier from the data counts as none rather than dividing by it.
float AttritionModOf(const CVQCountry& country) {
    return country.attrition_mod > 0.0f ? country.attrition_mod : 1.0f;
}

// The commander's trait counts only when it can command every division of the unit.
bool HasCommandTrait(const CVQUnit& unit, int trait) {
    return (unit.GetCommander().m_traits & trait) != 0 && unit.IsWithinCommandLimit();
}

// Even the default case is above zero, so a naval division on water always has some attrition.
float NavalWeatherFactor(int weather) {
    switch (weather) {
        case kWeatherFrozen:
            return 0.201f;
        case kWeatherStorm:
            return 0.301f;
        case kWeatherBlizzard:
            return 0.401f;
        default:
            return 0.001f;
    }
}

// A blizzard counts in every climate, frost and snow only in climates 1 and 2.
bool IsAirWeatherTerm(const CProvince& province) {
    const int weather = province.weather;
    return weather == kWeatherBlizzard ||
           ((province.climate == 1 || province.climate == 2) &&
            (weather == kWeatherFrozen || weather == kWeatherSnowing));
}

// The desert term by climate.
float DesertTerm(int climate, float h) {
    // h is the shortfall the caller passes in. Climates 5 to 8 add a fixed part, so they cost
    // strength even when h is zero: climate 7 gives 0.5 then.
    switch (climate) {
        case 5:
            return h + 0.12f;
        case 6:
            return h + 0.25f;
        case 7:
            return h + 0.5f;
        case 8:
            return h + 0.75f;
        default:
            return h;
    }
}

// With h at 0.5, a storm gives 0.1 + 0.1 = 0.2 and rain 0.1 + 0.02 = 0.12.
float JungleTerm(int weather, float h) {
    return h / 5.0f + (weather == kWeatherRaining ? 0.02f : weather == kWeatherStorm ? 0.1f : 0.0f);
}

}  // namespace

namespace {

// What the factor of a land division is made of, shared by the factor and its text.
struct SLandAttrition {
    const CVQCountry* owner = nullptr;
    // True in the unit owner's own provinces, in those of an ally and where it has access. An
    // unowned province is not friendly.
    bool friendly = false;
    bool war = false;
    // Looked for only while the owner is at war; in peace it stays false.
    bool enemyNear = false;
    bool retreating = false;
};

SLandAttrition LookAround(const CProvince& province, const CVQUnit& unit, const CVQCountry& owner) {
    SLandAttrition look;
    look.owner = &owner;
    const CVQCountry* provinceOwner = province.GetOwner();
    const int provinceOwnerId = province.GetOwnerId();
    look.friendly = provinceOwner == &owner ||
                    (provinceOwner && (owner.GetRelation(provinceOwnerId).allied || owner.GetRelation(provinceOwnerId).access));
    look.war = owner.GetWarSummary() != 0;
    look.retreating = unit.m_retreating;
    if (look.war) {
        // Stops at the first neighbour that qualifies. It must be land, have a controller, hold an
        // enemy land unit, be joined by a passable link and be open to this unit.
        for (int i = 0; i < province.GetNeighbourCount() && !look.enemyNear; ++i) {
            const SNeighbour& record = province.GetNeighbour(i);
            const CProvince* neighbour = GetProvince(record.id);
            look.enemyNear = record.kind != kAdjacencyImpassable && neighbour && neighbour->IsLand() &&
                             neighbour->GetController() && neighbour->HasEnemyLandUnit(owner.GetIndex()) &&
                             unit.MayEnterProvince(record.id);
        }
    }
    return look;
}

}  // namespace

// Takes one of three paths: air units by weather and desert, naval divisions by weather at sea,
// and land divisions by the full sum below. Zero means no attrition.
float CProvince::GetDivisionModifier(const CDivision& division) const {
    const CVQUnit* unit = division.m_unit;
    const CVQCountry* owner = unit ? GetCountry(unit->m_owner) : nullptr;
    if (!owner || (IsLand() && !this->owner)) return 0.0f;
    const bool war = owner->GetWarSummary() != 0;

    if (unit->m_kind == kUnitAir) {
        if (!war && !unit->IsMoving()) return 0.0f;
        float v = IsAirWeatherTerm(*this) ? 0.5f : 0.0f;
        if (terrain == kTerrainDesert) v += 0.25f;
        return v;
    }
    // The unit's kind decides the air case above, but the division's kind decides this one. The
    // water test is on the unit's location, while the weather is this province's.
    if (division.GetKind() == kUnitNaval) {
        const CProvince* location = GetProvince(unit->GetLocation());
        return location && location->IsWater() ? NavalWeatherFactor(weather) : 0.0f;
    }
    // The rebels do not suffer it; nor does an army at sea, in a province no one owns.
    if (owner->GetIndex() == kRebelCountry || !this->owner) return 0.0f;

    const SLandAttrition look = LookAround(*this, *unit, *owner);
    // h is the supply shortfall. An efficiency of 0.6 gives s = 0.8 and h = 0.2; at 1 or more h is
    // 0, and at zero efficiency it is 0.5.
    const float s = std::min(1.0f, unit->GetSupplyEfficiency() * 0.5f + 0.5f);
    const float h = 1.0f - s;
    // Becomes 1 for a division of 100 maximum strength that burns 7.5 fuel, and grows in
    // proportion to both.
    const float f = division.m_maxStrength / 100.0f * division.m_fuelConsumption / 7.5f;

    float m = 0.0f;
    // Movement costs only on a due step. With h = 0.2 and f = 1 it is 0.05 + 0.05 = 0.1, and mud
    // makes it 0.2. The doubling comes before the climate terms are added, so mud leaves those
    // alone.
    if (unit->IsStepDue()) {
        m = h * 0.25f;
        if (f > 0.0f) m += f * 0.25f * h;
        if (weather == kWeatherMuddy) m *= 2.0f;
    }
    if (!IsWaterTerrain(terrain)) {
        // The fixed parts hit even a fully supplied division: in climate 1 frost costs 2.0 with h
        // at zero, and 2.6 with h at 0.2.
        if (weather == kWeatherFrozen) {
            if (climate == 1) m += h * 3.0f + 2.0f;
            if (climate == 2) m += 2.0f * h + 1.0f;
        }
        if (climate == 1 || climate == 6 || climate == 7) m += h * 0.5f;
        if (climate == 2) m += h * 0.25f;
        if (climate == 8) m += h / 3.0f;
        if (terrain == kTerrainDesert) m += DesertTerm(climate, h);
        if (terrain == kTerrainJungle) m += JungleTerm(weather, h);
    }
    // Kept apart from m so that the winter trait quarters only this weather term; the frost terms
    // by climate above are not reduced by it.
    float w = weather == kWeatherFrozen ? h * 0.1f : weather == kWeatherSnowing ? h * 0.2f : weather == kWeatherBlizzard ? h : 0.0f;
    if (HasCommandTrait(*unit, kTraitWinter)) w *= 0.25f;
    float total = w + m;
    // Halves everything gathered so far, but not the additions for hostile surroundings that
    // follow.
    if (HasCommandTrait(*unit, kTraitLogistics)) total *= 0.5f;

    // Only the first matching case applies. Retreat through unfriendly land outweighs a nearby
    // enemy, and the friendly reduction is lost as soon as an enemy is near.
    if (!look.friendly && look.retreating)
        total += 2.0f;
    else if (look.enemyNear)
        total += look.retreating ? 0.75f : 0.25f;
    else if (look.friendly)
        total *= war ? 0.5f : 0.25f;

    // A full stock gives 1, half a stock 0.6 and an empty one 0.2. A division with no stock
    // capacity counts as full, which also avoids dividing by zero.
    const float e = division.m_maxSupplyStock > 0.0f ? division.m_supplies / division.m_maxSupplyStock * 0.8f + 0.2f : 1.0f;
    const float expense = this->owner->expenseCopy[1];
    // The first bracket is 1 at full stock and 1 + 0.4 * MiscCombat(6) at half stock. The spending
    // bracket uses the province owner's value, not the unit owner's, and is 1 when expense is 1.
    float factor = ((1.0f - e) * MiscCombat(6) + 1.0f) *
                   (total / AttritionModOf(*owner) * MiscCombat(5) * ((1.0f - expense) * MiscCombat(90) + 1.0f));
    // Being out of supplies sets a lower limit, so a division in otherwise mild conditions still
    // suffers.
    if (division.m_supplies < 0.01f) factor = std::max(factor, MiscCombat(7));
    return std::max(0.0f, factor);
}

// A plain mean in which every division weighs the same, whatever its strength. An empty unit
// returns early so that nothing is divided by zero.
float CProvince::GetAverageDivisionModifier(const CVQUnit* unit) const {
    if (!unit || unit->m_divisions.empty()) return 0.0f;
    float sum = 0.0f;
    for (const auto& division : unit->m_divisions) sum += GetDivisionModifier(*division);
    return sum / static_cast<float>(unit->m_divisions.size());
}

// Follows the branches of GetDivisionModifier and writes one line per cause. An empty text means
// there is nothing to explain.
std::string CProvince::DescribeDivisionModifiers(const CDivision& division) const {
    const CVQUnit* unit = division.m_unit;
    const CVQCountry* owner = unit ? GetCountry(unit->m_owner) : nullptr;
    if (!owner || (IsLand() && !this->owner)) return {};
    const bool war = owner->GetWarSummary() != 0;
    std::string text;
    // Causes with a value of zero leave no line, so callers can pass their terms without testing
    // them first.
    auto line = [&text](const char* key, auto value) {
        if (value == 0) return;
        text += FormatText(g_text.Lookup(key), value);
        text += '\n';
    };

    const bool air = unit->m_kind == kUnitAir;
    if (air && !war && !unit->IsMoving()) return {};
    if (!air && division.GetKind() == kUnitNaval) {
        const CProvince* location = GetProvince(unit->GetLocation());
        if (location && location->IsWater()) line("ATTR_WEATHER", static_cast<double>(NavalWeatherFactor(weather) * 7.0f));
        return text;
    }
    if (air) {
        if (IsAirWeatherTerm(*this)) {
            line("ATTR_WEATHER", 0.5);
            return text;
        }
        if (terrain == kTerrainDesert) {
            line("ATTR_CLIMATE", 0.25);
            return text;
        }
    } else if (owner->GetIndex() == kRebelCountry || !this->owner || unit->m_carrier) {
        return {};
    }

    const SLandAttrition look = LookAround(*this, *unit, *owner);
    const float infrastructure = GetBuilding(kBuildingTypeInfrastructure).currentSize;
    // Here h is built from infrastructure and transport capacity. If their product is 0.6, h is 1
    // - 0.3 = 0.7; it reaches 0.5 once the product is 1 or more.
    const float h = 1.0f - std::min(1.0f, infrastructure * owner->GetTransportCapacityRatio(0)) * 0.5f;
    if (terrain == kTerrainDesert && climate >= 5 && climate <= 7) line("ATTR_CLIMATE", static_cast<double>(DesertTerm(climate, h)));
    if (terrain == kTerrainJungle) line("ATTR_JUNGLE", static_cast<double>(JungleTerm(weather, h)));
    const float winter = weather == kWeatherFrozen ? h / 5.0f : weather == kWeatherSnowing ? h * 0.5f : weather == kWeatherBlizzard ? h : 0.0f;
    // The trait changes both the text key and the value, so only one of the two winter lines can
    // appear.
    if (HasCommandTrait(*unit, kTraitWinter))
        line("ATTR_WINTER_L", static_cast<double>(winter * 0.25f));
    else
        line("ATTR_WINTER", static_cast<double>(winter));
    if (HasCommandTrait(*unit, kTraitLogistics)) line("ATTR_LOGIST", 2);
    if (unit->IsStepDue()) {
        const float f = division.m_maxStrength / 100.0f * division.m_fuelConsumption / 7.5f;
        const double moving = h * 0.25f + (f > 0.0f ? f * 0.25f * h : 0.0f);
        line("ATTR_MOVING", moving);
        // Mud doubles the movement term, shown as a second line of the same amount.
        if (weather == kWeatherMuddy) line("ATTR_MOVING_MUDDY", moving);
    }
    // These three conditions exclude one another and mirror the if chain in GetDivisionModifier; a
    // change to one needs the same change in the other.
    if (look.enemyNear && !look.retreating) line("ATTR_HOSTILE", 0.25);
    if (!look.friendly && look.retreating) line("ATTR_HOSTILE_RETREAT_IN_PROVINCE", 2.0);
    if (look.friendly && look.enemyNear && look.retreating) line("ATTR_HOSTILE_RETREAT", 0.75);
    if (division.m_supplies < 0.01f) line("UIW_OUTOFSUPPLY", static_cast<double>(MiscCombat(7)));
    // A modifier of exactly 1 changes nothing and is not shown.
    if (owner->attrition_mod != 1.0f) line("ATTR_TECH", static_cast<double>(owner->attrition_mod));
    if (MiscCombat(5) != 0.0f) line("ATTR_MOD", static_cast<double>(MiscCombat(5)));
    const float c90 = MiscCombat(90);
    if (c90 != 1.0f && this->owner)
        line("EXPENSE_MILITARY_ATTR_MOD", static_cast<double>((1.0f - this->owner->expense_military) * c90));
    // Leaves at most 2047 characters, which can cut the last line short.
    if (text.size() >= kAttritionTextSize) text.resize(kAttritionTextSize - 1);
    return text;
}

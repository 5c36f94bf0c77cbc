// A division's supply arithmetic: organisation it may reach, how well it is supplied, what it
// needs per day and the hourly upkeep that draws its stocks and gives its organisation change.
#include "combat/Combat.h"
#include "country/Country.h"
#include "country/politics/DomesticPolicy.h"
#include "core/GameClock.h"
#include "military/MiscValues.h"
#include "military/SupplyFigures.h"
#include "military/Unit.h"
#include "rules/Difficulty.h"
#include "rules/ModifierItem.h"
#include "rules/Modifiers.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

namespace {

constexpr int kTraitLogisticsWizard = 0;
constexpr int kModifierOrganisation = 2;       // "org_mod"
constexpr int kModifierOrganisationRegain = 3;  // "morale_mod"
constexpr int kModifierSupplyConsumption = 22;  // "supply_consumption_mod"
constexpr int kDifficultyOrganisation = 4;
constexpr int kClimateMediterranean = 5, kClimateSubtropical = 6, kClimateTropical = 7;

int OwnerId(const CVQCountry* owner) { return owner ? owner->GetID().id : -1; }

// No province reads as level 0, the same as a province without the building.
float BaseLevel(const CProvince* province, int type) {
    return province ? province->GetBuilding(type).currentSize : 0.0f;
}

bool InBattleOfType(const CVQUnit& unit, int type) {
    for (auto* node = unit.m_battles.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetType() == type) return true;
    return false;
}

// Wider than IsInCombat alone: bombardments count too.
bool InAnyBattle(const CVQUnit& unit) { return unit.IsInCombat() || unit.IsInBombardment(); }

// The province whose conditions the division lives under: the unit's, or for an army carried at
// sea its carrier's base.
const CProvince* UpkeepProvince(const CVQUnit& unit) {
    if (unit.IsArmy() && unit.m_carrier && unit.GetLocation() == 0) return CVQUnit::GetProvince(unit.m_carrier->m_base);
    return unit.GetProvince();
}

// The terrain factor of a land division's supply need.
float TerrainSupplyFactor(const CProvince* province) {
    if (!province) return 1.0f;
    switch (province->terrain) {
        case kTerrainJungle:
        case kTerrainMarsh: return 1.25f;
        case kTerrainDesert:
            switch (province->climate) {
                case kClimateMediterranean: return 1.25f;
                case kClimateSubtropical: return 1.5f;
                case kClimateTropical: return 2.0f;
                default: return 1.0f;
            }
        default: return 1.0f;
    }
}

float WeatherOrganisationFactor(const CProvince* province) {
    if (!province) return 1.0f;
    switch (province->weather) {
        case kWeatherFrozen: return 0.85f;
        case kWeatherRaining: return 0.9f;
        case kWeatherSnowing: return 0.8f;
        case kWeatherStorm: return 0.75f;
        case kWeatherBlizzard: return 0.25f;
        case kWeatherMuddy: return 0.5f;
        default: return 1.0f;
    }
}

// The controller of the province is a friend for regaining organisation.
bool IsFriendlyGround(const CVQUnit& unit, CVQCountry* owner, const CProvince& province) {
    // A negative controller id must be turned away first, because the id is later used to look up
    // a relation. The owner and the unit's controlling country are tested before that; the
    // relation needs an owner.
    const int controller = province.GetControllerId();
    if (controller < 0) return false;
    if (owner && controller == owner->GetID().id) return true;
    if (controller == unit.GetControllingCountryId()) return true;
    if (!owner) return false;
    const CVQDipRelation& relation = owner->GetRelation(controller);
    return relation.allied != 0 || relation.access != 0;
}

// Draws one hour of the daily need from the stock; a stock that cannot cover it empties and the
// answer is false.
bool DrawHour(float& stock, float dailyNeed) {
    // A daily need of 48 draws 2 an hour; a stock of 1.5 is emptied and fails. A need of 0
    // succeeds even on an empty stock.
    const float hour = dailyNeed / 24.0f;
    if (stock >= hour) {
        stock -= hour;
        return true;
    }
    stock = 0.0f;
    return false;
}

}  // namespace

// Scales the base maximum by policy, modifiers and the owner's organisation factor. HandleEvent
// uses the result as the ceiling when it clamps organisation after a loss.
float CDivision::GetEffectiveMaxOrganisation() const {
    const CVQCountry* owner = GetOwner();
    if (!owner) return m_maxOrganisation;
    const int slider = owner->policy ? owner->policy->professional_army : 5;
    const int d = slider - 5;
    // Each step is worth 2 percent, and the middle position already counts as one step up: slider
    // 5 gives 1.02, 7 gives 1.06 and 4 gives 0.98.
    const float factor = 1.0f + static_cast<float>(d >= 0 ? d + 1 : d) * 2.0f / 100.0f;
    const float s = SumModifiersForUnit(OwnerId(owner), kModifierOrganisation);
    // The floor of 0.01 keeps strongly negative modifiers from making the maximum zero or
    // negative. The owner's factor governs only half of the value, so a factor of 0 still leaves
    // 50 percent.
    return std::max(0.01f, 1.0f + s) * factor * m_maxOrganisation * (0.5f + 0.5f * owner->organisationFactor);
}

float CDivision::GetSupplyEfficiency(bool withHQ) const {
    const CVQCountry* owner = GetOwner();
    float r = DailySupplyRatio(owner);
    if (GetCurrentDate().GetTotalHours() < m_offensiveUntil.GetTotalHours()) r += 0.5f;
    if (withHQ && GetClassKind() == kUnitLand && m_unit && owner) {
        if (owner->hq_supply_eff != 0.0f && m_unit->IsInHQRange()) r += owner->hq_supply_eff;
        r *= std::max(0.1f, ProvinceSupplyPercent(owner, m_unit->GetProvince()) / 100.0f);
    }
    return r;
}

// Need falls with lost strength except for naval divisions. With maximum strength 100, strength 50
// and consumption 4, a land division needs 2 a day on the move and 0.5 standing still.
float CDivision::GetDailyFuelNeed() const {
    if (!m_unit) return 0.0f;
    float n = m_maxStrength / 100.0f * m_fuelConsumption;
    if (GetClassKind() != kUnitNaval && m_maxStrength > 0.0f) n *= m_strength / m_maxStrength;
    // Movement is tested first, so a moving unit pays in full, without the base, carrier or
    // commander reductions below.
    if (m_unit->IsMoving()) return n;
    const CProvince* province = m_unit->GetProvince();
    if (GetClassKind() == kUnitNaval && BaseLevel(province, kBuildingTypeNavalBase) > 0.0f) return n * 0.01f;
    if (GetClassKind() == kUnitAir && m_unit->GetLocation() == m_unit->m_base) return n * 0.01f;
    if (m_unit->IsArmy() && m_unit->m_carrier) return 0.0f;
    n *= 0.25f;
    if (m_unit->CommanderAppliesTrait(kTraitLogisticsWizard)) n *= 0.75f;
    return n;
}

// Base consumption, scaled by remaining strength except for naval divisions, is multiplied by a
// rate for what the unit is doing, then by place, commander and owner modifiers. Without a unit
// only the scaled base is returned.
float CDivision::GetDailySupplyNeed() const {
    float n = m_maxStrength / 100.0f * m_supplyConsumption;
    const int kind = GetClassKind();
    if (kind != kUnitNaval && m_maxStrength > 0.0f) n *= m_strength / m_maxStrength;
    if (!m_unit) return n;
    const CVQUnit& unit = *m_unit;
    const CProvince* province = unit.GetProvince();
    const bool atBase = unit.GetLocation() == unit.m_base;
    float extra = 0.0f;
    if (kind == kUnitLand) {
        n *= MiscEconomy(!unit.IsInCombat() ? (unit.IsStepDue() ? 55 : 54) : 56);
        // Kept apart from n and added at the very end, so terrain, commander, modifiers and low
        // stock do not change the cost of bombarding.
        if (unit.IsAttackerInBombardment() && m_maxStrength > 0.0f)
            extra = m_strength / m_maxStrength * m_artilleryBombardment * MiscEconomy(57);
        float terrain = TerrainSupplyFactor(province);
        // Divisions that burn fuel suffer more from hard ground: jungle goes from 1.25 to 1.5625,
        // while ordinary ground stays at 1.
        if (m_maxStrength / 100.0f * m_fuelConsumption > 0.0f && terrain > 1.0f) terrain *= 1.25f;
        n *= terrain;
    } else if (kind == kUnitAir) {
        // Bombarding takes precedence over combat, which keeps 52. Outside both, the
        // lower-numbered setting 50 is used only at base with no step due.
        int value = 52;
        if (unit.IsAttackerInBombardment())
            value = 53;
        else if (!unit.IsInCombat())
            value = unit.IsStepDue() ? 51 : atBase ? 50 : 51;
        n *= MiscEconomy(value);
    } else if (kind == kUnitNaval) {
        int value = 48;
        // The naval battle setting needs a target that still exists as well as the battle; a ship
        // in combat without one stays at 48.
        if (InBattleOfType(unit, kBattleNaval) && LookupDynamicObject(m_target))
            value = 49;
        else if (!unit.IsInCombat())
            value = unit.IsStepDue() ? 48 : atBase ? 47 : 48;
        n *= MiscEconomy(value);
        if (BaseLevel(province, kBuildingTypeNavalBase) > 0.0f) n *= 0.5f;
    }
    if (unit.CommanderAppliesTrait(kTraitLogisticsWizard)) n *= 0.75f;
    if (const CVQCountry* owner = GetOwner())
        n *= 1.0f + SumModifiersForUnit(OwnerId(owner), kModifierSupplyConsumption);
    // Land divisions draw less as their stock runs down: the full need with a full stock, 0.6 of
    // it at half and 0.2 when empty.
    if (kind == kUnitLand && m_maxSupplyStock > 0.0f) n *= 0.2f + 0.8f * m_supplies / m_maxSupplyStock;
    return n + extra;
}

float CDivision::ConsumeHourlySupplies(bool apply) {
    return ConsumeHourlySupplies(apply, m_unit ? m_unit->GetSupplyEfficiency() : 0.0f);
}

// Returns the hourly organisation change and leaves m_organisation itself to the caller. With
// apply false no member changes, so the same sum serves as a forecast.
float CDivision::ConsumeHourlySupplies(bool apply, float unitEfficiency) {
    CVQCountry* owner = GetOwner();
    // This id gets a fixed gain and draws no stocks. The test comes before the unit check, so it
    // also holds for a division without a unit.
    if (OwnerId(owner) == 443 || (m_unit && m_unit->m_owner == 443)) return 0.2f;
    if (!m_unit) return 0.0f;
    const CVQUnit& unit = *m_unit;
    const CProvince* province = UpkeepProvince(unit);
    const int kind = GetClassKind();
    // Efficiency 1, morale 30 and an owner factor of 1 give exactly 1. Morale 50 raises that to
    // 1.2, and efficiency 0 halves it.
    float e = (0.5f + 0.5f * unitEfficiency) * (1.0f + (m_morale - 30.0f) / 100.0f) *
              (owner ? owner->organisationFactor : 1.0f);

    // One hour of consumption, and the stocks that would be left.
    float supplies = m_supplies;
    float oil = m_oil;
    bool outOfSupplies = false;
    bool outOfFuel = false;
    if (apply) {
        // The tallies grow by the full-strength base rate, not by the need drawn below. Resupply
        // reads them to size its request and then resets them.
        m_supplyUsed += m_maxStrength / 100.0f * m_supplyConsumption / 24.0f;
        m_fuelUsed += m_maxStrength / 100.0f * m_fuelConsumption / 24.0f;
    }
    // Worked out before the stocks are written back, because a land division's supply need depends
    // on m_supplies.
    const float supplyNeed = GetDailySupplyNeed();
    const float fuelNeed = GetDailyFuelNeed();

    if (kind == kUnitNaval) {
        e *= MiscCombat(102);
        const float navalBase = BaseLevel(province, kBuildingTypeNavalBase);
        // In port no oil is drawn and each base level adds 0.2: e = 1 at level 5 gives 1.5. At sea
        // a tenth remains, and running dry sets the flag without lowering e.
        if (navalBase > 0.0f) {
            e = e * 0.5f + 0.2f * navalBase;
        } else {
            e /= 10.0f;
            outOfFuel = !DrawHour(oil, fuelNeed);
        }
        outOfSupplies = !DrawHour(supplies, supplyNeed);
        if (outOfSupplies) e = -0.2f;
    } else if (kind == kUnitLand) {
        // Regain stays 0 off land, and also without infrastructure, since its level is a factor.
        float m = 0.0f;
        if (province && province->IsLand() && unit.GetLocation() != 0) {
            m = MiscCombat(100) * e * BaseLevel(province, kBuildingTypeInfrastructure);
            if (IsFriendlyGround(unit, owner, *province)) m *= MiscCombat(106);
        }
        if (m_reinforcing) m *= 0.5f;
        if (m_maxStrength / 100.0f * m_fuelConsumption > 0.0f) {
            outOfFuel = !DrawHour(oil, fuelNeed);
            if (outOfFuel) m *= 0.25f;
        }
        // A province at 100 percent leaves m whole and one at 50 percent gives 0.75 of it. The
        // floor of 0.1 means at least 0.55 remains.
        float a = (0.5f + 0.5f * std::max(0.1f, ProvinceSupplyPercent(owner, province) / 100.0f)) * m;
        // Shaken divisions recover faster: double below a quarter of the maximum, half as much
        // again below a half, unchanged up to three quarters and slower above. A maximum of 0
        // counts as full.
        const float share = m_maxOrganisation > 0.0f ? m_organisation / m_maxOrganisation : 1.0f;
        if (share < 0.25f)
            a *= 2.0f;
        else if (share < 0.5f)
            a *= 1.5f;
        else if (share >= 0.75f)
            a *= 0.75f;
        if (unit.m_retreating)
            a /= 3.0f;
        else if (unit.IsStepDue())
            a -= MiscCombat(95);
        e = a;
        outOfSupplies = !DrawHour(supplies, supplyNeed);
        // Being out of supplies replaces the whole result worked out so far, whatever the ground
        // or policy gave.
        if (outOfSupplies) e = -0.5f;
    } else if (kind == kUnitAir) {
        float o = MiscCombat(101) * e;
        if (m_reinforcing) o *= 0.5f;
        const bool atBase = unit.GetLocation() == unit.m_base;
        // Only an idle wing at its base and out of battle gains from the air base level, or pays
        // for an active patrol. Away from base the same setting is charged; at base but busy, o
        // stays as it was.
        if (atBase && unit.m_idle && !InAnyBattle(unit)) {
            const bool patrolling = unit.m_mission && unit.m_mission->m_type == kMissionAirSuperiority &&
                                    unit.m_mission->IsActiveNow(unit);
            if (patrolling)
                o = -MiscCombat(96);
            else if (const float airBase = BaseLevel(province, kBuildingTypeAirBase); airBase > 0.0f)
                o *= airBase;
        } else if (!atBase) {
            o = -MiscCombat(96);
        }
        // The lift is about 0.42 and comes before the sign test below, so -0.3 becomes a gain of
        // about 0.12 and is then subject to weather.
        if (o < 0.0f) o += 10.0f / 24.0f;
        e = o;
        outOfFuel = !DrawHour(oil, fuelNeed);
        outOfSupplies = !DrawHour(supplies, supplyNeed);
        if (outOfSupplies) e = 0.0f;
    }

    // Weather and regain modifiers touch gains only; applied to a loss, bad weather would soften
    // it.
    if (e > 0.0f) {
        e *= WeatherOrganisationFactor(province);
        e *= std::max(0.01f, 1.0f + SumModifiersForUnit(unit.GetControllingCountryId(), kModifierOrganisationRegain));
    }
    // A positive g helps both ways: with 0.1, a gain of 1 becomes 1.1 and a loss of 0.5 shrinks to
    // 0.45.
    const float g = GetDifficultyModifier(OwnerId(owner), kDifficultyOrganisation);
    float h = e >= 0.0f ? e * (1.0f + g) : e * (1.0f - g);
    const bool bombarding = unit.IsArmy() && unit.IsAttackerInBombardment();
    // Land and naval divisions neither gain nor lose organisation here while fighting; the
    // bombardment charge is taken afterwards and so still applies.
    if (kind != kUnitAir && InAnyBattle(unit)) h = 0.0f;
    if (apply) {
        m_supplies = supplies;
        m_oil = oil;
        m_outOfStock = outOfSupplies;
        m_outOfFuel = outOfFuel;
    }
    if (bombarding) return (h - MiscCombat(116)) * 0.1f;
    return h * 0.1f;
}

namespace {

// At war with a country that exists; the rebels' standing war with everyone does not count.
bool IsAtWarWithAnyone(const CVQCountry& country) {
    for (int other = 0; other < kCountryCount; ++other)
        if (other != kRebelCountry && GetCountry(other) && country.IsAtWarWith(other)) return true;
    return false;
}

// Asks the owner for an amount of its stockpile (5 supplies, 0 oil) for a division; granted and
// taken when the stockpile holds it. The countries' per-province supply bookkeeping is not kept
// yet, so the stockpile answers alone.
bool RequestFromOwner(CVQCountry& owner, int resource, float amount) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts; nothing is taken, and the request counts as granted.
    if (!(amount > 0.0f)) return true;
    if (owner.GetStock(resource) < amount) return false;
    owner.AddToStockpile(-amount, resource);
    return true;
}


// Gives the army aboard the fleet `amount` from the fleet's stock of one kind when the fleet is
// more than half full and holds more than that; the fleet's ships share what is left in
// proportion to their capacity.
float TakeFromCarrier(CVQUnit& fleet, float amount, float CDivision::*stock, float CDivision::*capacity) {
    float held = 0.0f, room = 0.0f;
    for (const auto& ship : fleet.m_divisions) {
        held += (*ship).*stock;
        room += std::max(0.0f, (*ship).*capacity);
    }
    // All or nothing: ships holding 60 of 100 can give 20, as 60 percent is over half. 40 is left,
    // and a ship with capacity 25 ends with 10. The test on room also guards the division.
    if (!(amount > 0.0f) || room <= 0.001f || held / room <= 0.5f || held <= amount) return 0.0f;
    const float left = held - amount;
    for (const auto& ship : fleet.m_divisions) (*ship).*stock = left * std::max(0.0f, (*ship).*capacity) / room;
    return amount;
}

}  // namespace

// Gathers once what the unit's divisions have in common, so that EfficiencyOf adds only what
// differs per division. Without an owner only the daily ratio is set.
SUnitResupply UnitResupplyFigures(const CVQUnit& unit) {
    SUnitResupply shared;
    const CVQCountry* owner = GetCountry(unit.m_owner);
    shared.dailyRatio = DailySupplyRatio(owner);
    if (!owner) return shared;
    const CProvince* here = UpkeepProvince(unit);
    const int ownerId = OwnerId(owner);
    const bool human = IsHumanCountry(ownerId);
    shared.source = here ? here->GetSupplyDistance(owner) : -1;
    // The value is used as a province id, and 0 or less means no source. A computer-run fleet
    // whose owner is at peace then falls back on its own base.
    if (shared.source <= 0 && unit.IsFleet() && !human && !IsAtWarWithAnyone(*owner)) shared.source = unit.m_base;
    // Only a source with an owner supplies, and only land divisions read the reach and province.
    const CProvince* source = shared.source > 0 ? CVQUnit::GetProvince(shared.source) : nullptr;
    const bool anyLand = std::any_of(unit.m_divisions.begin(), unit.m_divisions.end(),
                                     [](const auto& d) { return d->GetClassKind() == kUnitLand; });
    if (source && source->GetOwner() && anyLand) {
        shared.landParts = true;
        shared.hqBonus = owner->hq_supply_eff;
        // Without a bonus the reach (a walk over the neighbours' units) changes nothing.
        shared.inHQRange = shared.hqBonus != 0.0f && unit.IsInHQRange();
        shared.provincePercent = ProvinceSupplyPercent(owner, unit.GetProvince());
    }
    return shared;
}

float SUnitResupply::EfficiencyOf(const CDivision& division) const {
    float r = dailyRatio;
    if (GetCurrentDate().GetTotalHours() < division.m_offensiveUntil.GetTotalHours()) r += 0.5f;
    if (landParts && division.GetClassKind() == kUnitLand) {
        if (inHQRange) r += hqBonus;
        r *= std::max(0.1f, provincePercent / 100.0f);
    }
    return r;
}

// Without a unit the default figures are passed; the call still clears the tallies.
void CDivision::Resupply() { Resupply(m_unit ? UnitResupplyFigures(*m_unit) : SUnitResupply()); }

// Refills stocks by what was used since the last call, limited by free room. Supplies come from
// the owner's stockpile if there is a source province with an owner, or else from the carrying
// fleet; a fleet without a source only registers its need.
void CDivision::Resupply(const SUnitResupply& shared) {
    const int kind = GetClassKind();
    // The small addition keeps the request above zero after a period without use, so a stock that
    // is not full can still creep upwards.
    m_fuelUsed += 0.01f;
    float f = std::max(0.0f, std::min(m_maxOilStock - m_oil, m_fuelUsed));
    // The tally holds unscaled consumption, so it is raised here by the combat setting
    // GetDailySupplyNeed uses for the same class, times a second setting.
    if (kind == kUnitLand) m_supplyUsed *= MiscEconomy(56) * MiscEconomy(61);
    if (kind == kUnitAir) m_supplyUsed *= MiscEconomy(52) * MiscEconomy(62);
    if (kind == kUnitNaval) {
        m_supplyUsed *= MiscEconomy(49) * MiscEconomy(63);
        f *= MiscEconomy(63);
    }
    m_supplyUsed += 0.01f;
    float t = std::max(0.0f, std::min(m_maxSupplyStock - m_supplies, m_supplyUsed));
    float h = 2.0f * f;
    // Both ways out of the method pass through this, so the same use is never requested twice.
    const auto finish = [this] { m_supplyUsed = m_fuelUsed = 0.0f; };
    CVQCountry* owner = GetOwner();
    if (!m_unit || !owner) return finish();
    CVQUnit& unit = *m_unit;
    const CProvince* here = UpkeepProvince(unit);
    const int ownerId = OwnerId(owner);
    const bool human = ownerId >= 0 && ownerId < kCountryCount && g_humanPlayerFlags[ownerId] != 0;
    // A human player's fleet is refilled only in a naval base and with no step due; zero requests
    // then run through the branches below and add nothing.
    if (unit.IsFleet() && human && (BaseLevel(here, kBuildingTypeNavalBase) <= 0.0f || unit.IsStepDue())) t = h = 0.0f;

    CProvince* sourceProvince = shared.source > 0 ? CVQUnit::GetProvince(shared.source) : nullptr;

    if (sourceProvince && sourceProvince->GetOwner()) {
        // D is used as a divisor below, so it must stay above zero.
        float D = std::max(0.01f, shared.EfficiencyOf(*this));
        float oilWanted = kind == kUnitLand ? 2.0f * h : h;
        if (unit.IsFleet()) {
            // The supply limits stack: with t = 2, a stockpile under 600 halves D and one under
            // 240 quarters it. The second oil test compares with the already halved amount, so it
            // triggers only at a much lower stockpile.
            if (owner->supplies < 300.0f * t) D *= 0.5f;
            if (owner->supplies < 120.0f * t) D *= 0.5f;
            if (owner->oil < 300.0f * oilWanted) oilWanted *= 0.5f;
            if (owner->oil < 120.0f * oilWanted) oilWanted *= 0.5f;
        }
        // Efficiency scales the request but cannot overfill: with D = 1.5, t = 4 and room for 5,
        // the smaller term is 3.33 and the result is 5, not 6.
        const float supplies = D * std::min(t, (m_maxSupplyStock - m_supplies) / D);
        const float oil = D * std::min(oilWanted, (m_maxOilStock - m_oil) / D);
        sourceProvince->supplyStock = std::max(0.0f, sourceProvince->supplyStock);
        m_supplies += RequestFromOwner(*owner, kResourceSupplies, supplies) ? supplies : sourceProvince->supplyStock;
        m_oil += RequestFromOwner(*owner, kResourceOil, oil) ? oil : sourceProvince->oilStock;
    } else if (unit.IsFleet()) {
        owner->AddSupplyNeed(unit.m_base, t + h);
    } else if (unit.IsArmy() && unit.m_carrier) {
        // Supplies and oil are asked for separately, so the fleet may give one and refuse the
        // other.
        m_supplies += TakeFromCarrier(*unit.m_carrier, t, &CDivision::m_supplies, &CDivision::m_maxSupplyStock);
        m_oil += TakeFromCarrier(*unit.m_carrier, h, &CDivision::m_oil, &CDivision::m_maxOilStock);
    }
    finish();
}

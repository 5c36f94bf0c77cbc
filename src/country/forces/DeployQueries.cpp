// Where buildings, production items, reserve divisions and brigades may be placed, what research
// a country may take up, and the supply and money figures the production and launch windows ask
// for. Every answer comes from the present world; missing inputs answer false or 0.
#include "country/Country.h"

#include "core/GameClock.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "military/Unit.h"
#include "rules/Modifiers.h"
#include "rules/TechnologyApp.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

// A division of this type is a reserve brigade: it deploys only onto a unit, and it is the only
// type CanAttachBrigadeFromPool accepts.
constexpr int kBrigadeDivisionType = 31;
constexpr int kStrategicBomber = 14;
constexpr int kFlyingBomb = 19;
constexpr int kFlyingRocket = 20;
// The summed modifier scales the industry threshold in MayPlaceReserve as (1 + e), so a sum of
// -0.5 halves it and 0 leaves it unchanged.
constexpr int kModRemotePlacementMinIc = 34;
constexpr float kMinIndustryInfrastructure = 0.33f;
// Counts levels held plus levels on order across the country, not provinces.
constexpr int kMaxRocketSites = 10;

// Type 0 and negative types are refused. Callers run this test before they index the per-type
// arrays such as g_buildingSize and allowed_buildings.
bool IsBuildingType(int type) { return type >= 1 && type < kProductionBuildingTypes; }

// A coastal fort or naval base needs a coast.
bool NeedsCoast(int type) { return type == kBuildingTypeCoastalFort || type == kBuildingTypeNavalBase; }

bool LacksInfrastructureForIndustry(int type, const CProvince& province) {
    return type == kBuildingTypeIndustry &&
           province.GetBuilding(kBuildingTypeInfrastructure).currentSize < kMinIndustryInfrastructure;
}

int32_t CurrentHour() { return GetCurrentDate().GetTotalHours(); }

}  // namespace

// Province 0 asks whether the type can be ordered with no place chosen. The coast, infrastructure
// and level tests are then skipped, but the country-wide caps on research sites and the final
// allowed_buildings test still apply.
bool CVQCountry::CanBuildInProvince(int type, int provinceId) const {
    if (!IsBuildingType(type)) return false;
    const CProvince* province = nullptr;
    if (provinceId == 0) {
        if (g_buildingOnlyInProvinces[type]) return false;
    } else {
        province = ::GetProvince(provinceId);
        if (!province || !province->IsSuppliedFor(this)) return false;
    }
    // Held research sites (summed whole, as the sizes are whole levels) and those on order.
    const auto heldSites = [&](int site) {
        float sum = 0.0f;
        // currentSize decides whether a site counts, while size is what gets added. The running
        // sum is cut to whole levels at each step, so fractions never add up to a level: sites of
        // 1.6 and 1.6 give 1, then trunc(2.6) = 2, not 3.
        for (int id : ownedprovinces)
            if (const CProvince* q = ::GetProvince(id); q && q->GetBuilding(site).currentSize > 0.0f)
                sum = std::trunc(sum + q->GetBuilding(site).size);
        return sum;
    };
    const auto orderedSites = [&](int site) {
        float sum = 0.0f;
        // Orders in every province count, each with only its unfinished levels: an order of 3 with
        // 1 done adds 2. Items that are not province developments fail the cast and are skipped.
        for (const auto& item : developments) {
            const auto* building = dynamic_cast<const CProvinceDevelopment*>(item.get());
            if (building && building->type == site)
                sum += static_cast<float>(building->size - building->done);
        }
        return sum;
    };
    // Stays 0 for ordinary building types. The research site test further down relies on the value
    // filled in here, so the cap block must run before it.
    float held = 0.0f;
    if (type == kBuildingTypeNuclearReactor || type == kBuildingTypeRocketTest) {
        held = heldSites(type);
        const float total = held + orderedSites(type);
        // Reaching the cap already refuses: with max_reactor_size 6, 4 levels held and 2 on order
        // make 6, so no more can be ordered. A country whose maximum is 0 can order none.
        if (type == kBuildingTypeNuclearReactor && static_cast<float>(max_reactor_size) <= total) return false;
        if (type == kBuildingTypeRocketTest && total >= static_cast<float>(kMaxRocketSites)) return false;
    }
    if (province) {
        const CBuilding& building = province->GetBuilding(type);
        if (!province->IsCoastal() && NeedsCoast(type)) return false;
        if (LacksInfrastructureForIndustry(type, *province)) return false;
        // Only an existing research site grows.
        if ((type == kBuildingTypeNuclearReactor || type == kBuildingTypeRocketTest) && held > 0.0f &&
            building.size < 0.01f)
            return false;
        const float maxLevel = GetBuildingMaxLevel(type);
        // An order already queued for the same type and place counts as if built. With a maximum
        // of 10, a building at 8 and a queued order of 2 levels at step 1 reach 10, so another
        // order is refused.
        for (const auto& item : developments) {
            const auto* order = dynamic_cast<const CProvinceDevelopment*>(item.get());
            if (order && order->type == type && order->location == provinceId &&
                static_cast<float>(order->size) * g_buildingSize[type] + building.size >= maxLevel)
                return false;
        }
        if (building.size >= maxLevel) return false;
    }
    return allowed_buildings[type];
}

// Decides by the kind of finished item. Divisions are settled entirely in their own branch, a
// brigade needs a unit to join, buildings repeat the site rules, and any other item passes once
// the province's controller is this country or an ally.
bool CVQCountry::CanDeployAt(const CDevelopment& item, int provinceId, const CVQUnit* unit) const {
    const CProvince* province = provinceId > 0 ? ::GetProvince(provinceId) : nullptr;
    const CVQCountry* controller = province ? province->GetController() : nullptr;
    if (!controller) return false;
    if (controller != this && !controller->GetRelation(GetIndex()).allied) return false;
    if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(&item)) {
        // Stricter than the alliance test above: a new division needs ground this country both
        // owns and controls.
        if (controller != this || province->GetOwner() != this) return false;
        const int kind = DivisionTypeKind(division->type);
        // Ships are answered before the water test, so the naval base flag alone decides for them.
        if (kind == kUnitNaval) return province->hasNavalBase != 0;
        if (province->IsWater()) return false;
        return kind != kUnitAir || province->HasBuilding(kBuildingTypeAirBase);
    }
    if (item.IsBrigadeDevelopment() && !unit) return false;
    const auto* building = dynamic_cast<const CProvinceDevelopment*>(&item);
    if (!building) return true;
    const int type = building->type;
    if (!IsBuildingType(type) || !province->IsSuppliedFor(this)) return false;
    // Allied ground is open only to building types flagged for it; this country's own ground needs
    // no flag.
    if (controller != this && !g_buildingInAlliedProvinces[type]) return false;
    if (NeedsCoast(type) && !province->IsCoastal()) return false;
    if (LacksInfrastructureForIndustry(type, *province)) return false;
    // A province that already has a full level skips this search, so the existing site can grow.
    // Asking for an empty province while the country's site elsewhere stands at level 2 is
    // refused.
    if (type == kBuildingTypeRocketTest && province->GetBuilding(type).size < 1.0f) {
        // One rocket test site per country: only the one it has grows.
        for (int id : ownedprovinces) {
            const CProvince* q = ::GetProvince(id);
            if (!q || !(q->GetBuilding(type).size > 0.0f)) continue;
            if (std::trunc(q->GetBuilding(type).size) >= 1.0f) return false;
            break;
        }
    }
    const CBuilding& existing = province->GetBuilding(type);
    // The smaller of the remaining room and one building step must be more than a rounding error.
    // At 10 of 10 the room is 0 and the answer is no; at 9.5 with a step of 1 it is 0.5 and the
    // test passes.
    if (province->HasBuilding(type) && std::min(GetBuildingMaxLevel(type) - existing.size, g_buildingSize[type]) < 0.0001f)
        return false;
    return allowed_buildings[type];
}

namespace {

// The deployment tests shared by the country's own question and the force pool's: steps of the
// province and of the division's deployment province. `remoteTest` adds the industry needed to
// place outside the capital's area. A deployment province the country may no longer use counts
// as none; the answer writes nothing, as windows and map drawing ask it.
bool MayPlaceReserve(const CVQCountry& country, const CDivision& division, const CProvince& province, bool remoteTest) {
    int target = division.m_deploymentProvince;
    if (target != 0 && !country.CanUseProvince(::GetProvince(target))) target = 0;
    if (target != 0) {
        const CProvince* chosen = ::GetProvince(target);
        // With a usable deployment province the whole area around it is open, and neither the
        // capital nor the industry rule is consulted.
        return chosen && province.area && chosen->area == province.area;
    }
    if (!province.area) return false;
    const CVQOwnerArea* capitalArea = country.GetCapitalArea();
    if (province.area != capitalArea) {
        // CanPlaceDivision passes false and so stays within the capital's area, while
        // CanDeployUnitAt passes true and may go further if the industry test below allows it.
        if (!remoteTest) return false;
        const float e = SumCountryModifiers(country.GetIndex(), kModRemotePlacementMinIc);
        // With a base figure of 20 and modifiers summing to 0.5, the area needs 30 industry.
        // Exactly 30 is enough, since only a higher threshold refuses.
        if ((e + 1.0f) * MiscEconomy(85) > province.area->GetTotalIndustry()) return false;
    }
    return province.GetOwner() == &country;
}

// Where a brigade joins a division already in a unit: an owned province, a land division only
// where the country controls it (or the brigade comes from the controller's land), and the
// brigade's source (the capital without one) under the same owner.
bool BrigadeMayJoinThere(const CVQCountry& country, const CDivision& division, const CDivision& brigade) {
    const CVQUnit* unit = division.m_unit;
    const CProvince* where = unit ? unit->GetProvince() : nullptr;
    const CVQCountry* owner = where ? where->GetOwner() : nullptr;
    if (!owner) return false;
    const int source = brigade.m_deploymentProvince;
    const CProvince* sourceProvince = ::GetProvince(source);
    // Applies to land divisions only. On ground controlled by another country the brigade must
    // name a source province, and that province's owner must be the controller; a source of 0 does
    // not fall back to the capital here.
    if (division.GetKind() == kUnitLand && where->GetController() != &country &&
        (source == 0 || !sourceProvince || sourceProvince->GetOwner() != where->GetController()))
        return false;
    const CProvince* from = ::GetProvince(source != 0 ? source : country.GetCapitalProvince());
    return from && from->GetOwner() == owner;
}

}  // namespace

// The general tests come first, then the area rule, then what the division's kind needs. A brigade
// must pass all of these and also fit a division of the given unit.
bool CVQCountry::CanDeployUnitAt(CDivision& division, int provinceId, const CVQUnit* unit) const {
    const CProvince* province = ::GetProvince(provinceId);
    if (!province || division.m_heldBack || province->IsWater() || !CanUseProvince(province)) return false;
    if (const CVQCountry* controller = province->GetController(); controller && IsAtWarWith(controller->GetIndex()))
        return false;
    const bool brigade = division.m_type == kBrigadeDivisionType;
    if (brigade && !unit) return false;
    if (!MayPlaceReserve(*this, division, *province, true)) return false;
    const int target = division.m_deploymentProvince;
    const int kind = division.GetKind();
    if (kind == kUnitNaval) {
        if (!province->HasPort()) return false;
        const CProvince* chosen = ::GetProvince(target);
        // Being in the right area is not enough for ships: if the assigned province has a port,
        // only that province will do. If it has none, another port in the area is accepted, and
        // with no assignment a naval base is required.
        if (target != 0 && target != provinceId && chosen && chosen->HasPort()) return false;
        if (target == 0 && !province->hasNavalBase) return false;
    } else if (kind == kUnitAir && !province->HasBuilding(kBuildingTypeAirBase)) {
        return false;
    }
    if (!brigade) return true;
    // One land division whose type accepts the brigade is enough; the answer does not say which
    // one.
    for (const auto& held : unit->m_divisions)
        if (held && held->GetKind() == kUnitLand && CanAttachBrigade(division.GetBrigadeType(0), held->m_type)) return true;
    return false;
}

// Province 0 stands for the capital. This is a looser question than CanDeployUnitAt: it does not
// look at ports, air bases or whether a brigade has a unit to join.
bool CVQCountry::CanPlaceDivision(const CDivision& division, int provinceId) const {
    const CProvince* province = ::GetProvince(provinceId != 0 ? provinceId : GetCapitalProvince());
    if (!province || division.m_heldBack || province->IsWater() || !CanUseProvince(province)) return false;
    if (const CVQCountry* controller = province->GetController(); controller && IsAtWarWith(controller->GetIndex()))
        return false;
    return MayPlaceReserve(*this, division, *province, false);
}

bool CVQCountry::CanAttachBrigadeTo(const CDivision& division, const CDivision& brigade) const {
    const CVQUnit* unit = division.m_unit;
    if (!unit || unit->IsInCombat() || division.GetBrigadeType(0) != 0 || brigade.GetBrigadeType(0) == 0) return false;
    // The waiting time ends at the stated hour itself: a division new until hour 500 qualifies at
    // 500. HasSuppliesForUnits draws the line at the same point.
    if (CurrentHour() < division.m_newUntilHour) return false;
    if (!BrigadeMayJoinThere(*this, division, brigade)) return false;
    return CanAttachBrigade(brigade.GetBrigadeType(0), division.m_type);
}

// Unlike CanAttachBrigadeTo, this puts the waiting time on the brigade, through its m_date, and
// not on the receiving division. It also insists on the brigade division type and refuses one that
// is held back.
bool CVQCountry::CanAttachBrigadeFromPool(const CDivision& division, const CDivision& brigade) const {
    const CVQUnit* unit = division.m_unit;
    if (!unit || unit->IsInCombat() || !division.HasNoBrigade()) return false;
    if (brigade.m_type != kBrigadeDivisionType || brigade.m_heldBack || brigade.GetBrigadeType(0) == 0) return false;
    if (CurrentHour() < brigade.m_date.GetTotalHours()) return false;
    if (!BrigadeMayJoinThere(*this, division, brigade)) return false;
    return CanAttachBrigade(brigade.GetBrigadeType(0), division.m_type);
}

// A division without a unit skips the movement and combat tests. A strategic bomber then needs
// nothing more, while the two flying weapon types need a country with nuclear_carrier set, so a
// null country answers false for them.
bool CanCarryNuke(const CDivision& division, const CVQCountry* country) {
    if (const CVQUnit* unit = division.m_unit)
        if (unit->IsMoving() || unit->IsInBombardment() || unit->IsInCombat()) return false;
    if (division.m_type == kStrategicBomber) return true;
    if (division.m_type == kFlyingBomb || division.m_type == kFlyingRocket) return country && country->nuclear_carrier;
    return false;
}

bool CanRearrangeBrigades(const CDivision& division) {
    const CVQUnit* unit = division.m_unit;
    if (!unit || unit->IsInCombat() || unit->IsInBombardment() || unit->GetControllingCountryId() != unit->m_owner)
        return false;
    const CProvince* where = unit->GetProvince();
    return where && where->GetIndex() != 0 && !where->IsWater() && unit->IsSupplied() && !division.m_locked;
}

// An application already held as a blueprint is refused; one whose research is under way still
// counts as open.
bool CVQCountry::CanResearchApplication(const CTechnologyApp& application) const {
    if (blueprints.Contains(application.GetID())) return false;
    const int state = application.GetResearchState(*this);
    return state == kResearchable || state == kResearchUnderWay;
}

// Differs from CanResearchApplication in what rules it out: here it is an application already in
// techapps, while holding its blueprint makes no difference.
bool CVQCountry::CanReceiveTechnology(const CVQID& technology) const {
    const CTechnologyApp* application = FindTechnologyApp(technology);
    if (!application || techapps.Contains(technology)) return false;
    const int state = application->GetResearchState(*this);
    return state == kResearchable || state == kResearchUnderWay;
}

// Gives the share of industry needed to cover the money shortfall, not an amount. Expenses 50,
// trade in 10, trade out 5, manpower money 5 and free money 20 leave 20; with 100 ic at 0.5 money
// each that is 20 / 50 = 0.4. A surplus gives 0.
float CVQCountry::GetFreeIc() const {
    const float deficit = GetMoneyExpenses() - resTradeIn[kResourceMoney] + resTradeOut[kResourceMoney] -
                          GetMoneyFromManpower() - free.money;
    // An industry of 0 or less counts as 1, which keeps the division below from dividing by zero.
    const float industry = ic > 0 ? static_cast<float>(ic) : 1.0f;
    const float perIc = GetMoneyPerIc();
    if (!(perIc != 0.0f)) return 0.0f;
    return std::max(0.0f, deficit / (industry * perIc));
}

namespace {

template <class F>
float SumOverDivisions(const std::vector<CVQUnit*>& units, F&& need) {
    // Poor supply raises the need: a division needing 2 at efficiency 0.5 counts as 4, which the
    // final factor turns into 240.
    float sum = 0.0f;
    for (const CVQUnit* unit : units) {
        if (!unit) continue;
        for (const auto& division : unit->m_divisions) {
            if (!division) continue;
            const float efficiency = division->GetSupplyEfficiency(true);
            // A division that cannot be supplied at all adds nothing rather than an infinity.
            if (efficiency > 0.0f) sum += need(*division) / efficiency;
        }
    }
    return 60.0f * sum;
}

}  // namespace

float UnitListSupplyNeed(const std::vector<CVQUnit*>& units) {
    return SumOverDivisions(units, [](const CDivision& d) { return d.m_supplyConsumption; });
}

float UnitListFuelNeed(const std::vector<CVQUnit*>& units) {
    // Fuel scales with strength, so a division at strength 50 needs half its listed consumption.
    // The supply need above ignores strength.
    return SumOverDivisions(units, [](const CDivision& d) { return d.m_strength / 100.0f * d.m_fuelConsumption; });
}

// Stocks are checked for the list as a whole, then each unit by itself, and one unfit unit refuses
// the entire list. An empty list passes whatever the stocks are.
bool CVQCountry::HasSuppliesForUnits(const std::vector<CVQUnit*>& units) const {
    if (units.empty()) return true;
    // Each stock must cover its need with 100 to spare: a need of 250 requires 350.
    if (supplies < UnitListSupplyNeed(units) + 100.0f || oil < UnitListFuelNeed(units) + 100.0f) return false;
    const int32_t now = CurrentHour();
    for (const CVQUnit* unit : units) {
        // A null entry, which the sums above skip, refuses the list here.
        if (!unit || unit->m_owner != GetIndex() || !unit->IsArmy() || !unit->m_inSupply || unit->m_retreating)
            return false;
        for (const auto& division : unit->m_divisions)
            if (division && division->m_newUntilHour > now) return false;
    }
    return true;
}

int GetDemocraticWarSetting() { return g_settings ? g_settings->GetRecordInt(kSettingsDemocracyWar) : 0; }

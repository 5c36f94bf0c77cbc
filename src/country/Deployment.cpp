// Where the country may place finished production items and reserve divisions: the provinces the
// deployment windows accept and the deployment map mode marks.
#include "country/Country.h"

#include "country/Development.h"
#include "country/ProductionCosts.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

namespace {

constexpr int kLoneBrigadeType = 31;
constexpr int kModRemotePlacementMinIc = 34;
constexpr int kMiscRemotePlacementMinIc = 85;
constexpr float kIndustryInfrastructureMinimum = 0.33f;

bool IsWater(const CProvince& p) {
    return p.terrain == kTerrainSea || p.terrain == kTerrainInlandWater;
}

// A building the province really has: an absent type answers the shared empty building.
const CBuilding* RealBuilding(const CProvince& p, int type) {
    const CBuilding& building = p.GetBuilding(type);
    return &building == &GetEmptyBuilding() ? nullptr : &building;
}

// The industry the provinces of the area yield.
float AreaIndustry(CVQOwnerArea& area) {
    float total = 0.0f;
    for (auto* node = area.GetProvinces().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) total += node->value->GetIndustryOutput();
    return total;
}

}  // namespace

bool CVQCountry::CanDeployAt(const CDevelopment* item, int province, const CVQUnit* unit) const {
    const CProvince* p = province > 0 ? GetProvince(province) : nullptr;
    const CVQCountry* controller = p ? p->GetController() : nullptr;
    if (!item || !controller) return false;
    if (controller != this && !controller->IsAlliedWith(GetIndex())) return false;
    if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(item)) {
        if (p->GetOwner() != this || controller != this) return false;
        const int kind = DivisionTypeKind(division->type);
        if (kind == kUnitNaval) return p->hasNavalBase != 0;
        if (IsWater(*p)) return false;
        if (kind == kUnitAir && !RealBuilding(*p, kBuildingTypeAirBase)) return false;
    }
    if (item->IsBrigadeDevelopment() && !unit) return false;
    const auto* building = dynamic_cast<const CProvinceDevelopment*>(item);
    if (!building) return true;

    const int t = building->type;
    // A type from a saved item outside the tables places nowhere.
    if (t < 0 || t >= kProductionBuildingTypes || t >= kCountryBuildingTypes) return false;
    if (!p->IsSuppliedFor(this)) return false;
    if (controller != this && !g_buildingInAlliedProvinces[t]) return false;
    if ((t == kBuildingTypeCoastalFort || t == kBuildingTypeNavalBase) && !p->coastal) return false;
    if (t == kBuildingTypeIndustry &&
        p->GetBuilding(kBuildingTypeInfrastructure).currentSize < kIndustryInfrastructureMinimum)
        return false;
    if (t == kBuildingTypeRocketTest && GetRocketTestSize() >= 1 &&
        p->GetBuilding(kBuildingTypeRocketTest).size < 1.0f)
        return false;
    if (const CBuilding* existing = RealBuilding(*p, t))
        if (std::min(GetBuildingMaxLevel(t) - existing->size, g_buildingSize[t]) < 0.0001f) return false;
    return allowed_buildings[t];
}

// The division's own deployment province is not kept yet, so it counts as none: the division
// goes to its country's own land, the capital's area or an area with enough industry.
bool CVQCountry::CanDeployUnitAt(const CDivision* division, int province, const CVQUnit* unit) const {
    const CProvince* p = GetProvince(province);
    if (!division || !p || province <= 0) return false;
    const CVQCountry* controller = p->GetController();
    if (division->m_heldBack || (controller && IsAtWarWith(controller->GetIndex())) || IsWater(*p) ||
        !CanUseProvince(p))
        return false;
    const bool brigade = division->m_type == kLoneBrigadeType;
    if (brigade && !unit) return false;

    CVQOwnerArea* area = p->GetArea();
    if (!area) return false;
    if (area != GetCapitalArea()) {
        const float e = SumCountryModifiers(GetIndex(), kModRemotePlacementMinIc);
        const float minimum = g_global ? g_global->miscEconomy[kMiscRemotePlacementMinIc] : 0.0f;
        if ((e + 1.0f) * minimum > AreaIndustry(*area)) return false;
    }
    if (p->GetOwner() != this) return false;

    const int kind = division->GetKind();
    if (kind == kUnitNaval && (!p->port || !p->hasNavalBase)) return false;
    if (kind == kUnitAir && !RealBuilding(*p, kBuildingTypeAirBase)) return false;
    if (!brigade) return true;
    for (const auto& carried : unit->m_divisions)
        if (carried && carried->GetKind() == kUnitLand && CanAttachBrigade(division->m_brigadeType, carried->m_type))
            return true;
    return false;
}

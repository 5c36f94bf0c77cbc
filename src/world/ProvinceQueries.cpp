// The questions the game asks of a province: enemies standing in it, sea passages, terrain and
// the night side of the map.
#include "core/GameDate.h"
#include "country/Country.h"
#include "country/politics/DomesticPolicy.h"
#include "country/economy/ProductionCosts.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "shell/Settings.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"
#include "world/ResourceOutput.h"
#include "military/MiscValues.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// sea is the water province that forms the passage, and holder the land province whose controller
// decides who passes.
struct SStrait {
    int sea;
    int holder;
    bool closedUnlessWelcome;  // closed to whoever may not enter the holder's territory
};

// Fixed ids of the world map's straits and the land provinces that command them.
constexpr SStrait kStraits[] = {{290, 294, false}, {397, 409, true}, {2430, 348, false}, {2453, 900, false}, {2575, 889, false}};

}  // namespace

// A province that is no listed strait is never closed, nor is a strait whose holder has no
// controller.
bool CProvince::IsStraitClosedFor(int country) const {
    for (const SStrait& strait : kStraits) {
        if (strait.sea != provinceId) continue;
        const CProvince* holder = GetProvince(strait.holder);
        const CVQCountry* controller = holder ? holder->GetController() : nullptr;
        if (!controller) return false;
        // An ordinary strait closes only through war with the controller; the strait at 397 also
        // closes to neutrals without leave to enter.
        if (!strait.closedUnlessWelcome) return controller->IsAtWarWith(country);
        // The passage is the sailor's to ask: may it enter the holder's territory?
        const CVQCountry* sailor = country >= 0 && country < kCountryCount ? g_countries[country] : nullptr;
        // An index that names no country counts as unwelcome, so the strait is closed to it.
        return !sailor || !sailor->MayEnterTerritoryOf(controller->GetIndex());
    }
    return false;
}

float CProvince::GetTerrainDefenceFactor() const {
    switch (terrain) {
        case kTerrainForest: return 1.25f;
        case kTerrainMountain:
        case kTerrainDesert:
        case kTerrainJungle: return 2.5f;
        case kTerrainMarsh: return 2.0f;
        case kTerrainHills: return 1.5f;
        default: return 1.0f;
    }
}

// Compares the province's y with a sine curve across the map that marks the edge of the night. The
// hour shifts the curve along x, and the distance from the equinox sets its height and which side
// is dark.
bool CProvince::GetNightState(const CProvince* province, const CGameDate& date) {
    if (!province) return false;
    const int h = date.GetHour();
    const int year = date.GetYear();
    // The spring equinox: month 2, day 19 of the 360-day year.
    int32_t equinox = year * 8640 + 1896 + h;
    // Before this year's equinox the count runs from last year's, so the day difference is never
    // negative. Adding h to both keeps the difference in whole days.
    if (date.GetTotalHours() < equinox) equinox = (year - 1) * 8640 + 1896 + h;
    // Folds the days since the equinox into a wave between -90 and 90: day 90 gives 90, day 100
    // gives 80, day 200 gives -20 and day 300 gives -60. The sign tells the two halves of the year
    // apart.
    int s = date.GetTotalDays() - equinox / 24;
    if (s > 270)
        s -= 360;
    else if (s > 90)
        s = 180 - s;
    const double pi = std::numbers::pi;
    const float hourTerm = static_cast<float>(2.0 * h * pi / 24.0 - pi / 2.0);
    // A distance of 29952 in x is one full turn. At x 14976 the angle is pi/2 at hour 0, the
    // middle of the night there, and 3 pi/2 at hour 12.
    const double angle = province->unitPosition.x * 2.0 * pi / 29952.0 + hourTerm;
    // The curve is highest at the equinox, 20760, and lowest at the solstice, 20760 - 90 * 172 =
    // 5280.
    const float w = 20760.0f - static_cast<float>(std::abs(s)) * 172.0f;
    const int y = province->unitPosition.y;
    // The dark side swaps with the half of the year. For s = 0, x 14976 and hour 0 the edge lies
    // at 5760 - 20760 = -15000, so every y from 0 up is night; at hour 12 it lies at 26520 and
    // smaller y are in daylight.
    if (s < 0) return y < static_cast<int>(std::lround(std::sin(angle) * w + 5760.0));
    return y >= static_cast<int>(std::lround(5760.0 - std::sin(angle) * w));
}

bool CProvince::IsNightNow() const { return GetNightState(this, GetCurrentDate()); }

namespace {

constexpr int kRegionBlackSea = 95;
constexpr int kRegionBaltic = 96;
constexpr int kRegionWestMediterranean = 97;
constexpr int kRegionEastMediterranean = 99;
constexpr int kContinentAfrica = 6;
constexpr int kColonialRegions[] = {1, 5, 8, 15, 22, 26, 41, 42, 43, 58, 59, 66, 67, 76};
constexpr int kDifficultyResources = 1;
constexpr float kMaxSupplyStock = 9999.0f;
constexpr int kMissionAntiPartisan = 7;
constexpr int kModelSuppression = 13;  // the model value read from the "suppression" key

// The suppression the garrisons of the unit list put on the resistance against `reference`,
// before the divisor.
float GarrisonSuppression(const CVQUnitList& units, const CVQCountry* reference) {
    // Only units of `reference` and its allies count, and `reference` must not be null. A land
    // division with model value 2, strength 50 and an owner's efficiency of 0.5 adds 2 * 50 * (2 *
    // 0.5) = 100.
    float sum = 0.0f;
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        const CVQCountry* owner = unit ? GetCountry(unit->m_owner) : nullptr;
        if (!owner || (owner != reference && !owner->IsAlliedWith(reference->GetIndex()))) continue;
        const float duty = 2.0f * owner->mission_efficiency[kMissionAntiPartisan];
        for (const auto& division : unit->m_divisions) {
            // The kind is tested for each division, not for the unit.
            if (!division || division->GetKind() != kUnitLand) continue;
            const CDivisionTemplate* model = division->GetModel();
            const float value = model ? model->values[kModelSuppression] : 0.0f;
            sum += value * division->m_strength * duty;
        }
    }
    return sum;
}

// The range takes in 98 as well, which has no constant of its own.
bool IsMediterranean(int region) {
    return region >= kRegionWestMediterranean && region <= kRegionEastMediterranean;
}

// A strait province that does not exist counts as open.
bool IsStraitClosedTo(int strait, int country) {
    const CProvince* sea = GetProvince(strait);
    return sea && sea->IsStraitClosedFor(country);
}

bool IsNational(const CVQCountry* country, int provinceId) {
    return country && country->IsNationalProvince(provinceId);
}

// The ties under which the country's units draw on another country's supply: the same country,
// a shared alliance, access, or overlord either way.
bool SharesSupplyWith(const CVQCountry* country, const CVQCountry* other) {
    if (!country || !other) return false;
    if (other == country) return true;
    // The null test matters: without it two countries with no alliance would seem to share one.
    if (country->alliance && other->alliance == country->alliance) return true;
    if (country->GetRelation(other->GetIndex()).access != 0) return true;
    return other->overlord == country->GetIndex() || country->overlord == other->GetIndex();
}

CVQLandArea* LandAreaOf(const CProvince* province) {
    return province && province->area ? province->area->AsLandArea() : nullptr;
}

}  // namespace

// Asks only about the straits on the way out of this province's region; the way into the other
// region is checked by calling it from that side, as CanSailTo does. From the Black Sea to an
// outside region, 397 must be open and also one of 2430 and 2453.
bool CProvince::CanSailBetweenRegions(int country, int other) const {
    const CProvince* target = GetProvince(other);
    const int r = region;
    // A missing target gets region 0, which is then treated like any other outside region.
    const int s = target ? target->region : 0;
    if (r == s) return true;
    if (r == kRegionBaltic) return !IsStraitClosedTo(290, country);
    if (r == kRegionBlackSea) {
        if (IsStraitClosedTo(397, country)) return false;
        if (IsMediterranean(s)) return true;
    } else if (IsMediterranean(r)) {
        if (IsMediterranean(s)) return true;
        if (s == kRegionBlackSea) return !IsStraitClosedTo(397, country);
    } else {
        return true;
    }
    // Two ways lead out of the Mediterranean, so the passage fails only when both are closed.
    return !(IsStraitClosedTo(2430, country) && IsStraitClosedTo(2453, country));
}

bool CProvince::CanSailTo(int country, int other) const {
    const CProvince* target = GetProvince(other);
    if (!target || !IsWater() || !target->IsWater()) return false;
    // Both directions are needed. On a voyage from an open sea into the Baltic this province's own
    // answer is simply true, and only the call on the target looks at strait 290.
    return target->CanSailBetweenRegions(country, provinceId) && CanSailBetweenRegions(country, other);
}

bool CProvince::IsColonialRegion() const {
    if (continent == kContinentAfrica) return true;
    return std::find(std::begin(kColonialRegions), std::end(kColonialRegions), region) !=
           std::end(kColonialRegions);
}

// A national province of the controller yields in full. Elsewhere the base is 1 under the takeover
// option, or a setting that depends on whether the controller is also the owner, and the foreign
// industry modifiers apply in both cases.
float CProvince::GetOwnershipEfficiency() const {
    if (!controller) return 0.0f;
    const bool national = IsNational(controller, provinceId);
    const bool takeover = g_settings && g_settings->GetIcTakeoverOption() != 0;
    if (national) return 1.0f;
    const float e = takeover ? 1.0f : MiscEconomy(owner == controller ? 9 : 10);
    return e * (1.0f + SumCountryModifiers(controller->GetIndex(), kModForeignIc));
}

// Infrastructure of 1 is neutral and less of it cuts the result. Resistance takes its percentage
// off, so 25 leaves a factor of 0.75. It reads the stored effectiveResistance, which is as fresh
// as the last call of GetRevoltPressure.
float CProvince::GetEffectiveIndustry() const {
    if (!controller || !owner) return 0.0f;
    const float infrastructure = GetBuilding(kBuildingTypeInfrastructure).currentSize;
    const float industry = GetBuilding(kBuildingTypeIndustry).currentSize;
    return GetOwnershipEfficiency() * (1.0f + (infrastructure - 1.0f) * MiscEconomy(82)) *
           (1.0f + industry * MiscEconomy(91)) * (1.0f - static_cast<float>(effectiveResistance) / 100.0f);
}

// The smaller of effectivity and the effective industry applies, so effectivity acts as a cap.
float CProvince::GetIndustryOutput() const {
    return GetBuilding(kBuildingTypeIndustry).currentSize * std::min(effectivity, GetEffectiveIndustry());
}

float CountryResourceOutput(const CVQCountry* country, int resource, float amount) {
    if (!country || resource < 0 || resource > 3) return 0.0f;
    const int k = country->GetIndex();
    // The floor of 0.01 keeps heavy negative modifiers from turning the output to zero or below.
    float result = amount * country->industrial_modifier *
                   std::max(0.01f, 1.0f + SumCountryModifiers(k, kModResource, resource));
    // The peace-time factor is never below 0.01, as in the day's economy.
    if (country->GetWarSummary() == 0) result *= std::max(0.01f, country->peacetime_ic_mod);
    return result * (1.0f + GetDifficultyModifier(k, kDifficultyResources));
}

float CProvince::GetResourceOutput(int resource, float amount) const {
    return CountryResourceOutput(controller, resource, amount);
}

// With no controller the national test is already false, so the result is 0.
float CProvince::GetNationalValue() const {
    if (!IsNational(controller, provinceId)) return 0.0f;
    return (GetIndustryOutput() * MiscCombat(104) + manpower * MiscCombat(103)) *
           MiscCombat(105);
}

// Industry 4, oil 2, rare materials 2, energy 4, metal 3 and 1 point, without fort or port, give 4
// + 2 + 1 + 1 + 1 + 7 = 16. A country for which the province is not national sees 8. The result is
// at least 1 for any real country, so 0 means that none was given.
float CProvince::GetStrategicValue(const CVQCountry* country) const {
    if (!country) return 0.0f;
    float v = GetBuilding(kBuildingTypeIndustry).size + oil + rareMaterials * 0.5f + energy * 0.25f +
              metal / 3.0f + (static_cast<float>(points) * 2.0f + 5.0f) +
              GetBuilding(kBuildingTypeLandFort).currentSize * 0.5f;
    if (port) v += 2.0f;
    if (!IsNational(country, provinceId)) v *= 0.5f;
    return std::max(1.0f, v);
}

// The floor is applied again after the division: a value of 2 would give 0.67 and comes back as 1.
float CProvince::GetStrategicValueThird(const CVQCountry* country) const {
    if (!country) return 0.0f;
    return std::max(1.0f, GetStrategicValue(country) / 3.0f);
}

// Works out the unrest from scratch and returns it without storing it; GetRevoltPressure does the
// storing. If the province lacks hasCrossing, an owner or a controller, the stored values come
// back unchanged.
CProvince::SRevoltPressure CProvince::ComputeRevoltPressure() const {
    if (!hasCrossing || !owner || !controller) return {resistance, suppression, effectiveResistance};
    // While rebels hold the province the unrest is measured against its owner, so the policy,
    // dissent and garrisons of the owner count.
    const CVQCountry* reference = controller->GetIndex() == kRebelCountry ? owner : controller;
    const CVQDomesticPolicy& policy = *reference->policy;
    const float a = reference->dissent + revoltRisk;
    // A freedom setting of 5 is neutral, 10 gives 0.5 and 1 gives -0.4. It raises the pressure in
    // national provinces and lowers it in the others.
    const float freedom = static_cast<float>(policy.freedom - 5) * 10.0f / 100.0f;
    float p = 0.0f;
    if (IsNational(reference, provinceId)) {
        p = (1.0f + freedom) * a;
    } else {
        float d = 1.0f;
        if (owner != reference) {
            const int gR = policy.GetGovernmentType();
            const int gW = owner->policy->GetGovernmentType();
            // Grows with the distance between the two government types, and again when the
            // reference's type is near either end. Types 1 against 9 give 8 + 2 = 10, plus (3 - 1)
            // * 3 = 16; types 8 against 8 give 2 + 3 = 5.
            d = static_cast<float>(std::abs(gW - gR) + 2);
            if (gR <= 2)
                d += static_cast<float>((3 - gR) * 3);
            else if (gR >= 7)
                d += static_cast<float>(gR - 6) * 1.5f;
        }
        // The government term is a floor, not an addition: it matters only while it exceeds
        // dissent and revolt risk plus one.
        p = (1.0f - freedom) * std::max(a + 1.0f, d);
        // Takes off at most 30 and never more than there is, so the pressure stops at zero.
        if (IsColonialRegion()) p -= std::min(p, 30.0f);
    }
    // The scale skips zero: 4 gives -1, 5 gives 1 and 10 gives 6. Each step then changes the
    // pressure by one percent.
    int x = policy.democratic - 5;
    if (x >= 0) ++x;
    const float f = (1.0f - static_cast<float>(x) / 100.0f) * p;
    SRevoltPressure pressure;
    if (f > 0.0f) {
        // Garrisons next door work at a fifth of the strength of those in the province: a sum of
        // 100 suppresses 1 point here but 0.2 from a land neighbour.
        pressure.suppression += GarrisonSuppression(*unitList, reference) / 100.0f;
        for (int i = 0; i < neighbourCount; ++i) {
            const CProvince* next = GetProvince(neighbours[i].id);
            if (next && next->IsLand())
                pressure.suppression += GarrisonSuppression(*next->unitList, reference) / 500.0f;
        }
    }
    pressure.resistance = static_cast<int>(std::lround(std::clamp(f, 0.0f, 100.0f)));
    // Suppression comes off the uncapped pressure. With 130 and a suppression of 40 the resistance
    // is 100 and the effective one 90, not 60.
    pressure.effectiveResistance =
        static_cast<int>(std::lround(std::max(0.0f, std::min(100.0f, f - pressure.suppression))));
    return pressure;
}

// Besides returning the effective resistance, this stores all three results in the province, where
// the industry calculation reads them. On the early return of 0 the stored values stay as they
// were.
int CProvince::GetRevoltPressure() {
    if (!hasCrossing || !owner || !controller) return 0;
    const SRevoltPressure pressure = ComputeRevoltPressure();
    resistance = pressure.resistance;
    suppression = pressure.suppression;
    effectiveResistance = pressure.effectiveResistance;
    return effectiveResistance;
}


// The result is the id of the province that supplies the country's units here, or -1 if there is
// none; it is not a length. Sources are tried in turn: the country's capital, its own stocked
// areas in the same allied area, the controller's main province, then that of a neighbour's
// controller.
int CProvince::GetSupplyDistance(const CVQCountry* country) const {
    const CVQLandArea* land = LandAreaOf(this);
    if (!country || !controller || !land || !land->GetAlliedArea()) return -1;
    const CProvince* capital = GetProvince(country->GetCapitalProvince());
    if (!capital || !capital->area) return -1;
    const CAlliedArea* group = land->GetAlliedArea();
    if (group->HasAreaControlledBy(country)) {
        const CVQLandArea* capitalLand = LandAreaOf(capital);
        // The capital is the source whatever its stock, as long as it lies in the same allied
        // area.
        if (capitalLand && capitalLand->GetAlliedArea() == group) return capital->provinceId;
        for (auto* node = group->GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value || node->value->GetOwner() != country) continue;
            const CProvince* first = node->value->GetFirstProvince();
            const CProvince* main = first ? GetProvince(first->landAreaMainProvince) : nullptr;
            // The first area with more than 10 in stock is taken, not the fullest, so the order of
            // the list decides.
            if (main && main->supplyStock > 10.0f) return main->provinceId;
        }
    }
    if (SharesSupplyWith(country, controller)) return landAreaMainProvince;
    for (int i = 0; i < neighbourCount; ++i) {
        const CProvince* next = GetProvince(neighbours[i].id);
        const CVQCountry* o = next ? next->controller : nullptr;
        // The controller itself was turned down just above, so only neighbours held by someone
        // else can help.
        if (o && o != controller && SharesSupplyWith(country, o)) return next->landAreaMainProvince;
    }
    return -1;
}

// Sea provinces are always supplied and province 0 never. A source with an empty stock still
// serves if it is its owner's or this province's owner's capital, or shares an area with the
// country's capital.
bool CProvince::IsSuppliedFor(const CVQCountry* country) const {
    if (provinceId == 0) return false;
    if (terrain == kTerrainSea) return true;
    const int s = GetSupplyDistance(country);
    // Rejects both -1 and province 0. A null country also ends here, because GetSupplyDistance
    // answers -1 for it, so country can be used below.
    const CProvince* source = s > 0 ? GetProvince(s) : nullptr;
    if (!source) return false;
    if (source->supplyStock > 0.0f) return true;
    if (source->owner && source->owner->GetCapitalProvince() == s) return true;
    const CProvince* capital = GetProvince(country->GetCapitalProvince());
    if (capital && capital->area == source->area) return true;
    return owner && owner->GetCapitalProvince() == s;
}

// Water and provinces without a controller keep the value they had. The list of seen areas starts
// empty on each call.
void CProvince::RecomputeLandArea() {
    if (IsWater() || !controller) return;
    std::vector<const CVQOwnerArea*> seen;
    landAreaMainProvince = controller->MarkConnectedAreas(this, seen);
}

// The stored id can point into another area, so it is used only while that province lies in this
// one; otherwise the area is asked.
int CProvince::GetAreaMainProvince() const {
    if (!area) return landAreaMainProvince;
    const CProvince* main = GetProvince(landAreaMainProvince);
    if (main && main->area == area) return landAreaMainProvince;
    return area->GetMainProvince();
}

// A negative amount takes supplies away, and the stock stays between 0 and 9999. The links to main
// provinces are worked out again only when the stock runs dry or stops being empty, since each
// time walks the whole map.
void CProvince::AddSupplies(float amount) {
    const float old = supplyStock;
    supplyStock = std::clamp(old + amount, 0.0f, kMaxSupplyStock);
    if (!controller || controller->capital == provinceId) return;
    // The exact comparison holds because the clamp returns 0 itself: 5 with -8 added gives 0, not
    // -3.
    if (old > 0.0f && supplyStock == 0.0f) {
        for (int id = 1; id < g_provinceCount; ++id) {
            CProvince& p = g_provinces[id];
            // Only provinces that drew on this one are affected when it runs dry.
            if (p.IsLand() && p.landAreaMainProvince == provinceId) p.RecomputeLandArea();
        }
    } else if (old == 0.0f && supplyStock > 0.0f) {
        for (int id = 1; id < g_provinceCount; ++id) {
            CProvince& p = g_provinces[id];
            if (!p.IsLand() || !p.controller) continue;
            // A newly filled stock may suit provinces that now point elsewhere, so all those of
            // the controller and its allies are worked out again.
            if (p.controller == controller || controller->IsAlliedWith(p.controller->GetIndex()))
                p.RecomputeLandArea();
        }
    }
}

// Takes ownership of the building; null puts the shared empty building into the slot.
void CProvince::SetNavalBase(std::unique_ptr<CBuilding> building) {
    CBuilding*& slot = buildings[kBuildingTypeNavalBase];
    // The empty building is shared and not owned by the slot, so it must not be deleted.
    if (slot != &GetEmptyBuilding()) delete slot;
    if (building && building->type != 0) hasNavalBase = 1;
    slot = building ? building.release() : &GetEmptyBuilding();
    NoteHoldingsChanged();
}

// Gives the building in the air base slot, or null when its type is 0. The caller must not delete
// it, and SetNavalBase does not touch that slot.
const CBuilding* CProvince::GetFortification() const {
    const CBuilding& building = GetBuilding(kBuildingTypeAirBase);
    return building.type != 0 ? &building : nullptr;
}

float CProvince::GetCoastalFortSize() const {
    return GetBuilding(kBuildingTypeCoastalFort).currentSize;
}

// Without an owner the size is 0, whatever stands in the slot.
float CProvince::GetAntiAirSize() const {
    return owner ? GetBuilding(kBuildingTypeAntiAir).currentSize : 0.0f;
}

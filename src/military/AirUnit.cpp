// Air groups: range, the paratroopers they carry and drop, transport room, and the choice of a
// new base.
#include "country/Country.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMultiRole = 12, kInterceptor = 13;
constexpr float kFarAway = 99999.0f;

bool HasAirBaseAt(const CProvince* province) {
    return province && province->HasBuilding(kBuildingTypeAirBase);
}

}  // namespace

float CVQUnit::GetAirRange() const {
    float range = std::numeric_limits<float>::max();
    for (const auto& wing : m_divisions) {
        float wingRange = wing->m_range;
        if (wing->m_brigadeRange >= 1.0f && wing->m_brigadeRange < wingRange) wingRange = wing->m_brigadeRange;
        range = std::min(range, wingRange);
    }
    return range / 100.0f;
}

bool CVQUnit::IsInAirRange(int province) const { return ProvinceDistance(m_base, province) <= GetAirRange(); }

bool CVQUnit::IsAllFighters() const {
    return !m_divisions.empty() && std::all_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) {
        return d->m_type == kMultiRole || d->m_type == kInterceptor;
    });
}

bool CVQAirUnit::HasNuke() const {
    return std::any_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->HasNuke(); });
}

void CVQAirUnit::LoadUnit(CVQUnit& army) {
    if (std::find(m_carried.begin(), m_carried.end(), &army) != m_carried.end()) return;
    army.m_prevprov = army.GetLocation();
    army.m_digIn = 0;
    // Taken off the map here: a landing in province 0 (the sea) would leave the army standing.
    army.SetLocation(0);
    if (army.m_carrier) std::erase(army.m_carrier->m_carried, &army);
    army.m_carrier = this;
    m_carried.push_back(&army);
}

void CVQAirUnit::DropUnit(CVQUnit& army) {
    const CProvince* here = GetProvince(GetLocation());
    // Over water the paratroopers stay aboard.
    if (!here || here->IsWater()) return;
    std::erase(m_carried, &army);
    army.m_prevprov = 0;
    army.m_digIn = 0;
    army.m_carrier = nullptr;
    army.EnterProvince(GetLocation());
}

int CVQAirUnit::GetFreeTransportCapacity() const {
    float capability = 0.0f;
    for (const auto& wing : m_divisions) capability += wing->m_transportCapability;
    return static_cast<int>(capability) - CountCarriedDivisions();
}

bool CVQAirUnit::AreTransportsOrganised() const {
    return std::all_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) {
        return !(d->m_transportCapability > 0.0f) || std::fabs(d->m_organisation - d->GetEffectiveMaxOrganisation()) <= 0.01f;
    });
}

void CVQAirUnit::FindNewBase() {
    const CVQCountry* owner = GetCountry(m_owner);
    if (!owner) return;
    const CProvince* base = GetProvince(m_base);
    if (HasAirBaseAt(base) && !IsEnemyProvince(m_base)) return;
    int best = 0;
    float nearest = kFarAway;
    for (int id = 1; id < GetProvinceCount(); ++id) {
        const CProvince* candidate = GetProvince(id);
        if (!HasAirBaseAt(candidate) || !owner->CanUseProvince(candidate)) continue;
        const float distance = id == GetLocation() ? 0.0f : std::floor(ProvinceDistance(GetLocation(), id));
        if (distance < nearest) {
            nearest = distance;
            best = id;
        }
    }
    if (best != 0) SetBase(best);
}

// The questions the game asks of a province: enemies standing in it, sea passages, terrain and
// the night side of the map.
#include "core/GameDate.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "world/Province.h"

#include <cmath>
#include <numbers>

bool CProvince::HasEnemyUnit(int country) const {
    const CVQCountry* mine = GetCountry(country);
    for (auto* node = unitList->GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->value;
        if (node->removed || !unit || unit->m_retreating) continue;
        const CVQCountry* other = GetCountry(unit->m_owner);
        if (other && other->IsAtWarWith(country)) return true;
        if (!other && mine && mine->IsAtWarWith(unit->m_owner)) return true;
    }
    return false;
}

namespace {

struct SStrait {
    int sea;
    int holder;
    bool closedUnlessWelcome;  // closed to whoever may not enter the holder's territory
};

// Fixed ids of the world map's straits and the land provinces that command them.
constexpr SStrait kStraits[] = {{290, 294, false}, {397, 409, true}, {2430, 348, false}, {2453, 900, false}, {2575, 889, false}};

}  // namespace

bool CProvince::IsStraitOpenFor(int country) const {
    for (const SStrait& strait : kStraits) {
        if (strait.sea != provinceId) continue;
        const CProvince* holder = GetProvince(strait.holder);
        const CVQCountry* controller = holder ? holder->GetController() : nullptr;
        if (!controller) return false;
        return strait.closedUnlessWelcome ? !controller->MayEnterTerritoryOf(country) : controller->IsAtWarWith(country);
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

bool CProvince::GetNightState(const CProvince* province, const CGameDate& date) {
    if (!province) return false;
    const int h = date.GetHour();
    const int year = date.GetYear();
    // The spring equinox: month 2, day 19 of the 360-day year.
    int32_t equinox = year * 8640 + 1896 + h;
    if (date.GetTotalHours() < equinox) equinox = (year - 1) * 8640 + 1896 + h;
    int s = date.GetTotalDays() - equinox / 24;
    if (s > 270)
        s -= 360;
    else if (s > 90)
        s = 180 - s;
    const double pi = std::numbers::pi;
    const float hourTerm = static_cast<float>(2.0 * h * pi / 24.0 - pi / 2.0);
    const double angle = province->unitPosition.x * 2.0 * pi / 29952.0 + hourTerm;
    const float w = 20760.0f - static_cast<float>(std::abs(s)) * 172.0f;
    const int y = province->unitPosition.y;
    if (s < 0) return y < static_cast<int>(std::lround(std::sin(angle) * w + 5760.0));
    return y >= static_cast<int>(std::lround(5760.0 - std::sin(angle) * w));
}

bool CProvince::IsNightNow() const { return GetNightState(this, GetCurrentDate()); }

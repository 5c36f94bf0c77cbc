// How far the country's fleets sail to reach a province's port from the nearest base they may use.
#include "country/Country.h"
#include "world/Province.h"

namespace {

constexpr float kNoDistance = 1000000000.0f;

}  // namespace

float CVQCountry::GetNearestUsablePortDistance(int province) const {
    const CProvince* target = GetProvince(province);
    if (!target) return 0.0f;
    const int seaZone = target->GetNavalBaseLevel();
    const CProvince* chosen = target;
    float best = kNoDistance;
    // The border pseudo-provinces after the map's last province hold no ports.
    for (int id = 0; id < g_provinceCount; ++id) {
        const CProvince& base = g_provinces[id];
        const CProvince* sea = GetProvince(base.GetNavalBaseLevel());
        if (!base.hasNavalBase || base.GetNavalBaseLevel() < 1 || !sea || !CanUseProvince(&base)) continue;
        if (!sea->CanSailTo(GetIndex(), seaZone)) continue;
        const float distance = base.GetNavalDistanceTo(*target);
        if (distance < best) {
            best = distance;
            chosen = &base;
        }
    }
    if (chosen->GetIndex() == 0) return 0.0f;
    return chosen->GetNavalDistanceTo(*target) * 100.0f;
}

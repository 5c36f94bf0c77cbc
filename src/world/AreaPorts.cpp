// The ports of an area as seen from another port.
#include "world/AreaGraph.h"

#include "world/Province.h"

namespace {

constexpr float kFarAway = 100000.0f;

}  // namespace

int CVQOwnerArea::FindNearestPort(int country, int from) const {
    const CProvince* origin = GetProvince(from);
    const CProvince* originSea = origin ? GetProvince(origin->portSeaZone) : nullptr;
    if (!originSea) return mainProvince;
    int best = 0;
    float bestDistance = kFarAway;
    for (auto* node = provinces.GetHeadNode(); node; node = node->next) {
        const CProvince* candidate = node->value;
        if (!candidate || !candidate->HasPort()) continue;
        if (!originSea->CanSailTo(country, candidate->portSeaZone)) continue;
        const float distance = origin->GetNavalDistanceTo(*candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate->GetIndex();
        }
    }
    return best != 0 ? best : mainProvince;
}

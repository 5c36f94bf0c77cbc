// The ports of an area as seen from another port.
#include "world/AreaGraph.h"

#include "country/Country.h"
#include "military/Unit.h"
#include "world/Port.h"
#include "world/Province.h"

namespace {

constexpr float kFarAway = 100000.0f;

}  // namespace

namespace {

// A fleet with ships, idle or raiding convoys, of a country at war with either country.
bool HoldsHostileFleet(const CProvince& port, int country) {
    const CVQCountry* us = GetCountry(country);
    const CVQCountry* owner = port.GetOwner();
    // Fleets at the quay are kept in the port's own list.
    for (const CVQUnitList* list : {port.unitList.get(), port.port ? &port.port->fleets : nullptr}) {
        for (auto* node = list ? list->GetHeadNode() : nullptr; node; node = node->next) {
            const CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit || !unit->IsFleet() || unit->m_divisions.empty()) continue;
            const int mission = unit->m_mission ? unit->m_mission->m_type : kMissionNone;
            if (mission != kMissionNone && mission != kMissionConvoyRaid) continue;
            if ((us && us->IsAtWarWith(unit->m_owner)) || (owner && owner->IsAtWarWith(unit->m_owner)))
                return true;
        }
    }
    return false;
}

// The reachable port nearest by sea to `from` that passes the filter; 0 when none.
template <class F>
int NearestPort(const CList<CProvince*>& provinces, int country, int from, F accept) {
    const CProvince* origin = GetProvince(from);
    const CProvince* originSea = origin ? GetProvince(origin->portSeaZone) : nullptr;
    if (!originSea) return 0;
    int best = 0;
    float bestDistance = kFarAway;
    for (auto* node = provinces.GetHeadNode(); node; node = node->next) {
        const CProvince* candidate = node->value;
        if (!candidate || !candidate->HasPort()) continue;
        if (!originSea->CanSailTo(country, candidate->portSeaZone)) continue;
        if (!accept(*candidate)) continue;
        const float distance = origin->GetNavalDistanceTo(*candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate->GetIndex();
        }
    }
    return best;
}

}  // namespace

int CVQOwnerArea::FindNearestPort(int country, int from) const {
    const int best = NearestPort(provinces, country, from, [](const CProvince&) { return true; });
    return best != 0 ? best : mainProvince;
}

int CVQOwnerArea::FindNearestSafePort(int country, int from) const {
    return NearestPort(provinces, country, from,
                       [country](const CProvince& port) { return !HoldsHostileFleet(port, country); });
}

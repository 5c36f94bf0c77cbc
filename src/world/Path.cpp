#include "world/Path.h"

#include "military/Unit.h"
#include "world/Province.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>

namespace {

// Breadth first over the neighbour lists; neighbours are tried in ascending id so the answer
// does not depend on list order.
std::vector<int> SearchBreadthFirst(int from, int to, const std::function<bool(int, bool)>& mayPass) {
    if (!GetProvince(from) || !GetProvince(to) || from == to || !mayPass(to, true)) return {};
    std::map<int, int> parent{{from, from}};
    std::queue<int> open;
    open.push(from);
    while (!open.empty()) {
        const int at = open.front();
        open.pop();
        const CProvince* here = GetProvince(at);
        std::vector<int> next;
        for (int i = 0; i < here->GetNeighbourCount(); ++i) next.push_back(here->GetNeighbourId(i));
        std::sort(next.begin(), next.end());
        for (int n : next) {
            if (parent.count(n) || !GetProvince(n)) continue;
            const bool goal = n == to;
            if (!goal && !mayPass(n, false)) continue;
            parent[n] = at;
            if (goal) {
                std::vector<int> path;
                for (int p = to; p != from; p = parent[p]) path.push_back(p);
                std::reverse(path.begin(), path.end());
                return path;
            }
            open.push(n);
        }
    }
    return {};
}

}  // namespace

bool CVQPath::FindFor(const CVQUnit* unit, int from, int to) {
    m_path = SearchBreadthFirst(from, to, [&](int p, bool goal) { return MayPass(unit, p, goal); });
    return !m_path.empty();
}

int CVQPath::GetTravelTime(const CVQUnit* unit, int from, int to) {
    if (!FindFor(unit, from, to)) return 0;
    int hours = 0;
    for (int p : m_path) hours += GetProvince(p)->m_travelHours;
    return hours;
}

bool CVQLandPath::MayPass(const CVQUnit*, int province, bool goal) const {
    const CProvince* p = GetProvince(province);
    return p && (p->IsLand() || goal);
}

bool CVQNavalPath::MayPass(const CVQUnit*, int province, bool goal) const {
    const CProvince* p = GetProvince(province);
    return p && (p->IsWater() || (goal && p->HasPort()));
}

bool CVQAirPath::MayPass(const CVQUnit*, int province, bool) const { return GetProvince(province) != nullptr; }

CVQPath& PathSearchFor(const CVQUnit* unit) {
    static CVQLandPath land;
    static CVQNavalPath naval;
    static CVQAirPath air;
    if (unit && unit->IsFleet()) return naval;
    if (unit && unit->IsAir()) return air;
    return land;
}

bool CVQConvoyPath::Find(int, int start, int end) {
    m_route.clear();
    const CProvince* from = GetProvince(start);
    const CProvince* to = GetProvince(end);
    if (!from || !to || !from->HasPort() || !to->HasPort()) return false;
    auto sea = [](int p, bool) { return GetProvince(p) && GetProvince(p)->IsWater(); };
    std::vector<int> route;
    if (from->portSeaZone != to->portSeaZone) {
        route = SearchBreadthFirst(from->portSeaZone, to->portSeaZone, sea);
        if (route.empty()) return false;
    }
    m_route.push_back(from->portSeaZone);
    m_route.insert(m_route.end(), route.begin(), route.end());
    m_route.push_back(end);
    return true;
}

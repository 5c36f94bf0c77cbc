// The ports and sea routes of trade and war: which port a country ships through toward a
// partner, how many legs a convoy route has, and which wars need a sea route at game start.
// Everything here is deterministic and runs alike on every machine.
#include "country/Country.h"

#include "country/diplomacy/Diplomacy.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Path.h"
#include "world/Province.h"

namespace {

// At war, counting the rebels as everyone's enemy; a missing country is at war with nobody.
bool AtWar(int country, int other) {
    if (country == other) return false;
    if (country == kRebelCountry || other == kRebelCountry) return true;
    const CVQCountry* first = GetCountry(country);
    return first && first->IsAtWarWith(other);
}

std::vector<int> SearchTradeRoute(const CVQCountry& country, int start, int end) {
    CVQQuickConvoyPath search;
    search.country = country.GetIndex();
    search.Find(nullptr, start, end);
    std::vector<int> route = search.GetPath();
    route.insert(route.begin(), start);
    return route;
}

int TradeRouteLegs(const CVQCountry& country, const std::vector<int>& route, const CProvince& last, int owner) {
    float legs = static_cast<float>(route.size() - 1) + 1.0f;
    if (AtWar(last.GetControllerId(), country.GetIndex())) legs *= 1.5f;
    if (AtWar(owner, country.GetIndex())) legs *= 1.5f;
    return static_cast<int>(legs);
}

bool IsUsablePort(const CProvince* province) {
    return province && province->IsCoastal() && province->HasPort();
}

// The capital while the country owns it, else its fallback capital.
int HomeProvinceOf(const CVQCountry& country) {
    const CProvince* capital = GetProvince(country.capital);
    return capital && capital->GetOwner() == &country ? country.capital : country.capitalFallback;
}

}  // namespace

int CVQCountry::FindConvoyPort(int province, int partner) const {
    const CProvince* from = GetProvince(province);
    if (!from) return 0;
    // The main province of the controller's home area, when it is a port.
    if (const CVQCountry* holder = from->GetController()) {
        const CProvince* home = GetProvince(HomeProvinceOf(*holder));
        if (const CVQOwnerArea* area = home ? home->GetArea() : nullptr) {
            const CProvince* main = GetProvince(area->GetMainProvince());
            if (IsUsablePort(main)) return main->GetIndex();
        }
    }
    // Else the nearest port of a neighbouring area whose holder neither side fights.
    CVQOwnerArea* area = from->GetArea();
    if (!area) return 0;
    int best = 0;
    float bestDistance = 0.0f;
    for (auto* node = area->GetNeighbors().GetHeadNode(); node; node = node->next) {
        const CVQNeighborArea* entry = node->removed ? nullptr : node->value;
        if (!entry || !entry->area) continue;
        const CVQCountry* owner = entry->area->GetOwner();
        if (!owner) continue;
        const CProvince* port = GetProvince(entry->area->GetMainProvince());
        if (!IsUsablePort(port)) continue;
        if (AtWar(GetIndex(), owner->GetIndex()) || (GetCountry(partner) && AtWar(partner, owner->GetIndex())))
            continue;
        const float distance = ProvinceDistance(province, port->GetIndex());
        if (!best || distance < bestDistance) {
            best = port->GetIndex();
            bestDistance = distance;
        }
    }
    return best;
}

int CVQCountry::CountTradeRouteLegs(int start, int end) {
    const CProvince* first = GetProvince(start);
    const CProvince* last = GetProvince(end);
    if (!first || !last) return 0;
    const int owner = first->GetControllerId();
    // The route is kept per start controller with its start at the head; one whose ends no longer
    // match is searched again, so a route to another partner is never counted for this one.
    std::vector<int> searched;
    std::vector<int>& route = owner >= 0 && owner < kCountryCount ? convoyPaths[owner] : searched;
    if (route.empty() || route.front() != start || route.back() != end) route = SearchTradeRoute(*this, start, end);
    return TradeRouteLegs(*this, route, *last, owner);
}

int CountTradeRouteLegsUncached(const CVQCountry& country, int start, int end) {
    const CProvince* first = GetProvince(start);
    const CProvince* last = GetProvince(end);
    if (!first || !last) return 0;
    return TradeRouteLegs(country, SearchTradeRoute(country, start, end), *last, first->GetControllerId());
}

int ConvoyPortToward(const CVQCountry& country, int other) {
    const int home = country.GetCapitalProvince();
    const int port = country.FindConvoyPort(home, other);
    return port ? port : home;
}

void MarkWarSeaRoutes() {
    if (!g_global) return;
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
        CVQWar* war = node->removed ? nullptr : node->value;
        if (!war || war->m_needsSeaRoute) continue;
        CVQCountry* attacker = GetCountry(war->GetAttackers().GetLeader());
        CVQCountry* defender = GetCountry(war->GetDefenders().GetLeader());
        if (!attacker || !defender) continue;
        attacker->ResetCapital();
        defender->ResetCapital();
        const int from = ConvoyPortToward(*attacker, defender->GetIndex());
        const int to = ConvoyPortToward(*defender, attacker->GetIndex());
        if (from < 1 || to < 1 || !GetProvince(from) || !GetProvince(to)) continue;
        CVQLandPath land;
        if (!land.FindWithoutUnit(from, to)) war->m_needsSeaRoute = true;
    }
}

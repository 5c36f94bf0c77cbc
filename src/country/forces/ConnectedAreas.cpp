/*
 * Walks depth first through adjoining land areas and answers a province id: the origin country's
 * capital, or a stocked province when the search runs in the country's own name. Areas entered go
 * into the shared seen list, which ends cycles. When nothing is found, an own search answers the
 * starting area's main province and a search for another country answers 0.
 */
#include "country/Country.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>

int CVQCountry::MarkConnectedAreas(CProvince* province, std::vector<const CVQOwnerArea*>& seen, CVQCountry* origin) {
    if (!province) return 0;
    if (!origin) origin = this;
    const bool own = origin == this;
    CVQOwnerArea* area = province->area;
    if (area) {
        if (std::find(seen.begin(), seen.end(), area) != seen.end()) return 0;
        seen.push_back(area);
    }
    const CVQCountry* controller = province->GetController();
    if (!controller) return 0;
    if (controller == this) {
        if (!area) return 0;
        const int capital = origin->GetCapitalProvince();
        if (const CProvince* seat = GetProvince(capital); seat && seat->area == area) return capital;
        if (own) {
            const CProvince* main = GetProvince(area->GetMainProvince());
            const bool mainHasPort = main && main->HasPort();
            for (auto* node = area->provinces.GetHeadNode(); node; node = node->next) {
                const CProvince* p = node->value;
                // If the main province has a port, only it and other port provinces may answer
                // with their stock.
                if (node->removed || (mainHasPort && !p->HasPort() && p != main)) continue;
                if (p->supplyStock > 0.0f) return p->provinceId;
            }
        }
        for (auto* node = area->neighbours.GetHeadNode(); node; node = node->next) {
            if (node->removed) continue;
            CVQOwnerArea* next = node->value->area;
            if (!next->AsLandArea() || std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
            CVQCountry* neighbour = next->GetOwner();
            if (!neighbour) continue;
            const bool sameAlliance = origin->alliance && neighbour->alliance == origin->alliance;
            const bool vassal = neighbour->overlord != 0 && neighbour->overlord == origin->GetIndex();
            const bool access = origin->GetRelation(neighbour->GetIndex()).access != 0;
            if (neighbour != origin && !sameAlliance && !vassal && !access) continue;
            // An ally or vassal becomes the new origin, so its own capital and stocks count; mere
            // access keeps the old origin, and only that one's capital does.
            const int found = neighbour->MarkConnectedAreas(next->GetFirstProvince(), seen,
                                                            sameAlliance || vassal ? neighbour : origin);
            if (found > 0) return found;
        }
    }
    return own && area ? area->GetMainProvince() : 0;
}

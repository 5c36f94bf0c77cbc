#include "world/AreaGraph.h"

#include "country/Country.h"
#include "military/Unit.h"
#include "world/AreaConvoyMarks.h"
#include "world/Building.h"
#include "world/Province.h"
#include "world/ProvinceArrayGeneration.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <utility>
#include <vector>

CList<CVQOwnerArea*> g_seaAreas;
CList<CVQOwnerArea*> g_lakeAreas;

namespace {

template <class T, class F>
void ForEachLive(const CList<T>& list, F&& function) {
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed) function(node->value);
}

CProvince* LeadingNeighbour(const CProvince& p, int index) { return GetProvince(p.GetNeighbourId(index)); }

// The areas holding convoy marks since the last clear, each once.
std::vector<CVQOwnerArea*> g_convoyMarkedAreas;

// Deletes a land area: out of its allied group first, so no group keeps a freed member.
void DeleteArea(CVQOwnerArea* area) {
    if (CVQLandArea* land = area->AsLandArea(); land && land->alliedArea) RemoveGroupArea(land->alliedArea, land);
    delete area;
}

// The country whose list holds the land area: usually the hint, but a province handed over
// without the graph (a loaded game, a test) leaves its area listed under the earlier controller.
CVQCountry* ListingCountry(CVQLandArea* area, CVQCountry* hint) {
    if (hint && hint->landAreas.Contains(area)) return hint;
    for (int c = 0; c < kCountryCount; ++c)
        if (CVQCountry* country = g_countries[c]; country && country->landAreas.Contains(area)) return country;
    return nullptr;
}

// Takes the land area out of the list that holds it, so no country keeps a freed area.
void UnlistLandArea(CVQLandArea* area, CVQCountry* hint) {
    if (CVQCountry* holder = ListingCountry(area, hint)) holder->RemoveLandArea(area);
}

// Removes every neighbour entry naming the area, everywhere in the graph.
void ForgetArea(CVQOwnerArea* gone) {
    std::vector<CVQOwnerArea*> others;
    ForEachLive(gone->neighbours, [&](CVQNeighborArea* entry) { others.push_back(entry->area); });
    for (CVQOwnerArea* other : others) other->AddNeighbourLink(gone, -1000000);
    for (int id = 0; id < g_provinceCount; ++id)
        if (CVQOwnerArea* area = g_provinces[id].area; area && area != gone) area->AddNeighbourLink(gone, -1000000);
    for (int c = 0; c < kCountryCount; ++c)
        if (CVQCountry* country = g_countries[c])
            ForEachLive(country->landAreas, [&](CVQLandArea* area) {
                if (area != gone) area->AddNeighbourLink(gone, -1000000);
            });
}

}  // namespace

void CVQNeighborAreaList::FreeAll() {
    for (auto* node = GetHeadNode(); node; node = node->next) delete node->value;
    RemoveAll();
}

// ---- Areas

// The AI's hook (its king code): cancels every computer-run country's general of the area.
void CancelAIGenerals(CVQOwnerArea* area);

CVQOwnerArea::~CVQOwnerArea() {
    std::erase(g_convoyMarkedAreas, this);
    for (auto& list : convoys) list.RemoveAll();
    // The AI general of a vanished area has nothing left to command.
    if (general) CancelAIGenerals(this);
}

CVQLandArea::~CVQLandArea() {
    if (alliedArea) RemoveGroupArea(alliedArea, this);
}

void CVQOwnerArea::AddProvince(CProvince* province) {
    if (province && !provinces.Contains(province)) provinces.AddTail(province);
}

bool CVQOwnerArea::RemoveProvince(CProvince* province) {
    const bool removed = provinces.Remove(province);
    ChooseMainProvince();
    return removed;
}

CVQCountry* CVQOwnerArea::GetOwner() const {
    const CProvince* first = GetFirstProvince();
    return first ? first->GetController() : nullptr;
}

CProvince* CVQOwnerArea::GetFirstProvince() const {
    for (auto* node = provinces.GetHeadNode(); node; node = node->next)
        if (!node->removed) return node->value;
    return nullptr;
}

float CVQOwnerArea::GetTotalIndustry() const {
    float total = 0.0f;
    ForEachLive(provinces, [&](CProvince* p) { total += p->GetIndustryOutput(); });
    return total;
}

bool CVQOwnerArea::IsNeighbor(const CVQOwnerArea* area) const { return GetBorderCount(area) > 0; }

int CVQOwnerArea::GetBorderCount(const CVQOwnerArea* area) const {
    for (auto* node = neighbours.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value->area == area) return node->value->borderCount;
    return 0;
}

void CVQOwnerArea::AddNeighbourLink(CVQOwnerArea* area, int delta) {
    if (!area || area == this) return;
    for (auto* node = neighbours.GetHeadNode(); node; node = node->next) {
        if (node->removed || node->value->area != area) continue;
        node->value->borderCount += delta;
        if (node->value->borderCount <= 0) {
            delete node->value;
            neighbours.RemoveAt(node);
        }
        return;
    }
    if (delta >= 1) neighbours.AddTail(new CVQNeighborArea{area, delta});
}

void CVQOwnerArea::ComputeNeighbours() {
    neighbours.FreeAll();
    ForEachLive(provinces, [&](CProvince* p) {
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const CProvince* n = LeadingNeighbour(*p, i);
            if (n && n->area && n->area != this) AddNeighbourLink(n->area, 1);
        }
    });
}

bool CVQOwnerArea::HasNeighbourOwnedBy(const CVQCountry* country) const {
    for (auto* node = neighbours.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value->area->kind == kOwnerAreaLand && node->value->area->GetOwner() == country) return true;
    return false;
}

bool CVQOwnerArea::BordersEnemy() const {
    const CVQCountry* mine = GetOwner();
    if (!mine) return false;
    for (auto* node = neighbours.GetHeadNode(); node; node = node->next) {
        if (node->removed) continue;
        const CVQCountry* other = node->value->area->GetOwner();
        if (other && mine->GetRelation(other->GetIndex()).war) return true;
    }
    return false;
}

bool CVQOwnerArea::IsOwnersCapitalArea() const {
    const CVQCountry* owner = GetOwner();
    const CProvince* capital = owner ? GetProvince(owner->GetCapitalProvince()) : nullptr;
    return capital && capital->area == this;
}

bool CVQOwnerArea::IsLandlocked() const {
    for (auto* node = provinces.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value->IsCoastal()) continue;
        const CProvince& p = *node->value;
        for (int i = 0; i < p.GetNeighbourCount(); ++i) {
            const CProvince* n = LeadingNeighbour(p, i);
            if (n && n->IsSea() && n->GetAreaRecordIndex() != kAreaInlandWater) return false;
        }
    }
    return true;
}

void CVQOwnerArea::CollectBorderProvinces(CList<CProvince*>& list) const {
    ForEachLive(provinces, [&](CProvince* p) {
        if (!p->IsCoastal()) return;
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            CProvince* n = LeadingNeighbour(*p, i);
            if (n && n->IsSea() && !list.Contains(n)) list.AddTail(n);
        }
    });
}

void CVQOwnerArea::GrowFrom(CProvince* start) {
    // Depth first with an explicit stack, visiting in the order a recursion would.
    struct SFrame {
        CProvince* province;
        int next;
    };
    std::vector<SFrame> stack;
    NoteHoldingsChanged();
    AddProvince(start);
    start->area = this;
    stack.push_back({start, 0});
    while (!stack.empty()) {
        SFrame& top = stack.back();
        CProvince& p = *top.province;
        if (top.next >= p.GetNeighbourCount()) {
            stack.pop_back();
            continue;
        }
        CProvince* n = LeadingNeighbour(p, top.next++);
        if (!n || n->area || n->GetController() != p.GetController()) continue;
        const bool joins = (kind == kOwnerAreaSea && n->IsSeaInArea() && n->region == p.region) ||
                           (kind == kOwnerAreaLake && n->GetAreaRecordIndex() == kAreaInlandWater) ||
                           (kind == kOwnerAreaLand && n->IsLand());
        if (!joins) continue;
        AddProvince(n);
        n->area = this;
        stack.push_back({n, 0});
    }
    ChooseMainProvince();
}

void CVQOwnerArea::ChooseMainProvince() {
    const CProvince* first = GetFirstProvince();
    mainProvince = first ? first->provinceId : 0;
    int best = 0;
    ForEachLive(provinces, [&](CProvince* p) {
        int score = 1;
        if (p->HasPort()) {
            int extra = p->GetOwner() ? static_cast<int>(p->GetBuilding(kBuildingTypeAntiAir).currentSize) : 0;
            extra += p->points;
            if (const CVQCountry* controller = p->GetController()) {
                ForEachLive(controller->convoys, [&](CConvoy* convoy) {
                    if (convoy->m_start == p->provinceId) extra += 250;
                    if (convoy->m_end == p->provinceId) extra += 50;
                });
            }
            if (p->GetController() != p->GetOwner()) extra /= 2;
            score = 20000 + extra;
        }
        if (score > best) {
            best = score;
            mainProvince = p->provinceId;
        }
    });
}

// ---- Building and teardown

void BuildSeaAndLakeAreas() {
    for (int c = 0; c < kCountryCount; ++c) {
        CVQCountry* country = g_countries[c];
        if (!country) continue;
        for (int id : country->GetControlledProvinces()) {
            CProvince* p = GetProvince(id);
            if (!p || p->area || !p->IsLand()) continue;
            auto* area = new CVQLandArea;
            area->GrowFrom(p);
            country->AddLandArea(area);
        }
    }
    for (int id = 1; id < g_provinceCount; ++id) {
        CProvince& p = g_provinces[id];
        if (p.area) continue;
        if (p.IsSea()) {
            auto* area = new CVQSeaArea;
            g_seaAreas.AddTail(area);
            area->GrowFrom(&p);
        } else if (p.GetAreaRecordIndex() == kAreaInlandWater) {
            auto* area = new CVQLakeArea;
            g_lakeAreas.AddTail(area);
            area->GrowFrom(&p);
        }
    }
    ForEachLive(g_seaAreas, [](CVQOwnerArea* area) { area->ComputeNeighbours(); });
    ForEachLive(g_lakeAreas, [](CVQOwnerArea* area) { area->ComputeNeighbours(); });
    for (int c = 1; c < kCountryCount; ++c)
        if (CVQCountry* country = g_countries[c]) ForEachLive(country->landAreas, [](CVQLandArea* area) { area->ComputeNeighbours(); });
    BuildAlliedAreas();
}

void MarkAreaConvoy(CVQOwnerArea& area, int side, CConvoy* convoy) {
    if (side < 0 || side > 1) return;
    // An area with no marks is not on the record yet (or twice, which the clear does not mind).
    if (area.convoys[0].IsEmpty() && area.convoys[1].IsEmpty()) g_convoyMarkedAreas.push_back(&area);
    area.convoys[side].AddTail(convoy);
}

void RemoveAreaConvoyMarks(CConvoy* convoy) {
    for (CVQOwnerArea* area : g_convoyMarkedAreas)
        for (auto& list : area->convoys)
            if (list.Contains(convoy)) list.Remove(convoy);
}

void ClearAreaConvoyMarks() {
    for (CVQOwnerArea* area : g_convoyMarkedAreas) {
        area->convoys[0].RemoveAll();
        area->convoys[1].RemoveAll();
    }
    g_convoyMarkedAreas.clear();
}

void DestroyAllAreas() {
    ClearAlliedAreas();
    // The provinces' areas and the countries' listed ones, each once: a land area emptied by a
    // province handed over without the graph is named by its list only.
    std::vector<CVQOwnerArea*> areas;
    std::unordered_set<CVQOwnerArea*> seen;
    auto collect = [&](CVQOwnerArea* area) {
        if (area && seen.insert(area).second) areas.push_back(area);
    };
    for (int id = 1; id < g_provinceCount; ++id) collect(g_provinces[id].area);
    for (int c = 0; c < kCountryCount; ++c)
        if (CVQCountry* country = g_countries[c]) ForEachLive(country->landAreas, collect);
    NoteHoldingsChanged();
    for (int id = 1; id < g_provinceCount; ++id) g_provinces[id].area = nullptr;
    for (CVQOwnerArea* area : areas) {
        ForEachLive(area->provinces, [](CProvince* p) { p->area = nullptr; });
        area->provinces.RemoveAll();
        area->neighbours.FreeAll();
        DeleteArea(area);
    }
    for (int c = 0; c < kCountryCount; ++c)
        if (CVQCountry* country = g_countries[c]) country->landAreas.RemoveAll();
    g_seaAreas.RemoveAll();
    g_lakeAreas.RemoveAll();
}

namespace {

// Breadth first from the province over the provinces of `within` controlled by the country that
// have no area yet; each reached province is handed to `reach`. Land the country holds outside
// the area (handed over without the graph) is not taken in: its area would never list it.
template <class F>
void WalkUnassigned(CProvince* from, const CVQCountry* controller, const CProvince* leaving,
                    const CVQOwnerArea* within, F&& reach) {
    std::deque<CProvince*> open{from};
    reach(from);
    while (!open.empty()) {
        CProvince* p = open.front();
        open.pop_front();
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            CProvince* n = LeadingNeighbour(*p, i);
            if (!n || n == leaving || n->area || !n->IsLand() || n->GetController() != controller) continue;
            if (!within->provinces.Contains(n)) continue;
            reach(n);
            open.push_back(n);
        }
    }
}

// After a province left, the rest of the area may fall apart: the part connected to the first
// province stays, every other part becomes an area of its own.
void SplitArea(CVQLandArea* old, CVQCountry* controller, const CProvince* leaving) {
    NoteHoldingsChanged();
    ForEachLive(old->provinces, [](CProvince* p) { p->area = nullptr; });
    CProvince* first = old->GetFirstProvince();
    if (!first) return;
    WalkUnassigned(first, controller, leaving, old, [&](CProvince* p) { p->area = old; });
    for (;;) {
        CProvince* orphan = nullptr;
        for (auto* node = old->provinces.GetHeadNode(); node && !orphan; node = node->next)
            if (!node->removed && !node->value->area) orphan = node->value;
        if (!orphan) break;
        auto* made = new CVQLandArea;
        WalkUnassigned(orphan, controller, leaving, old, [&](CProvince* p) {
            old->provinces.Remove(p);
            made->AddProvince(p);
            p->area = made;
        });
        ForEachLive(made->provinces, [&](CProvince* p) {
            for (int i = 0; i < p->GetNeighbourCount(); ++i) {
                const CProvince* n = LeadingNeighbour(*p, i);
                if (!n || !n->area || n->area == made) continue;
                n->area->AddNeighbourLink(made, 1);
                made->AddNeighbourLink(n->area, 1);
                n->area->AddNeighbourLink(old, -1);
                old->AddNeighbourLink(n->area, -1);
            }
        });
        made->ChooseMainProvince();
        if (controller) controller->AddLandArea(made);
    }
}

// Moves every province and border of `from` into `into`; `from` is left empty.
void MergeArea(CVQLandArea* into, CVQLandArea* from) {
    ForEachLive(from->provinces, [&](CProvince* p) {
        into->AddProvince(p);
        p->area = into;
    });
    from->provinces.RemoveAll();
    std::vector<std::pair<CVQOwnerArea*, int>> entries;
    ForEachLive(from->neighbours, [&](CVQNeighborArea* entry) { entries.emplace_back(entry->area, entry->borderCount); });
    for (auto [area, count] : entries) {
        if (area == into) continue;
        into->AddNeighbourLink(area, count);
        const int back = area->GetBorderCount(from);
        area->AddNeighbourLink(into, back);
        area->AddNeighbourLink(from, -back);
    }
    into->AddNeighbourLink(from, -into->GetBorderCount(from));
    from->neighbours.FreeAll();
    from->ChooseMainProvince();
}

// Gives the list's nodes the values in the order given (the same values): the nodes stay, so a
// walk over the list meanwhile never meets a freed one.
template <class T>
void PutInOrder(CList<T>& list, const std::vector<T>& order) {
    auto value = order.begin();
    for (auto* node = list.GetHeadNode(); node && value != order.end(); node = node->next)
        if (!node->removed) node->value = *value++;
}

// Puts the country's land areas in the order a fresh build of the graph gives them (a loaded
// game builds it afresh): areas by the first of their provinces in the country's list, each
// area's provinces in the walk's order from there. Provinces and areas joined, split and merged
// one at a time come in another order, and the walks and sums over them would part from a load.
void OrderLandAreasAsBuilt(CVQCountry* country) {
    if (!country || country->landAreas.IsLocked()) return;
    std::vector<CVQLandArea*> ordered;
    std::unordered_set<const CProvince*> placed;
    for (const int id : country->GetControlledProvinces()) {
        CProvince* start = GetProvince(id);
        CVQLandArea* area = start && start->IsLand() && start->area ? start->area->AsLandArea() : nullptr;
        if (!area || placed.count(start) || area->provinces.IsLocked() || !country->landAreas.Contains(area)) continue;
        std::unordered_set<const CProvince*> members;
        ForEachLive(area->provinces, [&](CProvince* p) { members.insert(p); });
        if (!members.count(start)) continue;
        // Depth first, as GrowFrom walks.
        std::vector<CProvince*> walk{start};
        std::vector<std::pair<CProvince*, int>> stack{{start, 0}};
        placed.insert(start);
        while (!stack.empty()) {
            auto& [p, next] = stack.back();
            if (next >= p->GetNeighbourCount()) {
                stack.pop_back();
                continue;
            }
            CProvince* n = LeadingNeighbour(*p, next++);
            if (!n || !members.count(n) || !placed.insert(n).second) continue;
            walk.push_back(n);
            stack.emplace_back(n, 0);
        }
        // What the walk does not reach (land joined without the graph) keeps its place after.
        ForEachLive(area->provinces, [&](CProvince* p) {
            if (placed.insert(p).second) walk.push_back(p);
        });
        PutInOrder(area->provinces, walk);
        area->ChooseMainProvince();
        ordered.push_back(area);
    }
    const std::unordered_set<const CVQLandArea*> first(ordered.begin(), ordered.end());
    ForEachLive(country->landAreas, [&](CVQLandArea* area) {
        if (!first.count(area)) ordered.push_back(area);
    });
    PutInOrder(country->landAreas, ordered);
}

// Which provinces list each province among their leading neighbours, as offsets into one array:
// the map need not list a pair both ways (the leading records stop at the first inland water).
// Made again when the land's shape or the province array changes.
struct SListedBy {
    uint64_t shape = 0;
    int generation = -1;
    int count = -1;
    std::vector<int> starts;  // count + 1 offsets into ids
    std::vector<int> ids;
};
SListedBy s_listedBy;

const SListedBy& ListedBy() {
    SListedBy& index = s_listedBy;
    const int count = g_provinceCount;
    if (index.shape == GetLandShapeEpoch() && index.generation == GetProvinceArrayGeneration() && index.count == count)
        return index;
    index.shape = GetLandShapeEpoch();
    index.generation = GetProvinceArrayGeneration();
    index.count = count;
    index.starts.assign(static_cast<size_t>(count) + 1, 0);
    const auto forEachLink = [&](auto&& visit) {
        for (int id = 0; id < count; ++id)
            for (int i = 0; i < g_provinces[id].GetNeighbourCount(); ++i)
                if (const int n = g_provinces[id].GetNeighbourId(i); n >= 0 && n < count) visit(id, n);
    };
    forEachLink([&](int, int n) { ++index.starts[static_cast<size_t>(n) + 1]; });
    for (size_t k = 1; k < index.starts.size(); ++k) index.starts[k] += index.starts[k - 1];
    index.ids.resize(static_cast<size_t>(index.starts.back()));
    std::vector<int> next(index.starts.begin(), index.starts.end() - 1);
    forEachLink([&](int id, int n) { index.ids[static_cast<size_t>(next[static_cast<size_t>(n)]++)] = id; });
    return index;
}

// Lists the borders as a fresh build lists them (from each area's provinces in their order) for
// every area whose list a change of hands can have altered: the areas whose provinces changed
// (`touched`, with every land area of the two countries, which their reordering may touch) and
// every area holding a province that lists one of theirs, or the province that changed hands,
// as a neighbour. No other area has a province beside one whose area changed.
void ListNeighboursAsBuilt(std::vector<CVQOwnerArea*>& touched, const CProvince* changed, const CVQCountry* oldController,
                           const CVQCountry* newController) {
    for (const CVQCountry* country : {oldController, newController})
        if (country) ForEachLive(country->landAreas, [&](CVQLandArea* area) { touched.push_back(area); });
    const SListedBy& listedBy = ListedBy();
    std::vector<CVQOwnerArea*> relist = touched;
    const auto beside = [&](const CProvince* p) {
        const int id = p->GetIndex();
        if (id < 0 || id >= listedBy.count) return;
        for (int k = listedBy.starts[static_cast<size_t>(id)]; k < listedBy.starts[static_cast<size_t>(id) + 1]; ++k)
            if (CVQOwnerArea* area = g_provinces[listedBy.ids[static_cast<size_t>(k)]].area) relist.push_back(area);
    };
    beside(changed);
    for (CVQOwnerArea* area : touched) ForEachLive(area->provinces, beside);
    std::sort(relist.begin(), relist.end());
    relist.erase(std::unique(relist.begin(), relist.end()), relist.end());
    for (CVQOwnerArea* area : relist)
        if (!area->neighbours.IsLocked()) area->ComputeNeighbours();
}

}  // namespace

void UpdateAreasOnControllerChange(CProvince* p, CVQCountry* newController, CVQCountry* oldController) {
    if (!p || !p->IsLand()) return;
    CVQLandArea* old = oldController && p->area ? p->area->AsLandArea() : nullptr;
    if (newController == oldController && old) return;
    // The areas whose provinces change here; each is alive when the borders are listed again.
    std::vector<CVQOwnerArea*> touched;
    if (old) {
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const CProvince* n = LeadingNeighbour(*p, i);
            if (!n || !n->area || n->area == old) continue;
            n->area->AddNeighbourLink(old, -1);
            old->AddNeighbourLink(n->area, -1);
        }
        old->RemoveProvince(p);
        p->area = nullptr;
        if (old->IsEmpty()) {
            ForgetArea(old);
            UnlistLandArea(old, oldController);
            DeleteArea(old);
        } else {
            touched.push_back(old);
            if (old->GetProvinceCount() > 1) {
                SplitArea(old, oldController, p);
                old->ChooseMainProvince();
            }
        }
    } else if (p->area) {
        // A province whose area is no land area (it had no controller before): leave it cleanly.
        touched.push_back(p->area);
        p->area->RemoveProvince(p);
        p->area = nullptr;
    }
    CVQLandArea* target = nullptr;
    if (newController) {
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            CProvince* n = LeadingNeighbour(*p, i);
            if (!n || n->GetController() != newController || !n->area) continue;
            CVQLandArea* offered = n->area->AsLandArea();
            if (!offered || offered == target) continue;
            if (!target) {
                target = offered;
                continue;
            }
            CVQLandArea* keep = offered->GetProvinceCount() > target->GetProvinceCount() ? offered : target;
            CVQLandArea* merged = keep == offered ? target : offered;
            MergeArea(keep, merged);
            std::erase(touched, merged);
            UnlistLandArea(merged, newController);
            DeleteArea(merged);
            target = keep;
        }
        if (!target) target = new CVQLandArea;
        target->AddProvince(p);
        target->ChooseMainProvince();
    }
    p->area = target;
    if (target) {
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const CProvince* n = LeadingNeighbour(*p, i);
            if (!n || !n->area || n->area == target) continue;
            n->area->AddNeighbourLink(target, 1);
            target->AddNeighbourLink(n->area, 1);
        }
        if (target->GetProvinceCount() == 1) newController->AddLandArea(target);
        target->ChooseMainProvince();
    }
    if (oldController != newController) OrderLandAreasAsBuilt(oldController);
    OrderLandAreasAsBuilt(newController);
    if (target) touched.push_back(target);
    ListNeighboursAsBuilt(touched, p, oldController, newController);
    RebuildAreas();
}

// ---- Allied groups

CAlliedArea::~CAlliedArea() {
    ForEachLive(*this, [this](CVQLandArea* area) {
        if (area->alliedArea == this) area->alliedArea = nullptr;
    });
    for (int c = 0; c < kCountryCount; ++c)
        if (CVQCountry* country = g_countries[c]) country->alliedAreas.Remove(this);
    RemoveAll();
}

int CAlliedArea::SumAreaSizes() const {
    int sum = 0;
    ForEachLive(*this, [&](CVQLandArea* area) { sum += area->GetProvinceCount(); });
    return sum;
}

void CAlliedArea::CollectGroupProvinces(CList<CProvince*>& list) const {
    list.RemoveAll();
    ForEachLive(*this, [&](CVQLandArea* area) { ForEachLive(area->provinces, [&](CProvince* p) { list.AddTail(p); }); });
}

bool CAlliedArea::AnyAreaBordersEnemy() const {
    bool any = false;
    ForEachLive(*this, [&](CVQLandArea* area) { any = any || area->BordersEnemy(); });
    return any;
}

bool CAlliedArea::HasAreaControlledBy(const CVQCountry* country) const {
    bool any = false;
    ForEachLive(*this, [&](CVQLandArea* area) { any = any || area->GetOwner() == country; });
    return any;
}

int CAlliedArea::ChooseAreaByValue(const CVQCountry* country) const {
    int best = 0;
    int answer = country ? country->GetIndex() : 0;
    ForEachLive(*this, [&](CVQLandArea* area) {
        const CVQCountry* controller = area->GetOwner();
        if (area->IsEmpty() || !controller || controller->HasOverlord()) return;
        for (bool held : controller->control)
            if (held) return;
        if (country && country->IsAtWarWith(controller->GetIndex())) return;
        int score = area->GetProvinceCount();
        if (area->IsOwnersCapitalArea()) score += 5;
        if (area->BordersEnemy()) score += 7;
        if (CVQCountry::IsInFixedNationSet(controller->GetIndex())) score += 5;
        if (score < best) return;
        if (score == best && controller->GetIndex() <= answer) return;
        best = score;
        answer = controller->GetIndex();
    });
    return answer;
}

void RemoveGroupArea(CAlliedArea* group, CVQLandArea* area) {
    if (!group || !area) return;
    group->Remove(area);
    if (area->alliedArea == group) area->alliedArea = nullptr;
    if (group->IsEmpty()) delete group;
}

void BuildAlliedAreas() {
    for (int c = 0; c < kCountryCount; ++c) {
        CVQCountry* country = g_countries[c];
        if (!country) continue;
        ForEachLive(country->landAreas, [&](CVQLandArea* seed) {
            if (seed->alliedArea) return;
            auto* group = new CAlliedArea;
            const CVQCountry* leader = seed->GetOwner();
            // Depth first in the order a recursion would take.
            std::vector<std::pair<CVQLandArea*, CList<CVQNeighborArea*>::Node*>> stack;
            auto join = [&](CVQLandArea* area) {
                area->alliedArea = group;
                if (CVQCountry* owner = area->GetOwner(); owner && !owner->alliedAreas.Contains(group)) owner->AddAlliedArea(group);
                group->AddTail(area);
                stack.emplace_back(area, area->neighbours.GetHeadNode());
            };
            join(seed);
            while (!stack.empty()) {
                auto& [area, node] = stack.back();
                if (!node) {
                    stack.pop_back();
                    continue;
                }
                CVQNeighborArea* entry = node->value;
                const bool live = !node->removed;
                node = node->next;
                CVQLandArea* next = live ? entry->area->AsLandArea() : nullptr;
                if (!next || next->alliedArea) continue;
                const CVQCountry* owner = next->GetOwner();
                if (owner && leader && (owner == leader || leader->IsAlliedWith(owner->GetIndex()))) join(next);
            }
        });
    }
}

void ClearAlliedAreas() {
    for (int c = 0; c < kCountryCount; ++c) {
        CVQCountry* country = g_countries[c];
        if (!country) continue;
        std::vector<CAlliedArea*> groups;
        ForEachLive(country->landAreas, [&](CVQLandArea* area) {
            if (area->alliedArea && std::find(groups.begin(), groups.end(), area->alliedArea) == groups.end())
                groups.push_back(area->alliedArea);
        });
        for (CAlliedArea* group : groups) delete group;
        country->alliedAreas.RemoveAll();
    }
}

void RebuildAreas() {
    ClearAlliedAreas();
    BuildAlliedAreas();
}

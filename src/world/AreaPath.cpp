/*
 * Searches the area graph for the cheapest chain of land areas between two areas. A callback
 * prices each step, and a negative price closes an area. The search first offers the start's
 * neighbours to the open heap, then keeps taking out the cheapest node and offering its
 * neighbours, until the goal comes out or the heap is empty.
 */
#include "world/AreaPath.h"

#include "core/DynamicHeap.h"
#include "country/Country.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <memory>
#include <vector>

namespace {

struct CNode {
    CVQOwnerArea* area = nullptr;
    float cost = 0.0f;
    CNode* parent = nullptr;
};

}  // namespace

template <>
struct CHeapKey<CNode> {
    static float Get(const CNode& node) { return node.cost; }
};

float CAccessAreaCostCallback::GetCost(CVQOwnerArea* area) {
    const CProvince* first = area ? area->GetFirstProvince() : nullptr;
    return first && m_country && m_country->CanUseProvince(first) ? 1.0f : -1.0f;
}

float CMilAccessAreaCostCallback::GetCost(CVQOwnerArea* area) {
    const CProvince* first = area ? area->GetFirstProvince() : nullptr;
    if (!first || !first->GetOwner() || !m_country) return -1.0f;
    if (m_country->CanUseProvince(first)) return 1.0f;
    if (first->GetOwner() == m_country) return 0.0f;
    return -1.0f;
}

bool FindAreaPath(CVQOwnerArea* start, CVQOwnerArea* goal, CAreaCostCallback& callback,
                  CList<CVQOwnerArea*>& path) {
    if (!start) return false;
    CList<CVQOwnerArea*> visited;
    visited.AddTail(start);
    if (start == goal) return true;
    // The heap and the parent links hold raw pointers to nodes, so each node is allocated on its
    // own and stays put while this vector grows.
    std::vector<std::unique_ptr<CNode>> nodes;
    CDynamicHeap<CNode> open;
    auto push = [&](CVQOwnerArea* area, float cost, CNode* parent) {
        nodes.push_back(std::make_unique<CNode>(CNode{area, cost, parent}));
        open.Push(nodes.back().get());
    };
    for (auto* entry = start->neighbours.GetHeadNode(); entry; entry = entry->next) {
        if (entry->removed || !entry->value->area || entry->value->area->kind != kOwnerAreaLand) continue;
        const float c = callback.GetCost(entry->value->area);
        if (c >= 0.0f) push(entry->value->area, c, nullptr);
    }
    while (CNode* n = open.Pop()) {
        // An area counts as visited when it leaves the heap, not when it enters, so a cheaper way
        // found later can still win.
        visited.AddTail(n->area);
        if (n->area == goal) {
            // The first step has a null parent, so the start stays out.
            for (const CNode* step = n; step; step = step->parent) path.AddHead(step->area);
            return true;
        }
        for (auto* entry = n->area->neighbours.GetHeadNode(); entry; entry = entry->next) {
            CVQOwnerArea* next = entry->removed ? nullptr : entry->value->area;
            if (!next || next->kind != kOwnerAreaLand || visited.Contains(next)) continue;
            // The goal is free here and the callback is not asked about it.
            const float c = next == goal ? 0.0f : callback.GetCost(next);
            if (c >= 0.0f) push(next, n->cost + c, n);
        }
    }
    return false;
}

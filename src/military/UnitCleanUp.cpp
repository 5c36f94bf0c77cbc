// After the player has moved divisions between units, the units left without divisions are
// merged into the largest unit of their kind and country in the same place, or disbanded.
#include "country/Country.h"
#include "military/Unit.h"
#include "world/Province.h"

namespace {

// The unit of the same country and kind in the empty unit's containing list with the most
// divisions (the first among equals); another country's unit never takes it over.
CVQUnit* LargestOfKind(const CVQUnit& empty) {
    const CVQUnitList* list = empty.GetContainingList();
    if (!list) return nullptr;
    CVQUnit* best = nullptr;
    for (auto* node = list->GetHeadNode(); node; node = node->next) {
        CVQUnit* other = node->value;
        if (node->removed || !other || other == &empty || other->m_deleted || other->m_divisions.empty()) continue;
        if (other->m_kind != empty.m_kind || other->m_owner != empty.m_owner) continue;
        if (!best || other->m_divisions.size() > best->m_divisions.size()) best = other;
    }
    return best;
}

}  // namespace

bool MergeUnitsIntoLargest(CVQCountry* country, int province) {
    if (!country) return false;
    CList<CVQUnit*>& units = country->GetUnitList();
    if (units.IsLocked()) return false;  // a walk is under way already
    units.Lock();
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->value;
        if (node->removed || !unit || unit->GetLocation() != province || !unit->m_divisions.empty() || unit->m_deleted)
            continue;
        if (CVQUnit* keep = LargestOfKind(*unit)) {
            // A plain list: the merge may delete the emptied unit at once, and nothing may touch
            // it afterwards.
            CList<CVQUnit*> pair;
            pair.AddTail(keep);
            pair.AddTail(unit);
            country->RequestMergeUnits(pair);
        } else {
            country->PostDisbandUnit(unit);
        }
    }
    units.Unlock();
    return true;
}

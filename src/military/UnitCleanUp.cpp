// After the player has moved divisions between units, the units left without divisions are
// merged into the largest unit of their kind in the same place, or disbanded.
#include "country/Country.h"
#include "military/Unit.h"
#include "world/Province.h"

namespace {

bool SameKind(const CVQUnit& empty, const CVQUnit& other) {
    const bool knownKind = empty.m_kind == kUnitAir || empty.m_kind == kUnitLand || empty.m_kind == kUnitNaval;
    return !knownKind || empty.m_kind == other.m_kind;
}

CVQUnit* LargestOfKind(const CVQUnit& empty) {
    const CProvince* province = GetProvince(empty.GetLocation());
    if (!province) return nullptr;
    CVQUnit* best = nullptr;
    for (auto* node = province->GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* other = node->value;
        if (node->removed || !other || other == &empty || other->m_divisions.empty() || !SameKind(empty, *other)) continue;
        if (!best || other->m_divisions.size() > best->m_divisions.size()) best = other;
    }
    return best;
}

}  // namespace

void CleanUpEmptyUnits(CVQCountry* country, int province) {
    if (!country) return;
    CList<CVQUnit*>& units = country->GetUnitList();
    if (units.IsLocked()) return;  // a walk is under way already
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
}

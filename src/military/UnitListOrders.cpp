// A group's orders as the player gives them: one mission per unit that is not retreating, and the
// questions the move check asks of a group (where it stands, whether ships or planes can take it).
#include "core/GameDate.h"
#include "military/Unit.h"
#include "military/UnitList.h"

#include <utility>
#include <vector>

namespace {

CVQUnit* LiveOrderUnit(const CList<CVQUnit*>::Node* node) { return node->removed ? nullptr : node->value; }

}  // namespace

void CVQUnitList::SetMission(int type, int target, const CGameDate& start, const CGameDate& end, bool replace) const {
    // The units are named first: a mission event may move a unit out of this list.
    std::vector<CVQID> units;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (const CVQUnit* unit = LiveOrderUnit(node); unit && !unit->m_retreating) units.push_back(unit->GetID());
    for (const CVQID& id : units)
        if (CVQUnit* unit = CVQUnit::Find(id))
            unit->GetMission().SendSetMission(*unit, type, target, 0, 0.0f, true, true, replace, start, end);
}

int CVQUnitList::GetCommonProvince() const {
    int common = 0;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = LiveOrderUnit(node);
        if (!unit) continue;
        if (common != 0 && unit->GetLocation() != common) return 0;
        common = unit->GetLocation();
    }
    return common;
}

bool CVQUnitList::HasTransportForArmies(const CVQUnitList& armies) const {
    // Free room per fleet, in list order, so that every machine answers alike.
    std::vector<std::pair<const CVQUnit*, int>> room;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = LiveOrderUnit(node);
        if (unit && unit->IsFleet() && !unit->IsInCombat())
            room.emplace_back(unit, static_cast<const CVQNavalUnit*>(unit)->GetFreeTransportCapacity());
    }
    for (auto* node = armies.GetHeadNode(); node; node = node->next) {
        const CVQUnit* army = LiveOrderUnit(node);
        if (!army || !army->IsArmy()) continue;
        bool carried = false;
        for (auto& [fleet, free] : room) {
            if (fleet->m_owner != army->m_owner || free < army->GetDivisionCount()) continue;
            free -= army->GetDivisionCount();
            carried = true;
            break;
        }
        if (!carried) return false;
    }
    return true;
}

bool CVQUnitList::HasAirTransportFor(const CVQUnit& unit) const {
    for (auto* node = GetHeadNode(); node; node = node->next) {
        const CVQUnit* air = LiveOrderUnit(node);
        if (air && air->IsAir() && air->IsAtBaseAndIdle() &&
            static_cast<const CVQAirUnit*>(air)->GetFreeTransportCapacity() >= unit.GetDivisionCount())
            return true;
    }
    return false;
}

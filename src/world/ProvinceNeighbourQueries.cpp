// The province's questions about its neighbours and the units and combats standing in it, and
// placing a unit in its lists. The neighbour questions walk the leading records only.
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "world/Port.h"
#include "world/Province.h"

namespace {

// HasActiveCombat passes over this combat type, so a province whose only fight is a bombardment
// does not count as in combat.
constexpr int kCombatArtilleryBombardment = 9;
// An enemy neighbour lacks infrastructure while its size is at or below this; only a larger size
// settles the question against it.
constexpr float kLackingInfrastructure = 0.1f;

// True for a leading record naming the province whose kind passes the test.
template <typename KindTest>
bool HasRecordTo(const CProvince& province, int id, KindTest test) {
    // The search goes on past a record with the right id whose kind fails the test. An impassable
    // record followed by a river record to the same province therefore still answers true for a
    // passable border.
    for (int i = 0; i < province.GetNeighbourCount(); ++i) {
        const SNeighbour& record = province.GetNeighbour(i);
        if (record.id == id && test(record.kind)) return true;
    }
    return false;
}

// Calls the visitor with every passable leading neighbour that exists.
template <typename Visitor>
bool AnyPassableNeighbour(const CProvince& province, Visitor visit) {
    // The walk ends at the first neighbour for which the visitor returns true, so a visitor suits
    // yes-or-no questions and must not be used to count.
    for (int i = 0; i < province.GetNeighbourCount(); ++i) {
        const SNeighbour& record = province.GetNeighbour(i);
        if (record.kind == kAdjacencyImpassable) continue;
        const CProvince* next = GetProvince(record.id);
        if (next && visit(*next)) return true;
    }
    return false;
}

// A unit of a country a human plays, here or on another machine, or one such a country commands,
// goes first. The list's order is game state every machine reads, so it may not depend on which
// machine's player is local.
bool WantsHead(const CVQUnit& unit) {
    // kNoController is ruled out before the lookup, so only a real country index is asked about.
    return IsPlayedByHuman(unit.m_owner) ||
           (unit.m_controller != CVQUnit::kNoController && IsPlayedByHuman(unit.m_controller));
}

// Nodes marked removed can still be linked in the list, so the walk steps over them. Retreating
// units are no enemies here, whoever owns them.
bool HasEnemyOf(const CVQUnitList& units, int country, bool landOnly) {
    const CVQCountry* mine = GetCountry(country);
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_retreating || (landOnly && unit->m_kind != kUnitLand)) continue;
        const CVQCountry* other = GetCountry(unit->m_owner);
        if (other && other->IsAtWarWith(country)) return true;
        // When the owner's index leads to no country, the war is looked up from the asking
        // country's side instead.
        if (!other && mine && mine->IsAtWarWith(unit->m_owner)) return true;
    }
    return false;
}

}  // namespace

// Puts a unit into exactly one list: the port's fleets for a naval unit where there is a port,
// otherwise the province's own. Null, deleted or already listed units and province 0 are ignored,
// so a repeated call does no harm.
void CProvince::AddUnit(CVQUnit* unit) {
    if (!unit || unit->m_deleted || provinceId == 0 || unitList->Contains(unit)) return;
    CVQUnitList* list = unitList.get();
    if (port && unit->m_kind == kUnitNaval) {
        list = &port->fleets;
        if (list->Contains(unit)) return;
    }
    // Must be read before the unit goes in, since afterwards the list is no longer empty. It stays
    // false for the province's own list, and so also guards the use of port below.
    const bool firstFleet = list != unitList.get() && list->IsEmpty();
    if (WantsHead(*unit))
        list->AddHead(unit);
    else
        list->AddTail(unit);
    if (firstFleet) {
        port->RefreshFrame();
        port->redrawRequest = 1;
    }
}

bool CProvince::HasPassableBorderWith(int id) const {
    return HasRecordTo(*this, id, [](int kind) { return kind != kAdjacencyImpassable; });
}

bool CProvince::HasRiverOrSeaCrossingTo(int id) const {
    return HasRecordTo(*this, id, [](int kind) { return kind == kAdjacencyRiver || kind == kAdjacencySeaCrossing; });
}

// Record kinds are not looked at, so a land neighbour behind an impassable border also rules out
// an island. A land province with no neighbours at all counts as one.
bool CProvince::IsIsland() const {
    if (IsWater()) return false;
    for (int i = 0; i < neighbourCount; ++i) {
        const CProvince* next = GetProvince(neighbours[i].id);
        if (next && next->IsLand()) return false;
    }
    return true;
}

// A neighbour without an owner does not count, even if the country controls it.
bool CProvince::IsAdjacentToController(const CVQCountry* country) const {
    return country && AnyPassableNeighbour(*this, [country](const CProvince& next) {
               return next.GetOwner() && next.GetController() == country;
           });
}

bool CProvince::IsAdjacentToOwnerOrController(const CVQCountry* country) const {
    return country && AnyPassableNeighbour(*this, [country](const CProvince& next) {
               return next.GetOwner() && (next.GetOwner() == country || next.GetController() == country);
           });
}

bool CProvince::IsAdjacentToOwnedAndControlled(const CVQCountry* country) const {
    return country && AnyPassableNeighbour(*this, [country](const CProvince& next) {
               return next.GetOwner() == country && next.GetController() == country;
           });
}

int CProvince::CountNeighbourUnitsOf(const CVQCountry* country) const {
    if (!country) return 0;
    int count = 0;
    for (int i = 0; i < neighbourCount; ++i) {
        const CProvince* next = GetProvince(neighbours[i].id);
        if (next && next->IsLand()) count += next->GetUnitList().CountEnemyDivisions(country);
    }
    return count;
}

// With withUnits set, the neighbour's own list must hold something; whose units they are is not
// checked. Fleets in its port are in another list and do not count.
bool CProvince::HasHostileNeighbour(bool withUnits) const {
    if (!controller) return false;
    const CVQCountry* mine = controller;
    return AnyPassableNeighbour(*this, [mine, withUnits](const CProvince& next) {
        if (!next.IsLand() || !next.GetController()) return false;
        if (!next.GetController()->IsAtWarWith(mine->GetIndex())) return false;
        return !withUnits || !next.GetUnitList().IsEmpty();
    });
}

// True only if there is at least one enemy neighbour and none has infrastructure above the limit.
// Enemy sizes of 0 and 0.05 give true; a third enemy at 0.2 turns it to false, and so does having
// no enemy neighbour.
bool CProvince::EnemyNeighboursLackInfrastructure(const CVQCountry* country) const {
    if (!country) return false;
    bool anyEnemy = false;
    for (int i = 0; i < neighbourCount; ++i) {
        const CProvince* next = GetProvince(neighbours[i].id);
        const CVQCountry* holder = next ? next->GetController() : nullptr;
        // IsAtWarWith already counts the rebels as at war with everyone.
        if (!holder || !holder->IsAtWarWith(country->GetIndex())) continue;
        anyEnemy = true;
        if (next->GetBuilding(kBuildingTypeInfrastructure).size > kLackingInfrastructure) return false;
    }
    return anyEnemy;
}

// Reads the province's own list only. AddUnit puts naval units into the port's fleets where there
// is a port, so an enemy fleet lying in port is not found here.
bool CProvince::HasEnemyUnit(int country) const {
    return HasEnemyOf(*unitList, country, false);
}

bool CProvince::HasEnemyLandUnit(int country) const {
    return HasEnemyOf(*unitList, country, true);
}

bool CProvince::HasActiveCombat() const {
    if (!combatList) return false;
    for (auto* node = combatList->GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetType() != kCombatArtilleryBombardment) return true;
    return false;
}

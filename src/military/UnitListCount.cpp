// Counts over the units standing in one place.
#include "country/Country.h"
#include "military/Unit.h"
#include "military/UnitList.h"

int CVQUnitList::CountArmyDivisions() const {
    // Nodes flagged as removed can still be linked in the list, so each walk in these counts tests
    // the flag before it uses the value.
    int count = 0;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->AsLand()) count += node->value->GetDivisionCount();
    return count;
}

// Sums the divisions of enemy units of every kind, but only where an army stands. The army may
// belong to anyone, even to the country itself: two enemy air units of 3 divisions each give 0
// alone and 6 beside a friendly army.
int CVQUnitList::CountEnemyDivisions(const CVQCountry* country) const {
    if (!country) return 0;
    bool hasArmy = false;
    int count = 0;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit) continue;
        hasArmy = hasArmy || unit->m_kind == kUnitLand;
        if (country->IsAtWarWith(unit->m_owner)) count += unit->GetDivisionCount();
    }
    // Decided after the walk, because the army may come behind the enemy units in the list.
    return hasArmy ? count : 0;
}

bool CVQUnitList::HasSeniorHQ(int country) const {
    for (auto* node = GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (unit && unit->m_owner == country && unit->HasCommandingHQ()) return true;
    }
    return false;
}

int CVQUnitList::CountAirDivisions() const {
    int count = 0;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_kind == kUnitAir) count += node->value->GetDivisionCount();
    return count;
}

int CVQUnitList::CountDivisions() const {
    int count = 0;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) count += node->value->GetDivisionCount();
    return count;
}

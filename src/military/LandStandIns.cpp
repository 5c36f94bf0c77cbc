// The least form of a unit-list count the armies need for their stack figures.
#include "military/Unit.h"
#include "military/UnitList.h"

int CVQUnitList::CountArmyDivisions() const {
    int count = 0;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->AsLand()) count += node->value->AsLand()->GetDivisionCount();
    return count;
}

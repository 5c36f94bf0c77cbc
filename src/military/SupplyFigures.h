// The owner's supply figures that the division and unit supply rules read.
#pragma once

#include "country/Country.h"
#include "world/Province.h"

// The owner's supply efficiency in the province, in percent; a unit without owner or province
// counts as fully supplied.
inline float ProvinceSupplyPercent(const CVQCountry* owner, const CProvince* province) {
    return owner && province ? owner->GetSupplyEfficiency(province->GetIndex()) : 100.0f;
}

// The owner's transport capacity over the capacity in use today, at most 1.
inline float DailySupplyRatio(const CVQCountry* owner) { return owner ? owner->GetTransportCapacityRatio(0) : 1.0f; }

class CDivision;
class CVQUnit;

// What the resupply of a unit's divisions reads of the unit, its province and its owner. It is
// the same for every division: resupplying one draws on stocks and needs, none of which these
// figures read, so the unit works them out once an hour.
struct SUnitResupply {
    int source = -1;  // the supply source province; none when not above 0
    float dailyRatio = 1.0f;
    // For the land divisions' efficiency: whether the unit reached for them, then its parts (the
    // HQ's reach only where its bonus adds something).
    bool landParts = false;
    bool inHQRange = false;
    float hqBonus = 0.0f;
    float provincePercent = 100.0f;

    // The division's supply efficiency with the HQ, as CDivision::GetSupplyEfficiency(true).
    float EfficiencyOf(const CDivision& division) const;
};

SUnitResupply UnitResupplyFigures(const CVQUnit& unit);

// While held, a unit's headquarters reach is looked up once: its hourly upkeep and pooling ask
// it for every division, and neither moves a unit or changes a headquarters.
class CHeldHQRange {
public:
    explicit CHeldHQRange(const CVQUnit& unit);
    ~CHeldHQRange();
    CHeldHQRange(const CHeldHQRange&) = delete;
    CHeldHQRange& operator=(const CHeldHQRange&) = delete;

private:
    const CVQUnit* m_previousUnit;
    int m_previousAnswer;
};

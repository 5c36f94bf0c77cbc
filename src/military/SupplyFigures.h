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

class CVQUnit;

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

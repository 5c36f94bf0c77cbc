// The countries' supply figures that the division and unit supply rules read. The countries do
// not keep their per-province supply map or their daily supply figures yet, so every province
// counts as fully supplied and every owner as meeting its need; the country rules replace these.
#pragma once

class CProvince;
class CVQCountry;

// The owner's supply efficiency in the province, in percent.
inline float ProvinceSupplyPercent(const CVQCountry*, const CProvince*) { return 100.0f; }

// The owner's supplies available over supplies needed today, at most 1.
inline float DailySupplyRatio(const CVQCountry*) { return 1.0f; }

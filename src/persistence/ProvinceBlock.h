// Which provinces a saved game writes as "province" objects.
#pragma once

#include <vector>

class CProvince;
class CVQCountry;

// An enterable province with an area that differs from its table row (or every such province in
// a fantasy scenario).
bool IsProvinceWritten(const CProvince& province);

// A province's resistance stands from its last day turn, its supply source from the last change
// of hands or weekly search; a saved game holds each where it differs from what the load's start
// works out, and the start puts them back after its own count, once.
void PutBackSavedProvinceFigures();
void ForgetSavedProvinceFigures();

// A load places the units of a province in the order it reads them (the countries as written,
// each its units in its list), play in the order they arrived. While one of these lives, a
// province written lists its units where the two differ, and the load puts that order back with
// the figures above.
class CUnitReadingOrder {
public:
    explicit CUnitReadingOrder(const std::vector<CVQCountry*>& countriesAsWritten);
    ~CUnitReadingOrder();
    CUnitReadingOrder(const CUnitReadingOrder&) = delete;
    CUnitReadingOrder& operator=(const CUnitReadingOrder&) = delete;
};

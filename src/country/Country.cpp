#include "country/Country.h"

CVQCountry* g_countries[kCountryCount] = {};
CVQObjectList* g_countryObjects = nullptr;
int g_humanPlayerFlags[kCountryCount] = {};

int CVQCountry::HandleEvent(CVQEvent*) { return kEventNotHandled; }

CVQCountry* GetCountry(int countryId) {
    if (countryId < 0 || countryId >= kCountryCount) return nullptr;
    return g_countries[countryId];
}

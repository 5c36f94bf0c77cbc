#include "country/Country.h"

CVQCountry* g_countries[kCountryCount] = {};
CVQObjectList* g_countryObjects = nullptr;

int CVQCountry::HandleEvent(CVQEvent*) { return kEventNotHandled; }

std::string CVQCountry::GetShieldBitmapName(int countryId) {
    return std::string("gfx\\map\\shields\\shield_") + CountryTagFromId(countryId) + ".bmp";
}

CVQCountry* GetCountry(int countryId) {
    if (countryId < 0 || countryId >= kCountryCount) return nullptr;
    return g_countries[countryId];
}

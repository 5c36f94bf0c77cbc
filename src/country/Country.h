// CVQCountry, a country of the session, reached by its identity {3, id} through g_countries; the
// session's country objects are owned by g_countryObjects.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"
#include "country/CountryTagTable.h"

#include <string>

class CVQCountry : public CVQObj, public CVQStaticObject {
public:
    explicit CVQCountry(int countryId) { SetID(CVQID(kIdTypeCountry, countryId)); }

    int HandleEvent(CVQEvent* event) override;

    // The country id, 0 to 443.
    int GetIndex() const { return GetID().id; }

    // "gfx\map\shields\shield_xxx.bmp" with the country's tag for xxx ("MIN" when the id has
    // no tag).
    static std::string GetShieldBitmapName(int countryId);
};

// Indexed by country id; null where the country does not exist.
extern CVQCountry* g_countries[kCountryCount];
// The session's owning list of country objects; null while no scenario is loaded.
extern CVQObjectList* g_countryObjects;

// The country of the id, or null (ids outside 0 to 443 included).
CVQCountry* GetCountry(int countryId);

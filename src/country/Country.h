// CVQCountry, a country of the session, reached by its identity {3, id} through g_countries; the
// session's country objects are owned by g_countryObjects.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"
#include "country/CountryTagTable.h"

#include <cstdint>

class CVQCountry : public CVQObj, public CVQStaticObject {
public:
    explicit CVQCountry(int countryId) { SetID(CVQID(kIdTypeCountry, countryId)); }

    int HandleEvent(CVQEvent* event) override;

    // The country id, 0 to 443.
    int GetIndex() const { return GetID().id; }

    // The diplomacy record's war summary: 1 while the country is at war with at least one
    // existing country. The diplomacy code keeps it; the music chooses its list by it.
    uint8_t GetWarSummary() const { return m_warSummary; }
    void SetWarSummary(uint8_t atWar) { m_warSummary = atWar; }

private:
    uint8_t m_warSummary = 0;
};

// Indexed by country id; null where the country does not exist.
extern CVQCountry* g_countries[kCountryCount];
// The session's owning list of country objects; null while no scenario is loaded.
extern CVQObjectList* g_countryObjects;

// Non-zero for the countries that humans play, by country id.
extern int g_humanPlayerFlags[kCountryCount];

// The country of the id, or null (ids outside 0 to 443 included).
CVQCountry* GetCountry(int countryId);

// CVQCountryCreationInfo: how a country that may come into being during play is made (by revolt
// or by liberation): its period, provinces, capital and starting government and ideas. One per
// country id, held by the rules database and filled from "db\revolt.txt".
#pragma once

#include "core/GameDate.h"

#include <vector>

class CScriptReader;
struct CMinisterPersonality;

class CVQCountryCreationInfo {
public:
    // Reads the body of a creation block after its "{" up to and including the "}" (or the end
    // of the file); an unknown key or idea is the reader's fatal error.
    virtual int Parse(CScriptReader& reader);
    virtual ~CVQCountryCreationInfo() = default;

    CGameDate date;
    CGameDate expirydate;
    std::vector<int> minimum;  // must all be held by the rebels before it may arise
    std::vector<int> extra;    // further provinces of the country
    int capital = 0;
    bool revolt = false;
    bool liberate = false;
    int no = 0;  // while this country exists, no revolt makes this one
    int regular_id = 0;
    int intrinsic_gov_type = 0;
    const CMinisterPersonality* nationalidentity = nullptr;
    const CMinisterPersonality* socialpolicy = nullptr;
    const CMinisterPersonality* nationalculture = nullptr;
};

// The record of a country id; null outside 0..443 or while no rules database exists.
const CVQCountryCreationInfo* GetCountryCreationInfo(int countryId);

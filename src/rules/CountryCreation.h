// The set-up records of countries that can be created during a game (the liberation of a
// country): the provinces it is made from, by country id.
#pragma once

#include <map>
#include <vector>

struct CVQCountryCreationInfo {
    std::vector<int> provinces;        // handed over when the owner holds them
    std::vector<int> hiddenProvinces;  // handed over when the owner holds them and does not see them
};

// Filled by the rules database; empty until then.
extern std::map<int, CVQCountryCreationInfo> g_countryCreationInfo;

inline const CVQCountryCreationInfo* GetCountryCreationInfo(int countryId) {
    auto it = g_countryCreationInfo.find(countryId);
    return it == g_countryCreationInfo.end() ? nullptr : &it->second;
}

/*
 * Translates between building type numbers, their keywords and their name text keys through one
 * shared table, built on the first call and unchanged after that. The array index is the type
 * number, so the order of the entries is the numbering. Lookups by number check the range before
 * they index, while the keyword search walks the table.
 */
#include "country/economy/BuildingTypes.h"

#include "core/Utilities.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

// The arrays have fixed sizes: a literal that is too long fails to compile, but snprintf would cut
// a generated name silently.
struct SBuildingType {
    char keyword[20];
    char textKey[24];
};

// Types 14..36 follow a pattern: "province_dispN" and "QAVPP_DNN" with N = type - 11.
const std::array<SBuildingType, kBuildingTypeLast + 1>& Table() {
    static const std::array<SBuildingType, kBuildingTypeLast + 1> table = [] {
        std::array<SBuildingType, kBuildingTypeLast + 1> t{};
        const SBuildingType named[] = {
            {"", ""},
            {"ic", "HPROV_IC"},
            {"coastal_fort", "HPROV_CFORT"},
            {"land_fort", "HPROV_FORT"},
            {"flak", "HPROV_AA"},
            {"infrastructure", "HPROV_INFRA"},
            {"air_base", "HPROV_AIR_BASE"},
            {"naval_base", "HPROV_NAVAL_BASE"},
            {"radar_station", "HPROV_RADAR_STATION"},
            {"nuclear_reactor", "HPROV_NUCLEAR_REACTOR"},
            {"rocket_test", "HPROV_ROCKET_TEST"},
            {"synthetic_oil", "QAVPP_SYNTHETIC_OIL"},
            {"synthetic_rares", "QAVPP_D01"},
            {"nuclear_power", "QAVPP_D02"},
        };
        for (int i = 0; i <= 13; ++i) t[static_cast<size_t>(i)] = named[i];
        // Type 14 becomes "province_disp3" with "QAVPP_D03", and type 36 "province_disp25" with
        // "QAVPP_D25".
        for (int type = 14; type <= kBuildingTypeLast; ++type) {
            SBuildingType& entry = t[static_cast<size_t>(type)];
            std::snprintf(entry.keyword, sizeof entry.keyword, "province_disp%d", type - 11);
            std::snprintf(entry.textKey, sizeof entry.textKey, "QAVPP_D%02d", type - 11);
        }
        return t;
    }();
    return table;
}

}  // namespace

int DevelopmentBuildingTypeFromKeyword(const char* keyword) {
    if (!keyword) return 0;
    for (int type = 1; type <= kBuildingTypeLast; ++type)
        if (EqualNoCase(Table()[static_cast<size_t>(type)].keyword, keyword)) return type;
    return 0;
}

const char* BuildingTypeToKeyword(int type) {
    return Table()[static_cast<size_t>(type >= 2 && type <= kBuildingTypeLast ? type : 1)].keyword;
}

const char* BuildingTypeTextKey(int type) {
    // The pointer leads into the static table, so callers must not free it.
    return type >= 1 && type <= kBuildingTypeLast ? Table()[static_cast<size_t>(type)].textKey : nullptr;
}

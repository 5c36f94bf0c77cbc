// The building types as production items and saved games name them: 1 "ic" to 36
// "province_disp25", each with its name text key.
#pragma once

constexpr int kBuildingTypeLast = 36;

// 0 for an unknown keyword (any case).
int DevelopmentBuildingTypeFromKeyword(const char* keyword);
// Types outside 2..36 (type 1 included) are "ic".
const char* BuildingTypeToKeyword(int type);
// The name text key of types 1..36; null otherwise.
const char* BuildingTypeTextKey(int type);

// The base buildings of fleets and air groups (naval and air bases) looked up by province, and
// the speed rule the two kinds share.
#pragma once

#include "rules/Difficulty.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

// The building of the type in the province as its class; null when the province has none.
template <class TBuilding>
TBuilding* FindBaseBuilding(int province, int type) {
    CProvince* found = GetProvince(province);
    if (!found || !found->HasBuilding(type)) return nullptr;
    return dynamic_cast<TBuilding*>(found->buildings[type]);
}

// The slowest division's speed scaled by the owner's speed handicap, never above 200.
inline float ScaleKindSpeed(float slowest, int owner) {
    constexpr int kDifficultySpeed = 6;
    constexpr float kTopSpeed = 200.0f;
    return std::min(slowest * (1.0f + GetDifficultyModifier(owner, kDifficultySpeed)), kTopSpeed);
}

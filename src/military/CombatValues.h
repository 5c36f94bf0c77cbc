// CCombatValues: what a division, and summed over its divisions a unit, brings to a battle,
// valued for target choice: twelve values, the kind counts and where and when it was made.
#pragma once

#include "core/GameDate.h"

class CCombatValues {
public:
    static constexpr int kValueCount = 12;
    static constexpr int kNoCountry = 164;

    // Values: 0 air attack, 1 soft attack, 2 hard attack, 3 strategic attack, 4 naval attack (air),
    // 5 air attack (land and naval), 6 against air defence, 7 against surface defence (air), 8 hard
    // value, 9 soft value (land), 10 value (naval), 11 transport capability (air).
    int province = 0;
    int country = kNoCountry;
    float values[kValueCount] = {};
    int air = 0;
    int land = 0;
    int naval = 0;
    CGameDate date;

    // Adds another record: sums, and the averages weighted by the kind counts.
    void Add(const CCombatValues& other);
    // Adds one land division's air attack and hard and soft values: the same sums, bit for bit,
    // as Add with a record holding only those, without building one.
    void AddLand(float airAttack, float hard, float soft);
};

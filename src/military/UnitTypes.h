// The numbers of division and brigade types: 0..30 and 0..50, with 31 and 51 meaning none.
#pragma once

constexpr int kDivisionTypeCount = 31;
constexpr int kNoDivisionType = 31;
constexpr int kBrigadeTypeCount = 51;
constexpr int kNoBrigadeType = 51;

// The unit kind of a division type: 2 land (0..11), 1 air (12..20), 4 naval (21..30), else 0.
constexpr int DivisionTypeKind(int type) {
    if (type >= 0 && type <= 11) return 2;
    if (type >= 12 && type <= 20) return 1;
    if (type >= 21 && type <= 30) return 4;
    return 0;
}

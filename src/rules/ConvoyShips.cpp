#include "rules/ConvoyShips.h"

#include "rules/Global.h"

#include <cmath>

namespace {
constexpr int kTransportsPerDivisionValue = 92;
constexpr int kEscortsPerDestroyerValue = 93;
}  // namespace

int ConvoyShipsPerDivision(int eventType) {
    if (!g_global || (eventType != kConvoyTransportsEvent && eventType != kConvoyEscortsEvent)) return 0;
    const float value =
        g_global->miscEconomy[eventType == kConvoyEscortsEvent ? kEscortsPerDestroyerValue : kTransportsPerDivisionValue];
    // Outside input: a value no int can hold gives no ships.
    return std::isfinite(value) && std::fabs(value) < 1e9f ? static_cast<int>(value) : 0;
}

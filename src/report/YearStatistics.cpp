/*
 * Copies each country's first combat loss figure from the loaded rules into a global table.
 */
#include "report/YearStatistics.h"

#include "rules/Global.h"

float g_yearStatistics[kCountryCount][kYearStatisticsValues] = {};

namespace {
constexpr int kCombatLosses = 1;  // the loss table of combat
}  // namespace

void RecordYearLosses(int country) {
    if (!g_global || country < 0 || country >= kCountryCount) return;
    // Overwrites rather than adds, so repeated calls cannot count a loss twice.
    g_yearStatistics[country][kYearStatisticsLosses] = g_global->losses[kCombatLosses][country][0];
}

void RefreshYearStatistics() {
    for (int country = 0; country < kCountryCount; ++country) RecordYearLosses(country);
}

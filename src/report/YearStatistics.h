// The per-country statistics kept for the end-of-year report: one row of values per country id.
// The first value of a row is the country's losses figure, which the losses condition of events
// reads. The report fills the rows.
#pragma once

#include "country/CountryTagTable.h"

constexpr int kYearStatisticsValues = 16;
constexpr int kYearStatisticsLosses = 0;

extern float g_yearStatistics[kCountryCount][kYearStatisticsValues];

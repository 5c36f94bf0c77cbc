// The per-country statistics kept for the end-of-year report: one row of values per country id.
// Value 0 of a row is the country's combat losses in manpower (thousands), which the losses
// condition of events reads. It follows the rules' loss table, which every machine keeps alike,
// and the game's start clears it.
#pragma once

#include "country/CountryTagTable.h"

constexpr int kYearStatisticsValues = 16;
constexpr int kYearStatisticsLosses = 0;

extern float g_yearStatistics[kCountryCount][kYearStatisticsValues];

// Takes the country's row from the loss table; nothing for an id outside the table.
void RecordYearLosses(int country);
// Every row, as after a saved game's loss tables were read.
void RefreshYearStatistics();

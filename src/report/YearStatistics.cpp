#include "report/YearStatistics.h"

float g_yearStatistics[kCountryCount][kYearStatisticsValues] = {};

// The country's daily economy: the production rule switch and the province figures it needs.
#pragma once

#include "country/Country.h"

// The production rule of the global data block: off, provinces produce nothing, no manpower
// grows and no money is earned. Set by that block's reader; tests set it.
extern bool g_ruleProduction;

// What the industry needs a day for each point of IC, by resource index: energy, metal and rare
// materials; nothing of the others.
constexpr float kIndustryNeedPerIc[kResourceCount] = {0.0f, 2.0f, 1.0f, 0.5f, 0.0f, 0.0f};

// The country's daily economy: the production rule switch and the province figures it needs.
#pragma once

// The production rule of the global data block: off, provinces produce nothing, no manpower
// grows and no money is earned. Set by that block's reader; tests set it.
extern bool g_ruleProduction;

// The country's daily economy: the production rule switch and the province figures it needs.
#pragma once

class CProvince;

// The production rule of the global data block: off, provinces produce nothing, no manpower
// grows and no money is earned. Set by that block's reader; tests set it.
extern bool g_ruleProduction;

// Share of the province's industry its controller gets: 1 for a national province, else the
// economy constant of owned or occupied land with the controller's foreign-industry modifiers.
// 0 without a controller. Stands for the province query until the province queries bring it.
float ProvinceOwnershipEfficiency(const CProvince& province);

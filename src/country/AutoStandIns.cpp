// Least forms of the trade steps that the daily automation calls; the trade automation itself
// replaces them.
#include "country/Country.h"

void CVQCountry::ComputeTradeNeeds() {}

void CVQCountry::AutoCancelTradeDeal() {}

void CVQCountry::AutoProposeImportDeal() {}

void CVQCountry::AutoOfferAllianceExports() {}

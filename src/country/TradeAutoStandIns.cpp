// Least forms of the trade-deal evaluation that the automatic trade calls, until the evaluation
// itself is in: a neutral price factor, no loss for the partner and no sea legs.
#include "country/Country.h"

float CVQCountry::RateTradeDealSide(int, bool, bool) const {
    return 1.0f;
}

float CVQCountry::EvaluateTradeDeal(int, const CTradeDeal&) const {
    return 0.0f;
}

int CVQCountry::CountTradeRouteLegs(int, int) {
    return 0;
}

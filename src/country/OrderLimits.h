// What a country's order windows let it ask for: the brigade models of the production panel and
// the amounts of a trade agreement. The host holds clients' orders to the same.
#pragma once

class CVQCountry;

// A brigade model the production panel offers: shown (not hidden), known and not excluded.
bool IsBrigadeModelBuildable(const CVQCountry& country, int type, int model);

// What a trade agreement offered to the target may carry of the resource each day: at most the
// country's surplus and 100 given (money and supplies 100), at most the target's surplus asked (a
// negative amount), nothing where either side blocks the exchange.
struct STradeBand {
    float mostAsked = 0.0f;  // -100 to 0
    float mostGiven = 0.0f;  // 0 to 100
};
STradeBand GetTradeOfferBand(const CVQCountry& country, int target, int resource);

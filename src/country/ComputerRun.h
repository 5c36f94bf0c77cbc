// Whether a computer runs a country, as every machine sees it. Only the host holds computer
// countries as CVQAI objects (a client holds them as plain countries), so IsAI() answers
// differently from machine to machine; a rule whose result every machine keeps asks the seat.
#pragma once

#include "country/Country.h"

// Seats 0 (a computer) and 5 (the aliens, a computer on every machine) are computer-run; a person
// here or elsewhere (1 to 3) and the rebels (4) are not.
inline bool IsComputerRun(const CVQCountry& country) {
    const int id = country.GetIndex();
    if (id < 0 || id >= kCountryCount) return false;
    const int seat = g_humanPlayerFlags[id];
    return seat == 0 || seat == 5;
}

// Whether a computer runs a country, as every machine sees it. Only the host holds computer
// countries as CVQAI objects (a client holds them as plain countries), so IsAI() answers
// differently from machine to machine; a rule whose result every machine keeps asks the seat.
#pragma once

#include "country/Country.h"

inline bool IsComputerRun(const CVQCountry& country) { return !IsHumanCountry(country.GetIndex()); }

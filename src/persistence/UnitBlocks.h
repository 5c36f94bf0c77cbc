// The units of a country block: written by kind (carried units inside their carriers) and read
// into new units of the country.
#pragma once

class CLSList;
class CScriptReader;
class CVQCountry;

// Appends a "landunit", "navalunit" or "airunit" pair for every unit of the country on no carrier.
void WriteCountryUnits(CVQCountry& country, CLSList& list);
// The value of such a pair (must be "{", else "No Left curly"): a new unit of the kind (1 air,
// 2 land, 4 naval) for the country reads it and joins the country's units where it stands.
void ReadCountryUnit(CScriptReader& reader, CVQCountry& country, int kind);

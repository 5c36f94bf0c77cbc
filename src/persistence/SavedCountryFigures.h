// Figures a country keeps from its own turns that a loaded game's start would otherwise work out
// afresh from the state it loads, and so differently from straight play:
//   strength = { land = 120.5 naval = 30.1 air = 12.0 fighters = 4 }
// the weekly strength count the diplomatic chances and the foreign policy read, and
//   supply_reach = { 1805 20455 1806 0 }
// the entries (province, value) where the country's supply reach, which stands from its last turn
// of the supply search, differs from what a search on the saved state gives. The start of a
// loaded game searches afresh and then puts these entries back, so that the table is the one
// straight play holds, and
//   capital_fallback = 1805
// the province the country's supplies and new units go to while an enemy holds its capital,
// chosen when the capital was lost (only while it differs from the capital or none is chosen yet;
// a load would otherwise choose among the provinces the country holds now). A save without the keys (an older
// one) keeps the start's own figures.
#pragma once

class CLSList;
class CScriptReader;
class CVQCountry;

// The strength figures of a country or of a computer player's saved state; ReadStrengthFigures
// reads the block after its "{", reports each damaged value at its line and says whether every
// value was sound.
struct SStrengthFigures {
    float land = 0.0f;
    float naval = 0.0f;
    float air = 0.0f;
    int fighters = 0;
};
CLSList* StrengthFiguresToScript(const CVQCountry& country);
bool ReadStrengthFigures(CScriptReader& reader, const char* blockName, SStrengthFigures& figures);

// Null when the standing table is what a search on the game as it stands gives. The search runs
// on the country and leaves it as it found it.
CLSList* SupplyReachToScript(CVQCountry& country);
// Reads the entries (after the "{") for the country's start to put back.
void ReadSupplyReach(CScriptReader& reader, const CVQCountry& country);
// The start of a loaded game, after its own search: the entries read for the country go back
// into its table, once.
void PutBackSavedSupplyReach(CVQCountry& country);

// Whether the country block carries the fallback capital: while it differs from the capital, and
// while it is the capital but the country holds neither (a load's search would choose one at once,
// where play chooses at the start of the country's next hour). The reader's province for the start to
// put back after its own choice, once; answers the province put back, 0 for none.
bool SavesCapitalFallback(const CVQCountry& country);
void NoteSavedCapitalFallback(const CVQCountry& country, int province);
int PutBackSavedCapitalFallback(CVQCountry& country);

// The reader met the country's strength figures; the start asks once whether it did, and counts
// the units only when not.
void NoteSavedStrength(const CVQCountry& country);
bool TakeSavedStrengthNote(const CVQCountry& country);

// Drops what an earlier read left, so that a load goes by its own file.
void ForgetSavedCountryFigures();

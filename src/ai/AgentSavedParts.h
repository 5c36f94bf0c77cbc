// Small pieces the parts of a computer player's "aistate" block share: a unit named by its
// identity, a yes-or-no value, a list of provinces, and handing a unit to its saved holder
// without the orders a holder's own receive or release would send.
#pragma once

#include "core/VQID.h"

#include <vector>

class CAIAgent;
class CLSList;
class CScriptReader;
class CVQUnit;
class CVQUnitList;

// "{ type = 4712 id = 55 }".
CLSList* SavedUnitEntry(const CVQUnit& unit);
// Adds a "key = { type id }" entry for each live unit of the list, in the list's order.
void AddSavedUnits(CLSList& list, const char* key, const CVQUnitList& units);
// Reads a "{ type id }" block (its "{" read); a null identity when it names none.
CVQID ReadSavedUnit(CScriptReader& reader, const char* block);
// The value read is yes or no; any other is the reader's error at its line.
bool ReadSavedYesNo(CScriptReader& reader);
// The value read is a "{ 1 2 3 }" list of numbers.
void ReadSavedNumbers(CScriptReader& reader, std::vector<int>& numbers);
CLSList* SavedNumberList(const std::vector<int>& numbers);
// A unit the game still has, not on its way out; null otherwise.
CVQUnit* FindSavedUnit(const CVQID& id);
// The same, when it is of one of the kinds (bits of kUnitAir, kUnitLand, kUnitNaval) and the
// agent's country commands it: a unit of its own, or another country's army under its control.
// A file naming any other unit would have the agent order a unit no computer player of its
// country ever holds.
CVQUnit* FindSavedUnitFor(const CAIAgent& agent, const CVQID& id, int kinds);
// The unit leaves the list of its present holder and joins the list of the agent at its tail;
// no order is sent, as the orders the save holds are the unit's already.
void HandOverSavedUnit(CAIAgent& holder, CVQUnit& unit, CVQUnitList& list);

class CVQOwnerArea;
// An area is told by its lowest province: its main province is not always chosen alike when a
// loaded game groups its provinces again. 0 for none.
int SavedAreaPlace(CVQOwnerArea* area);

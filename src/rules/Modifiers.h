// CModifiers (g_modifiers): the modifier database of minister personalities and national ideas
// ("db\ministers\minister_modifiers.txt", "db\Ideas\Ideas.txt"), loaded once at start-up: per
// kind its combine mode and every item of that kind; and the sums that fold the items that count
// for a country now. Sums are computed afresh on every call.
#pragma once

#include "rules/ModifierItem.h"

#include <memory>
#include <vector>

class CDivision;
class CLSList;
class CScriptReader;

// How the values of a kind combine.
enum EModifierCombine : int {
    kCombineAdditive = 0,
    kCombineMultiplicative = 1,
    kCombineMinimum = 2,
    kCombineMaximum = 3,
};

using CModifierList = std::vector<std::unique_ptr<CMinisterModifierItem>>;

class CModifiers {
public:
    // Reads both files into g_modifiers (the personality file first: idea ids follow the
    // personality count); Unload deletes every item, the combine modes and both tables.
    static void Load();
    static void Unload();

    // The top level of each file, to its end; answer 0.
    int ReadModifiersFile(CScriptReader& reader);
    int ReadIdeasFile(CScriptReader& reader);
    // The bodies of the "minister_personalities" and "national_ideas" blocks, to their "}".
    int ReadPersonalities(CScriptReader& reader);
    int ReadIdeas(CScriptReader& reader);
    // The combine modes and the personalities as the personality file writes them.
    CLSList* ToScript() const;

    void Clear();

    int combineMode[kModifierKindCount] = {};
    CModifierList lists[kModifierKindCount];
};

extern CModifiers g_modifiers;

// One step of a fold: the accumulator after the item's effect by its kind's combine mode.
float ApplyModifierItem(float accumulator, const CModifierItem& item);
// The fold over the items of the list that count for the arguments.
float SumModifierList(const CModifierList& list, const SModifierArgs& args);

float SumModifiers(int countryId, const CModifierList& list, int subValue);
float SumModifiersOfList(int countryId, const CModifierList& list);
float SumModifiersForUnit(int countryId, int kind);
float SumModifiersForCountryPair(int countryId, int action, bool sameGovernment);
float SumModifiersForCountry(int countryId, int otherCountryId);
float SumCombatModifiers(int countryId, const CDivision* division, bool offence);

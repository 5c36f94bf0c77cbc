// CMinister: a person who can hold one of the ten government positions of a country: name,
// picture, position, ideology categories, the personality whose modifier items count while in
// office, loyalty, start year and cabinets; read from and written to "minister" blocks, found
// by its dynamic identity.
#pragma once

#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"
#include "rules/Personality.h"

#include <string>
#include <vector>

class CScriptReader;

// Cabinet codes: 0 ruling, 1 cabinet_a, 2 cabinet_b, 3..7 the shadow cabinets, 8 replacement.
constexpr int kCabinetA = 1;
constexpr int kCabinetB = 2;
constexpr int kCabinetReplacement = 8;
// The country of a minister read outside every country block.
constexpr int kMinisterNoCountry = 164;

class CMinister : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    CMinister();
    ~CMinister() override = default;

    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    // A "minister" block body after its "{" up to and including its "}" (or the end of the
    // file). Answers 0; the reader's fatal error for an unknown key, position or trait number.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    // The tooltip: the personality's description and its modifier lines; empty without a
    // personality. The text stays valid until the next call.
    const char* GetDescription() const;

    // The id of its personality; 0 (the built-in one) when it has none.
    int GetPersonalityId() const { return personality ? personality->id : 0; }

    const CMinisterPersonality* personality = nullptr;
    int loyalty = 5;
    int year = 0;
    int category = 4;
    std::string picture;          // at most 63 characters
    std::vector<int> categories;  // each once, in file order
    int country = kMinisterNoCountry;
    int position = 0;
    std::vector<int> cabinet;  // codes, repeats kept
    std::vector<int> a_years;
    std::vector<int> b_years;
};

// The minister registered under the identity; null for the null identity or another object.
CMinister* FindMinister(const CVQID& id);

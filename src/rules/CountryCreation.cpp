/*
 * Reads one country's creation rules from a script block and hands out the stored records by
 * country id. Parse loops over key and value pairs, matches keys without regard to case, and turns
 * tags and idea names into ids and pointers as it goes. The ideas are looked up in g_ideas, so
 * that list has to be filled before Parse runs.
 */
#include "rules/CountryCreation.h"

#include "core/Utilities.h"
#include "country/CountryTagTable.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "rules/Personality.h"

int CVQCountryCreationInfo::Parse(CScriptReader& reader) {
    // Defaults for keys the block leaves out; fields not set here, such as capital, keep what they
    // held before the call.
    revolt = true;
    liberate = true;
    regular_id = 0;
    intrinsic_gov_type = 4;
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result != 1) {
            // Anything that is not an assignment is skipped until the block's end, the sole way
            // out with 0.
            if (reader.EndsBlock()) return 0;
            continue;
        }
        const char* key = reader.GetKey().GetText();
        const char* value = reader.GetValue().GetText();
        const bool block = reader.GetValue().Is(kTokenOpenBrace);
        // An unknown name is reported through the reader and gives null.
        auto idea = [&]() -> const CMinisterPersonality* {
            const CMinisterPersonality* found = FindPersonalityByName(g_ideas, value);
            if (!found) reader.Fail("Country : Unknown idea found");
            return found;
        };
        if (EqualNoCase(key, "date")) {
            if (block) date.Read(reader);
        } else if (EqualNoCase(key, "expirydate")) {
            if (block) expirydate.Read(reader);
        } else if (EqualNoCase(key, "no")) {
            no = CountryIdFromTag(value);
        } else if (EqualNoCase(key, "capital")) {
            capital = ParseScriptInt(value);
        } else if (EqualNoCase(key, "revolt")) {
            // Only "yes" gives true: "revolt = 1" turns the default off.
            revolt = EqualNoCase(value, "yes");
        } else if (EqualNoCase(key, "liberate")) {
            liberate = EqualNoCase(value, "yes");
        } else if (EqualNoCase(key, "minimum")) {
            if (block) reader.ReadIntList(minimum);
        } else if (EqualNoCase(key, "extra")) {
            if (block) reader.ReadIntList(extra);
        } else if (EqualNoCase(key, "regular_id")) {
            regular_id = CountryIdFromTag(value);
        } else if (EqualNoCase(key, "intrinsic_gov_type")) {
            intrinsic_gov_type = MinisterCategoryFromText(value);
        } else if (EqualNoCase(key, "nationalidentity")) {
            nationalidentity = idea();
        } else if (EqualNoCase(key, "socialpolicy")) {
            socialpolicy = idea();
        } else if (EqualNoCase(key, "nationalculture")) {
            nationalculture = idea();
        } else {
            reader.Fail("Unknown statement.");
        }
    }
}

const CVQCountryCreationInfo* GetCountryCreationInfo(int countryId) {
    // The result points into g_global's own table, so it must not outlive the rules.
    if (!g_global || countryId < 0 || countryId >= kCountryCount) return nullptr;
    return &g_global->countryCreationInfo[static_cast<size_t>(countryId)];
}

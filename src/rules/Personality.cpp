/*
 * Holds the personality and idea tables and translates between script words, numbers and display
 * texts for positions, idea slots and categories. In the three word tables the number is the index
 * of the row: Find goes from a word to its number, At from a number to its row. The two helpers
 * cover unknown words and numbers out of range, and the public functions differ mainly in what
 * they answer then. The Name functions take the text key first and look it up in g_text.
 */
#include "rules/Personality.h"

#include "core/Text.h"
#include "core/Utilities.h"

std::vector<CMinisterPersonality> g_personalities;
std::vector<CMinisterPersonality> g_ideas;

namespace {

// shortName is filled for categories and null for positions and slots, so Find may be asked for
// short names on the category table alone.
struct SWord {
    const char* keyword;
    const char* textKey;
    const char* shortName;
};

// The row order defines the position numbers, from 0 for "HeadOfState" to 9 for "ChiefOfAir".
// Moving a row changes what stored positions mean.
constexpr SWord kPositions[kPositionCount] = {
    {"HeadOfState", "QAVG_HEAD_OF_STATE", nullptr},
    {"HeadOfGovernment", "QAVG_HEAD_OF_GOVERNMENT", nullptr},
    {"ForeignMinister", "QAVG_FOREIGN_MINISTER", nullptr},
    {"ArmamentMinister", "QAVG_ARMAMENT_MINISTER", nullptr},
    {"MinisterOfSecurity", "QAVG_MINISTER_OF_SECURITY", nullptr},
    {"MinisterOfIntelligence", "QAVG_MINISTER_OF_INTELLIGENCE", nullptr},
    {"ChiefOfStaff", "QAVG_CHIEF_OF_STAFF", nullptr},
    {"ChiefOfArmy", "QAVG_CHIEF_OF_ARMY", nullptr},
    {"ChiefOfNavy", "QAVG_CHIEF_OF_NAVY", nullptr},
    {"ChiefOfAir", "QAVG_CHIEF_OF_AIR", nullptr},
};

constexpr SWord kSlots[kIdeaSlotCount] = {
    {"nationalidentity", "QAVNI_NATIONAL_IDENTITY", nullptr},
    {"socialpolicy", "QAVNI_SOCIAL_POLICY", nullptr},
    {"nationalculture", "QAVNI_NATIONAL_CULTURE", nullptr},
};

// Row 4, "market_liberal", doubles as the fallback for unknown words, so a row inserted before it
// would shift that fallback too.
constexpr SWord kPersonalityCategories[kMinisterCategoryCount] = {
    {"nazi", "CATEGORY_NATIONAL_SOCIALIST", "NS"},
    {"fascist", "CATEGORY_FASCIST", "FA"},
    {"paternal_autocrat", "CATEGORY_PATERNAL_AUTOCRAT", "PA"},
    {"social_conservative", "CATEGORY_SOCIAL_CONSERVATIVE", "SC"},
    {"market_liberal", "CATEGORY_MARKET_LIBERAL", "ML"},
    {"social_liberal", "CATEGORY_SOCIAL_LIBERAL", "SL"},
    {"social_democrat", "CATEGORY_SOCIAL_DEMOCRAT", "SD"},
    {"left_wing_radical", "CATEGORY_LEFT_WING_RADICAL", "LWR"},
    {"leninist", "CATEGORY_LENINIST", "LE"},
    {"stalinist", "CATEGORY_STALINIST", "ST"},
};

// Compares without regard to case and answers the first match. A null text gives the fallback, as
// an unknown word does.
template <int N>
int Find(const SWord (&table)[N], const char* text, bool shortName, int fallback) {
    if (!text) return fallback;
    for (int i = 0; i < N; ++i)
        if (EqualNoCase(shortName ? table[i].shortName : table[i].keyword, text)) return i;
    return fallback;
}

template <int N>
const SWord* At(const SWord (&table)[N], int index) {
    return index >= 0 && index < N ? &table[index] : nullptr;
}

}  // namespace

// The first record wins when names repeat. The pointer leads into the given vector, so it must not
// be kept once that table is cleared or grows.
const CMinisterPersonality* FindPersonalityByName(const std::vector<CMinisterPersonality>& table,
                                                  const char* name) {
    if (!name) return nullptr;
    for (const CMinisterPersonality& record : table)
        if (EqualNoCase(record.personalityString.c_str(), name)) return &record;
    return nullptr;
}

int MinisterPositionFromText(const char* keyword) {
    return Find(kPositions, keyword, false, kNoPosition);
}
const char* MinisterPositionKeyword(int position) {
    const SWord* word = At(kPositions, position);
    // Never null: a number outside the table gives "tag", whereas IdeaSlotKeyword answers null.
    return word ? word->keyword : "tag";
}
const char* MinisterPositionTextKey(int position) {
    const SWord* word = At(kPositions, position);
    return word ? word->textKey : nullptr;
}
const char* MinisterPositionName(int position) {
    const char* key = MinisterPositionTextKey(position);
    // A position without a text key gives null and is not looked up.
    return key ? g_text.Lookup(key) : nullptr;
}

int IdeaSlotFromText(const char* keyword) {
    return Find(kSlots, keyword, false, kNoIdeaSlot);
}
const char* IdeaSlotKeyword(int slot) {
    const SWord* word = At(kSlots, slot);
    return word ? word->keyword : nullptr;
}
const char* NationalIdeaTextKey(int slot) {
    const SWord* word = At(kSlots, slot);
    return word ? word->textKey : nullptr;
}
const char* NationalIdeaName(int slot) {
    const char* key = NationalIdeaTextKey(slot);
    return key ? g_text.Lookup(key) : nullptr;
}

// The result is a valid row even for null or unknown text: "fascist" gives 1, an unlisted word
// gives 4.
int MinisterCategoryFromText(const char* keyword) {
    return Find(kPersonalityCategories, keyword, false, 4);
}
const char* MinisterCategoryKeyword(int category) {
    const SWord* word = At(kPersonalityCategories, category);
    // Falls back to row 4 like the reading side, while the short name and text key of such a
    // number are null.
    return word ? word->keyword : kPersonalityCategories[4].keyword;
}
// Matches the abbreviations and not the keywords: "LWR" gives 7, but "left_wing_radical" is
// unknown here and gives 4.
int MinisterCategoryFromShortName(const char* text) {
    return Find(kPersonalityCategories, text, true, 4);
}
const char* MinisterCategoryShortName(int category) {
    const SWord* word = At(kPersonalityCategories, category);
    return word ? word->shortName : nullptr;
}
const char* MinisterCategoryTextKey(int category) {
    const SWord* word = At(kPersonalityCategories, category);
    return word ? word->textKey : nullptr;
}
const char* MinisterCategoryName(int category) {
    const char* key = MinisterCategoryTextKey(category);
    return key ? g_text.Lookup(key) : nullptr;
}

// Minister personalities and national ideas: the owners of modifier items, their tables
// (g_personalities, g_ideas), and the vocabularies of government positions, idea slots and
// ideology categories that personalities, ideas and ministers share.
#pragma once

#include <string>
#include <vector>

struct CMinisterPersonality {
    bool isIdea = false;
    // Personality: its index in g_personalities; idea: the personality count plus its index in
    // g_ideas (0 for the built-in idea).
    int id = 0;
    // Personality: government position 0..9, 10 for none; idea: slot 0..2, 3 for none.
    int position = 0;
    std::string personalityString;
    std::string nameKey;
    std::string descKey;
    std::string picture;          // ideas only, at most 63 characters
    std::vector<int> categories;  // ideas only: ideology categories, each once, in file order
};

constexpr int kPositionCount = 10;  // 10 means none
constexpr int kNoPosition = 10;
constexpr int kIdeaSlotCount = 3;  // 3 means none
constexpr int kNoIdeaSlot = 3;
constexpr int kMinisterCategoryCount = 10;

// Entry 0 of each is the built-in record; both are empty until the modifier database loads.
extern std::vector<CMinisterPersonality> g_personalities;
extern std::vector<CMinisterPersonality> g_ideas;
inline int GetPersonalityCount() {
    return static_cast<int>(g_personalities.size());
}
inline int GetIdeaCount() {
    return static_cast<int>(g_ideas.size());
}

// The first record whose personalityString is the name, any case; null when none.
const CMinisterPersonality* FindPersonalityByName(const std::vector<CMinisterPersonality>& table,
                                                  const char* name);

int MinisterPositionFromText(const char* keyword);  // 10 for any other word
// "tag" for positions outside 0..9.
const char* MinisterPositionKeyword(int position);
const char* MinisterPositionName(int position);     // localised; null outside 0..9
int IdeaSlotFromText(const char* keyword);          // 3 for any other word
const char* IdeaSlotKeyword(int slot);              // null outside 0..2
const char* NationalIdeaName(int slot);             // localised; null outside 0..2
int MinisterCategoryFromText(const char* keyword);  // 4 for any other word
// Category 4 and numbers outside 0..9 are "market_liberal".
const char* MinisterCategoryKeyword(int category);
int MinisterCategoryFromShortName(const char* text);  // any case; 4 when unknown
const char* MinisterCategoryShortName(int category);  // null outside 0..9
const char* MinisterCategoryName(int category);       // localised; null outside 0..9
// The text keys of the three tables, for the text-table checks.
const char* MinisterPositionTextKey(int position);
const char* NationalIdeaTextKey(int slot);
const char* MinisterCategoryTextKey(int category);

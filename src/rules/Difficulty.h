// The difficulty table ("db\difficulty.csv", read at every game load): per group (human,
// computer, the three alliances, none), category of rules and difficulty level a percentage,
// and the factor GetDifficultyModifier makes of it for a country.
#pragma once

#include <cstdint>

enum EDifficultyGroup : int {
    kGroupHuman,
    kGroupAI,
    kGroupAxis,
    kGroupAllies,
    kGroupComintern,
    kGroupNeutral
};
constexpr int kDifficultyGroupCount = 6;
constexpr int kDifficultyCategoryCount = 10;
constexpr int kDifficultyLevelCount = 5;
// The category of the diplomatic rules (influence and the like).
constexpr int kDifficultyDiplomacy = 8;

extern int16_t g_difficultyTable[kDifficultyGroupCount][kDifficultyCategoryCount][kDifficultyLevelCount];

void LoadDifficultyTable();
// The settings' difficulty level, 0..4 (0 without settings).
int GetDifficultyLevel();
// max(-99, a + b) / 100: a the human or computer term, b the alliance term of the level.
float GetDifficultyModifier(int countryId, int category);

/*
 * Turns the percentages of the difficulty table into one factor per country and category of rules.
 * LoadDifficultyTable fills the global array, and GetDifficultyModifier reads it on each call, so
 * until the first load every factor is 0. A factor adds two cells of the same category and level,
 * one for who plays the country and one for its alliance.
 */
#include "rules/Difficulty.h"

#include "core/Diagnostics.h"
#include "core/ExcelParse.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "rules/Global.h"
#include "shell/Settings.h"

#include <algorithm>
#include <cstring>

int16_t g_difficultyTable[kDifficultyGroupCount][kDifficultyCategoryCount][kDifficultyLevelCount] = {};

namespace {

constexpr const char* kGroups[kDifficultyGroupCount] = {"HUMAN",  "AI",        "AXIS",
                                                        "ALLIES", "COMINTERN", "NEUTRAL"};

struct SCategoryName {
    const char* name;
    int category;
};
constexpr SCategoryName kCategories[] = {
    {"INDUSTRY", 0},     {"RESOURCES", 1},    {"MANPOWER", 2},     {"RESEARCH", 3},
    {"ORGANISATION", 4}, {"ORGANIZATION", 4}, {"COMBAT", 5},       {"MOVE_SPEED", 6},
    {"DISSENT", 7},      {"DIPLOMACY", 8},    {"INTELLIGENCE", 9},
};

int GroupOf(const char* cell) {
    for (int g = 0; g < kDifficultyGroupCount; ++g)
        if (EqualNoCase(kGroups[g], cell)) return g;
    return -1;
}

int CategoryOf(const char* cell) {
    for (const SCategoryName& entry : kCategories)
        if (EqualNoCase(entry.name, cell)) return entry.category;
    return -1;
}

bool IsBlank(const char* cell) {
    for (; *cell; ++cell)
        if (*cell != ' ' && *cell != '\t' && *cell != '\r') return false;
    return true;
}

}  // namespace

void LoadDifficultyTable() {
    CExcelParse table("db\\difficulty.csv");
    if (!table.IsOpen()) return;
    const int rows = table.CountLines() - 1;
    table.SkipLines(1);
    // A group row holds for the category rows below it until the next group row; category rows
    // before the first one go to the human group.
    int group = kGroupHuman;
    for (int row = 0; row < rows; ++row) {
        char cell[64];
        if (!table.ReadCell(cell) && cell[0] == '\0') break;
        const int named = GroupOf(cell);
        const int category = CategoryOf(cell);
        if (named >= 0) {
            group = named;
        } else if (category >= 0) {
            for (int level = 0; level < kDifficultyLevelCount; ++level) {
                // Only a separator after the last cell means that this row goes on; without the
                // check a short row would take its missing levels from the next row. Levels that a
                // short row lacks keep their old values.
                if (table.GetLastCellEnd() != CExcelParse::ECellEnd::Separator) break;
                int value = 0;
                table.ReadInt(value);
                g_difficultyTable[group][category][level] = static_cast<int16_t>(value);
            }
        } else if (std::strcmp(cell, "#") != 0 && std::strcmp(cell, "EOF") != 0 && !IsBlank(cell)) {
            // A row that names neither a group nor a category fills nothing.
            ReportParsingError("Unknown row in difficulty table:", cell, "db\\difficulty.csv", cell);
        }
        // A row already ended by its last cell must not be skipped, or the next row would be lost.
        if (table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator) table.SkipLines(1);
    }
}

int GetDifficultyLevel() {
    return g_settings ? std::clamp(g_settings->GetDifficultyLevel(), 0, 4) : 0;
}

float GetDifficultyModifier(int countryId, int category) {
    if (category < 0 || category >= kDifficultyCategoryCount) return 0.0f;
    const int level = GetDifficultyLevel();
    const bool human = countryId >= 0 && countryId < kCountryCount && g_humanPlayerFlags[countryId] != 0;
    const int a = g_difficultyTable[human ? kGroupHuman : kGroupAI][category][level];
    int group = kGroupNeutral;
    if (const CVQCountry* country = GetCountry(countryId); country && g_global && country->alliance) {
        if (country->alliance == g_global->axis)
            group = kGroupAxis;
        else if (country->alliance == g_global->allies)
            group = kGroupAllies;
        else if (country->alliance == g_global->comintern)
            group = kGroupComintern;
    }
    const int b = g_difficultyTable[group][category][level];
    // With a = -20 and b = 5 the result is -0.15; with -80 and -50 the sum of -130 is held at -99
    // and gives -0.99, so 1 plus the factor stays above zero.
    return static_cast<float>(std::max(-99, a + b)) / 100.0f;
}

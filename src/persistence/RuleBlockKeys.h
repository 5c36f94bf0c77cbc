// The keywords of the country rule tables that no other table names: the 48 unit modifiers and
// the missions with "none" at 0. Used by the rule-table blocks of the country block.
#pragma once

constexpr int kUnitModifierCount = 48;
constexpr int kMissionKeywordCount = 32;  // "none" and the 31 missions

// "blizzard_attack" for index 0 and for any index outside 0..47.
const char* UnitModifierKeyword(int index);
// -1 for a key that names no modifier ("paradrop_attack" included).
int UnitModifierIndex(const char* key);
// "none" for 0 and for any type outside 0..31.
const char* MissionKeyword(int type);
// -1 for a key that names no mission.
int MissionTypeFromKeyword(const char* key);

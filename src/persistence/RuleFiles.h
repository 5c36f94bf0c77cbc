// The rule files that every game reads before its scenario or saved game.
#pragma once

// "db\ideology_matrix.csv", "db\building_costs.txt", "db\convoy_costs.txt", "db\diplo_costs.txt",
// "db\spy_costs.txt", the resource values and "db\misc.txt". An unknown key in the cost files
// ends the program through the reader's fatal error.
void LoadGameRuleFiles();

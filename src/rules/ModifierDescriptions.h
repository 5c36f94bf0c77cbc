// The text that says what a minister personality or a national idea does: one line per modifier
// item it owns, in kind order, worded by kind. The politics screens show it under the record's
// description.
#pragma once

#include <string>
#include <vector>

struct CMinisterPersonality;

// The base costs of the 28 diplomatic actions ("db\diplo_costs.txt"); the game load fills it.
extern std::vector<float> g_diplomaticActionCosts;

// The lines of every item of the record, at most 16,383 characters; empty for a record without
// items. Sub-values outside their tables print no line.
std::string DescribeModifiers(const CMinisterPersonality& record);

// The printer of script-value trees: the exact text each node writes through CScriptWriter
// (tokens, blanks, line ends and tabs) and the copying of nodes. The node operations
// CLScript::Write and CLScript::Clone are declared with the tree.
#pragma once

#include "core/ScriptTree.h"

// A list is spread one element per line when it is nested at most two deep, holds at least
// four elements and does not start with a literal (a list of symbols, in practice).
constexpr int kSpreadMaxDepth = 2;
constexpr int kSpreadMinCount = 4;

bool IsSpreadList(CLSList& list, int depth);

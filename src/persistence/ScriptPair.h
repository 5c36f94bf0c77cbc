// The "key = value" entry every block writer adds to its list.
#pragma once

#include "core/ScriptTree.h"

inline CLSymbol* Pair(const char* key, CLScript* value) { return new CLSymbol(new CLIdentifier(key), value); }

// The text keys that CText::Lookup did not find: a screen that shows "UNKNOWN STRING WANTED"
// names its key here. The whole-program walk-throughs read it (the "texts" step of a walk).
#pragma once

#include <string>
#include <vector>

// The keys Lookup missed since the last call, each once in the order first asked.
std::vector<std::string> TakeMissingTextKeys();

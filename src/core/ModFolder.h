// The mod folder named on the command line or in settings.cfg; empty when none.
// Every data file is tried under it first ("<mod>\<path>"), then under the plain path.
#pragma once

#include <string>

extern std::string g_modFolder;

#include "rules/Global.h"

#include "country/Country.h"

#include <algorithm>
#include <iterator>

CVQGlobal* g_global = nullptr;

void CVQGlobal::Load() {}

void CVQGlobal::Unload() {}

void ClearHumanPlayerFlags() { std::fill(std::begin(g_humanPlayerFlags), std::end(g_humanPlayerFlags), 0); }

int CVQGlobal::HandleEvent(CVQEvent*) { return kEventNotHandled; }

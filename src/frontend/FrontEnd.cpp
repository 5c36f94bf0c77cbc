#include "frontend/FrontEnd.h"

CNewFrontEnd* g_frontEnd = nullptr;

int CNewFrontEnd::HandleEvent(CVQEvent*) { return kEventNotHandled; }

bool IsFrontEndActive() { return g_frontEnd && g_frontEnd->IsActive(); }

#include "rules/Global.h"

CVQGlobal* g_global = nullptr;

int CVQGlobal::HandleEvent(CVQEvent*) { return kEventNotHandled; }

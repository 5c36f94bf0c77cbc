#include "shell/OptMain.h"

COptMain* g_optMain = nullptr;

int COptMain::HandleEvent(CVQEvent*) { return kEventNotHandled; }

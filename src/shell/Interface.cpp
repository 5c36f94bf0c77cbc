#include "shell/Interface.h"

CInterface* g_interface = nullptr;

void CInterface::Layout() {}

int CInterface::DispatchInput(CVQEvent*) { return kEventNotHandled; }

int CInterface::HandleFrontEndEvent(CVQEvent*) { return kEventNotHandled; }

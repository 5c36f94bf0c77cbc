/*
 * Holds the global server pointer, null at start, and answers each event as not handled.
 */
#include "events/Servers.h"

CVQServer* g_server = nullptr;

int CVQServer::HandleEvent(CVQEvent*) { return kEventNotHandled; }

#include "shell/Console.h"

#include "events/EventCatalogue.h"
#include "events/VQEvent.h"

CConsole* g_console = nullptr;

int CConsole::HandleEvent(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_TOGGLE_CONSOLE_) return kEventNotHandled;
    m_open = !m_open;
    return kEventConsumed;
}

int CConsole::Draw(int) { return 0; }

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

void CConsole::AddErrorLine(std::string line) {
    m_errorLines[static_cast<size_t>(m_errorTotal) % kErrorLineCount] = std::move(line);
    ++m_errorTotal;
}

std::vector<std::string> CConsole::GetErrorLines() const {
    std::vector<std::string> lines;
    const size_t total = static_cast<size_t>(m_errorTotal);
    const size_t first = total > kErrorLineCount ? total - kErrorLineCount : 0;
    for (size_t i = first; i < total; ++i) lines.push_back(m_errorLines[i % kErrorLineCount]);
    return lines;
}

void CConsole::ClearErrorLines() {
    for (std::string& line : m_errorLines) line.clear();
    m_errorTotal = 0;
}

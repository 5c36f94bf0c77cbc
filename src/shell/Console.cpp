#include "shell/Console.h"

#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "engine/Input.h"
#include "engine/widgets/Button.h"
#include "persistence/Game.h"
#include "scripted/GameEvent.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>

CConsole* g_console = nullptr;

int CConsole::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (event->GetType() == _CVQEVT_TOGGLE_CONSOLE_) {
        m_open = !m_open;
        return kEventConsumed;
    }
    if (!m_open || event->GetType() != _CVQEVT_KEYUP_) return kEventNotHandled;
    OnKey(EventValue(event, 0));
    return kEventConsumed;
}

void CConsole::OnKey(int key) {
    const int typed = static_cast<int>(std::count_if(m_history.begin(), m_history.end(),
                                                     [](const SHistoryLine& line) { return line.kind == 0; }));
    switch (key) {
        case kKeyUp:
            if (typed > 0 && m_recall < typed) {
                ++m_recall;
                RecallCommand();
            }
            return;
        case kKeyDown:
            if (m_recall > 1) {
                --m_recall;
                RecallCommand();
            }
            return;
        case 8:
            if (!m_input.empty()) m_input.pop_back();
            return;
        case 13: {
            const std::string line = m_input;
            m_recall = 0;
            m_input.clear();
            Execute(line);
            return;
        }
        default: break;
    }
    if (m_input.size() >= kInputLength || key < 0 || key > 255) return;
    const char c = static_cast<char>(key);
    if (std::isalnum(static_cast<unsigned char>(c)) || std::string_view(" ()*+,-./_").find(c) != std::string_view::npos)
        m_input += c;
}

void CConsole::RecallCommand() {
    int n = 0;
    for (const SHistoryLine& line : m_history)
        if (line.kind == 0 && ++n == m_recall) {
            m_input = line.text.substr(0, kInputLength);
            return;
        }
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

void CConsole::PushLine(int kind, std::string text) {
    if (m_history.size() >= kHistoryLineCount) m_history.pop_back();
    m_history.insert(m_history.begin(), SHistoryLine{kind, std::move(text)});
}

namespace {

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

void CConsole::Execute(const std::string& line) {
    PushLine(0, line);
    std::istringstream words(line);
    std::string command;
    if (!(words >> command)) {
        Print("\n");
        return;
    }
    // The words after the command; a text argument is one word, and words beyond the two a
    // command reads are not looked at.
    std::vector<std::string> arguments;
    for (std::string word; arguments.size() < 2 && words >> word;) arguments.push_back(word);
    // Cheat and debugging commands are not there while other players take part.
    const bool refused = IsMultiplayerSession();
    if (SameWord(command, "event") && !refused) {
        const std::string usage = RunEventConsoleCommand(arguments);
        if (!usage.empty())
            Print(usage.c_str());
        else
            Print("\n");
        return;
    }
    Print("%%007?unknown %%006command %%005error\n");
}

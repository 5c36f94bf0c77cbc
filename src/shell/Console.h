// CConsole, the in-game console g_console: a one-line prompt with a scrolling history drawn over
// the left half of the game screen, opened and closed by _CVQEVT_TOGGLE_CONSOLE_ (the input
// translator hands it that event directly). Typed lines run the command table (network
// administration, load and save, language, help, and the cheat and debugging commands), and the
// scripted-event code prints its failure reasons here while a console command fires an event.
// The game frame draws it after the display list (DrawConsole).
#pragma once

#include "core/TextFormat.h"
#include "core/VQObj.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CVQCountry;

class CConsole : public CDrawable {
public:
    CConsole() = default;

    // _CVQEVT_TOGGLE_CONSOLE_ opens a closed console and closes an open one (answer 0). While
    // open, every key release is the console's (answer 3): cursor up and down recall typed
    // lines, backspace takes off the last character, return runs the line, and letters, digits,
    // the space and ( ) * + , - . / _ are typed up to kInputLength characters.
    int HandleEvent(CVQEvent* event) override;
    // DrawConsole: only while shown.
    int Draw(int layer = 0) override;
    void DrawConsole();

    bool IsOpen() const { return m_open; }
    // 300 while shown, 0 otherwise.
    int GetDrawnHeight() const { return m_drawnHeight; }

    // While the report-errors flag is set, formats a line with the checked formatter and keeps it
    // as a printed line (and among the recent error lines); otherwise does nothing.
    template <class... Args>
    void PrintError(const char* format, const Args&... args) {
        if (m_reportErrors) AddErrorLine(FormatText(format, args...));
    }
    void AddErrorLine(std::string line);
    bool IsReportingErrors() const { return m_reportErrors; }
    void SetReportErrors(bool on) { m_reportErrors = on; }
    // The recent error lines, oldest first (at most kErrorLineCount).
    std::vector<std::string> GetErrorLines() const;
    // Every error line printed since the console was made.
    uint64_t GetErrorLineTotal() const { return m_errorTotal; }
    void ClearErrorLines();

    static constexpr size_t kErrorLineCount = 32;

    // One history line: a line the player typed (kind 0) or one printed (kind 1).
    struct SHistoryLine {
        int kind = 0;
        std::string text;
    };
    static constexpr size_t kHistoryLineCount = 200;
    static constexpr size_t kInputLength = 100;
    // Printed lines are cut to the format buffer's size less its terminator.
    static constexpr size_t kPrintBufferSize = 1024;
    static constexpr int kShownHeight = 300;

    const std::string& GetInputLine() const { return m_input; }
    // Runs the input line (return): it enters the history as a typed line, its first word picks
    // the command (any letter case), and what the command prints follows it. A word no command
    // knows, and a cheat command while other players take part, print the unknown-command line.
    void Execute();
    // Runs the text as if typed (at most kInputLength characters); the input line is left empty.
    void Execute(const std::string& line);
    // Formats with the checked formatter and keeps the text as a printed line.
    template <class... Args>
    void Print(const char* format, const Args&... args) {
        PushLine(1, FormatText(format, args...));
    }
    // Newest first.
    const std::vector<SHistoryLine>& GetHistory() const { return m_history; }
    int GetTypedLineCount() const { return m_typedLines; }
    int GetRecallPosition() const { return m_recall; }

    // The local player's country: the first whose human-player flag is 1; null when none.
    static CVQCountry* FindLocalCountry();

private:
    void PushLine(int kind, std::string text);
    void OnKey(int key);
    // Loads the typed line that is the n-th most recent (n = the recall position).
    void RecallCommand();

    std::vector<SHistoryLine> m_history;  // newest first, at most kHistoryLineCount
    std::string m_input;
    int m_typedLines = 0;
    int m_recall = 0;  // 0: not recalling
    int m_drawnHeight = 0;
    int m_blink = 0;
    bool m_open = false;
    bool m_reportErrors = false;
    std::array<std::string, kErrorLineCount> m_errorLines;
    uint64_t m_errorTotal = 0;
};

// Null while no console exists.
extern CConsole* g_console;

// The file the savestats command writes: the header and one row per existing country in id
// order (tag, name, total IC and the day's coal, oil, steel and rare-material production).
// Written to a temporary file and renamed; false when it could not be written.
bool WriteStatisticsFile(const char* path);

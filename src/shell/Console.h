// CConsole, the in-game console g_console: a text line drawn over the map that opens and closes
// on _CVQEVT_TOGGLE_CONSOLE_. The input translator hands it that event directly; the game frame
// draws it after the display list. The in-game shell completes the console (commands, text).
#pragma once

#include "core/TextFormat.h"
#include "core/VQObj.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CConsole : public CDrawable {
public:
    CConsole() = default;

    // _CVQEVT_TOGGLE_CONSOLE_ opens a closed console and closes an open one (answer 3). While
    // open, every key release is the console's (answer 3): cursor up and down recall typed
    // lines, backspace takes off the last character, return runs the line, and letters, digits,
    // the space and ( ) * + , - . / _ are typed up to kInputLength characters.
    int HandleEvent(CVQEvent* event) override;
    // Draws the console while it is open.
    int Draw(int layer = 0) override;

    bool IsOpen() const { return m_open; }
    // While the "handsoff" switch is on, message boxes do not pause the game.
    bool IsHandsOff() const { return m_handsOff != 0; }
    // While the "fullcontrol" switch is on, the player may select any unit.
    bool IsFullControl() const { return m_fullControl != 0; }
    void SetFullControl(bool on) { m_fullControl = on ? 1 : 0; }
    void SetHandsOff(bool on) { m_handsOff = on ? 1 : 0; }

    // Formats a line with the checked formatter (formats may come from data) and keeps it among
    // the recent lines shown in the error colour. Never a box: conditions print their reasons at
    // every check.
    template <class... Args>
    void PrintError(const char* format, const Args&... args) {
        AddErrorLine(FormatText(format, args...));
    }
    void AddErrorLine(std::string line);
    // The recent error lines, oldest first (at most kErrorLineCount).
    std::vector<std::string> GetErrorLines() const;
    // Every error line printed since the console was made.
    uint64_t GetErrorLineTotal() const { return m_errorTotal; }
    void ClearErrorLines();

    static constexpr size_t kErrorLineCount = 32;

    // ---- Commands typed into the console
    // One history line: a line the player typed (kind 0) or one printed (kind 1).
    struct SHistoryLine {
        int kind = 0;
        std::string text;
    };
    static constexpr size_t kHistoryLineCount = 200;
    static constexpr size_t kInputLength = 100;
    const std::string& GetInputLine() const { return m_input; }
    // Runs a typed line: it enters the history, its first word picks the command (any letter
    // case), and what the command prints follows it. A word no command knows, and a cheat
    // command while other players take part, print the unknown-command line.
    void Execute(const std::string& line);
    // Formats with the checked formatter and keeps the text as a printed line.
    template <class... Args>
    void Print(const char* format, const Args&... args) {
        PushLine(1, FormatText(format, args...));
    }
    // Newest first.
    const std::vector<SHistoryLine>& GetHistory() const { return m_history; }

    uint8_t m_handsOff = 0;
    uint8_t m_fullControl = 0;
    // While the "norevolts" switch is on, no rebel army rises.
    uint8_t m_noRevolts = 0;

private:
    void PushLine(int kind, std::string text);
    void OnKey(int key);
    // Loads the typed line that is the n-th most recent (n = the recall position).
    void RecallCommand();

    std::vector<SHistoryLine> m_history;  // newest first, at most kHistoryLineCount
    std::string m_input;
    int m_recall = 0;  // 0: not recalling
    bool m_open = false;
    std::array<std::string, kErrorLineCount> m_errorLines;
    uint64_t m_errorTotal = 0;
};

// Null while no console exists.
extern CConsole* g_console;

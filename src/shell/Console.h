// CConsole, the in-game console g_console: a text line drawn over the map that opens and closes
// on _CVQEVT_TOGGLE_CONSOLE_. The input translator hands it that event directly; the game frame
// draws it after the display list. The in-game shell completes the console (commands, text).
#pragma once

#include "core/VQObj.h"

#include <cstdint>

class CConsole : public CDrawable {
public:
    CConsole() = default;

    // _CVQEVT_TOGGLE_CONSOLE_ opens a closed console and closes an open one (answer 3).
    int HandleEvent(CVQEvent* event) override;
    // Draws the console while it is open.
    int Draw(int layer = 0) override;

    bool IsOpen() const { return m_open; }
    // While the "handsoff" switch is on, message boxes do not pause the game.
    bool IsHandsOff() const { return m_handsOff != 0; }

    uint8_t m_handsOff = 0;

private:
    bool m_open = false;
};

// Null while no console exists.
extern CConsole* g_console;

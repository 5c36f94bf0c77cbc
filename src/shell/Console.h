// CConsole, the in-game command console g_console (null while none exists). The widgets read
// its hands-off switch: while it is on, message boxes do not pause the game.
#pragma once

#include "core/VQObj.h"

#include <cstdint>

class CConsole : public CVQObj {
public:
    CConsole() = default;

    bool IsHandsOff() const { return m_handsOff != 0; }

    uint8_t m_handsOff = 0;  // the "handsoff" command's switch
};

extern CConsole* g_console;

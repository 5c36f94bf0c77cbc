// CInterface, the in-game interface g_interface: routes input events and game-wide events to the
// windows, the player and the map, keeps the click permit that lets widgets act on one click per
// frame, and holds the list of open dialog windows and the list of the interface buttons.
#pragma once

#include "core/VQObj.h"
#include "engine/draw/DisplayList.h"

#include <cstdint>

class CInterface : public CVQObj {
public:
    CInterface() = default;

    // Places the interface's parts for the current screen size.
    virtual void Layout();

    // Routes an input event; the answer of the receiver that took it, 0 when none did.
    virtual int DispatchInput(CVQEvent* event);
    // Routes a game-wide event; the first non-zero answer, 0 when none.
    virtual int HandleFrontEndEvent(CVQEvent* event);

    // The dialog windows, drawn first to last and offered input last to first.
    CVQObjectList& GetWindowList() { return m_windowList; }
    // The interface buttons of "config\buttons.txt" (owned), drawn and given input by the
    // interface.
    CSpriteList& GetButtonSprites() { return m_buttonSprites; }

    uint8_t m_clickPermit = 0;  // set by every tick event; a widget acting on a click clears it
    uint8_t m_hoverToken = 0;   // set by every tick event; the first button taking its hover frame clears it

private:
    CVQObjectList m_windowList;
    CSpriteList m_buttonSprites;
};

extern CInterface* g_interface;

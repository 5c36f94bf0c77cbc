// The input translator g_input: turns key presses and the polled mouse position into input
// events of the game (_CVQEVT_KEYUP_, _CVQEVT_MOUSEMOVE_, _CVQEVT_MOUSELBHELD_) at the tail of
// g_inputQueue, which the frames process. Special keys become the game's own key codes;
// printable keys become characters with Shift and Caps Lock. Main thread only.
#pragma once

#include "core/Geometry.h"

#include <cstdint>

// Game key codes of the special keys.
constexpr int kKeyUp = 1;
constexpr int kKeyDown = 2;
constexpr int kKeyLeft = 3;
constexpr int kKeyRight = 4;
constexpr int kKeyDelete = 7;
constexpr int kKeyEscape = 14;
constexpr int kKeyHome = 16;
constexpr int kKeyEnd = 17;
constexpr int kKeyPause = 19;
constexpr int kKeySectionSign = -89;  // the byte 0xA7 read as a signed character
constexpr int kKeyF1 = 255;
constexpr int kKeyShiftF1 = 256;
constexpr int kKeyPageUp = 260;
constexpr int kKeyPageDown = 261;
constexpr int kKeyScreenshot = 266;  // F11
constexpr int kKeyTab = 267;

// SDL modifier bits that the character translation reads.
constexpr int kModLeftShift = 0x0001;
constexpr int kModRightShift = 0x0002;
constexpr int kModCaps = 0x2000;

class CInputState {
public:
    // Queues the game key code of a special key, toggles the console, or sets a held flag.
    void PostSpecialKey(int key, int modifiers);
    // Queues the character of a key, shifted by the left Shift or Caps Lock.
    void PostCharacterKey(int key, int modifiers);
    // Clears the held flags of Ctrl and Shift.
    void OnKeyRelease(int key, int modifiers);
    // Reads the mouse position from SDL and queues move and drag events.
    void PollMouse();
    // The same for a position in window coordinates.
    void PollMouseAt(int windowX, int windowY);
};

// Made by start-up, deleted by the shutdown of a failed start.
extern CInputState* g_input;

using SMousePoint = CPoint;

extern uint8_t g_ctrlDown;
extern uint8_t g_shiftDown;
// The last polled position clamped to the back buffer.
extern SMousePoint g_mousePos;
// The last polled position relative to the window origin, negatives raised to 0, not clamped.
extern SMousePoint g_lastMousePos;
extern SMousePoint g_mouseDelta;
// The clock's raw tick count at the last mouse move; roll-over texts wait for the mouse to rest.
extern int g_lastMouseMoveTick;
// Set by the main loop's event handler while the left (right) button is held.
extern uint8_t g_leftButtonDown;
extern uint8_t g_rightButtonDown;

// True while a Ctrl key is held.
bool IsCtrlDown();
// Clears the held flags and the mouse positions (start of a test, a new window).
void ResetInputState();

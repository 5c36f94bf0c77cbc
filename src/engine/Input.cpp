/*
 * Turns SDL key codes and mouse positions into input events that wait in the scheduler's queue
 * until a frame processes them. A key press goes to both key methods: one handles Ctrl, Shift, the
 * console and special keys, the other drops what is no character and queues the rest. The held
 * flags are globals set on press and cleared on release; they choose a special key's shifted code,
 * while characters follow the modifier bits passed in.
 */
#include "engine/Input.h"

#include "core/GameClock.h"
#include "core/Identity.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "shell/Console.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <memory>

CInputState* g_input = nullptr;
uint8_t g_ctrlDown = 0;
uint8_t g_shiftDown = 0;
SMousePoint g_mousePos;
SMousePoint g_lastMousePos;
SMousePoint g_mouseDelta;
int g_lastMouseMoveTick = 0;
uint8_t g_leftButtonDown = 0;
uint8_t g_rightButtonDown = 0;

namespace {

// A special key's game code, and its code while Shift is held.
struct SSpecialKey {
    int sdlKey;
    int code;
    int shiftedCode;
};

constexpr std::array<SSpecialKey, 23> kSpecialKeys = {{
    {SDLK_UP, kKeyUp, kKeyUp},
    {SDLK_DOWN, kKeyDown, kKeyDown},
    {SDLK_LEFT, kKeyLeft, kKeyLeft},
    {SDLK_RIGHT, kKeyRight, kKeyRight},
    {SDLK_DELETE, kKeyDelete, kKeyDelete},
    {SDLK_ESCAPE, kKeyEscape, kKeyEscape},
    {SDLK_HOME, kKeyHome, kKeyHome},
    {SDLK_END, kKeyEnd, kKeyEnd},
    {SDLK_PAUSE, kKeyPause, kKeyPause},
    {220, kKeySectionSign, kKeySectionSign},
    {SDLK_F1, kKeyF1, kKeyShiftF1},
    {SDLK_F2, 354, 257},
    {SDLK_F3, 353, 258},
    {SDLK_F4, 352, 259},
    {SDLK_F5, 351, 260},
    {SDLK_F6, 350, 261},
    {SDLK_F7, 349, 262},
    {SDLK_F8, 348, 263},
    {SDLK_F9, 347, 264},
    {SDLK_F10, 346, 265},
    {SDLK_F11, kKeyScreenshot, kKeyScreenshot},
    {SDLK_PAGEUP, kKeyPageUp, kKeyPageUp},
    {SDLK_PAGEDOWN, kKeyPageDown, kKeyPageDown},
}};

// Codes that stand for "open or close the console" in the table walk below.
constexpr int kConsoleToggle = -1000;

void QueueInput(int type, int first, int second, int third, int fourth) {
    g_scheduler.QueueInputEvent(std::make_unique<CVQInputEvent>(type, first, second, third, fourth));
}

// The console takes the toggle directly; nothing is queued.
void ToggleConsole() {
    CVQGenericEvent toggle(_CVQEVT_TOGGLE_CONSOLE_, g_everyoneID);
    if (g_console) g_console->HandleEvent(&toggle);
}

// Reads the global Shift flag, so either Shift key counts: F2 gives 354, or 257 with Shift. 0
// means the key is not special.
int SpecialKeyCode(int key) {
    const bool shift = g_shiftDown != 0;
    if (key == SDLK_TAB) return shift ? kConsoleToggle : kKeyTab;
    if (key == SDLK_F12) return shift ? kKeyTab : kConsoleToggle;
    for (const SSpecialKey& special : kSpecialKeys)
        if (special.sdlKey == key) return shift ? special.shiftedCode : special.code;
    return 0;
}

}  // namespace

void CInputState::PostSpecialKey(int key, int modifiers) {
    if (key == SDLK_LCTRL || key == SDLK_RCTRL) {
        g_ctrlDown = 1;
        return;
    }
    if (key == SDLK_LSHIFT || key == SDLK_RSHIFT) {
        g_shiftDown = 1;
        return;
    }
    const int code = SpecialKeyCode(key);
    if (code == 0) return;
    // The toggle mark is no key code, so it has to be caught before the queueing below.
    if (code == kConsoleToggle) {
        ToggleConsole();
        return;
    }
    QueueInput(_CVQEVT_KEYUP_, code, modifiers, 0, 0);
}

void CInputState::PostCharacterKey(int key, int modifiers) {
    // 0xA7 is the fonts' colour-code mark: it never reaches a text as a typed character.
    if (key == 17 || key == kKeySectionSign || key == 127 || key >= 4096) return;
    // Only the left Shift's bit shifts characters.
    const bool shift = (modifiers & kModLeftShift) != 0;
    const bool upper = shift || (modifiers & kModCaps) != 0;
    // SDL reports letters in lower case: 97 ('a') becomes 65 ('A').
    if (key >= 68 && key <= 122 && upper) key -= 32;
    // Digits move 16 down, so 49 ('1') becomes 33 ('!').
    if (key >= 49 && key <= 57 && upper) key -= 16;
    // Zero has its own case, as 48 - 16 would be a space; minus becomes an underscore with Shift
    // but not with Caps Lock.
    if (key == 48 && upper)
        key = 61;
    else if (shift && key == 45)
        key = 95;
    QueueInput(_CVQEVT_KEYUP_, key, modifiers, 0, 0);
}

void CInputState::OnKeyRelease(int key, int) {
    if (key == SDLK_LCTRL || key == SDLK_RCTRL) g_ctrlDown = 0;
    if (key == SDLK_LSHIFT || key == SDLK_RSHIFT) g_shiftDown = 0;
}

void CInputState::PollMouse() {
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    PollMouseAt(x, y);
}

void CInputState::PollMouseAt(int windowX, int windowY) {
    // With the origin at 100, window x 90 gives 0, not -10.
    const int x = std::max(windowX - g_windowOrigin.left, 0);
    const int y = std::max(windowY - g_windowOrigin.top, 0);
    if (x != g_lastMousePos.x || y != g_lastMousePos.y) {
        g_mouseDelta = {x - g_lastMousePos.x, y - g_lastMousePos.y};
        QueueInput(_CVQEVT_MOUSEMOVE_, 0, 0, x, y);
        g_lastMouseMoveTick = g_gameClock ? g_gameClock->GetTicks() : 0;
    }
    // Stored only now, because the comparison and the delta above need the previous poll's
    // position.
    g_lastMousePos = {x, y};
    const int width = g_backBuffer ? g_backBuffer->GetWidth() : 0;
    const int height = g_backBuffer ? g_backBuffer->GetHeight() : 0;
    // In a buffer 800 wide, x 805 becomes 799. Without a buffer the inner max keeps the upper
    // bound at 0, as std::clamp must not get one below the lower bound.
    g_mousePos = {std::clamp(x, 0, std::max(width - 1, 0)), std::clamp(y, 0, std::max(height - 1, 0))};
    // Repeated on each poll while the button is down, even if the pointer rests.
    if (g_leftButtonDown) QueueInput(_CVQEVT_MOUSELBHELD_, 0, 0, g_mousePos.x, g_mousePos.y);
}

bool IsCtrlDown() { return g_ctrlDown != 0; }

// The next poll measures from (0, 0), so a pointer elsewhere then counts as moved.
void ResetInputState() {
    g_ctrlDown = g_shiftDown = 0;
    g_mousePos = g_lastMousePos = g_mouseDelta = {};
    g_lastMouseMoveTick = 0;
    g_leftButtonDown = g_rightButtonDown = 0;
}

// Input translation: SDL key and mouse events through the main loop's event handler and the
// input translator, and the polled mouse, checked on the input events they queue.
#include "engine/Input.h"

#include "EngineTestSupport.h"
#include "SdlEvents.h"
#include "core/GameClock.h"
#include "engine/MainLoop.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "shell/Console.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// A plain copy of a queued event, comparable after the event itself is deleted. Keys use the first
// two values for code and modifiers; mouse events use the last two for x and y, and the wheel puts
// its amount in the second.
struct SQueued {
    int type;
    int values[4];
    friend bool operator==(const SQueued&, const SQueued&) = default;
    // GoogleTest prints the elements of a Queue with this when a comparison fails.
    friend std::ostream& operator<<(std::ostream& out, const SQueued& q) {
        return out << "{" << q.type << ": " << q.values[0] << ", " << q.values[1] << ", " << q.values[2] << ", "
                   << q.values[3] << "}";
    }
};
using Queue = std::vector<SQueued>;

// Key presses are queued under the key-up type: the tests send KeyDown and expect this event.
SQueued Key(int code, int modifiers = 0) { return {_CVQEVT_KEYUP_, {code, modifiers, 0, 0}}; }
SQueued Mouse(int type, int x, int y) { return {type, {0, 0, x, y}}; }

SDL_Event KeyUp(SDL_Keycode key) {
    SDL_Event event = KeyDown(key);
    event.type = SDL_KEYUP;
    return event;
}

// SDL counts successive clicks in the clicks field: 1 for a single click, 2 for the second press
// of a double click.
SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Takes the queued input events, oldest first, and empties the queue.
Queue TakeQueued() {
    Queue queue;
    // The values are copied out before ProcessInputEvents deletes the events; the nodes' pointers
    // must not be read after that call.
    for (auto* node = g_inputQueue.GetHeadNode(); node; node = node->next) {
        const CVQInputEvent* event = node->value;
        queue.push_back({event->GetType(), {event->GetValue(0), event->GetValue(1), event->GetValue(2),
                                            event->GetValue(3)}});
    }
    g_scheduler.ProcessInputEvents();  // no interface: they are only deleted
    return queue;
}

// Runs the input code against a real SDL window under the dummy driver. The global input and
// console pointers refer to members of the fixture, so TearDown clears them before those members
// are destroyed.
class InputTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(64, 48);
        ResetInputState();
        g_input = &m_input;
        g_console = &m_console;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    }
    void TearDown() override {
        TakeQueued();
        // Some tests stop the clock themselves, so it may already be gone here.
        if (g_gameClock) CGameClock::Stop();
        g_input = nullptr;
        g_console = nullptr;
        g_windowOrigin = {};
        ResetInputState();
        // This override replaces the base version, so without the call the video object and the
        // palettes would outlive the test.
        CVideoTest::TearDown();
    }

    CInputState m_input;
    CConsole m_console;
};

// Left Shift and Caps shift letters and digits, each with its own exceptions, while right Shift
// leaves '1' unchanged yet still turns the plus keys into '?'. Some keys queue a special code
// before their character: Escape gives 14 then 27, Tab 267 then 9. Holding Shift swaps Tab and
// F12: Tab then toggles the console and F12 sends 267. The special keys need a Shift press sent
// first, because their rows depend on the held flag.
TEST_F(InputTest, KeyPressesBecomeGameKeyCodesAndCharacters) {
    const Uint16 left = KMOD_LSHIFT;
    const Uint16 right = KMOD_RSHIFT;
    const Uint16 caps = KMOD_CAPS;
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        Queue queued;
        bool consoleOpen;
    } kCases[] = {
        {"plain letter", {KeyDown('a')}, {Key('a')}, false},
        {"left Shift letter", {KeyDown('a', left)}, {Key('A', left)}, false},
        {"left Shift digit", {KeyDown('1', left)}, {Key('!', left)}, false},
        {"right Shift is no shift for characters", {KeyDown('1', right)}, {Key('1', right)}, false},
        {"Caps letter", {KeyDown('a', caps)}, {Key('A', caps)}, false},
        {"Caps digit", {KeyDown('1', caps)}, {Key('!', caps)}, false},
        {"Caps zero", {KeyDown('0', caps)}, {Key('=', caps)}, false},
        {"Caps minus stays", {KeyDown('-', caps)}, {Key('-', caps)}, false},
        {"left Shift minus", {KeyDown('-', left)}, {Key('_', left)}, false},
        {"left Shift bracket", {KeyDown('[', left)}, {Key(';', left)}, false},
        {"Escape", {KeyDown(SDLK_ESCAPE)}, {Key(14), Key(27)}, false},
        {"Delete", {KeyDown(SDLK_DELETE)}, {Key(7)}, false},
        {"arrows", {KeyDown(SDLK_UP), KeyDown(SDLK_RIGHT)}, {Key(1), Key(4)}, false},
        {"Home End Pause", {KeyDown(SDLK_HOME), KeyDown(SDLK_END), KeyDown(SDLK_PAUSE)}, {Key(16), Key(17), Key(19)},
         false},
        {"key 220", {KeyDown(220)}, {Key(-89), Key(220)}, false},
        {"F1 F2 F10 F11", {KeyDown(SDLK_F1), KeyDown(SDLK_F2), KeyDown(SDLK_F10), KeyDown(SDLK_F11)},
         {Key(255), Key(354), Key(346), Key(266)}, false},
        {"Page Up and Down", {KeyDown(SDLK_PAGEUP), KeyDown(SDLK_PAGEDOWN)}, {Key(260), Key(261)}, false},
        {"Tab", {KeyDown(SDLK_TAB)}, {Key(267), Key(9)}, false},
        {"F12 toggles the console", {KeyDown(SDLK_F12)}, {}, true},
        {"F12 twice", {KeyDown(SDLK_F12), KeyDown(SDLK_F12)}, {}, false},
        // With Shift held the special keys read the held flag, not the modifier bits.
        {"Shift F1 and F5", {KeyDown(SDLK_LSHIFT), KeyDown(SDLK_F1), KeyDown(SDLK_F5)}, {Key(256), Key(260)}, false},
        {"right Shift F10", {KeyDown(SDLK_RSHIFT), KeyDown(SDLK_F10)}, {Key(265)}, false},
        {"Shift Tab toggles and types a tab", {KeyDown(SDLK_LSHIFT), KeyDown(SDLK_TAB, left)}, {Key(9, left)}, true},
        {"Shift F12", {KeyDown(SDLK_LSHIFT), KeyDown(SDLK_F12, left)}, {Key(267, left)}, false},
        {"Shift released", {KeyDown(SDLK_LSHIFT), KeyUp(SDLK_LSHIFT), KeyDown(SDLK_F1)}, {Key(255)}, false},
        {"keypad digits", {KeyDown(SDLK_KP_7), KeyDown(SDLK_KP_0), KeyDown(SDLK_KP_1)}, {Key('7'), Key('0'), Key('1')},
         false},
        {"keypad Enter", {KeyDown(SDLK_KP_ENTER)}, {Key(13)}, false},
        {"keypad minus", {KeyDown(SDLK_KP_MINUS)}, {Key('-')}, false},
        {"Shift plus is a question mark", {KeyDown('+', left)}, {Key('?', left)}, false},
        {"right Shift keypad plus", {KeyDown(SDLK_KP_PLUS, right)}, {Key('?', right)}, false},
        {"Shift key 189", {KeyDown(189, right)}, {Key('?', right)}, false},
        {"Ctrl queues nothing", {KeyDown(SDLK_LCTRL)}, {}, false},
    };
    for (const auto& c : kCases) {
        // Some rows end with Shift still held, which would change the codes of the next row's
        // special keys.
        ResetInputState();
        TakeQueued();
        // The handler returns 1 even for events that queue nothing, such as Ctrl or F12.
        for (const SDL_Event& event : c.events) EXPECT_EQ(HandleSdlEvent(event), 1) << c.name;
        EXPECT_EQ(TakeQueued(), c.queued) << c.name;
        EXPECT_EQ(m_console.IsOpen(), c.consoleOpen) << c.name;
        // Closes a console the row left open. Assigning in place keeps g_console pointing at the
        // same object.
        m_console = CConsole();
    }
}

// Left and right keys share one flag, so releasing the left Ctrl ends a hold begun with the right
// one. Without a clock a press still sets the flag but a release is ignored, which is why Shift
// remains down at the end.
TEST_F(InputTest, HeldFlagsFollowPressAndReleaseOnceTheClockExists) {
    HandleSdlEvent(KeyDown(SDLK_RCTRL));
    HandleSdlEvent(KeyDown(SDLK_LSHIFT));
    EXPECT_TRUE(IsCtrlDown());
    EXPECT_EQ(g_shiftDown, 1);
    HandleSdlEvent(KeyUp(SDLK_LCTRL));  // either Ctrl clears the flag
    HandleSdlEvent(KeyUp(SDLK_RSHIFT));
    EXPECT_FALSE(IsCtrlDown());
    EXPECT_EQ(g_shiftDown, 0);

    CGameClock::Stop();
    HandleSdlEvent(KeyDown(SDLK_LSHIFT));
    HandleSdlEvent(KeyDown('x'));  // presses count without a clock
    HandleSdlEvent(KeyUp(SDLK_LSHIFT));
    EXPECT_EQ(g_shiftDown, 1);
    // The character stays a lower-case x although the held flag is 1, because characters follow
    // the modifier bits of their own event, and this one has none.
    EXPECT_EQ(TakeQueued(), (Queue{Key('x')}));
}

// The second press of a double click queues 21 in place of another 18, and a third press queues
// nothing, though it still marks the button as held. The held columns give the state after the
// row's last event, so the double click, which ends on a press, leaves the left button down.
TEST_F(InputTest, MouseButtonsBecomeInputEvents) {
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        Queue queued;
        uint8_t leftHeld;
        uint8_t rightHeld;
    } kCases[] = {
        {"left click", {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 7, 8)},
         {Mouse(18, 5, 6), Mouse(15, 7, 8)}, 0, 0},
        {"double click",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 5, 6),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 5, 6)},
         {Mouse(18, 5, 6), Mouse(15, 5, 6), Mouse(21, 5, 6)}, 1, 0},
        {"triple click makes no event", {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 1, 1)}, {}, 1, 0},
        {"right button", {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 9, 4)}, {Mouse(19, 9, 4)}, 0, 1},
        {"right release",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 9, 4), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 9, 5)},
         {Mouse(19, 9, 4), Mouse(16, 9, 5)}, 0, 0},
        {"middle button only on release",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2, 3), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 2, 3)},
         {Mouse(17, 2, 3)}, 0, 0},
    };
    for (const auto& c : kCases) {
        // Clears the held buttons of the row before; its events are already gone, since TakeQueued
        // empties the queue.
        ResetInputState();
        for (const SDL_Event& event : c.events) EXPECT_EQ(HandleSdlEvent(event), 1) << c.name;
        EXPECT_EQ(TakeQueued(), c.queued) << c.name;
        EXPECT_EQ(g_leftButtonDown, c.leftHeld) << c.name;
        EXPECT_EQ(g_rightButtonDown, c.rightHeld) << c.name;
    }
}

TEST_F(InputTest, MouseButtonsMakeNoEventsWithoutAClock) {
    CGameClock::Stop();
    HandleSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // A nonzero amount, so that the empty queue can only come from the stopped clock.
    wheel.wheel.y = 1;
    HandleSdlEvent(wheel);
    EXPECT_TRUE(TakeQueued().empty());
    // The held flag is kept even without a clock; only the event is dropped.
    EXPECT_EQ(g_leftButtonDown, 1);
}

TEST_F(InputTest, WheelCarriesItsAmountAndTheMouseRelativeToTheWindowOrigin) {
    SDL_WarpMouseInWindow(g_window, 30, 25);
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    ASSERT_EQ(x, 30);  // the dummy driver keeps the warped position
    // The origin is a rectangle of left, top, right and bottom, here 64 by 48 like the video mode.
    // The mouse at 30, 25 is therefore reported as 30 - 10 = 20 and 25 - 20 = 5.
    g_windowOrigin = {10, 20, 74, 68};
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    for (int amount : {-2, 1}) {
        wheel.wheel.y = amount;
        EXPECT_EQ(HandleSdlEvent(wheel), 1);
        EXPECT_EQ(TakeQueued(), (Queue{{_CVQEVT_MOUSEWHEEL_, {0, amount, 20, 5}}}));
    }
}

// A move is queued only when the point differs from the last one, while a drag is queued on every
// poll with the left button held, after any move. Negative coordinates become 0 first; the move
// event and the delta then use the unclamped point, the position and the drag the one held inside
// the window. So x 69 moves to 69 but drags at 63, and the next step's delta is 0 - 69 = -69.
// Without movement the old delta stays.
TEST_F(InputTest, PollingQueuesMovesOnlyWhenTheMouseMovedAndDragsWhileTheLeftButtonIsHeld) {
    CManualTimer* timer = nullptr;
    CGameClock::Stop();
    auto manual = std::make_unique<CManualTimer>();
    // The clock takes ownership of the timer, so the raw pointer is taken before the move and is
    // valid only while this clock runs.
    timer = manual.get();
    CGameClock::Start(CGameClock::kPeriodMs, std::move(manual));
    timer->FireTimes(4);
    // The timer is not fired again, so all the steps below happen at this same tick.
    const int ticks = g_gameClock->GetTicks();

    const struct {
        const char* name;
        int x, y;
        bool leftHeld;
        Queue queued;
        SMousePoint position;
        SMousePoint delta;
    } kSteps[] = {
        {"first move", 5, 7, false, {Mouse(14, 5, 7)}, {5, 7}, {5, 7}},
        {"no movement", 5, 7, false, {}, {5, 7}, {5, 7}},
        {"held without movement drags", 5, 7, true, {Mouse(20, 5, 7)}, {5, 7}, {5, 7}},
        {"held again drags again", 5, 7, true, {Mouse(20, 5, 7)}, {5, 7}, {5, 7}},
        {"past the right edge is clamped for the position only", 64 + 5, 10, true,
         {Mouse(14, 69, 10), Mouse(20, 63, 10)}, {63, 10}, {64, 3}},
        {"negative is raised to 0", -4, 50, false, {Mouse(14, 0, 50)}, {0, 47}, {-69, 40}},
    };
    for (const auto& step : kSteps) {
        // The flag is set directly, since PollMouseAt is given only a position.
        g_leftButtonDown = step.leftHeld ? 1 : 0;
        m_input.PollMouseAt(step.x, step.y);
        EXPECT_EQ(TakeQueued(), step.queued) << step.name;
        EXPECT_EQ(g_mousePos.x, step.position.x) << step.name;
        EXPECT_EQ(g_mousePos.y, step.position.y) << step.name;
        EXPECT_EQ(g_mouseDelta.x, step.delta.x) << step.name;
        EXPECT_EQ(g_mouseDelta.y, step.delta.y) << step.name;
    }
    EXPECT_EQ(g_lastMousePos.x, 0);
    EXPECT_EQ(g_lastMouseMoveTick, ticks);
}

TEST_F(InputTest, PollingSubtractsTheWindowOriginFromSdlsMousePosition) {
    g_windowOrigin = {8, 4, 72, 52};
    SDL_WarpMouseInWindow(g_window, 20, 30);
    m_input.PollMouse();
    EXPECT_EQ(TakeQueued(), (Queue{Mouse(14, 12, 26)}));
    // Now left of and above the origin: 2 - 8 and 1 - 4 are negative and are raised to 0, which
    // still counts as a move from 12, 26.
    SDL_WarpMouseInWindow(g_window, 2, 1);
    m_input.PollMouse();
    EXPECT_EQ(TakeQueued(), (Queue{Mouse(14, 0, 0)}));
}

}  // namespace

// The main loop: a paced loop on the main thread that turns SDL events into input events, pumps
// the network and the music, and runs one frame per pass, the front-end frame while the front end
// is active and the game frame while a game runs. It starts a game when the front end hands one
// over and keeps any exception of a game frame from ending the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

union SDL_Event;
class CLagMessage;
class ITimerService;

// Below this many ms a pass sleeps 1 ms before the next.
constexpr int kPassSleepThresholdMs = 10;
// The raw clock ticks (15 ms each) a game frame may spend on due events.
constexpr int kDueEventTickBudget = 3;
// The raw clock ticks between two pings.
constexpr int kPingIntervalTicks = 100;
// The exit code of a game start whose video mode could not be set again.
constexpr int kGameStartFailureExitCode = 1;

// Set while a game frame runs; a game frame entered while it is set returns at once.
extern uint8_t g_gameFrameGuard;
// The clock's raw tick count when the last ping was sent.
extern int g_lastPingTicks;
// The lag window while one is shown; the interface's window list owns it.
extern CLagMessage* g_lagMessage;

// Hands one SDL event on: mouse buttons and the wheel become input events, keys go to the input
// translator, window events are logged. 0 when the window was closed (or SDL quits), else 1.
int HandleSdlEvent(const SDL_Event& event);
// One pass of a running game.
void GameFrame();
// GameFrame as the loop calls it: an exception escaping the frame is caught and dropped.
void RunGameFrameCatching();
// One pass of the front end.
void FrontEndFrame();
// The game start after the front end handed a game over: the video again, the waiting picture,
// a new battle history and session. False when the video mode could not be set again (reported).
bool StartGame();
// Keeps the window responsive during long loads; answers 0 (no message is dispatched).
int PumpWindowsMessage();
// The network object's boot-up step, when a network object exists.
void NetworkBootUpStep();
// Tells the ambient sounds where the listener is: the middle of the map view.
void PublishAmbientListeningPoint();

// Runs passes until the window closes or the video stops; answers g_exitCode.
int RunMainLoop();
// What one run of the loop carries from pass to pass; each RunMainLoop starts a fresh one, so the
// test hooks count passes from its own start.
struct SMainLoopState {
    bool gameStarted = false;
    int passes = 0;
};
// One pass of the loop, unpaced: the SDL events, the network and music, the front-end or game
// frame, then the test hooks due at this pass. False once the loop is to end.
bool RunMainLoopPass(SMainLoopState& state);
// The test hooks' input: a left click (a right one with `right`) at a window point (the pointer
// moves there and stays), and the keys of a text ("{name}" presses a named key, "{/name}" releases it).
void PushClickAt(int x, int y, bool right = false, int clicks = 1);
void PushDragEnd(int x, int y, bool press);
// The pointer moves to the point, no button pressed (a walk takes it off what it pictures).
void PushPointerMove(int x, int y);
void PushTypedText(const std::string& text);
// A press of the screenshot key F11, and the window's close, as the player's own.
void PushScreenshotKey();
void PushWindowClose();

// For the end-to-end tests only: after this many passes the loop queues a window-close event
// itself (0: never). The program takes it from the environment variable VQ_QUIT_AFTER_FRAMES.
void SetQuitAfterFrames(int passes);
// Likewise: after this many passes the loop queues a left click in the middle of the window
// (VQ_CLICK_AFTER_FRAMES), or a press of the screenshot key F11 (VQ_SCREENSHOT_AFTER_FRAMES, a
// list of passes separated by commas; each call adds one).
void SetClickAfterFrames(int passes);
// A click at the window point after that many passes: the right button with `right`; a click
// count of 2 is the second click of a double click; 0 only presses the left button there and -1
// only lets it go there (the two ends of a drag).
void AddClickAtFrame(int passes, int x, int y, bool right = false, int clicks = 1);
void SetScreenshotAfterFrames(int passes);
// Likewise: after this many passes the keys of the text are pressed (VQ_TYPE_AFTER_FRAMES holds
// "passes:text" entries separated by ";"; each call adds one). A character is its own key; "{name}"
// presses the key SDL knows by that name ("{F5}", "{Return}", "{Left Ctrl}") and "{/name}" lets it go.
void SetTypeAfterFrames(int passes, const std::string& text);
// Likewise: the game clock counts this many of its ticks at every pass instead of following the
// real clock (VQ_CLOCK_TICKS_PER_PASS; 0: the real clock), so that a scripted walk meets the same
// game hour at the same pass however loaded the machine is. Answers the timer to start the clock
// on, null for the real clock.
void SetClockTicksPerPass(int ticks);
std::unique_ptr<ITimerService> MakePassDrivenTimer();

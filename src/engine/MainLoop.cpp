#include "engine/MainLoop.h"

#include "combat/BattleHistory.h"
#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/CountryTagTable.h"
#include "engine/Input.h"
#include "engine/Startup.h"
#include "engine/WalkScript.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/sound/PatternList.h"
#include "engine/sound/Song.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "platform/Timer.h"
#include "shell/Console.h"
#include "shell/Interface.h"
#include "shell/LagMessage.h"
#include "shell/Player.h"
#include "world/GameMap.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

uint8_t g_gameFrameGuard = 0;
int g_lastPingTicks = 0;
CLagMessage* g_lagMessage = nullptr;

namespace {

int g_quitAfterFrames = 0;
int g_clockTicksPerPass = 0;
CManualTimer* g_passDrivenTimer = nullptr;  // owned by the game clock
int g_clickAfterFrames = 0;
struct SClickAt {
    int passes;
    int x;
    int y;
    bool right;
    int clicks;  // 0: only the left button's press, -1: only its release (a drag's two ends)
};
std::vector<SClickAt> g_clicksAt;
std::vector<int> g_screenshotAfterFrames;
struct STypeAt {
    int passes;
    std::string text;
};
std::vector<STypeAt> g_typedAt;

constexpr const char* kGameFileExtension = ".vqg";
// The waiting screen's mark of a player whose session differs: red "!!!!!".
constexpr const char* kCheckMismatchMark = "\xA7" "007!!!!!";
constexpr uint32_t kWaitingLineColour = 0xFFFFFFFFu;

// Clears the guard on every way out of a game frame: a guard left set by an exception would make
// every later frame return at once and freeze the game for ever.
class CGameFrameGuard {
public:
    CGameFrameGuard() { g_gameFrameGuard = 1; }
    ~CGameFrameGuard() { g_gameFrameGuard = 0; }
    CGameFrameGuard(const CGameFrameGuard&) = delete;
    CGameFrameGuard& operator=(const CGameFrameGuard&) = delete;
};

int RawTicks() { return g_gameClock ? g_gameClock->GetTicks() : 0; }

// Ticks between two readings, right across a wrap of the counter.
int TicksBetween(int earlier, int later) {
    return static_cast<int>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

void DeleteLoadImage() {
    delete g_loadImage;
    g_loadImage = nullptr;
}

void QueueMouseInput(int type, int x, int y) {
    g_scheduler.QueueInputEvent(std::make_unique<CVQInputEvent>(type, 0, 0, x, y));
}

void OnMouseButtonDown(const SDL_MouseButtonEvent& button) {
    if (button.button == SDL_BUTTON_LEFT) g_leftButtonDown = 1;
    if (button.button == SDL_BUTTON_RIGHT) g_rightButtonDown = 1;
    if (!g_gameClock) return;
    if (button.button == SDL_BUTTON_LEFT && button.clicks == 1) QueueMouseInput(_CVQEVT_MOUSELBDOWN_, button.x, button.y);
    if (button.button == SDL_BUTTON_LEFT && button.clicks == 2)
        QueueMouseInput(_CVQEVT_MOUSELBDOUBLECLICK_, button.x, button.y);
    if (button.button == SDL_BUTTON_RIGHT) QueueMouseInput(_CVQEVT_MOUSERBDOWN_, button.x, button.y);
}

void OnMouseButtonUp(const SDL_MouseButtonEvent& button) {
    if (button.button == SDL_BUTTON_LEFT) g_leftButtonDown = 0;
    if (button.button == SDL_BUTTON_RIGHT) g_rightButtonDown = 0;
    if (!g_gameClock) return;
    if (button.button == SDL_BUTTON_LEFT) QueueMouseInput(_CVQEVT_MOUSELBUP_, button.x, button.y);
    if (button.button == SDL_BUTTON_RIGHT) QueueMouseInput(_CVQEVT_MOUSERBUP_, button.x, button.y);
    if (button.button == SDL_BUTTON_MIDDLE) QueueMouseInput(_CVQEVT_MOUSEMBUP_, button.x, button.y);
}

void OnMouseWheel(const SDL_MouseWheelEvent& wheel) {
    if (!g_gameClock) return;
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    g_scheduler.QueueInputEvent(std::make_unique<CVQInputEvent>(_CVQEVT_MOUSEWHEEL_, 0, wheel.y,
                                                                x - g_windowOrigin.left, y - g_windowOrigin.top));
}

// Keypad keys become their plain characters; Shift makes "+" (and key 189) a "?".
int FoldKey(int key, int modifiers) {
    switch (key) {
        case SDLK_KP_ENTER: key = 13; break;
        case SDLK_KP_0: key = '0'; break;
        case SDLK_KP_PLUS: key = '+'; break;
        case SDLK_KP_MINUS: key = '-'; break;
        default:
            if (key >= SDLK_KP_1 && key <= SDLK_KP_9) key = '1' + (key - SDLK_KP_1);
            break;
    }
    if ((modifiers & KMOD_SHIFT) && (key == 189 || key == '+')) key = '?';
    return key;
}

void OnKeyDown(const SDL_Keysym& keysym) {
    const int modifiers = keysym.mod;
    const int key = FoldKey(keysym.sym, modifiers);
    if (!g_input) return;
    g_input->PostSpecialKey(key, modifiers);
    g_input->PostCharacterKey(key, modifiers);
}

int HandleWindowEvent(const SDL_WindowEvent& window) {
    const int id = static_cast<int>(window.windowID);
    switch (window.event) {
        case SDL_WINDOWEVENT_SHOWN: SDL_Log("Window %d shown", id); break;
        case SDL_WINDOWEVENT_HIDDEN: SDL_Log("Window %d hidden", id); break;
        case SDL_WINDOWEVENT_EXPOSED: SDL_Log("Window %d exposed", id); break;
        case SDL_WINDOWEVENT_MOVED: SDL_Log("Window %d moved to %d,%d", id, window.data1, window.data2); break;
        case SDL_WINDOWEVENT_RESIZED: SDL_Log("Window %d resized to %dx%d", id, window.data1, window.data2); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            SDL_Log("Window %d size changed to %dx%d", id, window.data1, window.data2);
            break;
        case SDL_WINDOWEVENT_MINIMIZED: SDL_Log("Window %d minimized", id); break;
        case SDL_WINDOWEVENT_MAXIMIZED: SDL_Log("Window %d maximized", id); break;
        case SDL_WINDOWEVENT_RESTORED: SDL_Log("Window %d restored", id); break;
        case SDL_WINDOWEVENT_ENTER: SDL_Log("Mouse entered window %d", id); break;
        case SDL_WINDOWEVENT_LEAVE: SDL_Log("Mouse left window %d", id); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Fetches the window surface anew.
            if (g_video) g_video->SetVideoMode(g_screenWidth, g_screenHeight, 16, g_windowed);
            SDL_Log("Window %d gained keyboard focus", id);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SDL_Log("Window %d lost keyboard focus", id); break;
        case SDL_WINDOWEVENT_CLOSE: SDL_Log("Window %d closed", id); return 0;
        case SDL_WINDOWEVENT_TAKE_FOCUS: SDL_Log("Window %d is offered a focus", id); break;
        case SDL_WINDOWEVENT_HIT_TEST: SDL_Log("Window %d has a special hit test", id); break;
        default: SDL_Log("Window %d got unknown event %d", id, static_cast<int>(window.event)); break;
    }
    return 1;
}

// The due events of a game frame, for at most the tick budget: the test comes before each run,
// so one due event always runs.
void RunDueEventsWithinBudget() {
    const int start = RawTicks();
    bool found = true;
    while (found && TicksBetween(start, RawTicks()) < kDueEventTickBudget) found = g_scheduler.RunOneDue();
}

bool IsGameShown() {
    return !IsFrontEndActive() && g_game && g_game->HasStarted() && g_game->m_endState == 0 && !g_game->m_winnerSet;
}

void DrawGame() {
    if (!IsGameShown()) return;
    if (g_displayList) g_displayList->DrawAll();
    if (g_console) g_console->Draw(0);
}

// A game that has ended goes back to the front end: the tutorial page after a tutorial, the
// winner, loser or end page otherwise.
void EndFinishedGame() {
    if (!g_game || g_game->m_endState == 0) return;
    if (g_video) g_video->ResetDisplay();
    if (g_interface) g_interface->Layout();
    if (GetScenarioInformationFlag()) {
        if (g_frontEnd) g_frontEnd->ShowPage(CNewFrontEnd::kTutorialPage);
        if (g_interface) g_interface->GetWindowList().DeleteAll();
    } else if (g_player) {
        g_player->ShowGameEndScreen();
    }
    delete g_game;
    g_game = nullptr;
    delete g_battleHistory;
    g_battleHistory = nullptr;
}

std::string WaitingLine(const SPlayerSlot& slot) {
    std::string mark;
    if (slot.ready) mark = g_game && slot.checkValue == g_game->m_checkValue ? "*" : kCheckMismatchMark;
    return slot.name + "(" + CountryNameFromId(slot.country) + ")   -    " +
           g_text.Lookup(slot.ready ? "MP_OK" : "MP_WAITING") + " " + mark;
}

// While the players of a network game get ready, the loading picture with one line per player.
void DrawWaitingScreen() {
    if (!g_loadImage) return;
    if (!g_game || !IsMultiplayerSession() || IsFrontEndActive()) {
        DeleteLoadImage();
        return;
    }
    if (!g_video || !g_backBuffer) return;
    const int width = g_video->GetWidth();
    const int height = g_video->GetHeight();
    g_loadImage->BlitTo((width - 1024) / 2, (height - 768) / 2, g_backBuffer);
    const SPlayerSlot* slots = g_network->GetPlayerSlots();
    if (!slots) return;
    const int count = std::clamp(g_network->GetPlayerCount(), 0, kMaxPlayers);
    int line = 0;
    for (int i = 0; i < count; ++i) {
        if (slots[i].left) continue;
        ++line;
        g_font14Bold.DrawCentredShadowed(WaitingLine(slots[i]).c_str(), width / 2, height / 2 + 16 * line + 24,
                                         g_backBuffer, kWaitingLineColour, nullptr);
    }
}

// The ping to the player of the first slot, at most once per interval. A tick count that went
// backwards (a new clock) starts the interval again. True when the ping was due.
bool SendPingWhenDue() {
    const int ticks = RawTicks();
    const int64_t since = static_cast<int64_t>(ticks) - g_lastPingTicks;
    if (since < 0) g_lastPingTicks = 0;
    if (since <= kPingIntervalTicks) return false;
    if (g_network->GetPlayerCount() != 0) {
        CVQIntEvent ping(_CVQEVT_PING_, g_clientID, g_network->GetLocalPlayerNumber());
        CVQNetEvent wrapped(ping);
        SendEventToPlayer(wrapped, 0);
    }
    g_lastPingTicks = ticks;
    return true;
}

bool AccumulateLag() { return AccumulatePlayerLag(g_gameClock ? g_gameClock->GetLastFrameTicks() : 0, RawTicks()); }

void WatchNetworkInGame() {
    if (!g_network || !g_network->IsNetworkGame()) return;
    if (g_frontEnd && g_frontEnd->GetCurrentPageId() != CNewFrontEnd::kNoPage) return;
    SendPingWhenDue();
    if (!IsAuthoritative()) return;
    if (AccumulateLag()) {
        // The window joins the interface's windows as it fills, which own it from then on.
        if (!g_lagMessage && g_interface) {
            g_lagMessage = new CLagMessage();
            g_lagMessage->Fill();
        }
        if (g_lagMessage) g_lagMessage->m_active = 1;
    } else if (g_lagMessage) {
        g_lagMessage->m_active = 0;
        g_lagMessage = nullptr;
    }
}

void WatchNetworkInLobby() {
    if (!g_network || !g_network->IsNetworkGame() || !g_frontEnd) return;
    const int page = g_frontEnd->GetCurrentPageId();
    if (page != CNewFrontEnd::kClientLobbyPage && page != CNewFrontEnd::kHostLobbyPage) return;
    // The lobby counts lag only with each ping, so that players who stay quiet there do not
    // open the lag window as soon as the game starts.
    if (SendPingWhenDue()) AccumulateLag();
}

void ProcessTickEvent() {
    CVQEvent::ProcessNow(std::make_unique<CVQGenericEvent>(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID));
}

void PushClick() {
    int width = 0;
    int height = 0;
    if (g_window) SDL_GetWindowSize(g_window, &width, &height);
    PushClickAt(width / 2, height / 2);
}

}  // namespace

void PushWindowClose() {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    SDL_PushEvent(&close);
}

void PushScreenshotKey() {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&key);
}

// The button goes down and up in the middle of the window, as a player's click does; the pointer
// moves there first and stays, so what rests under it is what was clicked.
void PushClickAt(int x, int y, bool right, int clicks) {
    if (g_window) SDL_WarpMouseInWindow(g_window, x, y);
    SDL_Event click{};
    click.button.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    click.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    click.button.clicks = static_cast<Uint8>(clicks);
    click.button.x = x;
    click.button.y = y;
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.state = SDL_PRESSED;
    SDL_PushEvent(&click);
    click.type = SDL_MOUSEBUTTONUP;
    click.button.state = SDL_RELEASED;
    SDL_PushEvent(&click);
}

// One end of a drag with the left button: the pointer moves to the point, then the button goes
// down there or comes up there.
void PushDragEnd(int x, int y, bool press) {
    if (g_window) SDL_WarpMouseInWindow(g_window, x, y);
    SDL_Event button{};
    button.button.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.clicks = 1;
    button.button.x = x;
    button.button.y = y;
    button.type = press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    button.button.state = press ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&button);
}

void PushPointerMove(int x, int y) {
    if (g_window) SDL_WarpMouseInWindow(g_window, x, y);
}

// The keys of the text, each pressed once; "{name}" presses a named key, "{/name}" releases it.
void PushTypedText(const std::string& text) {
    SDL_Event key{};
    key.key.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    for (size_t at = 0; at < text.size(); ++at) {
        key.type = SDL_KEYDOWN;
        key.key.state = SDL_PRESSED;
        key.key.keysym.sym = static_cast<unsigned char>(text[at]);
        const size_t close = text[at] == '{' ? text.find('}', at) : std::string::npos;
        if (close != std::string::npos) {
            std::string name = text.substr(at + 1, close - at - 1);
            at = close;
            if (!name.empty() && name[0] == '/') {
                name.erase(0, 1);
                key.type = SDL_KEYUP;
                key.key.state = SDL_RELEASED;
            }
            key.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
            if (key.key.keysym.sym == SDLK_UNKNOWN) continue;
        }
        SDL_PushEvent(&key);
    }
}


int HandleSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: return HandleWindowEvent(event.window);
        case SDL_QUIT: return 0;
        case SDL_MOUSEBUTTONDOWN: OnMouseButtonDown(event.button); break;
        case SDL_MOUSEBUTTONUP: OnMouseButtonUp(event.button); break;
        case SDL_MOUSEWHEEL: OnMouseWheel(event.wheel); break;
        case SDL_KEYDOWN: OnKeyDown(event.key.keysym); break;
        case SDL_KEYUP:
            if (g_gameClock && g_input) g_input->OnKeyRelease(event.key.keysym.sym, event.key.keysym.mod);
            break;
        default: break;
    }
    return 1;
}

void GameFrame() {
    if (g_gameFrameGuard) return;
    const CGameFrameGuard guard;
    PublishAmbientListeningPoint();
    if (g_gameClock) g_gameClock->Step();
    NetworkBootUpStep();
    if (g_input) g_input->PollMouse();
    g_scheduler.ProcessInputEvents();
    RunDueEventsWithinBudget();
    NetworkBootUpStep();
    // Fog that changed would otherwise show only once something else redraws the map.
    if (g_player) g_player->RefreshStaleVisibility();
    DrawGame();
    EndFinishedGame();
    if (g_game && g_game->HasStarted()) DeleteLoadImage();
    DrawWaitingScreen();
    if (g_video) g_video->Flip();
    WatchNetworkInGame();
    g_scheduler.FlushOutgoing();
    ProcessTickEvent();
    if (g_game) g_game->ReloadThroughTempFile();
}

void RunGameFrameCatching() {
    try {
        GameFrame();
    } catch (...) {
        // A failed frame is dropped; the next pass runs the next one.
    }
}

void FrontEndFrame() {
    if (g_input) g_input->PollMouse();
    g_scheduler.ProcessInputEvents();
    ProcessTickEvent();
    PublishAmbientListeningPoint();
    if (g_gameClock) g_gameClock->Step();
    g_scheduler.RunAllDue();
    if (g_frontEnd) g_frontEnd->Draw(0);
    if (g_displayList) g_displayList->DrawAll();
    if (g_video) g_video->Flip();
    WatchNetworkInLobby();
    g_scheduler.FlushOutgoing();
}

bool StartGame() {
    if (g_screenOutput && g_video) {
        if (!g_video->SetVideoMode(g_screenWidth, g_screenHeight, 16, g_windowed)) {
            ShowCriticalError("%s", kVideoFailureMessage);
            return false;
        }
        g_video->ResetDisplay();
        if (g_interface) g_interface->Layout();
        if (g_gameMap) ResetMapView();
        DeleteLoadImage();
        g_loadImage = new CImage(kLoadingPicturePath, kLoadNormal, 0, false);
        DrawLoadingPicture();
        g_video->Flip();
        g_video->Flip();
        g_loadImage->ScaleColours(100, 100, 924, 668, 0.5f, 0.5f, 0.5f);
        g_font24Bold.DrawCentredShadowed(g_text.Lookup("WAITING_FOR_PLAYERS"), g_loadImage->GetWidth() / 2,
                                         g_loadImage->GetHeight() / 2, g_loadImage, CVideo::MapColour(255, 255, 255),
                                         nullptr);
    }
    if (g_song && g_song->HasScenarioSongs()) g_song->PlayNext();
    const std::string gameFile = (g_frontEnd ? g_frontEnd->GetGameName() : std::string()) + kGameFileExtension;
    delete g_game;
    g_game = nullptr;
    delete g_battleHistory;
    g_battleHistory = new CBattleHistory;
    g_game = new CVQGame(gameFile.c_str(), g_frontEnd ? g_frontEnd->GetSeed() : 0);
    g_game->m_endState = 0;
    // A game file that cannot be read starts no game: the half-read session goes and the player
    // is back at the front end's main menu (without a front end the start fails).
    if (!g_game->Init()) {
        const std::string told = FormatText(g_text.Lookup("GAME_NOT_LOADED"), gameFile);
        LogError("%s", told.c_str());
        ShowCriticalError("%s", told.c_str());
        delete g_game;
        g_game = nullptr;
        DeleteLoadImage();
        if (!g_frontEnd) return false;
        g_frontEnd->ShowPage(CNewFrontEnd::kMainMenuPage);
        if (g_interface) g_interface->Layout();
        return true;
    }
    // Every peer's game has drawn from the session's seed since it began to load.
    if (!IsMultiplayerSession()) DeleteLoadImage();
    if (g_interface) g_interface->Layout();
    return true;
}

int PumpWindowsMessage() {
    // SDL keeps its events for the main loop; pumping only keeps the window alive.
    if (g_videoReady) SDL_PumpEvents();
    return 0;
}

void NetworkBootUpStep() {
    if (g_network) g_network->StartBootUp();
}

void PublishAmbientListeningPoint() {
    if (!g_gameMap) return;
    const CImage* surface = g_mapViewImage;
    const int halfWidth = surface ? surface->GetWidth() / 2 : 0;
    const int halfHeight = surface ? surface->GetHeight() / 2 : 0;
    SetAmbientListeningPoint(g_viewOrigin.x + halfWidth, g_viewOrigin.y + halfHeight);
}

bool RunMainLoopPass(SMainLoopState& state) {
    bool& gameStarted = state.gameStarted;
    int& passes = state.passes;
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (HandleSdlEvent(event) == 0) running = false;
    if (!g_videoReady) running = false;
    if (g_network) g_network->Pump();
    if (g_song) g_song->Update();

    if (IsFrontEndActive()) {
        if (!g_loadImage) {
            FrontEndFrame();
            gameStarted = false;
        }
    } else if (!gameStarted) {
        if (!StartGame()) {
            g_exitCode = kGameStartFailureExitCode;
            return false;
        }
        // A refused game file put the front end back; its frames run from the next pass.
        if (!IsFrontEndActive()) RunGameFrameCatching();
        gameStarted = true;
    } else {
        RunGameFrameCatching();
    }
    ++passes;
    if (g_passDrivenTimer && g_gameClock) g_passDrivenTimer->FireTimes(g_clockTicksPerPass);
    if (passes == g_clickAfterFrames) PushClick();
    for (const SClickAt& click : g_clicksAt)
        if (passes == click.passes) {
            if (click.clicks > 0)
                PushClickAt(click.x, click.y, click.right, click.clicks);
            else
                PushDragEnd(click.x, click.y, click.clicks == 0);
        }
    for (const STypeAt& typed : g_typedAt)
        if (passes == typed.passes) PushTypedText(typed.text);
    if (std::find(g_screenshotAfterFrames.begin(), g_screenshotAfterFrames.end(), passes) !=
        g_screenshotAfterFrames.end())
        PushScreenshotKey();
    if (passes == g_quitAfterFrames) PushWindowClose();
    StepWalkScript();
    return running;
}

int RunMainLoop() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point first = Clock::now();
    const Clock::duration calibration = Clock::now() - first;
    Clock::time_point last = Clock::now();
    SMainLoopState state;
    for (;;) {
        const Clock::time_point now = Clock::now();
        const Clock::duration elapsed = now - last - calibration;
        last = Clock::now();
        if (elapsed < std::chrono::milliseconds(kPassSleepThresholdMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!RunMainLoopPass(state)) break;
    }
    return g_exitCode;
}

void SetQuitAfterFrames(int passes) { g_quitAfterFrames = passes; }
void SetClockTicksPerPass(int ticks) { g_clockTicksPerPass = std::max(ticks, 0); }
std::unique_ptr<ITimerService> MakePassDrivenTimer() {
    if (g_clockTicksPerPass <= 0) return nullptr;
    auto timer = std::make_unique<CManualTimer>();
    g_passDrivenTimer = timer.get();
    return timer;
}
void SetClickAfterFrames(int passes) { g_clickAfterFrames = passes; }
void AddClickAtFrame(int passes, int x, int y, bool right, int clicks) {
    g_clicksAt.push_back({passes, x, y, right, clicks});
}
void SetScreenshotAfterFrames(int passes) { g_screenshotAfterFrames.push_back(passes); }
void SetTypeAfterFrames(int passes, const std::string& text) { g_typedAt.push_back({passes, text}); }

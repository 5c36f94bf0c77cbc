// The main loop and its frames: the re-entry guard after an exception, the due-event budget,
// the end of the loop, the game start and end, the waiting screen, drawing, the ping pacing and
// the listening point of the ambient sounds.
#include "engine/MainLoop.h"

#include "EngineTestSupport.h"
#include "SdlEvents.h"
#include "combat/BattleHistory.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "engine/Input.h"
#include "engine/Startup.h"
#include "engine/draw/DisplayList.h"
#include "engine/sound/PatternList.h"
#include "events/Client.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "platform/MessageBox.h"
#include "shell/Interface.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// CTickingClient counts events of this type itself and passes other types on to its base class.
constexpr uint16_t kTestEventType = 1;
// A game file the session reads without a world: a name and nothing else.
constexpr char kSmallestGame[] = "name = \"Smallest\"\n";

// Records the characters of the key events it is offered; may throw to break a frame.
class CRecordingInterface : public CInterface {
public:
    // The key is stored before the throw, so a key whose handler broke the frame still shows in
    // m_keys. Anything but a key-up is answered as not handled and leaves no trace.
    int DispatchInput(CVQEvent* event) override {
        if (event->GetType() != _CVQEVT_KEYUP_) return kEventNotHandled;
        m_keys.push_back(static_cast<CVQInputEvent*>(event)->GetValue(0));
        if (m_throw) throw std::runtime_error("broken input handler");
        return kEventConsumed;
    }
    void Layout() override { ++m_layouts; }

    std::vector<int> m_keys;
    // Stays set until the test clears it, so each key offered meanwhile breaks its frame.
    bool m_throw = false;
    // Lets a test tell how often the screens were laid out: a game start is expected to do it
    // twice, a game end once.
    int m_layouts = 0;
};

// Counts its draws; can stop the video on a given draw as the front end's quit does.
class CCountingDrawable : public CDrawable {
public:
    int Draw(int) override {
        // The count is raised before it is compared, so draws are numbered from 1. The default of
        // -1 matches no draw, because the count starts at 0 and only rises.
        if (++m_draws == m_stopVideoOnDraw) g_videoReady = false;
        return 0;
    }
    int m_draws = 0;
    int m_stopVideoOnDraw = -1;
};

// Counts the test events it receives; the first one lets the clock's timer tick.
class CTickingClient : public CVQClient {
public:
    int HandleEvent(CVQEvent* event) override {
        if (event->GetType() != kTestEventType) return CVQClient::HandleEvent(event);
        // The old count is compared, so only the first test event moves the time. Ticks fired here
        // fall in the middle of the frame's run of due events, which is how the tests use up the
        // budget.
        if (m_received++ == 0 && m_timer) m_timer->FireTimes(m_ticksOnFirst);
        return kEventConsumed;
    }
    // Borrowed: the game clock takes over the timer in StartManualClock, so this pointer must not
    // be used after the clock has stopped.
    CManualTimer* m_timer = nullptr;
    int m_ticksOnFirst = 0;
    int m_received = 0;
};

// Needs an open window, because the event carries the ID of g_window.
SDL_Event WindowEvent(Uint8 kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = SDL_GetWindowID(g_window);
    return event;
}

// Goes straight to the scheduler, past SDL. The kind is key-up because CRecordingInterface records
// no other.
void QueueKey(int key) { g_scheduler.QueueInputEvent(std::make_unique<CVQInputEvent>(_CVQEVT_KEYUP_, key, 0, 0, 0)); }

class MainLoopTest : public CVideoTest {
protected:
    void SetUp() override { Start(64, 48); }
    // Kept apart from SetUp so that a test can call TearDown and start again at another size. The
    // flush drops what opening the window put in the SDL queue; otherwise a test would find events
    // there that it did not push.
    void Start(int width, int height) {
        StartVideo(width, height);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ResetInputState();
        g_input = &m_input;
        g_interface = &m_interface;
    }
    // Also called in the middle of a test, before a second Start, so it has to leave the globals
    // as a fresh test expects them.
    void TearDown() override {
        SetQuitAfterFrames(0);
        // Input events and scheduled events are cleared before the pointers below become null, so
        // nothing queued by one test is handed out in the next.
        g_scheduler.ProcessInputEvents();
        g_scheduler.RemoveAll();
        if (g_gameClock) CGameClock::Stop();
        // The session, the battle history and the loading picture live on the heap and are deleted
        // here. The globals from g_input on point to members of the fixture or locals of a test,
        // so they are only set to null.
        delete g_game;
        g_game = nullptr;
        delete g_battleHistory;
        g_battleHistory = nullptr;
        delete g_loadImage;
        g_loadImage = nullptr;
        g_input = nullptr;
        g_interface = nullptr;
        g_frontEnd = nullptr;
        g_displayList = nullptr;
        g_gameMap = nullptr;
        g_client = nullptr;
        g_player = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
        // Tests set these three by hand. A guard left at 1 would make each later GameFrame return
        // at once, and a cleared g_videoReady would make the next game start fail.
        g_gameFrameGuard = 0;
        g_lastPingTicks = 0;
        g_videoReady = true;
        ResetInputState();
        CVideoTest::TearDown();
    }

    CManualTimer* StartManualClock() {
        auto timer = std::make_unique<CManualTimer>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty. The caller
        // fires ticks through it, so time passes only when the test says so.
        CManualTimer* manual = timer.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        return manual;
    }

    // A network game of the given number of players in which this machine hosts.
    void SetNetworkGame(int players) {
        // Only points the globals at members of the fixture. A test that goes through several
        // cases has to clear g_network and g_peer itself before a case without a network.
        g_network = &m_network;
        g_peer = &m_peer;
        m_peer.m_networkGame = 1;
        m_peer.m_host = 1;
        m_peer.m_playerCount = players;
    }

    // A running single-player session on the heap (a game end deletes it).
    static CVQGame* NewSession(bool started) {
        // Replaces a session that may still be there; deleting null does nothing. The new one
        // belongs to g_game, and the returned pointer is dead once a frame has ended the game.
        delete g_game;
        auto* game = new CVQGame("test.vqg", 0);
        game->m_started = started ? 1 : 0;
        g_game = game;
        return game;
    }

    // These objects last as long as the fixture, so they keep their contents when a test calls
    // TearDown and Start in its middle; only the globals pointing to them change.
    CInputState m_input;
    CRecordingInterface m_interface;
    CNewFrontEnd m_frontEnd;
    CDisplayList m_displayList;
    CNetwork m_network;
    CPeer2Peer m_peer;
};

TEST_F(MainLoopTest, ExceptionInAGameFrameLeavesNoGuardSet) {
    m_interface.m_throw = true;
    QueueKey('a');
    // GameFrame lets the exception through to its caller but must clear its guard on the way out.
    // A guard left at 1 would turn all later frames into empty ones.
    EXPECT_THROW(GameFrame(), std::runtime_error);
    EXPECT_EQ(g_gameFrameGuard, 0);

    QueueKey('b');
    // The handler still throws here; this wrapper is the one that swallows the exception.
    EXPECT_NO_THROW(RunGameFrameCatching());
    EXPECT_EQ(g_gameFrameGuard, 0);

    m_interface.m_throw = false;
    QueueKey('c');
    RunGameFrameCatching();
    // Each key appears once: an event whose handler threw is not offered again, and the one queued
    // after it still gets through.
    EXPECT_EQ(m_interface.m_keys, (std::vector<int>{'a', 'b', 'c'}));
}

TEST_F(MainLoopTest, GameFrameEnteredWhileGuardedReturnsAtOnce) {
    // Stands for a frame that is already running, as when something inside a frame calls GameFrame
    // again.
    g_gameFrameGuard = 1;
    QueueKey('a');
    GameFrame();
    EXPECT_TRUE(m_interface.m_keys.empty());
    // The refused call must leave the guard alone, since it belongs to the outer frame. The key
    // stays queued and is delivered by the next frame that is let in.
    EXPECT_EQ(g_gameFrameGuard, 1);
    g_gameFrameGuard = 0;
    GameFrame();
    EXPECT_EQ(m_interface.m_keys, (std::vector<int>{'a'}));
}

TEST_F(MainLoopTest, GameFrameRunsDueEventsUntilThreeTicksHavePassed) {
    const struct {
        const char* name;
        bool frontEndFrame;
        // Ticks fired while the first of four events is handled. With 2, all four still run. With
        // 3, the budget is spent after the first event and three stay queued for a later frame.
        // The front end's frame runs all four in spite of 3 ticks.
        int ticksDuringFirstEvent;
        int ran;
    } kCases[] = {
        {"no time passes", false, 0, 4},
        {"two ticks stay in the budget", false, 2, 4},
        {"three ticks end it", false, 3, 1},
        {"the front end has no budget", true, 3, 4},
    };
    for (const auto& c : kCases) {
        CTickingClient client;
        client.m_timer = StartManualClock();
        client.m_ticksOnFirst = c.ticksDuringFirstEvent;
        g_client = &client;
        for (int i = 0; i < 4; ++i) g_scheduler.Push(std::make_unique<CVQGenericEvent>(kTestEventType, g_clientID), true);
        if (c.frontEndFrame)
            FrontEndFrame();
        else
            GameFrame();
        EXPECT_EQ(client.m_received, c.ran) << c.name;
        EXPECT_EQ(g_scheduler.GetQueuedCount(), 4 - c.ran) << c.name;
        // The case that ends early leaves three events behind, which would be counted in the next
        // case. The client is a local of this pass, so g_client must be null before it goes.
        g_scheduler.RemoveAll();
        CGameClock::Stop();
        g_client = nullptr;
    }
}

TEST_F(MainLoopTest, ClosingTheWindowStillHandsOnEveryPendingEvent) {
    g_frontEnd = &m_frontEnd;
    m_frontEnd.ShowPage(CNewFrontEnd::kMainMenuPage);
    for (const SDL_Event& event : {KeyDown('a'), WindowEvent(SDL_WINDOWEVENT_CLOSE), KeyDown('b')}) {
        // SDL_PushEvent wants a pointer to a changeable event, and the elements of the list are
        // const.
        SDL_Event copy = event;
        ASSERT_EQ(SDL_PushEvent(&copy), 1);
    }
    // A close by the user is a normal end, so the exit code is 0.
    EXPECT_EQ(RunMainLoop(), 0);
    // 'b' was queued after the close and still arrives: the loop empties the SDL queue before it
    // acts on the end. The recorder takes only key-up events, so an SDL key-down reaches the
    // interface as _CVQEVT_KEYUP_.
    EXPECT_EQ(m_interface.m_keys, (std::vector<int>{'a', 'b'}));
}

TEST_F(MainLoopTest, LoopEndsAfterThePassThatSawTheEnd) {
    const struct {
        const char* name;
        int quitAfter;
        // With 2, the second pass clears g_videoReady while it draws. The third pass still draws
        // before the loop ends, hence three draws. -1 leaves the video alone.
        int stopVideoOnDraw;
        int draws;
    } kCases[] = {
        // The quit switch queues the close after the third pass; the fourth takes it and ends.
        {"quit switch", 3, -1, 4},
        {"video stopped by the front end", 0, 2, 3},
    };
    for (const auto& c : kCases) {
        CCountingDrawable counter;
        counter.m_stopVideoOnDraw = c.stopVideoOnDraw;
        CDisplayList list;
        list.Add(&counter, 0, 0);
        g_displayList = &list;
        g_frontEnd = &m_frontEnd;
        m_frontEnd.ShowPage(CNewFrontEnd::kMainMenuPage);
        // 0 switches the quit counter off, so in the second case only the stopped video can end
        // the loop.
        SetQuitAfterFrames(c.quitAfter);
        RunMainLoop();
        EXPECT_EQ(counter.m_draws, c.draws) << c.name;
        // The counter and the list are locals, so both are unhooked before they go. The video flag
        // is put back because the second case cleared it.
        list.RemoveDrawable(&counter);
        g_displayList = nullptr;
        g_videoReady = true;
    }
}

TEST_F(MainLoopTest, WindowCloseAndQuitEndTheLoopOtherEventsDoNot) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    const struct {
        const char* name;
        SDL_Event event;
        // The answer is 0 when the loop should end and 1 when it should go on.
        int answer;
    } kCases[] = {
        {"close", WindowEvent(SDL_WINDOWEVENT_CLOSE), 0},
        {"quit", quit, 0},
        {"shown", WindowEvent(SDL_WINDOWEVENT_SHOWN), 1},
        {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 1},
        {"text input is ignored", text, 1},
    };
    for (const auto& c : kCases) EXPECT_EQ(HandleSdlEvent(c.event), c.answer) << c.name;
    // None of these events is input, so nothing may have been put in the input queue, not even by
    // the text event.
    EXPECT_EQ(g_inputQueue.GetCount(), 0);
    EXPECT_NE(g_windowImage, nullptr);
}

TEST_F(MainLoopTest, MessagePumpLeavesTheEventsForTheLoop) {
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&user), 1);
    // The pump may let SDL collect messages but must not take events out of the queue, or the main
    // loop would miss them. The pushed user event stands for such an event.
    EXPECT_EQ(PumpWindowsMessage(), 0);
    SDL_Event taken{};
    // The queue is read to its end, since other events may lie before the user event; this also
    // leaves it empty.
    bool found = false;
    while (SDL_PollEvent(&taken)) found = found || taken.type == SDL_USEREVENT;
    EXPECT_TRUE(found);
}

TEST_F(MainLoopTest, GameStartMakesANewSessionFromTheFrontEndsChoice) {
    // One flat colour over 16 x 16 = 256 pixels, so any pixel of the picture can be recognised by
    // its colour.
    m_folder.Write("gfx/load_1024.bmp", EncodeBmp24(16, 16, std::vector<SRgb>(256, SRgb{200, 100, 50})));
    // The front end hands over "scenarios\\1936" without an extension. The game start has to add
    // ".vqg" and find the file under this path with its forward slash.
    m_folder.Write("scenarios/1936.vqg", kSmallestGame);
    const struct {
        const char* name;
        int players;
        bool keepsPicture;
    } kCases[] = {
        {"single player", 1, false},
        {"network game of one", 1, false},
        {"multiplayer", 2, true},
    };
    for (const auto& c : kCases) {
        g_frontEnd = &m_frontEnd;
        m_frontEnd.SetActive(false);
        m_frontEnd.SetGameName("scenarios\\1936");
        m_frontEnd.SetSeed(77);
        // The network case of one player is recognised by the word "network" in its name. Without
        // that word it would run as a second plain single-player case.
        if (c.players > 1 || std::string(c.name).find("network") != std::string::npos) SetNetworkGame(c.players);
        CVQGame* previous = NewSession(true);
        // The old session is marked as started and with end state 5, so the 0 and the unstarted
        // state checked below can only come from a new session.
        previous->m_endState = 5;
        m_interface.m_layouts = 0;

        ASSERT_TRUE(StartGame()) << c.name;
        ASSERT_NE(g_game, nullptr);
        EXPECT_EQ(g_game->GetPath(), "scenarios\\1936.vqg") << c.name;
        EXPECT_EQ(g_game->GetSeed(), 77) << c.name;
        EXPECT_EQ(g_game->m_endState, 0) << c.name;
        EXPECT_FALSE(g_game->HasStarted()) << c.name;
        EXPECT_NE(g_battleHistory, nullptr) << c.name;
        // The picture is kept only when there are other players to wait for. A network game with a
        // single player drops it, as single player does.
        EXPECT_EQ(g_loadImage != nullptr, c.keepsPicture) << c.name;
        EXPECT_EQ(m_interface.m_layouts, 2) << c.name;
        if (c.keepsPicture) {
            // The first number drawn must equal the first of a generator seeded with the session's
            // 77, so that machines given the same seed draw the same numbers.
            CRandomGenerator seeded(77);
            EXPECT_EQ(VQRand(), seeded.Next()) << c.name;
        }
        // The picture and the network pointers must not reach the next case, which would otherwise
        // see a picture it did not keep.
        delete g_loadImage;
        g_loadImage = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
    }
}

TEST_F(MainLoopTest, GameStartWhoseVideoFailsIsReportedAndEndsTheLoopWithAnError) {
    CScriptedMessageBoxPolicy boxes;
    CMessageBoxPolicyGuard guard(&boxes);
    g_frontEnd = &m_frontEnd;
    m_frontEnd.SetActive(false);  // a game was handed over
    // With the front end inactive the first pass goes to the game start, and the cleared flag
    // makes that start fail.
    g_videoReady = false;
    EXPECT_EQ(RunMainLoop(), kGameStartFailureExitCode);
    // The exit code is a global that the fixture does not reset.
    g_exitCode = 0;
    EXPECT_EQ(g_game, nullptr);
    ASSERT_EQ(boxes.GetShown().size(), 1u);
    EXPECT_NE(boxes.GetShown()[0].text.find(kVideoFailureMessage), std::string::npos);
}

// A game file the session cannot read starts no game: the player is told and is back at the
// front end's main menu, and the loop goes on; without a front end the start fails.
TEST_F(MainLoopTest, GameStartOnAFileThatCannotBeReadReturnsToTheFrontEnd) {
    const struct {
        const char* name;
        // Null and "" are different cases: no file at all, and a file with nothing in it.
        const char* file;  // written as the chosen game; none when null
        bool frontEnd;
    } kCases[] = {
        {"missing file", nullptr, true},
        {"empty file", "", true},
        {"cut off inside a block", "name = \"Cut\"\nglobaldata = {\n", true},
        {"no front end to go back to", nullptr, false},
    };
    // The %s is filled with the file's path. The check below looks for ".vqg could not be loaded",
    // so it also proves that the name shown has its extension.
    g_text.Store("GAME_NOT_LOADED", "The game %s could not be loaded.");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CScriptedMessageBoxPolicy boxes;
        CMessageBoxPolicyGuard guard(&boxes);
        // The last case needs the file to be missing again after the cut-off one was written. The
        // cached paths are dropped as well, so that an earlier lookup cannot answer for the
        // changed folder.
        std::filesystem::remove(m_folder.GetRoot() / "scenarios" / "chosen.vqg");
        InvalidateDataPathCache();
        if (c.file) m_folder.Write("scenarios/chosen.vqg", c.file);
        m_frontEnd.SetGameName("scenarios\\chosen");
        m_frontEnd.SetActive(false);
        g_frontEnd = c.frontEnd ? &m_frontEnd : nullptr;
        SMainLoopState state;
        // The pass answers true to go on and false to end the loop, so the expected answer is
        // simply whether there is a front end to go back to.
        EXPECT_EQ(RunMainLoopPass(state), c.frontEnd);
        EXPECT_EQ(g_game, nullptr);
        EXPECT_EQ(g_loadImage, nullptr);
        if (c.frontEnd) {
            EXPECT_TRUE(m_frontEnd.IsActive());
            EXPECT_EQ(m_frontEnd.GetCurrentPageId(), CNewFrontEnd::kMainMenuPage);
            // The next pass is the front end's.
            EXPECT_TRUE(RunMainLoopPass(state));
            EXPECT_EQ(g_game, nullptr);
        } else {
            EXPECT_EQ(g_exitCode, kGameStartFailureExitCode);
            g_exitCode = 0;
        }
        // One matching box is enough, since the failed load may show other boxes of its own.
        bool told = false;
        for (const auto& shown : boxes.GetShown())
            told = told || shown.text.find(".vqg could not be loaded") != std::string::npos;
        EXPECT_TRUE(told);
    }
}

TEST_F(MainLoopTest, WaitingScreenShowsUntilTheMultiplayerSessionStarts) {
    // SetUp has already opened a 64 x 48 video; it is taken down fully before the larger one is
    // started.
    TearDown();
    Start(1024, 768);
    m_folder.Write("gfx/load_1024.bmp", EncodeBmp24(16, 16, std::vector<SRgb>(256, SRgb{200, 100, 50})));
    m_folder.Write("scenarios/1936.vqg", kSmallestGame);
    m_frontEnd.SetGameName("scenarios\\1936");
    g_frontEnd = &m_frontEnd;
    m_frontEnd.SetActive(false);
    SetNetworkGame(2);
    ASSERT_TRUE(StartGame());
    ASSERT_NE(g_loadImage, nullptr);

    // The back surface is made black before each frame, so the colour found afterwards shows what
    // that one frame drew.
    FillBack(Argb(0, 0, 0));
    GameFrame();
    EXPECT_EQ(Pixel(5, 5), Argb(200, 100, 50));
    ASSERT_NE(g_loadImage, nullptr);

    g_game->m_started = 1;  // the host's game-started event arrived
    // The hours the started game posts are not what this test watches; without a clock they
    // would never leave the frame's budget.
    g_scheduler.RemoveAll();
    FillBack(Argb(0, 0, 0));
    // The first frame after the start deletes the picture and does not draw it again, so the pixel
    // stays black.
    GameFrame();
    EXPECT_EQ(g_loadImage, nullptr);
    EXPECT_EQ(Pixel(5, 5), Argb(0, 0, 0));
}

TEST_F(MainLoopTest, DisplayListIsDrawnOnlyWhileTheGameIsShown) {
    // Each row after the first changes one condition of the running game, so a failure points to
    // the condition that was not honoured.
    const struct {
        const char* name;
        bool started;
        bool frontEndActive;
        bool winner;
        int endState;
        bool drawn;
    } kCases[] = {
        {"running", true, false, false, 0, true},
        {"not started", false, false, false, 0, false},
        {"front end active", true, true, false, 0, false},
        {"winner set", true, false, true, 0, false},
        {"ended", true, false, false, 1, false},
    };
    for (const auto& c : kCases) {
        CCountingDrawable counter;
        CDisplayList list;
        list.Add(&counter, 0, 0);
        g_displayList = &list;
        g_frontEnd = &m_frontEnd;
        m_frontEnd.SetActive(c.frontEndActive);
        CVQGame* game = NewSession(c.started);
        game->m_winnerSet = c.winner ? 1 : 0;
        game->m_endState = c.endState;
        GameFrame();
        // The session pointer is not used after the frame, because the frame of the ended case
        // deletes the session.
        EXPECT_EQ(counter.m_draws, c.drawn ? 1 : 0) << c.name;
        list.RemoveDrawable(&counter);
        g_displayList = nullptr;
        // In the ended case g_game is already null and this does nothing; in the others it removes
        // the session before the next case.
        delete g_game;
        g_game = nullptr;
    }
}

TEST_F(MainLoopTest, EndedGameReturnsToTheFrontEndAndDeletesTheSession) {
    CVQPlayer player(3);
    g_player = &player;
    g_frontEnd = &m_frontEnd;
    m_frontEnd.SetActive(false);
    g_battleHistory = new CBattleHistory;
    // An end state other than 0 is what tells the frame that the game is over.
    NewSession(true)->m_endState = 1;
    GameFrame();
    EXPECT_EQ(g_game, nullptr);
    EXPECT_EQ(g_battleHistory, nullptr);
    EXPECT_TRUE(m_frontEnd.IsActive());
    EXPECT_EQ(m_interface.m_layouts, 1);

    // The counterpart: with end state 0 the same frame must neither delete the session nor wake
    // the front end.
    NewSession(true);
    m_frontEnd.SetActive(false);
    GameFrame();
    EXPECT_NE(g_game, nullptr);  // a running game stays
    EXPECT_FALSE(m_frontEnd.IsActive());
}

// The save asked for during a frame (the options menu, the autosave) is made when the frame ends,
// with the option file beside it holding the message settings of that moment.
TEST_F(MainLoopTest, PendingSaveIsWrittenWithItsOptionFileAtTheEndOfTheFrame) {
    CSettings settings;
    g_settings = &settings;
    g_frontEnd = &m_frontEnd;
    m_frontEnd.SetActive(false);
    NewSession(true);
    g_game->SetPath("frame save.vqg");
    g_game->RequestSave();
    // The display switch of message kind 3 is found at byte kMessageDisplaySettings + 3 of the
    // option file. It is changed after the save was requested, so the file must show the values at
    // the moment of writing.
    g_messageKinds[3].display = 0;
    GameFrame();
    // The settings object is a local and the message kinds are global. Both are put back before
    // the first ASSERT, which would leave the test at once if it failed.
    g_settings = nullptr;
    ResetMessageKinds();
    EXPECT_TRUE(m_folder.Exists("frame save.vqg"));
    const std::string optionFile = m_folder.Read("frame save.vqg.cfg");
    // An ASSERT, because the next line indexes into the contents.
    ASSERT_EQ(optionFile.size(), 1060u);
    EXPECT_EQ(optionFile[kMessageDisplaySettings + 3], 0);

    // Saved once: the next frame writes nothing.
    std::filesystem::remove(m_folder.GetRoot() / "frame save.vqg");
    GameFrame();
    EXPECT_FALSE(m_folder.Exists("frame save.vqg"));
}

TEST_F(MainLoopTest, PingsAreSentAtMostOncePerHundredTicks) {
    const struct {
        const char* name;
        bool frontEndFrame;
        int page;
        int lastPing;
        int fired;
        // From a last ping at 0, tick 50 is too soon and tick 150 is due, so the time of the ping
        // moves to 150. A last ping of 10000 with the clock at 5 lies in the future and is set
        // back to 0; otherwise no ping would go out until tick 10100.
        int expectedLastPing;  // -1: the raw tick count after firing
    } kCases[] = {
        {"game, too soon", false, CNewFrontEnd::kNoPage, 0, 50, 0},
        {"game, due", false, CNewFrontEnd::kNoPage, 0, 150, -1},
        {"game, a new clock went backwards", false, CNewFrontEnd::kNoPage, 10000, 5, 0},
        {"game under a front-end page", false, 0, 0, 150, 0},
        {"main menu", true, 0, 0, 150, 0},
        {"client lobby", true, CNewFrontEnd::kClientLobbyPage, 0, 150, -1},
        {"host lobby", true, CNewFrontEnd::kHostLobbyPage, 0, 150, -1},
    };
    SetNetworkGame(2);
    for (const auto& c : kCases) {
        CManualTimer* timer = StartManualClock();
        timer->FireTimes(c.fired);
        g_frontEnd = &m_frontEnd;
        m_frontEnd.ShowPage(c.page);
        // Set after ShowPage, so that the case decides whether the front end is active, whatever
        // page is shown.
        m_frontEnd.SetActive(c.frontEndFrame);
        g_lastPingTicks = c.lastPing;
        if (c.frontEndFrame)
            FrontEndFrame();
        else
            GameFrame();
        // Read before the clock is stopped, since g_gameClock is needed for it.
        const int expected = c.expectedLastPing < 0 ? g_gameClock->GetTicks() : c.expectedLastPing;
        EXPECT_EQ(g_lastPingTicks, expected) << c.name;
        CGameClock::Stop();
    }
}

TEST_F(MainLoopTest, LobbyCountsLagOnlyWhenAPingIsDue) {
    const struct {
        const char* name;
        // 150 - 120 = 30 ticks is less than a hundred, so no ping is due and the lag stays 0. 150
        // - 0 is due, and the five ticks that pass while the event runs are counted as lag.
        int lastPing;  // the raw tick count is 150 when the frame begins
        int lag;       // of the other player afterwards
    } kCases[] = {
        {"ping not due", 120, 0},
        {"ping due", 0, 5},
    };
    SetNetworkGame(2);
    for (const auto& c : kCases) {
        CTickingClient client;  // five ticks pass after the clock's step, while due events run
        client.m_timer = StartManualClock();
        client.m_timer->FireTimes(150);
        client.m_ticksOnFirst = 5;
        g_client = &client;
        g_scheduler.Push(std::make_unique<CVQGenericEvent>(kTestEventType, g_clientID), true);
        g_frontEnd = &m_frontEnd;
        m_frontEnd.ShowPage(CNewFrontEnd::kClientLobbyPage);
        m_frontEnd.SetActive(true);
        // Slot 1 is the other player; its lag is cleared because the second case must start from 0
        // too.
        m_peer.m_slots[1].lag = 0;
        g_lastPingTicks = c.lastPing;
        FrontEndFrame();
        EXPECT_EQ(client.m_received, 1) << c.name;
        EXPECT_EQ(m_peer.m_slots[1].lag, c.lag) << c.name;
        CGameClock::Stop();
        g_client = nullptr;
    }
}

TEST_F(MainLoopTest, FramesTellTheAmbientSoundsTheMiddleOfTheMapView) {
    CImage surface(64, 48, 32);
    CGameMap view;
    // The origin is a global that TearDown does not restore, so the test puts it back itself.
    const CPoint savedOrigin = g_viewOrigin;
    g_viewOrigin = CPoint(100, 200);
    g_gameMap = &view;
    FreeMapView();
    const struct {
        const char* name;
        CImage* surface;
        bool frontEndFrame;
        // The middle is the view's origin plus half the surface: 100 + 64 / 2 = 132 and 200 + 48 /
        // 2 = 224. Without a surface there is no size to halve, and the origin itself is used.
        SMousePoint heard;
    } kCases[] = {
        {"game frame", &surface, false, {132, 224}},
        {"front-end frame", &surface, true, {132, 224}},
        {"no surface yet", nullptr, false, {100, 200}},
    };
    for (const auto& c : kCases) {
        g_mapViewImage = c.surface;
        // A point that no case expects, so a frame that fails to set it is noticed.
        SetAmbientListeningPoint(-1, -1);
        if (c.frontEndFrame)
            FrontEndFrame();
        else
            GameFrame();
        SMousePoint heard{-5, -5};
        GetAmbientListeningPoint(heard.x, heard.y);
        EXPECT_EQ(heard.x, c.heard.x) << c.name;
        EXPECT_EQ(heard.y, c.heard.y) << c.name;
    }
    // The surface is a local of this test, so the global must let go of it first.
    g_mapViewImage = nullptr;
    g_viewOrigin = savedOrigin;
}

TEST_F(MainLoopTest, EveryFrameGivesTheInterfaceItsClickPermit) {
    for (bool frontEnd : {false, true}) {
        // Cleared before each kind of frame, so that the permit left by the first cannot pass for
        // one given by the second.
        m_interface.m_clickPermit = 0;
        if (frontEnd)
            FrontEndFrame();
        else
            GameFrame();
        EXPECT_EQ(m_interface.m_clickPermit, 1) << frontEnd;
    }
}

}  // namespace

/*
 * Follows input events through the interface and checks who is asked, in which order, and what
 * comes of it. Receivers and windows with fixed answers write their names into a log reached
 * through a global pointer, so a test compares the walk as a list of names. The fixtures publish
 * an interface, a player and settings through the program's globals, and clear these again so that
 * one test leaves nothing to the next. On that base the tests cover the dispatch order in and out
 * of a game, the speed keys, the chat line, the window list and the search box.
 */
#include "core/Keywords.h"
#include "engine/Input.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndPage.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "shell/Chat.h"
#include "shell/CheatSwitches.h"
#include "shell/Console.h"
#include "shell/GameLog.h"
#include "shell/Interface.h"
#include "shell/OptMain.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"

#include "NetworkStack.h"
#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Points at the vector of the running test and is null between tests, when Note drops what it is
// given. The vector belongs to the test or its fixture, so the pointer has to be cleared before
// that vector dies.
std::vector<std::string>* g_dispatchLog = nullptr;

void Note(const std::string& who) {
    if (g_dispatchLog) g_dispatchLog->push_back(who);
}

// Gives the same answer to whatever event it gets, so a test decides through that answer whether
// the walk goes on. The tests keep these on the stack and must take them out of the receiver list
// themselves.
class CRecordingReceiver : public CInputable {
public:
    CRecordingReceiver(std::string name, int answer) : m_name(std::move(name)), m_answer(answer) {}
    int HandleInput(CVQEvent*) override {
        Note(m_name);
        return m_answer;
    }

private:
    std::string m_name;
    int m_answer;
};

// Made with new and handed to a window list, which deletes it; no test deletes one directly. With
// a counter given, the constructor adds one and the destructor takes one off, so the counter shows
// how many windows still exist. The counter has to outlive the window.
class CRecordingWindow : public CDrawable {
public:
    CRecordingWindow(std::string name, int answer, int* alive = nullptr)
        : m_name(std::move(name)), m_answer(answer), m_alive(alive) {
        if (m_alive) ++*m_alive;
    }
    ~CRecordingWindow() override {
        if (m_alive) --*m_alive;
    }
    int HandleEvent(CVQEvent*) override {
        Note(m_name);
        return m_answer;
    }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    int m_answer;
    int* m_alive;
};

// Consumes every event it is shown, so whatever is asked after the options menu stays out of the
// log.
class CRecordingOptions : public COptMain {
public:
    int HandleEvent(CVQEvent*) override {
        Note("options");
        return kEventConsumed;
    }
};

std::unique_ptr<CVQInputEvent> KeyUp(int key) { return std::make_unique<CVQInputEvent>(_CVQEVT_KEYUP_, key, 0, 0, 0); }

// An interface and a player over a tiny world, with the recording log installed.
class InterfaceDispatchTest : public ::testing::Test {
protected:
    // The interface is made and published before the player, because the player takes part in the
    // dispatch as one of its receivers. The log and settings pointers are set first, so both are
    // in place when those two are built.
    InterfaceDispatchTest() : m_map(12) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_scheduler.RemoveAll();
        ClearGameLog();
        g_dispatchLog = &m_log;
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        g_sessionReady = 1;
        m_player = std::make_unique<CVQPlayer>(1);
    }
    // Player and interface go first, in the reverse of their construction, while the settings are
    // still published. The body also clears pointers that single tests aim at their own locals,
    // such as g_optMain, g_console and g_frontEnd, and the Ctrl state, so the next test starts
    // without them.
    ~InterfaceDispatchTest() override {
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_optMain = nullptr;
        g_console = nullptr;
        g_frontEnd = nullptr;
        g_sessionReady = 0;
        g_ctrlDown = 0;
        g_dispatchLog = nullptr;
        g_scheduler.RemoveAll();
        ClearGameLog();
        SetDataRoot({});
    }

    // The event lives until this call returns, so a test can look at the answer and the side
    // effects but not at the event afterwards.
    int Dispatch(std::unique_ptr<CVQEvent> event) { return g_interface->DispatchInput(event.get()); }

    // Declared first and so destroyed last: the provinces outlast the player and the interface.
    CProvinceFixture m_map;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    std::vector<std::string> m_log;
};

TEST_F(InterfaceDispatchTest, ReceiversAreAskedInOrderAndOnlyConsumedStopsTheWalk) {
    // The answers the two receivers give, the answer expected from the whole dispatch, and the
    // names expected in the log.
    struct Case {
        int first;
        int second;
        int answer;
        std::vector<std::string> asked;
    };
    // The player (a receiver too) answers 0 to a bare key; the map view is absent (answer 0).
    const Case kCases[] = {
        {kEventConsumed, kEventNotHandled, kEventConsumed, {"first"}},
        {kEventHandledMoveToEnd, kEventNotHandled, kEventNotHandled, {"first", "second"}},
        {kEventNotHandled, kEventHandledMoveToEnd, kEventHandledMoveToEnd, {"first", "second"}},
        {kEventNotHandled, kEventConsumed, kEventConsumed, {"first", "second"}},
    };
    // In each row the result is the answer of the last recorder asked. In the second row "first"
    // answers kEventHandledMoveToEnd, the walk goes on, "second" answers kEventNotHandled, and
    // that is what comes back: the earlier answer is not kept.
    for (const Case& c : kCases) {
        CRecordingReceiver first("first", c.first);
        CRecordingReceiver second("second", c.second);
        auto& receivers = g_interface->GetInputReceivers();
        receivers.AddTail(&first);
        receivers.AddTail(&second);
        m_log.clear();
        EXPECT_EQ(Dispatch(KeyUp('x')), c.answer) << c.first << "/" << c.second;
        EXPECT_EQ(m_log, c.asked);
        // Both receivers die at the end of this round while the interface lives on, so leaving
        // them listed would make the next dispatch call destroyed objects.
        receivers.Remove(&first);
        receivers.Remove(&second);
    }
}

TEST_F(InterfaceDispatchTest, ConsoleOptionsMenuAndWindowsComeBeforeTheReceivers) {
    // This receiver would consume the key, so its absence from the log shows that it was never
    // reached.
    CRecordingReceiver receiver("receiver", kEventConsumed);
    g_interface->GetInputReceivers().AddTail(&receiver);
    // An open window above the receivers takes the key.
    g_interface->GetWindowList().AddTail(new CRecordingWindow("window", kEventConsumed));
    EXPECT_EQ(Dispatch(KeyUp('x')), kEventConsumed);
    EXPECT_EQ(m_log, std::vector<std::string>{"window"});

    // The options menu takes everything while open.
    CRecordingOptions options;
    // Window and receiver stay in place from the step before, so "options" alone in the log proves
    // that the menu comes before both.
    g_optMain = &options;
    m_log.clear();
    EXPECT_EQ(Dispatch(KeyUp('x')), kEventConsumed);
    EXPECT_EQ(m_log, std::vector<std::string>{"options"});

    // An open console has the key before the options menu.
    CConsole console;
    g_console = &console;
    // The toggle takes the same dispatch path while the options menu is open, and the console
    // still gets it. The log is cleared afterwards so that only the next key counts.
    Dispatch(std::make_unique<CVQGenericEvent>(_CVQEVT_TOGGLE_CONSOLE_, g_everyoneID));
    // Going on with a closed console would test the options menu a second time, hence the
    // assertion that ends the test.
    ASSERT_TRUE(console.IsOpen());
    m_log.clear();
    EXPECT_EQ(Dispatch(KeyUp('x')), kEventConsumed);
    // The console writes no name, so a consumed key with an empty log means that neither the menu,
    // the window nor the receiver saw it.
    EXPECT_TRUE(m_log.empty());
    g_interface->GetInputReceivers().Remove(&receiver);
}

// The order differs from that in a game: here the receivers are asked before the windows, and the
// front end gets what both let pass.
TEST_F(InterfaceDispatchTest, OutsideAGameReceiversThenWindowsThenTheFrontEnd) {
    CNewFrontEnd frontEnd;
    frontEnd.ShowPage(CNewFrontEnd::kMainMenuPage);
    g_frontEnd = &frontEnd;
    // Neither kEventHandledMoveToEnd from the receiver nor kEventNotHandled from the window ends
    // the walk, which is what lets the event reach the page.
    CRecordingReceiver receiver("receiver", kEventHandledMoveToEnd);
    g_interface->GetInputReceivers().AddTail(&receiver);
    g_interface->GetWindowList().AddTail(new CRecordingWindow("window", kEventNotHandled));
    // The main menu takes the release: one of the events it swallows when shown.
    const int answer = Dispatch(std::make_unique<CVQInputEvent>(_CVQEVT_MOUSELBUP_, 0, 0, 600, 400));
    EXPECT_EQ(answer, kEventConsumed);
    ASSERT_NE(frontEnd.GetCurrentPage(), nullptr);
    // One less than the starting count shows that the page itself used up the event, and saw it
    // exactly once.
    EXPECT_EQ(frontEnd.GetCurrentPage()->GetEventCountdown(), CFrontEndPageBase::kSwallowedEvents - 1);
    // The player is a receiver too; it answers nothing out of a game.
    EXPECT_EQ(m_log, (std::vector<std::string>{"receiver", "window"}));
    g_interface->GetInputReceivers().Remove(&receiver);
}

// The same key has two meanings: with a chat line open it is text, without one it opens the search
// box. The chat line is therefore removed halfway and the key sent again.
TEST_F(InterfaceDispatchTest, SearchBoxOpensOnlyInAGameWithoutChatLine) {
    m_player->m_chatLine = std::make_unique<CChat>();
    Dispatch(KeyUp('?'));
    EXPECT_FALSE(g_interface->GetSearchBox()->IsOpen());
    EXPECT_EQ(m_player->m_chatLine->GetText(), "?") << "the key is typed into the chat line";
    m_player->m_chatLine.reset();
    EXPECT_EQ(Dispatch(KeyUp('?')), kEventConsumed);
    EXPECT_TRUE(g_interface->GetSearchBox()->IsOpen());
}

TEST_F(InterfaceDispatchTest, SpeedKeysMoveTheSpeedWithinItsRangeWithCtrlOnly) {
    struct Case {
        int speed;
        int key;
        bool ctrl;
        int expected;
    };
    // The range is 0 to 7 and its ends hold: 7 with '+' stays 7 and 0 with '-' stays 0. The last
    // two rows press the keys without Ctrl and expect speed 3 to stay.
    const Case kCases[] = {
        {0, '+', true, 1}, {3, '+', true, 4}, {7, '+', true, 7}, {0, '-', true, 0},
        {3, '-', true, 2}, {7, '-', true, 6}, {3, '+', false, 3}, {3, '-', false, 3},
    };
    for (const Case& c : kCases) {
        m_settings.SetGameSpeed(c.speed);
        g_ctrlDown = c.ctrl ? 1 : 0;
        ClearGameLog();
        g_scheduler.RemoveAll();
        const int answer = Dispatch(KeyUp(c.key));
        EXPECT_EQ(m_settings.GetGameSpeed(), c.expected) << c.speed << " " << static_cast<char>(c.key);
        // Without Ctrl the answer is left open; only the unchanged speed and the empty history are
        // checked. With Ctrl the key is consumed even at the end of the range, where nothing
        // changes.
        if (c.ctrl) {
            EXPECT_EQ(answer, kEventConsumed);
        }
        // A change is told in the history, once.
        EXPECT_EQ(GetGameLogEntries().size(), c.expected != c.speed ? 1u : 0u);
    }
}

// Only a single game or the host moves the speed; the host tells the others in a chat line. A
// client's keys are used up without effect.
TEST_F(InterfaceDispatchTest, SpeedKeysByTheMachinesRole) {
    enum Role { kSingle, kHost, kClient };
    g_ctrlDown = 1;
    for (const Role role : {kSingle, kHost, kClient}) {
        // Lives for one round of the loop, so each role gets a network setup of its own.
        const SNetworkStack stack(role == kSingle ? ENetworkSeat::kAlone
                                  : role == kHost ? ENetworkSeat::kHost
                                                  : ENetworkSeat::kClient,
                                  2);
        for (const int speed : {0, 3, 7}) {
            for (const int key : {'+', '-'}) {
                m_settings.SetGameSpeed(speed);
                ClearGameLog();
                g_scheduler.RemoveAll();
                EXPECT_EQ(Dispatch(KeyUp(key)), kEventConsumed);
                // Speed 7 with '+' gives 8, clamped back to 7, so it counts as unchanged and
                // neither a history entry nor a chat line may appear. Speed 3 with '-' gives 2 and
                // expects one of each. For a client the expected speed is the old one throughout.
                const int moved = std::clamp(speed + (key == '+' ? 1 : -1), 0, 7);
                const int expected = role == kClient ? speed : moved;
                const bool changed = expected != speed;
                EXPECT_EQ(m_settings.GetGameSpeed(), expected) << role << " " << speed << static_cast<char>(key);
                EXPECT_EQ(GetGameLogEntries().size(), changed ? 1u : 0u) << role << " " << speed;
                size_t chats = 0;
                // Nodes marked as removed can still be linked in the list, so they are skipped
                // along with empty ones. The expected count is the same for a single game as for
                // the host.
                for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
                    if (!node->removed && node->value && node->value->GetType() == APPMSG_CHATSTRING) ++chats;
                EXPECT_EQ(chats, changed ? 1u : 0u) << role << " " << speed << static_cast<char>(key);
            }
        }
    }
}

TEST_F(InterfaceDispatchTest, EnteredChatLineShowsLocallyOnce) {
    m_player->m_chatLine = std::make_unique<CChat>();
    // The keys go straight to the chat handler, past the dispatch order tested above; each one
    // must be consumed while the queue stays empty.
    for (const char c : std::string("hello")) EXPECT_EQ(g_interface->HandleChatInput(KeyUp(c).get()), kEventConsumed);
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0) << "nothing goes before Return";
    EXPECT_EQ(g_interface->HandleChatInput(KeyUp(13).get()), kEventConsumed);
    EXPECT_FALSE(m_player->HasChatLine());
    // Return closes the line and leaves exactly one queued event; two would show the text twice.
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 1);
    // A line closed without sending is dropped and nothing is sent.
    g_scheduler.RemoveAll();
    m_player->m_chatLine = std::make_unique<CChat>();
    EXPECT_EQ(g_interface->HandleChatInput(KeyUp(14).get()), kEventConsumed);
    EXPECT_FALSE(m_player->HasChatLine());
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0);
}

// Runs without the fixture, so it installs its own log and has to clear the global pointer before
// that vector goes out of scope.
TEST(WindowListTest, TopmostAnswersFirstOneDeletesTwoRaises) {
    std::vector<std::string> log;
    g_dispatchLog = &log;
    int alive = 0;
    CWindowList list;
    list.AddTail(new CRecordingWindow("bottom", kEventNotHandled, &alive));
    list.AddTail(new CRecordingWindow("middle", kEventHandledMoveToEnd, &alive));
    list.AddTail(new CRecordingWindow("top", kEventNotHandled, &alive));
    CVQGenericEvent event(_CVQEVT_KEYUP_, g_everyoneID);
    // The tail is the topmost window and is asked first. "top" lets the event pass, "middle"
    // answers kEventHandledMoveToEnd, which here ends the walk, reports the event as consumed and
    // moves "middle" to the tail. "bottom" is never asked.
    EXPECT_EQ(list.HandleEvent(&event), kEventConsumed);
    EXPECT_EQ(log, (std::vector<std::string>{"top", "middle"}));
    EXPECT_EQ(static_cast<CRecordingWindow*>(list.GetTailNode()->value)->Name(), "middle");

    // The fourth window brings the counter to 4. Its answer makes the list both unlink and delete
    // it, so counter and list length are back at 3; unlinking alone would leave the counter at 4.
    list.AddTail(new CRecordingWindow("closing", kEventHandledDelete, &alive));
    log.clear();
    EXPECT_EQ(list.HandleEvent(&event), kEventConsumed);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(list.GetCount(), 3);
    list.DeleteAll();
    EXPECT_EQ(alive, 0);
    g_dispatchLog = nullptr;
}

// The search box over a world of twelve provinces, one named "7" and one named like a country.
class SearchBoxTest : public InterfaceDispatchTest {
protected:
    // Province 4 and country 4 share a name, but the country's capital is province 3, so the
    // result tells which of the two was matched. Province 9 is named "0" to set a name against a
    // number. The previous entries of g_countries are kept for the destructor.
    SearchBoxTest() {
        m_map[5].SetName("Sevenhills");
        m_map[9].SetName("0");
        m_map[4].SetName("Ruritania");
        m_map[3].centrePosition = CPoint(300, 30);
        m_savedCountry = g_countries[2];
        m_country.SetID(CVQID(kIdTypeCountry, 2));
        m_country.SetName("Freedonia");
        m_savedCountry4 = g_countries[4];
        m_ruritania.SetID(CVQID(kIdTypeCountry, 4));
        m_ruritania.SetName("Ruritania");
        m_ruritania.capital = 3;
        g_countries[4] = &m_ruritania;
        m_country.capital = 3;
        m_map[3].controller = &m_country;
        g_countries[2] = &m_country;
    }
    // The two countries are members of this class and die before the map in the base class, so the
    // province's controller and the country table must let go of them here.
    ~SearchBoxTest() override {
        m_map[3].controller = nullptr;
        g_countries[2] = m_savedCountry;
        g_countries[4] = m_savedCountry4;
    }

    // Sends the keys directly to the box, and opens it only when it is closed, since a failed
    // search leaves it open. The final Return starts the search.
    void Type(const char* text) {
        CVQGotoBox& box = *g_interface->GetSearchBox();
        if (!box.IsOpen()) box.HandleInput(KeyUp('?').get());
        for (const char* c = text; *c; ++c) box.HandleInput(KeyUp(*c).get());
        box.HandleInput(KeyUp(13).get());
    }

    CVQCountry m_country;
    CVQCountry m_ruritania;
    CVQCountry* m_savedCountry = nullptr;
    CVQCountry* m_savedCountry4 = nullptr;
};

TEST_F(SearchBoxTest, FindsNumberThenProvinceNameThenCountryCapital) {
    struct Case {
        const char* text;
        int province;
    };
    // The world has 12 entries, so 11 is the highest number found and "12" gives -1. Upper and
    // lower case make no difference to names, and a leading number is enough: "9 lives" finds 9.
    const Case kCases[] = {
        // "0" is no province number, but the name of province 9.
        {"11", 11},       {"12", -1},       {"0", 9},        {"7", 7},       {"sevenhills", 5},
        // A name of both a province and a country is the province.
        {"Ruritania", 4}, {"FREEDONIA", 3}, {"Nowhere", -1}, {"9 lives", 9},
    };
    for (const Case& c : kCases) EXPECT_EQ(FindGotoProvince(c.text), c.province) << c.text;
}

TEST_F(SearchBoxTest, EnterCentresTheMapAndEscClosesKeepingThePauseBalanced) {
    Type("Freedonia");
    EXPECT_FALSE(g_interface->GetSearchBox()->IsOpen());
    // Freedonia's capital is province 3, whose centre the fixture put at x 300. The pause count of
    // 0 next to it shows that closing gave back the pause taken on opening.
    EXPECT_EQ(g_mapCentre.x, 300);
    EXPECT_EQ(m_player->m_pauseCount, 0);

    // A name that matches nothing keeps the box open, paused, with the failure text.
    Type("Atlantis");
    EXPECT_TRUE(g_interface->GetSearchBox()->IsOpen());
    EXPECT_EQ(m_player->m_pauseCount, 1);
    EXPECT_STREQ(g_interface->GetSearchBox()->GetMessage(), g_text.Lookup("GOTOBOX_FAIL"));
    // Escape must release the one pause the box still holds after the failed search.
    g_interface->GetSearchBox()->HandleInput(KeyUp(kKeyEscape).get());
    EXPECT_FALSE(g_interface->GetSearchBox()->IsOpen());
    EXPECT_EQ(m_player->m_pauseCount, 0);
    EXPECT_FALSE(m_player->IsPaused());
}

TEST_F(SearchBoxTest, BoxThatDidNotPauseLeavesAnotherPauseAlone) {
    CConsole console;
    // The fixture does not reset this flag, so the test has to set it back at its end.
    g_cheatHandsOff = 1;
    g_console = &console;
    m_player->SetLocalPause(true);  // held by someone else, a message box say
    CVQGotoBox& box = *g_interface->GetSearchBox();
    box.HandleInput(KeyUp('?').get());
    // HoldsPause records whether the box itself added a pause. Since it did not, closing must
    // leave the count at the 1 set above; taking one off would resume a game somebody else
    // stopped.
    EXPECT_FALSE(box.HoldsPause());
    box.HandleInput(KeyUp(kKeyEscape).get());
    EXPECT_EQ(m_player->m_pauseCount, 1);
    EXPECT_TRUE(m_player->IsPaused());
    g_cheatHandsOff = 0;
}

// With two players the box stops no one's game; closing it leaves the pause as it found it.
TEST_F(SearchBoxTest, WithTwoPlayersTheBoxNeverPauses) {
    const SNetworkStack client(ENetworkSeat::kClient, 2);
    CVQGotoBox& box = *g_interface->GetSearchBox();
    // The second round starts with a pause held elsewhere, so the count has to stay at 1 through
    // opening and closing, just as it stays at 0 in the first.
    for (const bool heldElsewhere : {false, true}) {
        if (heldElsewhere) m_player->SetLocalPause(true);
        const int before = m_player->m_pauseCount;
        box.HandleInput(KeyUp('?').get());
        ASSERT_TRUE(box.IsOpen());
        EXPECT_EQ(m_player->m_pauseCount, before) << heldElsewhere;
        box.HandleInput(KeyUp(kKeyEscape).get());
        EXPECT_FALSE(box.IsOpen());
        EXPECT_EQ(m_player->m_pauseCount, before) << heldElsewhere;
        EXPECT_EQ(m_player->IsPaused(), heldElsewhere);
    }
    m_player->SetLocalPause(false);
}

}  // namespace

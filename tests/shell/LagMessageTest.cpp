// The host's lag window over fake player slots: who is listed, when the drop button may be used,
// what a drop, a continue and a save-and-quit do.
#include "shell/LagMessage.h"

#include "core/GameClock.h"
#include "core/Text.h"
#include "engine/MainLoop.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "shell/Interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The host (slot 0) and three clients: player 1 silent for 12,000 ticks, player 2 for 500,
// player 3 for 5,000.
class LagMessageTest : public ::testing::Test {
protected:
    // The globals point at members of the fixture, so windows and clock find the game set up here.
    // The lags are chosen so that two clients are listed and one is not.
    LagMessageTest() : m_game("test.vqg", 0) {
        SetDataRoot(VQ_DATA_DIR);
        g_scheduler.RemoveAll();
        g_interface = &m_interface;
        g_network = &m_network;
        g_peer = &m_peer;
        g_game = &m_game;
        g_sessionReady = 1;  // in a running game the slots keep their players' numbers
        m_peer.m_networkGame = 1;
        m_peer.m_host = 1;
        m_peer.m_playerCount = 4;
        const int lags[] = {0, 12000, 500, 5000};
        const char* names[] = {"Host", "Slow", "Quick", "Late"};
        for (int i = 0; i < 4; ++i) {
            m_peer.m_slots[i].playerNumber = i;
            m_peer.m_slots[i].name = names[i];
            m_peer.m_slots[i].hasName = true;
            m_peer.m_slots[i].country = 10 + i;
            m_peer.m_slots[i].ready = 1;
            m_peer.m_slots[i].lag = lags[i];
        }
        auto timer = std::make_unique<CManualTimer>();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        // The year matters: it becomes part of the file name that the save-and-quit test expects.
        g_gameClock->SetDate(CGameDate(5, 3, 2, 1937));
        g_text.Store("PLAYERLAG_HEADER", "Players lag");
    }
    // The windows are deleted first, while the clock, the network and the interface are still
    // there, and only then are the globals cleared.
    ~LagMessageTest() override {
        m_interface.GetWindowList().DeleteAll();
        CGameClock::Stop();
        g_game = nullptr;
        g_sessionReady = 0;
        g_network = nullptr;
        g_peer = nullptr;
        g_interface = nullptr;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    // The window ends up in the interface's window list, which owns it, so the tests hold a
    // reference and never delete it. m_active is set by hand because a window with 0 there closes
    // at its next tick.
    CLagMessage& Open() {
        auto* window = new CLagMessage();
        window->Fill();
        window->m_active = 1;
        return *window;
    }
    // Passes the whole wait in a single tick event; the window adds up the ticks it is given.
    static int Wait(CLagMessage& window, int ticks) {
        CVQAnimTickEvent tick(ticks);
        return window.HandleEvent(&tick);
    }
    // The position is read only after the mouse move, because the buttons have no place before it.
    // The click lands in the middle of the button's frame, and the answer returned is the one to
    // the release. The window gets its events directly and not through the list, so
    // kEventHandledDelete is merely reported and the window still waits for DeleteAll.
    static int Click(CLagMessage& window, CVQBtn& button) {
        CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 0, 0);
        window.HandleEvent(&move);  // places the buttons
        const CPoint at = button.GetPosition();
        const int x = at.x + button.GetFrameWidth() / 2;
        const int y = at.y + button.GetFrameHeight() / 2;
        CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        window.HandleEvent(&press);
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        return window.HandleEvent(&release);
    }
    std::vector<std::string> Listed(const CLagMessage& window) const {
        std::vector<std::string> names;
        for (int i = 0; i < window.GetLaggingCount(); ++i) names.push_back(window.GetLagging(i).name);
        return names;
    }

    CInterface m_interface;
    CNetwork m_network;
    CPeer2Peer m_peer;
    CVQGame m_game;
};

TEST_F(LagMessageTest, ListsOnlyLongSilencesHoldsTheClockAndDropsTheListedAfterTheWait) {
    // The clock has to run first, or finding it stopped below would prove nothing.
    g_gameClock->TryStart();
    CLagMessage& window = Open();
    // Of the lags 12,000, 500 and 5,000 only the 500 is too short to be listed. The names come in
    // slot order, not by length of silence.
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"Slow", "Late"}));
    EXPECT_EQ(window.GetList()->GetCount(), 2);
    EXPECT_EQ(m_interface.GetWindowList().GetTailNode()->value, &window);
    EXPECT_FALSE(g_gameClock->IsRunning());

    EXPECT_TRUE(window.GetDropButton()->IsDisabled());
    // 989 ticks leave the button disabled and one more enables it, which fixes the limit at 990.
    // The click in between carries no ticks and so does not disturb the sum.
    Wait(window, 989);
    EXPECT_TRUE(window.GetDropButton()->IsDisabled());
    EXPECT_EQ(Click(window, *window.GetDropButton()), kEventConsumed) << "a disabled drop does nothing";
    EXPECT_EQ(m_peer.m_playerCount, 4);
    Wait(window, 1);
    EXPECT_FALSE(window.GetDropButton()->IsDisabled());

    EXPECT_EQ(Click(window, *window.GetDropButton()), kEventHandledDelete);
    // The listed players' slots are marked left where they stand; the quick one stays.
    EXPECT_EQ(m_peer.m_playerCount, 4);
    const char* names[] = {"Host", "Slow", "Quick", "Late"};
    for (int i = 0; i < 4; ++i) {
        const SPlayerSlot& slot = m_peer.m_slots[i];
        EXPECT_EQ(slot.name, names[i]);
        EXPECT_EQ(slot.playerNumber, i);
        // Only slots 1 and 3 are marked; names, numbers and the player count of 4 stay as they
        // were, because a slot is not freed by a drop.
        EXPECT_EQ(slot.left != 0, i == 1 || i == 3) << slot.name;
    }
}

// Two neighbours dropped at once: the player after them keeps its slot and its number, so the
// host goes on taking its events and pings.
TEST_F(LagMessageTest, DroppingNeighboursLeavesThePlayerAfterThemInPlace) {
    // Moves the long silence from slot 3 to slot 2, so that the two listed slots are adjacent and
    // slot 3 follows them.
    m_peer.m_slots[2].lag = 12000;
    m_peer.m_slots[3].lag = 0;
    CLagMessage& window = Open();
    EXPECT_EQ(Listed(window), (std::vector<std::string>{"Slow", "Quick"}));
    Wait(window, 990);
    EXPECT_EQ(Click(window, *window.GetDropButton()), kEventHandledDelete);
    EXPECT_EQ(m_peer.m_playerCount, 4);
    const SPlayerSlot& late = m_peer.m_slots[3];
    EXPECT_EQ(late.name, "Late");
    EXPECT_EQ(late.playerNumber, 3);
    EXPECT_EQ(late.left, 0);
    EXPECT_TRUE(m_peer.m_slots[1].left && m_peer.m_slots[2].left);
}

// The frame's pointer to the window goes with the window, however it closes.
TEST_F(LagMessageTest, ClosingTheWindowForgetsIt) {
    // Set by hand, so that deleting the window has a pointer to clear.
    g_lagMessage = &Open();
    m_interface.GetWindowList().DeleteAll();
    EXPECT_EQ(g_lagMessage, nullptr);
}

TEST_F(LagMessageTest, OnAClientTheDropStaysDisabled) {
    m_peer.m_host = 0;
    CLagMessage& window = Open();
    // 2,000 ticks are well past the 990 that enable the button on the host, so the role alone
    // keeps it disabled.
    Wait(window, 2000);
    EXPECT_TRUE(window.GetDropButton()->IsDisabled());
}

TEST_F(LagMessageTest, ContinueOrTheEndOfTheLagClosesAndForgetsTheListedSilences) {
    // Each act closes the window in another way and returns its last answer. The lambdas capture
    // nothing, as a plain function pointer requires, and get peer and window as arguments.
    struct Case {
        const char* label;
        int (*act)(CPeer2Peer&, CLagMessage&);
    } kCases[] = {
        {"continue", [](CPeer2Peer&, CLagMessage& w) { return Click(w, *w.GetContinueButton()); }},
        {"lag over", [](CPeer2Peer&, CLagMessage& w) { w.m_active = 0; return Wait(w, 1); }},
        {"a player joined", [](CPeer2Peer& peer, CLagMessage& w) { ++peer.m_playerCount; return Wait(w, 1); }},
    };
    // Count and lags are set again for each case, since the one before has zeroed the listed lags
    // and the last one raises the count from 4 to 5.
    for (const Case& c : kCases) {
        m_peer.m_playerCount = 4;
        m_peer.m_slots[1].lag = 12000;
        m_peer.m_slots[2].lag = 500;
        m_peer.m_slots[3].lag = 5000;
        CLagMessage& window = Open();
        EXPECT_EQ(c.act(m_peer, window), kEventHandledDelete) << c.label;
        EXPECT_EQ(m_peer.m_slots[1].lag, 0) << c.label;
        EXPECT_EQ(m_peer.m_slots[3].lag, 0) << c.label;
        EXPECT_EQ(m_peer.m_slots[2].lag, 500) << c.label << ": not listed";
        EXPECT_EQ(m_peer.m_slots[1].left, 0) << c.label;
        // The closed window is still in the list, so it is deleted before the next case opens its
        // own.
        m_interface.GetWindowList().DeleteAll();
    }
}

TEST_F(LagMessageTest, SaveAndQuitSavesUnderTheYearThenEndsTheGameWithoutWinner) {
    CLagMessage& window = Open();
    // The click only requests the save and keeps the window open. The end of the game waits for
    // the next tick, so that it cannot overtake the save.
    EXPECT_EQ(Click(window, *window.GetSaveButton()), kEventConsumed);
    EXPECT_EQ(m_game.GetPath(), "scenarios\\save games\\playerdrop1937.vqg");
    EXPECT_TRUE(m_game.IsSavePending());
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0) << "the save comes first";
    EXPECT_EQ(Wait(window, 1), kEventHandledDelete);
    ASSERT_EQ(g_scheduler.GetQueuedCount(), 1);
    std::unique_ptr<CVQEvent> end = g_scheduler.Pop();
    EXPECT_EQ(end->GetType(), _CVQEVT_GAME_WINNER_);
    // Sent and run locally as well, so the game ends for the clients and for the host.
    EXPECT_TRUE(end->IsSend());
    EXPECT_TRUE(end->IsRunLocally());
    CVQIntData record;
    // The decoding must succeed first, or the -1 for "no winner" would be read from a record that
    // was never filled.
    ASSERT_TRUE(DecodeRecord(end->GetData(), record));
    EXPECT_EQ(record.value, -1);
}

}  // namespace

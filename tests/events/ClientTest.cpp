// The client object, alone and together with the clock and the scheduler.
#include "events/Client.h"

#include "../core/WorkFolder.h"
#include "EventWorld.h"
#include "core/Text.h"
#include "engine/widgets/GenericButton.h"
#include "events/net/NetEvent.h"
#include "scripted/GameEvent.h"
#include "shell/EndBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Records the clock events of the game-wide chain with what they carry.
class CClockWatcher : public CRecordingInterface {
public:
    // An entry holds the event's code, for an hour event also the step's size and random number,
    // and then the clock's distance from the origin. So "24 hours 3 random 77 at 1" is an hour
    // event of a three-hour step, seen when the clock stood one hour after the start.
    int HandleFrontEndEvent(CVQEvent* event) override {
        std::string entry = std::to_string(event->GetType());
        if (event->GetType() == _CVQEVT_TIMER_HOUR_) {
            const CVQTimeData record = static_cast<CVQTimeEvent*>(event)->GetRecord();
            entry += " hours " + std::to_string(record.hours) + " random " + std::to_string(record.randomValue);
        }
        // The clock is read while the event is being handled, so the entry shows whether the date
        // had already moved by then. Without a clock this part is left out.
        if (g_gameClock) entry += " at " + std::to_string(g_gameClock->GetDate().GetTotalHours() - m_origin);
        seen.push_back(entry);
        return 0;
    }
    std::vector<std::string> seen;
    int32_t m_origin = 0;
};

class CRecordingGameEventServer : public CVQGameEventServer {
public:
    // Keeps just the number of the scripted event's identity, which is enough to tell the firings
    // of a test apart.
    void HandleExecuteEvent(CVQEvent* event) override {
        CVQGameEventEventData record;
        DecodeRecord(event->GetData(), record);
        fired.push_back(record.scriptedEvent.id);
    }
    std::vector<int> fired;
};

class ClientTest : public CEventWorldTest {
protected:
    // The watcher takes the place of the fixture's interface, and the origin is set to the start
    // date so that the entries count hours from there.
    void StartGameAt(const CGameDate& date) {
        SetRunningGame();
        g_interface = &m_watcher;
        StartManualClock(date);
        m_watcher.m_origin = date.GetTotalHours();
    }
    // Builds the step as the host would send it and processes it at once, without the scheduler,
    // so its effects can be checked as soon as this returns.
    int DateStep(int hours, int random = 77) {
        CVQTimeEvent step(_CVQEVT_TIMER_DATE_, g_clientID, hours, random);
        return step.Process();
    }
    CClockWatcher m_watcher;
};

// Days and months count from zero and a month has 30 days, so hour 23 of day 29 is the last hour
// of a month. The clock moves first; then come the day, month and year events that apply, and the
// hour event last, which is why they all show the same "at". Hour events repeat the size of the
// whole step rather than counting down. Code 175 appears at the new year and not at a plain end of
// month.
TEST_F(ClientTest, DateStepAdvancesHourByHour) {
    using Seen = std::vector<std::string>;
    const struct {
        const char* label;
        CGameDate start;
        int hours;
        Seen seen;
    } kCases[] = {
        {"three hours", CGameDate(5, 3, 2, 1938), 3,
         {"24 hours 3 random 77 at 1", "24 hours 3 random 77 at 2", "24 hours 3 random 77 at 3"}},
        {"midnight", CGameDate(23, 3, 2, 1938), 1, {"25 at 1", "24 hours 1 random 77 at 1"}},
        {"end of month", CGameDate(23, 29, 2, 1938), 1, {"25 at 1", "26 at 1", "24 hours 1 random 77 at 1"}},
        {"new year", CGameDate(23, 29, 11, 1938), 2,
         {"25 at 1", "26 at 1", "27 at 1", "175 at 1", "24 hours 2 random 77 at 1", "24 hours 2 random 77 at 2"}},
        {"no hours", CGameDate(5, 3, 2, 1938), 0, {}},
        {"negative hours", CGameDate(5, 3, 2, 1938), -4, {}},
    };
    for (const auto& c : kCases) {
        m_watcher.seen.clear();
        // Restarting the clock also resets the origin, so the entries of each case count from that
        // case's own start.
        StartGameAt(c.start);
        EXPECT_EQ(DateStep(c.hours), 0) << c.label;
        EXPECT_EQ(m_watcher.seen, c.seen) << c.label;
        // A step of zero or fewer hours leaves the date where it was, yet its random number is
        // still taken over, as the next check shows.
        EXPECT_EQ(g_gameClock->GetDate().GetTotalHours(), c.start.GetTotalHours() + std::max(c.hours, 0)) << c.label;
        EXPECT_EQ(m_client.GetLastRandomValue(), 77) << c.label;
    }
}

// The year event must carry the date after the change: hour 0 of the first day of 1940, not the
// last hour of 1939.
TEST_F(ClientTest, DayEventsCarryTheNewDate) {
    class CDayWatcher : public CRecordingInterface {
    public:
        int HandleFrontEndEvent(CVQEvent* event) override {
            if (event->GetType() == _CVQEVT_TIMER_YEAR_) year = static_cast<CVQTimerEvent*>(event)->GetNewDate();
            return 0;
        }
        CGameDate year;
    };
    CDayWatcher watcher;
    SetRunningGame();
    g_interface = &watcher;
    StartManualClock(CGameDate(23, 29, 11, 1939));
    DateStep(1);
    EXPECT_EQ(watcher.year.GetYear(), 1940);
    EXPECT_EQ(watcher.year.GetTotalHours(), CGameDate(0, 0, 0, 1940).GetTotalHours());
}

// One step must not run the clock through a million hours. It stops at the client's limit, and the
// count of hour events shows that the hours up to there were still played one by one.
TEST_F(ClientTest, DateStepFromAPacketIsCapped) {
    StartGameAt(CGameDate(0, 0, 0, 1938));
    DateStep(1000000);
    const int hours = CVQClient::kMaxHoursPerDateStep;
    EXPECT_EQ(g_gameClock->GetDate().GetTotalHours(), CGameDate(0, 0, 0, 1938).GetTotalHours() + hours);
    // The blank after 24 keeps out longer codes that merely begin with the same digits.
    EXPECT_EQ(std::count_if(m_watcher.seen.begin(), m_watcher.seen.end(),
                            [](const std::string& s) { return s.rfind("24 ", 0) == 0; }),
              hours);
}

// The player number must be at least 0 and below the player count: of three players 2 is reset and
// 3 is not. Player 35 of 40 is below the count and is refused all the same, so the count is not
// the sole limit.
TEST_F(ClientTest, PingResetsTheLagOfAPlayerInRange) {
    const struct {
        int playerCount;
        int player;
        bool reset;
    } kCases[] = {
        {3, 0, true}, {3, 2, true}, {3, 3, false}, {3, -1, false}, {40, 35, false}, {1, 0, true},
    };
    g_client = &m_client;
    for (const auto& c : kCases) {
        SetRole(ERole::kHost, c.playerCount);
        // All slots start each case with a lag, so a reset from the case before cannot pass for
        // one of this case, and a reset of the wrong slot is seen too.
        for (SPlayerSlot& slot : m_peer.m_slots) slot.lag = 500;
        CVQIntEvent ping(_CVQEVT_PING_, g_clientID, c.player);
        EXPECT_EQ(ping.Process(), 0);
        for (int i = 0; i < kMaxPlayers; ++i)
            EXPECT_EQ(m_peer.m_slots[i].lag, c.reset && i == c.player ? 0 : 500)
                << "player " << c.player << " of " << c.playerCount << ", slot " << i;
    }
}

// The victory event does not announce the winner itself but posts a winner event, which waits in
// the scheduler until the due events run. Its value is the local player's 17, not the 1 of the
// victory event, and it is not marked for sending, since each machine makes its own.
TEST_F(ClientTest, WinnerIsAnnouncedLocallyOnEveryMachine) {
    SetRunningGame();
    CRecordingPlayer player(17);
    g_player = &player;
    CVQVictoryEvent won(CVQID(), 1, 5, CVQID(3, 4));
    EXPECT_EQ(won.Process(), 0);
    EXPECT_EQ(m_client.GetGameEndKind(), 5);
    EXPECT_EQ(g_winnerID, CVQID(3, 4));
    ASSERT_FALSE(g_scheduler.IsImmediateEmpty());
    const CVQEvent* winner = g_scheduler.Peek();
    EXPECT_EQ(winner->GetType(), _CVQEVT_GAME_WINNER_);
    EXPECT_EQ(static_cast<const CVQWinnerEvent*>(winner)->GetRecord().value, 17);
    EXPECT_FALSE(winner->IsSend());
    g_scheduler.RunAllDue();
    EXPECT_EQ(EventLog().back(), "player:85");  // through the game-wide chain
}

// An empty winner identity takes the other path: no winner event is posted, the clock is held and
// a box opens. The box takes its country from the local player (17) and its value from the event
// (9).
TEST_F(ClientTest, GameWithoutAWinnerHoldsTheClockAndShowsTheEndBox) {
    SetRunningGame();
    CRecordingPlayer player(17);
    g_player = &player;
    StartManualClock();
    g_gameClock->TryStart();
    // The clock must really run first, or finding it stopped afterwards would show nothing.
    ASSERT_TRUE(g_gameClock->IsRunning());
    CVQVictoryEvent ended(CVQID(), 9, 1, CVQID());
    ended.Process();
    EXPECT_FALSE(g_gameClock->IsRunning());
    // Nothing may be queued yet; the winner event follows when the box's button is clicked.
    EXPECT_TRUE(g_scheduler.IsIdle());
    EXPECT_EQ(m_client.GetGameEndKind(), 1);
    ASSERT_EQ(m_interface.GetWindowList().GetCount(), 1);
    const auto* box = dynamic_cast<CEndBox*>(m_interface.GetWindowList().GetHead());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCountryId(), 17);
    EXPECT_EQ(box->GetValue(), 9);
}

TEST_F(ClientTest, EndBoxButtonIsTheWayOutOfAGameWithoutAWinner) {
    CWorkFolder folder;  // with the stock button pictures of the sample world
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VQ_DATA_DIR) + "/gfx/interface")) {
        const std::string name = entry.path().filename().string();
        // This is a test for names that start with the prefix; other files of the folder are not
        // copied.
        if (name.rfind("genericbutton", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        folder.Write("gfx/interface/" + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // The caption must be stored before the victory event is processed, because that is when the
    // box and its button are made.
    g_text.Store("END_BUTTON", "End game");
    SetRunningGame();
    CRecordingPlayer player(17);
    g_player = &player;
    CVQVictoryEvent(CVQID(), 9, 1, CVQID()).Process();
    ASSERT_EQ(m_interface.GetWindowList().GetCount(), 1);
    auto* box = dynamic_cast<CEndBox*>(m_interface.GetWindowList().GetHead());
    ASSERT_NE(box, nullptr);
    const auto* button = dynamic_cast<const CVQGenericButton*>(box->GetButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetCaption(), "End game");
    EXPECT_EQ(button->GetHotKey(), 13);
    // Without its pictures the button would have no size, and the placement checks below would
    // mean little.
    ASSERT_GT(button->GetFrameWidth(), 0);
    // The button's position is in screen coordinates, so the box's own corner has to be taken off
    // before the two are compared.
    const CPoint at = button->GetPosition();
    EXPECT_EQ(at.x - box->GetX(), box->GetWidth() / 2 - button->GetFrameWidth() / 2) << "centred";
    EXPECT_EQ(box->GetY() + box->GetHeight() - (at.y + button->GetFrameHeight()), 16)
        << "16 pixels above the bottom";

    CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, at.x + button->GetFrameWidth() / 2,
                        at.y + button->GetFrameHeight() / 2);
    // The click lands in the middle of the button. The answer asks for the box to be deleted, and
    // the event it leaves in the queue carries the box's value 9, not the player's number.
    EXPECT_EQ(box->HandleEvent(&click), kEventHandledDelete);
    ASSERT_FALSE(g_scheduler.IsImmediateEmpty());
    const CVQEvent* ended = g_scheduler.Peek();
    EXPECT_EQ(ended->GetType(), _CVQEVT_GAME_WINNER_);
    EXPECT_EQ(static_cast<const CVQWinnerEvent*>(ended)->GetRecord().value, 9);
}

TEST_F(ClientTest, ScriptedFiringsGoToTheScriptedEventServer) {
    CRecordingGameEventServer server;
    g_gameEventServer = &server;
    g_client = &m_client;
    // Delayed scripted events are addressed to {2, 6}; they reach the client all the same.
    CVQGameEventEvent(179, CVQID(2, 6), CVQID(7, 11), CVQID(3, 1), 0).Process();
    CVQGameEventEvent(179, g_clientID, CVQID(7, 12), CVQID(3, 1), 0).Process();
    // Without a server the next firing, number 13, must pass without effect, so the list ends with
    // 11 and 12.
    g_gameEventServer = nullptr;
    CVQGameEventEvent(179, g_clientID, CVQID(7, 13), CVQID(3, 1), 0).Process();
    EXPECT_EQ(server.fired, (std::vector<int>{11, 12}));
}

// ---- The clock, the scheduler and the client together ------------------------------------

class GameTimeTest : public ClientTest {
protected:
    // One frame of the game: the clock's step, then every due event.
    void Frame(int timerTicks) {
        // The order matters: the ticks must be there before the clock steps, and the step only
        // posts a date event, which moves the date when the due events run. So one call is enough
        // to see the hour pass.
        m_timer->FireTimes(timerTicks);
        g_gameClock->Step();
        g_scheduler.RunAllDue();
    }
    // Sets up a running game in the given role. With two ticks an hour, the tests' tick counts
    // turn into hours by halving.
    void StartRunning(ERole role, const CGameDate& date) {
        SetRole(role);
        SetRunningGame();
        g_interface = &m_watcher;
        g_player = &m_player;
        m_timer = StartManualClock(date);
        m_watcher.m_origin = date.GetTotalHours();
        g_gameClock->TryStart();
        m_settings.SetGameSpeed(7);  // 2 ticks an hour
    }
    CRecordingPlayer m_player{1};
    CManualTimer* m_timer = nullptr;
};

// The first two ticks lead from 22:00 to 23:00 on the last day of the year, the next two to
// midnight. That gives one entry and then five, the four calendar events and the hour event.
TEST_F(GameTimeTest, HostStepsTheDateAndSendsTheStep) {
    StartRunning(ERole::kHost, CGameDate(22, 29, 11, 1938));
    Frame(2);
    // The host draws the random number itself, so the test reads it back from the client object
    // instead of expecting a fixed one.
    EXPECT_EQ(m_watcher.seen, (std::vector<std::string>{"24 hours 1 random " +
                                                         std::to_string(m_client.GetLastRandomValue()) + " at 1"}));
    Frame(2);
    ASSERT_EQ(m_watcher.seen.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(m_watcher.seen.begin() + 1, m_watcher.seen.begin() + 5),
              (std::vector<std::string>{"25 at 2", "26 at 2", "27 at 2", "175 at 2"}));
    // Each step also went out to the peers.
    ASSERT_EQ(g_scheduler.GetOutgoing().GetCount(), 2);
    EXPECT_EQ(g_scheduler.GetOutgoing().GetHead()->GetType(), _CVQEVT_TIMER_DATE_);
}

TEST_F(GameTimeTest, ClientMovesOnlyWithTheHostsSteps) {
    StartRunning(ERole::kClient, CGameDate(0, 0, 0, 1938));
    // On a host these 50 ticks would be worth 25 hours; on a client they must not move the date at
    // all.
    Frame(50);
    EXPECT_TRUE(m_watcher.seen.empty());
    EXPECT_EQ(g_gameClock->GetDate().GetTotalHours(), CGameDate(0, 0, 0, 1938).GetTotalHours());
    DateStep(1, 4);  // the host's step arrives
    EXPECT_EQ(m_watcher.seen, std::vector<std::string>{"24 hours 1 random 4 at 1"});
}

// A client's pause only holds its own clock, which never makes hours there: the host's steps
// still move it, so a pause lifted on one machine alone cannot part the machines' dates.
TEST_F(GameTimeTest, AClientHoldingItsClockStillMovesWithTheHostsSteps) {
    StartRunning(ERole::kClient, CGameDate(0, 0, 0, 1938));
    g_gameClock->Hold();
    Frame(50);
    EXPECT_TRUE(m_watcher.seen.empty());
    // The clock is still held when the step arrives, and the date moves all the same.
    DateStep(1, 9);
    EXPECT_EQ(m_watcher.seen, std::vector<std::string>{"24 hours 1 random 9 at 1"});
}

TEST_F(GameTimeTest, DueEventHoldsTimeUntilItHasRun) {
    StartRunning(ERole::kSinglePlayer, CGameDate(0, 0, 0, 1938));
    CRecordingCountry country(3);
    g_countries[3] = &country;
    // Due in one hour: the step that reaches that hour runs it in the same run of due events.
    auto event = std::make_unique<CVQGenericEvent>(100, CVQID(3, 3));
    event->StampDate(CGameDate(1, 0, 0, 1938));
    CVQEvent::PostLocalAt(std::move(event), CGameDate(1, 0, 0, 1938));
    // Two ticks post a step of one hour. Running it brings the date to 1:00, which makes the
    // waiting event due while the scheduler is still in the same run.
    Frame(2);
    const auto step = std::find(EventLog().begin(), EventLog().end(), "client:318");
    const auto due = std::find(EventLog().begin(), EventLog().end(), "country3:100");
    ASSERT_NE(due, EventLog().end());
    // If the step were missing from the log, its iterator would be the end and this check would
    // fail as well.
    EXPECT_LT(step, due) << "the date step runs first and makes the event due";
    EXPECT_EQ(m_watcher.seen.size(), 1u);

    // A due event that cannot run this frame (the frame's budget ran out) holds the hour.
    auto stuck = std::make_unique<CVQGenericEvent>(101, CVQID(3, 3));
    CVQEvent::PostLocalAt(std::move(stuck), g_gameClock->GetDate());
    // Ten ticks would be worth five hours, but the waiting event is already due, so the clock
    // posts no step and does not even advance the fraction.
    m_timer->FireTimes(10);
    g_gameClock->Step();
    EXPECT_TRUE(g_scheduler.IsImmediateEmpty()) << "no date step while a due event waits";
    EXPECT_FLOAT_EQ(g_gameClock->GetHourFraction(), 0.0f);
    g_scheduler.RunAllDue();
    // The ten ticks of the held frame are lost, not banked.
    m_timer->FireTimes(1);
    g_gameClock->Step();
    EXPECT_TRUE(g_scheduler.IsImmediateEmpty());
    // One tick of two is half an hour. Had the ten earlier ticks been kept, the clock would have
    // posted a step instead.
    EXPECT_FLOAT_EQ(g_gameClock->GetHourFraction(), 0.5f);
}

}  // namespace

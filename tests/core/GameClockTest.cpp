/*
 * Drives the game clock by hand: a manual timer supplies ticks, and Step turns the ticks gathered
 * since the last frame into animation events and at most one date step. The clock does not change
 * the date itself there; it posts an event to g_scheduler, which these tests take out and inspect
 * instead of running. Whether ticks count as game time depends on shared globals such as the
 * player, settings, session flag, network peer and front end, so the fixture sets them up before
 * the clock starts and clears them afterwards. The last test uses the real timer.
 */
#include "core/GameClock.h"

#include "NetworkStack.h"
#include "WorkFolder.h"
#include "core/Diagnostics.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "platform/MessageBox.h"
#include "rules/Global.h"
#include "shell/PauseHandler.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>
#include <vector>

namespace {

// Filled by the handler below, a free function with no object of its own to write to.
std::vector<int> g_animationTicks;
int RecordAnimationTick(CVQAnimTickEvent& event) {
    g_animationTicks.push_back(event.GetTicks());
    return 0;
}

// A manual timer that says when it has been shut down, even after its clock deleted it.
class CWatchedTimer : public CManualTimer {
public:
    // The flag belongs to the test and must outlive the clock that owns this timer.
    explicit CWatchedTimer(bool& shutDown) : m_shutDown(shutDown) {}
    void Shutdown() override {
        m_shutDown = true;
        CManualTimer::Shutdown();
    }

private:
    bool& m_shutDown;
};

// Gives each test a running timer, a clock at the start of 1936 and the globals the clock reads,
// all pointing at members of the fixture.
class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_settings = &m_settings;
        g_player = &m_player;
        g_sessionReady = 1;
        g_game = &m_game;
        g_animationTicks.clear();
        // The setter answers the handler it replaces, which TearDown puts back.
        m_previousTickHandler = SetAnimationTickHandler(RecordAnimationTick);
        g_scheduler.RemoveAll();
        RestartClock();
    }
    void TearDown() override {
        // Stops the clock while the settings, player and game it uses are still reachable.
        CGameClock::Stop();
        g_scheduler.RemoveAll();
        SetAnimationTickHandler(m_previousTickHandler);
        g_settings = nullptr;
        g_player = nullptr;
        g_sessionReady = 0;
        g_game = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
        // Some tests point g_frontEnd and g_global at their own locals, which are gone by now, so
        // the pointers must not last into the next test.
        g_frontEnd = nullptr;
        g_global = nullptr;
    }

    void RestartClock() {
        auto timer = std::make_unique<CManualTimer>();
        // The clock takes over the timer, so this bare pointer is fetched before the move. It is
        // valid only until that clock is stopped or replaced.
        m_timer = timer.get();
        ASSERT_TRUE(CGameClock::Start(CGameClock::kPeriodMs, std::move(timer)));
        // The arguments are hour, day, month and year, with day and month counted from 0.
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1936));
    }

    void Run(int speed) {
        m_settings.SetGameSpeed(speed);
        // TryStart may refuse, so the next line makes sure that the conditions were met.
        g_gameClock->TryStart();
        ASSERT_TRUE(g_gameClock->IsRunning());
    }

    // The date steps waiting in the scheduler, as their hours; they are taken out.
    std::vector<int> TakeDateSteps() {
        std::vector<int> hours;
        // Anything other than a date step in the queue fails the checks in the loop. The steps are
        // never run, so the date stays at hour 0 and each step taken out names hour 1.
        while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) {
            EXPECT_EQ(event->GetType(), _CVQEVT_TIMER_DATE_);
            EXPECT_EQ(event->GetAddressee(), g_clientID);
            EXPECT_TRUE(event->IsSend());
            EXPECT_TRUE(event->IsRunLocally());
            // The hour is read as a 32-bit integer at byte 26 of the event data.
            hours.push_back(EventBytes::ReadI32(event->GetData(), 26));
        }
        return hours;
    }

    void Frame(int ticks) {
        // Ticks come first, then the frame that uses them; 0 ticks makes a frame in which no time
        // passed.
        m_timer->FireTimes(ticks);
        g_gameClock->Step();
    }

    CWorkFolder m_folder;  // the clock's reports go to "Error.txt" there
    CSettings m_settings;
    CVQPlayer m_player{1};
    CVQGame m_game{"test.vqg", 0};
    CManualTimer* m_timer = nullptr;
    AnimationTickHandler m_previousTickHandler = nullptr;
    CScriptedMessageBoxPolicy m_boxes;
    // Declared after the policy it points at, so it is destroyed before it.
    CMessageBoxPolicyGuard m_boxGuard{&m_boxes};
};

TEST_F(GameClockTest, EverySpeedPostsAnHourAfterItsTicks) {
    const int kExpected[8] = {500, 250, 100, 50, 25, 10, 5, 2};
    for (int speed = 0; speed < 8; ++speed) {
        // One tick short must post nothing and the exact count one hour, which fixes the limit
        // from both sides.
        for (const int ticks : {kExpected[speed] - 1, kExpected[speed]}) {
            // A fresh clock carries over no fraction of an hour from the previous round.
            RestartClock();
            Run(speed);
            Frame(ticks);
            // Asked after the frame, because Step is what takes the speed from the settings.
            EXPECT_EQ(g_gameClock->GetTicksPerHour(), kExpected[speed]) << speed;
            EXPECT_EQ(TakeDateSteps(), ticks == kExpected[speed] ? std::vector<int>{1} : std::vector<int>{})
                << "speed " << speed << ", " << ticks << " ticks";
        }
    }
}

TEST_F(GameClockTest, AtMostOneHourPerFrame) {
    Run(7);    // 2 ticks an hour
    Frame(7);  // 3.5 hours worth
    EXPECT_EQ(TakeDateSteps(), std::vector<int>{1});
    EXPECT_FLOAT_EQ(g_gameClock->GetHourFraction(), 0.5f);  // the two surplus hours are dropped
    // The half hour kept is one tick, so one more completes the two for an hour. The tick after
    // that is again only half an hour.
    Frame(1);
    EXPECT_EQ(TakeDateSteps(), std::vector<int>{1});
    Frame(1);
    EXPECT_TRUE(TakeDateSteps().empty());
}

TEST_F(GameClockTest, DueDatedEventHoldsTheFractionAndItsTicksAreLost) {
    Run(7);
    auto due = std::make_unique<CVQGenericEvent>(100, CVQID(3, 1));
    // Stamped with the current date, so the event is due at once.
    due->StampDate(g_gameClock->GetDate());
    g_scheduler.Push(std::move(due), false);
    Frame(1);
    EXPECT_FLOAT_EQ(g_gameClock->GetHourFraction(), 0.0f);
    Frame(20);
    EXPECT_FLOAT_EQ(g_gameClock->GetHourFraction(), 0.0f);
    EXPECT_TRUE(g_scheduler.IsImmediateEmpty()) << "no date step while the event waits";
    g_scheduler.RunOneDue();
    // Of all the ticks fired so far only this one counts: 1 of 2 gives 0.5. Had the 21 earlier
    // ones been kept, an hour would have been posted.
    Frame(1);
    EXPECT_FLOAT_EQ(g_gameClock->GetHourFraction(), 0.5f);

    // An event due later does not hold anything.
    auto later = std::make_unique<CVQGenericEvent>(100, CVQID(3, 1));
    CGameDate tomorrow = g_gameClock->GetDate();
    tomorrow.AddDays(1);
    later->StampDate(tomorrow);
    g_scheduler.Push(std::move(later), false);
    // Adds the second half of the hour. The waiting event is due tomorrow, so it neither blocks
    // the date step nor comes out of the queue with it.
    Frame(1);
    EXPECT_EQ(TakeDateSteps(), std::vector<int>{1});

    // What the date step decided holds the hour as well until it has run.
    g_scheduler.RemoveAll();
    // This event carries no date stamp, so it checks a second reason for holding the hour.
    g_scheduler.PushAfterDated(std::make_unique<CVQGenericEvent>(100, CVQID(3, 1)));
    Frame(20);
    EXPECT_TRUE(g_scheduler.IsImmediateEmpty()) << "no date step while the host's own decision waits";
    g_scheduler.RunOneDue();
    // Two ticks are needed for the hour, as none of the 20 fired during the wait were saved.
    Frame(2);
    EXPECT_EQ(TakeDateSteps(), std::vector<int>{1});
}

TEST_F(GameClockTest, ClientNeverPostsTheDateStep) {
    SNetworkStack stack(ENetworkSeat::kClient);
    Run(7);
    Frame(40);
    EXPECT_TRUE(TakeDateSteps().empty());
    EXPECT_EQ(g_animationTicks, std::vector<int>{40});  // animations go on everywhere
    // Turning the same peer into the host is enough for the next frame to post, so the clock must
    // ask for the role anew and not remember it from its start.
    stack.peer.m_host = 1;
    Frame(2);
    EXPECT_EQ(TakeDateSteps(), std::vector<int>{1});
}

TEST_F(GameClockTest, AnimationTickFollowsRawTicksOnly) {
    // A new clock already has a raw count of 1, which must not show up as an animation tick.
    g_gameClock->Step();
    EXPECT_TRUE(g_animationTicks.empty()) << "a frame without timer ticks makes no tick event";
    m_player.m_paused = 1;
    Run(7);
    Frame(5);
    Frame(0);
    Frame(3);
    // The frame with 0 ticks adds no entry between the two.
    EXPECT_EQ(g_animationTicks, (std::vector<int>{5, 3}));
    EXPECT_TRUE(TakeDateSteps().empty()) << "the paused player's game time stands";
    // The raw count seen by the last Step is the base from which the next frame measures.
    EXPECT_EQ(g_gameClock->GetLastFrameTicks(), g_gameClock->GetTicks());
}

TEST_F(GameClockTest, GameTicksCountOnlyWhileTheGameMayRun) {
    const struct {
        const char* label;
        bool running;
        bool player;
        bool paused;
        int counted;
    } kCases[] = {
        {"running", true, true, false, 4},
        {"held", false, true, false, 0},
        {"no player", true, false, false, 0},
        {"paused", true, true, true, 0},
    };
    for (const auto& c : kCases) {
        m_player.m_paused = c.paused ? 1 : 0;
        g_player = &m_player;
        g_gameClock->TryStart();
        if (!c.running) g_gameClock->Hold();
        if (!c.player) g_player = nullptr;
        // The player and the pause flag were changed directly, so the permission that the timer
        // callback goes by has to be worked out again before ticks fire.
        g_gameClock->PublishTickPermission();
        const int gameBefore = g_gameClock->GetGameTicks();
        const int rawBefore = g_gameClock->GetTicks();
        // No Step follows, so both counters must be raised by the timer callback itself.
        m_timer->FireTimes(4);
        EXPECT_EQ(g_gameClock->GetGameTicks() - gameBefore, c.counted) << c.label;
        EXPECT_EQ(g_gameClock->GetTicks() - rawBefore, 4) << c.label;
    }
}

TEST_F(GameClockTest, StaleCallbackIsIgnored) {
    const TimerId current = g_gameClock->GetTimerId();
    const int raw = g_gameClock->GetTicks();
    // An id that is not the current one must neither count nor re-arm the timer.
    m_timer->FireStale(current + 100);
    EXPECT_EQ(g_gameClock->GetTicks(), raw);
    EXPECT_EQ(g_gameClock->GetTimerId(), current);
    // Each accepted tick arms the timer again under a new id, so the id fetched above is out of
    // date afterwards.
    m_timer->Fire();
    EXPECT_EQ(g_gameClock->GetTicks(), raw + 1);
    EXPECT_NE(g_gameClock->GetTimerId(), current);  // re-armed with a new id
    EXPECT_EQ(m_timer->GetLastPeriod(), CGameClock::kPeriodMs);
}

TEST_F(GameClockTest, ClockThatCannotStartExistsButNeverTicks) {
    auto timer = std::make_unique<CManualTimer>();
    timer->SetUnavailable(true);
    CManualTimer* unavailable = timer.get();
    // Start answers false but still leaves a clock object behind, so callers can use g_gameClock
    // without a working timer.
    EXPECT_FALSE(CGameClock::Start(CGameClock::kPeriodMs, std::move(timer)));
    ASSERT_NE(g_gameClock, nullptr);
    EXPECT_EQ(g_gameClock->GetTimerId(), 0u);
    EXPECT_FALSE(unavailable->Fire());
    // Drops whatever was shown up to here, so the count below covers Stop alone.
    m_boxes.ClearShown();
    CGameClock::Stop();
    EXPECT_EQ(g_gameClock, nullptr);
    ASSERT_EQ(m_boxes.GetShown().size(), 1u);
    EXPECT_NE(m_boxes.GetShown()[0].text.find("Timer didn't shut down properly"), std::string::npos);
    // The log must be closed before its text can be read back reliably.
    CloseLogFiles();
    EXPECT_NE(m_folder.Read("Error.txt").find("Timer didn't shut down properly"), std::string::npos);
}

TEST_F(GameClockTest, ClockThatNeverGotATimerIsReplacedWithoutAReport) {
    auto timer = std::make_unique<CManualTimer>();
    timer->SetUnavailable(true);
    EXPECT_FALSE(CGameClock::Start(CGameClock::kPeriodMs, std::move(timer)));
    ASSERT_EQ(g_gameClock->GetTimerId(), 0u);
    m_boxes.ClearShown();
    // Unlike the explicit Stop in the test above, replacing a clock whose timer id is 0 must not
    // complain.
    RestartClock();
    EXPECT_NE(g_gameClock->GetTimerId(), 0u);
    EXPECT_TRUE(m_boxes.GetShown().empty());
    CloseLogFiles();
    // If nothing was logged the file may not exist, and that counts as no report.
    const std::string log = m_folder.Exists("Error.txt") ? m_folder.Read("Error.txt") : "";
    EXPECT_EQ(log.find("Timer didn't shut down properly"), std::string::npos);
}

TEST_F(GameClockTest, NewClockStopsThePreviousOne) {
    bool firstShutDown = false;
    // Replaces the fixture's clock and with it the timer that m_timer points at, so m_timer must
    // not be used from here on.
    ASSERT_TRUE(CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CWatchedTimer>(firstShutDown)));
    bool secondShutDown = false;
    ASSERT_TRUE(CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CWatchedTimer>(secondShutDown)));
    EXPECT_TRUE(firstShutDown);
    EXPECT_FALSE(secondShutDown);
    EXPECT_EQ(g_gameClock->GetTicks(), 1);
    // The default pace; none of the eight speeds uses 66, so it shows that no speed has been read
    // yet.
    EXPECT_EQ(g_gameClock->GetTicksPerHour(), 66);  // until the first step reads the speed
    m_boxes.ClearShown();
    // Stopping here, and not in TearDown, matters: the timer writes to secondShutDown, which ends
    // with the test body.
    CGameClock::Stop();
    EXPECT_TRUE(secondShutDown);
    EXPECT_TRUE(m_boxes.GetShown().empty());
}

TEST_F(GameClockTest, NewYearAnnouncesDayMonthYearThenEndOfYear) {
    class CChainWatcher : public CNewFrontEnd {
    public:
        // Records the event types in order of arrival; they are compared as one list, so the order
        // counts as much as the set.
        int HandleEvent(CVQEvent* event) override {
            types.push_back(event->GetType());
            return 0;
        }
        std::vector<int> types;
    };
    CChainWatcher watcher;
    g_frontEnd = &watcher;  // with the front end active, the game-wide chain ends there
    watcher.SetActive(true);
    // The last hour of the year: month 11 is the twelfth, and day 29 is its last day.
    g_gameClock->SetDate(CGameDate(23, 29, 11, 1938));
    g_gameClock->AdvanceHour();
    EXPECT_EQ(watcher.types, (std::vector<int>{25, 26, 27, 175}));
    watcher.types.clear();
    // Goes from hour 0 to hour 1 of the same day, so there is nothing to announce.
    g_gameClock->AdvanceHour();
    EXPECT_TRUE(watcher.types.empty());
    const CGameDate& date = g_gameClock->GetDate();
    EXPECT_EQ(date.GetYear(), 1939);
    EXPECT_EQ(date.GetHour(), 1);
    // The addresses are compared because GetCurrentDate must refer to the clock's own date, not to
    // a copy that could fall behind.
    EXPECT_EQ(&GetCurrentDate(), &date);
}

TEST_F(GameClockTest, SetDateCountsTicksFromTheScenarioStart) {
    CVQGlobal rules;
    rules.SetStartDate(CGameDate(0, 0, 0, 1936));
    g_global = &rules;
    m_settings.SetGameSpeed(3);
    // Without this step the clock would still use 66 ticks an hour, and the result below would be
    // 330 instead of 5 * 50 = 250.
    g_gameClock->Step();  // 50 ticks an hour from now on
    g_gameClock->SetDate(CGameDate(5, 0, 0, 1936));
    EXPECT_EQ(g_gameClock->GetGameTicks(), 250);
    EXPECT_EQ(GetCurrentDate().GetHour(), 5);
    // A date far from the start saturates the counter instead of overflowing it.
    g_global = nullptr;
    // At 50 ticks an hour a day takes 1,200 ticks, so tens of thousands of years go far beyond
    // INT_MAX.
    g_gameClock->SetDate(CGameDate(0, 0, 0, 60000));
    EXPECT_EQ(g_gameClock->GetGameTicks(), INT_MAX);
    // Loading a date is no time that passed: the next frames post no hour for it, even when the
    // counter wraps.
    Run(3);
    // One tick is a fiftieth of an hour, so a date step here could only come from the jump of the
    // counter.
    Frame(1);
    EXPECT_TRUE(TakeDateSteps().empty());
    g_gameClock->SetDate(CGameDate(0, 0, 0, 1936));
    Frame(1);
    EXPECT_TRUE(TakeDateSteps().empty());
}

TEST_F(GameClockTest, TryStartWaitsForEveryCondition) {
    CNewFrontEnd frontEnd;
    // Each row after the first sets a single obstacle, so a failure names the condition that was
    // missed.
    const struct {
        const char* label;
        bool frontEndActive;
        bool sessionReady;
        bool waitForStart;
        bool pauseHandlerPaused;
        bool running;
    } kCases[] = {
        {"all clear", false, true, false, false, true},
        {"front end active", true, true, false, false, false},
        {"no world", false, false, false, false, false},
        {"waiting for the start signal", false, true, true, false, false},
        {"the pause handler holds the game", false, true, false, true, false},
    };
    for (const auto& c : kCases) {
        // Stops the clock first; otherwise a clock started by an earlier row would still be
        // running and hide a refusal.
        g_gameClock->Hold();
        g_frontEnd = &frontEnd;
        frontEnd.SetActive(c.frontEndActive);
        g_sessionReady = c.sessionReady ? 1 : 0;
        m_game.m_waitForStart = c.waitForStart ? 1 : 0;
        m_player.GetPauseHandler().m_paused = c.pauseHandlerPaused ? 1 : 0;
        g_gameClock->TryStart();
        EXPECT_EQ(g_gameClock->IsRunning(), c.running) << c.label;
    }
    // Lifts the last obstacle of the table. The clock is still held from that row, so the TryStart
    // below has to start it with only the pause count set.
    m_player.GetPauseHandler().m_paused = 0;
    // A pausing message box's record does not hold the clock: the box stops the game ticks only
    // while it is open.
    m_player.m_pauseCount = 1;
    g_gameClock->TryStart();
    EXPECT_TRUE(g_gameClock->IsRunning());
    m_player.m_pauseCount = 0;
}

TEST_F(GameClockTest, ErrorLogIsStampedWithTheClocksDate) {
    g_gameClock->SetDate(CGameDate(7, 2, 3, 1940));
    // The setter is the only access used to the source: it is swapped out to get hold of it and
    // put back on the next line.
    const ErrorStampDateSource source = SetErrorStampDateSource(nullptr);
    SetErrorStampDateSource(source);
    ASSERT_NE(source, nullptr);
    SErrorStampDate stamp;
    ASSERT_TRUE(source(stamp));
    EXPECT_EQ(stamp.year, 1940);
    // The stamp passes on the zero-based month and day unchanged.
    EXPECT_EQ(stamp.month, 3);
    EXPECT_EQ(stamp.day, 2);
    EXPECT_EQ(stamp.hour, 7);
    CGameClock::Stop();
    // Stop must withdraw the source; otherwise a later log entry would ask a clock that no longer
    // exists.
    EXPECT_EQ(SetErrorStampDateSource(nullptr), nullptr);
}

// Runs without the fixture, so there is no player or session; raw ticks do not depend on them.
TEST(GameClockThreadTest, RealTimerTicksUntilStopped) {
    ASSERT_TRUE(CGameClock::Start(CGameClock::kPeriodMs));
    // A generous limit for a slow machine. The loop ends as soon as the count reaches 5, and a
    // dead timer fails the check below instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (g_gameClock->GetTicks() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(g_gameClock->GetTicks(), 5);
    CGameClock::Stop();
    EXPECT_EQ(g_gameClock, nullptr);
}

}  // namespace

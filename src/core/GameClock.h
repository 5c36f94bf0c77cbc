// CGameClock g_gameClock: turns real time into game time. A one-shot timer of 15 ms counts raw
// ticks on its own thread, and game ticks while the game may run; once per frame the main thread
// turns the game ticks into game hours at the chosen speed. Only the host, or a single-player
// game, posts each hour as a date step that every peer's client object carries out (AdvanceHour).
// The current date of the game lives here and is read through GetCurrentDate.
//
// Threads: OnTimer runs on the timer thread and touches only the atomic counters, the atomic
// "game ticks may count" flag that the main thread publishes, the timer and the ambient pattern
// list (under its mutex). Everything else is main thread only.
#pragma once

#include "core/GameDate.h"
#include "platform/Timer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CGameClock {
public:
    static constexpr int kPeriodMs = 15;
    static constexpr int kInitialTicksPerHour = 66;
    // Timer ticks that make one game hour, by game speed 0 to 7.
    static constexpr std::array<int, 8> kTicksPerHour = {500, 250, 100, 50, 25, 10, 5, 2};

    // Makes a new clock in g_gameClock (replacing any previous one without a report, even when
    // that one never got a timer) and arms its timer.
    // False when the timer cannot serve or could not be armed; the clock exists in every case.
    static bool Start(int periodMs);
    // The same with the given timer (a manual timer in tests).
    static bool Start(int periodMs, std::unique_ptr<ITimerService> timer);
    // Stops the timer, waits for a callback that is running, and deletes the clock. The caller
    // must not hold "PatternPlayer Mutex": the callback it waits for may be waiting for it.
    static void Stop();

    ~CGameClock();
    CGameClock(const CGameClock&) = delete;
    CGameClock& operator=(const CGameClock&) = delete;

    // The timer callback (timer thread).
    void OnTimer(TimerId id);
    // Once per frame (main thread): the animation tick, and on the host or in single player the
    // date step of at most one hour.
    void Step();
    // Moves the date on by one hour and announces a new day, month and year.
    void AdvanceHour();
    // A saved game's date: the current date and the game ticks that belong to it.
    void SetDate(const CGameDate& date);
    // Lets game time run when nothing blocks it.
    void TryStart();
    void Hold();
    // Publishes to the timer thread whether game ticks may count: the clock runs, a human
    // player exists and is not paused. Step, TryStart and Hold publish; code that pauses the
    // player may publish at once.
    void PublishTickPermission();

    int GetTicks() const { return m_rawTicks.load(); }
    int GetLastFrameTicks() const { return m_rawTicksAtLastStep; }
    int GetGameTicks() const { return m_gameTicks.load(); }
    int GetTicksPerHour() const { return m_ticksPerHour; }
    float GetHourFraction() const { return m_hourFraction; }
    bool IsRunning() const { return m_running.load() != 0; }
    TimerId GetTimerId() const { return m_timerId.load(); }
    int GetPeriod() const { return m_period; }
    const CGameDate& GetDate() const { return m_currentDate; }

private:
    CGameClock(int periodMs, std::unique_ptr<ITimerService> timer);
    bool ArmTimer();
    // Kills the timer, waits for a running callback and deletes the clock, without a report.
    static void Destroy();

    int m_ticksPerHour = kInitialTicksPerHour;
    std::atomic<int> m_gameTicks{0};
    int m_gameTicksAtLastStep = 0;
    float m_hourFraction = 0.0f;
    CGameDate m_currentDate;
    std::atomic<TimerId> m_timerId{0};
    std::atomic<uint8_t> m_running{0};
    std::atomic<int> m_rawTicks{0};
    int m_rawTicksAtLastStep = 0;
    int m_period = kPeriodMs;

    std::atomic<bool> m_gameTicksMayCount{false};
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<ITimerService> m_timer;
};

// Null while no clock exists.
extern CGameClock* g_gameClock;

// The game speed setting 0 to 7 of the settings record.
int GetGameSpeed();

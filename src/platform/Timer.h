// The one-shot timer that drives the game clock: a callback on a thread other than the main
// thread one period after it is armed, re-armed by the callback itself, with an id per arm so
// that a stale callback can be told from the current one. CThreadTimer is the game's timer;
// CManualTimer lets a test fire the ticks itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

using TimerId = uint32_t;  // 0: no timer
using TimerCallback = std::function<void(TimerId)>;

class ITimerService {
public:
    virtual ~ITimerService() = default;
    // The shortest and longest periods the timer offers, in ms; false when it cannot serve.
    virtual bool GetCapabilities(int& minPeriod, int& maxPeriod) = 0;
    // Arms a one-shot callback of the period in ms; answers its id, 0 when none could be set.
    virtual TimerId SetOneShot(int periodMs, TimerCallback callback) = 0;
    // Forgets the armed callback of that id; a callback already running finishes.
    virtual void Kill(TimerId id) = 0;
    // Stops the timer for good: nothing armed runs any more and a running callback has
    // finished when this returns.
    virtual void Shutdown() = 0;
};

// One worker thread sleeps until the armed deadline and calls the callback there.
class CThreadTimer : public ITimerService {
public:
    CThreadTimer();
    ~CThreadTimer() override;
    CThreadTimer(const CThreadTimer&) = delete;
    CThreadTimer& operator=(const CThreadTimer&) = delete;

    bool GetCapabilities(int& minPeriod, int& maxPeriod) override;
    TimerId SetOneShot(int periodMs, TimerCallback callback) override;
    void Kill(TimerId id) override;
    void Shutdown() override;

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    TimerId m_lastId = 0;
    TimerId m_armedId = 0;  // 0 while nothing is armed
    std::chrono::steady_clock::time_point m_deadline;
    TimerCallback m_callback;
    bool m_stopping = false;
    std::thread m_thread;
};

// Fires only when the test says so, on the test's own thread.
class CManualTimer : public ITimerService {
public:
    bool GetCapabilities(int& minPeriod, int& maxPeriod) override;
    TimerId SetOneShot(int periodMs, TimerCallback callback) override;
    void Kill(TimerId id) override;
    void Shutdown() override;

    // Runs the armed callback once (as if its period had passed); false when nothing is armed.
    bool Fire();
    // Runs the callback of any id, armed or not, as a late callback of an old arm would.
    void FireStale(TimerId id);
    // Fires n times; answers how many fired.
    int FireTimes(int n);

    // A timer that offers nothing: GetCapabilities answers false.
    void SetUnavailable(bool unavailable) { m_unavailable = unavailable; }
    TimerId GetArmedId() const { return m_armedId; }
    int GetArmCount() const { return m_armCount; }
    int GetLastPeriod() const { return m_lastPeriod; }
    bool IsShutDown() const { return m_shutDown; }

private:
    TimerId m_lastId = 0;
    TimerId m_armedId = 0;
    TimerCallback m_callback;
    int m_armCount = 0;
    int m_lastPeriod = 0;
    bool m_unavailable = false;
    bool m_shutDown = false;
};

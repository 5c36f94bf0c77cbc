/*
 * Two one-shot timers that hold at most one armed callback, where a new arm replaces the old.
 * CThreadTimer sleeps on a condition variable in its worker thread, and its state is shared under
 * m_mutex; CManualTimer runs callbacks directly from Fire. Both clear the arm before calling, so a
 * callback can arm the next tick.
 */
#include "platform/Timer.h"

namespace {

TimerId NextId(TimerId& last) {
    // Shared by both timers; the second increment matters only when the counter wraps round.
    if (++last == 0) ++last;  // 0 means "no timer"
    return last;
}

}  // namespace

CThreadTimer::CThreadTimer() : m_thread([this] { Run(); }) {}

CThreadTimer::~CThreadTimer() { Shutdown(); }

bool CThreadTimer::GetCapabilities(int& minPeriod, int& maxPeriod) {
    minPeriod = 1;
    maxPeriod = 1000000;
    return true;
}

TimerId CThreadTimer::SetOneShot(int periodMs, TimerCallback callback) {
    std::lock_guard lock(m_mutex);
    if (m_stopping || !callback) return 0;
    m_armedId = NextId(m_lastId);
    // A negative period counts as 0 and is due at once.
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs < 0 ? 0 : periodMs);
    m_callback = std::move(callback);
    m_wake.notify_all();
    return m_armedId;
}

void CThreadTimer::Kill(TimerId id) {
    std::lock_guard lock(m_mutex);
    // A stale id does not match, so it cannot cancel a newer arm.
    if (id != 0 && id == m_armedId) {
        // The worker is not woken; it finds nothing armed when its old deadline passes and goes
        // back to waiting.
        m_armedId = 0;
        m_callback = nullptr;
    }
}

void CThreadTimer::Shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_armedId = 0;
        m_callback = nullptr;
    }
    m_wake.notify_all();
    // The callback itself cannot wait for its own thread; only another thread joins it.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CThreadTimer::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_armedId == 0) {
            // Wakes may be spurious or stem from a new arm, so each one goes back to the loop's
            // checks.
            m_wake.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < m_deadline) {
            m_wake.wait_until(lock, m_deadline);
            continue;
        }
        // One-shot: the arm is spent before its callback runs, so the callback may arm again.
        const TimerId id = m_armedId;
        TimerCallback callback = std::move(m_callback);
        m_armedId = 0;
        m_callback = nullptr;
        // The mutex is not recursive; holding it here would deadlock a callback that calls
        // SetOneShot, Kill or Shutdown.
        lock.unlock();
        callback(id);
        lock.lock();
    }
}

bool CManualTimer::GetCapabilities(int& minPeriod, int& maxPeriod) {
    minPeriod = 1;
    maxPeriod = 1000000;
    return !m_unavailable;
}

TimerId CManualTimer::SetOneShot(int periodMs, TimerCallback callback) {
    if (m_shutDown || m_unavailable || !callback) return 0;
    m_armedId = NextId(m_lastId);
    m_callback = std::move(callback);
    m_lastPeriod = periodMs;
    ++m_armCount;
    return m_armedId;
}

void CManualTimer::Kill(TimerId id) {
    if (id != 0 && id == m_armedId) {
        m_armedId = 0;
        m_callback = nullptr;
    }
}

void CManualTimer::Shutdown() {
    m_shutDown = true;
    m_armedId = 0;
    m_callback = nullptr;
}

bool CManualTimer::Fire() {
    if (m_armedId == 0) return false;
    const TimerId id = m_armedId;
    TimerCallback callback = std::move(m_callback);
    m_armedId = 0;
    m_callback = nullptr;
    callback(id);
    return true;
}

void CManualTimer::FireStale(TimerId id) {
    // A late callback of an old arm still reaches the function that was armed last.
    if (m_callback) {
        // Runs a copy, because the callback may arm again and replace m_callback while it runs.
        // The current arm stays in place.
        TimerCallback callback = m_callback;
        callback(id);
    }
}

int CManualTimer::FireTimes(int n) {
    // Stops early when a callback does not arm again: one lone arm and n = 5 answer 1.
    int fired = 0;
    while (fired < n && Fire()) ++fired;
    return fired;
}

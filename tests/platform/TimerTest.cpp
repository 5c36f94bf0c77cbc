/*
 * Checks one-shot timers in two forms: a manual one that runs its callback when the test calls
 * Fire, and one that calls back on a thread of its own. Both give each arm an id, with 0 meaning
 * that nothing was armed. A callback may arm the timer again, and Shutdown waits for a callback
 * that is still running.
 */
#include "platform/Timer.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(ManualTimerTest, FiresTheArmedCallbackOnceWithItsId) {
    CManualTimer timer;
    std::vector<TimerId> fired;
    const TimerId first = timer.SetOneShot(15, [&](TimerId id) { fired.push_back(id); });
    ASSERT_NE(first, 0u);
    EXPECT_EQ(timer.GetLastPeriod(), 15);
    EXPECT_TRUE(timer.Fire());
    EXPECT_FALSE(timer.Fire());  // one-shot
    const TimerId second = timer.SetOneShot(15, [&](TimerId id) { fired.push_back(id); });
    EXPECT_NE(second, first);
    timer.Kill(second);
    EXPECT_FALSE(timer.Fire());
    EXPECT_EQ(fired, std::vector<TimerId>{first});

    timer.SetUnavailable(true);
    int minPeriod = 0, maxPeriod = 0;
    EXPECT_FALSE(timer.GetCapabilities(minPeriod, maxPeriod));
    EXPECT_EQ(timer.SetOneShot(15, [](TimerId) {}), 0u);
}

TEST(ThreadTimerTest, CallsBackOnItsOwnThreadAndCanBeReArmed) {
    CThreadTimer timer;
    std::atomic<int> ticks{0};
    std::atomic<bool> otherThread{true};
    const std::thread::id mainThread = std::this_thread::get_id();
    // The callback names itself to arm the next shot, which a lambda held in an auto variable
    // could not do. SetOneShot must therefore work while a callback runs.
    std::function<void(TimerId)> callback = [&](TimerId) {
        if (std::this_thread::get_id() == mainThread) otherThread = false;
        // The fifth tick arms nothing more, so the count is still 5 after the shutdown.
        if (++ticks < 5) timer.SetOneShot(2, callback);
    };
    ASSERT_NE(timer.SetOneShot(2, callback), 0u);
    EXPECT_TRUE(WaitFor([&] { return ticks.load() >= 5; }));
    timer.Shutdown();
    EXPECT_EQ(ticks.load(), 5);
    EXPECT_TRUE(otherThread.load());
    EXPECT_EQ(timer.SetOneShot(2, callback), 0u);  // a stopped timer arms nothing
}

TEST(ThreadTimerTest, KilledArmNeverRuns) {
    CThreadTimer timer;
    std::atomic<int> runs{0};
    const TimerId id = timer.SetOneShot(30, [&](TimerId) { ++runs; });
    timer.Kill(id);
    // A second arm after the killed one shows the thread went past the first deadline.
    std::atomic<bool> later{false};
    timer.SetOneShot(60, [&](TimerId) { later = true; });
    EXPECT_TRUE(WaitFor([&] { return later.load(); }));
    EXPECT_EQ(runs.load(), 0);
}

TEST(ThreadTimerTest, ShutdownWaitsForARunningCallback) {
    CThreadTimer timer;
    std::mutex mutex;
    std::condition_variable started;
    bool inside = false;
    std::atomic<bool> finished{false};
    timer.SetOneShot(1, [&](TimerId) {
        {
            std::lock_guard lock(mutex);
            inside = true;
        }
        started.notify_all();
        std::this_thread::sleep_for(50ms);
        finished = true;
    });
    std::unique_lock lock(mutex);
    // Waits until the callback is surely running, since a shutdown before that could cancel the
    // shot and test nothing. The flag is set under the mutex, so the notification cannot be
    // missed.
    ASSERT_TRUE(started.wait_for(lock, 60s, [&] { return inside; }));
    lock.unlock();
    timer.Shutdown();
    // The callback sets this only after its sleep of 50 milliseconds, so it shows that Shutdown
    // did not return early.
    EXPECT_TRUE(finished.load());
}

}  // namespace

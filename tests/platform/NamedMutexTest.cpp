/*
 * Checks a process-wide table of mutexes found by name: creating a known name returns the same
 * mutex, closing it removes the name, and the holding thread may lock again while others must
 * wait.
 */
#include "platform/NamedMutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(NamedMutexTest, OneMutexPerName) {
    NamedMutexHandle netlog = CreateNamedMutex("Netlog Mutex");
    ASSERT_NE(netlog, nullptr);
    EXPECT_EQ(CreateNamedMutex("Netlog Mutex"), netlog);
    EXPECT_EQ(GetNamedMutex("Netlog Mutex"), netlog);
    NamedMutexHandle pattern = CreateNamedMutex("PatternPlayer Mutex");
    EXPECT_NE(pattern, netlog);
    EXPECT_EQ(GetNamedMutex("netlog mutex"), nullptr);  // names are exact
    EXPECT_EQ(GetNamedMutex("Mutex nobody made"), nullptr);  // other tests of this binary make the scheduler's

    CloseNamedMutex("Netlog Mutex");
    EXPECT_EQ(GetNamedMutex("Netlog Mutex"), nullptr);
    netlog->lock();  // a holder's handle stays usable after the close
    netlog->unlock();
    // The old handle is still held, so its mutex cannot have given up its address to the new one,
    // and the comparison is reliable.
    EXPECT_NE(CreateNamedMutex("Netlog Mutex"), netlog);
    CloseNamedMutex("Netlog Mutex");
    CloseNamedMutex("PatternPlayer Mutex");
    CloseNamedMutex("never made");
}

TEST(NamedMutexTest, HolderMayTakeItAgainOtherThreadsWait) {
    NamedMutexHandle mutex = CreateNamedMutex("Scheduler mutex");
    mutex->lock();
    mutex->lock();  // the holder takes it again
    bool taken = true;
    // Tried from another thread, because the holder itself would succeed; try_lock returns at
    // once, so the join cannot hang.
    std::thread other([&] { taken = GetNamedMutex("Scheduler mutex")->try_lock(); });
    other.join();
    EXPECT_FALSE(taken);
    // Two locks need two unlocks before another thread gets in.
    mutex->unlock();
    mutex->unlock();
    std::thread after([&] {
        taken = mutex->try_lock();
        if (taken) mutex->unlock();
    });
    after.join();
    EXPECT_TRUE(taken);
    CloseNamedMutex("Scheduler mutex");
}

}  // namespace

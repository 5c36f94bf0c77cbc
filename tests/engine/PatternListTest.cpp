/*
 * Checks the walk that ticks the ambient patterns of the global list. TickAmbientPatterns hands
 * each pattern the listening point and deletes a pattern whose Tick answers 0. The test patterns
 * write their names to a log owned by the fixture, so a deletion can still be seen once the object
 * is gone. While the list is locked an ended node is only marked, and the walk waits for the mutex
 * that editors of the list hold.
 */
#include "engine/PatternList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct STickLog {
    std::vector<std::string> ticks;
    std::vector<std::string> deleted;
};

// Runs for a given number of ticks, then reports its end.
class CCountedPattern : public CPattern {
public:
    CCountedPattern(std::string name, int ticksLeft, STickLog& log)
        : m_name(std::move(name)), m_ticksLeft(ticksLeft), m_log(log) {}
    ~CCountedPattern() override { m_log.deleted.push_back(m_name); }
    int Tick(int x, int y) override {
        m_log.ticks.push_back(m_name + "@" + std::to_string(x) + "," + std::to_string(y));
        // With one tick left the first call already answers 0, the sign that the pattern has
        // ended.
        return --m_ticksLeft > 0 ? 1 : 0;
    }

private:
    std::string m_name;
    int m_ticksLeft;
    STickLog& m_log;
};

class PatternListTest : public ::testing::Test {
protected:
    void TearDown() override {
        std::lock_guard lock(*g_patternList.GetMutex());
        // A test that stopped early may have left the list locked. The patterns are deleted by
        // hand before their nodes go, while m_log still exists for their destructors.
        g_patternList.Unlock();
        for (auto* node = g_patternList.GetHeadNode(); node; node = node->next) delete node->value;
        g_patternList.RemoveAll();
        SetAmbientListeningPoint(0, 0);
    }
    STickLog m_log;
};

TEST_F(PatternListTest, TicksEveryPatternAndDeletesThoseThatEnd) {
    g_patternList.AddTail(new CCountedPattern("a", 1, m_log));
    g_patternList.AddTail(new CCountedPattern("b", 3, m_log));
    SetAmbientListeningPoint(100, 50);
    TickAmbientPatterns();
    EXPECT_EQ(m_log.ticks, (std::vector<std::string>{"a@100,50", "b@100,50"}));
    EXPECT_EQ(m_log.deleted, std::vector<std::string>{"a"});
    EXPECT_EQ(g_patternList.GetCount(), 1);
    TickAmbientPatterns();
    TickAmbientPatterns();
    EXPECT_EQ(m_log.deleted, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(g_patternList.IsEmpty());
}

TEST_F(PatternListTest, LockedListOnlyMarksTheEndedPattern) {
    g_patternList.AddTail(new CCountedPattern("a", 1, m_log));
    g_patternList.Lock();
    TickAmbientPatterns();
    EXPECT_EQ(m_log.deleted, std::vector<std::string>{"a"});
    EXPECT_EQ(g_patternList.GetCount(), 1);  // the marked node stays until Unlock
    TickAmbientPatterns();                   // and is not ticked again
    EXPECT_EQ(m_log.ticks.size(), 1u);
    g_patternList.Unlock();
    EXPECT_TRUE(g_patternList.IsEmpty());
}

TEST_F(PatternListTest, WalkWaitsForThePatternMutex) {
    g_patternList.AddTail(new CCountedPattern("a", 5, m_log));
    std::unique_lock editing(*GetNamedMutex(kPatternMutexName));
    std::thread timerThread([] { TickAmbientPatterns(); });
    // Gives the thread time to reach the mutex. If it is slow to start, the check passes without
    // proving anything, but it cannot fail wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(m_log.ticks.empty()) << "the walk ran while another thread edited the list";
    editing.unlock();
    timerThread.join();
    // Read after the join, so the log is no longer shared with the thread.
    EXPECT_EQ(m_log.ticks.size(), 1u);
}

}  // namespace

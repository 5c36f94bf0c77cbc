#include "core/NotedTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Each text is kept once in the order first noted, no more than the list holds; taking the list
// empties it, so a text noted again afterwards is kept again.
TEST(NotedTextsTest, KeepsEachTextOnceInOrderUpToItsLength) {
    struct Case {
        const char* name;
        std::vector<std::string> noted;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"repeats", {"b", "a", "b", "b", "a"}, {"b", "a"}},
        {"full", {"a", "b", "c", "d", "a"}, {"a", "b", "c"}},
        {"empty text", {"", "", "x"}, {"", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNotedTexts texts(3);
        for (const std::string& text : c.noted) texts.Note(text);
        EXPECT_EQ(texts.Take(), c.kept);
        EXPECT_TRUE(texts.Take().empty());
        texts.Note("a");
        EXPECT_EQ(texts.Take(), std::vector<std::string>{"a"});
    }
}

// Threads noting at once lose nothing and keep no text twice.
TEST(NotedTextsTest, ThreadsNotingAtOnceKeepEachTextOnce) {
    CNotedTexts texts(1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&texts] {
            for (int k = 0; k < 200; ++k) texts.Note(std::to_string(k));
        });
    for (std::thread& thread : threads) thread.join();
    const std::vector<std::string> kept = texts.Take();
    ASSERT_EQ(kept.size(), 200u);
    std::vector<bool> seen(200, false);
    for (const std::string& text : kept) {
        const int k = std::stoi(text);
        EXPECT_FALSE(seen[static_cast<size_t>(k)]) << text;
        seen[static_cast<size_t>(k)] = true;
    }
}

}  // namespace

/*
 * Checks the order in which a display list draws its entries and offers them events, and what
 * becomes of entries when a drawable answers or a handler changes the list during the walk. Fake
 * drawables write what happens to them into a shared log, which the tests compare with the
 * expected names. Drawing goes from the lowest depth up, events from the top down and only to
 * layer 0. A sprite list, which owns its members, is tested for its own set of answers.
 */
#include "engine/draw/DisplayList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A drawable that records its draws, the events offered to it and its own deletion, and
// answers events as told.
struct SLog {
    std::vector<std::string> draws;
    std::vector<std::string> events;
    // Filled by the destructor of the fakes, so the log has to outlive them.
    std::vector<std::string> deleted;
};

class CFakeDrawable : public CDrawable {
public:
    CFakeDrawable(SLog& log, std::string name, int answer = kEventNotHandled)
        : m_log(log), m_name(std::move(name)), m_answer(answer) {}
    ~CFakeDrawable() override { m_log.deleted.push_back(m_name); }
    int Draw(int layer) override {
        m_log.draws.push_back(m_name + "/" + std::to_string(layer));
        return 0;
    }
    int HandleEvent(CVQEvent*) override {
        m_log.events.push_back(m_name);
        // The action runs before the answer is returned, while the list is still walking, so a
        // test can change the list in the middle of a dispatch. Without an action the call would
        // throw, hence the check.
        if (m_onEvent) m_onEvent();
        return m_answer;
    }
    void OnEvent(std::function<void()> action) { m_onEvent = std::move(action); }

private:
    SLog& m_log;
    std::string m_name;
    int m_answer;
    std::function<void()> m_onEvent;
};

using Names = std::vector<std::string>;

TEST(DisplayListTest, EntriesAreDrawnByDepthNewestUnderEqualDepths) {
    SLog log;
    CFakeDrawable a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    CDisplayList list;
    // At equal depths the later entry goes underneath: c joins a at 500, is drawn before it and
    // hears events after it.
    list.Add(&a, 500, 0);
    list.Add(&b, 100, 0);
    list.Add(&c, 500, 0);
    list.Add(&d, 9000, 1);
    EXPECT_EQ(list.DrawAll(), 0);
    EXPECT_EQ(log.draws, (Names{"b/0", "c/0", "a/0", "d/1"}));
    EXPECT_EQ(list.DispatchEvent(nullptr), kEventNotHandled);
    EXPECT_EQ(log.events, (Names{"a", "c", "b"}));  // from the top; layer 1 gets none
}

TEST(DisplayListTest, ADrawableWithTwoLayersDrawsTwiceAndHearsOnce) {
    SLog log;
    CFakeDrawable map(log, "map");
    CDisplayList list;
    list.Add(&map, 100, 0);
    list.Add(&map, 250, 2);
    list.DrawAll();
    list.DispatchEvent(nullptr);
    EXPECT_EQ(log.draws, (Names{"map/0", "map/2"}));
    EXPECT_EQ(log.events, (Names{"map"}));
    // An entry is matched by drawable and layer together, so layer 7 finds nothing and both
    // entries stay.
    EXPECT_FALSE(list.RemoveEntry(&map, 7));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.RemoveEntry(&map, 2));
    EXPECT_EQ(list.GetCount(), 1);
    list.RemoveDrawable(&map);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(DisplayListTest, TheTickDeletesExactlyTheDrawableThatAnswersOne) {
    struct Case {
        const char* what;
        std::vector<int> answers;  // bottom to top, depths 100, 200, ...
        int result;
        Names offered;
        Names deleted;
    };
    // Only the answer 1 ends this walk; 2 and 3 let it go on like 0. With 0, 1, 3 the walk starts
    // at d2, whose 3 passes, then deletes d1 and never reaches d0.
    const Case cases[] = {
        {"nobody asks", {0, 2, 3}, kEventNotHandled, {"d2", "d1", "d0"}, {}},
        {"the top one asks: the walk ends there", {0, 0, 1}, kEventConsumed, {"d2"}, {"d2"}},
        {"a middle one asks: those below wait", {0, 1, 3}, kEventConsumed, {"d2", "d1"}, {"d1"}},
        {"the only one asks", {1}, kEventConsumed, {"d0"}, {"d0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLog log;
        {
            CDisplayList list;
            std::vector<CFakeDrawable*> owned;
            for (size_t i = 0; i < c.answers.size(); ++i) {
                owned.push_back(new CFakeDrawable(log, "d" + std::to_string(i), c.answers[i]));
                list.Add(owned.back(), 100 * static_cast<int>(i + 1), 0);
                // Layer 3 gets no events, but this entry has to go with its drawable as well, or
                // DrawAll below would call a deleted object.
                list.Add(owned.back(), 100 * static_cast<int>(i + 1) + 50, 3);  // a second registration
            }
            EXPECT_EQ(list.DispatchEvent(nullptr), c.result);
            EXPECT_EQ(log.events, c.offered);
            EXPECT_EQ(log.deleted, c.deleted);
            // No entry is left for a deleted drawable; drawing touches only live ones.
            EXPECT_EQ(list.GetCount(), 2 * static_cast<int>(c.answers.size() - c.deleted.size()));
            list.DrawAll();
            for (const std::string& gone : c.deleted)
                for (const std::string& draw : log.draws) EXPECT_NE(draw.substr(0, gone.size()), gone);
            // The list does not own its drawables, so the test deletes the survivors and skips
            // those the dispatch has already deleted.
            for (size_t i = 0; i < owned.size(); ++i) {
                const std::string name = "d" + std::to_string(i);
                if (std::find(c.deleted.begin(), c.deleted.end(), name) == c.deleted.end()) delete owned[i];
            }
        }
    }
}

TEST(DisplayListTest, AHandlerMayRemoveOtherEntriesDuringTheWalk) {
    SLog log;
    CDisplayList list;
    CFakeDrawable below(log, "below");
    CFakeDrawable top(log, "top");
    list.Add(&below, 100, 0);
    list.Add(&top, 200, 0);
    // The entry removed here is the next one due, so the walk must not hold on to it: below is
    // never offered the event.
    top.OnEvent([&] { list.RemoveDrawable(&below); });
    EXPECT_EQ(list.DispatchEvent(nullptr), kEventNotHandled);
    EXPECT_EQ(log.events, (Names{"top"}));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.IsLocked());
}

TEST(DisplayListTest, SpriteListAnswersForItsMembers) {
    struct Case {
        const char* what;
        std::vector<int> answers;
        int result;
        Names orderAfter;
        Names deleted;
    };
    // Members are offered the event from first to last, and here 1, 2 and 3 all stop the offer. In
    // the last case the 3 of m1 comes first, so m2 is not asked and its 1 deletes nothing.
    const Case cases[] = {
        {"nobody answers", {0, 0}, kEventNotHandled, {"m0", "m1"}, {}},
        {"1 removes and deletes the member", {0, 1, 0}, kEventConsumed, {"m0", "m2"}, {"m1"}},
        {"2 moves the member to the end", {2, 0, 0}, kEventConsumed, {"m1", "m2", "m0"}, {}},
        {"3 only stops the offer", {0, 3, 1}, kEventConsumed, {"m0", "m1", "m2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLog log;
        auto* group = new CSpriteList;
        for (size_t i = 0; i < c.answers.size(); ++i)
            group->AddTail(new CFakeDrawable(log, "m" + std::to_string(i), c.answers[i]));
        EXPECT_EQ(group->HandleEvent(nullptr), c.result);
        EXPECT_EQ(log.deleted, c.deleted);
        group->Draw(4);
        Names order;
        for (const std::string& draw : log.draws) order.push_back(draw.substr(0, draw.find('/')));
        EXPECT_EQ(order, c.orderAfter);
        // The layer given to Draw has to reach the members. An empty log is handled apart because
        // front() needs an element.
        EXPECT_EQ(log.draws.empty() ? std::string() : log.draws.front().substr(log.draws.front().find('/')),
                  "/4");
        delete group;  // deletes the members that are left
        EXPECT_EQ(log.deleted.size(), c.answers.size());
    }
}

}  // namespace

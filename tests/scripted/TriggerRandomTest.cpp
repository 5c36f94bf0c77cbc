// Chance conditions: the roll's rule, and that checks and descriptions never touch the generator
// every peer shares, nor each other's draws.
#include "TriggerWorld.h"

#include "core/Random.h"
#include "persistence/Game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two generators are in play: the shared one, set by VQSrand and drawn by VQRand, and the
// triggers' own, set by SeedTriggerRandom. The world's constructor seeds the latter with 1, so
// each test starts from the same rolls.
class TriggerRandomTest : public ::testing::Test {
protected:
    void TearDown() override { VQSrand(1); }

    // A seed whose first draw gives the roll r (0-99).
    static uint32_t SeedRolling(int r) {
        // The search has no upper bound: an r of 100 or more would match no seed and loop forever.
        for (uint32_t seed = 0;; ++seed)
            if (CRandomGenerator(seed).Next() % 100 == r) return seed;
    }

    CTriggerWorld m_world;
};

TEST_F(TriggerRandomTest, FiftyHoldsForRollsUpToFifty) {
    auto tree = CTriggerWorld::Parse("random = 50");
    for (int r = 0; r < 100; ++r) {
        // Reseeding before the check makes its draw the chosen roll. Since 50 itself holds, random
        // = 50 is true for 51 of the 100 rolls.
        SeedTriggerRandom(SeedRolling(r));
        EXPECT_EQ(tree->Evaluate(nullptr), r <= 50) << r;
    }
}

TEST_F(TriggerRandomTest, ChecksAndDescriptionsLeaveTheSharedGeneratorAlone) {
    VQSrand(4242);
    // A private generator with the same seed foretells the shared one's first draw; had anything
    // below drawn from it, VQRand would return a later number.
    const int expected = CRandomGenerator(4242).Next();
    auto tree = CTriggerWorld::Parse("random = 30 or = { random = 60 not = { random = 10 } }");
    for (int i = 0; i < 50; ++i) {
        tree->Evaluate(nullptr);
        CTriggerWorld::Described(*tree, nullptr);
        char mark[32] = "";
        tree->GetHead()->AppendMark(nullptr, mark, false, sizeof mark);
    }
    EXPECT_EQ(VQRand(), expected);
}

TEST_F(TriggerRandomTest, DescriptionsDoNotMoveTheChecksDraws) {
    auto tree = CTriggerWorld::Parse("random = 50");
    SeedTriggerRandom(77);
    std::vector<bool> plain;
    for (int i = 0; i < 40; ++i) plain.push_back(tree->Evaluate(nullptr));
    SeedTriggerRandom(77);
    std::vector<bool> withPanels;
    for (int i = 0; i < 40; ++i) {
        // If describing took a draw, the checks after it would see shifted rolls and the two lists
        // would part.
        CTriggerWorld::Described(*tree, nullptr);
        withPanels.push_back(tree->Evaluate(nullptr));
    }
    EXPECT_EQ(plain, withPanels);
}

TEST_F(TriggerRandomTest, ChecksInOneTickRollIndependently) {
    // The clock does not move between these checks.
    auto tree = CTriggerWorld::Parse("random = 49");
    // random = 49 holds for rolls 0 to 49, half of them, so about 100 of the 200 pairs should
    // differ and about 100 first checks hold. The bounds leave wide room around that.
    int differing = 0, held = 0;
    for (int i = 0; i < 200; ++i) {
        const bool first = tree->Evaluate(nullptr);
        const bool second = tree->Evaluate(nullptr);
        differing += first != second;
        held += first;
    }
    EXPECT_GT(differing, 50);
    EXPECT_GT(held, 60);
    EXPECT_LT(held, 140);
}

TEST_F(TriggerRandomTest, EveryLoadOfASessionRollsAlike) {
    auto tree = CTriggerWorld::Parse("random = 50");
    auto rolls = [&] {
        std::vector<bool> result;
        for (int i = 0; i < 30; ++i) result.push_back(tree->Evaluate(nullptr));
        return result;
    };
    // No test line reseeds the triggers here, so the equal lists depend on constructing a game
    // with the same number restarting their sequence; 9002 must give another one.
    CVQGame first("scenarios\\a.vqg", 9001);
    const auto a = rolls();
    CVQGame second("scenarios\\a.vqg", 9001);
    EXPECT_EQ(rolls(), a);
    CVQGame other("scenarios\\a.vqg", 9002);
    EXPECT_NE(rolls(), a);
}

}  // namespace

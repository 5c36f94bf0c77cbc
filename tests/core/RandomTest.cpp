/*
 * Checks that VQRand and CRandomGenerator yield one fixed sequence per seed, alike for both, and
 * that separate generators do not disturb each other.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(RandomTest, FollowsTheClassicGeneratorContract) {
    // The first values of the classic C-library generator after srand(1).
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    VQSrand(1);
    for (int value : expected) EXPECT_EQ(VQRand(), value);
    // A generator built without a seed must behave as if seeded with 1.
    CRandomGenerator unseeded;
    for (int value : expected) EXPECT_EQ(unseeded.Next(), value);
}

TEST(RandomTest, SameSeedSameSequenceAndValuesInRange) {
    CRandomGenerator a(12345), b;
    b.Seed(12345);
    int maximum = 0;
    for (int i = 0; i < 100000; ++i) {
        const int x = a.Next();
        EXPECT_EQ(x, b.Next());
        ASSERT_GE(x, 0);
        ASSERT_LE(x, kVQRandMax);
        maximum = std::max(maximum, x);
    }
    // Guards against a generator that stays in range but covers only its lower part.
    EXPECT_GT(maximum, 32000);
    VQSrand(7);
    const int first = VQRand();
    VQSrand(7);
    EXPECT_EQ(VQRand(), first);
    EXPECT_EQ(CRandomGenerator(7).Next(), first);
}

TEST(RandomTest, ThreadsOwnTheirGenerators) {
    std::vector<int> fromThread;
    std::thread worker([&] {
        CRandomGenerator own(99);
        for (int i = 0; i < 5; ++i) fromThread.push_back(own.Next());
    });
    worker.join();
    CRandomGenerator same(99);
    // Replaying seed 99 here must give the five values the worker drew.
    for (int value : fromThread) EXPECT_EQ(same.Next(), value);
}

}  // namespace

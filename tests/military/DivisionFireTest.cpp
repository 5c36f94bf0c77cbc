// Land division fire with the battle's seeded generator: the shot count, the defence roll, the
// damage drawn per shot and the HQ's immunity to strength damage.
#include "UnitTestSupport.h"

#include "combat/Combat.h"
#include "core/Random.h"

#include <cmath>

// Checks how land fire turns into pending losses by replaying random draws. Tests that predict a
// result seed a second generator with the same number and take from it the draws that the fire
// should have taken, in the same order. One draw more or fewer shifts all that follow, so a mirror
// call whose value is dropped matters as much as one that is used. The fixture puts a firing and a
// target division into units of two countries. Fire adds to the target's pending losses and
// references, so loops clear what they check between runs.
class DivisionFireTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        // Every shot gets through unless a test says otherwise; each factor counts once.
        for (int n : {76, 77, 78, 79}) g_global->miscCombat[n] = 1.0f;
        for (int n = 136; n <= 163; ++n) g_global->miscCombat[n] = 1.0f;
        m_firerUnit = &AddUnit(kUnitLand, kFirst, 2);
        m_targetUnit = &AddUnit(kUnitLand, kSecond, 2);
        m_firer = Add(*m_firerUnit, 0);
        m_firer->m_softAttack = 2.0f;
        m_target = Add(*m_targetUnit, 0);
    }

    // The unit takes ownership, so the returned pointer lives no longer than the division's place
    // in that unit. Organisation and its maximum are set together, so the division starts at full
    // organisation.
    CLandDivision* Add(CVQUnit& unit, int type) {
        auto division = std::make_unique<CLandDivision>(type, "Land");
        division->AssignNewID();
        division->m_organisation = division->m_maxOrganisation = 10.0f;
        return static_cast<CLandDivision*>(unit.AddDivision(std::move(division)));
    }

    CVQUnit* m_firerUnit = nullptr;
    CVQUnit* m_targetUnit = nullptr;
    CLandDivision* m_firer = nullptr;
    CLandDivision* m_target = nullptr;
};

TEST_F(DivisionFireTest, AFractionOfAShotFiresInItsShareOfRolls) {
    int threes = 0;
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        CRandomGenerator random(seed);
        CRandomGenerator mirror(seed);
        const int shots = CountShots(2.3f, random);
        // The whole part of 2.3 is certain and the rest is a 30 in 100 chance of one more shot: a
        // draw of 29 gives 3 shots, a draw of 30 gives 2.
        EXPECT_EQ(shots, mirror.Next() % 100 < 30 ? 3 : 2) << seed;
        if (shots == 3) ++threes;
    }
    EXPECT_GT(threes, 250);
    EXPECT_LT(threes, 350);
}

TEST_F(DivisionFireTest, ZeroDefenceStopsTheShotByCombatValue62) {
    g_global->miscCombat[62] = 0.4f;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        CRandomGenerator random(seed);
        CRandomGenerator mirror(seed);
        mirror.Next();  // rounding the defence
        // 0.4 stops 40 draws in 100: a draw of 39 is stopped, a draw of 40 hits. The rounding draw
        // is taken even for a defence of exactly 0.
        EXPECT_EQ(m_firer->RollHit(*m_target, 0.0f, random), mirror.Next() % 100 >= 40) << seed;
    }
}

TEST_F(DivisionFireTest, DefenceOfALandTargetFollowsTheGroundDefence) {
    g_global->miscCombat[60] = 1.0f;
    g_global->miscCombat[62] = 0.0f;
    // Combat value 60 times the owner's ground defence, 1.0 x 0.5, stops half of the shots. Value
    // 62 is 0 here, so the zero-defence chance cannot be what stops them.
    Country(kSecond).ground_def_eff = 0.5f;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        CRandomGenerator random(seed);
        CRandomGenerator mirror(seed);
        mirror.Next();
        EXPECT_EQ(m_firer->RollHit(*m_target, 3.0f, random), mirror.Next() % 100 >= 50) << seed;
    }
}

TEST_F(DivisionFireTest, LossesFollowTheDrawsInOrder) {
    for (uint32_t seed : {3u, 17u, 123u}) {
        m_target->m_pendingOrganisationLoss = m_target->m_pendingStrengthLoss = 0.0f;
        m_target->m_references.clear();
        CVQCombat battle(kBattleLand, CVQID(), 2);
        battle.m_random.Seed(seed);
        CRandomGenerator mirror(seed);
        // Nine draws are due: one for the shot count, then four for each of the two shots.
        m_firer->FireAt(1.0f, 1.0f, *m_target, true, battle);  // e = 2: two shots

        mirror.Next();  // the shot count's fraction
        float organisation = 0.0f, strength = 0.0f;
        for (int shot = 0; shot < 2; ++shot) {
            mirror.Next();  // rounding the defence
            mirror.Next();  // the defence roll, which zero combat values let through
            // Each shot does between 1 and 3 points, and organisation is drawn before strength.
            organisation += 1.0f + static_cast<float>(mirror.Next()) / kVQRandMax * 2.0f;
            strength += 1.0f + static_cast<float>(mirror.Next()) / kVQRandMax * 2.0f;
        }
        EXPECT_FLOAT_EQ(m_target->m_pendingOrganisationLoss, organisation) << seed;
        EXPECT_FLOAT_EQ(m_target->m_pendingStrengthLoss, strength) << seed;
        EXPECT_EQ(m_target->m_references.size(), 2u);
        // Equal states show that the fire took exactly the mirrored number of draws, not merely
        // that the sums agree.
        EXPECT_EQ(battle.m_random.GetState(), mirror.GetState());
    }
}

TEST_F(DivisionFireTest, HeadquartersTakeNoStrengthDamageOutsideArtilleryAndEventTwo) {
    struct Case {
        int battleType;
        int event;
        bool strengthDamage;
    };
    const Case cases[] = {
        {kBattleLand, -1, false}, {kBattleLand, 0, false}, {kBattleLand, 2, true}, {kBattleArtillery, -1, true},
    };
    // Type 10 is the headquarters here. It joins the same unit as the ordinary target, and only it
    // is fired at.
    CLandDivision* hq = Add(*m_targetUnit, 10);
    m_firer->m_artilleryBombardment = 4.0f;
    // Organisation loss is expected in all four cases, so a missing strength loss means immunity
    // and not a shot that missed. The artillery attack is set for the last case, which fires by
    // that value.
    for (const Case& c : cases) {
        hq->m_pendingOrganisationLoss = hq->m_pendingStrengthLoss = 0.0f;
        CVQCombat battle(c.battleType, CVQID(), 2);
        battle.m_random.Seed(5);
        battle.m_combatEvent = c.event;
        m_firer->FireAt(1.0f, 1.0f, *hq, true, battle);
        EXPECT_GT(hq->m_pendingOrganisationLoss, 0.0f) << c.battleType << "/" << c.event;
        EXPECT_EQ(hq->m_pendingStrengthLoss > 0.0f, c.strengthDamage) << c.battleType << "/" << c.event;
    }
}

TEST_F(DivisionFireTest, ArtilleryShotsSkipTheDefenceRoll) {
    g_global->miscCombat[62] = 1.0f;  // every rolled shot fails
    g_global->miscCombat[71] = 0.0f;  // and a zero divisor adds nothing
    m_firer->m_artilleryBombardment = 3.0f;
    m_target->m_softness = 100.0f;
    m_target->m_defensiveness = 0.0f;
    // This battle needs no seed: with value 62 at 1.0 a draw from 0 to 99 can never get through,
    // whatever it is.
    CVQCombat land(kBattleLand, CVQID(), 2);
    m_firer->FireAt(1.0f, 1.0f, *m_target, true, land);
    EXPECT_EQ(m_target->m_pendingOrganisationLoss, 0.0f);

    CVQCombat artillery(kBattleArtillery, CVQID(), 2);
    artillery.m_random.Seed(9);
    m_firer->FireAt(1.0f, 1.0f, *m_target, true, artillery);
    // The stopped land shots left no reference, so the list holds just the three artillery hits
    // without being cleared.
    EXPECT_EQ(m_target->m_references.size(), 3u);  // e = 3 x 100 / 100
    EXPECT_TRUE(std::isfinite(m_target->m_pendingOrganisationLoss));
    EXPECT_GT(m_target->m_pendingOrganisationLoss, 0.0f);
}

TEST_F(DivisionFireTest, ArtilleryFiresLessAtADugInArmy) {
    g_global->miscCombat[71] = 0.0f;
    m_firer->m_artilleryBombardment = 5.0f;
    m_target->m_softness = 100.0f;
    m_target->m_organisation = m_target->m_strength = 1000.0f;  // never spent
    const struct {
        int digIn;
        size_t shots;
    } cases[] = {{0, 5u}, {20, 4u}, {40, 3u}};
    // Five shots lose one for every 20 of dig-in: 5, 4, then 3. The references are cleared for
    // each case because they stand for the shots counted.
    for (const auto& c : cases) {
        m_target->m_references.clear();
        m_targetUnit->m_digIn = c.digIn;
        CVQCombat artillery(kBattleArtillery, CVQID(), 2);
        artillery.m_random.Seed(4);
        m_firer->FireAt(1.0f, 1.0f, *m_target, true, artillery);
        EXPECT_EQ(m_target->m_references.size(), c.shots) << "dug in " << c.digIn;
    }
}

TEST_F(DivisionFireTest, ShotsStopOnceTheTargetIsSpent) {
    m_firer->m_softAttack = 50.0f;
    m_target->m_strength = 2.0f;
    m_target->m_organisation = 1.0f;
    CVQCombat battle(kBattleLand, CVQID(), 2);
    // A shot does at least 1 point of each loss, so organisation 1 can be gone at once. Fire must
    // still go on until the pending strength loss covers strength 2, and must end long before the
    // 50 shots are used up.
    m_firer->FireAt(1.0f, 1.0f, *m_target, true, battle);
    EXPECT_LT(m_target->m_references.size(), 50u);
    EXPECT_GE(m_target->m_pendingStrengthLoss, 2.0f);
}

TEST_F(DivisionFireTest, StrengthFactorStepsByTenthsWithAFloor) {
    // The factor is rounded down to a tenth: 59 gives 0.5, not 0.59 or 0.6. Strength 5 would round
    // down to 0, which the floor lifts to 0.1.
    const std::pair<float, float> cases[] = {{100.0f, 1.0f}, {59.0f, 0.5f}, {5.0f, 0.1f}, {0.0f, 0.1f}};
    for (const auto& [strength, factor] : cases) {
        m_firer->m_strength = strength;
        EXPECT_FLOAT_EQ(m_firer->GetStrengthFactor(), factor) << strength;
    }
}

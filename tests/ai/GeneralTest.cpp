// The general's plan bookkeeping and the attack plans' power and state, on the strip world.
#include "FrontWorld.h"

#include "ai/operations/AttackPlans.h"
#include "ai/operations/General.h"

namespace {

using namespace front_world;

// A plan that only records being started and cancelled.
class CGeneralTestPlan : public CAIMilitaryPlan {
public:
    // The type is a parameter so that a test can offer the general something that reports itself
    // as an invasion without building a real invasion plan.
    CGeneralTestPlan(CAIKing* king, float priority, int type = kPlanLandAttack) : CAIMilitaryPlan(king), m_type(type) {
        SetPriority(priority);
    }
    int GetPlanType() const override { return m_type; }

private:
    int m_type;
};

// Fixture for the general of the first country's area and for the attack plans. General() has to
// be called before Plan() or Running(), since both build their plans on the first country's king,
// which General() starts when needed. Tests that use the plans directly start the king themselves.
class GeneralTest : public CFrontWorldTest {
protected:
    CAIGeneral& General() {
        // An active king is kept and not started anew, so a test may call this once per case and
        // go on with the same king.
        CAIKing& king = AI(kFirst).HasKing() && King(kFirst).IsActive() ? King(kFirst) : StartKing(kFirst);
        return *king.GetOrCreateGeneral(&m_areas[0]);
    }
    CGeneralTestPlan* Plan(CAIGeneral& general, float priority, int type = kPlanLandAttack) {
        // The plan is a bare allocation. One that the general refuses stays with the test, which
        // has to delete it.
        auto* plan = new CGeneralTestPlan(&King(kFirst), priority, type);
        plan->SetOwner(&general);
        return plan;
    }
    // A started plan of the general.
    CGeneralTestPlan* Running(CAIGeneral& general, float priority) {
        CGeneralTestPlan* plan = Plan(general, priority);
        // Joins the general's peons directly, bypassing the candidate list and therefore the plan
        // limit and the invasion count.
        general.AddPeon(plan);
        plan->Start();
        return plan;
    }
    // A fleet of the first country with the transport ships.
    void AddTransports(int ships) {
        if (ships <= 0) return;
        // AddUnit chooses its own number of divisions, so the fleet is then grown or cut to the
        // exact number of ships. For 0 ships there is no fleet at all.
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, kStrait, kDivisionTransport);
        while (static_cast<int>(fleet.m_divisions.size()) < ships) fleet.AddDivision(kDivisionTransport, "Transport");
        while (static_cast<int>(fleet.m_divisions.size()) > ships) (void)fleet.TakeDivision(fleet.m_divisions.back().get());
    }
};

// The candidate list holds as many as planLimit, two here, best first. A tie does not displace an
// earlier candidate, so the third plan at 5.0 is refused, while one at 9.0 takes the front and the
// later of the two equals drops out.
TEST_F(GeneralTest, TwoEqualCandidatesKeepTheirOrderAndAThirdIsRefused) {
    CAIGeneral& general = General();
    ASSERT_NE(general.GetPrototype(), nullptr);
    EXPECT_EQ(general.GetPrototype()->GetPlanType(), kPlanInvasion);
    EXPECT_EQ(general.planLimit, 2);
    CGeneralTestPlan* first = Plan(general, 5.0f);
    CGeneralTestPlan* second = Plan(general, 5.0f);
    CGeneralTestPlan* third = Plan(general, 5.0f);
    EXPECT_TRUE(general.AddCandidate(first));
    EXPECT_TRUE(general.AddCandidate(second));
    EXPECT_FALSE(general.AddCandidate(third));
    delete third;
    EXPECT_EQ(general.GetCandidate(0), first);
    EXPECT_EQ(general.GetCandidate(1), second);
    // A better one goes first and pushes the last out.
    CGeneralTestPlan* better = Plan(general, 9.0f);
    EXPECT_TRUE(general.AddCandidate(better));
    EXPECT_EQ(general.GetCandidate(0), better);
    EXPECT_EQ(general.GetCandidate(1), first);
    EXPECT_EQ(general.GetCandidateCount(), 2);
    // An index past the end gives null, not an error.
    EXPECT_EQ(general.GetCandidate(2), nullptr);
}

// Four running invasions block a further one and three do not. The candidate list is emptied
// either way, so a blocked invasion is dropped and not kept for the next attempt.
TEST_F(GeneralTest, AnInvasionCandidateWaitsForFewerThanFourInvasions) {
    struct Case {
        int running;
        int started;
    };
    const Case cases[] = {{4, 0}, {3, 1}};
    for (const Case& c : cases) {
        CAIGeneral& general = General();
        // The count is written directly; no invasions really run.
        King(kFirst).runningInvasions = c.running;
        ASSERT_TRUE(general.AddCandidate(Plan(general, 5.0f, kPlanInvasion)));
        general.StartCandidates();
        EXPECT_EQ(general.CountSubPlans(), c.started) << c.running;
        EXPECT_EQ(general.GetCandidateCount(), 0);
        EXPECT_EQ(general.GetCandidate(0), nullptr);
        // The peons are gathered before the first is cancelled, so the walk does not depend on
        // what Cancel does to the list.
        std::vector<CAIAgent*> peons;
        for (auto* node = general.GetPeons().GetHeadNode(); node; node = node->next) peons.push_back(node->value);
        for (CAIAgent* peon : peons) peon->Cancel();
        RunImmediate();
    }
}

// With two plans running at a limit of two, a candidate must beat the weakest to get in. A
// priority of 3.0 against 3.0 is not enough; 8.0 is, and it costs the plan at 3.0 its place while
// the one at 5.0 stays.
TEST_F(GeneralTest, OverTheLimitTheWeakestPlanIsCancelled) {
    CAIGeneral& general = General();
    CGeneralTestPlan* strong = Running(general, 5.0f);
    CGeneralTestPlan* weak = Running(general, 3.0f);
    // At the limit, a candidate no better than the weakest is dropped.
    ASSERT_TRUE(general.AddCandidate(Plan(general, 3.0f)));
    general.StartCandidates();
    EXPECT_EQ(general.CountSubPlans(), 2);
    EXPECT_FALSE(weak->IsCancelled());
    // A better one runs and the weakest goes.
    CGeneralTestPlan* best = Plan(general, 8.0f);
    ASSERT_TRUE(general.AddCandidate(best));
    general.StartCandidates();
    EXPECT_TRUE(best->IsActive());
    EXPECT_TRUE(weak->IsCancelled());
    EXPECT_FALSE(strong->IsCancelled());
    // Checked before RunImmediate, so the cancelled plan must already have stopped counting.
    EXPECT_EQ(general.CountSubPlans(), 2);
    RunImmediate();
}

TEST_F(GeneralTest, HumanMilitaryControlStartsNoPlans) {
    CAIGeneral& general = General();
    // Two things are set: the country is played by a human, and it holds military control over the
    // first country. Both are put back at the end, the flag being a global.
    g_humanPlayerFlags[kHuman] = 1;
    AI(kFirst).control[kHuman] = true;
    ASSERT_TRUE(general.AddCandidate(Plan(general, 5.0f)));
    general.StartCandidates();
    EXPECT_EQ(general.CountSubPlans(), 0);
    // Unlike an invasion over the limit, a candidate held back by human control stays in the list.
    EXPECT_EQ(general.GetCandidateCount(), 1) << "kept for later";
    AI(kFirst).control[kHuman] = false;
    g_humanPlayerFlags[kHuman] = 0;
}

// With no plan running there is nobody to take the army. The false result tells the caller that
// the general did not keep it, yet the general still watches the unit.
TEST_F(GeneralTest, AnArmyNoPlanTakesIsWatchedAndRefused) {
    CAIGeneral& general = General();
    CVQUnit& army = AddArmy(kFirst, 2, 2);
    EXPECT_FALSE(general.ReceiveArmy(&army));
    EXPECT_TRUE(general.IsWatchingUnit(&army));
}

// The transports cap the wanted power at two thirds of their number, and the result does not go
// below 1. Ten enemy divisions ask for 13 when 100 ships allow it; ten ships allow 6.67, which
// gives 6. One ship would allow less than 1 and is raised to 1, as is a country with no ships.
TEST_F(GeneralTest, InvasionPowerStaysWithinOneAndTwoThirdsOfTheTransports) {
    struct Case {
        int transports, enemyDivisions;
        float wanted;
    };
    // The target 4 lies in an area of six provinces: at least 6 before the transport cap.
    const Case cases[] = {{0, 5, 1.0f}, {100, 0, 6.0f}, {100, 10, 13.0f}, {10, 10, 6.0f}, {1, 0, 1.0f}};
    for (const Case& c : cases) {
        if (!King(kFirst).IsActive()) StartKing(kFirst);
        AddTransports(c.transports);
        CVQUnit* enemy = c.enemyDivisions > 0 ? &AddArmy(kSecond, 4, c.enemyDivisions) : nullptr;
        CAIInvasionPlan plan(&King(kFirst));
        plan.EvaluateTarget(&(*m_map)[4], nullptr);
        EXPECT_FLOAT_EQ(plan.UpdateWantedPower(), c.wanted) << c.transports << " " << c.enemyDivisions;
        // Takes this case's fleet and enemies off the map and out of their countries' lists;
        // otherwise their divisions would add to the next case's numbers.
        for (auto& unit : m_units) unit->SetLocation(0);
        for (auto& unit : m_units) AI(unit->m_owner).GetUnitList().Remove(unit.get());
        (void)enemy;
    }
}

TEST_F(GeneralTest, AnInvasionEndsAtPeaceOnlyWhenItsSideHoldsTheTargetByMoreThanTwo) {
    // The target 5; its neighbour 4 may be held by a third country at war with the first.
    struct Case {
        bool war;  // between the first country and the target's controller
        int ours, theirs;  // divisions in the target
        bool hostileBeside;
        bool over;
    };
    // The last two cases differ only in strength: 3 - 3 = 0 is not above 2, while 6 - 3 = 3 is.
    const Case cases[] = {
        {true, 5, 0, false, false},   // at war the target is never safe
        {false, 0, 2, false, false},  // at peace their divisions count as friendly: 2 is not above 2
        {false, 0, 3, false, true},
        {false, 3, 0, true, false},   // a hostile neighbour takes 3
        {false, 6, 0, true, true},
    };
    for (const Case& c : cases) {
        if (!King(kFirst).IsActive()) StartKing(kFirst);
        SetWar(kFirst, kSecond, c.war);
        // The war with the third country is written on both sides, and cleared again by cases
        // without a hostile neighbour.
        AI(kFirst).GetRelation(kHuman).war = c.hostileBeside ? 1 : 0;
        g_countries[kHuman]->GetRelation(kFirst).war = c.hostileBeside ? 1 : 0;
        m_map->SetController(4, c.hostileBeside ? kHuman : kFirst);
        if (c.ours > 0) AddArmy(kFirst, 5, c.ours);
        if (c.theirs > 0) AddArmy(kSecond, 5, c.theirs);
        CAIInvasionPlan plan(&King(kFirst));
        plan.EvaluateTarget(&(*m_map)[5], nullptr);
        // IsOver is judged against the target, so the case means nothing unless the plan accepted
        // province 5.
        ASSERT_EQ(plan.GetTarget(), &(*m_map)[5]);
        EXPECT_EQ(plan.IsOver(), c.over) << c.war << " " << c.ours << " " << c.theirs << " " << c.hostileBeside;
        for (auto& unit : m_units) unit->SetLocation(0);
        for (auto& unit : m_units) AI(unit->m_owner).GetUnitList().Remove(unit.get());
    }
    AI(kFirst).GetRelation(kHuman).war = g_countries[kHuman]->GetRelation(kFirst).war = 0;
    m_map->SetController(4, kFirst);
}

TEST_F(GeneralTest, ALandAttackSendsItsArmiesInAndFinishesOnceNoEnemyStandsInTheTarget) {
    // An enemy army has entered the first country's province 3; the attack gathers armies from 1
    // and 9 to throw it out.
    CAIKing& king = StartKing(kFirst);
    CVQUnit& enemy = AddArmy(kSecond, 3, 1);
    // Allocated and handed to the king as a peon, so the test does not delete it, unlike the plans
    // other tests keep on the stack.
    auto* plan = new CAILandAttackPlan(&king);
    plan->SetOwner(&king);
    king.AddPeon(plan);
    plan->EvaluateTarget(&(*m_map)[3], nullptr);
    plan->Start();
    CVQUnit& far = AddArmy(kFirst, 1, 2);
    CVQUnit& near = AddArmy(kFirst, 9, 1);
    plan->TakeUnit(&far);
    plan->TakeUnit(&near);
    // Orders given while the plan was set up are forgotten, so the ones found below come from this
    // tick.
    m_moves->orders.clear();
    plan->NotifyTick(0);
    // A single tick both engages the plan and orders the two armies in, from wherever they stand.
    EXPECT_TRUE(plan->engaged);
    EXPECT_EQ(m_moves->LastOrderFor(far), 3);
    EXPECT_EQ(m_moves->LastOrderFor(near), 3);
    EXPECT_FALSE(plan->IsFinished()) << "an enemy still stands in the target";

    // The enemy gone, the next tick finishes.
    enemy.SetLocation(0);
    // The enemy leaves the map and its country's list, so that nothing of it is left to be found
    // in the target.
    AI(kSecond).GetUnitList().Remove(&enemy);
    plan->NotifyTick(0);
    EXPECT_TRUE(plan->IsFinished());
    RunImmediate();
}

// State 0 gathers and state 1 attacks. Gathering turns to attack when the power is strictly above
// three quarters of what is wanted and enough armies have arrived: 6.0 of 8 is exactly 0.75 and
// fails, 6.5 passes. An attack goes back to gathering only below a quarter, so 2.5 of 8 holds and
// 1.5 does not. The gap between the two thresholds keeps a plan from flipping at small changes in
// power.
TEST_F(GeneralTest, TheAttackStateTurnsAtThreeQuartersAndFallsBackBelowAQuarter) {
    struct Case {
        int stateBefore;
        float wanted, had;
        int armiesThere, armiesAway;
        int stateAfter;
    };
    const Case cases[] = {
        {0, 8.0f, 6.0f, 1, 1, 0},    // not above 0.75 x 8
        {0, 8.0f, 6.5f, 1, 1, 0},    // above, but only one army there
        {0, 8.0f, 6.5f, 7, 1, 1},    // 7 armies there, above 6
        {0, 80.0f, 70.0f, 2, 0, 1},  // every army there
        {1, 8.0f, 2.5f, 0, 2, 1},    // a quarter of 8 is 2: holds
        {1, 8.0f, 1.5f, 0, 2, 0},    // falls back to gathering
    };
    for (const Case& c : cases) {
        if (!King(kFirst).IsActive()) StartKing(kFirst);
        CAILandAttackPlan plan(&King(kFirst));
        plan.EvaluateTarget(&(*m_map)[4], nullptr);
        plan.gatheringProvince = &(*m_map)[2];
        plan.attackState = c.stateBefore;
        // The powers are set by hand, so the case tests the thresholds and not how power is
        // counted.
        plan.powerWanted = c.wanted;
        plan.powerHad = c.had;
        for (int i = 0; i < c.armiesThere; ++i) plan.TakeUnit(&AddArmy(kFirst, 2, 1));
        for (int i = 0; i < c.armiesAway; ++i) plan.TakeUnit(&AddArmy(kFirst, 1, 1));
        plan.UpdateAttackState();
        EXPECT_EQ(plan.attackState, c.stateAfter) << c.wanted << " " << c.had << " " << c.armiesThere;
        if (c.stateBefore == 1 && c.stateAfter == 0) {
            EXPECT_EQ(plan.gatheringProvince, &(*m_map)[4]) << "gathers at the target again";
        }
        // The plan ends with this pass of the loop while the armies live on in m_units. The list
        // is emptied and each unit's agent cleared so that no unit points at a destroyed plan.
        plan.GetArmyList()->RemoveAll();
        for (auto& unit : m_units) unit->m_agent = nullptr;
    }
    // Without a gathering province the plan attacks.
    CAILandAttackPlan plan(&King(kFirst));
    plan.UpdateAttackState();
    EXPECT_EQ(plan.attackState, 1);
}

}  // namespace

namespace {

using namespace front_world;

// A plan fails when its side is too weak in the battle for the target: at strength 40 against 100
// it does, at 60 it does not. The last case has the same worn-out divisions as the second but no
// friendly province 3 beside the target, and is not reported as failing.
TEST_F(GeneralTest, APlanFailsWhenItsSideIsWeakerOrScoresUnderHalf) {
    struct Case {
        const char* name;
        float ownStrength, enemyStrength;
        bool friendBesideTarget;
        bool failing;
    };
    const Case cases[] = {
        {"even", 100.0f, 100.0f, true, false},
        {"own divisions worn out", 10.0f, 100.0f, true, true},
        {"own score under half", 40.0f, 100.0f, true, true},
        {"own score above half", 60.0f, 100.0f, true, false},
        {"no friend beside the target", 10.0f, 100.0f, false, false},
    };
    StartKing(kFirst);
    // Advances the shared id counter so that the battle gets an id of its own.
    ++g_nextDynamicId.id;
    CVQCombat* battle = (*m_map)[4].StartCombat(GetCurrentDate(), kBattleLand, g_nextDynamicId);
    ASSERT_NE(battle, nullptr);
    for (const Case& c : cases) {
        // Province 3 adjoins the target, so its controller decides whether a friend stands beside
        // it.
        m_map->SetController(3, c.friendBesideTarget ? kFirst : kSecond);
        CAILandAttackPlan plan(&King(kFirst));
        plan.EvaluateTarget(&(*m_map)[4], nullptr);
        CVQUnit& own = AddArmy(kFirst, 3, 2);
        CVQUnit& enemy = AddArmy(kSecond, 4, 2);
        for (auto& d : own.m_divisions) d->m_strength = c.ownStrength;
        for (auto& d : enemy.m_divisions) d->m_strength = c.enemyStrength;
        plan.TakeUnit(&own);
        // The battle is put straight into the units' lists. All cases share the one battle, so
        // both lists are emptied again before the next case.
        own.m_battles.AddTail(battle);
        enemy.m_battles.AddTail(battle);
        EXPECT_EQ(plan.IsFailing(), c.failing) << c.name;
        // Calling off the attack has to agree with IsFailing, though it answers with a number and
        // not a bool.
        EXPECT_EQ(plan.ShouldCallOffAttack(battle), c.failing ? 1 : 0) << c.name;
        own.m_battles.RemoveAll();
        enemy.m_battles.RemoveAll();
        plan.GetArmyList()->RemoveAll();
        own.m_agent = nullptr;
        own.SetLocation(0);
        enemy.SetLocation(0);
    }
    m_map->SetController(3, kFirst);
}

}  // namespace

namespace {

using namespace front_world;

// A target must be coastal and have a beach, otherwise its priority is -1. The same plan is
// evaluated over and over, so each evaluation has to replace the earlier score, including an
// earlier -1.
TEST_F(GeneralTest, AnInvasionRatesOnlyCoastalBeachesAndWeighsItsPreferences) {
    StartKing(kFirst);
    CVQInvasionPrefs& prefs = AI(kFirst).ai->invasion;
    AI(kSecond).controlledprovinces = {4, 5, 6, 10, 11, 12};
    CProvince& target = (*m_map)[12];
    CAIInvasionPlan plan(&King(kFirst));
    plan.EvaluateTarget(&target, nullptr);
    EXPECT_EQ(plan.GetPriority(), -1.0f) << "not coastal";
    target.coastal = 1;
    plan.EvaluateTarget(&target, nullptr);
    EXPECT_EQ(plan.GetPriority(), -1.0f) << "no beach";
    target.beach = 2;
    // A random weight that leaves no modulus draws nothing; the rest of the score is fixed.
    for (float random : {0.0f, -0.2f, -3.0f}) {
        prefs.random = random;
        plan.EvaluateTarget(&target, nullptr);
        // The beach of 2 adds 3 x 2 = 6 and the distance between provinces 12 and 1 costs 2 per
        // unit. The rest is constant, so all three random weights must give the same score.
        const float expected = 500.0f + 3.0f * 2.0f - 2.0f * ProvinceDistance(12, 1) + 135.0f + 100.0f;
        EXPECT_FLOAT_EQ(plan.GetPriority(), expected) << random;
        EXPECT_EQ(plan.GetTarget(), &target);
    }
    // Enemy divisions in the target and beside it lower the score.
    AddArmy(kSecond, 12, 4);
    AddArmy(kSecond, 11, 10);
    plan.EvaluateTarget(&target, nullptr);
    // Four divisions in the target and ten beside it cost 2 each, so one in the target weighs more
    // than one next to it. 235 is the 135 + 100 from above, and the random weight is still -3,
    // which keeps this score fixed too.
    EXPECT_FLOAT_EQ(plan.GetPriority(), 500.0f + 6.0f - 2.0f * ProvinceDistance(12, 1) - 2.0f - 2.0f + 235.0f);
}

}  // namespace

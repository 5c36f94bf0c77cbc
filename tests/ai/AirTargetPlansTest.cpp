// The province-target air plans: the value samples, the night roll, the mission order and the
// nuclear strike's reservation and bomb.
#include "AirWorld.h"

#include "ai/operations/AirTargetPlans.h"

namespace {

using namespace air_world;

// Scores 1, 2, 3 ... on its successive calls.
class CCountingPlan : public CAIAirProvinceTargetPlan {
public:
    using CAIAirProvinceTargetPlan::CAIAirProvinceTargetPlan;
    // The score depends on the call number alone, so the mean tells how many samples went into it,
    // and the unit and province passed in play no part.
    float ScoreTarget(const CUnitStrength&, CUnitStrength&, const CProvince&) override { return static_cast<float>(++calls); }
    int calls = 0;
};

// Fixture for plans that fly from base 2 of the first country. StartPlan takes a plan through its
// opening steps, and the tests then move the clock with AdvanceHours and read the plan, the unit
// and the country.
class AirTargetPlansTest : public CAirWorldTest {
protected:
    // Linear search by plan type. An unknown type falls back to the first entry without failing,
    // so a mistyped number would test some other kind.
    static const SAirTargetKind& KindOf(int planType) {
        for (const SAirTargetKind& kind : kAirTargetKinds)
            if (kind.planType == planType) return kind;
        return kAirTargetKinds[0];
    }
    // A started target plan of the first country from base 2 against the province.
    template <class Plan, class... Args>
    Plan& StartPlan(CVQUnit& unit, int target, Args&&... args) {
        // The plan lives on the heap and may be gone after AdvanceHours, so a test must ask
        // IsLiveAgent with its address before it reads the returned reference again.
        auto* plan = new Plan(&King(kFirst), std::forward<Args>(args)...);
        plan->SetTarget(CActualAirTaskForce(unit), &Base(kFirstBase), &(*m_map)[target]);
        // The owner is made on the first call and shared by later plans of the same test.
        if (!m_owner) m_owner = &MakeAgent("owner");
        plan->SetOwner(m_owner);
        m_owner->AddPeon(plan);
        plan->Start();
        // The unit is handed over last, when the plan already has its target and owner and has
        // been started.
        plan->ReceiveAir(&unit);
        return *plan;
    }
    CRecordingAgent* m_owner = nullptr;
};

TEST_F(AirTargetPlansTest, AirSuperiorityAveragesTenSamplesOthersTakeOne) {
    CVQUnit& unit = AddAir(kFirst, kFirstBase, {{12, 5.0f}});
    struct Case {
        int planType;
        int calls;
        float value;  // the mean score over an empty base, counted double
    };
    // Ten samples give (1 + 2 + ... + 10) / 10 = 5.5, doubled to 11; a single sample gives 1,
    // doubled to 2.
    const Case cases[] = {{58, 10, 11.0f}, {60, 1, 2.0f}, {66, 1, 2.0f}};
    for (const Case& c : cases) {
        CCountingPlan plan(&King(kFirst), KindOf(c.planType));
        plan.SetTarget(CActualAirTaskForce(unit), &Base(kFirstBase), &(*m_map)[6]);
        EXPECT_FLOAT_EQ(plan.GetValue(), c.value) << c.planType;
        EXPECT_EQ(plan.calls, c.calls);
    }
}

TEST_F(AirTargetPlansTest, NightMissionsOnlyAgainstHumansWithFighters) {
    // A global flag that outlives the test, so it is cleared again at the end.
    g_humanPlayerFlags[kHuman] = 1;
    CVQUnit& fighters = AddAir(kHuman, 7, {{12}});
    CVQLeader flyer;
    flyer.m_traits = 1 << 16;  // night flyer
    enum EController { kHumanWithFighters, kHumanWithout, kComputer };
    struct Case {
        EController controller;
        int kind;
        int modelGrade;
        bool night;
    };
    // A night flyer raises a strategic raid's chance to 100; three grade-3 wings take it to 55,
    // twenty to nothing.
    const Case cases[] = {
        {kHumanWithFighters, 12, 0, true},  {kHumanWithFighters, 17, 0, false}, {kHumanWithFighters, 19, 0, false},
        {kComputer, 12, 0, false},          {kHumanWithout, 12, 0, false},      {kHumanWithFighters, 12, 20, false},
    };
    for (const Case& c : cases) {
        m_map->SetController(7, c.controller == kComputer ? kSecond : kHuman);
        // Type 14 in place of 12 leaves the human without a fighter; the division is changed in
        // place, so each case must set it afresh.
        fighters.m_divisions[0]->m_type = c.controller == kHumanWithout ? 14 : 12;
        CVQUnit& unit = AddAir(kFirst, kFirstBase, {{14}});
        unit.m_leader = &flyer;
        // The wings come on top of the one the unit was made with. At 15 points a wing, three cost
        // 45 of the 100 and twenty cost 300, far more than there is.
        for (int i = 0; i < c.modelGrade; ++i) unit.AddDivision(14, "Wing")->m_model = 3;
        // The chance is 100 or nothing in these cases, so twenty rolls must agree; a chance in
        // between would soon show a differing roll.
        for (int roll = 0; roll < 20; ++roll)
            EXPECT_EQ(RollNightMission(c.kind, unit, (*m_map)[7]), c.night) << c.controller << " " << c.kind;
        // The leader is a local of this test, so the unit must not keep its address.
        unit.m_leader = nullptr;
    }
    g_humanPlayerFlags[kHuman] = 0;
}

TEST_F(AirTargetPlansTest, TheSameMissionAndTargetKeepsTheUnitMoving) {
    struct Case {
        int mission, target;
        bool halted;
    };
    // The plan asks for mission 9 against province 6. The first case matches both, the second
    // differs in the target, the third in the mission.
    const Case cases[] = {{9, 6, false}, {9, 5, true}, {10, 6, true}};
    for (const Case& c : cases) {
        CVQUnit& unit = AddAir(kFirst, kFirstBase, {{12, 5.0f}});
        // A path under way gives the unit something to lose when it is halted.
        unit.m_path = {3, 4};
        unit.GetMission().m_type = c.mission;
        unit.GetMission().m_target = c.target;
        CAIAirProvinceTargetPlan plan(&King(kFirst), KindOf(58));
        plan.OrderMission(unit, 6);
        // A halt shows as a move order to the province the unit already stands in.
        EXPECT_EQ(m_moves->LastOrderFor(unit) == kFirstBase, c.halted) << c.mission << " " << c.target;
    }
}

TEST_F(AirTargetPlansTest, AStrikeUnloadsAForeignBombBeforeItsMission) {
    CVQUnit& unit = AddAir(kFirst, kFirstBase, {{14}});
    unit.m_divisions[0]->m_nuke = true;
    // Starting from an empty stock, the 1 expected below can come only from the bomb taken off the
    // unit.
    AI(kFirst).nuke = 0;
    CAIAirProvinceTargetPlan& plan = StartPlan<CAIAirProvinceTargetPlan>(unit, 6, KindOf(63));
    AdvanceHours(1);
    EXPECT_EQ(plan.GetState(), 3);
    EXPECT_FALSE(unit.m_divisions[0]->m_nuke);
    EXPECT_EQ(AI(kFirst).nuke, 1);
    ASSERT_NE(unit.m_mission, nullptr);
    EXPECT_EQ(unit.m_mission->m_type, 12);
}

TEST_F(AirTargetPlansTest, TwoNuclearStrikesCannotShareATarget) {
    // There is a bomb for each strike, so the second one fails over the target and not for want of
    // a bomb.
    AI(kFirst).nuke = 2;
    CVQUnit& first = AddAir(kFirst, kFirstBase, {{14}});
    CVQUnit& second = AddAir(kFirst, kFirstBase, {{14}});
    CAINukeStrikePlan& a = StartPlan<CAINukeStrikePlan>(first, 6);
    CAINukeStrikePlan& b = StartPlan<CAINukeStrikePlan>(second, 6);
    a.ReserveTarget(6);
    b.ReserveTarget(6);
    // Both plans count as pending, though the province holds just the first to reserve it.
    EXPECT_EQ(CAINukeStrikePlan::GetPendingStrikes(), 2);
    EXPECT_EQ((*m_map)[6].aiNuclearPlan, &a);
    CUnitStrength own, hostile;
    // A province held by another strike scores nothing, while the holder's own reservation is left
    // in place.
    EXPECT_EQ(b.ScoreTarget(own, hostile, (*m_map)[6]), 0.0f);

    AdvanceHours(1);
    // The holder loads its bomb and leaves the count; the other cancels at its order.
    EXPECT_TRUE(first.m_divisions[0]->m_nuke);
    EXPECT_EQ(AI(kFirst).nuke, 1);
    EXPECT_FALSE(second.m_divisions[0]->m_nuke);
    // The cancelled plan may no longer be read; just its address is looked up.
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&b));
    // Both ways out lower the count, loading the bomb and cancelling, and each must do so once for
    // it to end at 0.
    EXPECT_EQ(CAINukeStrikePlan::GetPendingStrikes(), 0);
    // The bomb gone, the strike is over and the target free.
    first.m_divisions[0]->m_nuke = false;
    AdvanceHours(1);
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&a));
    EXPECT_EQ((*m_map)[6].aiNuclearPlan, nullptr);
    EXPECT_EQ(CAINukeStrikePlan::GetPendingStrikes(), 0);
}

TEST_F(AirTargetPlansTest, ACandidateStrikeDeletedUnstartedLeavesNoCount) {
    {
        // Never started and with no owner, the plan ends with this block, so its destructor has to
        // give back both the count and the province's pointer.
        CAINukeStrikePlan plan(&King(kFirst));
        plan.ReserveTarget(6);
        // Repeating a reservation must not count again, or the destructor's single step back would
        // leave 1 behind.
        plan.ReserveTarget(6);
        EXPECT_EQ(CAINukeStrikePlan::GetPendingStrikes(), 1) << "counted once";
    }
    EXPECT_EQ(CAINukeStrikePlan::GetPendingStrikes(), 0);
    EXPECT_EQ((*m_map)[6].aiNuclearPlan, nullptr);
}

}  // namespace

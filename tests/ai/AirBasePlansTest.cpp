// The idle, reorganize and airborne assault plans: values and state machines.
#include "AirWorld.h"

#include "ai/operations/AirBasePlans.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "NetworkStack.h"

namespace {

using namespace air_world;

// Puts air plans on units in a small test world, moves the clock by hours, and checks the plan's
// state number, the unit's mission and the agent holding the unit. StartPlan builds a plan on the
// heap and makes it a peon of one recording agent, created on first use and shared by every plan
// started in the same test. AdvanceHours then drives the plan's ticks, while RunImmediate carries
// out events already queued, such as a drop. Arrivals are staged by hand, by setting the location
// or calling EnterProvince. Task forces and the occupant plan are locals that world objects point
// to, so the tests detach them before returning.
class AirBasePlansTest : public CAirWorldTest {
protected:
    // A started plan of the first country at the base, holding the unit, owned by a recording agent.
    template <class Plan>
    Plan& StartPlan(CVQUnit& unit, int base, int startState = -1) {
        auto* plan = new Plan(&King(kFirst));
        plan->SetTaskForceAndBase(CActualAirTaskForce(unit), &Base(base));
        // The check is made at compile time, so plan types without SetStartState still compile;
        // for them startState is ignored. The state has to be set before Start, and a negative
        // value leaves the plan's own first state.
        if constexpr (std::is_same_v<Plan, CAIReorganizePlan>)
            if (startState >= 0) plan->SetStartState(startState);
        CRecordingAgent& owner = Owner();
        plan->SetOwner(&owner);
        // SetOwner and AddPeon are the two halves of one link: the plan names its owner and the
        // owner lists the plan. Both are made before Start, so the plan has somewhere to return
        // its unit if it ends at its first tick.
        owner.AddPeon(plan);
        plan->Start();
        plan->ReceiveAir(&unit);
        return *plan;
    }
    // Made lazily, so tests that start no plan have no extra agent. Googletest builds a new
    // fixture for each test, so the pointer never carries over from one test to the next.
    CRecordingAgent& Owner() {
        if (!m_owner) m_owner = &MakeAgent("owner");
        return *m_owner;
    }
    CRecordingAgent* m_owner = nullptr;
};

TEST_F(AirBasePlansTest, IdleValueFallsWithTheBaseLoad) {
    struct Case {
        float baseSize;
        float value;
    };
    // Two divisions of another plan: load 0.2 counts as 0.5; at 2.0 the value is a quarter.
    const Case cases[] = {{10.0f, 0.2f}, {1.0f, 0.05f}};
    CVQUnit& other = AddAir(kFirst, 2, {{12}, {12}});
    CFixedValuePlan occupant(&King(kFirst), 60, 0.0f);
    occupant.airUnits.AddTail(&other);
    Base(2).airPlans.AddTail(&occupant);
    CVQUnit& unit = AddAir(kFirst, 2, {{12}});
    for (const Case& c : cases) {
        Base(2).size = c.baseSize;
        // This plan is never started and has no owner; the value needs only the task force and the
        // base.
        CAIIdlePlan plan(&King(kFirst));
        plan.SetTaskForceAndBase(CActualAirTaskForce(unit), &Base(2));
        EXPECT_FLOAT_EQ(plan.GetValue(), c.value) << c.baseSize;
    }
    // The base's list holds the address of a local, so it must come off before the occupant goes
    // out of scope.
    Base(2).airPlans.Remove(&occupant);
}

TEST_F(AirBasePlansTest, IdlePlanRebasesThenStays) {
    CVQUnit& unit = AddAir(kFirst, 1, {{12}});
    CAIIdlePlan& plan = StartPlan<CAIIdlePlan>(unit, 2);
    EXPECT_TRUE(Base(2).airPlans.Contains(&plan));
    AdvanceHours(1);
    EXPECT_EQ(plan.GetState(), 1);
    EXPECT_EQ(m_moves->LastOrderFor(unit), 2);
    ASSERT_NE(unit.m_mission, nullptr);
    EXPECT_EQ(unit.m_mission->m_type, kMissionRebase);
    // Stands in for the flight. Location and home base are both moved to 2, and the next tick
    // takes the plan from state 1 to state 2, where it stays.
    unit.SetLocation(2);
    unit.m_base = 2;
    AdvanceHours(1);
    EXPECT_EQ(plan.GetState(), 2);
    AdvanceHours(1);
    EXPECT_EQ(plan.GetState(), 2);
    EXPECT_EQ(unit.m_agent, &plan);
}

TEST_F(AirBasePlansTest, APlanCancelsWhenItsBaseIsNoLongerOpen) {
    struct Case {
        bool sameSide;
        bool cancelled;
    };
    const Case cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        m_map->SetController(2, kSecond);
        // Base 2 is in the second country's hands in both passes, so only this flag decides
        // whether the first country may still use it.
        AI(kSecond).GetRelation(kFirst).sameSide = c.sameSide ? 1 : 0;
        CVQUnit& unit = AddAir(kFirst, 2, {{12}});
        CAIIdlePlan& plan = StartPlan<CAIIdlePlan>(unit, 2);
        // The base pointer is taken while the plan is alive. In the cancelled case the plan is
        // deleted during the next hour, and from then on only the address is compared, never
        // followed.
        CAIAirPlan* started = &plan;
        AdvanceHours(1);
        EXPECT_EQ(CAIAgent::IsLiveAgent(started), !c.cancelled) << "a cancelled plan is killed";
        EXPECT_EQ(unit.m_agent == &Owner(), c.cancelled) << "the unit goes back to the owner";
        // The surviving plan is ended by hand so that both passes finish alike, with base 2 free
        // of the plan before the next pass or the end of the test.
        if (!c.cancelled) plan.Cancel();
        RunImmediate();
        EXPECT_FALSE(Base(2).airPlans.Contains(started));
        EXPECT_EQ(unit.m_airPlan, nullptr);
    }
}

TEST_F(AirBasePlansTest, RegroupMovesDivisionsToTheirHoldersAndDisbandsTheEmptied) {
    const CAirTaskForceType type = Type("fighters", 1.0f, 0.0f);
    CVQUnit& holder = AddAir(kFirst, 2, {{12}});
    CVQUnit& unit = AddAir(kFirst, 2, {{12}});
    CDesiredAirTaskForce wanted(&type);
    // The link runs both ways: the task force lists division identities and each division points
    // to its task force. Both units' divisions want the same one, so they belong together in one
    // unit.
    for (CVQUnit* u : {&holder, &unit}) {
        wanted.AddDivision(u->m_divisions[0]->GetID());
        u->m_divisions[0]->m_desiredTaskForce = &wanted;
    }
    CAIReorganizePlan& plan = StartPlan<CAIReorganizePlan>(unit, 2, 2);
    // Regrouped here, not at the tick: the disband would delete the test's unit.
    plan.Regroup(unit);
    EXPECT_EQ(holder.GetDivisionCount(), 2);
    EXPECT_EQ(unit.GetDivisionCount(), 0);
    EXPECT_FALSE(Queued(_CVQEVT_REQUEST_DISBAND_UNIT_, g_allServersID).empty()) << "the emptied unit is disbanded";
    // The task force is a local and the divisions outlive it, so their pointers are cleared. The
    // other unit has no divisions left to clear.
    for (auto& division : holder.m_divisions) division->m_desiredTaskForce = nullptr;
}

TEST_F(AirBasePlansTest, RegroupMakesANewUnitWhenTheHolderIsElsewhere) {
    const CAirTaskForceType type = Type("fighters", 1.0f, 0.0f);
    CVQUnit& holder = AddAir(kFirst, 6, {{12}});
    CVQUnit& unit = AddAir(kFirst, 2, {{12}, {12}});
    CDesiredAirTaskForce wanted(&type), staying(&type);
    wanted.AddDivision(holder.m_divisions[0]->GetID());
    wanted.AddDivision(unit.m_divisions[0]->GetID());
    staying.AddDivision(unit.m_divisions[1]->GetID());
    // One division of the unit shares a task force with the holder at base 6, the other has its
    // own. The holder is out of reach from base 2, so the first division must split off on the
    // spot.
    holder.m_divisions[0]->m_desiredTaskForce = unit.m_divisions[0]->m_desiredTaskForce = &wanted;
    unit.m_divisions[1]->m_desiredTaskForce = &staying;
    // Regrouping hands over the division object itself, so this pointer stays valid and its m_unit
    // leads to the newly made unit.
    const CDivision* moving = unit.m_divisions[0].get();
    CAIReorganizePlan& plan = StartPlan<CAIReorganizePlan>(unit, 2, 2);
    AdvanceHours(1);
    EXPECT_EQ(plan.GetState(), 4);
    ASSERT_EQ(unit.GetDivisionCount(), 1);
    CVQUnit* made = moving->m_unit;
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, &unit);
    EXPECT_EQ(made->GetLocation(), 2);
    ASSERT_NE(made->m_precalculatedAirPlan, nullptr) << "the new unit waits with a plan of its own";
    EXPECT_EQ(made->m_precalculatedAirPlan->GetPlanType(), 57);
    EXPECT_EQ(made->m_agent, &Owner());
    // The unit now holds one task force's divisions only: the plan is done at its next tick.
    AdvanceHours(1);
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&plan));
    // The new unit is included because it now holds the division that points to the local task
    // force.
    for (CVQUnit* u : {&holder, &unit, made})
        for (auto& division : u->m_divisions) division->m_desiredTaskForce = nullptr;
}

TEST_F(AirBasePlansTest, AssaultDropsAtTheWishedHourOrAbortsWithTheWish) {
    StartKing(kFirst);
    CAIAirMarshal& marshal = *King(kFirst).GetAirMarshal();
    marshal.Stop();  // its own ticks stay out of the way
    struct Case {
        bool removeWish;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        CVQUnit& unit = AddAir(kFirst, 2, {{12, 0.0f, 0.0f, 1000.0f, 2.0f}});
        CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 6);  // aboard already, not loaded here
        unit.m_carried.push_back(&army);
        CGameDate wished = GetCurrentDate();
        wished.AddHours(3);
        // The wish must exist before the plan is started: the plan is already tied to it when
        // StartPlan returns.
        marshal.AddParadropWish(6, wished);
        CAIAirAssultPlan& plan = StartPlan<CAIAirAssultPlan>(unit, 2);
        ASSERT_NE(plan.GetWish(), nullptr);
        EXPECT_EQ(plan.GetWish()->plan, &plan);
        EXPECT_FLOAT_EQ(plan.GetValue(), 110000.0f);
        // Two of the three hours pass, so the plan is in place but the drop is not yet due. The
        // third hour brings state 4 and the mission.
        AdvanceHours(2);
        EXPECT_EQ(plan.GetState(), 3) << "at the launch base, waiting for the hour";
        if (c.removeWish) {
            // Removing the wish reaches the plan at once, without a tick: it moves to state 5 and
            // lets go of its wish pointer.
            marshal.RemoveParadropWish(6);
            EXPECT_EQ(plan.GetState(), 5);
            EXPECT_EQ(plan.GetWish(), nullptr);
            AdvanceHours(1);
            EXPECT_TRUE(CAIAgent::IsLiveAgent(&plan)) << "still carrying";
        } else {
            AdvanceHours(1);
            EXPECT_EQ(plan.GetState(), 4);
            ASSERT_NE(unit.m_mission, nullptr);
            EXPECT_EQ(unit.m_mission->m_type, 21);
            EXPECT_EQ(unit.m_mission->m_target, 6);
        }
        // Emptying the transport stands in for the army leaving it. In both passes this is what
        // lets the next tick end the plan.
        unit.m_carried.clear();
        AdvanceHours(1);
        EXPECT_FALSE(CAIAgent::IsLiveAgent(&plan));
        EXPECT_TRUE(marshal.GetParadropWishes().empty());
        RunImmediate();
    }
}

// The whole road of a wished drop: the marshal chooses the assault for a transport group beside a
// paratrooper army, the group takes the army aboard, waits for the hour, flies to the target, and
// the paratroopers land there.
TEST_F(AirBasePlansTest, AWishedAssaultIsPlannedFlownAndDropped) {
    constexpr int kTarget = 5;
    Types() = {Type("lift", 0.0f, 0.0f, {55, 69})};
    CVQUnit& lift = AddAir(kFirst, kFirstBase, {{12, 0.0f, 0.0f, 1000.0f, 2.0f}});
    CVQUnit& paratroopers = AddUnit(kUnitLand, kFirst, kFirstBase, 6);
    StartKing(kFirst);
    CAIAirMarshal& marshal = *King(kFirst).GetAirMarshal();
    CGameDate wished = GetCurrentDate();
    wished.AddHours(6);
    marshal.AddParadropWish(kTarget, wished);
    AdvanceHours(2);
    ASSERT_NE(lift.m_airPlan, nullptr);
    // Guards the static_cast below, which is valid only if the marshal chose the assault plan.
    ASSERT_EQ(lift.m_airPlan->GetPlanType(), 69);
    auto* plan = static_cast<CAIAirAssultPlan*>(lift.m_airPlan);
    // Four hours remain until the wished time, and the limit of 12 leaves room for loading while
    // keeping a plan that never orders the drop from looping forever.
    for (int hour = 0; hour < 12 && !(lift.m_mission && lift.m_mission->m_type == 21); ++hour) AdvanceHours(1);
    EXPECT_EQ(paratroopers.m_carrier, &lift) << "taken aboard at the base";
    ASSERT_TRUE(lift.m_mission && lift.m_mission->m_type == 21) << "the drop is ordered";
    EXPECT_EQ(lift.m_mission->m_target, kTarget);
    EXPECT_GE(GetCurrentDate().GetTotalHours(), wished.GetTotalHours());
    // The flight's last step, as the unit's move step takes it.
    lift.m_prevprov = lift.GetLocation();
    lift.EnterProvince(kTarget);
    RunImmediate();
    EXPECT_EQ(paratroopers.GetLocation(), kTarget);
    EXPECT_EQ(paratroopers.m_carrier, nullptr);
    EXPECT_TRUE(lift.m_carried.empty());
    AdvanceHours(1);
    EXPECT_FALSE(CAIAgent::IsLiveAgent(plan)) << "the drop is over";
    EXPECT_TRUE(marshal.GetParadropWishes().empty());
}

// Every machine takes the flight's last step, but only the host asks for the drop: a client that
// asked too would send the host a second request for the same drop.
TEST_F(AirBasePlansTest, OnlyTheHostAsksForTheDropAtTheTarget) {
    constexpr int kTarget = 5;
    SNetworkStack stack(ENetworkSeat::kHost, 2);
    for (const bool host : {true, false}) {
        // The same stack plays both seats; only this flag changes between the passes.
        stack.peer.m_host = host ? 1 : 0;
        CVQUnit& lift = AddAir(kFirst, kFirstBase, {{12, 0.0f, 0.0f, 1000.0f, 2.0f}});
        CVQUnit& paratroopers = AddUnit(kUnitLand, kFirst, kFirstBase, 6);
        paratroopers.SetLocation(0);
        // The army is put aboard by hand, which takes both sides of the link: its carrier and the
        // transport's carried list.
        paratroopers.m_carrier = &lift;
        lift.m_carried.push_back(&paratroopers);
        lift.m_mission = std::make_unique<CMission>();
        lift.m_mission->m_type = 21;
        lift.m_mission->m_target = kTarget;
        lift.m_prevprov = lift.GetLocation();
        lift.EnterProvince(kTarget);
        RunImmediate();
        int asked = 0;  // drops this machine sends
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            asked += node->value->GetType() == _CVQEVT_UNLOAD_PARATROOPER_ ? 1 : 0;
        // Empties the outgoing queue so that the client pass counts only what it sent itself.
        g_scheduler.FlushOutgoing();
        if (host) {
            EXPECT_EQ(paratroopers.m_carrier, nullptr) << "the host drops them";
            EXPECT_EQ(paratroopers.GetLocation(), kTarget);
            EXPECT_EQ(asked, 1) << "and sends the drop to every machine";
        } else {
            EXPECT_EQ(asked, 0) << "a client asks for no drop of its own";
            EXPECT_EQ(paratroopers.m_carrier, &lift) << "the host's drop is still to come";
            // Set down, so that the world's end deletes the army once.
            lift.m_carried.clear();
            paratroopers.m_carrier = nullptr;
        }
    }
}

TEST_F(AirBasePlansTest, AssaultWithoutAMissionTargetEndsAtOnce) {
    StartKing(kFirst);
    King(kFirst).GetAirMarshal()->Stop();
    CVQUnit& unit = AddAir(kFirst, 2, {{12, 0.0f, 0.0f, 1000.0f, 2.0f}});
    CAIAirAssultPlan& plan = StartPlan<CAIAirAssultPlan>(unit, 2);
    // With no wish to serve, starting the plan neither finds one nor adds one to the marshal's
    // list, and the first tick ends it.
    EXPECT_EQ(plan.GetWish(), nullptr);
    EXPECT_TRUE(King(kFirst).GetAirMarshal()->GetParadropWishes().empty());
    AdvanceHours(1);
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&plan));
}

}  // namespace

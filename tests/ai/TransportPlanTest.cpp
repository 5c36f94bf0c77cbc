// The sea transport plan on the strip world: waiting at sea for a fleet, walking a dry route,
// giving up without a fleet, and the hand-back of army and fleet.
#include "FrontWorld.h"

#include "ai/AIMinisters.h"
#include "ai/AIRequest.h"
#include "ai/operations/AttackPlans.h"
#include "ai/operations/TransportPlan.h"

namespace {

using namespace front_world;

class TransportPlanTest : public CFrontWorldTest {
protected:
    void SetUp() override {
        CFrontWorldTest::SetUp();
        StartKing(kFirst);
        m_owner = &MakeAgent("owner");
    }
    CVQUnit& Fleet(int ships, int province = kStrait) {
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, province, kDivisionTransport);
        while (static_cast<int>(fleet.m_divisions.size()) < ships) fleet.AddDivision(kDivisionTransport, "Transport");
        return fleet;
    }
    // The owner's army of two divisions at the province, handed to a sea transport to the
    // destination; null when no plan was made.
    CAITransportPlan* SendBySea(CVQUnit*& army, int province, int destination) {
        army = &AddArmy(kFirst, province, 2);
        m_owner->TakeUnit(army);
        if (m_owner->MoveUnitBySea(army, destination) != 0) return nullptr;
        return PlanOf(*m_owner);
    }
    CAITransportPlan* PlanOf(CAIAgent& agent) {
        for (auto* node = agent.GetPeons().GetHeadNode(); node; node = node->next)
            if (auto* plan = dynamic_cast<CAITransportPlan*>(node->value)) return plan;
        return nullptr;
    }
    CRecordingAgent* m_owner = nullptr;
};

// Asked by an agent or by an attack plan of high priority alike: the transport plan's own verdict
// counts, not its top plan's priority (an invasion asking again for an army handed straight back
// recursed until the stack ran out).
TEST_F(TransportPlanTest, NoTransportsOrNoRouteMeansNoPlan) {
    CAILandAttackPlan attack(&King(kFirst));
    attack.SetOwner(&King(kFirst));
    attack.SetPriority(5.0f);
    const struct {
        const char* owner;
        CAIAgent* agent;
    } kOwners[] = {{"an agent", m_owner}, {"an attack plan", &attack}};
    for (const auto& owner : kOwners) {
        SCOPED_TRACE(owner.owner);
        CVQUnit& army = AddArmy(kFirst, 7, 2);
        owner.agent->TakeUnit(&army);
        EXPECT_EQ(owner.agent->MoveUnitBySea(&army, 12), 2) << "no transport ships";
        EXPECT_EQ(PlanOf(*owner.agent), nullptr);
        EXPECT_EQ(owner.agent->MoveUnitBySea(&army, 7), 1) << "already there";
    }
}

TEST_F(TransportPlanTest, ARouteStartingAtSeaWaitsForAFleetThere) {
    Fleet(4, 1);  // transports the country holds, away from the route
    CVQUnit& army = AddArmy(kFirst, 7, 2);
    m_owner->TakeUnit(&army);
    army.SetMovePath(true, {8});
    ASSERT_EQ(m_owner->MoveUnitBySea(&army, 12), 0);
    CAITransportPlan* plan = PlanOf(*m_owner);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(army.m_agent, plan);
    EXPECT_EQ(plan->GetTransitPoint(), kStrait);
    EXPECT_TRUE(plan->IsWaitingForFleet());
    auto* request = dynamic_cast<CAIFleetRequest*>(plan->RequestSlot(kRequestFleet));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->transportsWanted, 2);
    EXPECT_EQ(m_moves->LastOrderFor(army), 0) << "it waits where it stands";
    // A second army adds its divisions to the same request.
    CVQUnit& more = AddArmy(kFirst, 7, 1);
    m_owner->TakeUnit(&more);
    plan->GetTransportPath().RemoveAll();
    plan->PlanRoute(&more, 12);
    ASSERT_GT(plan->GetPriority(), 0.0f);
    plan->StartTransport(&more);
    EXPECT_FALSE(plan->IsCancelled());
    EXPECT_EQ(plan->GetTransitPoint(), kStrait);
    EXPECT_EQ(plan->RequestSlot(kRequestFleet), request);
    EXPECT_EQ(request->transportsWanted, 3);
}

TEST_F(TransportPlanTest, ADryRouteWalksAndHandsTheArmyBack) {
    Fleet(4, 1);
    CVQUnit* sent = nullptr;
    CAITransportPlan* plan = SendBySea(sent, 1, 3);
    ASSERT_NE(plan, nullptr);
    CVQUnit& army = *sent;
    EXPECT_FALSE(plan->IsWaitingForFleet());
    EXPECT_EQ(plan->RequestSlot(kRequestFleet), nullptr);
    EXPECT_EQ(m_moves->LastOrderFor(army), 3);
    army.SetLocation(3);
    plan->OnArmyEntered(&army);
    EXPECT_TRUE(plan->IsFinished());
    EXPECT_EQ(army.m_agent, m_owner) << "back to the agent that asked";
    RunImmediate();
}

TEST_F(TransportPlanTest, WithoutAFleetThePlanGivesUpPastTheWaitingTime) {
    Fleet(4, 1);
    CVQUnit* sent = nullptr;
    CAITransportPlan* plan = SendBySea(sent, 7, 12);
    ASSERT_NE(plan, nullptr);
    CVQUnit& army = *sent;
    CGameDate at = plan->GetStartDate();
    at.AddHours(CAITransportPlan::kFleetWaitHours);
    g_gameClock->SetDate(at);
    plan->NotifyTick(0);
    EXPECT_FALSE(plan->IsCancelled()) << "not at the limit";
    at.AddHours(1);
    g_gameClock->SetDate(at);
    plan->NotifyTick(0);
    EXPECT_TRUE(plan->IsCancelled());
    EXPECT_EQ(army.m_agent, &King(kFirst)) << "a cancelled transport returns the army to the king";
    RunImmediate();
}

TEST_F(TransportPlanTest, FinishingReturnsTheFleetToTheKing) {
    CVQUnit& fleet = Fleet(4);
    CVQUnit* sent = nullptr;
    CAITransportPlan* plan = SendBySea(sent, 7, 12);
    ASSERT_NE(plan, nullptr);
    CVQUnit& army = *sent;
    plan->TakeUnit(&fleet);
    plan->Finish();
    // The king routes a transport fleet on to its transport minister.
    const CAIAgent* transports = King(kFirst).GetTransportMinister();
    EXPECT_TRUE(fleet.m_agent == &King(kFirst) || fleet.m_agent == transports);
    EXPECT_EQ(army.m_agent, m_owner);
    RunImmediate();
}

}  // namespace

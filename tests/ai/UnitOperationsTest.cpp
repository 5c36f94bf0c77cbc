// The agents' unit operations: ordering a unit along a path, halting it, taking it, and the
// random tick period.
#include "AIWorld.h"

#include "events/servers/Servers.h"

namespace {

using namespace ai_world;

// Notes each move order (destination, replace flag); can delete the unit on the first one.
class CMoveOrderServer : public CVQUnitServer {
public:
    // A move order is only recorded here and is not passed on to the base server, while other
    // event types still get their normal handling. Because of that a test can read the exact list
    // of orders an agent sent, without the orders having moved the unit.
    int HandleEvent(CVQEvent* event) override {
        if (event->GetType() != _CVQEVT_UNITMOVE_ADD_DEST_) return CVQUnitServer::HandleEvent(event);
        const auto order = DecodeEvent<CVQUnitMoveAddDestEventData>(*event);
        orders.emplace_back(order.province, order.replacePath);
        // The pointer is reset along with the unit, so a second order in the same test cannot
        // touch the deleted unit again.
        if (deleteOnFirst) {
            deleteOnFirst->ClearID();
            deleteOnFirst = nullptr;
        }
        return 3;
    }
    std::vector<std::pair<int, int>> orders;
    CVQUnit* deleteOnFirst = nullptr;
};

class UnitOperationsTest : public CAIWorldTest {
protected:
    void SetUp() override {
        CAIWorldTest::SetUp();
        CreateSessionServers();
        // The session servers must exist first, since this replaces the unit server they brought
        // with them. The global and m_server point to the same object; m_server only keeps the
        // derived type so that tests can reach the recorded orders.
        delete g_unitServer;
        g_unitServer = m_server = new CMoveOrderServer();
        // The first country holds the whole strip, so its armies may walk it.
        for (int id = 5; id < kSea; ++id) m_map->SetOwner(id, kFirst), m_map->SetController(id, kFirst);
    }
    // Undoes SetUp in reverse: the servers go while the base world still exists.
    void TearDown() override {
        DeleteSessionServers();
        CAIWorldTest::TearDown();
    }
    CMoveOrderServer* m_server = nullptr;
};

TEST_F(UnitOperationsTest, MoveUnitStopsDropStepsShortAndHaltsOnAnEmptiedPath) {
    StartKing(kFirst);
    CRecordingAgent& agent = MakeAgent("mover");
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    agent.TakeUnit(&army);
    // Five provinces to 6; two dropped: three orders, the first replacing the unit's path.
    ASSERT_EQ(agent.MoveUnit(&army, 6, 2), 0);
    // From 1 the path to 6 is 2, 3, 4, 5, 6; without the last two it ends at 4. Only the first
    // order carries the replace flag, because a flag on a later one would throw away the steps
    // before it.
    EXPECT_EQ(m_server->orders, (std::vector<std::pair<int, int>>{{2, 1}, {3, 0}, {4, 0}}));
    m_server->orders.clear();
    // The recorded orders moved nothing, so the army still stands in 1. Its path to 3 is 2, 3, and
    // dropping two steps leaves none.
    EXPECT_EQ(agent.MoveUnit(&army, 3, 2), 1) << "an emptied path halts";
    EXPECT_TRUE(m_server->orders.empty());
    EXPECT_EQ(army.m_agent, &agent) << "a halted unit stays held";
    EXPECT_EQ(agent.MoveUnit(&army, 1, 0), 1) << "already there";
}

TEST_F(UnitOperationsTest, AUnitDeletedByAnOrderEndsTheOrders) {
    StartKing(kFirst);
    CRecordingAgent& agent = MakeAgent("mover");
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    m_server->deleteOnFirst = &army;
    // The path to 4 has three steps, 2, 3 and 4, but the unit is gone after the first. The call
    // must notice this before sending the next order, and it still reports 0.
    EXPECT_EQ(agent.MoveUnit(&army, 4, 0), 0);
    EXPECT_EQ(m_server->orders.size(), 1u);
}

TEST_F(UnitOperationsTest, MoveResultsForUnitsThatCannotGo) {
    StartKing(kFirst);
    CRecordingAgent& agent = MakeAgent("mover");
    CVQUnit& retreating = AddUnit(kUnitLand, kFirst, 1, 0);
    // The way to 3 is open, so the retreat alone accounts for result 3.
    retreating.m_retreating = true;
    EXPECT_EQ(agent.MoveUnit(&retreating, 3, 0), 3);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    EXPECT_EQ(agent.MoveUnit(&army, kSea + 5, 0), 2) << "off the map: no path";
    EXPECT_EQ(agent.MoveUnitBySea(&army, 5), 2) << "no sea transport yet";
}

TEST_F(UnitOperationsTest, TakingAUnitTwiceListsItOnce) {
    StartKing(kFirst);
    CRecordingAgent& first = MakeAgent("first");
    CRecordingAgent& second = MakeAgent("second");
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    first.TakeUnit(&army);
    first.TakeUnit(&army);
    EXPECT_EQ(first.armies.GetCount(), 1);
    // Taking a unit also removes it from the list of the agent that held it, so the list and the
    // unit's m_agent keep agreeing.
    second.TakeUnit(&army);
    EXPECT_EQ(first.armies.GetCount(), 0);
    EXPECT_EQ(army.m_agent, &second);
}

TEST(RandomTickPeriodTest, TenToThirtyGivesNineToThirtyFiveDays) {
    // Both start values lie outside the expected range, so the first draw replaces them. Comparing
    // the extremes exactly then shows that no draw left 9 to 35 and that both ends do come up.
    int fewest = 1000, most = 0;
    for (int i = 0; i < 5000; ++i) {
        const int days = RandomTickPeriod(10, 30);
        fewest = std::min(fewest, days);
        most = std::max(most, days);
    }
    EXPECT_EQ(fewest, 9);
    EXPECT_EQ(most, 35);
    EXPECT_EQ(RandomTickPeriod(0, 0), 1) << "both ends at least 1";
}

}  // namespace

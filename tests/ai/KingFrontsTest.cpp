// The king's front strategy on the strip world: fronts formed along the hostile border, merged,
// dissolved, the units handed to them, and the urgent reinforcement of a panicking front.
#include "FrontWorld.h"

#include "ai/AIMinisters.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "world/AreaGraph.h"

namespace {

using namespace front_world;

class KingFrontsTest : public CFrontWorldTest {
protected:
    void SetUp() override {
        CFrontWorldTest::SetUp();
        m_group = std::make_unique<CAlliedArea>();
        m_group->AddTail(&m_areas[0]);
        m_areas[0].alliedArea = m_group.get();
        AI(kFirst).AddAlliedArea(m_group.get());
    }
    void TearDown() override {
        m_group.reset();
        if (m_allyArea) m_allyArea->provinces.RemoveAll();
        m_allyArea.reset();
        CFrontWorldTest::TearDown();
    }
    std::vector<int> FrontProvinces(const CFront& front) const {
        std::vector<int> ids;
        for (auto* node = front.GetProvinces().GetHeadNode(); node; node = node->next) ids.push_back(node->value->province);
        return ids;
    }
    std::unique_ptr<CAlliedArea> m_group;
    std::unique_ptr<CVQLandArea> m_allyArea;
};

TEST_F(KingFrontsTest, AFrontFormsWhereBothSidesHaveInfrastructure) {
    struct Case {
        float infrastructureOf10;
        std::vector<int> provinces;
    };
    const Case cases[] = {{1.0f, {3, 9}}, {0.1f, {3}}};
    for (const Case& c : cases) {
        (*m_map)[10].AddBuilding(kBuildingTypeInfrastructure, c.infrastructureOf10);
        CAIKing& king = AI(kFirst).HasKing() && King(kFirst).IsActive() ? King(kFirst) : StartKing(kFirst);
        king.UpdateFronts();
        ASSERT_EQ(king.GetFronts().size(), 1u);
        CFront& front = *king.GetFronts().front();
        EXPECT_EQ(FrontProvinces(front), c.provinces);
        for (int id = 1; id <= 12; ++id) {
            const bool in = std::find(c.provinces.begin(), c.provinces.end(), id) != c.provinces.end();
            EXPECT_EQ((*m_map)[id].aiFront, in ? &front : nullptr) << id;
        }
        front.Cancel();
        RunImmediate();
        EXPECT_EQ((*m_map)[3].aiFront, nullptr);
    }
}

TEST_F(KingFrontsTest, OnlyLineArmiesOfTheCountryAreHandedToAFront) {
    CAIKing& king = StartKing(kFirst);
    CVQUnit& line = AddArmy(kFirst, 3, 2);
    CVQUnit& behind = AddArmy(kFirst, 2, 2);  // beside 3, in its area
    CVQUnit& garrison = AddArmy(kFirst, 3, 1, 9);
    CVQUnit& locked = AddArmy(kFirst, 9, 2);
    locked.m_divisions[0]->m_locked = true;
    CVQUnit& paratroopers = AddArmy(kFirst, 9, 2, 6);
    CVQUnit& far = AddArmy(kFirst, 1, 2);
    king.UpdateFronts();
    ASSERT_EQ(king.GetFronts().size(), 1u);
    CFront& front = *king.GetFronts().front();
    EXPECT_EQ(line.m_agent, &front);
    EXPECT_EQ(behind.m_agent, &front);
    for (CVQUnit* kept : {&garrison, &locked, &paratroopers, &far})
        EXPECT_NE(kept->m_agent, &front) << kept->GetID().id;
}

TEST_F(KingFrontsTest, TouchingFrontsMergeIntoTheLarger) {
    // 7 taken by the enemy: 1 and 8 face it, 3 faces 4; 9 then touches the fronts of 3 and 8.
    m_map->SetController(7, kSecond);
    (*m_map)[9].AddBuilding(kBuildingTypeInfrastructure, 0.0f);  // 9 joins later
    CAIKing& king = StartKing(kFirst);
    king.UpdateFronts();
    ASSERT_EQ(king.GetFronts().size(), 3u) << "1 and 8 face 7, 3 faces 4";
    CFront* west = (*m_map)[1].aiFront;
    CFront* big = (*m_map)[3].aiFront;
    CFront* small = (*m_map)[8].aiFront;
    ASSERT_NE(big, small);
    CVQUnit& four = AddArmy(kFirst, 3, 4);
    CVQUnit& two = AddArmy(kFirst, 8, 2);
    ASSERT_TRUE(big->ReceiveArmy(&four));
    ASSERT_TRUE(small->ReceiveArmy(&two));

    (*m_map)[9].AddBuilding(kBuildingTypeInfrastructure, 1.0f);
    king.UpdateFronts();
    ASSERT_EQ(king.GetFronts(), (std::vector<CFront*>{west, big}));
    EXPECT_EQ(FrontProvinces(*big), (std::vector<int>{3, 8, 9}));
    EXPECT_EQ(two.m_agent, big);
    RunImmediate();  // the absorbed front goes
    for (int id = 1; id <= 12; ++id) {
        if ((*m_map)[id].aiFront) {
            EXPECT_TRUE((*m_map)[id].aiFront == big || (*m_map)[id].aiFront == west) << id;
        }
    }
}

TEST_F(KingFrontsTest, AFrontInARegionLedByAnotherCountryIsDissolved) {
    CAIKing& king = StartKing(kFirst);
    king.UpdateFronts();
    ASSERT_EQ(king.GetFronts().size(), 1u);
    CVQUnit& line = AddArmy(kFirst, 3, 2);
    ASSERT_TRUE(king.GetFronts().front()->ReceiveArmy(&line));
    // Province 1 becomes an ally's area in the group, and the country takes an overlord, so the
    // ally leads the group.
    m_areas[0].RemoveProvince(&(*m_map)[1]);
    m_allyArea = std::make_unique<CVQLandArea>();
    m_allyArea->AddProvince(&(*m_map)[1]);
    (*m_map)[1].area = m_allyArea.get();
    m_map->SetController(1, kHuman);
    m_group->AddTail(m_allyArea.get());
    AI(kFirst).overlord = kHuman;
    king.UpdateFronts();
    EXPECT_TRUE(king.GetFronts().empty());
    EXPECT_EQ(line.m_agent, &king);
    RunImmediate();
    for (int id = 1; id <= 12; ++id) EXPECT_EQ((*m_map)[id].aiFront, nullptr) << id;
}

TEST_F(KingFrontsTest, HumanMilitaryControlStopsTheUpdateAfterTheOwnershipRepair) {
    CAIKing& king = StartKing(kFirst);
    CRecordingAgent& gone = MakeAgent("gone", nullptr, false, kFirst);
    CVQUnit& unit = AddArmy(kFirst, 1, 2);
    gone.TakeUnit(&unit);
    gone.Stop();
    g_humanPlayerFlags[kHuman] = 1;
    AI(kFirst).control[kHuman] = true;
    king.UpdateFronts();
    EXPECT_EQ(unit.m_agent, &king);
    EXPECT_TRUE(king.GetFronts().empty());
    AI(kFirst).control[kHuman] = false;
    g_humanPlayerFlags[kHuman] = 0;
}

TEST_F(KingFrontsTest, TheOwnershipRepairPutsEachForgottenUnitBackInItsHoldersListOnce) {
    // Behind the line (1 and 7): a holder that kept three units and forgot two, and between them
    // a unit whose holder has stopped, which the king takes back in the middle of the walk.
    CAIKing& king = StartKing(kFirst);
    CRecordingAgent& keeper = MakeAgent("keeper", nullptr, false, kFirst);
    CRecordingAgent& gone = MakeAgent("gone", nullptr, false, kFirst);
    std::vector<CVQUnit*> ours;
    for (int i = 0; i < 3; ++i) {
        ours.push_back(&AddArmy(kFirst, 1, 1));
        keeper.TakeUnit(ours.back());
    }
    CVQUnit& orphan = AddArmy(kFirst, 7, 1);
    gone.TakeUnit(&orphan);
    gone.Stop();
    for (int i = 0; i < 2; ++i) {
        ours.push_back(&AddArmy(kFirst, 7, 1));
        keeper.TakeUnit(ours.back());
    }
    keeper.armies.Remove(ours[1]);  // forgotten before the walk
    keeper.armies.Remove(ours[3]);
    // The take-back makes the keeper forget one more unit, after the walk has read its list.
    gone.actOn = "releaseArmy";
    gone.action = [&] { keeper.armies.Remove(ours[4]); };
    auto count = [](const CVQUnitList& list, const CVQUnit* unit) {
        int n = 0;
        for (auto* node = list.GetHeadNode(); node; node = node->next) n += node->value == unit ? 1 : 0;
        return n;
    };
    king.UpdateFronts();
    for (const CVQUnit* unit : ours) {
        EXPECT_EQ(unit->m_agent, &keeper);
        EXPECT_EQ(count(keeper.armies, unit), 1) << unit->GetID().id;
    }
    EXPECT_EQ(orphan.m_agent, &king);
    EXPECT_EQ(count(*king.GetArmyList(), &orphan), 1);
    // A second pass finds nothing to repair.
    king.UpdateFronts();
    for (const CVQUnit* unit : ours) EXPECT_EQ(count(keeper.armies, unit), 1) << unit->GetID().id;
}

TEST_F(KingFrontsTest, UrgentReinforcementTakesFromAnotherFrontOnlyByTheDonorRules) {
    struct Case {
        const char* name;
        int donorTicks;
        int donorEnemy;
        int secondUnitAt;  // where the donor's other unit stands; 0 for none
        int given;
    };
    const Case cases[] = {
        {"donor ready", 120, 12, 9, 2},
        {"donor too young", 119, 12, 9, 0},
        {"donor more pressed", 120, 20, 9, 0},  // 20 / 4 x 1.25 above 12 / 2
        {"donor would fall below its provinces", 120, 12, 0, 0},
        {"one idle unit on each hostile border", 120, 12, 3, 0},
    };
    for (const Case& c : cases) {
        CFront& requester = MakeFront({3});
        CFront& donor = MakeFront({9});
        requester.enemyDivisions = 12;
        CVQUnit& own = AddArmy(kFirst, 3, 2);
        ASSERT_TRUE(requester.ReceiveArmy(&own));
        CVQUnit& candidate = AddArmy(kFirst, 9, 2);
        ASSERT_TRUE(donor.ReceiveArmy(&candidate));
        if (c.secondUnitAt) {
            CVQUnit& other = AddArmy(kFirst, c.secondUnitAt, 2);
            ASSERT_TRUE(donor.ReceiveArmy(&other));
        }
        donor.tickCount = c.donorTicks;
        donor.enemyDivisions = c.donorEnemy;
        EXPECT_EQ(King(kFirst).ReinforceFrontUrgently(2, &requester, 3), c.given) << c.name;
        for (CFront* front : {&requester, &donor}) front->Cancel();
        RunImmediate();
        for (auto& unit : m_units) unit->SetLocation(0);
    }
}

TEST_F(KingFrontsTest, TheNearestAirBaseOfTheAreaAvoidsTheBorder) {
    CAIKing& king = StartKing(kFirst);
    EXPECT_EQ(king.FindNearestAirBase(2), 0) << "no base in the area";
    (*m_map)[3].AddBuilding(kBuildingTypeAirBase, 1.0f);
    EXPECT_EQ(king.FindNearestAirBase(2), 3);
    (*m_map)[8].AddBuilding(kBuildingTypeAirBase, 1.0f);
    struct Case {
        int from, base;
    };
    // A base beside the enemy counts 15 more; the province's own base counts -1.
    const Case cases[] = {{3, 8}, {2, 8}, {8, 8}, {1, 8}};
    for (const Case& c : cases) EXPECT_EQ(king.FindNearestAirBase(c.from), c.base) << c.from;
    EXPECT_EQ(king.FindNearestAirBase(5), 0) << "another area's bases do not count";
}

}  // namespace

namespace {

using namespace front_world;

int CountAgents(const CAIAgent& agent) {
    int count = 1;
    for (auto* node = agent.GetPeons().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) count += CountAgents(*node->value);
    return count;
}

// Both computer countries at war on the strip for a month of game hours: the kings, fronts,
// generals and plans tick on their own. Units do not move here (the unit server only notes the
// orders), so the run checks that the agents keep their bookkeeping bounded and sound.
TEST_F(KingFrontsTest, AMonthOfWarKeepsTheAgentTreeBounded) {
    auto group = std::make_unique<CAlliedArea>();
    group->AddTail(&m_areas[1]);
    m_areas[1].alliedArea = group.get();
    AI(kSecond).AddAlliedArea(group.get());
    for (int id : {1, 2, 3, 7, 8, 9}) AddArmy(kFirst, id, 2);
    for (int id : {4, 5, 6, 10, 11, 12}) AddArmy(kSecond, id, 2);
    CAIKing& first = StartKing(kFirst);
    CAIKing& second = StartKing(kSecond);
    int most = 0;
    for (int day = 0; day < 30; ++day) {
        AdvanceHours(24);
        most = std::max(most, CountAgents(first) + CountAgents(second));
    }
    EXPECT_FALSE(first.GetFronts().empty());
    EXPECT_FALSE(second.GetFronts().empty());
    for (CFront* front : first.GetFronts()) {
        EXPECT_GT(front->tickCount, 100) << "a front ticks every hour or two";
        EXPECT_TRUE(front->evaluatedOnce);
    }
    EXPECT_LT(most, 60) << "the agent tree stays bounded";
    for (int id = 1; id <= 12; ++id) {
        if (CFront* front = (*m_map)[id].aiFront) {
            EXPECT_TRUE(CAIAgent::IsLiveAgent(front)) << id;
        }
    }
    AI(kSecond).RemoveAlliedArea(group.get());
}

// A country that has lost its capital, which was its second capital too, gets a new second capital
// at its king's front update. The second capital is the country's, read by every machine's supply
// draws: it is chosen by an event sent to every machine, which the host runs after the hour's
// dated work as the others do, not by the host's computer player alone.
TEST_F(KingFrontsTest, ALostSecondCapitalIsChosenAgainByAnEventEveryMachineRuns) {
    AI(kFirst).capitalFallback = kFirstCapital;
    m_map->SetController(kFirstCapital, kSecond);
    AI(kFirst).controlledprovinces = {3, 2, 7, 8, 9};
    CAIKing& king = StartKing(kFirst);
    RunImmediate();
    g_scheduler.FlushOutgoing();
    const auto renewals = [] {
        std::vector<const CVQNetEvent*> sent;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            if (node->value->GetType() == _CVQEVT_RESET_CAPITAL_) sent.push_back(node->value);
        return sent;
    };

    king.UpdateFronts();
    EXPECT_EQ(AI(kFirst).capitalFallback, kFirstCapital) << "chosen on the host alone, during its king's tick";
    // Queued to run at once, the host would choose within the hour's dated work, before the
    // supply draws that the other machines make with the old fallback.
    EXPECT_TRUE(g_scheduler.HasAfterDated()) << "not held until the hour's dated work is done";
    RunImmediate();
    const std::vector<const CVQNetEvent*> sent = renewals();
    ASSERT_EQ(sent.size(), 1u) << "no machine but the host would know";
    EXPECT_EQ(ReadEventAddressee(sent[0]->GetData()), AI(kFirst).GetID());
    // 2 and 7 lie nearest the lost capital; 2 comes first in the list.
    EXPECT_EQ(AI(kFirst).capitalFallback, 2);

    // A client, which runs no computer player, makes the same choice from the host's copy.
    AI(kFirst).capitalFallback = kFirstCapital;
    std::unique_ptr<CVQEvent> received = sent[0]->CreateEvent(false);
    ASSERT_NE(received, nullptr);
    received->Process();
    EXPECT_EQ(AI(kFirst).capitalFallback, 2);

    // Holding its second capital, the country asks for nothing at the next update.
    g_scheduler.FlushOutgoing();
    king.UpdateFronts();
    RunImmediate();
    EXPECT_TRUE(renewals().empty());
}

}  // namespace

// The king: its request lists and their service, its pools and unit intake, its start-up order,
// its tick, its assessments, and how it and its peons go away.
#include "AIWorld.h"

#include "ai/AIMinisters.h"
#include "ai/AIPlan.h"
#include "core/Random.h"
#include "country/diplomacy/Diplomacy.h"
#include "world/Building.h"

#include <algorithm>

namespace {

using namespace ai_world;

// A military plan that holds units and keeps the money it is given, as a spending plan would.
class CKingTestPlan : public CAIUnitHolder<CAIMilitaryPlan> {
public:
    explicit CKingTestPlan(CAIKing* king) : CAIUnitHolder(king) {}
    int GetPlanType() const override { return kPlanLandAttack; }
    // The four money members work on the public field below, so a test can fill a holder
    // beforehand and read afterwards exactly what the king paid out or took back.
    float GetMoney() const override { return money; }
    void AddMoney(float amount) override { money += amount; }
    void SpendMoney(float amount) override { money -= amount; }
    float money = 0.0f;
};

// Fixture for tests of one country's king. MakePlan hangs test plans under him with a chosen
// priority, and Requesters shows the order in which he would serve a list.
class KingTest : public CAIWorldTest {
protected:
    // The areas the tests hand the provinces belong to the fixture.
    void TearDown() override {
        for (int id = 1; id < kProvinces; ++id) (*m_map)[id].area = nullptr;
        CAIWorldTest::TearDown();
    }
    // Makes a plan under the king and starts it. The plan is not deleted here: once it is among
    // the king's peons it goes away with the agent tree. The priority is set before Start, so the
    // plan is never running without it.
    CKingTestPlan& MakePlan(CAIKing& king, float priority) {
        auto* plan = new CKingTestPlan(&king);
        plan->SetOwner(&king);
        king.AddPeon(plan);
        plan->SetPriority(priority);
        plan->Start();
        return *plan;
    }
    // Lists the requesters from front to back. A cancelled request may still stand in the list
    // without its requester, so an entry can be null.
    static std::vector<const CAIPlan*> Requesters(const CAIKing& king, int kind) {
        std::vector<const CAIPlan*> order;
        for (const auto& request : king.GetRequests(kind)) order.push_back(request->requester);
        return order;
    }
};

// A port adds ten for each level of its naval base, whatever sea it opens onto.
TEST_F(KingTest, APortIsWorthItsNavalBaseLevel) {
    struct Case {
        const char* name;
        bool port;
        float navalBase;
        float value;
    };
    const Case cases[] = {
        {"no port", false, 0.0f, 0.0f},
        {"a harbour without a base", true, 0.0f, 0.0f},
        {"a base of level two", true, 2.0f, 20.0f},
    };
    // In order: once a port, always a port.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.port) m_map->SetPort(4, kSea);
        (*m_map)[4].AddBuilding(kBuildingTypeNavalBase, c.navalBase);
        EXPECT_FLOAT_EQ(CAIKing::ProvinceValue(&(*m_map)[4]), c.value);
    }
}

TEST_F(KingTest, RequestsKeepArrivalOrderAmongEqualPrioritiesAndAHigherOneGoesFirst) {
    CAIKing& king = StartKing(kFirst);
    CKingTestPlan& first = MakePlan(king, 1.0f);
    CKingTestPlan& second = MakePlan(king, 1.0f);
    CKingTestPlan& urgent = MakePlan(king, 2.0f);
    CKingTestPlan& gone = MakePlan(king, 0.5f);
    // The plans ask in an order that differs from the one expected: gone asks first but has only
    // 0.5 and ends last, urgent asks last but has 2.0 and goes to the front. First and second tie
    // at 1.0 and stay as they asked.
    for (CKingTestPlan* plan : {&gone, &first, &second, &urgent}) king.RequestMoney(plan, 5.0f);
    EXPECT_EQ(Requesters(king, kRequestMoney), (std::vector<const CAIPlan*>{&urgent, &first, &second, &gone}));
    // A request that lost its requester is passed over when the place is sought.
    king.CancelRequests(&gone);
    // At 0.7 this plan would go in front of the 0.5 of gone if the cancelled request still
    // counted. It has to end up at the back, behind the two plans of 1.0.
    CKingTestPlan& late = MakePlan(king, 0.7f);
    king.RequestMoney(&late, 1.0f);
    EXPECT_EQ(Requesters(king, kRequestMoney).back(), &late);
}

TEST_F(KingTest, ProcessingOfAKindIsPostedOnceAnHourAheadAndLocalOnly) {
    CAIKing& king = StartKing(kFirst);
    king.AddMoney(100.0f);
    CKingTestPlan& a = MakePlan(king, 1.0f);
    CKingTestPlan& b = MakePlan(king, 1.0f);
    king.RequestMoney(&a, 10.0f);
    king.RequestMoney(&b, 10.0f);
    // Two requests of one kind share a single processing event, because the first marks the kind
    // as pending. Each request posting its own would give two here.
    const auto posted = Queued(_CVQEVT_TICK_RESOURCE_, king.GetID());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0]->IsSend());
    CGameDate due = GetCurrentDate();
    due.AddHours(1);
    EXPECT_EQ(posted[0]->GetDate().GetTotalHours(), due.GetTotalHours());
    // The one event serves both requests: 100 in the pool less 10 and 10 leaves 80.
    AdvanceHours(1);
    EXPECT_FLOAT_EQ(a.money, 10.0f);
    EXPECT_FLOAT_EQ(b.money, 10.0f);
    EXPECT_FLOAT_EQ(king.GetMoney(), 80.0f);
    EXPECT_TRUE(king.GetRequests(kRequestMoney).empty()) << "served requests leave the list";
    EXPECT_FALSE(king.IsProcessingPending(kRequestMoney));
}

// Manpower and air requests are served too, so their pending flags clear and later asks post.
TEST_F(KingTest, ManpowerRequestsAreServedAndTheirPendingFlagClears) {
    CAIKing& king = StartKing(kFirst);
    // The country's manpower has to be set first, since the king's pool is capped by it and the 50
    // would otherwise be cut down.
    AI(kFirst).manpower = 500.0f;
    king.AddManpower(50.0f);
    CKingTestPlan& plan = MakePlan(king, 1.0f);
    king.RequestManpower(&plan, 20.0f);
    AdvanceHours(1);
    EXPECT_FLOAT_EQ(king.GetManpower(), 30.0f);
    EXPECT_FALSE(king.IsProcessingPending(kRequestManpower));
    // This second request shows that the flag really cleared. If it stayed set, nothing would be
    // posted and later requests would wait for ever.
    king.RequestManpower(&plan, 5.0f);
    EXPECT_EQ(Queued(_CVQEVT_TICK_RESOURCE_, king.GetID()).size(), 1u);
}

TEST_F(KingTest, MoneyComesFromThePoolThenFromHoldersWellBelowTheRequester) {
    struct Case {
        const char* name;
        float holderPriority, requesterPriority, takenFromHolder;
    };
    // The request is for 10 and the pool holds 4, so 6 are left to find. The priorities are 0.05
    // apart in the first case, and the asker gets only the 4; they are 0.2 apart in the second,
    // and the holder drops from 20 to 14.
    const Case cases[] = {
        {"holder within 0.1 of the requester keeps its money", 1.0f, 1.05f, 0.0f},
        {"holder further below gives", 1.0f, 1.2f, 6.0f},
    };
    for (const Case& c : cases) {
        CAIKing& king = StartKing(kFirst);
        king.AddMoney(4.0f);
        CKingTestPlan& holder = MakePlan(king, c.holderPriority);
        king.AddMoneyHolder(&holder);
        holder.money = 20.0f;
        CKingTestPlan& asking = MakePlan(king, c.requesterPriority);
        king.RequestMoney(&asking, 10.0f);
        AdvanceHours(1);
        EXPECT_FLOAT_EQ(asking.money, 4.0f + c.takenFromHolder) << c.name;
        EXPECT_FLOAT_EQ(holder.money, 20.0f - c.takenFromHolder) << c.name;
        EXPECT_FLOAT_EQ(king.GetMoney(), 0.0f) << c.name;
        // Each case needs a fresh king with an empty pool. StopAI detaches the old one,
        // RunImmediate runs the event that deletes him and his plans, and a new king is put in
        // place for the next StartKing.
        AI(kFirst).StopAI();
        RunImmediate();
        AI(kFirst).king = std::make_unique<CAIKing>(&AI(kFirst));
    }
}

TEST_F(KingTest, TheManpowerPoolNeverExceedsTheCountrysManpower) {
    CAIKing& king = StartKing(kFirst);
    AI(kFirst).manpower = 100.0f;
    king.AddManpower(150.0f);
    EXPECT_FLOAT_EQ(king.GetManpower(), 100.0f);
    // The country's rises reach an active king.
    AI(kFirst).manpower = 10.0f;
    // The pool is emptied first, so that the 5 found afterwards can only have come from the
    // country's own rise.
    king.SpendManpower(king.GetManpower());
    AI(kFirst).AddManpower(5.0f);
    EXPECT_FLOAT_EQ(king.GetManpower(), 5.0f);
}

TEST_F(KingTest, ArmySearchPrefersTheTargetsAreaAndSkipsPlansNotFarEnoughBelow) {
    // The link is entered on both areas, so that each counts as the other's neighbour.
    m_areas[0].AddNeighbourLink(&m_areas[1], 1);
    m_areas[1].AddNeighbourLink(&m_areas[0], 1);
    // Provinces 1 to 4 form the first area and the remaining land the second. The target, province
    // 4, thus shares its area with province 1 but not with province 5.
    for (int id = 1; id < kSea; ++id) (*m_map)[id].area = &m_areas[id <= 4 ? 0 : 1];
    CAIKing& king = StartKing(kFirst);
    // Province 1 is 300 away in the target's area; province 5 only 100 away, but next door.
    CVQUnit& far = AddUnit(kUnitLand, kFirst, 1, 0);
    CVQUnit& near = AddUnit(kUnitLand, kFirst, 5, 0);
    for (CVQUnit* unit : {&far, &near}) king.ReceiveArmy(unit);
    CKingTestPlan& plan = MakePlan(king, 3.0f);
    king.RequestArmy(&plan, 1.0f, &(*m_map)[4], 0);
    AdvanceHours(1);
    EXPECT_EQ(far.m_agent, &plan);
    EXPECT_EQ(near.m_agent, &king) << "the 0.4-division remainder was cleared by one unit";

    struct Case {
        const char* name;
        float holderPriority;
        bool taken;
    };
    // The asker has priority 3.0, so the holders stand 0.5 and 1.0 below it. Only the held unit is
    // checked, because the king still has the unit in province 5 and could hand that over as well.
    for (const Case& c : {Case{"half a step below", 2.5f, false}, Case{"a whole step below", 2.0f, true}}) {
        CKingTestPlan& holder = MakePlan(king, c.holderPriority);
        CVQUnit& held = AddUnit(kUnitLand, kFirst, 3, 0);
        holder.ReceiveArmy(&held);
        CKingTestPlan& asking = MakePlan(king, 3.0f);
        king.RequestArmy(&asking, 2.0f, &(*m_map)[3], 0);
        AdvanceHours(1);
        EXPECT_EQ(held.m_agent == &asking, c.taken) << c.name;
    }
}

TEST_F(KingTest, StartMakesTheMinistersInOrderAndHandsOutTheUnits) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    CVQUnit& transports = AddUnit(kUnitNaval, kFirst, 4, 30);
    CVQUnit& warships = AddUnit(kUnitNaval, kFirst, 4, 22);
    CVQUnit& empty = AddUnit(kUnitNaval, kFirst, 4, 22);
    // Without divisions the fleet has nothing left to command, although its type is the same as
    // that of the warships.
    empty.m_divisions.clear();
    CAIKing& king = StartKing(kFirst);
    std::vector<std::string> order;
    // Peons are listed in the order they were added, so this list is also the order in which Start
    // made them.
    for (auto* node = king.GetPeons().GetHeadNode(); node; node = node->next) order.push_back(node->value->TypeName());
    EXPECT_EQ(order, (std::vector<std::string>{"_CAI_PLAN_TRANSPORT_", "Admiral", "Researcher", "AirMarshal",
                                               "ForeignMinister", "ArmamentMinister", "TraderMinister",
                                               "_CAI_PLAN_DEFEND_"}));
    EXPECT_EQ(army.m_agent, &king);
    // The two fleets differ only in their division type, 30 against 22, and that alone decides
    // which of the two agents receives them.
    EXPECT_EQ(transports.m_agent, king.GetTransportMinister());
    EXPECT_EQ(warships.m_agent, king.GetAdmiral());
    EXPECT_EQ(empty.m_agent, nullptr) << "an empty fleet is disbanded, not held";
    bool disbandPosted = false;
    // The disbanding is only requested at start-up, so the test looks for the queued event and not
    // for a vanished unit.
    g_scheduler.ForEach([&](CVQEvent* event) {
        disbandPosted |= event->GetType() == _CVQEVT_REQUEST_DISBAND_UNIT_;
    });
    EXPECT_TRUE(disbandPosted);
    // The first tick comes an hour later.
    const auto ticks = Queued(_CVQEVT_AI_TICK_, king.GetID());
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0]->GetDate().GetTotalHours(), GetCurrentDate().GetTotalHours() + 1);
}

TEST_F(KingTest, TheNextTickComesAfterADayAtWarAndOneToSevenDaysAtPeace) {
    CAIKing& king = StartKing(kFirst);
    // The rebels are at war with every country while they take part: that is nobody's war.
    CVQCountry rebels;
    rebels.SetID(CVQID(kIdTypeCountry, kRebelCountry));
    g_countries[kRebelCountry] = &rebels;
    // Both sides are flagged as at war, as in a real war. If the king counted this one, the peace
    // case would draw one day every time and fail the check on the longest wait.
    AI(kFirst).GetRelation(kRebelCountry).war = 1;
    rebels.GetRelation(kFirst).war = 1;
    struct Case {
        const char* name;
        bool war;
        int fewest, most;
    };
    for (const Case& c : {Case{"at war", true, 1, 1}, Case{"at peace", false, 1, 7}}) {
        AI(kFirst).GetRelation(kSecond).war = c.war;
        AI(kSecond).GetRelation(kFirst).war = c.war;
        int longest = 0;
        for (int round = 0; round < 20; ++round) {
            // Clears the tick left by start-up or by the previous round, so that exactly the one
            // posted by this NotifyTick is found.
            g_scheduler.RemoveAll();
            king.NotifyTick(0);
            const auto ticks = Queued(_CVQEVT_AI_TICK_, king.GetID());
            ASSERT_EQ(ticks.size(), 1u) << c.name;
            const int days = (ticks[0]->GetDate().GetTotalHours() - GetCurrentDate().GetTotalHours()) / 24;
            EXPECT_GE(days, c.fewest) << c.name;
            EXPECT_LE(days, c.most) << c.name;
            longest = std::max(longest, days);
        }
        // The bounds alone would also pass if peace always gave one day. At least one of the
        // twenty draws must therefore be longer in peace, and none may be at war.
        EXPECT_EQ(longest > 1, c.most > 1) << c.name << ": twenty ticks drew only " << longest << " days";
    }
    // The rebels are a local object, so the global table must let go of them before the test
    // returns.
    g_countries[kRebelCountry] = nullptr;
}

TEST_F(KingTest, MilitaryControlIsForeignOnlyUnderIdZeroOrAHumanPlayer) {
    struct Case {
        const char* name;
        int controller;
        int expectedIndex;
        bool foreign;
        int laterController = -1;  // a second country given control
    };
    // An index of kCountryCount, one past the last id, means that nobody has control. In the case
    // with two controllers the search stops at the lower id, so the human player behind it does
    // not make the control foreign.
    const Case cases[] = {
        {"nobody", -1, kCountryCount, false},
        {"a computer-run country", kSecond, kSecond, false},
        {"a human player", kHuman, kHuman, true},
        {"id 0", 0, 0, true},
        {"of two, the lower id", kSecond, kSecond, false, kHuman},
        {"the last id of the table", kCountryCount - 1, kCountryCount - 1, false},
    };
    g_humanPlayerFlags[kHuman] = 1;
    for (const Case& c : cases) {
        // Control given in one case would carry over into the next, and a lower id left set would
        // hide the one being tested.
        std::fill(std::begin(AI(kFirst).control), std::end(AI(kFirst).control), false);
        if (c.controller >= 0) AI(kFirst).control[c.controller] = true;
        if (c.laterController >= 0) AI(kFirst).control[c.laterController] = true;
        const auto [index, foreign] = AI(kFirst).GetMilitaryController();
        EXPECT_EQ(index, c.expectedIndex) << c.name;
        EXPECT_EQ(foreign, c.foreign) << c.name;
    }
    // The flags are global and outlive the fixture's countries, so the human player is taken out
    // again.
    g_humanPlayerFlags[kHuman] = 0;
}

TEST_F(KingTest, WarPreparationAgainstARecentlyGuaranteedCountryIsDropped) {
    CAIKing& king = StartKing(kFirst);
    struct Case {
        int monthsAgo;
        bool kept;
    };
    // The limit is tested from both sides: a guarantee 59 months old still forbids the
    // preparation, one of 60 months no longer does.
    for (const Case& c : {Case{59, false}, Case{60, true}}) {
        CGameDate guaranteed = GetCurrentDate();
        // A month counts as 30 days of 24 hours here, so 60 months are 43200 hours.
        guaranteed.SetFromHours(GetCurrentDate().GetTotalHours() - static_cast<int64_t>(c.monthsAgo) * 30 * 24);
        AI(kFirst).GetRelation(kSecond).guaranteed = guaranteed;
        // Set anew in each round, because the tick of the round before may have dropped it.
        king.SetWarPreparation(kSecond, 5.0f);
        king.NotifyTick(0);
        EXPECT_EQ(king.IsWarPreparationTarget(kSecond), c.kept) << c.monthsAgo << " months";
    }
}

TEST_F(KingTest, DefenceNeedOfOneOrTwoBecomesThree) {
    for (int id = 1; id < kSea; ++id) (*m_map)[id].area = &m_areas[id <= 4 ? 0 : 1];
    AI(kFirst).GetRelation(kSecond).war = 1;
    AI(kSecond).GetRelation(kFirst).war = 1;
    CAIKing& king = StartKing(kFirst);
    struct Case {
        const char* name;
        int province;      // where the enemy army stands; 0 for none
        float strength;    // of each of its two divisions
        int need;
    };
    // The raise to three needs a threat: with no enemy army about, the need stays at 1. A need
    // already above two, such as the 8 of the last case, is left as it is.
    const Case cases[] = {
        {"no threat", 0, 0.0f, 1},
        {"a weak army next door: 1 becomes 3", 3, 25.0f, 3},
        {"a full army in the province itself", 2, 100.0f, 8},
    };
    for (const Case& c : cases) {
        CVQUnit* enemy = nullptr;
        if (c.province) {
            enemy = &AddUnit(kUnitLand, kSecond, c.province, 0);
            for (auto& division : enemy->m_divisions) division->m_strength = c.strength;
        }
        EXPECT_EQ(king.EstimateDefenceNeed(&(*m_map)[2]), c.need) << c.name;
        // Moved off the map's provinces, so that this army does not add to the threat of the next
        // case.
        if (enemy) enemy->SetLocation(0);
    }
}

TEST_F(KingTest, ACancelledPeonIsForgottenAndDeleted) {
    CAIKing& king = StartKing(kFirst);
    CAIResearcher* researcher = king.GetResearcher();
    ASSERT_NE(researcher, nullptr);
    // Cancelling works in two steps. The king forgets the peon at once, in his own pointer as well
    // as in the list, but the object lives until its queued kill event runs.
    researcher->Cancel();
    EXPECT_EQ(king.GetResearcher(), nullptr);
    EXPECT_FALSE(king.GetPeons().Contains(researcher));
    RunImmediate();
    EXPECT_FALSE(CAIAgent::IsLiveAgent(researcher));
}

TEST_F(KingTest, ReleasingTheAIKillsTheKingAndFreesTheUnits) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    CAIKing* king = &StartKing(kFirst);
    CKingTestPlan& plan = MakePlan(*king, 1.0f);
    // Leaves a request and its processing event outstanding, so that the king is released with
    // work still queued for him.
    king->RequestArmy(&plan, 3.0f, &(*m_map)[1], 0);
    AI(kFirst).StopAI();
    EXPECT_FALSE(AI(kFirst).HasKing());
    // The units are let go inside StopAI itself, before the king is deleted, so none is left
    // pointing at a dead agent.
    EXPECT_EQ(army.m_agent, nullptr);
    EXPECT_TRUE(CAIAgent::IsLiveAgent(king)) << "it goes when its kill event runs";
    RunImmediate();
    EXPECT_FALSE(CAIAgent::IsLiveAgent(king));
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&plan));
    AdvanceHours(48);  // its queued ticks and request processing find nobody
}

TEST_F(KingTest, ShutdownDeletesTheWholeTreeWithTicksQueued) {
    CAIKing* king = &StartKing(kFirst);
    CKingTestPlan& plan = MakePlan(*king, 1.0f);
    // Built for the king but owned by the other plan, this one sits a level deeper, so shutdown
    // has to work down the tree and not just through the king's own peons.
    CKingTestPlan* sub = new CKingTestPlan(king);
    sub->SetOwner(&plan);
    plan.AddPeon(sub);
    sub->Start();
    // Two days ahead, this tick is still queued at the shutdown after three hours. It falls due
    // during the final 72 hours and must then find no agent to call.
    sub->ScheduleTickInDays(2, 0);
    king->RequestMoney(&plan, 1.0f);
    AdvanceHours(3);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    // A watched unit keeps a reference to its watcher, which shutdown has to remove as well as the
    // unit's own agent.
    ASSERT_TRUE(plan.WatchUnit(&army));
    // Unlike StopAI, this deletes the agents before it returns, so the checks below follow without
    // running any events.
    EXPECT_EQ(AI(kFirst).ShutdownAI(), 0);
    EXPECT_FALSE(AI(kFirst).HasKing());
    EXPECT_FALSE(CAIAgent::IsLiveAgent(sub));
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&plan));
    EXPECT_FALSE(CAIAgent::IsLiveAgent(king));
    EXPECT_TRUE(army.m_watchers.IsEmpty());
    EXPECT_EQ(army.m_agent, nullptr);
    AdvanceHours(72);
}

TEST_F(KingTest, AYearOfTicksKeepsTheAgentCountBounded) {
    CAIKing& king = StartKing(kFirst);
    // One army each in provinces 1 and 4, so that the king has units to deal with during the year.
    for (int id = 1; id <= 4; id += 3) king.ReceiveArmy(&AddUnit(kUnitLand, kFirst, id, 0));
    const int peons = king.GetPeons().GetCount();
    AdvanceHours(24 * 365);
    EXPECT_EQ(king.GetPeons().GetCount(), peons);
    // Each tick posts the next one. If an agent posted more than it used up, the queue would grow
    // over the year far past this bound.
    EXPECT_LT(g_scheduler.GetQueuedCount(), 20);
}

}  // namespace

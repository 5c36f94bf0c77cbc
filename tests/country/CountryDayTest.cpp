// The country's day, hour, tick and research steps on a line of four provinces: the division
// pool's placement, the items' estimates, the capital choice and the completion of research.
#include "CountryTestSupport.h"
#include "NetworkStack.h"

#include "core/GameClock.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "world/AreaGraph.h"
#include "world/Building.h"

namespace {

// Country numbers, not province numbers: province 4 belongs to country 5, so the two kinds of 4 in
// these tests must be kept apart.
constexpr int kDayHome = 4;
constexpr int kDayOther = 5;

// The home country holds 1 to 3 and its capital 1; the other country holds 4.
class CountryDayTest : public ::testing::Test {
protected:
    // Rules, identity generator and clock come before the first country or division, and the areas
    // are built last, when the links and holders are known. The loop links 1 to 2, 2 to 3 and 3 to
    // 4, so province 3 is the home country's border with the other one. Province 6 gets neither a
    // link nor a holder here, which is why the cases use it as the target nobody can use.
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(7, 2, 1, 1939));
        m_world.MakeProvinces(6);
        for (int id = 1; id < 4; ++id) m_world.Map().Link(id, id + 1);
        home = &m_world.AddCountry(kDayHome);
        other = &m_world.AddCountry(kDayOther);
        home->capital = home->capitalFallback = 1;
        other->capital = 4;
        for (int id = 1; id <= 4; ++id) {
            CVQCountry* holder = id <= 3 ? home : other;
            CProvince& p = m_world.Province(id);
            UpdateAreasOnControllerChange(&p, holder, nullptr);
            p.AssignOwner(holder);
            p.AssignController(holder);
            // Who holds a province is kept twice, in the province and in the country's own lists,
            // so both sides are filled together.
            holder->ownedprovinces.push_back(id);
            holder->controlledprovinces.push_back(id);
        }
        BuildSeaAndLakeAreas();
        RebuildAreas();
    }
    // The human flag, the areas and the clock are global and outlive the fixture, so whatever a
    // test left in them would reach the next one. The home country's developments and divisions
    // are dropped first, while the areas and the clock still stand.
    void TearDown() override {
        home->GetDevelopments().clear();
        home->GetDivisions().clear();
        g_humanPlayerFlags[kDayHome] = 0;
        DestroyAllAreas();
        CGameClock::Stop();
    }

    // A pool division sent toward `target`, arrived yesterday, standing at `location`.
    CDivision& PoolDivision(int target, int location, const char* unitName) {
        auto division = MakeDivision(0, "1st Infantry");
        division->AssignNewID();
        division->m_owner = home;
        division->m_country = kDayHome;
        division->m_redeployTarget = target;
        division->m_location = location;
        division->m_redeployName = unitName;
        division->m_date = GetCurrentDate();
        // A date in the past marks the division as arrived. A test that wants it still on its way
        // overwrites the date afterwards.
        division->m_date.AddHours(-24);
        home->GetDivisions().push_back(std::move(division));
        // The list holds pointers, so this reference stays good when more divisions are added. It
        // ends with the division itself, so a test that may see the division deleted must keep its
        // identity instead.
        return *home->GetDivisions().back();
    }

    CCountryWorld m_world;
    CVQCountry* home = nullptr;
    CVQCountry* other = nullptr;
};

TEST_F(CountryDayTest, PoolDivisionsJoinAUnitWhereTheyMayGoOrLeaveThePool) {
    struct Case {
        const char* what;
        int target, location;
        int joinsAt;  // 0: the division is deleted
        bool noCapital;
    };
    // Target 4 is foreign but linked to 3, which home controls, so the division joins there.
    // Target 6 has no neighbours, so the capital, 1, takes it. In the last case the capital is
    // foreign too and nothing is left.
    const Case cases[] = {
        {"its own target", 2, 2, 2, false},
        {"a foreign target's usable neighbour", 4, 4, 3, false},
        {"the capital when nothing else is usable", 6, 6, 1, false},
        {"deleted with no usable place and no capital", 6, 6, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This case takes the home country's last usable places away and nothing restores them, so
        // it has to stay at the end of the table.
        if (c.noCapital) {
            home->capital = home->capitalFallback = 4;
            for (int id : {1, 2, 3}) m_world.Province(id).AssignController(other);
        }
        CDivision& division = PoolDivision(c.target, c.location, "Home Army");
        // The identity is copied before the pool is deployed, since the last case deletes the
        // division and leaves the reference dangling. The continue below keeps that case away from
        // the final check, which reads the division again.
        const CVQID id = division.GetID();
        home->DeployDivisionPool();
        g_scheduler.RunAllDue();
        const bool pooled = std::any_of(home->GetDivisions().begin(), home->GetDivisions().end(),
                                        [&](const auto& held) { return held->GetID() == id; });
        EXPECT_FALSE(pooled);
        if (c.joinsAt == 0) {
            EXPECT_EQ(LookupDynamicObject(id), nullptr) << "deleted";
            continue;
        }
        CVQUnit* joined = nullptr;
        // The world is shared by the cases, and units from earlier ones stay on the map. The
        // search still finds the right unit because the cases join at different provinces: 2, then
        // 3, then 1.
        for (auto* node = m_world.Province(c.joinsAt).GetUnitList().GetHeadNode(); node; node = node->next)
            if (node->value && !node->value->m_divisions.empty()) joined = node->value;
        ASSERT_NE(joined, nullptr);
        EXPECT_STREQ(joined->GetName(), "Home Army");
        EXPECT_EQ(joined->m_divisions.back()->GetID(), id);
        EXPECT_EQ(division.m_redeployTarget, 0);
    }
}

// Where the pool's divisions go is the host's decision, queued as such (on a network host it
// waits behind the hour's work): nothing joins before the scheduler's turn, and two divisions
// bound for one army name still make one army.
TEST_F(CountryDayTest, PoolDivisionsWaitInTheQueueAndTwoOfOneNameJoinOneArmy) {
    CDivision& first = PoolDivision(2, 2, "Home Army");
    CDivision& second = PoolDivision(2, 2, "Home Army");
    // Empties the queue of whatever building the world and the divisions put there, so that the
    // run below carries out the deployment's events alone.
    g_scheduler.RemoveAll();
    home->DeployDivisionPool();
    EXPECT_EQ(first.m_unit, nullptr);
    EXPECT_EQ(home->GetDivisions().size(), 2u);
    EXPECT_EQ(m_world.Province(2).GetUnitList().GetCount(), 0);
    g_scheduler.RunAllDue();
    ASSERT_NE(first.m_unit, nullptr);
    EXPECT_EQ(second.m_unit, first.m_unit);
    EXPECT_EQ(first.m_unit->m_divisions.size(), 2u);
    EXPECT_EQ(m_world.Province(2).GetUnitList().GetCount(), 1);
    EXPECT_TRUE(home->GetDivisions().empty());
}

// A division that served under another country's control hands its unit to that control, and
// every machine hears of it: the host decides the pool.
TEST_F(CountryDayTest, APoolDivisionUnderForeignControlPassesItToItsUnitOnEveryMachine) {
    const SNetworkStack host(ENetworkSeat::kHost, 2);
    CDivision& division = PoolDivision(2, 2, "Lent Army");
    // Owner and controlling country now differ: the division still belongs to country 4 and sits
    // in its pool, while country 5 controls it. The new unit must take the 5.
    division.m_country = kDayOther;
    g_scheduler.RemoveAll();
    home->DeployDivisionPool();
    g_scheduler.RunAllDue();
    std::vector<uint16_t> sent;
    // The types are copied out before the scheduler is cleared, so the order check further down
    // works on the test's own list.
    for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
        sent.push_back(node->value->GetType());
    g_scheduler.RemoveAll();
    ASSERT_NE(division.m_unit, nullptr);
    EXPECT_EQ(division.m_unit->m_controller, kDayOther);
    const auto control = std::find(sent.begin(), sent.end(), _CVQEVT_SET_ORIGINAL_OWNER_);
    ASSERT_NE(control, sent.end());
    EXPECT_LT(control - sent.begin(), std::find(sent.begin(), sent.end(), _CVQEVT_ADD_DIVISION_) - sent.begin())
        << "the control goes ahead of the division" << ::testing::PrintToString(sent);
}

// A client never deploys the pool (the host does, and sends it), but a division with no place left
// is dropped on every machine at its day, as on the host.
TEST_F(CountryDayTest, AClientsDayDropsThePoolDivisionWithNoPlaceLeft) {
    struct Case {
        const char* what;
        int target;
        bool noPlace;
    };
    const Case cases[] = {{"a place: waits for the host", 2, false}, {"no place: dropped", 6, true}};
    // The second case hands the home provinces over for good, so it must come last. The first
    // case's division is still in the pool by then, which is why the check looks for an identity
    // and not at the pool's size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.noPlace) {
            home->capital = home->capitalFallback = 4;
            for (int id : {1, 2, 3}) m_world.Province(id).AssignController(other);
        }
        const CVQID id = PoolDivision(c.target, c.target, "Home Army").GetID();
        const SNetworkStack client(ENetworkSeat::kClient, 2);
        g_scheduler.RemoveAll();
        // The day goes straight to the country and the queue is cleared unrun, so the drop has to
        // happen inside the handler itself rather than through a queued event.
        CVQRecordEvent day(_CVQEVT_TIMER_DAY_, home->GetID());
        home->HandleEvent(&day);
        g_scheduler.RemoveAll();
        const bool pooled = std::any_of(home->GetDivisions().begin(), home->GetDivisions().end(),
                                        [&](const auto& held) { return held->GetID() == id; });
        EXPECT_EQ(pooled, !c.noPlace);
    }
}

// The division's redeployment ends where it joins its unit, on the machine that hears of it too.
TEST_F(CountryDayTest, APoolDivisionJoiningAUnitLeavesItsRedeploymentBehind) {
    CDivision& division = PoolDivision(2, 2, "Home Army");
    division.m_redeployLeader = CVQID(kIdTypeLeader, 77);
    // The identity is drawn first and handed to the creation, which gives the test a key to find
    // the army by. No scheduler run stands between the posts and the checks, so both must have
    // taken effect when they return.
    const CVQID army = home->DrawIdentity();
    home->PostCreateArmy(2, army, CVQID(), "Home Army");
    CVQUnit* unit = CVQUnit::Find(army);
    ASSERT_NE(unit, nullptr);
    home->PostAddDivisionToUnit(unit, &division);
    ASSERT_EQ(division.m_unit, unit);
    EXPECT_EQ(division.m_redeployTarget, 0);
    EXPECT_TRUE(division.m_redeployLeader.IsNull());
    EXPECT_TRUE(division.m_redeployName.empty());
}

TEST_F(CountryDayTest, ADivisionOnItsWayWaitsWhileItsTargetIsUsable) {
    CDivision& division = PoolDivision(2, 2, "Home Army");
    division.m_date = GetCurrentDate();
    // Two days ahead replaces the helper's yesterday, so the division has not arrived, and its
    // target 2 is in home hands.
    division.m_date.AddHours(48);
    home->DeployDivisionPool();
    EXPECT_EQ(home->GetDivisions().size(), 1u);
    EXPECT_EQ(division.m_redeployTarget, 2);
}

TEST_F(CountryDayTest, ItemEstimatesFollowTheRulesByOwner) {
    g_buildingBuildTime[kBuildingTypeInfrastructure] = 100;
    g_buildingCost[kBuildingTypeInfrastructure] = 2.0f;
    // The country is asked for its own figure instead of assuming the 100 set above, and the cases
    // count in multiples of it. It must be above zero, or the doubled time in marsh could not be
    // told from the plain one.
    const int plain = home->GetBuildingBuildTime(kBuildingTypeInfrastructure, 1);
    ASSERT_GT(plain, 0);
    struct Case {
        const char* what;
        int human;      // g_humanPlayerFlags
        int terrain;
        int daysBefore;
        int daysAfter;  // in units of the plain days; -1 keeps daysBefore
        float costBefore, costAfter;
    };
    // Going by the cases, a human's item takes the new figures in both directions, while a
    // computer's takes them only when they are lower: 9999 days and 9.0 drop to the plain time and
    // 2.0, but 1 day and 1.0 stay. Flags 1 and 2 both count as human. Terrain 4 doubles the time
    // and leaves the cost at 2.0.
    const Case cases[] = {
        {"a human's estimate follows up", 1, 0, 1, 1, 1.0f, 2.0f},
        {"a human's estimate follows down", 2, 0, 9999, 1, 9.0f, 2.0f},
        {"twice as long in marsh", 1, 4, 1, 2, 2.0f, 2.0f},
        {"no longer on water", 1, 8, 1, 1, 2.0f, 2.0f},
        {"a computer keeps a lower estimate", 0, 0, 1, -1, 1.0f, 1.0f},
        {"a computer takes a lower one", 0, 0, 9999, 1, 9.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_humanPlayerFlags[kDayHome] = c.human;
        m_world.Province(2).terrain = c.terrain;
        CProvinceDevelopment item;
        item.type = kBuildingTypeInfrastructure;
        item.location = 2;
        item.owner = home;
        item.days_for_first = c.daysBefore;
        item.cost = c.costBefore;
        home->UpdateItemEstimates(item);
        EXPECT_EQ(item.days_for_first, c.daysAfter < 0 ? c.daysBefore : c.daysAfter * plain);
        EXPECT_FLOAT_EQ(item.cost, c.costAfter);
    }
}

TEST_F(CountryDayTest, TheHourChoosesTheOwnedProvinceWithTheBestCapitalScore) {
    struct Case {
        const char* what;
        float industry2, industry3;
        int capital;
    };
    // The figures are the levels meant to stand in each case, not additions: summed over the first
    // two cases, provinces 2 and 3 would hold 3 and 5 and would no longer be equal. With no
    // industry in either, even a capital in foreign hands is kept.
    const Case cases[] = {
        {"the higher score", 1.0f, 3.0f, 3},
        {"the first of equal scores", 2.0f, 2.0f, 2},
        {"no positive score keeps the old capital", 0.0f, 0.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home->capital = home->capitalFallback = 4;  // lost to the other country
        m_world.Province(2).AddBuilding(kBuildingTypeIndustry, c.industry2);
        m_world.Province(3).AddBuilding(kBuildingTypeIndustry, c.industry3);
        CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, home->GetID());
        home->HandleEvent(&hour);
        EXPECT_EQ(home->capital, c.capital);
    }
}

// The capital, the self-annexation and the war and peace dates change the game every machine
// shares: a frame's tick, which each machine runs as often as it can, leaves them; the hour makes
// them.
TEST_F(CountryDayTest, ACountryLeftWithoutProvincesIsAnnexedAtItsHourNotAtAFramesTick) {
    constexpr int kDayLost = 7;
    CVQCountry& lost = m_world.AddCountry(kDayLost);
    lost.money = 50.0f;
    home->capital = home->capitalFallback = 4;  // lost to the other country
    home->lastpeace = CGameDate();
    // Gives province 2 the best score, so a capital chosen too early, at the tick, would show as 2
    // instead of 4.
    m_world.Province(2).AddBuilding(kBuildingTypeIndustry, 3.0f);
    CVQRecordEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    lost.HandleEvent(&tick);
    home->HandleEvent(&tick);
    EXPECT_EQ(GetCountry(kDayLost), &lost) << "the tick annexes nobody";
    EXPECT_EQ(home->capital, 4) << "nor chooses a capital";
    EXPECT_EQ(home->lastpeace.GetTotalHours(), CGameDate().GetTotalHours()) << "nor dates the peace";

    CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, lost.GetID());
    lost.HandleEvent(&hour);
    EXPECT_EQ(GetCountry(kDayLost), nullptr) << "the country is gone";
    // The object is read after the country table has stopped returning it, so the test relies on
    // annexation leaving the object itself alive.
    EXPECT_TRUE(lost.annexed);
    CVQRecordEvent homeHour(_CVQEVT_TIMER_HOUR_, home->GetID());
    home->HandleEvent(&homeHour);
    EXPECT_EQ(GetCountry(kDayHome), home) << "a country with provinces stays";
    EXPECT_EQ(home->capital, 2);
    EXPECT_EQ(home->lastpeace.GetTotalHours(), GetCurrentDate().GetTotalHours());
}

TEST_F(CountryDayTest, AProjectIsCompleteWhenEveryComponentReachesItsNeed) {
    CTechnologyApp technology;
    auto single = std::make_unique<CTechnologyComponent>();
    auto doubled = std::make_unique<CTechnologyComponent>();
    doubled->doubleTime = true;
    technology.AddComponent(std::move(single));
    technology.AddComponent(std::move(doubled));
    struct Case {
        float first, second;
        bool complete;
    };
    // The plain component needs 100 and the doubled one 200, so 199.9 on the second is not enough.
    // The last case shows that a surplus does not carry over: 250 on the second cannot make up for
    // 99.9 on the first.
    const Case cases[] = {
        {100.0f, 200.0f, true},
        {100.0f, 199.9f, false},
        {99.9f, 250.0f, false},
    };
    for (const Case& c : cases) {
        CTechnologyProject project;
        project.application = &technology;
        project.progress[0] = c.first;
        project.progress[1] = c.second;
        EXPECT_EQ(CVQCountry::IsProjectComplete(project), c.complete) << c.first << " " << c.second;
    }
    CTechnologyProject none;
    EXPECT_FALSE(CVQCountry::IsProjectComplete(none)) << "no technology, never complete";
}

}  // namespace

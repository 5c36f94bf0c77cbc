/*
 * Checks how a country reacts to events that pass leaders and carried units between units, put
 * leaders in service, delete units, raise revolt risk, hand over technology or raise an army
 * aboard a fleet. A test builds units and leaders in a small world, names them by identity in a
 * record event and passes that event straight to the country's handler. It then reads both ends of
 * the links, such as the unit's leader and the leader's unit, because a handler has to keep the
 * two in step. Clock, scheduler, leader store and action costs are globals, so the fixture sets
 * them up before a test and empties them afterwards. Deletion takes two steps: the handler marks
 * the unit and queues a kill event, and the unit goes when the scheduler runs it.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/ModifierDescriptions.h"
#include "rules/TechnologyApp.h"

namespace {

constexpr int kUlOwner = 4;
constexpr int kUlOther = 5;

// The handlers run on owner; other serves as the foreign country whose units, leaders or money
// must be told apart from owner's.
class UnitLifecycleHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        // The clock has to be started first, since the next line already goes through g_gameClock.
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // The year counts: the activation test expects a leader's start year to be brought forward
        // from 1945 to 1941, and a start year of 2000 has to lie in the future.
        g_gameClock->SetDate(CGameDate(6, 10, 3, 1941));
        m_world.MakeProvinces(6);
        owner = &m_world.AddCountry(kUlOwner);
        other = &m_world.AddCountry(kUlOther);
        // Emptied after the countries are added, so that the kill events counted later come from
        // the test itself.
        g_scheduler.RemoveAll();
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        // g_leaders owns the leaders, so this destroys them; m_world is a member and lives on
        // until the fixture itself is destroyed.
        g_leaders.clear();
        g_diplomaticActionCosts.clear();
        CGameClock::Stop();
    }

    // The country takes the unit over and the helper returns the pointer it hands back. The
    // identity must be assigned before the unit is put in an event, because events name units by
    // identity and not by pointer.
    CVQUnit* Make(CVQCountry& country, int kind, int province = 2) {
        CVQUnit* unit = country.AdoptUnit(MakeUnit(kind, country.GetIndex()));
        unit->AssignNewID();
        unit->SetLocation(province);
        return unit;
    }
    // The leader is owned by g_leaders, and the returned pointer stays good as that store grows
    // because only the owning pointers move. The leader is put in none of the country's lists; a
    // test that needs him in leadertable adds him there.
    CVQLeader* MakeLeader(int id, int rank, int skill, int country = kUlOwner) {
        auto leader = std::make_unique<CVQLeader>();
        leader->SetID(CVQID(kIdTypeLeader, id));
        leader->m_rank = rank;
        leader->m_skill = skill;
        leader->m_countryId = country;
        leader->m_country = GetCountry(country);
        g_leaders.push_back(std::move(leader));
        return g_leaders.back().get();
    }
    // Writes both ends of the link directly, without the handlers under test, so that a test
    // starts from a consistent pair.
    static void Assign(CVQUnit& unit, CVQLeader& leader) {
        unit.m_leader = &leader;
        leader.m_unit = &unit;
    }
    // The meaning of the pair depends on the event: giving unit then receiving unit for a
    // transfer, unit then leader for an activation. A one-leader transfer also needs the leader's
    // identity, which the caller adds at 42.
    std::unique_ptr<CVQRecordEvent> Pair(uint16_t type, const CVQID& first, const CVQID& second) {
        auto event = std::make_unique<CVQRecordEvent>(type, owner->GetID());
        event->SetID(26, first).SetID(34, second);
        return event;
    }

    CCountryWorld m_world;
    CVQCountry* owner = nullptr;
    CVQCountry* other = nullptr;
};

// Rank decides first, a lower number being higher, and skill counts only between equal ranks. So
// rank 1 with skill 0 displaces rank 2 with skill 9, while rank 2 with skill 4 against the same
// figures stays where it is.
TEST_F(UnitLifecycleHandlersTest, AllLeadersMoveOnlyWhenTheyOutrankTheCommander) {
    struct Case {
        const char* name;
        int rank, skill;           // the giving unit's leader
        bool targetHasLeader;      // else its default leader commands
        int targetRank, targetSkill;
        bool moves;
    };
    const Case cases[] = {
        {"same rank and skill", 2, 4, true, 2, 4, false},
        {"same rank, more skill", 2, 5, true, 2, 4, true},
        {"higher rank, less skill", 1, 0, true, 2, 9, true},
        {"lower rank", 3, 9, true, 2, 0, false},
        {"default leader compared: outranked", 3, 0, false, 4, 9, true},
        {"default leader compared: not outranked", 3, 0, false, 3, 0, false},
    };
    // Grows through the whole table, because leaders of earlier cases stay in g_leaders until
    // TearDown and identities must not repeat.
    int nextLeader = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* from = Make(*owner, kUnitLand);
        CVQUnit* to = Make(*owner, kUnitLand);
        CVQLeader* moving = MakeLeader(++nextLeader, c.rank, c.skill);
        Assign(*from, *moving);
        CVQLeader* sitting = nullptr;
        // Filled in for each case, but it decides the outcome only where no leader is assigned.
        // With rank 3 against a default leader of rank 4 the leader moves; against 3 and equal
        // skill he does not.
        to->GetDefaultLeader().m_rank = c.targetRank;
        to->GetDefaultLeader().m_skill = c.targetSkill;
        if (c.targetHasLeader) {
            sitting = MakeLeader(++nextLeader, c.targetRank, c.targetSkill);
            Assign(*to, *sitting);
        }
        // Taken afresh in each case, since displaced leaders stay listed: the second and third
        // cases each add one, so the fourth starts from 2.
        const int listed = owner->dormant_leaders.GetCount();
        EXPECT_EQ(owner->OnTransferAllLeaders(Pair(_CVQEVT_TRANSFER_ALL_LEADERS_, from->GetID(), to->GetID()).get()),
                  kEventConsumed);
        // In the default-leader cases sitting is null, so a refused transfer must leave m_leader
        // null: the default leader is never stored there.
        EXPECT_EQ(to->m_leader, c.moves ? moving : sitting);
        EXPECT_EQ(from->m_leader, c.moves ? nullptr : moving);
        EXPECT_EQ(moving->m_unit, c.moves ? to : from);
        if (c.moves) {
            // The unit that gave its leader away gets the present hour as arrival date, with no
            // waiting days added.
            EXPECT_EQ(from->m_leaderArrival.GetTotalHours(), GetCurrentDate().GetTotalHours());
        }
        // A displaced assigned leader goes back to the list; a default leader is never listed.
        const bool displaced = c.moves && sitting;
        EXPECT_EQ(owner->dormant_leaders.GetCount(), listed + (displaced ? 1 : 0));
        if (displaced) {
            EXPECT_EQ(sitting->m_unit, nullptr);
        }
    }
}

// The foreign leader goes first on purpose. His refused transfer leaves the receiving unit without
// a leader, so the second pass starts from the same state, and Assign simply replaces him on the
// giving unit.
TEST_F(UnitLifecycleHandlersTest, OneLeaderTransferTakesOnlyThisCountrysLeader) {
    CVQUnit* from = Make(*owner, kUnitLand);
    CVQUnit* to = Make(*owner, kUnitLand);
    for (const int country : {kUlOther, kUlOwner}) {
        SCOPED_TRACE(country);
        CVQLeader* leader = MakeLeader(200 + country, 1, 1, country);
        Assign(*from, *leader);
        auto event = Pair(_CVQEVT_TRANSFER_ONE_LEADER_, from->GetID(), to->GetID());
        event->SetID(42, leader->GetID());
        owner->OnTransferOneLeader(event.get());
        const bool moved = country == kUlOwner;
        EXPECT_EQ(to->m_leader, moved ? leader : nullptr);
        EXPECT_EQ(from->m_leader, moved ? nullptr : leader);
    }
}

// A leader commands one unit and a unit one leader: a leader replaced by a transfer, or returned
// to the pool, lets its unit go, so it neither reads that unit once deleted nor stays busy.
TEST_F(UnitLifecycleHandlersTest, ReplacedOrPooledLeaderLetsItsUnitGo) {
    StoreTexts({{"CANCOMMAND", "%d"}, {"CANCOMMANDN", "%d"}, {"CANCOMMANDA", "%d"}});
    for (const bool pooled : {false, true}) {
        SCOPED_TRACE(pooled);
        CVQUnit* from = Make(*owner, kUnitLand);
        CVQUnit* to = Make(*owner, kUnitLand);
        // The bool counts as 0 or 1, which gives 400 and 401 in the first pass and 410 and 411 in
        // the second, while the first pair is still in g_leaders.
        CVQLeader* sitting = MakeLeader(400 + pooled * 10, 2, 1);
        CVQLeader* arriving = MakeLeader(401 + pooled * 10, 1, 1);
        // The clock stands in 1941, so a start year of 2000 makes IsAvailable false as soon as the
        // leader commands nothing.
        sitting->m_changed = true;
        sitting->m_startYear = 2000;  // available only while it commands
        Assign(*to, *sitting);
        Assign(*from, *arriving);
        if (pooled) {
            m_world.Rules().ReturnLeader(sitting);
            EXPECT_EQ(to->m_leader, nullptr);
            // The pool holds plain pointers to leaders that g_leaders owns, so it is emptied
            // before those leaders are destroyed.
            m_world.Rules().leaderPool.RemoveAll();
        } else {
            auto event = Pair(_CVQEVT_TRANSFER_ONE_LEADER_, from->GetID(), to->GetID());
            event->SetID(42, arriving->GetID());
            owner->OnTransferOneLeader(event.get());
            EXPECT_EQ(to->m_leader, arriving);
            EXPECT_EQ(arriving->m_unit, to);
        }
        EXPECT_EQ(sitting->m_unit, nullptr);
        // Deleted before the last two checks: a leader still pointing at this unit would make them
        // read freed memory.
        delete to;
        EXPECT_FALSE(sitting->IsAvailable());
        EXPECT_FALSE(sitting->GetTooltip().empty());
    }
}

// The unit is marked deleted but still exists. The event is consumed all the same: the leader
// becomes available from the current year and changes lists, but neither end of a link to the unit
// is set.
TEST_F(UnitLifecycleHandlersTest, ActivatingALeaderForADeletedUnitPutsItInService) {
    CVQUnit* unit = Make(*owner, kUnitLand);
    unit->m_deleted = true;
    CVQLeader* leader = MakeLeader(300, 2, 3);
    leader->m_dormant = true;
    leader->m_startYear = 1945;  // not yet available
    owner->leadertable.AddTail(leader);
    auto event = Pair(_CVQEVT_ACTIVATE_LEADER_, unit->GetID(), leader->GetID());
    EXPECT_EQ(owner->OnActivateLeader(event.get()), kEventConsumed);
    EXPECT_EQ(leader->m_startYear, 1941);
    EXPECT_FALSE(leader->m_dormant);
    EXPECT_EQ(leader->m_unit, nullptr);
    EXPECT_EQ(unit->m_leader, nullptr);
    // Despite its name, this list also holds a leader in service who has no unit; his own
    // m_dormant is already false.
    EXPECT_TRUE(owner->dormant_leaders.Contains(leader));
    EXPECT_FALSE(owner->leadertable.Contains(leader));
}

// Two old links have to be cut for one new one: the activated leader leaves his former unit, and
// the leader he displaces loses his unit and goes to the list.
TEST_F(UnitLifecycleHandlersTest, ActivatingALeaderForAUnitSendsTheDisplacedOneBack) {
    CVQUnit* unit = Make(*owner, kUnitLand);
    CVQUnit* former = Make(*owner, kUnitLand);
    CVQLeader* sitting = MakeLeader(310, 2, 3);
    Assign(*unit, *sitting);
    CVQLeader* leader = MakeLeader(311, 1, 3);
    Assign(*former, *leader);
    owner->leadertable.AddTail(leader);
    owner->OnActivateLeader(Pair(_CVQEVT_ACTIVATE_LEADER_, unit->GetID(), leader->GetID()).get());
    EXPECT_EQ(unit->m_leader, leader);
    EXPECT_EQ(leader->m_unit, unit);
    EXPECT_EQ(former->m_leader, nullptr);
    EXPECT_EQ(sitting->m_unit, nullptr);
    EXPECT_TRUE(owner->dormant_leaders.Contains(sitting));
    EXPECT_FALSE(owner->leadertable.Contains(leader));
}

// The risk is added, 2 + 3 = 5 in both cases, but the durations are not: 10 days against a stored
// 30 keep 30, and 40 against 30 give 40.
TEST_F(UnitLifecycleHandlersTest, RevoltRiskKeepsTheLaterEndDate) {
    struct Case {
        int days;           // the event's duration
        int storedDays;     // the stored end date, days from now
        int expectedDays;
    };
    for (const Case c : {Case{10, 30, 30}, Case{40, 30, 40}}) {
        owner->revoltrisk = 2.0f;
        owner->revoltriskdate = GetCurrentDate();
        owner->revoltriskdate.AddDays(c.storedDays);
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_CHANGE_MODIFIER_, owner->GetID());
        CGameDate duration;
        // The event carries the duration as a date built from hours, so 10 days become 240 hours.
        duration.SetFromHours(c.days * 24);
        event->SetI32(26, 3).SetDate(30, duration);
        owner->OnChangeModifier(event.get());
        CGameDate expected = GetCurrentDate();
        expected.AddDays(c.expectedDays);
        EXPECT_FLOAT_EQ(owner->revoltrisk, 5.0f);
        EXPECT_EQ(owner->revoltriskdate.GetTotalHours(), expected.GetTotalHours()) << c.days;
    }
}

// The receiving country handles the event, but the price leaves the giver's money: 1000 - 300 =
// 700. The charge does not depend on whether the technology changes hands, as the second and
// fourth cases show.
TEST_F(UnitLifecycleHandlersTest, AGivenTechnologyIsChargedAndGivenOnlyFromItsKnower) {
    CTechnologyApp tech;
    tech.SetID(CVQID(kIdTypeTechnology, 1234));
    // The handler's action is entry 18, so the table needs at least 19 entries; the rest stay at
    // zero.
    g_diplomaticActionCosts.assign(28, 0.0f);
    struct Case {
        const char* name;
        float cost;  // the trade action's base (negative: a price)
        bool giverKnows, receiverKnows;
        float giverMoneyAfter;
        bool received;
    };
    const Case cases[] = {
        {"handed over", -300.0f, true, false, 700.0f, true},
        {"known already: still charged", -300.0f, true, true, 700.0f, true},
        {"over 100,000: free", -200000.0f, true, false, 1000.0f, true},
        {"unknown to the giver: charged, nothing given", -300.0f, false, false, 700.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_humanPlayerFlags[kUlOther] = 2;  // no half price for a computer
        other->policy->interventionism = 5;
        g_diplomaticActionCosts[18] = c.cost;
        other->money = 1000.0f;
        // Both lists are emptied in each case, or a technology received earlier would spoil the
        // count of 0 or 1 below.
        other->techapps.RemoveAll();
        owner->techapps.RemoveAll();
        if (c.giverKnows) other->techapps.AddTail(tech.GetID());
        if (c.receiverKnows) owner->techapps.AddTail(tech.GetID());
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_GET_TECH_, owner->GetID());
        event->SetID(26, tech.GetID()).SetI32(34, kUlOther);
        // The answer is the same whether the technology is given or not, so it cannot be used as a
        // sign of success.
        EXPECT_EQ(owner->OnGetTech(event.get()), kEventNotHandled);
        EXPECT_FLOAT_EQ(other->money, c.giverMoneyAfter);
        EXPECT_EQ(owner->techapps.Contains(tech.GetID()), c.received);
        // The count catches a second copy in the case where the receiver knew the technology
        // already.
        EXPECT_EQ(owner->techapps.GetCount(), c.received ? 1 : 0);
    }
    // This flag is a global that TearDown does not reset.
    g_humanPlayerFlags[kUlOther] = 0;
}

// The air unit is loaded first but arrives last: land units go ahead of it and keep their own
// loading order.
TEST_F(UnitLifecycleHandlersTest, AllCarriedUnitsMoveArmiesFirstAndOnlyBetweenLikeUnits) {
    CVQUnit* from = Make(*owner, kUnitNaval);
    CVQUnit* to = Make(*owner, kUnitNaval);
    CVQUnit* air = Make(*owner, kUnitAir);
    CVQUnit* first = Make(*owner, kUnitLand);
    CVQUnit* second = Make(*owner, kUnitLand);
    for (CVQUnit* carried : {air, first, second}) from->LoadCarried(carried);
    CVQUnit* army = Make(*owner, kUnitLand);
    // A pair of different kinds moves nothing.
    owner->OnTransferAllArmies(Pair(_CVQEVT_TRANSFER_ALL_ARMIES_, from->GetID(), army->GetID()).get());
    EXPECT_EQ(from->m_carried.size(), 3u);
    owner->OnTransferAllArmies(Pair(_CVQEVT_TRANSFER_ALL_ARMIES_, from->GetID(), to->GetID()).get());
    EXPECT_TRUE(from->m_carried.empty());
    EXPECT_EQ(to->m_carried, (std::vector<CVQUnit*>{first, second, air}));
    for (CVQUnit* carried : {air, first, second}) EXPECT_EQ(carried->m_carrier, to);
}

// A foreign unit and one already marked both give kEventNotHandled, so repeated requests queue a
// single kill for each unit.
TEST_F(UnitLifecycleHandlersTest, DeletingMarksOnlyThisCountrysUnitAndQueuesOneKill) {
    CVQUnit* own = Make(*owner, kUnitLand);
    own->AddDivision(0, "held");
    CVQUnit* foreign = Make(*other, kUnitLand);
    // Looks through the whole queue and skips null entries, so unrelated events do not disturb the
    // count.
    auto killsQueued = [] {
        int count = 0;
        g_scheduler.ForEach([&](CVQEvent* event) { count += event && event->GetType() == _CVQEVT_KILL_ ? 1 : 0; });
        return count;
    };
    auto unitEvent = [&](uint16_t type, CVQUnit* unit) {
        auto event = std::make_unique<CVQRecordEvent>(type, owner->GetID());
        event->SetID(26, unit->GetID());
        return event;
    };
    EXPECT_EQ(owner->OnUnitDelete(unitEvent(_CVQEVT_UNITDELETE_, foreign).get()), kEventNotHandled);
    EXPECT_FALSE(foreign->m_deleted);
    EXPECT_EQ(owner->OnDisbandUnit(unitEvent(_CVQEVT_DISBAND_UNIT_, own).get()), kEventConsumed);
    EXPECT_TRUE(own->m_deleted);
    EXPECT_FALSE(own->m_emptied);  // it still held a division
    EXPECT_EQ(owner->OnUnitDelete(unitEvent(_CVQEVT_UNITDELETE_, own).get()), kEventNotHandled);
    EXPECT_EQ(killsQueued(), 1);
    CVQUnit* empty = Make(*owner, kUnitLand);
    owner->OnDisbandUnit(unitEvent(_CVQEVT_DISBAND_UNIT_, empty).get());
    EXPECT_TRUE(empty->m_emptied);
    EXPECT_EQ(killsQueued(), 2);
    // The queued kills delete the units.
    const int live = CVQUnit::GetLiveCount();
    g_scheduler.RunAllDue();
    EXPECT_EQ(CVQUnit::GetLiveCount(), live - 2);
}

TEST_F(UnitLifecycleHandlersTest, AnArmyIsMadeAboardOnlyAnExistingFleet) {
    CVQUnit* fleet = Make(*owner, kUnitNaval);
    const int before = owner->GetUnitList().GetCount();
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_CREATE_ARMY_ON_FLEET_, owner->GetID());
    // Identity 7001 is meant for the new army and 6999 for the fleet. No unit has 6999, so the
    // first call must add nothing; the event is then reused with the real fleet in its place.
    event->SetID(38, CVQID(kIdTypeFirstDynamic, 7001)).SetID(46, CVQID(kIdTypeFirstDynamic, 6999));
    owner->OnCreateArmyOnFleet(event.get());
    EXPECT_EQ(owner->GetUnitList().GetCount(), before);
    event->SetID(46, fleet->GetID());
    owner->OnCreateArmyOnFleet(event.get());
    ASSERT_EQ(fleet->m_carried.size(), 1u);
    EXPECT_EQ(fleet->m_carried[0]->GetID(), CVQID(kIdTypeFirstDynamic, 7001));
    // The army aboard is at location 0, although the fleet was placed in province 2.
    EXPECT_EQ(fleet->m_carried[0]->GetLocation(), 0);
    EXPECT_EQ(owner->GetUnitList().GetCount(), before + 1);
}

}  // namespace

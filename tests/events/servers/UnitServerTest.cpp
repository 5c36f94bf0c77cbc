// The unit server on the four-province line: orders, steps and their dates, stops, enemies ahead.
#include "ServerWorld.h"
#include "events/RecordEvents.h"
#include "world/Path.h"

namespace {

// Gives orders to the server as events, lets game hours pass, and compares three things: the
// unit's path and location, the move-update scheduled for it, and the events published. The server
// answers an order with a path and dates; each scheduled update then enters one province and sets
// up the next.
class UnitServerTest : public CServerWorldTest {
protected:
    // Returns the server's answer. An answer of 0 does not prove that the order took effect, since
    // ignored orders give it too, so tests also look at the path or the published events. The
    // default date means no earliest start.
    int Order(CVQUnit* unit, int destination, bool replace, const CGameDate& earliest = CGameDate()) {
        CVQUnitMoveAddDestEvent order(unit->GetID(), static_cast<uint16_t>(destination), replace ? 1 : 0,
                                      earliest);
        return g_server->HandleEvent(&order);
    }

    // The unit's hour, then what it left for after the hour's dated work (its arrival check).
    static void RunHour(CVQUnit& unit) {
        // The hour event goes to this unit alone. The scheduler runs after it, because the arrival
        // check the unit leaves behind would otherwise stay held and no attack would start.
        CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID);
        unit.HandleEvent(&hour);
        g_scheduler.RunAllDue();
    }

    // The date of the move-update the host has posted for the unit, or -1.
    static int32_t PendingHours(const CVQUnit* unit) {
        // With no pending update the result is -1, the value the step table below uses for a
        // finished move.
        const CVQEvent* pending = unit->GetPendingMoveEvent();
        return pending ? pending->GetTotalHours() : -1;
    }
};

TEST_F(UnitServerTest, MoveOrderPublishesPathSendsDatesAndStepsProvinceByProvince) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 2);
    const int32_t start = Now();
    EXPECT_EQ(Order(army, 4, true), 0);

    // Exactly two events go out, the path before the dates, so a receiver knows the provinces when
    // the dates of the first step arrive. The update itself is scheduled and not published.
    const std::vector<SPublished> first = Published();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].type, _CVQEVT_UNITMOVEPATH_);
    EXPECT_EQ(first[0].addressee, army->GetID());
    EXPECT_EQ(first[1].type, _CVQEVT_UNITMOVEDATE_);
    EXPECT_EQ(first[1].Date(Rec::kMoveDateStart).GetTotalHours(), start);
    EXPECT_EQ(first[1].Date(Rec::kMoveDateArrival).GetTotalHours(), start + kStepHours);
    EXPECT_EQ(army->m_path, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(PendingHours(army), start + kStepHours);

    struct Step {
        int hours;
        int location;
        int32_t nextArrival;  // -1 once arrived
    };
    // One hour before the arrival the army is still in 1 with its date unchanged. One more hour
    // brings it into 2 and moves the date to start + 2 * kStepHours. Each step is planned from the
    // last arrival, and after province 4 no update is left.
    const Step steps[] = {{kStepHours - 1, 1, start + kStepHours},
                          {1, 2, start + 2 * kStepHours},
                          {kStepHours, 3, start + 3 * kStepHours},
                          {kStepHours, 4, -1}};
    for (const Step& step : steps) {
        // Cleared in each round, so the check after the loop sees only the last step: one move
        // event and no new dates, as there is nothing further to plan.
        ClearPublished();
        AdvanceHours(step.hours);
        EXPECT_EQ(army->GetLocation(), step.location) << "after " << step.hours << " more hours";
        EXPECT_EQ(PendingHours(army), step.nextArrival);
    }
    EXPECT_FALSE(army->IsMoving());
    EXPECT_EQ(PublishedTypes(), (std::vector<int>{_CVQEVT_UNITMOVE_}));
}

TEST_F(UnitServerTest, StepDatesGoToClientsOnlyAndUpdatesStayOnTheHost) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    Order(army, 2, true);
    // The move-date event is sent, not run here: the host set its own dates directly.
    const CVQEvent* pending = army->GetPendingMoveEvent();
    ASSERT_NE(pending, nullptr);
    EXPECT_FALSE(pending->IsSend());
    EXPECT_TRUE(pending->IsRunLocally());
    // The update is addressed to the unit server and not to the unit, because the server decides
    // at that hour whether the unit may enter.
    EXPECT_EQ(pending->GetAddressee(), CVQID(kIdTypeServer, kServerUnits));
    EXPECT_EQ(army->m_movetime.GetTotalHours(), Now() + kStepHours);
}

TEST_F(UnitServerTest, OrdersAppendOrReplaceThePath) {
    struct Case {
        const char* name;
        int firstDestination;
        int secondDestination;
        bool replace;
        std::vector<int> path;
        bool pendingKept;
    };
    // The first case goes to 2 and then appends 4, giving {2, 3, 4}. The second shortens {2, 3} to
    // {2}: the first province is the same, so the running step stays. The third turns from 3 to
    // the sea, so the step already scheduled no longer fits and a new one is made.
    const Case cases[] = {
        {"appended order searches from the end of the path", 2, 4, false, {2, 3, 4}, true},
        {"replacing order with the same first province", 3, 2, true, {2}, true},
        {"replacing order with another first province", 3, kSea, true, {kSea}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* unit = AddUnit(c.secondDestination == kSea ? kUnitAir : kUnitLand, kGermany, c.secondDestination == kSea ? 4 : 1, 1);
        // The air unit starts in 4 and is first sent to 2, which makes 3 its next province; the
        // sea borders on 4 as well, so the second order changes the first step.
        if (c.secondDestination == kSea) {
            Order(unit, 2, true);
        } else {
            Order(unit, c.firstDestination, true);
        }
        // The old event is read through this pointer after the second order, so disarming it has
        // to clear the addressee and leave the object in place.
        CVQEvent* before = unit->GetPendingMoveEvent();
        ClearPublished();
        Order(unit, c.secondDestination, c.replace);
        EXPECT_EQ(unit->m_path, c.path);
        EXPECT_EQ(unit->GetPendingMoveEvent() == before, c.pendingKept);
        // New dates are published only when the step is replaced; with the step kept, the dates
        // already sent still hold.
        EXPECT_EQ(PublishedOf(_CVQEVT_UNITMOVEDATE_).size(), c.pendingKept ? 0u : 1u);
        if (!c.pendingKept) {
            EXPECT_TRUE(before->GetAddressee().IsNull()) << "the old step is disarmed";
        }
    }
}

TEST_F(UnitServerTest, StopOrderCancelsTheMoveAndTheScheduledStep) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    Order(army, 4, true);
    CVQEvent* pending = army->GetPendingMoveEvent();
    ClearPublished();
    // An order to the province where the army stands, here 1, is the stop order.
    EXPECT_EQ(Order(army, 1, true), 0);
    EXPECT_EQ(PublishedTypes(), (std::vector<int>{_CVQEVT_UNITMOVECANCEL_}));
    EXPECT_FALSE(army->IsMoving());
    EXPECT_TRUE(pending->GetAddressee().IsNull());
    // A full step's time passes, so the disarmed update comes due; without an addressee it must
    // move nothing.
    AdvanceHours(kStepHours);
    EXPECT_EQ(army->GetLocation(), 1) << "the cancelled step never runs";
}

TEST_F(UnitServerTest, ArmyAttackingInABattleKeepsItsOrderOnAStop) {
    SetWar(kGermany, kFrance);
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
    AddUnit(kUnitLand, kFrance, 3, 1);
    Order(army, 3, true);
    // Starts the battle for province 3 while the army still stands in 2, which makes it an
    // attacker with an order still open.
    g_combatServer->CheckUnitArrival(army, 3);  // the attack on the province ahead
    // Asserted because the head of the battle list is taken next and would not exist without a
    // battle.
    ASSERT_TRUE(army->IsAttackerInCombat());
    CVQCombat* battle = army->m_battles.GetHead();
    g_global->miscCombat[92] = 5.0f;  // too early in the battle to leave it
    ClearPublished();

    // The army is in 2, so this is a stop order. The answer is 0 although the stop is not carried
    // out: the army keeps moving and no cancel is published.
    EXPECT_EQ(Order(army, 2, true), 0);
    EXPECT_TRUE(army->IsMoving());
    EXPECT_TRUE(PublishedOf(_CVQEVT_UNITMOVECANCEL_).empty());
    // The battle refuses the retreat this early, so the walk stops at its bound: one battle,
    // entries + 1 requests.
    EXPECT_EQ(battle->GetAttackers().m_retreatRequests, 2);
}

TEST_F(UnitServerTest, ArmyAttackingInABombardmentIsPulledOutAndTheOrderDropped) {
    SetWar(kGermany, kFrance);
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
    CVQUnit* enemy = AddUnit(kUnitLand, kFrance, 3, 1);
    // Shelling by day and night: the artillery side check keeps it in the battle.
    army->m_mission = std::make_unique<CMission>();
    army->m_mission->m_type = kMissionArtillery;
    army->m_mission->m_target = 3;
    army->m_mission->m_day = army->m_mission->m_night = true;
    // The counter is raised first, so the new battle gets an id that has not been handed out yet.
    ++g_nextDynamicId.id;
    g_combatServer->CreateBattle(&(*m_map)[3], kBattleArtillery, g_nextDynamicId, army, enemy);
    ASSERT_TRUE(army->IsAttackerInBombardment());
    CVQCombat* bombardment = army->m_bombardments.GetHead();
    ClearPublished();
    // The destination is 1, a real move and not a stop, yet the army does not set out: the order
    // is used up in leaving the bombardment.
    EXPECT_EQ(Order(army, 1, true), 0);
    // The bombardment lets the army go at once: the retreat, its removal, then the cancelled order.
    EXPECT_EQ(PublishedTypes(),
              (std::vector<int>{_CVQEVT_COMBAT_RETREAT_, _CVQEVT_COMBAT_REMOVE_UNIT_, _CVQEVT_UNITMOVECANCEL_}));
    EXPECT_FALSE(army->IsMoving());
    EXPECT_FALSE(army->IsAttackerInBombardment());
    // Read after the only attacker has left, so the battle object has to outlive the removal of
    // its unit. One request was enough because it was granted at once.
    EXPECT_EQ(bombardment->GetAttackers().m_retreatRequests, 1);
}

TEST_F(UnitServerTest, OrderWhileABattleIsBelowItsLeavingRoundIsIgnored) {
    SetWar(kGermany, kFrance);
    // Here the army stands in the contested province itself, together with the enemy, and not in
    // the one beside it.
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 3, 1);
    AddUnit(kUnitLand, kFrance, 3, 1);
    g_combatServer->CheckUnitArrival(army, 3);
    ASSERT_TRUE(army->IsInCombat());
    g_global->miscCombat[92] = 3;  // a land battle's first round for leaving
    ClearPublished();
    // Answered with 0 like an accepted order; that nothing is published and the army is not moving
    // shows it was ignored.
    EXPECT_EQ(Order(army, 1, true), 0);
    EXPECT_TRUE(Published().empty());
    EXPECT_FALSE(army->IsMoving());
}

TEST_F(UnitServerTest, ArmyWaitsHourByHourWhileAnEnemyArmyHoldsTheProvinceAhead) {
    SetWar(kGermany, kFrance);
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
    CVQUnit* enemy = AddUnit(kUnitLand, kFrance, 3, 1);
    Order(army, 3, true);
    // At this hour the army should enter 3. The enemy holds it, so the update is put off by one
    // hour at a time: arrival + 1, then arrival + 2. Once the enemy is deleted, the next update
    // lets the army in.
    const int32_t arrival = Now() + kStepHours;
    AdvanceHours(kStepHours);
    EXPECT_EQ(army->GetLocation(), 2);
    EXPECT_EQ(PendingHours(army), arrival + 1);
    AdvanceHours(1);
    EXPECT_EQ(PendingHours(army), arrival + 2);
    Country(kFrance).DeleteUnit(enemy);
    AdvanceHours(1);
    EXPECT_EQ(army->GetLocation(), 3);
}

TEST_F(UnitServerTest, WaitingArmyAttacksTheProvinceAheadFromWhereItStands) {
    SetWar(kGermany, kFrance);
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
    CVQUnit* enemy = AddUnit(kUnitLand, kFrance, 3, 1);
    Order(army, 3, true);
    // The hour event is sent by hand, not through AdvanceHours, so the moment between the unit's
    // hour and the scheduler's pass can be inspected.
    CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID);
    army->HandleEvent(&hour);
    // Other machines hear of the attack after the hour's dated work: here it waits there too.
    EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 0);
    g_scheduler.RunAllDue();
    ASSERT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 1);
    CVQCombat* battle = CProvinceFixture::Combats((*m_map)[3]).front();
    EXPECT_TRUE(battle->GetAttackers().Holds(army));
    EXPECT_TRUE(battle->GetDefenders().Holds(enemy));
    // Attacking does not move the army: it fights for 3 from 2 and enters only after the defender
    // is gone.
    EXPECT_EQ(army->GetLocation(), 2);
    RunHour(*army);
    EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 1) << "one attack at a time";

    // The defender is destroyed: the army enters at its next update, which each hour in the
    // battle may have put off by an hour.
    Country(kFrance).DeleteUnit(enemy);
    AdvanceHours(kStepHours + 2);
    EXPECT_EQ(army->GetLocation(), 3);
}

// A check held behind the hour's work is dropped when the unit has stepped on by then: it would
// otherwise attack the province ahead of where it stood, or fight for the province it left.
TEST_F(UnitServerTest, AHeldArrivalCheckLapsesWhenTheUnitHasMovedOn) {
    SetWar(kGermany, kFrance);
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
    AddUnit(kUnitLand, kFrance, 3, 1);
    Order(army, 3, true);
    CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID);
    army->HandleEvent(&hour);
    // The army steps away between the hour that held the check and the pass that would run it,
    // which is the gap the check has to survive.
    army->EnterProvince(1);
    g_scheduler.RunAllDue();
    EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 0);

    // Standing still but turned elsewhere within the hour: the province ahead is no longer its aim.
    CVQUnit* other = AddUnit(kUnitLand, kGermany, 2, 1);
    Order(other, 3, true);
    other->HandleEvent(&hour);
    // The path is changed directly, with no order, so the pending update is untouched and only the
    // check's own comparison with the path can stop the attack. The army is still in 2, but 1 is
    // now ahead of it and not 3.
    other->m_path = {1};
    g_scheduler.RunAllDue();
    EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 0);
}

TEST_F(UnitServerTest, RetreatingArmyMeetingAnEnemyIsDestroyed) {
    SetWar(kGermany, kFrance);
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 2);
    AddUnit(kUnitLand, kFrance, 3, 1);
    Order(army, 3, true);
    army->m_retreating = true;
    // The id is copied now because the unit is destroyed while the hours pass and its pointer must
    // not be used after that.
    const CVQID id = army->GetID();
    ClearPublished();
    AdvanceHours(kStepHours);
    // The army has two divisions, so two kill events come first and the deletion of the emptied
    // unit follows.
    EXPECT_EQ(PublishedTypes(), (std::vector<int>{_CVQEVT_KILL_DIVISION_, _CVQEVT_KILL_DIVISION_, _CVQEVT_UNITDELETE_}));
    EXPECT_EQ(PublishedOf(_CVQEVT_KILL_DIVISION_)[0].ID(Rec::kKillKiller), CVQID(3, kFrance));
    EXPECT_EQ(CVQUnit::Find(id), nullptr);
}

TEST_F(UnitServerTest, RetreatingUnitWithNowhereToGoIsDeleted) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
    army->m_retreating = true;
    // Province 0 stands for no place to retreat to.
    army->m_retreatProvince = 0;
    const CVQID id = army->GetID();
    g_unitServer->StopUnit(army);
    const std::vector<SPublished> deleted = PublishedOf(_CVQEVT_UNITDELETE_);
    ASSERT_EQ(deleted.size(), 1u);
    // The deletion is addressed to the owning country and not to the unit, as the country holds
    // the unit and has to remove it.
    EXPECT_EQ(deleted[0].addressee, CVQID(kIdTypeCountry, kGermany));
    // Marked at once, deleted by the queued kill.
    EXPECT_TRUE(army->m_deleted);
    g_scheduler.RunAllDue();
    EXPECT_EQ(CVQUnit::Find(id), nullptr);
}

TEST_F(UnitServerTest, RetreatThatWouldReenterItsOwnStopEndsTheMove) {
    // An air unit retreating to where it stands: the forced re-route is a stop order, which
    // stops the same retreating unit again.
    CVQUnit* plane = AddUnit(kUnitAir, kGermany, 2, 1);
    Order(plane, 4, true);
    plane->m_retreating = true;
    // The retreat leads to province 2, where the plane already stands, so rerouting it is an order
    // to its own province.
    plane->m_retreatProvince = 2;
    ClearPublished();
    g_unitServer->StopUnit(plane);
    // Exactly one cancel shows that the nested stop did not start the round again; a second pass
    // would publish another or not end at all.
    EXPECT_EQ(PublishedTypes(), (std::vector<int>{_CVQEVT_UNITMOVECANCEL_}));
    EXPECT_FALSE(plane->IsMoving());
}

TEST_F(UnitServerTest, OrdersThatChangeNothing) {
    struct Case {
        const char* name;
        int kind;
        int destination;
        bool retreatingAndMoving;
        int answer;
    };
    // Two orders are answered with 0 and still change nothing; only the retreating, moving army is
    // refused with -1. The armies start in 4, beside the sea, and the fleet starts at sea with an
    // inland province as its destination.
    const Case cases[] = {
        {"army into the sea without a fleet", kUnitLand, kSea, false, 0},
        {"retreating, moving army", kUnitLand, 3, true, -1},
        {"destination without a path", kUnitNaval, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* unit = AddUnit(c.kind, kGermany, c.kind == kUnitNaval ? kSea : 4, 1);
        if (c.retreatingAndMoving) {
            Order(unit, 1, true);
            unit->m_retreating = true;
        }
        // The path is remembered because the retreating army already has one, {3, 2, 1} from its
        // order to 1, and must keep it; for the other two it is empty.
        const std::vector<int> path = unit->m_path;
        ClearPublished();
        EXPECT_EQ(Order(unit, c.destination, true), c.answer);
        EXPECT_TRUE(Published().empty());
        EXPECT_EQ(unit->m_path, path);
    }
}

TEST_F(UnitServerTest, DeletedUnitTakesNoOrders) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    // The unit object still exists and can be found; the mark alone must be enough to refuse the
    // order.
    army->m_deleted = true;
    EXPECT_EQ(g_unitServer->AddDestination(army, 2, true, CGameDate(), false), -1);
}

TEST_F(UnitServerTest, ArmyEmbarksOnAFleetWithRoomAndSailsOn) {
    // The fleet has to be in the sea province before the army gets there, since boarding needs a
    // carrier with room; two transport divisions take the one division of the army.
    CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, kSea, 2, kDivisionTransport);
    ASSERT_TRUE((*m_map)[kSea].IsAlwaysPassable()) << "a sea province beside land";
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 3, 1);
    Order(army, kSea, true);
    // The army starts in 3, so its first step is an ordinary one by land, to 4 on the coast.
    AdvanceHours(kStepHours);
    EXPECT_EQ(army->GetLocation(), 4);
    // Boarding from a port of a country that grants no entry: 100 / 4 hours.
    AdvanceHours(24);
    EXPECT_EQ(army->GetLocation(), 4);
    AdvanceHours(1);
    // Aboard, the army has no province of its own: its location is 0 and the carrier tells where
    // it is.
    EXPECT_EQ(army->GetLocation(), 0);
    EXPECT_EQ(army->m_carrier, fleet);
    const std::vector<SPublished> boarding = PublishedOf(_CVQEVT_UNITMOVE_);
    ASSERT_FALSE(boarding.empty());
    // The step by land to 4 was published as a move too, so the boarding is the last entry and not
    // the first.
    EXPECT_EQ(boarding.back().ID(Rec::kMoveCarrier), fleet->GetID());
}

TEST_F(UnitServerTest, StalledRetreatIsReplannedAndDueAtOnce) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
    Order(army, 1, true);
    army->m_retreating = true;
    // What the unit's hourly step does when the retreat's step is overdue.
    army->m_retreatTarget = army->GetNextPathProvince();
    army->m_retreatDelay = 99999;
    ClearPublished();
    // True means that a new path and new dates were published. The arrival is not later than now,
    // so running the queue is enough to finish the step and no game time has to pass.
    ASSERT_TRUE(g_unitServer->ReplanRetreatStep(army));
    EXPECT_EQ(PublishedTypes(), (std::vector<int>{_CVQEVT_UNITMOVEPATH_, _CVQEVT_UNITMOVEDATE_}));
    EXPECT_LE(army->m_movetime.GetTotalHours(), Now());
    RunQueued();
    EXPECT_EQ(army->GetLocation(), 1);

    army->m_retreatTarget = 0;  // no neighbour list leads there
    EXPECT_FALSE(g_unitServer->ReplanRetreatStep(army));
}

TEST_F(UnitServerTest, MoveTimes) {
    struct Case {
        const char* name;
        int divisionType;
        float speed;
        int expected;
    };
    // From 1 to 3 there are two steps. At speed 1000 a step is 158.4 / 1000, well under an hour,
    // and counts as 1, so 2 in all. At speed 0 the lower limit applies: 158.4 / 0.75 is 211.2,
    // taken as 211 whole hours, twice.
    const Case cases[] = {
        {"two steps of the path", 0, kUnitSpeed, 2 * kStepHours},
        {"a step under an hour counts as one", 0, 1000.0f, 2},
        // Each step is 158.4 over the speed; an army never goes below 1 x 0.75.
        {"the slowest army still moves", 0, 0.0f, 2 * 211},
        {"garrison cannot move", kDivisionGarrison, kUnitSpeed, CVQUnitServer::kCannotMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1, c.divisionType);
        SetUnitSpeed(*army, c.speed);
        EXPECT_EQ(CVQUnitServer::ComputeMoveTime(army, 1, 3), c.expected);
    }
}

TEST_F(UnitServerTest, ZeroHourStepIsScheduledOneHourAhead) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    SetUnitSpeed(*army, 1000.0f);
    Order(army, 2, true);
    // The step takes less than an hour, yet its update is due at the next hour and not in the
    // current one, so the army cannot run through several provinces at once.
    EXPECT_EQ(PendingHours(army), Now() + 1);
}

TEST_F(UnitServerTest, EarliestStartDelaysTheFirstStep) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    CGameDate later = GetCurrentDate();
    later.AddHours(30);
    Order(army, 2, true, later);
    // The delay moves the whole step and does not shorten it: it starts at hour 30 and arrives at
    // 30 + kStepHours.
    EXPECT_EQ(army->m_stepStart.GetTotalHours(), later.GetTotalHours());
    EXPECT_EQ(PendingHours(army), later.GetTotalHours() + kStepHours);
}

TEST_F(UnitServerTest, ClientDoesNotRunTheUnitServer) {
    SetRole(EServerRole::kClient);
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    // The client answers 0 as well, but neither the unit nor the list of published events changes.
    EXPECT_EQ(Order(army, 2, true), 0);
    EXPECT_FALSE(army->IsMoving());
    EXPECT_TRUE(Published().empty());
}

// Three requests that the unit server passes on to the unit concerned. The first two show in the
// unit's own fields, the third in the event that is sent on.
TEST_F(UnitServerTest, RelaysPatrolControlAndLoadingRequests) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    CVQUnit* plane = AddUnit(kUnitAir, kGermany, 1, 1);
    auto patrol = Make(_CVQEVT_UNIT_PATROL_, kServerUnits);
    patrol->SetID(Rec::kPatrolUnit, army->GetID()).SetU8(Rec::kPatrolByte, 1);
    EXPECT_EQ(Request(std::move(patrol)), kEventConsumed);
    EXPECT_EQ(army->m_patrol, 1);

    auto control = Make(_CVQEVT_SET_UNIT_CONTROL_, kServerUnits);
    control->SetID(Rec::kControlUnit, army->GetID()).SetI32(Rec::kControlCountry, kEngland).SetU8(Rec::kControlByte, 7);
    EXPECT_EQ(Request(std::move(control)), kEventConsumed);
    // The request names England, which becomes the owner, while the controller stays Germany; the
    // two fields are kept apart.
    EXPECT_EQ(army->m_owner, kEngland);
    EXPECT_EQ(army->m_controller, kGermany);

    auto load = Make(_CVQEVT_LOAD_PARATROOPER_, kServerUnits);
    load->SetID(Rec::kParatroopFirst, army->GetID()).SetID(Rec::kParatroopSecond, plane->GetID());
    ClearPublished();
    Request(std::move(load));
    const std::vector<SPublished> relayed = PublishedOf(_CVQEVT_LOAD_PARATROOPER_);
    ASSERT_EQ(relayed.size(), 1u);
    // The relayed event goes to the plane, the second unit of the request, and still names the
    // army, so the plane learns whom to load.
    EXPECT_EQ(relayed[0].addressee, plane->GetID());
    EXPECT_EQ(relayed[0].ID(Rec::kParatroopFirst), army->GetID());
}

TEST_F(UnitServerTest, UnitThatMayNotStayGivesUpItsDivisionsAndIsDisbanded) {
    CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, 2, 2);  // a fleet on land without a port
    // The unit is gone after the queue has run, so its id is kept for the lookup at the end.
    const CVQID id = fleet->GetID();
    g_unitServer->OnGotoFriendlyProvince(std::make_unique<CVQRecordEvent>(_CVQEVT_GOTO_FRIENDLY_PROVINCE_, id).get());
    // Only the two divisions are given up at first. The disbanding is queued behind them, so the
    // unit is empty when it goes and its divisions are not lost with it.
    EXPECT_EQ(PublishedTypes(), (std::vector<int>{_CVQEVT_REMOVE_DIVISION_, _CVQEVT_REMOVE_DIVISION_}));
    RunQueued();
    EXPECT_EQ(PublishedOf(_CVQEVT_DISBAND_UNIT_).size(), 1u);
    EXPECT_EQ(CVQUnit::Find(id), nullptr);
    // Both divisions are now held by the country itself, so they outlive the fleet they belonged
    // to.
    EXPECT_EQ(Country(kGermany).divisions.size(), 2u);
}

}  // namespace

// A unit's side of a move on the four-province line: the path, date and step events in every
// role, the move-event filters, patrols, cancels and the target-reached message.
#include "ServerWorld.h"
#include "events/RecordEvents.h"
#include "military/MissionEvents.h"
#include "military/UnitEvents.h"
#include "shell/GameMessages.h"
#include "world/Building.h"

namespace {

// Hands move events straight to a unit's HandleEvent, so a test decides which event arrives, in
// what order and with which dates. The builders make a path, a step or a date event; the tests
// then read what the unit changed in itself (path, location, filter, dates, pending update) and
// what it published.
class UnitMovementTest : public CServerWorldTest {
protected:
    // The record's move kind is 1 to replace the path and 0 to extend it. Provinces are narrowed
    // to 16 bits, so an off-map number such as 9999 still reaches the unit unchanged and the unit
    // itself has to refuse it.
    static std::unique_ptr<CVQEvent> PathEvent(const CVQUnit& unit, bool replace, std::vector<int> provinces) {
        CVQUnitMovePathEventData record;
        record.header.type = _CVQEVT_UNITMOVEPATH_;
        record.header.addressee = unit.GetID();
        record.moveKind = replace ? 1 : 0;
        for (int p : provinces) record.provinces.push_back(static_cast<uint16_t>(p));
        return std::make_unique<CVQEvent>(*EncodeRecord(record));
    }

    // Sets only the province, as a bare arrival.
    static std::unique_ptr<CVQEvent> StepEvent(const CVQUnit& unit, int province) {
        auto step = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVE_, unit.GetID());
        step->SetU16(Rec::kMoveProvince, static_cast<uint16_t>(province));
        return step;
    }

    // Both dates are offsets in hours from the current date, so a test can compare the result with
    // Now() plus the same number.
    static std::unique_ptr<CVQEvent> DateEvent(const CVQUnit& unit, int startHours, int arrivalHours) {
        CGameDate start = GetCurrentDate(), arrival = GetCurrentDate();
        start.AddHours(startHours);
        arrival.AddHours(arrivalHours);
        return MakeUnitMoveDateEvent(_CVQEVT_UNITMOVEDATE_, unit.GetID(), start, arrival);
    }

    // Takes ownership: the event is destroyed when the call returns, so a test can read only the
    // answer and the unit's state afterwards. The answer tells whether the unit's handling
    // consumed the event.
    static int Send(CVQUnit& unit, std::unique_ptr<CVQEvent> event) { return unit.HandleEvent(event.get()); }

    // Gives the mission by event, so the unit builds its own mission state; the fields of the
    // order not set here keep their defaults.
    void SetMission(CVQUnit& unit, int type, int target) {
        SMissionOrder order;
        order.type = type;
        order.target = target;
        order.unit = unit.GetID();
        Send(unit, MakeMissionEvent(unit.GetID(), order));
    }

    // g_game may still point at a game that was local to the test body and is gone by now, so it
    // is cleared before the base class tears the world down. Posted messages are shared between
    // tests and would otherwise be counted by the next one.
    void TearDown() override {
        g_game = nullptr;
        ClearPostedMessages();
        CServerWorldTest::TearDown();
    }
};

// A client's synchronised arrival reaches the host after the host has scheduled the step: it may
// hold the unit back, never end the step sooner or make it shorter; either way every machine is
// sent the dates the host keeps.
TEST_F(UnitMovementTest, AClientsArrivalOnlyHoldsTheStepBack) {
    SetRole(ERole::kHost);
    struct Case {
        const char* what;
        int start, arrival;  // hours from now
        int keptStart, keptArrival;
    };
    // The host's own step runs from hour 0 to hour 5. An arrival at 8 is later and is taken over;
    // 5 changes nothing; 1 is refused. The last case starts later, at 4, but still arrives at 5,
    // so neither of its dates is taken and the step keeps its full length.
    const Case cases[] = {
        {"held back", 0, 8, 0, 8},
        {"the step's own end", 0, 5, 0, 5},
        {"sooner than the step ends", 0, 1, 0, 5},
        {"as late but shorter", 4, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
        Send(*army, PathEvent(*army, true, {2, 3}));
        Send(*army, DateEvent(*army, 0, 5));  // the host's own step
        // Drops what the host's own path and dates published, so the single date event counted
        // below is the reply to the client.
        ClearPublished();
        auto fromClient = DateEvent(*army, c.start, c.arrival);
        // The sender is what marks this date as a client's; the host's own date above carries
        // none.
        fromClient->SetSenderPlayer(1);
        Send(*army, std::move(fromClient));
        EXPECT_EQ(army->m_stepStart.GetTotalHours(), Now() + c.keptStart);
        EXPECT_EQ(army->m_movetime.GetTotalHours(), Now() + c.keptArrival);
        // The scheduled update must move together with the unit's arrival date, or the step would
        // run at an hour other than the one the unit shows.
        EXPECT_EQ(army->GetPendingMoveEvent()->GetTotalHours(), Now() + c.keptArrival);
        const std::vector<SPublished> sent = PublishedOf(_CVQEVT_UNITMOVEDATE_);
        // One date event goes out even where the client's arrival was refused, which is how that
        // client gets the kept dates back. The size is asserted because the first entry is read
        // next.
        ASSERT_EQ(sent.size(), 1u);
        // Rebuilds an event from the published bytes, so the arrival is read from what was really
        // sent and not from the unit.
        const CVQEvent echoed(EventBlock(sent[0].data.begin(), sent[0].data.end()));
        EXPECT_EQ(FieldDate(echoed, Rec::kMoveDateArrival).GetTotalHours(), Now() + c.keptArrival);
        // The step of this case is still scheduled; it is withdrawn so that it cannot run or
        // publish during the next case.
        CVQUnitServer::CancelPendingMove(army);
        ClearPublished();
    }
}

// Walks one army from 1 through 2 and 3 to 4 in each role. The unit's own state has to come out
// the same in all three; the one difference is who holds the scheduled update.
TEST_F(UnitMovementTest, PathDatesAndStepsInEveryRole) {
    for (ERole role : {ERole::kSinglePlayer, ERole::kHost, ERole::kClient}) {
        SCOPED_TRACE(RoleName(role));
        SetRole(role);
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
        EXPECT_EQ(Send(*army, PathEvent(*army, true, {2, 3, 4})), kEventNotHandled) << "the idle filter passes it on";
        EXPECT_EQ(army->m_path, (std::vector<int>{2, 3, 4}));
        // The path event itself switched the filter. Its answer above still came from the filter
        // that was set when it arrived, which is why it was passed on although the path was taken.
        EXPECT_EQ(army->GetMoveFilter(), CVQUnit::EMoveFilter::kMoving);

        EXPECT_EQ(Send(*army, DateEvent(*army, 0, 5)), kEventConsumed);
        EXPECT_EQ(army->m_movetime.GetTotalHours(), Now() + 5);
        const CVQEvent* pending = army->GetPendingMoveEvent();
        // Only the deciding machine keeps the step's update.
        EXPECT_EQ(pending != nullptr, role != ERole::kClient);
        // The client has no pending update to look into, so the details are read only where one
        // exists.
        if (pending) {
            EXPECT_EQ(pending->GetTotalHours(), Now() + 5);
            // The update carries the next province of the path, here 2, the first of {2, 3, 4},
            // and not the destination.
            EXPECT_EQ(FieldU16(*pending, Rec::kUpdateProvince), 2);
        }
        EXPECT_EQ(Send(*army, StepEvent(*army, 2)), kEventConsumed) << "the moving filter consumes the step";
        EXPECT_EQ(army->GetLocation(), 2);
        EXPECT_EQ(army->m_prevprov, 1);
        // Brings the army to 3, so that the step to 4 below is the one that empties the path.
        Send(*army, StepEvent(*army, 3));
        // The last step is still consumed, because the moving filter answers it; only with the
        // path used up does the unit fall back to the default filter checked below.
        EXPECT_EQ(Send(*army, StepEvent(*army, 4)), kEventConsumed);
        EXPECT_EQ(army->GetLocation(), 4);
        EXPECT_FALSE(army->HasPath());
        EXPECT_EQ(army->GetMoveFilter(), CVQUnit::EMoveFilter::kDefault);
        EXPECT_EQ(Send(*army, StepEvent(*army, 3)), kEventNotHandled) << "the idle filter again";
        // Each role adds its own army to the same world, so the pending step and whatever else is
        // scheduled are cleared before the role changes.
        CVQUnitServer::CancelPendingMove(army);
        g_scheduler.RemoveAll();
    }
}

TEST_F(UnitMovementTest, FiltersAnswerByTheirTable) {
    struct Case {
        CVQUnit::EMoveFilter filter;
        int step, cancel, path;
    };
    // The default filter lets all three events through, the moving one consumes all three, and the
    // one for a battle consumes only the cancel.
    const Case cases[] = {
        {CVQUnit::EMoveFilter::kDefault, kEventNotHandled, kEventNotHandled, kEventNotHandled},
        {CVQUnit::EMoveFilter::kMoving, kEventConsumed, kEventConsumed, kEventConsumed},
        {CVQUnit::EMoveFilter::kInBattle, kEventNotHandled, kEventConsumed, kEventNotHandled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
        army->SetMoveFilter(c.filter);
        // 57 sets the moving filter itself when a path starts; put the filter back each time.
        EXPECT_EQ(Send(*army, StepEvent(*army, 2)), c.step);
        army->SetMoveFilter(c.filter);
        auto cancel = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVECANCEL_, army->GetID());
        EXPECT_EQ(Send(*army, std::move(cancel)), c.cancel);
        army->SetMoveFilter(c.filter);
        // The path is written directly, so the appending event has a province to extend and does
        // not begin a move from nothing.
        army->m_path = {3};
        EXPECT_EQ(Send(*army, PathEvent(*army, false, {4})), c.path);
    }
}

TEST_F(UnitMovementTest, PathWithoutReplaceExtendsThePathAndArrowWithoutRestartingTheStep) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    army->Select();
    Send(*army, PathEvent(*army, true, {2}));
    Send(*army, DateEvent(*army, 0, 5));
    // Kept as a pointer to compare identity later: an equal date on a new event would still mean
    // that the step had been restarted.
    const CVQEvent* pending = army->GetPendingMoveEvent();
    const int32_t arrival = army->m_movetime.GetTotalHours();
    EXPECT_EQ(Send(*army, PathEvent(*army, false, {3, 4})), kEventConsumed);
    EXPECT_EQ(army->m_path, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(army->GetArrowProvinces(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(army->GetPendingMoveEvent(), pending);
    EXPECT_EQ(army->m_movetime.GetTotalHours(), arrival);

    // The unit takes the list as given: 3 is not beside province 1, where the army stands, yet the
    // path becomes {3}. Finding a route is not the unit's task here.
    Send(*army, PathEvent(*army, true, {3}));
    EXPECT_EQ(army->m_path, (std::vector<int>{3})) << "a replacing path starts over";
}

TEST_F(UnitMovementTest, PeerEventsNamingProvincesOffTheMapChangeNothing) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    Send(*army, PathEvent(*army, true, {2, 3}));
    // One bad province rejects the whole event. The path stays {2, 3}; it is not cut to {2}, the
    // valid part of the new list.
    Send(*army, PathEvent(*army, true, {2, 9999}));
    EXPECT_EQ(army->m_path, (std::vector<int>{2, 3}));
    // A refused step must leave the path alone as well as the location; otherwise the unit would
    // lose a province it has not entered.
    Send(*army, StepEvent(*army, 9999));
    EXPECT_EQ(army->GetLocation(), 1);
    EXPECT_EQ(army->m_path, (std::vector<int>{2, 3}));
}

TEST_F(UnitMovementTest, APatrolOrdersItselfBackAfterEveryStep) {
    // A fleet enters a land province only where a naval base is.
    (*m_map)[4].AddBuilding(kBuildingTypeNavalBase, 1.0f);
    CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, kSea, 1, 22);
    // The patrol flag is set before the path and the step, since it is the arrival that has to
    // find it.
    fleet->m_patrol = 1;
    Send(*fleet, PathEvent(*fleet, true, {4}));
    ClearPublished();
    Send(*fleet, StepEvent(*fleet, 4));
    // The order back is not carried out inside the step event but queued, so the queue has to run
    // before the destination is read.
    RunQueued();
    EXPECT_EQ(fleet->GetLocation(), 4);
    EXPECT_EQ(fleet->GetDestination(), kSea) << "the request took the patrol back where it came from";
}

TEST_F(UnitMovementTest, EnteringTheProvinceLeftAsksForNoBattle) {
    SetWar(kGermany, kFrance);
    struct Case {
        const char* name;
        int from;
        int battles;
    };
    // Both cases step into 3, where the enemy stands. Coming from 2 the army enters and one battle
    // starts; coming from 3 it only arrives where it already was, so none does.
    const Case cases[] = {{"a step into the enemy's province", 2, 1}, {"a step into the province it stands in", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Battles stay in the province between cases; the one from the first case would be counted
        // in the second, which expects none.
        CProvinceFixture::DeleteCombats();
        CVQUnit* enemy = AddUnit(kUnitLand, kFrance, 3, 1);
        CVQUnit* army = AddUnit(kUnitLand, kGermany, c.from, 1);
        army->FinishDevelopment();
        Send(*army, StepEvent(*army, 3));
        EXPECT_EQ(army->GetLocation(), 3);
        EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), c.battles);
        // Both units are marked deleted so that they do not stand in province 3 as fighters when
        // the next case steps in.
        enemy->m_deleted = true;
        army->m_deleted = true;
    }
}

TEST_F(UnitMovementTest, ACancelInABattleWithABombingMissionKeepsTheTask) {
    SetWar(kGermany, kFrance);
    struct Case {
        const char* name;
        bool inBattle;
        int mission;
        int task;
        int taskTarget;
    };
    // In a battle the cancel leaves task 1 with its target 3. Outside one the task goes back to 0
    // and the task target to 1, the province the unit stands in. The path is dropped either way.
    const Case cases[] = {
        {"bombing in a battle", true, kMissionStrategic, 1, 3},
        {"idle, bombing", false, kMissionStrategic, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* air = AddUnit(kUnitAir, kGermany, 1, 1, 14);
        // The mission comes first and the task after it, because the task is stored in the mission
        // that the checks read.
        SetMission(*air, c.mission, 3);
        Send(*air, MakeTaskEvent(air->GetID(), {1, 3}));
        CVQCombat battle(kBattleAir, CVQID(), 2);
        // The unit is only listed in the battle; the battle's own sides are not filled, as the
        // cancel is tested on the unit's list alone.
        if (c.inBattle) air->m_battles.AddTail(&battle);
        air->m_path = {2};
        air->CancelAllMovement();
        EXPECT_EQ(air->GetMission().m_task, c.task);
        EXPECT_EQ(air->GetMission().m_taskTarget, c.taskTarget);
        EXPECT_FALSE(air->HasPath());
        // The list holds the address of a local battle that ends with this iteration, so it is
        // emptied before that address becomes invalid.
        air->m_battles.RemoveAll();
        air->m_deleted = true;
    }
}

TEST_F(UnitMovementTest, TheTargetMessageComesOnlyAtTheLastProvince) {
    // The game lives on this test's stack while g_game points at it; TearDown clears the pointer.
    CVQGame game("", 1);
    game.m_started = 1;
    g_game = &game;
    g_humanPlayerFlags[kGermany] = 1;
    // With all four provinces under German control, the steps cross no foreign territory and the
    // path alone decides the result.
    for (int id = 1; id <= 4; ++id) m_map->SetController(id, kGermany);
    struct Case {
        const char* name;
        std::vector<int> path;
        size_t messages;
    };
    // Province 3 is the mission's target. The path {2, 3, 4} only crosses it, so no message comes
    // and the mission keeps type 1; {2, 3} ends there, which posts one message and resets the type
    // to 0.
    const Case cases[] = {{"passing through the target", {2, 3, 4}, 0}, {"ending at the target", {2, 3}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPostedMessages();
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
        army->FinishDevelopment();
        SetMission(*army, 1, 3);
        Send(*army, PathEvent(*army, true, c.path));
        Send(*army, StepEvent(*army, 2));
        Send(*army, StepEvent(*army, 3));
        size_t found = 0;
        // Counts only messages of kind 137, so other messages posted during the two steps do not
        // disturb the result.
        for (const SPostedMessage& m : GetPostedMessages()) found += m.kind == 137 ? 1 : 0;
        EXPECT_EQ(found, c.messages);
        // The attack runs only on arrival, where it ends: the army stands at its target.
        EXPECT_EQ(army->GetMission().m_type, c.messages ? 0 : 1);
        army->m_deleted = true;
    }
}

}  // namespace

namespace {

using SelectionTest = UnitMovementTest;

// SelectionTest is another name for the same fixture, so the roles, builders and TearDown above
// apply here too. One order is given to a selection of two units, and only the one that is not
// retreating may act on it.
TEST_F(SelectionTest, AMoveOrderGoesToEveryUnitThatIsNotRetreating) {
    for (ERole role : {ERole::kHost, ERole::kClient}) {
        SCOPED_TRACE(RoleName(role));
        SetRole(role);
        CVQUnit* marching = AddUnit(kUnitLand, kGermany, 1, 1);
        CVQUnit* retreating = AddUnit(kUnitLand, kGermany, 1, 1);
        retreating->m_retreating = true;
        CVQSelectedUnitList selection;
        selection.Add(marching);
        selection.Add(retreating);
        EXPECT_TRUE(marching->m_selected);
        ClearPublished();
        // An empty date sets no earliest start for the move.
        selection.AddMoveDestination(2, CGameDate());
        const std::vector<SPublished> orders = PublishedOf(_CVQEVT_UNITMOVE_ADD_DEST_);
        if (role == ERole::kClient) {
            // The client sends its orders to the host and runs nothing itself.
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0].ID(Rec::kAddDestUnit), marching->GetID());
            EXPECT_EQ(orders[0].U16(Rec::kAddDestProvince), 2);
            // An order from the selection replaces the path of the unit; it does not extend it.
            EXPECT_EQ(orders[0].U8(Rec::kAddDestReplace), 1);
            EXPECT_FALSE(marching->HasPath());
        } else {
            // The host carries the order out itself, so no order event is published and the path
            // is there as soon as the call returns.
            EXPECT_TRUE(orders.empty());
            EXPECT_EQ(marching->m_path, (std::vector<int>{2}));
        }
        EXPECT_FALSE(retreating->HasPath());
        // Clearing also takes the selected mark off the units, which has to happen while they are
        // still in use and before they are marked deleted.
        selection.Clear();
        EXPECT_FALSE(marching->m_selected);
        EXPECT_TRUE(selection.IsEmpty());
        marching->m_deleted = retreating->m_deleted = true;
        g_scheduler.RemoveAll();
    }
}

// The last argument of CanSelect tells adding (true) from starting a new selection (false). The
// unit's kind is compared only when adding to a selection that already holds something; whether
// the player may command the unit is checked in both modes.
TEST_F(SelectionTest, AddingToASelectionTakesOnlyTheFirstUnitsKind) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    CVQUnit* air = AddUnit(kUnitAir, kGermany, 1, 1, 13);
    CVQUnit* foreign = AddUnit(kUnitLand, kFrance, 3, 1);
    CVQSelectedUnitList selection;
    EXPECT_TRUE(selection.CanSelect(air, kGermany, true)) << "an empty selection takes any kind";
    selection.Add(army);
    EXPECT_FALSE(selection.CanSelect(air, kGermany, true));
    EXPECT_TRUE(selection.CanSelect(air, kGermany, false)) << "a new selection";
    EXPECT_FALSE(selection.CanSelect(foreign, kGermany, false));
    // France grants Germany control of its units. The foreign unit is a land unit like the first
    // one selected, so it can now even be added.
    Country(kFrance).control[kGermany] = true;
    EXPECT_TRUE(selection.CanSelect(foreign, kGermany, true)) << "a country granting control";
    selection.Clear();
}

}  // namespace

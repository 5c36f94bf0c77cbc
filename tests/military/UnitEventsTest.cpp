// The records a unit builds, read back at the offsets the unit server and its peers read.
#include "UnitTestSupport.h"

#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/MissionEvents.h"
#include "military/UnitEvents.h"
#include "shell/GameMessages.h"

#include <cmath>

using UnitEventsTest = CUnitWorldTest;

// Each record opens with a 26-byte head that has the event type at 0 and the receiver's 8-byte
// identity at 18, so an event's own fields begin at 26. The sizes are checked beside the offsets
// because a field added or widened anywhere moves what follows it, and the reader goes by fixed
// offsets.
TEST_F(UnitEventsTest, RecordsCarryTheirFieldsAndRunLocally) {
    const CVQID unit(kIdTypeFirstDynamic, 42);
    CGameDate start(3, 4, 5, 1940);
    CGameDate arrival = start;
    // Seventeen hours apart, so that a record with the two dates swapped would not pass.
    arrival.AddHours(17);

    auto dates = MakeUnitMoveDateEvent(_CVQEVT_UNITMOVEDATE_, unit, start, arrival);
    // The head of 26 plus two dates of 16 bytes each: 26 + 2 x 16 = 58.
    EXPECT_EQ(dates->GetData().size(), 58u);
    EXPECT_EQ(ReadIdentity(dates->GetData(), 18), unit);
    EXPECT_EQ(FieldDate(*dates, Rec::kMoveDateStart).GetTotalHours(), start.GetTotalHours());
    EXPECT_EQ(FieldDate(*dates, Rec::kMoveDateArrival).GetTotalHours(), arrival.GetTotalHours());
    // A date keeps its total hours 8 bytes in, and the arrival begins at 26 + 16 = 42, hence 50.
    // The raw offset pins the layout itself, where the named field above would move along with a
    // changed constant.
    EXPECT_EQ(FieldI32(*dates, 50), arrival.GetTotalHours());
    EXPECT_TRUE(dates->IsRunLocally());

    auto update = MakeServerMoveUpdateEvent(unit, 1234);
    EXPECT_EQ(update->GetData().size(), 36u);
    // The receiver is the unit server and not the unit, which travels as a field of its own; 26 +
    // 8 for that identity + 2 for the province gives the 36 bytes.
    EXPECT_EQ(ReadIdentity(update->GetData(), 18), CVQID(kIdTypeServer, kServerUnits));
    EXPECT_EQ(FieldID(*update, Rec::kUpdateUnit), unit);
    EXPECT_EQ(FieldU16(*update, Rec::kUpdateProvince), 1234);
    EXPECT_TRUE(update->IsRunLocally());

    // Addressed to a country, with the float as the single field after the head: 26 + 4 = 30.
    auto belligerence = MakeFloatEvent(_CVQEVT_BELLIGERENCE_, CVQID(kIdTypeCountry, 5), 2.5f);
    EXPECT_EQ(belligerence->GetData().size(), 30u);
    EXPECT_EQ(FieldF32(*belligerence, 26), 2.5f);
    EXPECT_TRUE(belligerence->IsRunLocally());
}

// Raw offsets are used here so that a change to a named field constant cannot hide a change to the
// bytes.
TEST_F(UnitEventsTest, TaskAndMissionOrdersHaveTheirBytes) {
    const CVQID unit(kIdTypeFirstDynamic, 7);
    // Task and location take two bytes each, at 26 and 28, which ends the record at 30.
    auto task = MakeTaskEvent(unit, {1, 5});
    EXPECT_EQ(task->GetData().size(), 30u);
    EXPECT_EQ(FieldU16(*task, 0), _CVQEVT_SET_TASK_);
    EXPECT_EQ(ReadIdentity(task->GetData(), 18), unit);
    EXPECT_EQ(FieldU16(*task, 26), 1);
    EXPECT_EQ(FieldU16(*task, 28), 5);

    SMissionOrder order;
    order.type = kMissionRebase;
    order.target = 6;
    order.scope = 3;
    order.unit = unit;
    order.percentage = 0.75f;
    // Day and night differ so that swapping their two neighbouring bytes, 44 and 45, would show.
    order.day = false;
    order.night = true;
    order.start = CGameDate(5, 1, 3, 1940);
    order.end = CGameDate(7, 2, 4, 1941);
    auto mission = MakeMissionEvent(unit, order);
    // After the head come type, target and scope at two bytes each (26 to 31), the unit's identity
    // (32 to 39), the percentage (40 to 43), the day and night bytes (44, 45) and two 16-byte
    // dates from 46 and 62, which end at 78.
    EXPECT_EQ(mission->GetData().size(), 78u);
    EXPECT_EQ(FieldU16(*mission, 26), kMissionRebase);
    EXPECT_EQ(FieldU16(*mission, 28), 6);
    EXPECT_EQ(FieldU16(*mission, 30), 3);
    EXPECT_EQ(FieldI32(*mission, 32), unit.type);
    EXPECT_EQ(FieldI32(*mission, 36), unit.id);
    EXPECT_EQ(FieldF32(*mission, 40), 0.75f);
    EXPECT_EQ(FieldU8(*mission, 44), 0);
    EXPECT_EQ(FieldU8(*mission, 45), 1);
    EXPECT_EQ(FieldU8(*mission, 46), 5) << "the start's hour byte";
    EXPECT_EQ(FieldI32(*mission, 54), order.start.GetTotalHours());
    // The end date begins at 46 + 16 = 62 and has its total hours 8 bytes further on, as the start
    // has at 54.
    EXPECT_EQ(FieldI32(*mission, 70), order.end.GetTotalHours());

    // Decoding into a fresh order shows that the values come out of the record and are not left
    // over from the one that built it.
    SMissionOrder read;
    ASSERT_TRUE(DecodeMissionEvent(*mission, read));
    EXPECT_EQ(read.type, order.type);
    EXPECT_EQ(read.target, order.target);
    EXPECT_EQ(read.unit, unit);
    EXPECT_EQ(read.end.GetTotalHours(), order.end.GetTotalHours());
}

// A valid mission and a valid task are set first, so that each refused order has known,
// non-default values it could spoil. The cases share one army, since none of them may change it.
TEST_F(UnitEventsTest, OrdersWithFieldsOutOfRangeChangeNothing) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    SMissionOrder good;
    good.type = 5;
    good.target = 3;
    army.HandleEvent(MakeMissionEvent(army.GetID(), good).get());
    army.HandleEvent(MakeTaskEvent(army.GetID(), {1, 4}).get());
    struct Case {
        const char* name;
        std::unique_ptr<CVQEvent> event;
    };
    // Each bad order is a copy of the good one with one field changed, so that field alone can be
    // the ground for the refusal.
    SMissionOrder badType = good;
    badType.type = 40;
    SMissionOrder badProvince = good;
    // The record has two bytes for the target, too few for 99999; cut to its low 16 bits it reads
    // 34463, which has to be off the map as well.
    badProvince.target = 99999;
    SMissionOrder notANumber = good;
    // A NaN compares false with both ends of a range, so a test for "too small or too large" lets
    // it through; the handler has to refuse it on its own terms.
    notANumber.percentage = std::nanf("");
    Case cases[] = {
        {"mission type 40", MakeMissionEvent(army.GetID(), badType)},
        {"mission target off the map", MakeMissionEvent(army.GetID(), badProvince)},
        {"percentage not a number", MakeMissionEvent(army.GetID(), notANumber)},
        {"task 2", MakeTaskEvent(army.GetID(), {2, 4})},
        {"task location off the map", MakeTaskEvent(army.GetID(), {1, 4000})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused order still counts as consumed, so the return value does not tell a refusal
        // from a success; the mission's fields below do.
        EXPECT_EQ(army.HandleEvent(c.event.get()), kEventConsumed);
        EXPECT_EQ(army.GetMission().m_type, 5);
        EXPECT_EQ(army.GetMission().m_target, 3);
        EXPECT_EQ(army.GetMission().m_task, 1);
        EXPECT_EQ(army.GetMission().m_taskTarget, 4);
    }
}

// Two orders whose result differs from what they name: an attack aimed at the army's own province
// leaves no mission but keeps the province as the task target, and a rebase changes the air
// group's base while the order is being handled, with no hour passing.
TEST_F(UnitEventsTest, MissionOrdersFollowTheirSpecialCases) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 2);
    SMissionOrder attack;
    attack.type = 1;
    attack.target = 2;
    army.HandleEvent(MakeMissionEvent(army.GetID(), attack).get());
    EXPECT_EQ(army.GetMission().m_type, kMissionNone) << "an attack on its own province";
    EXPECT_EQ(army.GetMission().m_taskTarget, 2);

    CVQUnit& air = AddUnit(kUnitAir, kFirst, 1);
    air.m_base = 1;
    SMissionOrder rebase;
    rebase.type = kMissionRebase;
    rebase.target = 3;
    air.HandleEvent(MakeMissionEvent(air.GetID(), rebase).get());
    EXPECT_EQ(air.m_base, 3) << "the base moves at once";
}

// The hop is measured in ranges of the group, and each range costs miscCombat[118] times the
// division's effective maximum organisation. Were that maximum 30, one range would cost 0.1 x 30 =
// 3 and take 10 down to 7, while three would cost 9 and leave 1, which is also the floor.
TEST_F(UnitEventsTest, RebasingAnAirGroupCostsOrganisationByTheHop) {
    // Combat value 118 scales the cost, 119 is the floor.
    g_global->miscCombat[118] = 0.1f;
    g_global->miscCombat[119] = 1.0f;
    struct Case {
        const char* name;
        int target;
        float range;
        float brigadeRange;
        float ranges;  // the hop in ranges after the clamp
    };
    // Provinces lie 100 map pixels apart; the hop is clamped to three ranges.
    const float hop = ProvinceDistance(1, 2) * 100.0f;
    // Division ranges are kept at a hundred times the map distance, so a range equal to hop covers
    // the way from province 1 to 2 exactly once. A brigade range of 0 means no limit from a
    // brigade; otherwise the shorter of the two counts, as in the third case, where the division
    // alone would make it half a range.
    const Case cases[] = {
        {"a short hop", 2, hop, 0.0f, 1.0f},
        {"a hop longer than three ranges", 7, hop, 0.0f, 3.0f},
        {"a brigade's shorter range", 2, 2.0f * hop, hop, 1.0f},
        {"a range of 0 pays nothing", 2, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new group for each case, as the order moves the base and lowers the organisation of
        // the one it is given.
        CVQUnit& air = AddUnit(kUnitAir, kFirst, 1);
        // Base and location are both province 1, so the hop starts there.
        air.m_base = 1;
        CDivision& division = AddDivision(air, 13, 100.0f, 10.0f);
        division.m_range = c.range;
        division.m_brigadeRange = c.brigadeRange;
        SMissionOrder rebase;
        rebase.type = kMissionRebase;
        rebase.target = c.target;
        air.HandleEvent(MakeMissionEvent(air.GetID(), rebase).get());
        const float expected = std::max(1.0f, 10.0f - c.ranges * 0.1f * division.GetEffectiveMaxOrganisation());
        EXPECT_NEAR(division.m_organisation, expected, 1e-3f);
        // With a maximum of 0 the formula would expect 10 in every row, and the costs would go
        // untested.
        ASSERT_GT(division.GetEffectiveMaxOrganisation(), 0.0f);
        // A range of 0 must not be divided by: the quotient would be infinite, or NaN for a hop of
        // length 0, and would spread into the organisation.
        EXPECT_FALSE(std::isnan(division.m_organisation));
    }
}

// A control order takes effect by the present state: with no controller set it puts the named
// country in command, and with one set it clears it, whichever country it names.
TEST_F(UnitEventsTest, AControlOrderTogglesAndASecondReturnsControlToTheOwner) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    auto control = [&](int country) {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_UNIT_CONTROL_, army.GetID());
        event->SetID(Rec::kControlUnit, army.GetID()).SetI32(Rec::kControlCountry, country);
        return army.HandleEvent(event.get());
    };
    EXPECT_EQ(control(kSecond), kEventConsumed);
    EXPECT_EQ(army.m_controller, kSecond);
    control(kSecond);
    // Ordering the same country twice is how a command is taken back.
    EXPECT_EQ(army.m_controller, CVQUnit::kNoController);
    control(kFirst);
    // The owner's index and kNoController are different states although the owner commands in
    // both; the next order ends the first and would start a command from the second.
    EXPECT_EQ(army.m_controller, kFirst) << "an order naming the owner sets its index";
    control(kSecond);
    // Naming kSecond here only ends the owner's explicit command; a further order would be needed
    // to put kSecond in charge.
    EXPECT_EQ(army.m_controller, CVQUnit::kNoController);
}

// The control orders' messages start with an empty text and name the two sides as the order's
// handler lists them; each goes to the unit's province.
TEST_F(UnitEventsTest, AControlOrderTellsThePlayerWhoCommandsTheUnitNow) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 2);
    army.SetName("1st Army");
    Country(kFirst).SetName("Owner");
    Country(kSecond).SetName("Ally");
    auto control = [&](int country) {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_UNIT_CONTROL_, army.GetID());
        event->SetID(Rec::kControlUnit, army.GetID()).SetI32(Rec::kControlCountry, country);
        army.HandleEvent(event.get());
    };
    struct Case {
        const char* name;
        // The state before the order picks the message: with no controller the owner reads kind 62
        // and the ally 60, with the owner in explicit command they read 63 and 65.
        int controller;  // before the order
        int human;
        int kind;
        int subject;
        std::vector<std::string> args;
    };
    // Handed to the ally, seen from either side: from the owner's own command (164), and after
    // an order that named the owner itself.
    const Case cases[] = {
        {"the owner hands it over", CVQUnit::kNoController, kFirst, 62, kSecond, {"", "Ally", "1st Army"}},
        {"the ally is handed it", CVQUnit::kNoController, kSecond, 60, kFirst, {"", "Owner", "1st Army"}},
        {"the owner, commanding it itself, hands it over", kFirst, kFirst, 63, kSecond, {"", "Ally", "1st Army"}},
        {"the ally is handed it by the commanding owner", kFirst, kSecond, 65, kSecond, {"", "1st Army", "Owner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written directly, because the order toggles and the case before may have left the unit
        // under either state.
        army.m_controller = c.controller;
        // Flag 1 marks the country played on this machine. One side has it at a time, so that a
        // single message is expected, and it is cleared again before the next case.
        g_humanPlayerFlags[c.human] = 1;
        ClearPostedMessages();
        control(kSecond);
        g_humanPlayerFlags[c.human] = 0;
        // An assertion that stops the test, since element 0 is read next and an empty list has
        // none.
        ASSERT_EQ(GetPostedMessages().size(), 1u);
        const SPostedMessage& message = GetPostedMessages()[0];
        EXPECT_EQ(message.kind, c.kind);
        // The subject is not simply the other side: kind 65 names the ally that reads it, and its
        // texts put the unit before the owner, unlike the other three.
        EXPECT_EQ(message.subject, c.subject);
        EXPECT_EQ(message.args, c.args);
        EXPECT_EQ(message.target, 2);
    }
    // The posted messages are shared by the whole program, so the list is left empty for whichever
    // test runs next.
    ClearPostedMessages();
}

// A fleet's finished mission opens the unit in its side window; the texts are an empty one, the
// fleet's name and the mission's name.
TEST_F(UnitEventsTest, AnExpiredMissionsMessageOpensTheFleetsWindow) {
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 6);
    fleet.SetName("Home Fleet");
    SMissionOrder patrol;
    patrol.type = 1;
    patrol.target = 5;
    patrol.end = CGameDate(0, 0, 0, 1939);  // over before today
    fleet.HandleEvent(MakeMissionEvent(fleet.GetID(), patrol).get());
    // Set only after the patrol has been ordered, so the message can come from nothing but the
    // order that replaces it.
    g_humanPlayerFlags[kFirst] = 1;
    ClearPostedMessages();
    SMissionOrder none;
    // The message is posted when an expired mission is replaced, here by the empty default order,
    // and not at the moment its end date passes.
    fleet.HandleEvent(MakeMissionEvent(fleet.GetID(), none).get());
    g_humanPlayerFlags[kFirst] = 0;
    ASSERT_EQ(GetPostedMessages().size(), 1u);
    const SPostedMessage& message = GetPostedMessages()[0];
    EXPECT_EQ(message.kind, 108);
    // Three texts have to be there before they are read by index.
    ASSERT_EQ(message.args.size(), 3u);
    EXPECT_EQ(message.args[0], "");
    EXPECT_EQ(message.args[1], "Home Fleet");
    EXPECT_EQ(message.identity, fleet.GetID());
    EXPECT_EQ(message.window, 5);
    ClearPostedMessages();
}

// Only the player of this machine is told: a human elsewhere (2), the rebels (4) and the aliens
// (5) read their own messages on their own machines, or none at all.
TEST_F(UnitEventsTest, UnitMessagesGoToThisMachinesPlayerOnly) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 2);
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 6);
    const auto handOver = [&] {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_UNIT_CONTROL_, army.GetID());
        event->SetID(Rec::kControlUnit, army.GetID()).SetI32(Rec::kControlCountry, kSecond);
        army.HandleEvent(event.get());
        // The command is ended by hand, since a second order would toggle it and the next call has
        // to start again from a unit without a controller.
        army.m_controller = CVQUnit::kNoController;
    };
    // Two orders are needed for one message: a patrol that is already over, then an empty order
    // that ends it.
    const auto endMission = [&] {
        SMissionOrder patrol;
        patrol.type = 1;
        patrol.target = 5;
        patrol.end = CGameDate(0, 0, 0, 1939);
        fleet.HandleEvent(MakeMissionEvent(fleet.GetID(), patrol).get());
        fleet.HandleEvent(MakeMissionEvent(fleet.GetID(), SMissionOrder{}).get());
    };
    const auto spotConvoy = [&] {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_CONVOY_SPOTTED_, fleet.GetID());
        fleet.HandleEvent(event.get());
    };
    // Three flags on each of two countries make six runs. Both countries are tried because the
    // hand-over concerns the owner and the ally, while the fleet's two events concern the owner.
    for (const int flag : {2, 4, 5}) {
        for (const int human : {kFirst, kSecond}) {
            SCOPED_TRACE(testing::Message() << "flag " << flag << " of country " << human);
            g_humanPlayerFlags[human] = flag;
            ClearPostedMessages();
            handOver();
            endMission();
            spotConvoy();
            g_humanPlayerFlags[human] = 0;
            // The text after the check is built only when the check fails, so element 0 is not
            // read while the list is empty, as it should be.
            EXPECT_TRUE(GetPostedMessages().empty()) << "kind " << GetPostedMessages()[0].kind;
        }
    }
    // The same orders tell the owner when it is played here.
    g_humanPlayerFlags[kFirst] = 1;
    ClearPostedMessages();
    handOver();
    endMission();
    spotConvoy();
    g_humanPlayerFlags[kFirst] = 0;
    std::vector<int> kinds;
    for (const SPostedMessage& message : GetPostedMessages()) kinds.push_back(message.kind);
    // This is the counterpart that gives the empty lists above their meaning: the same three
    // actions do post, one message each in the order of the calls, once the flag is 1.
    EXPECT_EQ(kinds, (std::vector<int>{62, 108, 111}));
    ClearPostedMessages();
}

// The cases cover an identity that names no unit, a passenger or carrier of the wrong kind, and an
// army its would-be carrier does not hold. They share their units, as each order must leave
// everything where it was.
TEST_F(UnitEventsTest, LoadOrdersNamingNoUnitOrTheWrongKindChangeNothing) {
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 0);
    CVQUnit& air = AddUnit(kUnitAir, kFirst, 1);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    CVQUnit& otherAir = AddUnit(kUnitAir, kFirst, 1);
    struct Case {
        const char* name;
        CVQUnit* receiver;
        uint16_t type;
        CVQID loaded;
    };
    const Case cases[] = {
        {"no unit", &fleet, _CVQEVT_LOAD_ON_SHIP_, CVQID(kIdTypeFirstDynamic, 999)},
        {"an air group boarding a fleet", &fleet, _CVQEVT_LOAD_ON_SHIP_, otherAir.GetID()},
        {"an army ordered aboard an air group as a ship", &air, _CVQEVT_LOAD_ON_SHIP_, army.GetID()},
        {"an army dropped by a fleet", &fleet, _CVQEVT_UNLOAD_PARATROOPER_, army.GetID()},
        {"an air group dropping an army it does not carry", &air, _CVQEVT_UNLOAD_PARATROOPER_, army.GetID()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto event = std::make_unique<CVQRecordEvent>(c.type, c.receiver->GetID());
        // Loading and dropping both read the other unit from the same field, so one way of
        // building the record serves both event types.
        event->SetID(Rec::kParatroopFirst, c.loaded);
        c.receiver->HandleEvent(event.get());
        EXPECT_TRUE(c.receiver->m_carried.empty());
        EXPECT_EQ(army.GetLocation(), 1);
        EXPECT_EQ(otherAir.GetLocation(), 1);
        // A drop that was refused only halfway could leave the army on its province but marked as
        // a paratrooper.
        EXPECT_FALSE(army.m_paratrooper);
    }
}

// Deletion is tested before the event's type matters: a deleted unit reports the event as not
// handled, where a living one that refuses an order reports it consumed.
TEST_F(UnitEventsTest, ADeletedUnitAnswersNothing) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    army.m_deleted = true;
    for (uint16_t type : {_CVQEVT_TIMER_HOUR_, _CVQEVT_UNIT_PATROL_, _CVQEVT_SET_TASK_, _CVQEVT_UNITMOVE_}) {
        auto event = std::make_unique<CVQRecordEvent>(type, army.GetID());
        EXPECT_EQ(army.HandleEvent(event.get()), kEventNotHandled) << type;
    }
}

// The frame follows the number of divisions: one gives 1, two or three give 2, four give 3. No
// divisions also give 1, and a lone division with a maximum strength as small as 0.3 drops to 0.
TEST_F(UnitEventsTest, CounterSizeFollowsTheDivisions) {
    struct Case {
        std::vector<float> maxStrengths;
        int frame;
    };
    const Case cases[] = {{{}, 1}, {{0.3f}, 0}, {{100.0f}, 1}, {{100.0f, 100.0f}, 2},
                          {{1, 1, 1}, 2},   {{1, 1, 1, 1}, 3}};
    for (const Case& c : cases) {
        CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
        for (float s : c.maxStrengths) AddDivision(army, 0).m_maxStrength = s;
        EXPECT_EQ(army.GetCounterSizeFrame(), c.frame) << c.maxStrengths.size();
    }
}

// Direction 0 is straight towards negative dy and the numbers run on through positive dx. The
// sectors are centred on their directions, so each reaches 22.5 degrees to either side: (10, -3)
// lies about 17 degrees off direction 2 and still belongs to it, as (3, -10) does to direction 0.
TEST_F(UnitEventsTest, DirectionCoversFortyFiveDegreesEach) {
    struct Case {
        int dx, dy, direction;
    };
    const Case cases[] = {{0, -10, 0}, {10, -10, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4},
                          {-10, 10, 5}, {-10, 0, 6}, {-10, -10, 7}, {10, -3, 2}, {3, -10, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetCompassDirection(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
}

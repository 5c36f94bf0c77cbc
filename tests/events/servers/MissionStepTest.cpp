// A mission's hourly step on the host: when it acts, the orders that move the unit, the spread
// of air groups over targets, the end of a sea transport; and nothing on a client.
#include "ServerWorld.h"
#include "core/Text.h"
#include "events/RecordEvents.h"
#include "military/MissionEvents.h"
#include "shell/GameMessages.h"
#include "world/Building.h"

namespace {

// Each test builds units in the fixture's world, gives them a mission and calls one entry point: a
// validity check such as IsActiveNow, or Run, Step or RunAirMission. It then reads the outcome
// from the mission's fields, the unit's base and movement, the province's air load, the posted
// messages or the published events. Role, player flags and game date steer the result, so they are
// set before the call. Tests that count events or messages clear the earlier ones first, and the
// host and client comparisons play both machines in one process by switching the role.
class MissionStepTest : public CServerWorldTest {
protected:
    // Messages and player flags are globals that outlive the fixture object, so a value left here
    // would change what the next test sees. The base teardown runs last, after this class has
    // cleared its own traces.
    void TearDown() override {
        ClearPostedMessages();
        for (int& flag : g_humanPlayerFlags) flag = 0;
        CServerWorldTest::TearDown();
    }

    // A ship or wing with full stocks, then the fuel share asked for.
    static void SetStocks(CVQUnit& unit, float supplyShare, float oilShare) {
        for (auto& d : unit.m_divisions) {
            // The maxima are fixed at 100 whatever the model, so a share is exact: 0.89 gives 89
            // of 100 in every division.
            d->m_maxSupplyStock = 100.0f;
            d->m_maxOilStock = 100.0f;
            d->m_supplies = 100.0f * supplyShare;
            d->m_oil = 100.0f * oilShare;
        }
    }
    // The two true flags allow the mission by night and by day, in that order, and the default
    // dates set neither a start nor an end. A test of one condition therefore isn't stopped by
    // another. Scope 0 names the target alone.
    static void Assign(CVQUnit& unit, int type, int target, int scope = 0) {
        unit.GetMission().Assign(type, target, scope, 0.25f, true, true, CGameDate(), CGameDate());
    }
};

TEST_F(MissionStepTest, SettingAMissionMovesOrStopsTheUnit) {
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    army->FinishDevelopment();
    army->GetMission().SendSetMission(*army, 1, 2, 0, 0.25f, true, false, true, CGameDate(), CGameDate());
    EXPECT_EQ(army->GetMission().m_type, 1);
    EXPECT_EQ(army->GetDestination(), 2) << "an attack moves the army";
    // A repeated order must neither clear nor reverse the move in progress, so the destination is
    // checked again with identical arguments.
    army->GetMission().SendSetMission(*army, 1, 2, 0, 0.25f, true, false, true, CGameDate(), CGameDate());
    EXPECT_EQ(army->GetDestination(), 2) << "the same order again leaves the move alone";
    army->GetMission().SendCancelMission(*army);
    EXPECT_EQ(army->GetMission().m_type, 0);
    EXPECT_FALSE(army->IsMoving()) << "cancelling stops it";
}

TEST_F(MissionStepTest, FleetInPortSailsOnlyWithNinetyPercentStocks) {
    // With a war on, an inactive result below can't be put down to peace.
    Country(kGermany).SetWarSummary(1);
    struct Case {
        const char* name;
        int province;
        float oil;
        bool active;
    };
    // The limit is inclusive: 90 of 100 sails and 89 doesn't. The third case repeats 0.89 at sea
    // and is active, which shows that the limit applies in port alone. Supplies are full
    // throughout, so oil decides.
    const Case cases[] = {{"in port at 0.89", 4, 0.89f, false}, {"in port at 0.9", 4, 0.9f, true}, {"at sea at 0.89", kSea, 0.89f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, c.province, 1, 21);
        SetStocks(*fleet, 1.0f, c.oil);
        Assign(*fleet, 25, kSea);
        EXPECT_EQ(fleet->GetMission().IsActiveNow(*fleet), c.active);
    }
}

TEST_F(MissionStepTest, AirGroupAtBaseNeedsStocksAndFlyingWeather) {
    Country(kGermany).SetWarSummary(1);
    struct Case {
        const char* name;
        float supplies;
        int weather;
        int type;
        bool atWar;
        bool active;
    };
    // The first case is the baseline that must be active. The next three each change one input,
    // supplies or weather, so a failure points to a single rule. The last switches to type 9 and
    // takes the war away.
    const Case cases[] = {
        {"stocked", 1.0f, kWeatherClear, 10, true, true},
        // Below 0.2 of its supplies a group is worn, which the base rule of 0.1 never reaches.
        {"short of supplies", 0.19f, kWeatherClear, 10, true, false},
        {"storm", 1.0f, kWeatherStorm, 10, true, false},
        {"blizzard", 1.0f, kWeatherBlizzard, 10, true, false},
        {"air superiority needs a war", 1.0f, kWeatherClear, 9, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Country(kGermany).SetWarSummary(c.atWar ? 1 : 0);
        // The weather is set in province 1, where the group is based, and not at its target,
        // province 3.
        m_map->operator[](1).weather = c.weather;
        CVQUnit* air = AddUnit(kUnitAir, kGermany, 1, 1, 15);
        // The base has to match the province the group stands in, or the rules for a group at its
        // base wouldn't be the ones tested.
        air->m_base = 1;
        SetStocks(*air, c.supplies, 1.0f);
        Assign(*air, c.type, 3);
        EXPECT_EQ(air->GetMission().IsActiveNow(*air), c.active);
    }
    m_map->operator[](1).weather = kWeatherClear;
}

TEST_F(MissionStepTest, NightIsJudgedAtTheHourTheGroupArrives) {
    Country(kGermany).SetWarSummary(1);
    CVQUnit* air = AddUnit(kUnitAir, kGermany, 1, 1, 15);
    air->m_base = 1;
    SetStocks(*air, 1.0f, 1.0f);
    const int flight = CVQUnitServer::ComputeMoveTime(air, 1, 3);
    // With a flight of zero hours the departure and arrival would be the same moment, and the
    // search below could never find light at one and dark at the other.
    ASSERT_GT(flight, 0);
    // An hour at which the target still lies in daylight but is dark when the group gets there.
    CGameDate now = GetCurrentDate();
    bool found = false;
    // Two days of hours are enough to meet a nightfall whatever the starting hour. If the flight
    // takes 3 hours and darkness begins at 20, the search stops at 17: light at 17, dark at 20.
    for (int hour = 0; hour < 48 && !found; ++hour, now.AddHours(1)) {
        CGameDate arrival = now;
        arrival.AddHours(flight);
        found = !CProvince::GetNightState(&(*m_map)[3], now) && CProvince::GetNightState(&(*m_map)[3], arrival);
        // Leaving here skips the loop's increment, which would otherwise move the date one hour
        // past the one just found.
        if (found) break;
    }
    ASSERT_TRUE(found);
    g_gameClock->SetDate(now);
    // A night-only ground attack.
    air->GetMission().Assign(10, 3, 0, 0.25f, true, false, CGameDate(), CGameDate());
    EXPECT_TRUE(air->GetMission().IsActiveNow(*air)) << "dark on arrival";
    // Group, hour and target are unchanged and the two flags are swapped, so the opposite result
    // can come from nothing but the arrival hour.
    air->GetMission().Assign(10, 3, 0, 0.25f, false, true, CGameDate(), CGameDate());
    EXPECT_FALSE(air->GetMission().IsActiveNow(*air)) << "a day-only mission would arrive at night";
}

TEST_F(MissionStepTest, SecondGroundAttackGroupGoesElsewhere) {
    SetWar(kGermany, kFrance);
    Country(kGermany).SetWarSummary(1);
    // Two equal armies, one in province 3 and one in province 4, give the area two targets of the
    // same worth.
    CVQUnit* left = AddUnit(kUnitLand, kFrance, 3, 2);
    CVQUnit* right = AddUnit(kUnitLand, kFrance, 4, 2);
    (void)left;
    (void)right;
    m_map->operator[](1).AddBuilding(kBuildingTypeAirBase, 1.0f);
    // The groups differ in size so that the load on a province tells which of them chose it.
    const int d1 = 3, d2 = 2;
    CVQUnit* first = AddUnit(kUnitAir, kGermany, 1, d1, 15);
    CVQUnit* second = AddUnit(kUnitAir, kGermany, 1, d2, 15);
    for (CVQUnit* group : {first, second}) {
        group->m_base = 1;
        // The range is made huge so that distance rules out neither target.
        for (auto& wing : group->m_divisions) wing->m_range = 10000.0f;
        Assign(*group, 10, 3, 1);  // the area of provinces 1-4
    }
    // The order matters: the first group's run leaves a load of 3 on province 3, and that load is
    // what turns the second away. Its divisor there is 2 + 3 + 2 = 7, while province 4 carries no
    // load yet.
    first->GetMission().Run(*first);
    EXPECT_FLOAT_EQ(m_map->operator[](3).airMissionLoad[10], static_cast<float>(d1)) << "equal scores: the first wins";
    second->GetMission().Run(*second);
    EXPECT_FLOAT_EQ(m_map->operator[](4).airMissionLoad[10], static_cast<float>(d2))
        << "divided by d2 + d1 + 2 at the first target, the second group takes the other";
}

TEST_F(MissionStepTest, SeaTransportEndsAtItsBaseWithAMessage) {
    // Flag 1 marks a human player at this machine, which is what lets the message appear here.
    g_humanPlayerFlags[kGermany] = 1;
    g_text.Store("MISSION_SEA_TRANSPORT", "Sea transport");
    CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, 4, 1, 30);
    // The fleet stands in its base, province 4, with no armies aboard, while its target is
    // province 2. Being home and empty ends the transport, not reaching the target.
    fleet->m_base = 4;
    Assign(*fleet, 28, 2);
    fleet->GetMission().Run(*fleet);
    EXPECT_EQ(fleet->GetMission().m_type, 0);
    // This has to stop the test on failure, because taking the last element of an empty list is
    // undefined.
    ASSERT_FALSE(GetPostedMessages().empty());
    // As every other finished naval mission: the fleet's name, then the mission's; its detail
    // button selects the fleet and opens the unit window.
    const SPostedMessage& message = GetPostedMessages().back();
    EXPECT_EQ(message.kind, 108);
    EXPECT_EQ(message.args, (std::vector<std::string>{"", fleet->GetName(), "Sea transport"}));
    EXPECT_EQ(message.identity, fleet->GetID());
    EXPECT_EQ(message.window, 5);
}

TEST_F(MissionStepTest, ClientsLeaveTheStepToTheHost) {
    SetRole(EServerRole::kClient);
    // The army already stands in its target province, so the attack has arrived before the first
    // step.
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
    Assign(*army, 1, 2);
    army->GetMission().Step(*army);
    EXPECT_EQ(army->GetMission().m_type, 1) << "the host cancels an attack that has arrived";
    SetRole(EServerRole::kHost);
    // The same call on the same army now cancels the mission, which proves that the role alone
    // held it back before.
    army->GetMission().Step(*army);
    EXPECT_EQ(army->GetMission().m_type, 0);
}

TEST_F(MissionStepTest, AWornGroupAtItsBaseHasItsExpiredMissionCancelled) {
    Country(kGermany).SetWarSummary(1);
    CVQUnit* air = AddUnit(kUnitAir, kGermany, 1, 1, 15);
    air->m_base = 1;
    SetStocks(*air, 1.0f, 1.0f);
    Assign(*air, 10, 3);
    CMission& mission = air->GetMission();
    mission.m_task = 1;
    mission.m_end = GetCurrentDate();
    mission.m_end.AddHours(-1);
    // Stocks stay full and strength drops to a tenth, so wear here comes from losses and not from
    // missing supplies.
    for (auto& d : air->m_divisions) d->m_strength = d->m_maxStrength * 0.1f;  // worn
    // If the group didn't count as worn, the checks below could pass by another path and prove
    // nothing about this one.
    ASSERT_TRUE(mission.IsUnitWorn(*air));
    mission.RunAirMission(*air);
    EXPECT_EQ(air->GetMission().m_type, kMissionNone);
    EXPECT_FALSE(air->IsMoving());
}

// Off duty at its task location a patrol or a strike drops its task, and the peers hear of it:
// the step that decides it runs on the host alone.
TEST_F(MissionStepTest, AnOffDutyTaskAtItsLocationIsDroppedOnEveryMachine) {
    Country(kGermany).SetWarSummary(1);
    struct Case {
        const char* name;
        int kind, province, type, target, model;
    };
    const Case cases[] = {{"a naval patrol", kUnitNaval, kSea, 25, kSea, 21},
                          {"a ground strike", kUnitAir, 1, 10, 3, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* unit = AddUnit(c.kind, kGermany, c.province, 1, c.model);
        unit->m_base = 1;
        SetStocks(*unit, 1.0f, 1.0f);
        Assign(*unit, c.type, c.target);
        CMission& mission = unit->GetMission();
        mission.m_start = GetCurrentDate();
        mission.m_start.AddHours(48);  // not yet on duty
        mission.m_task = 1;
        // Making the task's target the unit's own province puts it at its task location. For the
        // strike this is province 1, although the mission's target is 3.
        mission.m_taskTarget = c.province;
        // Cleared after the setup, so the single event counted below can come from nothing but the
        // step.
        ClearPublished();
        mission.Step(*unit);
        EXPECT_EQ(mission.m_task, 0);
        EXPECT_EQ(mission.m_taskTarget, c.province);
        const auto sent = PublishedOf(_CVQEVT_SET_TASK_);
        ASSERT_EQ(sent.size(), 1u);
        // The event carries the unit's ID, which is how a peer knows whose task to drop.
        EXPECT_EQ(sent[0].addressee, unit->GetID());
    }
}

// The host's hourly step ends a rebase at its target, an airborne assault or a landing without
// armies, a sea transport home and empty, and keeps an artillery army's task at its target; the
// owner's player sits at the client. A client that runs what the host sent ends where the host
// did, and only the player's machine shows that the transport is over.
TEST_F(MissionStepTest, WhatTheHostsStepEndsEndsAlikeOnEveryMachine) {
    g_text.Store("MISSION_SEA_TRANSPORT", "Sea transport");
    struct Case {
        const char* name;
        int kind, province, base, type, target, model;
        bool message;
    };
    const Case cases[] = {
        {"an air rebase where the group stands", kUnitAir, 1, 1, kMissionRebase, 1, 15, false},
        {"an airborne assault without armies", kUnitAir, 1, 1, 21, 3, 15, false},
        {"a fleet rebase at its target, its base lost", kUnitNaval, 4, 0, kMissionRebase, 4, 21, false},
        {"an amphibious assault at its base without armies", kUnitNaval, 4, 4, kMissionAmphibious, 3, 21, false},
        {"a sea transport at its base without armies", kUnitNaval, 4, 4, kMissionSeaTransport, 2, 21, true},
        {"an artillery army called away from its target", kUnitLand, 2, 0, 8, 3, 0, false},
    };
    // A snapshot of what both machines must agree on, taken by value because the same unit is
    // reset and used again for the client.
    struct SState {
        int type, target, task, taskTarget, base;
        std::vector<int> messages;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* unit = AddUnit(c.kind, kGermany, c.province, 1, c.model);
        // Run once per role, this returns the unit to the same start, so the client doesn't
        // inherit what the host's step has already changed.
        auto setUp = [&] {
            unit->m_base = c.base;
            SetStocks(*unit, 1.0f, 1.0f);
            Assign(*unit, c.type, c.target);
            // The task target starts at the unit's own province. For the artillery army that is 2,
            // so finding 3 after the step shows that the step wrote it.
            unit->GetMission().m_taskTarget = c.province;
            ClearPostedMessages();
        };
        auto stateOf = [&] {
            const CMission& m = unit->GetMission();
            SState state{m.m_type, m.m_target, m.m_task, m.m_taskTarget, unit->m_base, {}};
            for (const SPostedMessage& message : GetPostedMessages()) state.messages.push_back(message.kind);
            return state;
        };

        SetRole(EServerRole::kHost);
        // Flag 2 marks a human player at another machine, so the host must show nothing.
        g_humanPlayerFlags[kGermany] = 2;
        setUp();
        ClearPublished();
        unit->GetMission().Step(*unit);
        const SState host = stateOf();
        std::vector<EventBlock> sent;
        for (const SPublished& p : Published()) sent.push_back(p.data);
        // The blocks are copied before the queue is emptied, and what still waits there can't run
        // a second time beside the replay.
        DropQueued();
        const bool keepsMission = c.type == 8;
        EXPECT_EQ(host.type, keepsMission ? c.type : kMissionNone);
        if (keepsMission) {
            EXPECT_EQ(host.taskTarget, c.target);
        }
        // The fleet starts with base 0 and must end with province 4, so a rebase that merely
        // cleared the mission would fail here.
        if (c.kind == kUnitNaval && c.type == kMissionRebase) {
            EXPECT_EQ(host.base, c.target);
        }
        EXPECT_TRUE(host.messages.empty()) << "the player is not at the host";

        SetRole(EServerRole::kClient);
        g_humanPlayerFlags[kGermany] = 1;
        setUp();
        // The client never calls Step: the host's blocks, processed at once and in the order sent,
        // are all that changes its state.
        for (const EventBlock& block : sent) CVQEvent::ProcessNow(std::make_unique<CVQEvent>(block));
        const SState client = stateOf();
        EXPECT_EQ(client.type, host.type);
        EXPECT_EQ(client.target, host.target);
        EXPECT_EQ(client.task, host.task);
        EXPECT_EQ(client.taskTarget, host.taskTarget);
        EXPECT_EQ(client.base, host.base);
        EXPECT_EQ(client.messages, c.message ? std::vector<int>{108} : std::vector<int>{});
        DropQueued();
        SetRole(EServerRole::kHost);
    }
}

// An arrival at the target runs the step on every machine: each ends the mission itself, the
// message shows where the player sits, and nobody sends a second end. Orders stay the host's.
TEST_F(MissionStepTest, AnArrivalEndsTheMissionOnEachMachineAndOnlyTheHostOrders) {
    g_text.Store("MISSION_SEA_TRANSPORT", "Sea transport");
    struct Case {
        const char* name;
        int kind, province, base, type, target, model;
        int endType, endBase;
        bool message, hostOrders;
    };
    // The last two cases differ in the base alone. With base 4 the fleet is home and the transport
    // ends; with its base at sea it is at its target but not home, so the mission stays and the
    // host sends one task order.
    const Case cases[] = {
        {"an air rebase", kUnitAir, 1, 1, kMissionRebase, 1, 15, kMissionNone, 1, false, false},
        {"a fleet rebase, its base lost", kUnitNaval, 4, 0, kMissionRebase, 4, 21, kMissionNone, 4, false, false},
        {"a sea transport home and empty", kUnitNaval, 4, 4, kMissionSeaTransport, 4, 21, kMissionNone, 4, true, false},
        {"a sea transport empty away from home", kUnitNaval, 4, kSea, kMissionSeaTransport, 4, 21,
         kMissionSeaTransport, kSea, false, true},
    };
    for (const Case& c : cases) {
        CVQUnit* unit = AddUnit(c.kind, kGermany, c.province, 1, c.model);
        for (EServerRole role : {EServerRole::kHost, EServerRole::kClient}) {
            const bool host = role == EServerRole::kHost;
            SCOPED_TRACE(std::string(c.name) + (host ? " on the host" : " on the client"));
            SetRole(role);
            g_humanPlayerFlags[kGermany] = host ? 2 : 1;  // the player sits at the client
            // The host's pass may have changed the base, as the fleet rebase turns 0 into 4, so it
            // is set again before the client's pass.
            unit->m_base = c.base;
            SetStocks(*unit, 1.0f, 1.0f);
            Assign(*unit, c.type, c.target);
            ClearPostedMessages();
            ClearPublished();
            // This argument says that every machine runs the step, so each ends the mission
            // locally. An event for the end would make the peers end it twice.
            unit->GetMission().Run(*unit, CMission::ERunsOn::kEveryMachine);
            EXPECT_EQ(unit->GetMission().m_type, c.endType);
            EXPECT_EQ(unit->m_base, c.endBase);
            std::vector<int> shown;
            for (const SPostedMessage& message : GetPostedMessages()) shown.push_back(message.kind);
            EXPECT_EQ(shown, c.message && !host ? std::vector<int>{108} : std::vector<int>{});
            EXPECT_TRUE(PublishedOf(_CVQEVT_SET_MISSION_).empty());
            if (host) {
                EXPECT_EQ(PublishedOf(_CVQEVT_SET_TASK_).size(), c.hostOrders ? 1u : 0u);
            } else {
                EXPECT_TRUE(Published().empty()) << "a client orders nothing";
            }
            // An order from the host's pass may have set the unit moving, and the client's pass
            // has to start from a unit at rest.
            unit->CancelAllMovement();
            DropQueued();
        }
        SetRole(EServerRole::kHost);
    }
}

TEST_F(MissionStepTest, ExpiryNeedsAnEndDateInThePast) {
    CMission mission;
    mission.m_type = 10;
    EXPECT_FALSE(mission.IsExpired()) << "no end date";
    mission.m_end = GetCurrentDate();
    mission.m_end.AddHours(-1);
    EXPECT_TRUE(mission.IsExpired());
    // The end date stays in the past and the type alone changes, so the false result comes from
    // having no mission.
    mission.m_type = 0;
    EXPECT_FALSE(mission.IsExpired()) << "no mission never expires";
}

}  // namespace

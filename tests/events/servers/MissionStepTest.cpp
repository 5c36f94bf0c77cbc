// A mission's hourly step on the host: when it acts, the orders that move the unit, the spread
// of air groups over targets, the end of a sea transport; and nothing on a client.
#include "ServerWorld.h"
#include "core/Text.h"
#include "events/RecordEvents.h"
#include "military/MissionEvents.h"
#include "shell/GameMessages.h"
#include "world/Building.h"

namespace {

class MissionStepTest : public CServerWorldTest {
protected:
    void TearDown() override {
        ClearPostedMessages();
        for (int& flag : g_humanPlayerFlags) flag = 0;
        CServerWorldTest::TearDown();
    }

    // A ship or wing with full stocks, then the fuel share asked for.
    static void SetStocks(CVQUnit& unit, float supplyShare, float oilShare) {
        for (auto& d : unit.m_divisions) {
            d->m_maxSupplyStock = 100.0f;
            d->m_maxOilStock = 100.0f;
            d->m_supplies = 100.0f * supplyShare;
            d->m_oil = 100.0f * oilShare;
        }
    }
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
    army->GetMission().SendSetMission(*army, 1, 2, 0, 0.25f, true, false, true, CGameDate(), CGameDate());
    EXPECT_EQ(army->GetDestination(), 2) << "the same order again leaves the move alone";
    army->GetMission().SendCancelMission(*army);
    EXPECT_EQ(army->GetMission().m_type, 0);
    EXPECT_FALSE(army->IsMoving()) << "cancelling stops it";
}

TEST_F(MissionStepTest, FleetInPortSailsOnlyWithNinetyPercentStocks) {
    Country(kGermany).SetWarSummary(1);
    struct Case {
        const char* name;
        int province;
        float oil;
        bool active;
    };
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
        m_map->operator[](1).weather = c.weather;
        CVQUnit* air = AddUnit(kUnitAir, kGermany, 1, 1, 15);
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
    ASSERT_GT(flight, 0);
    // An hour at which the target still lies in daylight but is dark when the group gets there.
    CGameDate now = GetCurrentDate();
    bool found = false;
    for (int hour = 0; hour < 48 && !found; ++hour, now.AddHours(1)) {
        CGameDate arrival = now;
        arrival.AddHours(flight);
        found = !CProvince::GetNightState(&(*m_map)[3], now) && CProvince::GetNightState(&(*m_map)[3], arrival);
        if (found) break;
    }
    ASSERT_TRUE(found);
    g_gameClock->SetDate(now);
    // A night-only ground attack.
    air->GetMission().Assign(10, 3, 0, 0.25f, true, false, CGameDate(), CGameDate());
    EXPECT_TRUE(air->GetMission().IsActiveNow(*air)) << "dark on arrival";
    air->GetMission().Assign(10, 3, 0, 0.25f, false, true, CGameDate(), CGameDate());
    EXPECT_FALSE(air->GetMission().IsActiveNow(*air)) << "a day-only mission would arrive at night";
}

TEST_F(MissionStepTest, SecondGroundAttackGroupGoesElsewhere) {
    SetWar(kGermany, kFrance);
    Country(kGermany).SetWarSummary(1);
    CVQUnit* left = AddUnit(kUnitLand, kFrance, 3, 2);
    CVQUnit* right = AddUnit(kUnitLand, kFrance, 4, 2);
    (void)left;
    (void)right;
    m_map->operator[](1).AddBuilding(kBuildingTypeAirBase, 1.0f);
    const int d1 = 3, d2 = 2;
    CVQUnit* first = AddUnit(kUnitAir, kGermany, 1, d1, 15);
    CVQUnit* second = AddUnit(kUnitAir, kGermany, 1, d2, 15);
    for (CVQUnit* group : {first, second}) {
        group->m_base = 1;
        for (auto& wing : group->m_divisions) wing->m_range = 10000.0f;
        Assign(*group, 10, 3, 1);  // the area of provinces 1-4
    }
    first->GetMission().Run(*first);
    EXPECT_FLOAT_EQ(m_map->operator[](3).airMissionLoad[10], static_cast<float>(d1)) << "equal scores: the first wins";
    second->GetMission().Run(*second);
    EXPECT_FLOAT_EQ(m_map->operator[](4).airMissionLoad[10], static_cast<float>(d2))
        << "divided by d2 + d1 + 2 at the first target, the second group takes the other";
}

TEST_F(MissionStepTest, SeaTransportEndsAtItsBaseWithAMessage) {
    g_humanPlayerFlags[kGermany] = 1;
    g_text.Store("MISSION_SEA_TRANSPORT", "Sea transport");
    CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, 4, 1, 30);
    fleet->m_base = 4;
    Assign(*fleet, 28, 2);
    fleet->GetMission().Run(*fleet);
    EXPECT_EQ(fleet->GetMission().m_type, 0);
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
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
    Assign(*army, 1, 2);
    army->GetMission().Step(*army);
    EXPECT_EQ(army->GetMission().m_type, 1) << "the host cancels an attack that has arrived";
    SetRole(EServerRole::kHost);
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
    for (auto& d : air->m_divisions) d->m_strength = d->m_maxStrength * 0.1f;  // worn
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
        mission.m_taskTarget = c.province;
        ClearPublished();
        mission.Step(*unit);
        EXPECT_EQ(mission.m_task, 0);
        EXPECT_EQ(mission.m_taskTarget, c.province);
        const auto sent = PublishedOf(_CVQEVT_SET_TASK_);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].addressee, unit->GetID());
    }
}

TEST_F(MissionStepTest, ExpiryNeedsAnEndDateInThePast) {
    CMission mission;
    mission.m_type = 10;
    EXPECT_FALSE(mission.IsExpired()) << "no end date";
    mission.m_end = GetCurrentDate();
    mission.m_end.AddHours(-1);
    EXPECT_TRUE(mission.IsExpired());
    mission.m_type = 0;
    EXPECT_FALSE(mission.IsExpired()) << "no mission never expires";
}

}  // namespace

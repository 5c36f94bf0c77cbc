// A unit's hour on the four-province line: slowed steps in battle, an overloaded fleet, the
// return to base, a stray unit sent home, retreat and exile at their organisation limits, and an
// overrun air base.
#include "ServerWorld.h"
#include "combat/BattleHistory.h"
#include "events/RecordEvents.h"
#include "military/MissionEvents.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "military/Convoy.h"
#include "military/ConvoyRoutes.h"
#include "military/DivisionTemplate.h"

namespace {

class UnitHourTest : public CServerWorldTest {
protected:
    static int Hour(CVQUnit& unit) {
        CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID);
        return unit.HandleEvent(&hour);
    }

    static void SetOrganisationRatio(CVQUnit& unit, float ratio) {
        for (auto& division : unit.m_divisions) {
            division->m_maxOrganisation = 1000.0f;
            division->m_organisation = 1000.0f * ratio;
        }
    }

    void TearDown() override {
        // An arrival in an undefended enemy province captures it and splits the areas.
        DestroyAllAreas();
        CServerWorldTest::TearDown();
    }

    void ControlLine() {
        for (int id = 1; id <= 2; ++id) m_map->SetController(id, kGermany);
        for (int id = 3; id <= 4; ++id) m_map->SetController(id, kFrance);
    }

    // A French convoy of ten transports and two escorts on the sea lane, Germany at war with France
    // and both sides at full raiding and defence skill.
    CConvoy* AddFrenchConvoyAtWar() {
        SetWar(kGermany, kFrance);
        m_global->miscCombat[43] = 1.0f;  // escort defence per escort
        Country(kGermany).mission_efficiency[kMissionConvoyRaid] = 1.0f;
        Country(kFrance).convoy_def_eff = 1.0f;
        auto* convoy = new CConvoy(kFrance);
        convoy->AssignNewID();
        convoy->SetPath({4, kSea});
        convoy->m_transports = 10;
        convoy->m_escorts = 2;
        Country(kFrance).convoys.AddTail(convoy);
        return convoy;
    }
};

TEST_F(UnitHourTest, AStepDueWithinFourHoursNeverArrivesWhileTheBattleLasts) {
    SetWar(kGermany, kFrance);
    ControlLine();
    for (ERole role : {ERole::kHost, ERole::kClient}) {
        SCOPED_TRACE(RoleName(role));
        SetRole(role);
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 2, 1);
        army->m_path = {3};
        army->m_stepStart = GetCurrentDate();
        CGameDate arrival = GetCurrentDate();
        arrival.AddHours(4);
        army->m_movetime = arrival;
        CVQCombat battle(kBattleLand, CVQID(), 2);
        army->m_battles.AddTail(&battle);
        // The clock moves on with every hour, so the arrival stays four hours ahead.
        for (int hour = 0; hour < 3; ++hour) {
            Hour(*army);
            AdvanceHours(1);
        }
        const int moved = army->m_movetime.GetTotalHours() - arrival.GetTotalHours();
        EXPECT_EQ(moved, role == ERole::kHost ? 3 : 0) << "one hour later for every hour, decided on the host";
        army->m_battles.RemoveAll();
        army->m_path.clear();
        army->m_deleted = true;
        g_scheduler.RemoveAll();
    }
}

TEST_F(UnitHourTest, AnOverloadedFleetLosesTheFirstCarriedDivision) {
    CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, kSea, 1, kDivisionTransport);
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 4, 2);
    army->SetLocation(0);
    army->m_carrier = fleet;
    fleet->m_carried.push_back(army);
    CDivision* second = army->m_divisions[1].get();
    Hour(*fleet);
    ASSERT_EQ(army->m_divisions.size(), 1u);
    EXPECT_EQ(army->m_divisions.front().get(), second);
    Hour(*fleet);
    EXPECT_EQ(army->m_divisions.size(), 1u) << "one transport carries one division";
}

TEST_F(UnitHourTest, AnIdleBomberAwayFromItsBaseIsOrderedHome) {
    ControlLine();
    CVQUnit* bomber = AddUnit(kUnitAir, kGermany, 2, 1, 14);
    bomber->m_base = 1;
    SMissionOrder strike;
    strike.type = kMissionStrategic;
    strike.target = 3;
    bomber->HandleEvent(MakeMissionEvent(bomber->GetID(), strike).get());
    bomber->m_base = 1;
    Hour(*bomber);
    EXPECT_EQ(bomber->GetMission().m_task, 1);
    EXPECT_EQ(bomber->GetMission().m_taskTarget, 1);
    EXPECT_EQ(bomber->GetDestination(), 1);
}

TEST_F(UnitHourTest, AStrayArmyIsSentToTheControllersCapital) {
    ControlLine();
    Country(kFrance).capital = 4;
    struct Case {
        const char* name;
        bool atWar;
        bool access;
        bool sent;
    };
    const Case cases[] = {
        {"a stray army", false, false, true},
        {"an army with access", false, true, false},
        {"an army at war", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Country(kGermany).GetRelation(kFrance).war = c.atWar;
        Country(kFrance).GetRelation(kGermany).war = c.atWar;
        Country(kGermany).GetRelation(kFrance).access = c.access;
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 3, 1);
        ClearPublished();
        Hour(*army);
        const std::vector<SPublished> redeploy = PublishedOf(_CVQEVT_REDEPLOY_UNIT_);
        ASSERT_EQ(redeploy.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(redeploy[0].addressee, Country(kFrance).GetID());
            EXPECT_EQ(redeploy[0].ID(26), army->GetID());
            EXPECT_EQ(redeploy[0].U16(34), 4);
            // The redeployment took the army from its owner; the queued end deletes it.
            while (std::unique_ptr<CVQEvent> queued = g_scheduler.Pop()) CVQEvent::ProcessNow(std::move(queued));
            continue;
        }
        army->m_deleted = true;
    }
}

TEST_F(UnitHourTest, ARetreatEndsByItsOrganisation) {
    SetWar(kGermany, kFrance);
    ControlLine();
    struct Case {
        const char* name;
        float ratio;
        bool withPath;
        bool destroyed;
        bool retreating;
    };
    const Case cases[] = {
        {"arrived among enemies below 0.25", 0.2f, false, true, true},
        {"arrived among enemies at 0.25", 0.25f, false, false, false},
        {"trapped between enemies above 0.499", 0.5f, true, true, true},
        {"trapped between enemies at 0.499", 0.499f, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* enemyHere = AddUnit(kUnitLand, kFrance, 3, 1);
        CVQUnit* enemyAhead = AddUnit(kUnitLand, kFrance, 4, 1);
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 3, 2);
        SetOrganisationRatio(*army, c.ratio);
        army->m_retreating = true;
        if (c.withPath) {
            army->m_path = {4};
            CGameDate later = GetCurrentDate();
            later.AddHours(10);
            army->m_movetime = later;
        }
        Hour(*army);
        EXPECT_EQ(army->m_divisions.empty(), c.destroyed);
        EXPECT_EQ(army->m_retreating, c.retreating);
        const CVQID armyId = army->GetID();
        RunQueued();
        CProvinceFixture::DeleteCombats();
        for (CVQUnit* unit : {enemyHere, enemyAhead}) unit->m_deleted = true;
        if (CVQUnit::Find(armyId)) {
            army->m_path.clear();
            army->m_deleted = true;
        }
    }
}

TEST_F(UnitHourTest, AnAirGroupWhoseBaseIsOverrunWithNoOtherBaseIsDestroyed) {
    SetWar(kGermany, kFrance);
    ControlLine();
    CVQUnit* air = AddUnit(kUnitAir, kGermany, 3, 2, 13);
    air->m_base = 3;
    air->m_divisions[0]->m_organisation = -1.0f;
    air->m_divisions[1]->m_organisation = 5.0f;
    const CVQID airId = air->GetID();
    Hour(*air);
    EXPECT_TRUE(air->m_divisions.empty());
    RunQueued();
    EXPECT_EQ(CVQUnit::Find(airId), nullptr) << "deleted after the event";
}

// An air group fleeing a base the enemy took (overrun in its hour, or captured) loses, takes its
// new base and begins its retreat on every machine: a client that runs what the host sent ends
// where the host did.
TEST_F(UnitHourTest, AnAirGroupFleeingALostBaseFleesAlikeOnEveryMachine) {
    SetWar(kGermany, kFrance);
    (*m_map)[1].AddBuilding(kBuildingTypeAirBase, 2.0f);
    m_map->SetOwner(1, kGermany);
    m_map->SetOwner(3, kGermany);
    struct SState {
        int base = 0;
        bool retreating = false, exiled = false;
        std::vector<float> strength, organisation;
    };
    auto stateOf = [](const CVQUnit& unit) {
        SState state{unit.m_base, unit.m_retreating, unit.m_exiled, {}, {}};
        for (const auto& division : unit.m_divisions) {
            state.strength.push_back(division->m_strength);
            state.organisation.push_back(division->m_organisation);
        }
        return state;
    };
    struct Case {
        const char* name;
        bool captured;  // else the base was overrun before the group's hour
    };
    for (const Case c : {Case{"overrun", false}, Case{"captured", true}}) {
        SCOPED_TRACE(c.name);
        // The base's control as it was before the loss: French when overrun, German when captured.
        auto setUp = [&] {
            for (int id = 1; id <= 2; ++id) m_map->SetController(id, kGermany);
            m_map->SetController(3, c.captured ? kGermany : kFrance);
            m_map->SetController(4, kFrance);
            auto& held = Country(kGermany).controlledprovinces;
            if (std::find(held.begin(), held.end(), 1) == held.end()) held.push_back(1);
        };
        auto group = [&](CVQID id, const std::vector<CVQID>& divisionIds) {
            CVQUnit* air = AddUnit(kUnitAir, kGermany, 3, 2, 13);
            if (!id.IsNull()) air->SetID(id);
            for (size_t i = 0; i < air->m_divisions.size(); ++i) {
                if (i < divisionIds.size()) air->m_divisions[i]->SetID(divisionIds[i]);
                air->m_divisions[i]->m_organisation = 5.0f;
            }
            air->m_base = 3;
            air->m_exiled = true;
            return air;
        };
        setUp();
        CVQUnit* air = group(CVQID(), {});
        const CVQID airId = air->GetID();
        std::vector<CVQID> divisionIds;
        for (const auto& division : air->m_divisions) divisionIds.push_back(division->GetID());

        SetRole(EServerRole::kHost);
        if (c.captured)
            (*m_map)[3].ResolveCaptureNow(&Country(kFrance));
        else
            Hour(*air);
        const SState host = stateOf(*air);
        std::vector<EventBlock> sent;
        std::vector<int> steps;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
            if (!node->value || node->removed) continue;
            sent.emplace_back(node->value->GetData().begin(), node->value->GetData().end());
            if (node->value->GetType() == _CVQEVT_AIR_BASE_OVERRUN_) steps.push_back(FieldI32(*node->value, 34));
        }
        EXPECT_EQ(steps, (std::vector<int>{CVQUnit::kOverrunExileCleared, 1, CVQUnit::kOverrunRetreat}));
        EXPECT_EQ(host.base, 1);
        EXPECT_TRUE(host.retreating);
        EXPECT_FALSE(host.exiled);
        EXPECT_LT(host.strength.at(0), 100.0f) << "the flight costs strength";
        DropQueued();
        Country(kGermany).DeleteUnit(air);

        // The client's world and group as the host's were before the loss, under the same identities.
        SetRole(EServerRole::kClient);
        setUp();
        CVQUnit* copy = group(airId, divisionIds);
        for (const EventBlock& block : sent) CVQEvent::ProcessNow(std::make_unique<CVQEvent>(block));
        const SState client = stateOf(*copy);
        EXPECT_EQ(client.base, host.base);
        EXPECT_EQ(client.retreating, host.retreating);
        EXPECT_EQ(client.exiled, host.exiled);
        EXPECT_EQ(client.strength, host.strength);
        EXPECT_EQ(client.organisation, host.organisation);
        DropQueued();
        Country(kGermany).DeleteUnit(copy);
        SetRole(EServerRole::kHost);
    }
}

// A convoy raid is fought on the host alone; what it leaves (the raider's last strike, the sea
// zone's memory of the raid, the raider's losses) reaches every machine: a client that runs what
// the host sent ends where the host did.
TEST_F(UnitHourTest, AConvoyRaidLeavesTheSameMarksOnEveryMachine) {
    CConvoy* convoy = AddFrenchConvoyAtWar();
    CVQUnit* raider = AddUnit(kUnitNaval, kGermany, kSea, 2, 28);
    for (auto& ship : raider->m_divisions) {
        ship->m_surfaceDetection = 100.0f;
        ship->m_convoyAttack = 60.0f;
        ship->m_organisation = ship->m_maxOrganisation = 60.0f;
    }
    struct SRaidMarks {
        int32_t lastStrike = 0, raidedBy = 0, raidedFor = 0, detectedDay = 0;
        std::vector<float> strength, organisation;
        bool operator==(const SRaidMarks&) const = default;
    };
    auto marksOf = [&](const CVQUnit& unit) {
        const CProvince& sea = (*m_map)[kSea];
        SRaidMarks marks{unit.m_lastStrike.GetTotalHours(), sea.GetRaidDateByRaider(kGermany).GetTotalHours(),
                         sea.GetConvoyRaidDate(kFrance).GetTotalHours(), convoy->GetLastDetectedDay(kGermany), {}, {}};
        for (const auto& ship : unit.m_divisions) {
            marks.strength.push_back(ship->m_strength);
            marks.organisation.push_back(ship->m_organisation);
        }
        return marks;
    };
    auto sentBlocks = [] {
        std::vector<EventBlock> sent;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            if (node->value && !node->removed)
                sent.emplace_back(node->value->GetData().begin(), node->value->GetData().end());
        return sent;
    };
    const SRaidMarks before = marksOf(*raider);
    const CGameDate lastStrikeBefore = raider->m_lastStrike;
    CBattleHistory history;
    g_battleHistory = &history;

    raider->RaidConvoy();
    EXPECT_TRUE(history.GetRecords().empty()) << "the raid's fight is no battle of the saved history";
    // The raid's own fight is a battle only the host holds: its losses are applied as that
    // battle's are, here with losses the fight would leave.
    CVQCombat fight(kBattleNaval, CVQID(), kSea);
    fight.m_hostOnly = true;
    fight.GetAttackers().JoinUnit(raider, true);
    raider->m_divisions[0]->m_pendingStrengthLoss = 12.0f;
    raider->m_divisions[1]->m_pendingOrganisationLoss = 7.0f;
    fight.GetAttackers().ApplyLosses();
    const SRaidMarks host = marksOf(*raider);
    EXPECT_EQ(host.lastStrike, Now());
    EXPECT_EQ(host.raidedBy, Now()) << "the sea zone remembers who raided it";
    EXPECT_EQ(host.raidedFor, Now()) << "and the victim remembers its losses there";
    EXPECT_EQ(host.detectedDay, GetCurrentDate().GetTotalDays()) << "the raider's country found the convoy";
    EXPECT_EQ(host.strength, (std::vector<float>{88.0f, 100.0f}));
    EXPECT_EQ(host.organisation.at(1), 53.0f);
    const std::vector<EventBlock> sent = sentBlocks();
    DropQueued();

    // The client's raider as the host's was before the raid.
    SetRole(EServerRole::kClient);
    raider->m_lastStrike = lastStrikeBefore;
    (*m_map)[kSea].RecordConvoyRaid(kGermany, CGameDate());  // the marks the raid set, back to none
    convoy->m_detected[kGermany] = CGameDate();
    for (size_t i = 0; i < raider->m_divisions.size(); ++i) {
        raider->m_divisions[i]->m_strength = before.strength[i];
        raider->m_divisions[i]->m_organisation = before.organisation[i];
    }
    for (const EventBlock& block : sent) CVQEvent::ProcessNow(std::make_unique<CVQEvent>(block));
    EXPECT_EQ(marksOf(*raider), host);
    DropQueued();

    // A battle every machine fights applies its losses on each, sending nothing.
    SetRole(EServerRole::kHost);
    CVQCombat shared(kBattleNaval, CVQID(), kSea);
    shared.GetAttackers().JoinUnit(raider, true);
    raider->m_divisions[0]->m_pendingStrengthLoss = 8.0f;
    shared.GetAttackers().ApplyLosses();
    EXPECT_EQ(raider->m_divisions[0]->m_strength, 80.0f);
    EXPECT_TRUE(sentBlocks().empty());
    EXPECT_FALSE(history.GetRecords().empty()) << "a battle every machine fights is recorded";
    g_battleHistory = nullptr;
    DropQueued();
}

// A network host's raid waits for the end of the hour's work, where the other machines run the
// losses and kills it sends; a single-player game raids at once. So does a raid a patrol's arrival
// check starts.
TEST_F(UnitHourTest, AHostsConvoyRaidWaitsForTheEndOfTheHoursWork) {
    AddFrenchConvoyAtWar();  // its two escorts drive the raider off: no fight
    CVQUnit* raider = AddUnit(kUnitNaval, kGermany, kSea, 1, 28);
    for (auto& ship : raider->m_divisions) {
        ship->m_surfaceDetection = 100.0f;
        ship->m_convoyAttack = 0.0f;
    }
    raider->GetMission().m_type = kMissionNavalPatrol;
    raider->GetMission().m_taskTarget = kSea;
    struct Case {
        const char* name;
        EServerRole role;
        bool arrival;  // the raid of an arrival check
        bool held;
    } const cases[] = {{"network host", EServerRole::kHost, false, true},
                       {"single player", EServerRole::kSinglePlayer, false, false},
                       {"arrival check, network host", EServerRole::kHost, true, true},
                       {"arrival check, single player", EServerRole::kSinglePlayer, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRole(c.role);
        const int before = raider->m_convoyRaids;
        if (c.arrival)
            g_combatServer->CheckUnitArrival(raider, kSea);
        else
            RaidConvoyInItsTurn(raider->GetID());
        EXPECT_EQ(raider->m_convoyRaids, before + (c.held ? 0 : 1));
        RunQueued();
        EXPECT_EQ(raider->m_convoyRaids, before + 1) << "raided once";
        DropQueued();
    }
    SetRole(EServerRole::kHost);
}

}  // namespace

namespace {

using UnitDayTest = UnitHourTest;

TEST_F(UnitDayTest, ARetreatStuckForMoreThanThreeDaysIsSetIntoItsLastProvince) {
    ControlLine();
    struct Case {
        const char* name;
        int hoursBack;
        int location;
    };
    const Case cases[] = {{"exactly 72 hours back", 72, 1}, {"73 hours back", 73, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
        army->m_retreating = true;
        army->m_path = {2};
        CGameDate arrival = GetCurrentDate();
        arrival.AddHours(-c.hoursBack);
        army->m_movetime = arrival;
        Country(kGermany).OnTimerDay(nullptr);
        // The day queues the move as the host's decision; it runs behind the day's work.
        g_scheduler.RunAllDue();
        EXPECT_EQ(army->GetLocation(), c.location);
        EXPECT_EQ(army->HasPath(), c.location == 1);
        army->m_path.clear();
        army->m_deleted = true;
    }
}

}  // namespace

// The country's division, brigade, policy and convoy-pool handlers.
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "shell/GameMessages.h"
#include "combat/Combat.h"
#include "combat/CombatKinds.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "world/Building.h"

namespace {

// Both are country indices. The same numbers are kept as plain ints in m_country and m_controller
// of divisions and units, so the tests compare those fields with the constants directly.
constexpr int kDivisionOwner = 4;
constexpr int kDivisionStranger = 5;

class DivisionHandlersTest : public ::testing::Test {
protected:
    // Arrival dates are measured against GetCurrentDate(), so the clock must be started and dated
    // before a test sends an event. The one model pushed here, for division type 0, has manpower
    // 2.0, the figure from which the manpower table further down is worked out. The scheduler is
    // global, so it is emptied here and again in TearDown; otherwise events queued by one test
    // would still be there in the next.
    void SetUp() override {
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(6, 10, 3, 1941));
        CVQGlobal& rules = m_world.Rules();
        auto land = std::make_unique<CLandDivisionTemplate>();
        land->kind = kUnitLand;
        land->manpower = 2.0f;
        rules.divisionModels[0].push_back(std::move(land));
        m_world.MakeProvinces(8);
        // Row 7 becomes sea, which is why the fleets of these tests are placed in province 7.
        m_world.Map().SetRow(7, {kTerrainSea, kAreaNone, {}});
        m_country = &m_world.AddCountry(kDivisionOwner);
        m_other = &m_world.AddCountry(kDivisionStranger);
        g_scheduler.RemoveAll();
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        CGameClock::Stop();
    }

    // The country adopts the unit and the test keeps only a reference. The unit needs its ID
    // before an event is built, because events name units and divisions by ID and not by pointer.
    CVQUnit& Unit(CVQCountry& country, int kind, int province) {
        CVQUnit* unit = country.AdoptUnit(MakeUnit(kind, country.GetIndex()));
        unit->AssignNewID();
        unit->SetLocation(province);
        return *unit;
    }
    // The maximum is fixed at 100, so the strength passed in reads as a percentage: 80 is a ship
    // with a fifth of its strength missing.
    CDivision& Division(CVQUnit& unit, int type, float strength = 100.0f) {
        CDivision* division = unit.AddDivision(type, "Division");
        division->AssignNewID();
        division->m_strength = strength;
        division->m_maxStrength = 100.0f;
        return *division;
    }
    // Hands the event straight to the country, not through the scheduler, so the effects can be
    // checked right after the call. Whatever the handler queues for later stays in g_scheduler
    // until a test runs it.
    int Handle(CVQCountry& country, std::unique_ptr<CVQEvent> event) { return country.HandleEvent(event.get()); }

    // Builds one record for two event types that use it differently. For a removal the callers put
    // the division's ID in both fields; for an addition, first is the unit to join and second the
    // division. The header addresses m_country, whoever owns the division. Province 0 and days -1
    // mean that no destination and no travel time are asked for.
    std::unique_ptr<CVQEvent> AddDivisionEvent(uint16_t type, const CVQID& first, const CVQID& second,
                                               int province = 0, int days = -1) {
        CVQAddDivisionEventData record;
        record.header = CommandHeader(type, m_country->GetID());
        record.first = first;
        record.second = second;
        record.province = static_cast<int16_t>(province);
        record.days = days;
        return std::make_unique<CVQAddDivisionEvent>(record);
    }
    // The killer is given as a country's ID and not a division's. That is enough for the manpower
    // and leader tests; the battle test builds its own record, since there the killing ship itself
    // matters.
    std::unique_ptr<CVQEvent> KillEvent(const CDivision& division, bool disband) {
        CVQKillDivisionEventData record;
        record.header = CommandHeader(_CVQEVT_KILL_DIVISION_, m_country->GetID());
        record.division = division.GetID();
        record.killer = CVQID(kIdTypeCountry, kDivisionStranger);
        record.disband = disband ? 1 : 0;
        return std::make_unique<CVQKillDivisionEvent>(record);
    }
    // Looks in m_country's pool by ID and gives null when the division is not there, so it proves
    // both arrival in the pool and departure from it. Callers take the ID before sending the event
    // and then work with the pointer found here.
    CDivision* Pooled(const CVQID& id) {
        for (const auto& division : m_country->GetDivisions())
            if (division->GetID() == id) return division.get();
        return nullptr;
    }

    CCountryWorld m_world;
    CVQCountry* m_country = nullptr;
    CVQCountry* m_other = nullptr;
};

TEST_F(DivisionHandlersTest, RemovalWithoutDestinationArrivesInAWeek) {
    m_world.Province(2).AssignOwner(m_country);
    m_world.Province(2).AssignController(m_country);
    CVQUnit& army = Unit(*m_country, kUnitLand, 2);
    CDivision& division = Division(army, 0);
    const CVQID id = division.GetID();
    Handle(*m_country, AddDivisionEvent(_CVQEVT_REMOVE_DIVISION_, id, id));
    CDivision* pooled = Pooled(id);
    ASSERT_NE(pooled, nullptr);
    EXPECT_TRUE(army.m_divisions.empty());
    EXPECT_EQ(pooled->m_unit, nullptr);
    // A week is 7 x 24 = 168 hours. The division keeps the province it left as its location, and a
    // target of 0 stands for no destination.
    EXPECT_EQ(pooled->m_date.GetTotalHours() - GetCurrentDate().GetTotalHours(), 168);
    EXPECT_EQ(pooled->m_location, 2);
    EXPECT_EQ(pooled->m_redeployTarget, 0);
    EXPECT_EQ(pooled->m_country, kDivisionOwner);
}

TEST_F(DivisionHandlersTest, ADivisionLeavingALentUnitRemembersItsController) {
    m_world.Province(2).AssignOwner(m_country);
    m_world.Province(2).AssignController(m_country);
    CVQUnit& army = Unit(*m_country, kUnitLand, 2);
    // Owner 4 and controller 5 now differ. On removal the pool must follow the owner, while
    // m_country takes the unit's controller; mixing the two up would lose who commanded the
    // division.
    army.m_controller = kDivisionStranger;
    const CVQID id = Division(army, 0).GetID();
    Handle(*m_country, AddDivisionEvent(_CVQEVT_REMOVE_DIVISION_, id, id));
    CDivision* pooled = Pooled(id);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->GetOwner(), m_country) << "in its owner's pool";
    EXPECT_EQ(pooled->m_country, kDivisionStranger) << "the control it goes back under";
}

TEST_F(DivisionHandlersTest, ShipsAreRepairedOnTheWayFasterToANavalBase) {
    struct Case {
        const char* name;
        float baseLevel;
        int days;
    };
    // Both rows ask for 2 days, yet the ship arrives later because it has 20 points of strength to
    // regain. The strength is already 100 when the ship enters the pool; the repair is paid for in
    // travel time, 6 days with the base and 21 without.
    for (const Case& c : {Case{"naval base 10", 10.0f, 6}, Case{"no naval base", 0.0f, 21}}) {
        auto base = std::make_unique<CNavalBase>();
        base->currentSize = c.baseLevel;
        // A null base clears the one that the first row put in province 3, so the second row
        // really runs without it.
        m_world.Province(3).SetNavalBase(c.baseLevel > 0.0f ? std::move(base) : nullptr);
        CVQUnit& fleet = Unit(*m_country, kUnitNaval, 7);
        CDivision& ship = Division(fleet, 21, 80.0f);
        const CVQID id = ship.GetID();
        Handle(*m_country, AddDivisionEvent(_CVQEVT_REMOVE_DIVISION_, id, id, 3, 2));
        CDivision* pooled = Pooled(id);
        ASSERT_NE(pooled, nullptr) << c.name;
        EXPECT_EQ((pooled->m_date.GetTotalHours() - GetCurrentDate().GetTotalHours()) / 24, c.days) << c.name;
        EXPECT_FLOAT_EQ(pooled->m_strength, 100.0f) << c.name;
        EXPECT_EQ(pooled->m_redeployTarget, 3) << c.name;
    }
}

TEST_F(DivisionHandlersTest, DisbandingAndDestructionReturnManpower) {
    m_world.Province(2).AssignOwner(m_country);
    m_world.Province(2).AssignController(m_country);
    m_country->capital = 2;
    // Owner, controller and capital are set before the areas are built. The check that follows
    // confirms the supply on which the "in supply" rows depend, so that a broken setup is not
    // mistaken for a wrong manpower rule.
    m_world.BuildLandAreas();
    ASSERT_TRUE(m_world.Province(2).IsSuppliedFor(m_country));
    struct Case {
        const char* name;
        bool supplied;
        bool disband;
        float manpower;
    };
    // The figures start from the model's manpower times the strength: 2.0 x 50 / 100 = 1.0.
    // Destruction instead of disbanding halves this, being out of supply leaves a quarter, and the
    // two multiply: 1.0 x 0.5 x 0.25 = 0.125 in the last row.
    const Case kCases[] = {
        {"disbanded in supply", true, true, 1.0f},
        {"disbanded out of supply", false, true, 0.25f},
        {"destroyed in supply", true, false, 0.5f},
        {"destroyed out of supply", false, false, 0.125f},
    };
    for (const Case& c : kCases) {
        // Province 2 is the country's own; province 3 has no owner and supplies nobody.
        CVQUnit& army = Unit(*m_country, kUnitLand, c.supplied ? 2 : 3);
        CDivision& division = Division(army, 0, 50.0f);
        // A second division keeps the army from being emptied, so it can still be examined after
        // the event.
        Division(army, 0);
        m_country->manpower = 0.0f;
        Handle(*m_country, KillEvent(division, c.disband));
        EXPECT_FLOAT_EQ(m_country->manpower, c.manpower) << c.name;
        EXPECT_EQ(army.m_divisions.size(), 1u) << c.name;
    }
}

TEST_F(DivisionHandlersTest, LastDivisionOfAnUnsuppliedArmyLeavesItsLeaderDormant) {
    CVQUnit& army = Unit(*m_country, kUnitLand, 3);
    CDivision& division = Division(army, 0);
    auto leader = std::make_unique<CVQLeader>();
    army.m_leader = leader.get();
    Handle(*m_country, KillEvent(division, false));
    EXPECT_TRUE(army.m_divisions.empty());
    EXPECT_TRUE(leader->m_dormant);
    EXPECT_TRUE(leader->m_changed);
    // The leader belongs to this test and is destroyed when the body ends, before the fixture's
    // world, so the army must not keep a pointer to it.
    army.m_leader = nullptr;
}

TEST_F(DivisionHandlersTest, ARefusedAddKeepsTheOwner) {
    CVQUnit& target = Unit(*m_country, kUnitLand, 2);
    Division(target, 0);
    CVQUnit& elsewhere = Unit(*m_other, kUnitLand, 5);
    // The division belongs to another country and stands in province 5, away from the target in 2.
    // A refused order must have no side effects, so both the owner field and the unit are checked
    // to be as they were.
    CDivision& division = Division(elsewhere, 0);
    division.m_owner = m_other;
    division.m_country = kDivisionStranger;
    EXPECT_EQ(Handle(*m_country, AddDivisionEvent(_CVQEVT_ADD_DIVISION_, target.GetID(), division.GetID())),
              kEventNotHandled);
    EXPECT_EQ(division.m_country, kDivisionStranger);
    EXPECT_EQ(division.m_unit, &elsewhere);

    // From the pool it joins, with half its organisation.
    CVQUnit& army = Unit(*m_country, kUnitLand, 2);
    // This one stays behind, so that the removal does not empty the army.
    Division(army, 0);
    CDivision& moved = Division(army, 0);
    moved.m_organisation = 30.0f;
    const CVQID id = moved.GetID();
    Handle(*m_country, AddDivisionEvent(_CVQEVT_REMOVE_DIVISION_, id, id));
    Handle(*m_country, AddDivisionEvent(_CVQEVT_ADD_DIVISION_, target.GetID(), id));
    // The target had one division and the refused one never came, so the joiner makes two and
    // stands at the back of the list. Its organisation is 30 x 0.5 = 15.
    EXPECT_EQ(target.m_divisions.size(), 2u);
    EXPECT_FLOAT_EQ(target.m_divisions.back()->m_organisation, 15.0f);
    EXPECT_EQ(Pooled(id), nullptr);
}

TEST_F(DivisionHandlersTest, ShipsSentToTheConvoysFillThePools) {
    struct Case {
        int type;
        float escorts, transports;
    };
    // Type 21 adds to neither pool, yet it leaves its fleet and the event is consumed just as for
    // the other two.
    for (const Case& c : {Case{25, 10.0f, 0.0f}, Case{30, 0.0f, 20.0f}, Case{21, 0.0f, 0.0f}}) {
        m_country->escorts = m_country->transports = 0.0f;
        // The removal event is found by its type further down, so none may be left in the queue
        // from the row before.
        g_scheduler.RemoveAll();
        CVQUnit& fleet = Unit(*m_country, kUnitNaval, 7);
        // Saved now, because the fleet is deleted before the last checks and can then only be
        // looked up by ID.
        const CVQID fleetId = fleet.GetID();
        CDivision& ship = Division(fleet, c.type);
        auto send = std::make_unique<CVQRecordEvent>(_CVQEVT_SEND_TO_CONVOYS_, m_country->GetID());
        send->SetID(Rec::kPayload, ship.GetID());
        EXPECT_EQ(Handle(*m_country, std::move(send)), kEventConsumed);
        EXPECT_FLOAT_EQ(m_country->escorts, c.escorts) << c.type;
        EXPECT_FLOAT_EQ(m_country->transports, c.transports) << c.type;
        EXPECT_TRUE(fleet.m_divisions.empty()) << c.type;
        // The emptied fleet is removed by the queued 59, quietly, and deleted by the KILL it queues.
        EXPECT_FALSE(fleet.m_deleted) << c.type;
        CVQEvent* removal = nullptr;
        g_scheduler.ForEach([&](CVQEvent* event) {
            if (event->GetType() == _CVQEVT_UNITDELETE_) removal = event;
        });
        ASSERT_NE(removal, nullptr) << c.type;
        // The queued event is handed over directly so that the emptied mark can be seen while the
        // fleet still exists. RunAllDue then runs the deletion this handler queued; only after
        // that is the fleet gone from the ID lookup and from the country's list.
        m_country->HandleEvent(removal);
        EXPECT_TRUE(fleet.m_emptied) << c.type;
        g_scheduler.RunAllDue();
        EXPECT_EQ(CVQUnit::Find(fleetId), nullptr) << c.type;
        EXPECT_FALSE(m_country->GetUnitList().Contains(&fleet)) << c.type;
    }
    // Another country's ship adds nothing.
    CVQUnit& foreign = Unit(*m_other, kUnitNaval, 7);
    CDivision& ship = Division(foreign, 25);
    m_country->escorts = 0.0f;
    // The event is addressed to m_country although the ship lies in another country's fleet, so
    // neither the escort pool nor that fleet may change.
    auto send = std::make_unique<CVQRecordEvent>(_CVQEVT_SEND_TO_CONVOYS_, m_country->GetID());
    send->SetID(Rec::kPayload, ship.GetID());
    Handle(*m_country, std::move(send));
    EXPECT_FLOAT_EQ(m_country->escorts, 0.0f);
    EXPECT_EQ(foreign.m_divisions.size(), 1u);
}

TEST_F(DivisionHandlersTest, PolicyValuesAreClampedAndFreeChangesCostNothing) {
    struct Case {
        int slider, value;
        uint8_t freeChange;
        int stored;
    };
    // A slider holds 0 to 9: 12 is stored as 9 and -3 as 0, while 6 is in range and stays as it
    // is.
    const Case kCases[] = {{2, 12, 1, 9}, {3, -3, 1, 0}, {4, 6, 1, 6}};
    for (const Case& c : kCases) {
        m_country->dissent = 5.0f;
        // Copied before the event, to show that a free change leaves the policy's date alone just
        // as it leaves the dissent at 5.
        const CGameDate lock = m_country->policy->date;
        CVQPolicyEventData record;
        record.header = CommandHeader(_CVQEVT_EXEC_CHANGE_POLICY_, m_country->GetID());
        record.slider = c.slider;
        record.value = c.value;
        record.country = kDivisionOwner;
        record.freeChange = c.freeChange;
        Handle(*m_country, std::make_unique<CVQPolicyEvent>(record));
        EXPECT_EQ(m_country->policy->GetSlider(c.slider), c.stored) << c.value;
        EXPECT_FLOAT_EQ(m_country->dissent, 5.0f) << c.value;
        EXPECT_EQ(m_country->policy->date.GetTotalHours(), lock.GetTotalHours()) << c.value;
    }
    // A slider outside the seven changes nothing.
    CVQPolicyEventData bad;
    bad.header = CommandHeader(_CVQEVT_EXEC_CHANGE_POLICY_, m_country->GetID());
    // Valid sliders are 0 to 6, so 7 is the first index past the end. The order is ignored but
    // still reported as consumed.
    bad.slider = 7;
    bad.value = 3;
    EXPECT_EQ(Handle(*m_country, std::make_unique<CVQPolicyEvent>(bad)), kEventConsumed);
}

TEST_F(DivisionHandlersTest, AJoiningDivisionBringsItsArmysDigInAndARedeploymentLoadsTransport) {
    CVQUnit& target = Unit(*m_country, kUnitLand, 2);
    for (int i = 0; i < 3; ++i) Division(target, 0);
    // The joiner weighs as one division among all those present after it joins, so the larger the
    // unit, the less its dig-in moves. Three divisions at 20 are the starting point of the sums
    // below.
    target.m_digIn = 20;
    CVQUnit& other = Unit(*m_country, kUnitLand, 2);
    // This division never goes to the pool. It keeps the second army, and with it the dig-in of 5,
    // in being, and is the one that joins directly in the last step.
    Division(other, 0);
    CDivision& pooled = Division(other, 0);
    other.m_digIn = 5;
    const CVQID id = pooled.GetID();
    // Both loads are compared with their values before the removal, so the test rests on the rise
    // of 2 and not on what the country carried already.
    const int load = m_country->tcUsed;
    const float redeploying = m_country->tcUndeployed;
    Handle(*m_country, AddDivisionEvent(_CVQEVT_REMOVE_DIVISION_, id, id));
    EXPECT_EQ(m_country->tcUsed, load + 2);
    EXPECT_FLOAT_EQ(m_country->tcUndeployed, redeploying + 2.0f);

    // From the pool it brings no dig-in: 20 + (0 - 20) / (3 + 1).
    Handle(*m_country, AddDivisionEvent(_CVQEVT_ADD_DIVISION_, target.GetID(), id));
    EXPECT_FLOAT_EQ(static_cast<float>(target.m_digIn), 15.0f);
    // From an army of the same place it brings that army's: 15 + (5 - 15) / (4 + 1).
    Handle(*m_country, AddDivisionEvent(_CVQEVT_ADD_DIVISION_, target.GetID(), other.m_divisions[0]->GetID()));
    EXPECT_EQ(target.m_divisions.size(), 5u);
    EXPECT_FLOAT_EQ(static_cast<float>(target.m_digIn), 13.0f);
}

// A player's division that joins a unit is named in the message log, which shows the message's
// argument; its detail button shows the division in the division window. Only the player of
// this machine is told: a human elsewhere (2) or the rebels (4) hear nothing here.
TEST_F(DivisionHandlersTest, APlayersDeployedDivisionIsNamedInTheLog) {
    // The stored text supplies the word between the two names, so finding " joins " in the
    // argument proves that the filled-in sentence was passed on and not a bare name.
    StoreTexts({{"DIVDEPLOY", "%s joins %s"}});
    for (const int flag : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << "flag " << flag);
        g_humanPlayerFlags[m_country->GetIndex()] = flag;
        CVQUnit& target = Unit(*m_country, kUnitLand, 2);
        Division(target, 0);
        CVQUnit& army = Unit(*m_country, kUnitLand, 2);
        Division(army, 0);
        CDivision& moved = Division(army, 0);
        const CVQID id = moved.GetID();
        Handle(*m_country, AddDivisionEvent(_CVQEVT_REMOVE_DIVISION_, id, id));
        // Cleared after the removal, so that only what the joining posts is counted.
        ClearPostedMessages();
        Handle(*m_country, AddDivisionEvent(_CVQEVT_ADD_DIVISION_, target.GetID(), id));
        // The flags are global, so this one is put back before the continue or a failed ASSERT can
        // leave the loop body.
        g_humanPlayerFlags[m_country->GetIndex()] = 0;
        if (flag != 1) {
            EXPECT_TRUE(GetPostedMessages().empty());
            continue;
        }
        ASSERT_EQ(GetPostedMessages().size(), 1u);
        const SPostedMessage& posted = GetPostedMessages()[0];
        EXPECT_EQ(posted.kind, 110);
        ASSERT_EQ(posted.args.size(), 2u);
        EXPECT_NE(posted.args[1].find(" joins "), std::string::npos)
            << "the log's argument: " << posted.args[1];
        EXPECT_EQ(posted.identity, id);
        EXPECT_EQ(posted.window, 20);
    }
}

TEST_F(DivisionHandlersTest, ASunkShipCountsInTheBattlesItsKillerFights) {
    CVQUnit& victim = Unit(*m_country, kUnitNaval, 7);
    CDivision& ship = Division(victim, 21);
    // A second ship keeps the victim from being emptied by the first kill and is the target of the
    // second one.
    Division(victim, 21);
    CVQUnit& raider = Unit(*m_other, kUnitNaval, 7);
    CDivision& gun = Division(raider, 21);
    CVQUnit& bystander = Unit(*m_other, kUnitNaval, 7);
    Division(bystander, 21);
    // The killer fights in the first battle only.
    std::unique_ptr<CVQCombat> fought = MakeCombat(kBattleNaval, CVQID(kIdTypeFirstDynamic, 8300), 7);
    std::unique_ptr<CVQCombat> other = MakeCombat(kBattleNaval, CVQID(kIdTypeFirstDynamic, 8301), 7);
    fought->GetAttackers().JoinUnit(&raider, true);
    fought->GetDefenders().JoinUnit(&victim, false);
    other->GetAttackers().JoinUnit(&bystander, true);
    other->GetDefenders().JoinUnit(&victim, false);
    // The victim is listed in both battles, so its own list does not decide the matter: a battle
    // counts the loss only if the killer's unit is on one of its sides.
    victim.m_battles.AddTail(fought.get());
    victim.m_battles.AddTail(other.get());
    // The battle engine may have put the ship on the list already: it stays there once.
    const CVQID id = ship.GetID();
    fought->m_sunk.push_back(id);
    CVQKillDivisionEventData record;
    record.header = CommandHeader(_CVQEVT_KILL_DIVISION_, m_country->GetID());
    record.division = id;
    record.killer = gun.GetID();
    Handle(*m_country, std::make_unique<CVQKillDivisionEvent>(record));
    EXPECT_EQ(fought->m_sunk, std::vector<CVQID>{id});
    EXPECT_TRUE(other->m_sunk.empty());

    // Without a known killer no battle counts it.
    fought->m_sunk.clear();
    // The sunk ship has left the unit, so the front entry is now the second ship.
    record.division = victim.m_divisions[0]->GetID();
    // A country's ID names no division, so there is no unit to look for in the battles.
    record.killer = CVQID(kIdTypeCountry, kDivisionStranger);
    Handle(*m_country, std::make_unique<CVQKillDivisionEvent>(record));
    EXPECT_TRUE(fought->m_sunk.empty());
    // The battles belong to this test and are destroyed when it returns, while the unit lives on
    // in the fixture's world, so the unit has to let go of its pointers first.
    victim.m_battles.RemoveAll();
}

}  // namespace

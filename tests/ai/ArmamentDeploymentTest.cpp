// The armament minister's placing of finished ships and aircraft: which pool entries wait, which
// units in the capital's area take a new division, and where a new fleet or air unit is made.
#include "MinisterWorld.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "military/Unit.h"

#include <algorithm>

namespace {

using namespace ai_world;

// Puts finished divisions into a country's pool, lets the armament minister place them and checks
// where each one ended up. The fixture gives the country a capital's area with an airfield in 2
// and a port in 4, and a province 3 apart from it with an airfield of its own. Tests add units
// that might take a division, call BuildUnits or DeployNewUnits, then follow the division's m_unit
// to the unit that took it. Units and agents of one case are detached before the next, since a
// unit left in the country's list could take a later division.
constexpr int kDeployAirBase = 2, kDeployPort = 4, kRemoteField = 3;
// Index into miscCombat of the number of divisions an air unit may hold.
constexpr int kDeployMergeLimit = 48;
constexpr int kFighterType = 12, kInterceptorType = 13, kStrategicType = 14, kTacticalType = 15, kNavalBomberType = 16,
              kTransportPlaneType = 18, kFlyingBombType = 19, kBattleshipType = 21, kLightCruiserType = 22,
              kDestroyerShipType = 25, kTransportShipType = 30;

// An owning agent that answers as the sea-transport minister does.
class CTransportOwnerStandIn : public CRecordingAgent {
public:
    using CRecordingAgent::CRecordingAgent;
    // This answer is what marks a fleet as the transport fleet when the minister looks at the
    // fleet's agent.
    bool IsTransportMinister() const override { return true; }
};

// The country's land and pool for the tests below, with province 3 as the place that lies outside
// the capital's area.
class ArmamentDeploymentTest : public CMinisterWorldTest {
protected:
    void SetUp() override {
        CMinisterWorldTest::SetUp();
        Country().ai = std::make_unique<CVQPreferences>();
        Country().capital = 1;
        // Provinces 1, 2 and 4 form the capital's area; 3 lies in an area of its own.
        m_areas[0].provinces.Remove(&(*m_map)[kRemoteField]);
        m_remoteArea.AddProvince(&(*m_map)[kRemoteField]);
        // A province's area pointer and the area's own province list are kept separately, so both
        // have to be changed together.
        for (int id = 1; id <= 4; ++id) (*m_map)[id].area = id == kRemoteField ? &m_remoteArea : &m_areas[0];
        for (int id = 5; id < kSea; ++id) (*m_map)[id].area = &m_areas[1];
        Country().ownedprovinces = {1, 2, 3, 4};
        Country().controlledprovinces = {1, 2, 3, 4};
        // Province 3 gets an airfield too, so when it is passed over the reason is its area and
        // not a missing base.
        for (int id : {kDeployAirBase, kRemoteField}) (*m_map)[id].AddBuilding(kBuildingTypeAirBase, 2.0f);
        // A usable port takes three settings here: the sea it opens on, the naval base building
        // and the flag.
        m_map->SetPort(kDeployPort, kSea);
        (*m_map)[kDeployPort].AddBuilding(kBuildingTypeNavalBase, 2.0f);
        (*m_map)[kDeployPort].hasNavalBase = 1;
        // Units made by AddUnit hold two divisions, so a limit of 3 leaves room for exactly one
        // more.
        g_global->miscCombat[kDeployMergeLimit] = 3.0f;
        m_minister = std::make_unique<CAIArmamentMinister>(&King(kFirst));
    }
    void TearDown() override {
        m_minister.reset();
        // The list points at provinces of the map, so it is emptied before the base teardown.
        m_remoteArea.provinces.RemoveAll();
        // The areas are the fixture's own: the world's teardown must not delete them.
        for (int id = 1; id < kProvinces; ++id) (*m_map)[id].area = nullptr;
        CMinisterWorldTest::TearDown();
    }
    CVQAI& Country() { return AI(kFirst); }

    // A finished division waiting in the pool, ready since the hour's offset (negative: past).
    CDivision* Pool(int type, int readyInHours = -1) {
        // Gives the division to the country's pool and returns a plain pointer. The pointer stays
        // good after placing, as the division then moves on to a unit, and the tests read its
        // m_unit through it.
        std::unique_ptr<CDivision> made = MakeDivision(type, "pooled");
        made->AssignNewID();
        made->m_owner = &Country();
        made->m_country = kFirst;
        made->m_date = GetCurrentDate();
        // The default of -1 makes the division ready an hour ago. An offset of 0 is not enough,
        // because the ready time must lie before the current hour.
        made->m_date.AddHours(readyInHours);
        CDivision* raw = made.get();
        Country().GetDivisions().push_back(std::move(made));
        return raw;
    }
    // Compares addresses without reading the division, so it can be asked whether or not the
    // division has been placed.
    bool InPool(const CDivision* division) {
        const auto& pool = Country().GetDivisions();
        return std::any_of(pool.begin(), pool.end(), [&](const auto& held) { return held.get() == division; });
    }
    int UnitCount() { return Country().GetUnitList().GetCount(); }

    std::unique_ptr<CAIArmamentMinister> m_minister;
    CVQLandArea m_remoteArea;
};

TEST_F(ArmamentDeploymentTest, TheProductionStepPlacesReadyAircraftAndLeavesTheRestInThePool) {
    // Four divisions that must wait, each for its own reason: a land type, one held back, one
    // ready just now and one due in five hours. The fifth differs from them in being a ready
    // aircraft.
    CDivision* land = Pool(0);
    CDivision* held = Pool(kFighterType);
    held->m_heldBack = true;
    CDivision* arrivingNow = Pool(kFighterType, 0);  // ready this very hour: not yet earlier than now
    CDivision* later = Pool(kFighterType, 5);
    CDivision* ready = Pool(kFighterType);
    // Goes through the whole production step, where the other tests call DeployNewUnits directly.
    m_minister->BuildUnits();
    for (const CDivision* waiting : {land, held, arrivingNow, later}) EXPECT_TRUE(InPool(waiting));
    // Must hold before m_unit is read, as a division still in the pool belongs to no unit.
    ASSERT_FALSE(InPool(ready));
    const CVQUnit* made = ready->m_unit;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_kind, kUnitAir);
    EXPECT_EQ(made->GetLocation(), kDeployAirBase) << "the first province of the capital's area with an air base";
    EXPECT_EQ(made->m_agent, &King(kFirst)) << "a new air unit goes to the king";
    // One unit in all, so none of the waiting divisions got a unit of its own.
    EXPECT_EQ(UnitCount(), 1);
}

TEST_F(ArmamentDeploymentTest, AnAirDivisionJoinsOnlyAFittingUnitWithRoomInTheCapitalsArea) {
    // Each case has one unit that might take the division. When it does not fit, the division
    // still leaves the pool, in a new unit at the capital's area's airfield.
    struct Case {
        const char* name;
        int held, at, pooled;
        float limit;
        bool joins;
        int controller = kFirst;
    } const kCases[] = {
        {"an interceptor joins fighters", kFighterType, kDeployAirBase, kInterceptorType, 3.0f, true},
        {"a fighter never joins bombers", kTacticalType, kDeployAirBase, kFighterType, 3.0f, false},
        {"a strategic bomber joins flying bombs", kFlyingBombType, kDeployAirBase, kStrategicType, 3.0f, true},
        {"a tactical bomber joins its own kind", kTacticalType, kDeployAirBase, kTacticalType, 3.0f, true},
        {"a tactical bomber never joins fighters", kFighterType, kDeployAirBase, kTacticalType, 3.0f, false},
        {"a naval bomber joins its own kind", kNavalBomberType, kDeployAirBase, kNavalBomberType, 3.0f, true},
        {"a naval bomber never joins tactical bombers", kTacticalType, kDeployAirBase, kNavalBomberType, 3.0f, false},
        {"transport planes always start a unit", kTransportPlaneType, kDeployAirBase, kTransportPlaneType, 3.0f, false},
        {"a full unit takes none", kFighterType, kDeployAirBase, kInterceptorType, 2.0f, false},
        {"a unit outside the capital's area takes none", kFighterType, kRemoteField, kInterceptorType, 3.0f, false},
        {"a unit another country controls takes none", kFighterType, kDeployAirBase, kInterceptorType, 3.0f, false, kSecond},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Set for each case, as the full-unit case lowers it: two divisions held against a limit
        // of 2 leave no room.
        g_global->miscCombat[kDeployMergeLimit] = c.limit;
        CVQUnit& unit = AddUnit(kUnitAir, kFirst, c.at, c.held);  // two divisions
        // The unit stays in the first country's list, so in the last case the controller alone
        // rules it out.
        unit.m_controller = c.controller;
        CDivision* division = Pool(c.pooled);
        m_minister->DeployNewUnits();
        ASSERT_FALSE(InPool(division));
        ASSERT_NE(division->m_unit, nullptr);
        EXPECT_EQ(division->m_unit == &unit, c.joins);
        // A new unit is taken off the country's list and handed to m_units, so that it cannot take
        // the division of a later case.
        if (division->m_unit != &unit) {
            EXPECT_EQ(division->m_unit->GetLocation(), kDeployAirBase);
            Country().GetUnitList().Remove(division->m_unit);
            m_units.emplace_back(division->m_unit);
        }
        // The case's own unit goes too, whether or not it was joined; otherwise the next division
        // might find two units to choose from.
        Country().GetUnitList().Remove(&unit);
    }
}

// A ship looks at who owns the fleet: transports want the transport minister's, a battleship wants
// one owned by some other agent. A ship that finds no match starts a new fleet in port 4.
TEST_F(ArmamentDeploymentTest, AShipJoinsAFleetWhoseOwnerMatchesTheTransportWish) {
    enum EOwner { kNoOwner, kMinister, kTransporter };
    struct Case {
        const char* name;
        EOwner owner;
        int pooled;
        bool joins;
    } const kCases[] = {
        {"a battleship joins a fleet of another minister", kMinister, kBattleshipType, true},
        {"a battleship never joins the transport fleet", kTransporter, kBattleshipType, false},
        {"a transport joins the transport fleet", kTransporter, kTransportShipType, true},
        {"a transport never joins another minister's fleet", kMinister, kTransportShipType, false},
        {"a fleet without owner takes nothing", kNoOwner, kBattleshipType, false},
    };
    // Both agents live on this test's stack and serve all the cases.
    CRecordingAgent minister(&Country(), &King(kFirst), "admiral");
    CTransportOwnerStandIn transporter(&Country(), &King(kFirst), "transport");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, kDeployPort, kBattleshipType);
        // The cast gives the branches a common pointer type, as the two agents are of different
        // classes.
        fleet.m_agent = c.owner == kMinister ? static_cast<CAIAgent*>(&minister)
                        : c.owner == kTransporter ? &transporter
                                                  : nullptr;
        CDivision* ship = Pool(c.pooled);
        m_minister->DeployNewUnits();
        ASSERT_FALSE(InPool(ship));
        ASSERT_NE(ship->m_unit, nullptr);
        EXPECT_EQ(ship->m_unit == &fleet, c.joins);
        // The expected new fleet is removed as well, or the next case's ship would have a second
        // fleet to weigh.
        if (ship->m_unit != &fleet) {
            EXPECT_EQ(ship->m_unit->m_kind, kUnitNaval);
            EXPECT_EQ(ship->m_unit->GetLocation(), kDeployPort) << "a new fleet lies in the country's first port";
            Country().GetUnitList().Remove(ship->m_unit);
            m_units.emplace_back(ship->m_unit);
        }
        // The fleet is kept by the fixture beyond this test, so it must not go on pointing at a
        // local agent.
        fleet.m_agent = nullptr;
        Country().GetUnitList().Remove(&fleet);
    }
}

TEST_F(ArmamentDeploymentTest, ANewFleetLiesInTheCountrysFirstPortEvenOutsideTheCapitalsArea) {
    // The remote province comes first in the owned list: its port is the one asked for, although
    // the capital's area has a port of its own.
    m_map->SetPort(kRemoteField, kSea);
    (*m_map)[kRemoteField].AddBuilding(kBuildingTypeNavalBase, 2.0f);
    (*m_map)[kRemoteField].hasNavalBase = 1;
    // The ship comes from the pool with no fleet to join, so its place depends on the choice of
    // port alone.
    CDivision* ship = Pool(kBattleshipType);
    m_minister->DeployNewUnits();
    ASSERT_FALSE(InPool(ship));
    ASSERT_NE(ship->m_unit, nullptr);
    // Province 3 precedes 4 in the owned list; a search through the capital's area would have
    // given 4.
    EXPECT_EQ(ship->m_unit->GetLocation(), kRemoteField);
}

TEST_F(ArmamentDeploymentTest, DestroyersAndLightCruisersDrawWhetherTheyServeTheTransports) {
    CRecordingAgent minister(&Country(), &King(kFirst), "admiral");
    CTransportOwnerStandIn transporter(&Country(), &King(kFirst), "transport");
    // One fleet of each sort of owner, so either outcome of the draw finds a fleet to join and no
    // new one is needed.
    CVQUnit& battle = AddUnit(kUnitNaval, kFirst, kDeployPort, kBattleshipType);
    CVQUnit& convoyEscort = AddUnit(kUnitNaval, kFirst, kDeployPort, kTransportShipType);
    battle.m_agent = &minister;
    convoyEscort.m_agent = &transporter;
    for (int type : {kDestroyerShipType, kLightCruiserType}) {
        SCOPED_TRACE(type);
        std::vector<CDivision*> ships;
        // If the draw were even, all 24 would fall on one side about once in eight million runs,
        // so the two bounds below hardly ever fail by chance.
        for (int i = 0; i < 24; ++i) ships.push_back(Pool(type));
        m_minister->DeployNewUnits();
        int withTransports = 0;
        for (const CDivision* ship : ships) {
            // All 24 ships find a place in these two fleets, so the limit of 3 from SetUp does not
            // hold ships back as it does aircraft.
            ASSERT_TRUE(ship->m_unit == &battle || ship->m_unit == &convoyEscort);
            withTransports += ship->m_unit == &convoyEscort ? 1 : 0;
        }
        EXPECT_GT(withTransports, 0);
        EXPECT_LT(withTransports, 24);
    }
    // Both agents are locals, so the fleets let go of them before the test ends.
    battle.m_agent = convoyEscort.m_agent = nullptr;
}

TEST_F(ArmamentDeploymentTest, WithoutAPlaceTheDivisionWaits) {
    // No own port: a ship has nowhere to go; the air base's province moved to another area, the
    // capital's area has no airfield for a plane either.
    Country().ownedprovinces = {1, 2, 3};
    // With 2 moved away the capital's area keeps 1 and 4, neither with an airfield. The fields in
    // 2 and 3 still belong to the country but lie outside the area, so they do not help the plane.
    m_areas[0].provinces.Remove(&(*m_map)[kDeployAirBase]);
    m_remoteArea.AddProvince(&(*m_map)[kDeployAirBase]);
    (*m_map)[kDeployAirBase].area = &m_remoteArea;
    CDivision* ship = Pool(kBattleshipType);
    CDivision* plane = Pool(kFighterType);
    m_minister->DeployNewUnits();
    EXPECT_TRUE(InPool(ship));
    EXPECT_TRUE(InPool(plane));
    // Nothing may be half done: no empty unit is left behind when no place was found.
    EXPECT_EQ(UnitCount(), 0);
}

}  // namespace

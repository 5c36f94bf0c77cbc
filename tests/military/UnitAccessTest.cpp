// The access rules every path search and order asks of a unit: who may pass through, stay in
// and be ordered to a province, over owner, controller, war, access, alliance and the unit's
// own state.
#include "UnitTestSupport.h"

#include "country/diplomacy/Diplomacy.h"

namespace {

// Each setup describes province 2, the target of the case table's questions. The unit stands in
// province 1, which Prepare gives to kFirst whatever the setup. "Owner" in these notes means the
// unit's country, kFirst.
enum class EAccessSetup {
    kOwnLand,           // province 2 owned and controlled by the unit's owner
    kNeutralLand,       // owned and controlled by country 2, no access, no war
    kNeutralWithAccess, // the same, the owner holds military access from country 2
    kEnemyLand,         // owned and controlled by country 2, at war with it
    kNobodysLand,       // neither owner nor controller
    kOccupiedByEnemy,   // owned by the unit's owner, controlled by country 2 at war with it
    kEnemyHeldNeutral,  // owned by country 3, at peace with the owner, controlled by its enemy 2
};

// One row of the table. The rows fill it by position, so inserting or moving a field shifts the
// meaning of every later value in a row, and neighbouring bools would swap without a compile
// error.
struct SAccessCase {
    const char* name;
    int kind;
    EAccessSetup setup;
    int divisionType = 0;  // 9 garrison
    bool locked = false;
    // Sets two things at once: the unit's exile flag and the alliance flag in country 2's relation
    // to the unit's owner.
    bool exiledAndAllied = false;
    // The three expected answers are independent. Enemy land, for example, is true, false, true:
    // an army may enter it and be ordered there, but may not stay.
    bool mayEnter = false;
    bool mayStay = false;
    bool canMoveTo = false;
};

class UnitAccessTest : public CUnitWorldTest {
protected:
    // Writes only what a setup needs and undoes nothing, so it expects a newly built world. War or
    // access left by an earlier call would carry over into the next setup and change its answers.
    void Prepare(EAccessSetup setup) {
        m_map->SetOwner(1, kFirst);
        m_map->SetController(1, kFirst);
        switch (setup) {
            case EAccessSetup::kOwnLand:
                m_map->SetOwner(2, kFirst);
                m_map->SetController(2, kFirst);
                break;
            case EAccessSetup::kNeutralWithAccess:
                // Access is recorded on the side that enjoys it, in kFirst's relation to kSecond.
                // The case then falls through, so the land is identical to kNeutralLand and access
                // is the only difference between the two.
                Country(kFirst).GetRelation(kSecond).access = 1;
                [[fallthrough]];
            case EAccessSetup::kNeutralLand:
                m_map->SetOwner(2, kSecond);
                m_map->SetController(2, kSecond);
                break;
            case EAccessSetup::kEnemyLand:
                m_map->SetOwner(2, kSecond);
                m_map->SetController(2, kSecond);
                SetWar(kFirst, kSecond);
                break;
            // Nothing is written here: the case counts on province 2 having neither owner nor
            // controller in a new world.
            case EAccessSetup::kNobodysLand:
                break;
            case EAccessSetup::kOccupiedByEnemy:
                m_map->SetOwner(2, kFirst);
                m_map->SetController(2, kSecond);
                SetWar(kFirst, kSecond);
                break;
            case EAccessSetup::kEnemyHeldNeutral:
                // The war is with the controller only; kThird, the owner, stays at peace with
                // kFirst. The case therefore shows that the controller's war is enough to let an
                // army in.
                m_map->SetOwner(2, kThird);
                m_map->SetController(2, kSecond);
                SetWar(kFirst, kSecond);
                break;
        }
    }
};

// Puts the same three questions about province 2 to a new unit in each row. The rows are chosen so
// that the answers part: a garrison may stay on its own land and be ordered there but not enter
// it, while an exiled army may enter an ally's land but neither stay nor be ordered there.
TEST_F(UnitAccessTest, RulesFollowOwnerControllerWarAndTheUnitsState) {
    const SAccessCase cases[] = {
        {"army on own land", kUnitLand, EAccessSetup::kOwnLand, 0, false, false, true, true, true},
        {"army on neutral land", kUnitLand, EAccessSetup::kNeutralLand, 0, false, false, false, false, false},
        {"army with military access", kUnitLand, EAccessSetup::kNeutralWithAccess, 0, false, false, true, true, true},
        {"army into enemy land", kUnitLand, EAccessSetup::kEnemyLand, 0, false, false, true, false, true},
        {"army into nobody's land", kUnitLand, EAccessSetup::kNobodysLand, 0, false, false, true, true, true},
        {"army into its own occupied land", kUnitLand, EAccessSetup::kOccupiedByEnemy, 0, false, false, true, false,
         true},
        {"army into a neutral's land its enemy holds", kUnitLand, EAccessSetup::kEnemyHeldNeutral, 0, false, false,
         true, false, true},
        {"garrison army standing in a province", kUnitLand, EAccessSetup::kOwnLand, kDivisionGarrison, false, false,
         false, true, true},
        {"army with a locked division", kUnitLand, EAccessSetup::kOwnLand, 0, true, false, false, true, true},
        {"exiled army in an ally's land", kUnitLand, EAccessSetup::kNeutralLand, 0, false, true, true, false, false},
        {"air group over enemy land", kUnitAir, EAccessSetup::kEnemyLand, 13, false, false, true, false, true},
        {"air group over neutral land", kUnitAir, EAccessSetup::kNeutralLand, 13, false, false, false, false, false},
    };
    for (const SAccessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest calls SetUp and TearDown once around the whole test body, so the loop
        // rebuilds the world itself. TearDown comes first because the framework has already set up
        // a world before the first row, and the world of the last row is left for the framework's
        // own TearDown.
        TearDown();
        SetUp();
        Prepare(c.setup);
        CVQUnit& unit = AddUnit(c.kind, kFirst, 1);
        CDivision& division = AddDivision(unit, c.divisionType);
        // The lock sits on the division, yet the unit's answer changes: with its only division
        // locked it may not enter even its owner's land, though it may still stay and be ordered
        // there.
        division.m_locked = c.locked;
        if (c.exiledAndAllied) {
            unit.m_exiled = true;
            // The flag is set in country 2's relation to kFirst, the opposite direction to the
            // access flag in Prepare.
            Country(kSecond).GetRelation(kFirst).allied = 1;
        }
        EXPECT_EQ(unit.MayEnterProvince(2), c.mayEnter);
        EXPECT_EQ(unit.MayStayIn(2), c.mayStay);
        EXPECT_EQ(unit.CanMoveTo(2), c.canMoveTo);
    }
}

// Province 0 is water. A garrison, refused even its owner's land in the table above, may enter
// water, yet it can neither stay there nor be ordered there, while a fleet may be ordered there.
TEST_F(UnitAccessTest, NoUnitStaysInWaterAndAGarrisonMayOnlyBeShipped) {
    m_map->SetOwner(1, kFirst);
    m_map->SetController(1, kFirst);
    CVQUnit& garrison = AddUnit(kUnitLand, kFirst, 1);
    AddDivision(garrison, kDivisionGarrison);
    EXPECT_TRUE(garrison.MayEnterProvince(0));
    EXPECT_FALSE(garrison.MayStayIn(0));
    EXPECT_FALSE(garrison.CanMoveTo(0)) << "an army is never ordered into water";
    // The last province is turned into sea before the fleet is added, so that the fleet starts in
    // water and not on land.
    m_map->SetRow(kProvinces - 1, {kTerrainSea, 0, {}});
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, kProvinces - 1);
    AddDivision(fleet, 22);
    EXPECT_TRUE(fleet.MayEnterProvince(0));
    EXPECT_TRUE(fleet.CanMoveTo(0));
}

TEST_F(UnitAccessTest, AUnitWithoutAnOwnerEntersNothing) {
    // No country is set up under id 99, so the unit has no owner to judge by. Province 2 is left
    // bare, as in kNobodysLand, where an army of kFirst may enter; the refusal comes from the
    // missing owner.
    CVQUnit& unit = AddUnit(kUnitLand, 99, 1);
    AddDivision(unit, 0);
    EXPECT_FALSE(unit.MayEnterProvince(2));
    EXPECT_FALSE(unit.CanMoveTo(2));
}

TEST_F(UnitAccessTest, RebelControlledLandIsEnteredOnlyWithTheOwnersAlliance) {
    // The local pointer owns the rebel country, while g_countries holds only its raw address. The
    // entry must be cleared before the test returns, or the global table would point at a
    // destroyed country.
    auto rebels = std::make_unique<CVQCountry>();
    rebels->SetID(CVQID(kIdTypeCountry, kRebelCountry));
    g_countries[kRebelCountry] = rebels.get();
    m_map->SetOwner(1, kFirst);
    m_map->SetController(1, kFirst);
    m_map->SetOwner(2, kSecond);
    m_map->SetController(2, kRebelCountry);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    AddDivision(army, 0);
    EXPECT_FALSE(army.MayEnterProvince(2)) << "the owner of the land is not at war with the unit's owner";
    // The alliance lives on the stack and both countries point to it. Sharing the same object is
    // what turns the refusal above into permission, with no war declared and the rebels still in
    // control.
    CVQAlliance alliance;
    Country(kFirst).alliance = &alliance;
    Country(kSecond).alliance = &alliance;
    EXPECT_TRUE(army.MayEnterProvince(2));
    // The countries outlive this body, so their pointers to the local alliance are dropped first.
    // The province then loses its rebel controller before the rebel entry is cleared, so the map
    // does not name a country that is gone.
    Country(kFirst).alliance = nullptr;
    Country(kSecond).alliance = nullptr;
    m_map->SetController(2, kNoCountry);
    g_countries[kRebelCountry] = nullptr;
}

TEST_F(UnitAccessTest, FleetsEnterPortsTheyMayUse) {
    constexpr int kHarbourSea = kProvinces - 1;
    m_map->SetRow(kHarbourSea, {kTerrainSea, 0, {}});
    m_map->SetOwner(2, kSecond);
    m_map->SetController(2, kSecond);
    m_map->SetOwner(3, kSecond);
    m_map->SetController(3, kSecond);
    // Province 3 gets a port opening on the sea where the fleet lies; province 2, with the same
    // owner and controller, has none. That leaves the port as the difference between the two
    // coasts.
    m_map->SetPort(3, kHarbourSea);
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, kHarbourSea);
    AddDivision(fleet, 22);
    EXPECT_FALSE(fleet.MayEnterProvince(2)) << "a coast without a port";
    EXPECT_TRUE(fleet.MayEnterProvince(kHarbourSea));
    struct Case {
        const char* name;
        bool allied;
        bool access;
        bool expected;
    };
    const Case cases[] = {
        {"a foreign port", false, false, false},
        {"an ally's port", true, false, true},
        {"a port with military access", false, true, true},
    };
    // The world is not rebuilt between rows. Both flags are written on every pass, so nothing from
    // the row before remains.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two permissions are read from opposite sides: alliance from the port owner's
        // relation to the fleet's country, access from the fleet's country's relation to the port
        // owner.
        Country(kSecond).GetRelation(kFirst).allied = c.allied ? 1 : 0;
        Country(kFirst).GetRelation(kSecond).access = c.access ? 1 : 0;
        EXPECT_EQ(fleet.MayEnterProvince(3), c.expected);
    }
}

TEST_F(UnitAccessTest, PathsToProvincesFollowTheKindsRules) {
    // Links the provinces into one chain, 1 to 2 to 3 and so on. The bound stops one short because
    // each pass also uses id + 1.
    for (int id = 1; id < kProvinces - 1; ++id) m_map->Link(id, id + 1);
    for (int id = 1; id < kProvinces; ++id) {
        // Provinces 1 to 3 belong to kFirst and those from 4 on to kSecond, so the front runs
        // between 3 and 4.
        m_map->SetOwner(id, id <= 3 ? kFirst : kSecond);
        m_map->SetController(id, id <= 3 ? kFirst : kSecond);
    }
    SetWar(kFirst, kSecond);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    EXPECT_FALSE(army.HasPathTo(3)) << "a unit without divisions goes nowhere";
    AddDivision(army, 0);
    army.m_speed = 10.0f;
    EXPECT_TRUE(army.HasPathTo(1)) << "its own location";
    EXPECT_TRUE(army.HasPathTo(3));

    CVQUnit& garrison = AddUnit(kUnitLand, kFirst, 1);
    AddDivision(garrison, kDivisionGarrison);
    // The mission permission belongs to the country, not the unit. With it withdrawn the garrison
    // has no path over the same friendly provinces that the army has just been able to cross.
    Country(kFirst).allowedMissions[3] = false;
    EXPECT_FALSE(garrison.HasPathTo(3)) << "a garrison marches only by strategic redeployment";

    CVQUnit& missiles = AddUnit(kUnitAir, kFirst, 1);
    CDivision& rocket = AddDivision(missiles, 20);
    rocket.m_missile = true;
    // Province 2 is friendly, so the missile is refused although the province is next door.
    // Province 4, checked below, is the first one the enemy holds.
    EXPECT_FALSE(missiles.HasPathTo(2)) << "a missile flies only at enemy-held land";
    EXPECT_TRUE(missiles.IsEnemyControlled(4));
    EXPECT_FALSE(missiles.IsEnemyControlled(0)) << "water is never enemy-controlled";
}

TEST_F(UnitAccessTest, AnArmyAboardLandsOnEnemyCoastOnlyWithABeachAndAmphibiousAssault) {
    constexpr int kCoastSea = kProvinces - 1;
    m_map->SetRow(kCoastSea, {kTerrainSea, 0, {}});
    m_map->Link(kCoastSea, 2);
    m_map->SetOwner(2, kSecond);
    m_map->SetController(2, kSecond);
    SetWar(kFirst, kSecond);
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, kCoastSea);
    AddDivision(fleet, kDivisionTransport);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    AddDivision(army, 0);
    // The army is created on land, then moved to water and tied to the fleet. The tie has two
    // ends, m_carrier on the army and m_carried on the fleet, and both must be set by hand here.
    army.SetLocation(0);
    army.m_carrier = &fleet;
    fleet.m_carried.push_back(&army);
    struct Case {
        const char* name;
        int beach;
        bool amphibious;
        bool expected;
    };
    const Case cases[] = {
        {"no beach", 0, true, false},
        {"no amphibious assault", 1, false, false},
        {"beach and amphibious assault", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Province(2).beach = c.beach;
        Country(kFirst).allowedMissions[kMissionAmphibious] = c.amphibious;
        // Unloading on an enemy coast needs its landing beach.
        EXPECT_EQ(army.CanMoveTo(2), c.beach != 0);
        // Stricter than CanMoveTo: with a beach but no amphibious assault the order is allowed,
        // yet no path is found. Without a beach both refuse.
        EXPECT_EQ(army.HasPathTo(2), c.expected);
    }
    // Both ends of the tie are cut, so neither unit refers to the other when the fixture takes
    // them down.
    fleet.m_carried.clear();
    army.m_carrier = nullptr;
}

}  // namespace

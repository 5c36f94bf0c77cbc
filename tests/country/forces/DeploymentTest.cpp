// Where a country may place finished production items and reserve divisions: the kind of item
// against the province's controller, owner, terrain, bases and supply, and the building rules.
#include "CountryTestSupport.h"

#include "combat/Combat.h"

#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "military/Unit.h"
#include "world/Building.h"

#include <memory>

namespace {

// The first three are country ids, the rest division types.
constexpr int kDpHome = 4;
constexpr int kDpAlly = 5;
constexpr int kDpEnemy = 6;
constexpr int kDpInfantry = 0;
constexpr int kDpFighter = 12;
constexpr int kDpDestroyer = 22;
constexpr int kDpLoneBrigade = 31;
constexpr int kDpStrategicBomber = 14;
constexpr int kDpFlyingRocket = 20;

// 1-2-3 home (capital 1; 2 has an air base, 3 a naval base and a port), 4 the ally's, 5 the
// enemy's, 6 nobody's, 7 the sea.
class DeploymentTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        m_world.MakeProvinces(8);
        m_world.Map().SetRow(7, {kTerrainSea, 3, {}});
        // Links 1 to 6 in a line. Sea province 7 is not in it; it is tied to the land only as the
        // port of province 3.
        for (int id = 1; id < 6; ++id) m_world.Map().Link(id, id + 1);
        home = &m_world.AddCountry(kDpHome);
        ally = &m_world.AddCountry(kDpAlly);
        enemy = &m_world.AddCountry(kDpEnemy);
        for (int id = 1; id <= 5; ++id) {
            // Provinces 1 to 3 go to home, 4 to the ally and 5 to the enemy. The loop stops before
            // 6, which stays without owner or controller.
            CVQCountry* holder = id <= 3 ? home : id == 4 ? ally : enemy;
            m_world.Province(id).SetController(holder);
            m_world.Province(id).SetOwner(holder);
        }
        // The areas are built once the controllers are set, and the provinces are recomputed once
        // the capital is set, so each step works on the final values.
        m_world.BuildLandAreas();
        home->capital = 1;
        for (int id = 1; id <= 5; ++id) m_world.Province(id).RecomputeLandArea();
        // Filled by hand beside SetOwner above, so a change to the holders has to be made in both
        // places.
        home->ownedprovinces = {1, 2, 3};
        home->GetRelation(kDpEnemy).war = 1;
        enemy->GetRelation(kDpHome).war = 1;
        m_world.Province(2).AddBuilding(kBuildingTypeAirBase, 2.0f);
        m_world.Map().SetPort(3, 7);
        m_world.Province(3).hasNavalBase = 1;
        m_world.Province(3).coastal = 1;
        for (int id = 1; id <= 4; ++id) m_world.Province(id).AddBuilding(kBuildingTypeInfrastructure, 0.5f);
        // These tables are global and outlive the fixture. The old values are saved here and
        // TearDown restores them, even when an ASSERT ends a test early.
        m_savedAllied = g_buildingInAlliedProvinces[kBuildingTypeIndustry];
        m_savedSize = g_buildingSize[kBuildingTypeIndustry];
        g_buildingSize[kBuildingTypeIndustry] = 1.0f;
        // The two types the tests build are allowed explicitly, so that a refusal points to the
        // province or the limits.
        home->allowed_buildings[kBuildingTypeIndustry] = true;
        home->allowed_buildings[kBuildingTypeCoastalFort] = true;
    }
    void TearDown() override {
        g_buildingInAlliedProvinces[kBuildingTypeIndustry] = m_savedAllied;
        g_buildingSize[kBuildingTypeIndustry] = m_savedSize;
    }

    CCountryWorld m_world;
    // These point to countries created by m_world and do not own them.
    CVQCountry* home = nullptr;
    CVQCountry* ally = nullptr;
    CVQCountry* enemy = nullptr;
    bool m_savedAllied = false;
    float m_savedSize = 0.0f;
};

TEST_F(DeploymentTest, ProductionItemsGoWhereTheirKindMayStand) {
    CDivisionDevelopment infantry, fighter, destroyer;
    infantry.type = kDpInfantry;
    fighter.type = kDpFighter;
    destroyer.type = kDpDestroyer;
    CBrigadeDevelopment brigade;
    CConvoyDevelopment convoy;
    // No division is added to this unit, yet a brigade item may go into it: for a production item,
    // having a unit to join is enough. CanDeployUnitAt, tested further down, also looks at the
    // divisions.
    std::unique_ptr<CVQUnit> army(MakeUnit(kUnitLand, kDpHome));
    struct Case {
        const char* what;
        const CDevelopment* item;
        int province;
        bool withUnit;
        bool allyAllowsUs;
        bool expected;
    };
    // An ally's land takes a convoy but not infantry, even with the alliance on. Province 0 means
    // no province here and is refused.
    const Case cases[] = {
        {"infantry on own land", &infantry, 1, false, false, true},
        {"infantry on the ally's land", &infantry, 4, false, true, false},
        {"infantry at sea", &infantry, 7, false, false, false},
        {"infantry in province 0", &infantry, 0, false, false, false},
        {"infantry on nobody's land", &infantry, 6, false, false, false},
        {"a fighter at an air base", &fighter, 2, false, false, true},
        {"a fighter without an air base", &fighter, 1, false, false, false},
        {"a destroyer at a naval base", &destroyer, 3, false, false, true},
        {"a destroyer without a naval base", &destroyer, 2, false, false, false},
        {"a brigade with nothing to join", &brigade, 1, false, false, false},
        {"a brigade into a unit", &brigade, 1, true, false, true},
        {"a convoy in the ally's port", &convoy, 4, false, true, true},
        {"a convoy where the ally does not allow it", &convoy, 4, false, false, false},
        {"a convoy on the enemy's land", &convoy, 5, false, false, false},
    };
    for (const Case& c : cases) {
        // Only the ally's relation toward home is written, so the answer depends on what the ally
        // grants, not on home's own entry. Setting it for every case keeps one from leaking into
        // the next.
        ally->GetRelation(kDpHome).allied = c.allyAllowsUs ? 1 : 0;
        EXPECT_EQ(home->CanDeployAt(*c.item, c.province, c.withUnit ? army.get() : nullptr), c.expected) << c.what;
    }
}

TEST_F(DeploymentTest, BuildingsFollowSupplyCoastInfrastructureAndLimits) {
    // Without supply the accepted cases would fail for a reason this test is not about, so supply
    // is established first.
    ASSERT_TRUE(m_world.Province(1).IsSuppliedFor(home));
    CProvinceDevelopment industry;
    industry.type = kBuildingTypeIndustry;
    CProvinceDevelopment coastalFort;
    coastalFort.type = kBuildingTypeCoastalFort;
    // The alliance holds for the whole test, so industry in province 4 is refused because the type
    // is not allowed in allied provinces, not for want of an ally.
    ally->GetRelation(kDpHome).allied = 1;
    struct Case {
        const char* what;
        const CProvinceDevelopment* item;
        int province;
        float infrastructure;
        bool allowedInAllied;
        bool expected;
    };
    // The first two cases differ only in infrastructure, 0.5 against 0.2, so the required level
    // lies above 0.2 and no higher than 0.5. The two coastal forts have equal infrastructure and
    // differ in the coast.
    const Case cases[] = {
        {"industry at home", &industry, 1, 0.5f, false, true},
        {"industry with poor roads", &industry, 1, 0.2f, false, false},
        {"industry in the ally's land, not allowed there", &industry, 4, 0.5f, false, false},
        {"a coastal fort inland", &coastalFort, 2, 0.5f, false, false},
        {"a coastal fort on the coast", &coastalFort, 3, 0.5f, false, true},
    };
    for (const Case& c : cases) {
        g_buildingInAlliedProvinces[kBuildingTypeIndustry] = c.allowedInAllied;
        // The test relies on AddBuilding replacing the level instead of adding to it: 0.2 after
        // the 0.5 from SetUp has to leave 0.2. The call after the check puts 0.5 back, which the
        // later questions about province 1 need.
        m_world.Province(c.province).AddBuilding(kBuildingTypeInfrastructure, c.infrastructure);
        EXPECT_EQ(home->CanDeployAt(*c.item, c.province, nullptr), c.expected) << c.what;
        m_world.Province(c.province).AddBuilding(kBuildingTypeInfrastructure, 0.5f);
    }
    // A building the country may not build, one already at its limit, a type from nowhere.
    home->allowed_buildings[kBuildingTypeIndustry] = false;
    EXPECT_FALSE(home->CanDeployAt(industry, 1, nullptr)) << "not allowed";
    // Allowed again, so that the next refusal can come only from the level, which is raised to the
    // maximum.
    home->allowed_buildings[kBuildingTypeIndustry] = true;
    m_world.Province(1).AddBuilding(kBuildingTypeIndustry, GetBuildingMaxLevel(kBuildingTypeIndustry));
    EXPECT_FALSE(home->CanDeployAt(industry, 1, nullptr)) << "at its limit";
    CProvinceDevelopment unknown;
    // allowed_buildings is indexed by type, so a number beyond the tables has to be turned down
    // before any lookup with it.
    unknown.type = 500;
    EXPECT_FALSE(home->CanDeployAt(unknown, 1, nullptr)) << "a type outside the tables";
}

TEST_F(DeploymentTest, ReserveDivisionsGoToOwnLandWithTheirBases) {
    CDivision infantry(kDpInfantry, "infantry");
    CDivision fighter(kDpFighter, "fighter");
    CDivision destroyer(kDpDestroyer, "destroyer");
    CDivision heldBack(kDpInfantry, "held back");
    heldBack.m_heldBack = true;
    CDivision brigade(kDpLoneBrigade, "brigade");
    // The division type says that this is a lone brigade; m_brigadeType says which brigade it is,
    // and that is the number the rules are asked about.
    brigade.m_brigadeType = 1;
    std::unique_ptr<CVQUnit> army(MakeUnit(kUnitLand, kDpHome));
    army->AddDivision(kDpInfantry, "carrier of the brigade");
    // The table is indexed by division type first and brigade type second, while CanAttachBrigade
    // takes the brigade first. Both are plain numbers, so swapped arguments would go unnoticed by
    // the compiler.
    m_world.Rules().allowedBrigades[kDpInfantry][1] = true;
    ASSERT_TRUE(CanAttachBrigade(1, kDpInfantry));
    struct Case {
        const char* what;
        CDivision* division;
        int province;
        bool withUnit;
        bool expected;
    };
    // Province 3 has both port and naval base, province 2 only an air base, and province 1
    // neither, so each base can be shown to matter by moving the same division.
    const Case cases[] = {
        {"infantry on own land", &infantry, 2, false, true},
        {"infantry on the ally's land", &infantry, 4, false, false},
        {"infantry on the enemy's land", &infantry, 5, false, false},
        {"infantry at sea", &infantry, 7, false, false},
        {"a held-back division", &heldBack, 2, false, false},
        {"a fighter at an air base", &fighter, 2, false, true},
        {"a fighter without one", &fighter, 1, false, false},
        {"a destroyer in a port with a naval base", &destroyer, 3, false, true},
        {"a destroyer without a port", &destroyer, 2, false, false},
        {"a lone brigade without a unit", &brigade, 1, false, false},
        {"a lone brigade into a unit that takes it", &brigade, 1, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(home->CanDeployUnitAt(*c.division, c.province, c.withUnit ? army.get() : nullptr), c.expected)
            << c.what;
    // The same call was accepted in the last case of the table; only the rule has changed, so the
    // refusal comes from the division in the unit not taking this brigade.
    m_world.Rules().allowedBrigades[kDpInfantry][1] = false;
    EXPECT_FALSE(home->CanDeployUnitAt(brigade, 1, army.get())) << "a unit whose divisions refuse the brigade";
}

TEST_F(DeploymentTest, PlacingAReserveDivisionOnlyAnswers) {
    CDivision infantry(kDpInfantry, "infantry");
    CDivision heldBack(kDpInfantry, "held back");
    heldBack.m_heldBack = true;
    struct Case {
        const char* what;
        CDivision* division;
        int province;
        bool expected;
    };
    // Here 0 stands for the capital, unlike in CanDeployAt, where it is no province at all. The
    // held-back division is asked about 0 as well, where the infantry is accepted, so only its
    // flag makes the difference. Province 400 lies far beyond the eight created and has to give a
    // plain no.
    const Case cases[] = {
        {"the capital by 0", &infantry, 0, true},
        {"own land in the capital's area", &infantry, 2, true},
        {"the ally's land", &infantry, 4, false},
        {"the enemy's land", &infantry, 5, false},
        {"the sea", &infantry, 7, false},
        {"a province off the map", &infantry, 400, false},
        {"a held-back division", &heldBack, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(home->CanPlaceDivision(*c.division, c.province), c.expected) << c.what;
    // A deployment province the country may no longer use is not cleared by asking: the pool's
    // daily step decides on every machine alike.
    infantry.m_deploymentProvince = 5;
    EXPECT_TRUE(home->CanPlaceDivision(infantry, 2));
    EXPECT_EQ(infantry.m_deploymentProvince, 5);
    // The second query gets the same division, so both are checked for leaving the field at 5.
    EXPECT_TRUE(home->CanDeployUnitAt(infantry, 2, nullptr));
    EXPECT_EQ(infantry.m_deploymentProvince, 5) << "nor by the map's deployment question";
}

TEST_F(DeploymentTest, PoolBrigadesJoinReadyDivisionsOutOfBattle) {
    m_world.Rules().allowedBrigades[kDpInfantry][1] = true;
    m_world.Rules().allowedBrigades[kDpDestroyer][1] = false;
    std::unique_ptr<CVQUnit> army(MakeUnit(kUnitLand, kDpHome));
    army->AssignNewID();
    army->SetLocation(1);
    CDivision* taker = army->AddDivision(kDpInfantry, "taker");
    CDivision brigade(kDpLoneBrigade, "brigade");
    brigade.m_brigadeType = 1;
    // An infantry division that carries a brigade type. The pool query refuses it because its own
    // type is no brigade; CanAttachBrigadeTo accepts it, so callers of that one must know what
    // they pass.
    CDivision loneDivision(kDpInfantry, "not a brigade");
    loneDivision.m_brigadeType = 1;
    CDivision fresh(kDpLoneBrigade, "still on its way");
    fresh.m_brigadeType = 1;
    // A date far ahead marks the entry as not arrived. Only the pool query takes it into account.
    fresh.m_date = CGameDate(0, 0, 0, 1990);
    struct Case {
        const char* what;
        CDivision* brigade;
        bool expectedFromPool;
        bool expectedLone;
    };
    const Case cases[] = {
        {"a ready brigade", &brigade, true, true},
        {"a pool entry that is no brigade", &loneDivision, false, true},
        {"a brigade not arrived yet", &fresh, false, true},
    };
    // The pool query is the stricter of the two: all three entries pass CanAttachBrigadeTo, but
    // only the ready brigade passes from the pool.
    for (const Case& c : cases) {
        EXPECT_EQ(home->CanAttachBrigadeFromPool(*taker, *c.brigade), c.expectedFromPool) << c.what;
        EXPECT_EQ(home->CanAttachBrigadeTo(*taker, *c.brigade), c.expectedLone) << c.what;
    }
    // Both refuse a unit in battle, a division that already carries one, a province without owner
    // and a brigade the rules do not allow on the type.
    CVQCombat battle(1, CVQID(), 1);
    // The list keeps a pointer to a local that is destroyed before army, so it has to be emptied
    // by hand. Emptying it also stops the battle from being the cause of the refusals below.
    army->m_battles.AddTail(&battle);
    EXPECT_FALSE(home->CanAttachBrigadeFromPool(*taker, brigade)) << "in battle";
    EXPECT_FALSE(home->CanAttachBrigadeTo(*taker, brigade)) << "in battle";
    army->m_battles.RemoveAll();
    // Any value but 0 means the division already carries a brigade; it need not be the same kind
    // as the new one. It returns to 0 before the location is tested.
    taker->m_brigadeType = 2;
    EXPECT_FALSE(home->CanAttachBrigadeFromPool(*taker, brigade)) << "carries one";
    EXPECT_FALSE(home->CanAttachBrigadeTo(*taker, brigade)) << "carries one";
    taker->m_brigadeType = 0;
    army->SetLocation(6);
    EXPECT_FALSE(home->CanAttachBrigadeFromPool(*taker, brigade)) << "nobody's land";
    EXPECT_FALSE(home->CanAttachBrigadeTo(*taker, brigade)) << "nobody's land";
    army->SetLocation(1);
    m_world.Rules().allowedBrigades[kDpInfantry][1] = false;
    EXPECT_FALSE(home->CanAttachBrigadeFromPool(*taker, brigade)) << "not allowed on the type";
    // Takes the unit out of province 1 before the unique_ptr frees it at the end of the test.
    army->SetLocation(0);
}

TEST_F(DeploymentTest, NuclearBombsGoOnBombersAndCarriersAtRest) {
    std::unique_ptr<CVQUnit> air(MakeUnit(kUnitAir, kDpHome));
    CDivision* bomber = air->AddDivision(kDpStrategicBomber, "bomber");
    CDivision* rocket = air->AddDivision(kDpFlyingRocket, "rocket");
    CDivision* fighter = air->AddDivision(kDpFighter, "fighter");
    struct Case {
        const char* what;
        CDivision* division;
        bool carrierFlag;
        bool expected;
    };
    // The carrier flag belongs to the country and opens flying rockets only: the bomber passes
    // without it, and the fighter fails even with it.
    const Case cases[] = {
        {"a strategic bomber", bomber, false, true},
        {"a flying rocket without the carrier flag", rocket, false, false},
        {"a flying rocket with it", rocket, true, true},
        {"a fighter", fighter, true, false},
    };
    for (const Case& c : cases) {
        home->nuclear_carrier = c.carrierFlag;
        EXPECT_EQ(CanCarryNuke(*c.division, home), c.expected) << c.what;
    }
    // A path that is not empty counts as moving. The bomber passed in the table, so each refusal
    // from here on comes from the one state just set, which is cleared before the next.
    air->m_path = {2};
    EXPECT_FALSE(CanCarryNuke(*bomber, home)) << "moving";
    air->m_path.clear();
    CVQCombat raid(4, CVQID(), 2);
    // Bombardments are kept in a list of their own, apart from battles, and either one blocks the
    // bomb. Both raid and battle are destroyed before air, so their pointers must leave its lists
    // first.
    air->m_bombardments.AddTail(&raid);
    EXPECT_FALSE(CanCarryNuke(*bomber, home)) << "bombarding";
    air->m_bombardments.RemoveAll();
    CVQCombat battle(1, CVQID(), 2);
    air->m_battles.AddTail(&battle);
    EXPECT_FALSE(CanCarryNuke(*bomber, home)) << "in battle";
    air->m_battles.RemoveAll();
}

}  // namespace

/*
 * These tests ask a country where it may build, where finished production items and reserve
 * divisions may go, and whether its units have the supplies for an offensive. The fixture lays out
 * a small map with two countries on a hand-driven clock, and each test changes one condition at a
 * time and asks again. The queries read the country, its provinces and the areas as well as global
 * building tables and rules, so the fixture builds the areas after the owners are set. Tests that
 * touch the global building tables put them back themselves, because TearDown only clears the
 * areas and the clock.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "world/Building.h"

namespace {

// The first two are country ids; the other three are division types, used both for CDivision and
// for the type of a production item.
constexpr int kDqPlacer = 4;
constexpr int kDqNeighbour = 5;
constexpr int kDqInfantry = 0;
constexpr int kDqDestroyer = 22;
constexpr int kDqBrigade = 31;

// Provinces 1-2-3-4 in a line are the placer's, capital 1; 3 is a coastal naval base. Province 5,
// beside 4, is the neighbour's; 6 stands apart, the placer's but cut off from the capital.
class DeployQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        // With a manual timer the hours do not run on by themselves, so a comparison with the
        // current date gives the same answer on every run. SetDate goes through g_gameClock, so
        // Start comes first.
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1941));
        m_world.MakeProvinces(7);
        // Links 1-2, 2-3, 3-4 and 4-5. Province 6 gets no link, which is what cuts it off from the
        // capital.
        for (int id = 1; id < 5; ++id) m_world.Map().Link(id, id + 1);
        placer = &m_world.AddCountry(kDqPlacer);
        neighbour = &m_world.AddCountry(kDqNeighbour);
        for (int id : {1, 2, 3, 4, 6}) Hold(id, placer);
        Hold(5, neighbour);
        placer->capital = 1;
        neighbour->capital = 5;
        m_world.Province(3).coastal = 1;
        m_world.Province(3).hasNavalBase = 1;
        m_world.Province(4).AddBuilding(kBuildingTypeInfrastructure, 1.0f);
        m_world.Province(4).AddBuilding(kBuildingTypeAirBase, 1.0f);
        // Every type starts out allowed, so a refusal in a test comes from the place or the limits
        // unless the test forbids the type itself.
        for (bool& allowed : placer->allowed_buildings) allowed = true;
        // Comes last, when links, holders and the coast are already in place. TearDown destroys
        // the areas again, before it stops the clock.
        BuildSeaAndLakeAreas();
    }
    void TearDown() override {
        DestroyAllAreas();
        CGameClock::Stop();
    }
    // Sets owner and controller together, so no province here is held by one country and owned by
    // another.
    void Hold(int id, CVQCountry* country) {
        m_world.Province(id).AssignOwner(country);
        m_world.Province(id).AssignController(country);
    }
    // The country's list takes ownership of the item. The reference is read back from the list
    // because item is empty after the move, and it holds only as long as the order stays in the
    // list.
    CProvinceDevelopment& OrderBuilding(int type, int province, int size) {
        auto item = std::make_unique<CProvinceDevelopment>();
        item->type = type;
        item->location = province;
        item->size = size;
        placer->developments.push_back(std::move(item));
        return static_cast<CProvinceDevelopment&>(*placer->developments.back());
    }

    CCountryWorld m_world;
    CVQCountry* placer = nullptr;
    CVQCountry* neighbour = nullptr;
};

TEST_F(DeployQueriesTest, WhereABuildingMayGo) {
    struct Case {
        const char* name;
        int type, province;
        bool allowed;
    };
    // Province 0 asks about the type without a place, so the land fort passes here, while
    // CanDeployAt refuses province 0. The two industry cases differ in infrastructure: province 4
    // has it, province 2 does not.
    const Case cases[] = {
        {"a land fort anywhere", kBuildingTypeLandFort, 0, true},
        {"a coastal fort inland", kBuildingTypeCoastalFort, 2, false},
        {"a coastal fort on the coast", kBuildingTypeCoastalFort, 3, true},
        {"industry without infrastructure", kBuildingTypeIndustry, 2, false},
        {"industry with infrastructure", kBuildingTypeIndustry, 4, true},
        {"a province out of supply", kBuildingTypeLandFort, 6, false},
        {"a type the country may not build", kBuildingTypeRadar, 2, false},
    };
    placer->allowed_buildings[kBuildingTypeRadar] = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placer->CanBuildInProvince(c.type, c.province), c.allowed);
    }

    // Orders count toward the level: ten levels of fort on order fill a province.
    OrderBuilding(kBuildingTypeLandFort, 2, 10);
    // At one level per unit of size, the order of 10 makes ten levels in province 2. Province 4
    // has no order and still takes a fort.
    g_buildingSize[kBuildingTypeLandFort] = 1.0f;
    EXPECT_FALSE(placer->CanBuildInProvince(kBuildingTypeLandFort, 2));
    EXPECT_TRUE(placer->CanBuildInProvince(kBuildingTypeLandFort, 4));
    // The table is global and TearDown does not touch it, so the size is reset here.
    g_buildingSize[kBuildingTypeLandFort] = 0.0f;
}

// The reactor limit is compared with the sum over the country's provinces, not with one province:
// 3 + 2 = 5 is refused at a maximum of 5 and accepted at 6. The order then uses up that last step.
TEST_F(DeployQueriesTest, ResearchSitesGrowOnlyWhereTheyStand) {
    m_world.Province(1).AddBuilding(kBuildingTypeNuclearReactor, 3.0f);
    m_world.Province(2).AddBuilding(kBuildingTypeNuclearReactor, 2.0f);
    placer->max_reactor_size = 5;
    EXPECT_FALSE(placer->CanBuildInProvince(kBuildingTypeNuclearReactor, 1)) << "3 + 2 reach the maximum of 5";
    placer->max_reactor_size = 6;
    EXPECT_TRUE(placer->CanBuildInProvince(kBuildingTypeNuclearReactor, 1));
    EXPECT_FALSE(placer->CanBuildInProvince(kBuildingTypeNuclearReactor, 4)) << "no new reactor site";
    OrderBuilding(kBuildingTypeNuclearReactor, 1, 1);
    EXPECT_FALSE(placer->CanBuildInProvince(kBuildingTypeNuclearReactor, 1)) << "the order counts";

    // With a site in province 1, the country may enlarge that one but not open another in province
    // 2.
    m_world.Province(1).AddBuilding(kBuildingTypeRocketTest, 1.0f);
    EXPECT_FALSE(placer->CanBuildInProvince(kBuildingTypeRocketTest, 2)) << "a second rocket test site";
    EXPECT_TRUE(placer->CanBuildInProvince(kBuildingTypeRocketTest, 1));
}

TEST_F(DeployQueriesTest, WhereAProductionItemMayBePlaced) {
    CDivisionDevelopment army;
    army.type = kDqInfantry;
    CDivisionDevelopment fleet;
    fleet.type = kDqDestroyer;
    CProvinceDevelopment fort;
    fort.type = kBuildingTypeLandFort;
    struct Case {
        const char* name;
        // Army and fleet are the same class of item; only the type number makes one need a naval
        // base.
        const CDevelopment* item;
        int province;
        bool allied, alliedBuilding;
        bool allowed;
    };
    const Case cases[] = {
        {"a division at home", &army, 2, false, false, true},
        {"a division abroad, even allied", &army, 5, true, false, false},
        {"a fleet without a naval base", &fleet, 2, false, false, false},
        {"a fleet at a naval base", &fleet, 3, false, false, true},
        {"a fort at home", &fort, 2, false, false, true},
        {"a fort in a province of a stranger", &fort, 5, false, true, false},
        {"a fort with an ally whose type may be built there", &fort, 5, true, true, true},
        {"a fort with an ally whose type may not be built there", &fort, 5, true, false, false},
        {"no province", &fort, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The alliance is written in both directions for every case, so none inherits it from the
        // case before. The areas are rebuilt afterwards, so that they are made under the relations
        // of this case.
        neighbour->GetRelation(kDqPlacer).allied = placer->GetRelation(kDqNeighbour).allied = c.allied;
        RebuildAreas();
        g_buildingInAlliedProvinces[kBuildingTypeLandFort] = c.alliedBuilding;
        EXPECT_EQ(placer->CanDeployAt(*c.item, c.province, nullptr), c.allowed);
    }
    g_buildingInAlliedProvinces[kBuildingTypeLandFort] = false;
}

TEST_F(DeployQueriesTest, ReserveDivisionsAndTheirDeploymentProvince) {
    CDivision reserve(kDqInfantry, "reserve");
    EXPECT_TRUE(placer->CanDeployUnitAt(reserve, 2, nullptr)) << "the capital's area";
    // Province 6 has no industry, so a requirement of 1 refuses it and a requirement of 0 lets it
    // pass.
    m_world.Rules().miscEconomy[85] = 1.0f;  // industry needed to place away from the capital
    EXPECT_FALSE(placer->CanDeployUnitAt(reserve, 6, nullptr)) << "cut off, without industry there";
    m_world.Rules().miscEconomy[85] = 0.0f;
    EXPECT_TRUE(placer->CanDeployUnitAt(reserve, 6, nullptr)) << "cut off, no industry needed";
    m_world.Rules().miscEconomy[85] = 1.0f;

    // A deployment province the country may no longer use counts as none; asking leaves it (the
    // map asks while drawing), the pool's daily step falls back on every machine.
    reserve.m_deploymentProvince = 5;
    EXPECT_TRUE(placer->CanDeployUnitAt(reserve, 2, nullptr));
    EXPECT_EQ(reserve.m_deploymentProvince, 5);
    // A usable one binds the division to its area.
    reserve.m_deploymentProvince = 4;
    EXPECT_TRUE(placer->CanDeployUnitAt(reserve, 2, nullptr));
    EXPECT_FALSE(placer->CanDeployUnitAt(reserve, 6, nullptr));

    // Province 2 was accepted just before with the same deployment province, so the flag alone
    // causes the refusal.
    reserve.m_heldBack = true;
    EXPECT_FALSE(placer->CanDeployUnitAt(reserve, 2, nullptr));

    // A brigade needs a land division that takes it.
    CDivision brigade(kDqBrigade, "brigade");
    brigade.SetBrigadeFields(1, 0);
    EXPECT_FALSE(placer->CanDeployUnitAt(brigade, 2, nullptr));
}

TEST_F(DeployQueriesTest, SuppliesForAnOffensive) {
    placer->tcCapacity = 100;  // transport for every load: supply efficiency 1
    CVQUnit* army = placer->AdoptUnit(MakeUnit(kUnitLand, kDqPlacer));
    army->AssignNewID();
    army->SetLocation(2);
    CDivision* division = army->AddDivision(kDqInfantry, "division");
    // Supply use of 1 and fuel use of 0, with plenty of oil below, leave supplies as the only
    // stock that can decide.
    division->m_supplyConsumption = 1.0f;
    division->m_fuelConsumption = 0.0f;
    const std::vector<CVQUnit*> units{army};
    const float need = UnitListSupplyNeed(units);
    EXPECT_GT(need, 0.0f);
    // An empty list needs nothing and passes, before any stock has been set.
    EXPECT_TRUE(placer->HasSuppliesForUnits({}));

    placer->oil = 1000.0f;
    // need + 99 would leave 99 after the offensive, one short of the reserve; need + 100 leaves
    // exactly 100, which is enough.
    placer->supplies = need + 99.0f;
    EXPECT_FALSE(placer->HasSuppliesForUnits(units)) << "a reserve of 100 stays";
    placer->supplies = need + 100.0f;
    EXPECT_TRUE(placer->HasSuppliesForUnits(units));
    // One hour past the current date keeps the division new. The field goes back to 0 before the
    // next check, so that the refusal there is due to the retreat.
    division->m_newUntilHour = GetCurrentDate().GetTotalHours() + 1;
    EXPECT_FALSE(placer->HasSuppliesForUnits(units)) << "a division still new";
    division->m_newUntilHour = 0;
    army->m_retreating = true;
    EXPECT_FALSE(placer->HasSuppliesForUnits(units));
    // Without transport no division can be supplied: it needs nothing, never an infinity.
    placer->tcCapacity = 0;
    // Checked first, because a need of 0 shows something only if the efficiency really is 0.
    ASSERT_EQ(division->GetSupplyEfficiency(true), 0.0f);
    EXPECT_EQ(UnitListSupplyNeed(units), 0.0f);
    // The country adopted the unit and deletes it here; army, division and the pointer in units
    // must not be used afterwards.
    placer->DeleteUnit(army);
}

}  // namespace

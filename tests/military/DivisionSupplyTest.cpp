// A division's daily needs and hourly upkeep: the economy factors by kind and situation, terrain
// and climate, bases, the logistics leader, and the organisation change the hour gives.
#include "UnitTestSupport.h"

#include "combat/Combat.h"
#include "military/SupplyFigures.h"
#include "rules/ModifierItem.h"
#include "rules/Modifiers.h"
#include "world/Building.h"

namespace {

// An organisation-regain item that counts for one country only.
class CRegainModifierItem : public CMinisterModifierItem {
public:
    // Kind 3 matches g_modifiers.lists[3], the list the regain test fills.
    CRegainModifierItem(int country, float value) : m_country(country) {
        kind = 3;
        effect = value;
    }
    bool IsActive(const SModifierArgs& args) const override { return args.country == m_country; }

private:
    int m_country;
};

}  // namespace

// World for the supply tests: Add puts a division in a unit at its own base, RegainingInfantry
// adds the ground and stock that regain needs, and Battle ties a unit into a fight. Tests then ask
// for needs, hourly upkeep or resupply and compare with figures worked out by hand.
class DivisionSupplyTest : public CUnitWorldTest {
protected:
    // Economy entry n holds n - 45, so the factor in an expected need names its entry: 9, 10 and
    // 11 in the army rows are entries 54, 55 and 56.
    void SetUp() override {
        CUnitWorldTest::SetUp();
        // Economy 47..57: distinct factors so a branch taking the wrong one shows.
        for (int n = 47; n <= 57; ++n) g_global->miscEconomy[n] = static_cast<float>(n - 45);
        g_global->miscCombat[30] = 20.0f;  // a land leader of rank 0 commands 20 divisions
        Country(kFirst).tcCapacity = 100;     // transport for every load
    }

    // The base is the unit's own province, so it counts as being at base until a test changes
    // that. A maximum stock of 0 keeps the stock fill out of the need, leaving the consumption of
    // 2 times the other factors.
    CDivision& Add(int kind, int type, int province = 2) {
        CVQUnit& unit = AddUnit(kind, kFirst, province);
        unit.m_base = province;
        CDivision* division = unit.AddDivision(type, "Division");
        division->m_supplyConsumption = 2.0f;
        division->m_maxSupplyStock = 0.0f;
        division->m_organisation = division->m_maxOrganisation = 10.0f;
        return *division;
    }

    // Infantry in province 4 with full stocks, where an hour's regain counts.
    CDivision& RegainingInfantry() {
        // With this entry at 1, level-1 infrastructure and full stocks, the hour gives 0.75 * 0.1
        // = 0.075, a positive figure that the modifier and transport tests can scale.
        g_global->miscCombat[100] = 1.0f;
        Province(4).AddBuilding(kBuildingTypeInfrastructure, 1.0f);
        CDivision& infantry = Add(kUnitLand, 0, 4);
        infantry.m_maxSupplyStock = infantry.m_supplies = 100.0f;
        return infantry;
    }

    // A battle is entered in three places: the province's combat list, the attackers' units and
    // the unit's own list. Bombardments go into m_bombardments instead of m_battles.
    void Battle(CVQUnit& unit, int type) {
        auto* battle = new CVQCombat(type, CVQID(), unit.GetLocation());
        Province(unit.GetLocation()).MakeCombatList().AddTail(battle);
        battle->GetAttackers().GetUnits().AddTail(&unit);
        (IsBombardmentKind(type) ? unit.m_bombardments : unit.m_battles).AddTail(battle);
    }
};

// The need is the consumption of 2 times the situation's factor, times terrain. A resting army
// needs 2 * 9 = 18, and 22.5 in jungle. Desert doubles the need in climate 7 but not in climate 1.
// The tanks pay 1.25 twice in marsh, which makes 28.125, and a naval base halves the resting
// fleet's 4 to 2.
TEST_F(DivisionSupplyTest, DailySupplyNeedTakesTheFactorOfTheSituation) {
    enum ESituation { kResting, kStepDue, kInBattle, kAway, kNavalBase };
    struct Case {
        const char* name;
        int kind, type;
        ESituation situation;
        int terrain, climate;
        float fuel;
        float need;
    };
    const Case kCases[] = {
        {"army resting", kUnitLand, 0, kResting, kTerrainClear, 0, 0.0f, 2.0f * 9},
        {"army marching", kUnitLand, 0, kStepDue, kTerrainClear, 0, 0.0f, 2.0f * 10},
        {"army fighting", kUnitLand, 0, kInBattle, kTerrainClear, 0, 0.0f, 2.0f * 11},
        {"army in jungle", kUnitLand, 0, kResting, kTerrainJungle, 0, 0.0f, 2.0f * 9 * 1.25f},
        {"army in tropical desert", kUnitLand, 0, kResting, kTerrainDesert, 7, 0.0f, 2.0f * 9 * 2.0f},
        {"army in arctic desert", kUnitLand, 0, kResting, kTerrainDesert, 1, 0.0f, 2.0f * 9},
        {"tanks in marsh", kUnitLand, 5, kResting, kTerrainMarsh, 0, 1.0f, 2.0f * 9 * 1.25f * 1.25f},
        {"tanks on clear ground", kUnitLand, 5, kResting, kTerrainClear, 0, 1.0f, 2.0f * 9},
        {"air group at base", kUnitAir, 13, kResting, kTerrainClear, 0, 0.0f, 2.0f * 5},
        {"air group away", kUnitAir, 13, kAway, kTerrainClear, 0, 0.0f, 2.0f * 6},
        {"air group fighting", kUnitAir, 13, kInBattle, kTerrainClear, 0, 0.0f, 2.0f * 7},
        {"fleet at base", kUnitNaval, 21, kResting, kTerrainClear, 0, 0.0f, 2.0f * 2},
        {"fleet away", kUnitNaval, 21, kAway, kTerrainClear, 0, 0.0f, 2.0f * 3},
        {"fleet in a naval base", kUnitNaval, 21, kNavalBase, kTerrainClear, 0, 0.0f, 2.0f * 2 * 0.5f},
    };
    int province = 1;
    for (const Case& c : kCases) {
        // Walks provinces 2 to 7 and then 1, so the fourteen rows use each province twice. Terrain
        // and climate are therefore written anew for every row.
        province = province % 7 + 1;
        Province(province).SetTerrain(c.terrain);
        Province(province).SetGroups(0, 0, 0, c.climate);
        CDivision& division = Add(c.kind, c.type, province);
        division.m_fuelConsumption = c.fuel;
        CVQUnit& unit = *division.m_unit;
        if (c.situation == kStepDue) {
            unit.m_path = {province % 7 + 1};
            unit.SetStepStartDate(GetCurrentDate());
        }
        if (c.situation == kInBattle) Battle(unit, c.kind == kUnitNaval ? kBattleNaval : kBattleLand);
        // Base 0 is not the unit's province, so the unit counts as away without being moved.
        if (c.situation == kAway) unit.m_base = 0;
        if (c.situation == kNavalBase) Province(province).AddBuilding(kBuildingTypeNavalBase, 1.0f);
        EXPECT_FLOAT_EQ(division.GetDailySupplyNeed(), c.need) << c.name;
        // Buildings outlast the row; level 0 takes the base away again for any later row that
        // comes round to this province.
        if (c.situation == kNavalBase) Province(province).AddBuilding(kBuildingTypeNavalBase, 0.0f);
    }
}

TEST_F(DivisionSupplyTest, NeedsScaleWithStrengthExceptForShipsAndWithTheLogisticsLeader) {
    CDivision& infantry = Add(kUnitLand, 0);
    infantry.m_strength = 50.0f;
    infantry.m_fuelConsumption = 4.0f;
    EXPECT_FLOAT_EQ(infantry.GetDailySupplyNeed(), 1.0f * 9);
    EXPECT_FLOAT_EQ(infantry.GetDailyFuelNeed(), 2.0f * 0.25f);
    // The trait takes a quarter off both needs, but only while the leader can command the unit's
    // divisions. Rank 0 commands 20 after SetUp; with the entry at 0 the supply need returns to 9.
    infantry.m_unit->GetDefaultLeader().m_traits = 1;  // logistics wizard
    infantry.m_unit->GetDefaultLeader().m_rank = 0;
    EXPECT_FLOAT_EQ(infantry.GetDailySupplyNeed(), 1.0f * 9 * 0.75f);
    EXPECT_FLOAT_EQ(infantry.GetDailyFuelNeed(), 2.0f * 0.25f * 0.75f);
    g_global->miscCombat[30] = 0.0f;  // more divisions than the leader commands
    EXPECT_FLOAT_EQ(infantry.GetDailySupplyNeed(), 1.0f * 9);

    CDivision& ship = Add(kUnitNaval, 21);
    ship.m_strength = 50.0f;
    ship.m_fuelConsumption = 4.0f;
    EXPECT_FLOAT_EQ(ship.GetDailyFuelNeed(), 4.0f * 0.25f);
    ship.m_unit->m_path = {3};
    EXPECT_FLOAT_EQ(ship.GetDailyFuelNeed(), 4.0f);  // under way: the full need
}

// The fill is 5 / 20 = 0.25, so the factor is 0.2 + 0.8 * 0.25 = 0.4 and the need 18 * 0.4 = 7.2.
// The fixed 0.2 means that a nearly empty division still asks for something.
TEST_F(DivisionSupplyTest, ALandDivisionsNeedFollowsItsStockFill) {
    CDivision& infantry = Add(kUnitLand, 0);
    infantry.m_maxSupplyStock = 20.0f;
    infantry.m_supplies = 5.0f;
    EXPECT_FLOAT_EQ(infantry.GetDailySupplyNeed(), 2.0f * 9 * (0.2f + 0.8f * 0.25f));
    EXPECT_FLOAT_EQ(infantry.GetSupplyFillFactor(), 0.2f + 0.8f * 0.25f);
}

// A fleet in a level-2 base gains (2 * 0.5 + 0.2 * 2) * 0.1 = 0.14, against 0.02 at sea. Lack of
// supplies turns the change negative for ships and armies but gives 0 for aircraft. The army at 1
// of 10 organisation regains 0.2 instead of 0.075.
TEST_F(DivisionSupplyTest, HourlyUpkeepGivesTheOrganisationChangeOfEachBranch) {
    g_global->miscCombat[100] = 1.0f;
    g_global->miscCombat[101] = 3.0f;
    g_global->miscCombat[102] = 2.0f;
    g_global->miscCombat[96] = 1.0f;
    enum EPlace { kAtSea, kNavalBasePort, kLand, kLandLowOrganisation, kAirBaseIdle, kAirAway, kShort };
    struct Case {
        const char* name;
        int kind, type;
        EPlace place;
        float change;
    };
    const Case kCases[] = {
        {"fleet at sea", kUnitNaval, 21, kAtSea, 2.0f / 10 * 0.1f},
        {"fleet in a level-2 base", kUnitNaval, 21, kNavalBasePort, (2.0f * 0.5f + 0.2f * 2) * 0.1f},
        {"fleet short of supplies", kUnitNaval, 21, kShort, -0.2f * 0.1f},
        {"army well organised", kUnitLand, 0, kLand, 0.75f * 0.1f},
        {"army badly organised", kUnitLand, 0, kLandLowOrganisation, 2.0f * 0.1f},
        {"army short of supplies", kUnitLand, 0, kShort, -0.5f * 0.1f},
        {"air group idle at a level-2 base", kUnitAir, 13, kAirBaseIdle, 3.0f * 2 * 0.1f},
        {"air group away", kUnitAir, 13, kAirAway, (-1.0f + 10.0f / 24) * 0.1f},
        {"air group short of supplies", kUnitAir, 13, kShort, 0.0f},
    };
    for (const Case& c : kCases) {
        // The rows share province 3, so each one sets both base levels, with 0 clearing what the
        // row before left.
        Province(3).AddBuilding(kBuildingTypeNavalBase, c.place == kNavalBasePort ? 2.0f : 0.0f);
        Province(3).AddBuilding(kBuildingTypeAirBase, c.place == kAirBaseIdle ? 2.0f : 0.0f);
        Province(3).AddBuilding(kBuildingTypeInfrastructure, 1.0f);
        CDivision& division = Add(c.kind, c.type, 3);
        division.m_maxSupplyStock = 100.0f;
        division.m_supplies = c.place == kShort ? 0.0f : 100.0f;
        if (c.place == kLandLowOrganisation) division.m_organisation = 1.0f;
        if (c.place == kAirBaseIdle) division.m_unit->m_idle = true;
        if (c.place == kAirAway) division.m_unit->m_base = 0;
        // Passing true makes the hour draw supplies as well as return the change, so the stock
        // must have fallen below 100. The short rows skip that check because they start at 0.
        EXPECT_NEAR(division.ConsumeHourlySupplies(true), c.change, 1e-6f) << c.name;
        EXPECT_EQ(division.m_outOfStock, c.place == kShort) << c.name;
        if (c.place != kShort) {
            EXPECT_LT(division.m_supplies, 100.0f) << c.name;
        }
    }
}

// A blizzard leaves a quarter of the usual regain: 0.075 * 0.25 = 0.01875. A land battle stops it
// altogether, and an artillery battle costs a tenth of entry 116, here 3 * 0.1 = 0.3.
TEST_F(DivisionSupplyTest, UpkeepFollowsWeatherBattleAndRebels) {
    g_global->miscCombat[100] = 1.0f;
    g_global->miscCombat[116] = 3.0f;
    Province(4).AddBuilding(kBuildingTypeInfrastructure, 1.0f);
    Province(4).weather = kWeatherBlizzard;
    CDivision& frozen = Add(kUnitLand, 0, 4);
    frozen.m_maxSupplyStock = 100.0f;
    frozen.m_supplies = 100.0f;
    EXPECT_NEAR(frozen.ConsumeHourlySupplies(false), 0.75f * 0.25f * 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(frozen.m_supplies, 100.0f);  // computing alone draws nothing

    Battle(*frozen.m_unit, kBattleLand);
    EXPECT_FLOAT_EQ(frozen.ConsumeHourlySupplies(false), 0.0f);

    CDivision& gunners = Add(kUnitLand, 0, 5);
    Battle(*gunners.m_unit, kBattleArtillery);
    EXPECT_FLOAT_EQ(gunners.ConsumeHourlySupplies(false), -0.3f);

    // A unit of country 443 gets a flat 0.2, though nothing here sets its stocks, base or ground.
    CVQUnit& rebels = AddUnit(kUnitLand, 443, 6);
    CDivision* rebel = rebels.AddDivision(0, "Rebels");
    EXPECT_FLOAT_EQ(rebel->ConsumeHourlySupplies(true), 0.2f);
}

// Regain is multiplied by 1 plus the modifier, so -0.5 gives 0.5. A modifier of -2 would give -1,
// but the factor stops at 0.01 and the regain does not turn into a loss.
TEST_F(DivisionSupplyTest, RegainModifiersOfTheControllerScaleTheRegainToAHundredthAtLeast) {
    CDivision& infantry = RegainingInfantry();
    const float plain = infantry.ConsumeHourlySupplies(false);
    ASSERT_GT(plain, 0.0f);
    CModifierList& list = g_modifiers.lists[3];
    const struct {
        float modifier, factor;
    } cases[] = {{0.5f, 1.5f}, {-0.5f, 0.5f}, {-2.0f, 0.01f}};
    for (const auto& c : cases) {
        // If the country were not checked, this 3.0 would lift the first row's factor from 1.5 to
        // 4.5.
        list.push_back(std::make_unique<CRegainModifierItem>(kSecond, 3.0f));  // another country's
        list.push_back(std::make_unique<CRegainModifierItem>(kFirst, c.modifier));
        EXPECT_NEAR(infantry.ConsumeHourlySupplies(false), plain * c.factor, 1e-6f) << c.modifier;
        // The list is global: without clearing, items would pile up from row to row and reach
        // later tests.
        list.clear();
    }
}

// The owner's factor of 0.5 counts as 0.75, so the result is 10 * 0.98 * 0.75 = 7.35. A division
// with no owner returns its plain maximum of 7.
TEST_F(DivisionSupplyTest, EffectiveMaximumOrganisationFollowsTheOwner) {
    CDivision& division = Add(kUnitLand, 0);
    Country(kFirst).organisationFactor = 0.5f;
    // The policy slider at 4 by default: d = -1, factor 0.98.
    EXPECT_FLOAT_EQ(division.GetEffectiveMaxOrganisation(), 10.0f * 0.98f * 0.75f);
    CDivision loose(0, "Pool");
    loose.m_maxOrganisation = 7.0f;
    EXPECT_FLOAT_EQ(loose.GetEffectiveMaxOrganisation(), 7.0f);
}

// The fleet lies in sea province 5 with its base in 3 and asks for what it used plus 0.01, here
// 2.01. When granted, the ship rises to 52.01 and the owner's 1000 falls by as much. At war
// nothing arrives, but 2.01 is noted as demand on province 3. With the owner's stockpile at 0, the
// ship takes the province's 7 and reaches 57.
TEST_F(DivisionSupplyTest, FleetsAskTheirSourceUnlessAHumanFleetIsAtSea) {
    g_global->miscEconomy[49] = 1.0f;
    g_global->miscEconomy[63] = 1.0f;
    Province(5).SetTerrain(kTerrainSea);
    Province(3).SetOwner(&Country(kFirst));
    Province(3).supplyStock = 7.0f;
    enum EOwner { kComputer, kHuman, kComputerAtWar, kComputerPoor };
    struct Case {
        const char* name;
        EOwner owner;
        float supplies;   // the ship's stock after the hour
        float stockpile;  // the owner's supplies after the hour
        float demand;     // supply demand added to the base province
    };
    const Case kCases[] = {
        {"computer fleet at peace asks its base", kComputer, 52.01f, 1000.0f - 2.01f, 0.0f},
        {"human fleet at sea gets nothing", kHuman, 50.0f, 1000.0f, 0.0f},
        {"computer fleet at war has no source", kComputerAtWar, 50.0f, 1000.0f, 2.01f},
        {"a refused request takes the source's own stock", kComputerPoor, 57.0f, 0.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        // The rows share one country, so stockpile, demand, human flag and war are set afresh each
        // time.
        Country(kFirst).supplies = c.owner == kComputerPoor ? 0.0f : 1000.0f;
        Country(kFirst).supplyNeed[3] = 0.0f;
        g_humanPlayerFlags[kFirst] = c.owner == kHuman ? 1 : 0;
        Country(kFirst).GetRelation(kSecond).war = c.owner == kComputerAtWar ? 1 : 0;
        CDivision& ship = Add(kUnitNaval, 21, 5);
        ship.m_unit->m_base = 3;
        ship.m_maxSupplyStock = 100.0f;
        ship.m_supplies = 50.0f;
        ship.m_supplyUsed = 2.0f;
        ship.Resupply();
        EXPECT_NEAR(ship.m_supplies, c.supplies, 1e-4f) << c.name;
        EXPECT_NEAR(Country(kFirst).supplies, c.stockpile, 1e-3f) << c.name;
        EXPECT_NEAR(Country(kFirst).supplyNeed[3], c.demand, 1e-4f) << c.name;
        // The used amounts are cleared whether or not anything was delivered, so a refused hour is
        // not carried over.
        EXPECT_EQ(ship.m_supplyUsed, 0.0f) << c.name;
        EXPECT_EQ(ship.m_fuelUsed, 0.0f) << c.name;
    }
    g_humanPlayerFlags[kFirst] = 0;
}

// The unit works out once what its divisions' resupply reads; each division's efficiency from those
// figures must be the one it works out alone, and resupplying a division must leave them as they were.
// A computer fleet at peace draws on its base; it holds a land division too, so the HQ reach and the
// province's part count.
TEST_F(DivisionSupplyTest, TheFiguresAUnitSharesForResupplyMatchEachDivisionsOwn) {
    g_global->miscEconomy[49] = 1.0f;
    g_global->miscEconomy[63] = 1.0f;
    Province(5).SetTerrain(kTerrainSea);
    Province(3).SetOwner(&Country(kFirst));
    Province(3).supplyStock = 7.0f;
    struct Case {
        const char* name;
        int reach;      // the owner's supply reach into the fleet's province
        int tcUsed;     // against a capacity of 100
        bool offensive;
        int hqRank;     // the commander's rank; 0 or 1 puts the HQ division in command
        float stockpile;
    };
    const Case kCases[] = {
        {"full reach, no offensive, HQ in command", 10000, 0, false, 1, 1000.0f},
        {"half reach, short transport, offensive", 5000, 400, true, 1, 1000.0f},
        {"little reach, junior HQ", 300, 150, false, 3, 1000.0f},
        {"no reach, offensive, junior HQ, poor owner", 0, 100, true, 4, 0.5f},
    };
    // Without a bonus the reach adds nothing, and is not looked for.
    for (const float bonus : {0.25f, 0.0f})
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(bonus);
        Country(kFirst).hq_supply_eff = bonus;
        m_units.clear();  // the last case's HQ would reach this fleet
        Country(kFirst).supplyReach[5] = c.reach;
        Country(kFirst).tcUsed = c.tcUsed;
        Country(kFirst).supplies = c.stockpile;
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 5);
        fleet.m_base = 3;
        fleet.GetDefaultLeader().m_rank = c.hqRank;
        for (int type : {0, 10, 21}) {
            CDivision& division = AddDivision(fleet, type);
            division.m_maxSupplyStock = 100.0f;
            division.m_supplies = 50.0f;
            division.m_supplyUsed = 2.0f;
            // Types 0 and 21 get the offensive and type 10 does not, so one fleet holds both
            // cases. A shared figure that mixed in one division's offensive would be wrong for
            // another.
            if (c.offensive && type != 10) {
                division.m_offensiveUntil = GetCurrentDate();
                division.m_offensiveUntil.AddHours(24);
            }
        }
        const SUnitResupply shared = UnitResupplyFigures(fleet);
        ASSERT_EQ(shared.source, 3);
        ASSERT_TRUE(shared.landParts) << "the land divisions read the reach and the province";
        // The flag needs both a commander of rank 0 or 1 and a bonus other than 0, so it is false
        // for every row of the second pass.
        EXPECT_EQ(shared.inHQRange, c.hqRank <= 1 && bonus != 0.0f);
        for (const auto& division : fleet.m_divisions) {
            // The comparison is exact, so both routes must reach the same float. From the second
            // division on, it also runs after earlier ones have been resupplied.
            EXPECT_EQ(shared.EfficiencyOf(*division), division->GetSupplyEfficiency(true)) << division->m_type;
            division->Resupply(shared);
            // If resupplying one division moved these figures, the shared ones would be stale for
            // the next, so they are worked out again and compared field by field.
            const SUnitResupply again = UnitResupplyFigures(fleet);
            EXPECT_EQ(again.source, shared.source) << division->m_type;
            EXPECT_EQ(again.dailyRatio, shared.dailyRatio) << division->m_type;
            EXPECT_EQ(again.inHQRange, shared.inHQRange) << division->m_type;
            EXPECT_EQ(again.hqBonus, shared.hqBonus) << division->m_type;
            EXPECT_EQ(again.provincePercent, shared.provincePercent) << division->m_type;
        }
    }
}

// The first fleet holds 120 of 200, or 60 percent, and gives the 1 used plus 0.01. The 118.99 left
// is levelled at 59.495 per ship. At 50 of 200 it gives nothing, and the ships keep their unequal
// stocks.
TEST_F(DivisionSupplyTest, AnArmyAboardTakesFromAFleetMoreThanHalfFull) {
    g_global->miscEconomy[56] = 1.0f;
    g_global->miscEconomy[61] = 1.0f;
    struct Case {
        float first, second;  // the two ships' supplies, of 100 each
        float taken;
    };
    for (const Case& c : {Case{80.0f, 40.0f, 1.01f}, Case{30.0f, 20.0f, 0.0f}, Case{0.5f, 0.3f, 0.0f}}) {
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 0);
        for (float stock : {c.first, c.second}) {
            CDivision& ship = AddDivision(fleet, 25);
            ship.m_maxSupplyStock = 100.0f;
            ship.m_supplies = stock;
        }
        CDivision& infantry = Add(kUnitLand, 0, 4);
        infantry.m_unit->m_carrier = &fleet;
        fleet.m_carried.push_back(infantry.m_unit);
        infantry.m_maxSupplyStock = 10.0f;
        infantry.m_supplyUsed = 1.0f;
        infantry.Resupply();
        EXPECT_FLOAT_EQ(infantry.m_supplies, c.taken) << c.first;
        const float left = c.first + c.second - c.taken;
        EXPECT_FLOAT_EQ(fleet.m_divisions[0]->m_supplies, c.taken > 0.0f ? left / 2 : c.first) << c.first;
        EXPECT_FLOAT_EQ(fleet.m_divisions[1]->m_supplies, c.taken > 0.0f ? left / 2 : c.second) << c.first;
    }
}

// With no transport the regain halves from 0.075 to 0.0375 instead of stopping. Morale 50 then
// lifts it by a fifth to 0.045.
TEST_F(DivisionSupplyTest, ShortTransportSlowsTheHourlyRegain) {
    CDivision& infantry = RegainingInfantry();
    const float full = infantry.ConsumeHourlySupplies(false);
    Country(kFirst).tcCapacity = 0;  // nothing carries the supplies: the unit's efficiency is 0
    EXPECT_NEAR(infantry.ConsumeHourlySupplies(false), full * 0.5f, 1e-6f);
    infantry.m_morale = 50.0f;
    EXPECT_NEAR(infantry.ConsumeHourlySupplies(false), full * 0.5f * 1.2f, 1e-6f);
}

// A unit's supply figures and their tooltip, the reach of a senior HQ and the unit's fighting
// power with its commander.
#include "UnitTestSupport.h"

#include "core/Text.h"

class UnitSupplyTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        m_map->Link(2, 3);
        Country(kFirst).tcCapacity = 50;
        Country(kFirst).tcUsed = 100;  // half the load can be carried
        Country(kFirst).hq_supply_eff = 0.25f;
    }

    CVQUnit& Army(int province, bool withHQ) {
        CVQUnit& unit = AddUnit(kUnitLand, kFirst, province);
        AddDivision(unit, 0);
        if (withHQ) AddDivision(unit, 10);
        return unit;
    }
};

TEST_F(UnitSupplyTest, SeniorHeadquartersReachTheirNeighbours) {
    struct Case {
        const char* name;
        int hqProvince;
        int hqRank;
        int hqOwner;
        bool inRange;
    };
    const Case kCases[] = {
        {"no HQ anywhere", 0, 0, kFirst, false},
        {"senior HQ next door", 3, 1, kFirst, true},
        {"junior HQ next door", 3, 2, kFirst, false},
        {"senior HQ two provinces away", 4, 0, kFirst, false},
        {"a foreign HQ next door", 3, 0, kSecond, false},
    };
    for (const Case& c : kCases) {
        m_units.clear();
        CVQUnit& army = Army(2, false);
        if (c.hqProvince != 0) {
            CVQUnit& hq = AddUnit(kUnitLand, c.hqOwner, c.hqProvince);
            AddDivision(hq, 10);
            hq.GetDefaultLeader().m_rank = c.hqRank;
        }
        EXPECT_EQ(army.IsInHQRange(), c.inRange) << c.name;
        EXPECT_FLOAT_EQ(army.GetSupplyEfficiency(), 0.5f + (c.inRange ? 0.25f : 0.0f)) << c.name;
    }
}

// The reach is only looked for where the owner's HQ bonus adds something; a bonus of either sign
// counts within the reach alone, through the unit's and the division's figures alike.
TEST_F(UnitSupplyTest, TheHQBonusOfEitherSignCountsOnlyWithinTheReach) {
    struct Case {
        float bonus;
        bool hqNextDoor;
        float efficiency;
    };
    const Case kCases[] = {
        {0.25f, true, 0.75f}, {0.25f, false, 0.5f}, {-0.25f, true, 0.25f},
        {-0.25f, false, 0.5f}, {0.0f, true, 0.5f},  {0.0f, false, 0.5f},
    };
    for (const Case& c : kCases) {
        m_units.clear();
        Country(kFirst).hq_supply_eff = c.bonus;
        CVQUnit& army = Army(2, false);
        if (c.hqNextDoor) {
            CVQUnit& hq = AddUnit(kUnitLand, kFirst, 3);
            AddDivision(hq, 10);
            hq.GetDefaultLeader().m_rank = 1;
        }
        EXPECT_FLOAT_EQ(army.GetSupplyEfficiency(), c.efficiency) << c.bonus << " " << c.hqNextDoor;
        EXPECT_FLOAT_EQ(army.m_divisions[0]->GetSupplyEfficiency(true), c.efficiency) << c.bonus << " " << c.hqNextDoor;
    }
}

// The hour's upkeep looks the reach up once for all divisions; afterwards the unit asks afresh,
// so a headquarters that moved away is seen gone.
TEST_F(UnitSupplyTest, TheHoursUpkeepHoldsTheReachOnlyWhileItRuns) {
    CVQUnit& army = Army(2, false);
    CVQUnit& hq = AddUnit(kUnitLand, kFirst, 3);
    AddDivision(hq, 10);
    hq.GetDefaultLeader().m_rank = 1;
    army.ApplyHourlyUpkeep();
    army.PoolStocks();
    EXPECT_TRUE(army.IsInHQRange());
    hq.SetLocation(4);
    EXPECT_FALSE(army.IsInHQRange());
    army.ApplyHourlyUpkeep();
    EXPECT_FALSE(army.IsInHQRange());
    hq.SetLocation(3);
    EXPECT_TRUE(army.IsInHQRange());
    EXPECT_FLOAT_EQ(army.GetSupplyEfficiency(), 0.75f);
}

TEST_F(UnitSupplyTest, ArmiesFollowTheOwnersReachAndTransport) {
    struct Case {
        int reach;     // the owner's supply reach into the army's province
        float factor;  // the province factor: reach / 10000, at least a tenth
    };
    const Case kCases[] = {{10000, 1.0f}, {5000, 0.5f}, {500, 0.1f}, {0, 0.1f}};
    for (const Case& c : kCases) {
        m_units.clear();
        Country(kFirst).supplyReach[2] = c.reach;
        CVQUnit& army = Army(2, false);
        const CDivision& division = *army.m_divisions[0];
        // Half the load can be carried today.
        EXPECT_FLOAT_EQ(division.GetSupplyEfficiency(false), 0.5f) << c.reach;
        EXPECT_FLOAT_EQ(division.GetSupplyEfficiency(true), 0.5f * c.factor) << c.reach;
        EXPECT_FLOAT_EQ(army.GetSupplyEfficiency(), 0.5f * c.factor) << c.reach;
    }
}

TEST_F(UnitSupplyTest, TheTooltipFormatsOnlyMatchingConversions) {
    g_text.Store("ESE_AVERAGE", "A%.0f|");
    g_text.Store("ESE_HQ", "H%s%n%d|");  // a mod's broken format: printed, never run
    g_text.Store("ESE_PROV", "P%.0f");
    CVQUnit& army = Army(2, true);
    army.GetDefaultLeader().m_rank = 0;
    EXPECT_EQ(army.GetSupplyEfficiencyText(), "A50|H%s%n%d|P100");
    CVQUnit& empty = AddUnit(kUnitLand, kFirst, 2);
    EXPECT_EQ(empty.GetSupplyEfficiencyText(), "");
    Province(5).SetTerrain(kTerrainSea);
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 5);
    AddDivision(fleet, 21);
    fleet.m_base = 5;
    EXPECT_EQ(fleet.GetSupplyEfficiencyText(), "");
    g_text.Store("ESE_AVERAGE", "");
    g_text.Store("ESE_HQ", "");
    g_text.Store("ESE_PROV", "");
}

TEST_F(UnitSupplyTest, FightingPowerGrowsWithASkilledCommanderWithinItsLimit) {
    g_global->miscCombat[30] = 2.0f;  // a land leader of rank 0 commands two divisions
    CVQUnit& army = Army(2, false);
    army.GetDefaultLeader().m_rank = 0;
    army.m_divisions[0]->m_strength = 100.0f;
    army.m_divisions[0]->m_organisation = 40.0f;
    army.m_divisions[0]->m_toughness = 3.0f;
    army.m_divisions[0]->m_defensiveness = 6.0f;
    const float attacking = (1.0f + 1.2f) * 0.25f * 3.0f;
    const float defending = (1.0f + 1.2f) * 0.25f * 6.0f;
    EXPECT_FLOAT_EQ(army.GetAttackValue(true, false, 0, false), attacking);
    EXPECT_FLOAT_EQ(army.GetAttackValue(true, true, 0, false), defending);
    army.GetDefaultLeader().m_skill = 4;
    EXPECT_FLOAT_EQ(army.GetAttackValue(true, false, 0, false), attacking * 1.2f);
    // Three organised divisions (an army counts those at 0.5 and above): past the limit.
    AddDivision(army, 0, 0.0f, 1.0f);
    AddDivision(army, 0, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(army.GetAttackValue(true, false, 0, false), attacking);
}

// The front's structure: strength cuts and factors, attack odds, how units join and leave, the
// enemy it faces, merging and the armies it makes, on the strip world.
#include "FrontWorld.h"

#include "ai/Preferences.h"
#include "core/Identity.h"
#include "world/AreaGraph.h"

#include <cmath>

namespace {

using namespace front_world;

class FrontTest : public CFrontWorldTest {
protected:
    // The summed side values of the units, as the strength formulas start from.
    static float Sum(std::initializer_list<CVQUnit*> units, int side, int province, bool curve) {
        float sum = 0.0f;
        for (CVQUnit* unit : units) sum += UnitValue(*unit, side, curve, province, false);
        return sum;
    }
};

TEST_F(FrontTest, StackingAndOverCommandCutsFollowTheirFormulas) {
    struct Case {
        int divisions, hqFactor, commandLimit;
        float factor;
    };
    const Case cases[] = {
        {7, 1, 4, 1.0f - 0.75f * 3.0f / 7.0f},  // three divisions over the limit
        {7, 2, 4, 1.0f},                        // an HQ in range doubles the limit
        {4, 1, 4, 1.0f},                        // at the limit
        {0, 1, 0, 1.0f},                        // nothing to cut
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ApplyOverCommandCut(10.0f, c.divisions, c.hqFactor, c.commandLimit), 10.0f * c.factor)
            << c.divisions << " divisions, HQ factor " << c.hqFactor;

    struct StackCase {
        float limit;
        int divisions;
        float factor;
    };
    const StackCase stacks[] = {
        {1.0f, 3, 2.0f / 3.0f},  // triangular root 2, g = 2
        {1.0f, 1, 1.0f},         // one division is never cut
        {2.0f, 3, 1.0f},         // g = 1: no cut
        {0.0f, 10, 1.0f},        // a stacking value of 0 cuts nothing (and divides by nothing)
        {-1.0f, 10, 1.0f},
    };
    for (const StackCase& c : stacks) {
        g_global->miscCombat[94] = c.limit;
        const float cut = ApplyStackingCut(9.0f, c.divisions);
        EXPECT_TRUE(std::isfinite(cut));
        EXPECT_FLOAT_EQ(cut, 9.0f * c.factor) << "limit " << c.limit << ", " << c.divisions << " divisions";
    }
}

TEST_F(FrontTest, DefenderStrengthGrowsWithAttackDirectionsAndCutsOverCommand) {
    // Province 5 defended by two divisions under a limit of 4.
    CFrontProvince record(5);
    CVQUnit& defender = AddArmy(kSecond, 5, 2);
    record.defenders.AddTail(&defender);
    const float plain = Sum({&defender}, kFrontSideDefence, 5, true);
    ASSERT_GT(plain, 0.0f);
    EXPECT_FLOAT_EQ(record.GetDefenderStrength(kFrontSideDefence), plain);

    // Two attacking directions do not raise it; three raise it by value 19 per direction past two.
    CVQUnit& a = AddArmy(kFirst, 3, 1);
    CVQUnit& b = AddArmy(kFirst, 9, 1);
    record.attackers.AddTail(&a);
    record.attackers.AddTail(&b);
    EXPECT_FLOAT_EQ(record.GetDefenderStrength(kFrontSideDefence), plain);
    CVQUnit& c = AddArmy(kFirst, 2, 1);
    record.attackers.AddTail(&c);
    EXPECT_FLOAT_EQ(record.GetDefenderStrength(kFrontSideDefence), plain * 1.5f);

    // A retreating defender adds nothing; seven divisions under a limit of 4 (two leaders of 4
    // give 8 here, so seven more make 9 under 8) lose their excess share.
    record.attackers.RemoveAll();
    CVQUnit& big = AddArmy(kSecond, 5, 7);
    record.defenders.AddTail(&big);
    const float both = Sum({&defender, &big}, kFrontSideDefence, 5, true);
    EXPECT_FLOAT_EQ(record.GetDefenderStrength(kFrontSideDefence), both - 0.75f * both * 1.0f / 9.0f);
    big.m_retreating = true;
    EXPECT_FLOAT_EQ(record.GetDefenderStrength(kFrontSideDefence), plain);
}

TEST_F(FrontTest, AHeldDefenceFollowsTheAttackersAndLetsGoOfItsSums) {
    // Province 5 defended by two divisions; attackers join from up to four directions.
    CFrontProvince record(5);
    CVQUnit& defender = AddArmy(kSecond, 5, 2);
    record.defenders.AddTail(&defender);
    CFrontProvince fresh(5);
    fresh.defenders.AddTail(&defender);
    record.HoldDefence(true);
    for (int from : {4, 6, 2, 11}) {
        CVQUnit& attacker = AddArmy(kFirst, from, 1);
        record.attackers.AddTail(&attacker);
        fresh.attackers.AddTail(&attacker);
        for (int side : {kFrontSideDefence, kFrontSideAttack})
            EXPECT_EQ(record.GetDefenderStrength(side), fresh.GetDefenderStrength(side)) << from << " " << side;
    }
    // Let go, the sums follow the defenders again.
    record.HoldDefence(false);
    CVQUnit& more = AddArmy(kSecond, 5, 3);
    record.defenders.AddTail(&more);
    fresh.defenders.AddTail(&more);
    EXPECT_EQ(record.GetDefenderStrength(kFrontSideDefence), fresh.GetDefenderStrength(kFrontSideDefence));
    EXPECT_GT(record.GetDefenderStrength(kFrontSideDefence), 0.0f);
}

TEST_F(FrontTest, ALoneProvinceAreaIsEncircledUnlessAFriendOwnsANeighbourArea) {
    // Province 5 alone in an area between the second country's area and the first's.
    m_areas[1].RemoveProvince(&(*m_map)[5]);
    CVQLandArea pocket;
    pocket.AddProvince(&(*m_map)[5]);
    (*m_map)[5].area = &pocket;
    pocket.AddNeighbourLink(&m_areas[0], 1);
    CFrontProvince record(5);
    CVQUnit& defender = AddArmy(kSecond, 5, 2);
    record.defenders.AddTail(&defender);
    const float plain = Sum({&defender}, kFrontSideDefence, 5, true);
    EXPECT_FLOAT_EQ(record.GetDefenderStrength(kFrontSideDefence), plain * 1.25f);
    // A neighbour area of a co-belligerent of the controller breaks the ring.
    AI(kSecond).GetRelation(kFirst).sameSide = 1;
    EXPECT_FLOAT_EQ(record.GetDefenderStrength(kFrontSideDefence), plain);
    AI(kSecond).GetRelation(kFirst).sameSide = 0;
    pocket.AddNeighbourLink(&m_areas[1], 1);  // its own country's area
    EXPECT_FLOAT_EQ(record.GetDefenderStrength(kFrontSideDefence), plain);
    (*m_map)[5].area = &m_areas[1];
}

TEST_F(FrontTest, AttackersCrossTheRiverTheyComeOver) {
    CFrontProvince target(4);
    CVQUnit& overRiver = AddArmy(kFirst, 3, 2);
    overRiver.m_divisions[0]->m_type = 0;
    target.attackers.AddTail(&overRiver);
    EXPECT_FLOAT_EQ(target.GetAttackerStrength(kFrontSideAttack), UnitValue(overRiver, kFrontSideAttack, false, 4, true));
    // A unit already in the province counts from where it came.
    overRiver.SetLocation(4);
    overRiver.m_prevprov = 10;
    EXPECT_FLOAT_EQ(target.GetAttackerStrength(kFrontSideAttack), UnitValue(overRiver, kFrontSideAttack, false, 4, false));
    target.attackers.RemoveAll();
    EXPECT_EQ(target.GetAttackerStrength(kFrontSideAttack), 0.0f);
}

TEST_F(FrontTest, CommandCapacityIsTheLargestLimitTimesTheHQFactorInRange) {
    CFrontProvince record(2);
    EXPECT_EQ(record.GetCommandCapacity(), 0);
    CVQUnit& a = AddArmy(kFirst, 2, 2);
    record.defenders.AddTail(&a);
    EXPECT_EQ(record.GetCommandCapacity(), 4);
    // An HQ division under a rank-1 commander puts the province in HQ range.
    CVQUnit& hq = AddArmy(kFirst, 2, 1, 10);
    hq.GetDefaultLeader().m_rank = 1;
    g_global->miscCombat[31] = 5.0f;
    record.defenders.AddTail(&hq);
    EXPECT_EQ(record.GetCommandCapacity(), 10);
}

TEST_F(FrontTest, OddsWeighForcesPocketsTerrainAndWeather) {
    CFront& front = MakeFront({3});
    QAVFrontPrefs& prefs = AI(kFirst).ai->front;
    CProvince& plainTarget = (*m_map)[5];
    EXPECT_EQ(front.ComputeOdds(0.0f, 0.0f, plainTarget), 0.0f);
    EXPECT_EQ(front.ComputeOdds(0.0f, 5.0f, plainTarget), 0.0f);
    EXPECT_EQ(front.ComputeOdds(3.0f, 0.0f, plainTarget), 1000000.0f);
    EXPECT_FLOAT_EQ(front.ComputeOdds(3.0f, 2.0f, plainTarget), 1.5f);
    // Default weights leave the fort out; a largefort weight counts each level.
    EXPECT_FLOAT_EQ(front.ComputeOdds(3.0f, 2.0f, (*m_map)[4]), 1.5f);
    prefs.largefort = 0.5f;
    EXPECT_FLOAT_EQ(front.ComputeOdds(3.0f, 2.0f, (*m_map)[4]), 1.5f / 2.0f);
    prefs.largefort = 0.0f;
    // Terrain and weather weights multiply the attack.
    prefs.hill_attack = 0.5f;
    EXPECT_FLOAT_EQ(front.ComputeOdds(3.0f, 2.0f, (*m_map)[10]), 0.75f);
    (*m_map)[5].weather = kWeatherMuddy;
    prefs.muddy_attack = 0.4f;
    EXPECT_FLOAT_EQ(front.ComputeOdds(3.0f, 2.0f, plainTarget), 0.6f);
    (*m_map)[5].weather = kWeatherClear;

    // A one-province area: its controller's capital area weighs "owned", else "occupied".
    m_areas[1].RemoveProvince(&(*m_map)[6]);
    CVQLandArea capitalArea;
    capitalArea.AddProvince(&(*m_map)[6]);
    (*m_map)[6].area = &capitalArea;
    EXPECT_FLOAT_EQ(front.ComputeOdds(3.0f, 2.0f, (*m_map)[6]), 1.5f * 2.0f);
    AI(kSecond).capital = 5;
    EXPECT_FLOAT_EQ(front.ComputeOdds(3.0f, 2.0f, (*m_map)[6]), 1.5f * 1.25f);
    (*m_map)[6].area = &m_areas[1];
}

TEST_F(FrontTest, ReceiveArmyRefusesGarrisonsAndLockedDivisions) {
    CFront& front = MakeFront({3, 9});
    CVQUnit& garrison = AddArmy(kFirst, 3, 2, 9);
    CVQUnit& locked = AddArmy(kFirst, 3, 2);
    locked.m_divisions[1]->m_locked = true;
    CVQUnit& line = AddArmy(kFirst, 3, 2);
    EXPECT_FALSE(front.ReceiveArmy(&garrison));
    EXPECT_FALSE(front.ReceiveArmy(&locked));
    EXPECT_TRUE(front.ReceiveArmy(&line));
    EXPECT_TRUE(front.GetArmyList()->Contains(&line));
    EXPECT_FALSE(front.GetArmyList()->Contains(&garrison));
    EXPECT_EQ(line.m_agent, &front);

    // Release drops the unit from the reserve and every province's defenders, on the line or not.
    front.reserve.AddTail(line.GetID());
    front.FindProvince(9)->defenders.AddTail(&line);
    front.ReleaseArmy(&line);
    EXPECT_FALSE(front.GetArmyList()->Contains(&line));
    EXPECT_TRUE(front.reserve.IsEmpty());
    EXPECT_TRUE(front.FindProvince(9)->defenders.IsEmpty());
}

TEST_F(FrontTest, MainEnemyAndEnemyBordersReadTheNeighbours) {
    CFront& front = MakeFront({3, 9});
    EXPECT_EQ(front.FindMainEnemy(), kSecond);
    EXPECT_TRUE(front.BordersEnemy(3));
    EXPECT_FALSE(front.BordersEnemy(2));
    // Without infrastructure a province never borders the enemy.
    (*m_map)[3].AddBuilding(kBuildingTypeInfrastructure, 0.1f);
    EXPECT_FALSE(front.BordersEnemy(3));
    // Impassable borders do not count; nor does a neighbour at peace.
    SetWar(kFirst, kSecond, false);
    EXPECT_EQ(front.FindMainEnemy(), 0);
    EXPECT_FALSE(front.BordersEnemy(9));
    // The human third country holding 10 and 4 faces the front over more borders.
    SetWar(kFirst, kSecond, true);
    AI(kFirst).GetRelation(kHuman).war = 1;
    m_map->SetController(10, kHuman);
    m_map->SetController(4, kHuman);
    EXPECT_EQ(front.FindMainEnemy(), kHuman);

    EXPECT_FALSE(front.HasEnemyArmyIn(0));
    EXPECT_FALSE(front.HasEnemyArmyIn(5));
    AddArmy(kSecond, 5, 1);
    EXPECT_TRUE(front.HasEnemyArmyIn(5));
}

TEST_F(FrontTest, AnEmptyFrontHasNoAreaAndNoName) {
    CFront& front = MakeFront({3});
    EXPECT_EQ(front.GetFirstArea(), &m_areas[0]);
    EXPECT_FALSE(front.GetName().empty());
    EXPECT_TRUE(front.RemoveProvince(3));
    EXPECT_EQ((*m_map)[3].aiFront, nullptr);
    EXPECT_EQ(front.GetFirstArea(), nullptr);
    EXPECT_EQ(front.GetName(), "");
    EXPECT_FALSE(front.RemoveProvince(3));
}

TEST_F(FrontTest, MergeTakesProvincesReserveAndUnitsAndEndsTheOtherFront) {
    CFront& front = MakeFront({3});
    CFront& other = MakeFront({9, 8});
    CAIKing& king = King(kFirst);
    CVQUnit& unit = AddArmy(kFirst, 9, 2);
    CVQUnit& garrison = AddArmy(kFirst, 8, 1, 9);
    ASSERT_TRUE(other.ReceiveArmy(&unit));
    other.GetArmyList()->AddTail(&garrison);  // held before the refusal rule: stays behind
    other.reserve.AddTail(unit.GetID());
    other.reserve.AddTail(CVQID(unit.GetID().type, 99999));  // no longer exists
    other.FindProvince(9)->defenders.AddTail(&unit);

    front.Merge(&other);
    EXPECT_EQ(front.GetProvinces().GetCount(), 3);
    for (int id : {3, 9, 8}) {
        ASSERT_NE(front.FindProvince(id), nullptr) << id;
        EXPECT_EQ((*m_map)[id].aiFront, &front) << id;
    }
    EXPECT_TRUE(front.FindProvince(9)->defenders.IsEmpty()) << "records come over empty";
    EXPECT_EQ(front.reserve.GetCount(), 1);
    EXPECT_TRUE(front.GetArmyList()->Contains(&unit));
    EXPECT_FALSE(front.GetArmyList()->Contains(&garrison));
    EXPECT_EQ(king.GetFronts(), std::vector<CFront*>{&front});
    EXPECT_FALSE(king.GetPeons().Contains(&other));
    RunImmediate();  // the other front's deferred deletion
    EXPECT_EQ(front.homeArea, &m_areas[0]);

    // A front of another country is left alone.
    CFront& foreign = MakeFront({4}, kSecond);
    front.Merge(&foreign);
    EXPECT_EQ(front.FindProvince(4), nullptr);
    EXPECT_EQ((*m_map)[4].aiFront, &foreign);
}

TEST_F(FrontTest, StopHandsUnitsBackAndClearsTheProvinces) {
    CFront& front = MakeFront({3, 9});
    CVQUnit& unit = AddArmy(kFirst, 3, 2);
    ASSERT_TRUE(front.ReceiveArmy(&unit));
    front.Stop();
    EXPECT_EQ(unit.m_agent, &King(kFirst));
    EXPECT_TRUE(King(kFirst).GetArmyList()->Contains(&unit));
    EXPECT_EQ((*m_map)[3].aiFront, nullptr);
    EXPECT_EQ((*m_map)[9].aiFront, nullptr);
    EXPECT_TRUE(front.GetProvinces().IsEmpty());
    EXPECT_TRUE(King(kFirst).GetFronts().empty());
}

TEST_F(FrontTest, CreateArmyInMakesAnArmyTheFrontHolds) {
    CFront& front = MakeFront({3});
    const CVQID id = front.CreateArmyIn(3, kFirst);
    CVQUnit* made = CVQUnit::Find(id);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLocation(), 3);
    EXPECT_EQ(made->m_agent, &front);
    EXPECT_TRUE(front.FindProvince(3)->defenders.Contains(made));
    EXPECT_EQ(made->GetControllingCountryId(), kFirst);
    // Made for another controlling country, the army is commanded by it.
    CVQUnit* lent = CVQUnit::Find(front.CreateArmyIn(9, kSecond));
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(lent->GetControllingCountryId(), kSecond);
    EXPECT_TRUE(front.GetArmyList()->Contains(lent));
}

TEST_F(FrontTest, StartSchedulesTheFirstTickAtOnce) {
    CFront& front = MakeFront({3});
    EXPECT_TRUE(front.IsActive());
    EXPECT_EQ(front.GetPriority(), 1000.0f);
    EXPECT_EQ(Queued(_CVQEVT_AI_TICK_, front.GetID()).size(), 1u);
}

}  // namespace

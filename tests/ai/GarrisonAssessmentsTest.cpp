// The garrison minister's judgements on the AI test world: the first country's provinces 1-4
// (one area) border the second's 5-7 (another area) at 4-5, and further borders are linked in
// where a case needs them.
#include "AIWorld.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "world/Building.h"

#include <memory>

namespace {

using namespace ai_world;

// Puts the garrison minister on a small map of two land areas and checks four of its judgements:
// the strength it credits a unit with, the threat it lists for a neighbour, the rating it gives a
// province and whether it calls a war ready. SetUp assigns provinces to areas before neighbours
// are computed, and makes the minister last, when the country it serves has its lists. A test that
// links further borders has to call ComputeAreas again, and one that rates provinces calls
// BuildNeighborInfo first, because the ratings draw on the neighbour list.
class CGarrisonWorldTest : public CAIWorldTest {
protected:
    void SetUp() override {
        CAIWorldTest::SetUp();
        for (int id = 1; id < kSea; ++id) {
            (*m_map)[id].area = &m_areas[id <= 4 ? 0 : 1];
            (*m_map)[id].AddBuilding(kBuildingTypeInfrastructure, 1.0f);
        }
        for (int id : {kFirst, kSecond}) {
            AI(id).ai = std::make_unique<CVQPreferences>();
            AI(id).ownedprovinces.clear();
            AI(id).controlledprovinces.clear();
        }
        for (int id = 1; id < kSea; ++id) {
            AI(id <= 4 ? kFirst : kSecond).ownedprovinces.push_back(id);
            AI(id <= 4 ? kFirst : kSecond).controlledprovinces.push_back(id);
        }
        AI(kFirst).landAreas.AddTail(&m_areas[0]);
        AI(kSecond).landAreas.AddTail(&m_areas[1]);
        ComputeAreas();
        m_minister = std::make_unique<CAIGarrisonMinister>(&King(kFirst));
    }

    void TearDown() override {
        // The minister goes first, while the king it was built on still exists. The areas are then
        // taken out of every list and province that SetUp put them in, before the base world is
        // torn down.
        m_minister.reset();
        AI(kFirst).landAreas.RemoveAll();
        AI(kSecond).landAreas.RemoveAll();
        for (auto& area : m_areas) area.GetNeighbors().FreeAll();
        for (int id = 1; id < kSea; ++id) (*m_map)[id].area = nullptr;
        CAIWorldTest::TearDown();
    }

    void ComputeAreas() {
        for (auto& area : m_areas) area.ComputeNeighbours();
    }

    void SetWar() {
        // Each country keeps its own record of the relation, so both sides are set.
        AI(kFirst).GetRelation(kSecond).war = 1;
        AI(kSecond).GetRelation(kFirst).war = 1;
    }

    // Every division of the unit costs 10 days at 1 a day, with no hard/soft split and full strength.
    static void FixCosts(CVQUnit& unit) {
        for (auto& division : unit.m_divisions) {
            division->m_statsDirty = false;
            division->m_buildDays = 10.0f;
            division->m_dailyCost = 1.0f;
            division->m_softness = 0.0f;
        }
    }

    std::unique_ptr<CAIGarrisonMinister> m_minister;
};

constexpr int kInfantry = 0;

// The same two units are weighed at peace and at war, and the weights swap. Neither province 2 nor
// 3 touches the second country itself.
TEST_F(CGarrisonWorldTest, GarrisonsWeighFullAwayFromTheEnemyAndFieldArmiesOnItsBorder) {
    CVQUnit& garrison = AddUnit(kUnitLand, kFirst, 2, kDivisionGarrison);
    CVQUnit& infantry = AddUnit(kUnitLand, kFirst, 3, kInfantry);
    // Location 0 puts the unit in no province, and its strength is then 0.
    CVQUnit& nowhere = AddUnit(kUnitLand, kFirst, 0, kInfantry);
    for (CVQUnit* unit : {&garrison, &infantry, &nowhere}) FixCosts(*unit);
    // Each division: 10 x 1 x (2 x 100) = 2000, times 1 for a garrison and 40 for infantry.
    EXPECT_FLOAT_EQ(m_minister->GetGarrisonStrength(&garrison), 4000.0f);
    // Two infantry divisions are worth 2 x 2000 x 40 = 160000 in full; at peace only a hundredth
    // of that counts, 1600.
    EXPECT_FLOAT_EQ(m_minister->GetGarrisonStrength(&infantry), 1600.0f);
    EXPECT_FLOAT_EQ(m_minister->GetGarrisonStrength(&nowhere), 0.0f);
    SetWar();
    // War turns it round: the garrison drops to a hundredth of 4000, while the infantry below
    // counts in full.
    EXPECT_FLOAT_EQ(m_minister->GetGarrisonStrength(&garrison), 40.0f);
    EXPECT_FLOAT_EQ(m_minister->GetGarrisonStrength(&infantry), 160000.0f);
}

TEST_F(CGarrisonWorldTest, AThreatOfThirtyWeighsSixtyAtEveryThirdConsultation) {
    AI(kFirst).ai->garrison.country_priorities = {{kSecond, 30}};
    m_minister->BuildNeighborInfo();
    // Fatal on failure, because the next lines read element 0.
    ASSERT_EQ(m_minister->GetNeighbors().size(), 1u);
    EXPECT_EQ(m_minister->GetNeighbors()[0].country, kSecond);
    EXPECT_FLOAT_EQ(m_minister->GetNeighbors()[0].threat, 30.0f);
    // The one contact is the border 4-5.
    EXPECT_EQ(m_minister->GetNeighbors()[0].contacts, 1);
    CProvince& border = (*m_map)[4];
    // 2 x contacts + threat, except every third time: 2 x threat.
    for (float expected : {32.0f, 32.0f, 60.0f, 32.0f}) {
        // With one contact and a threat of 30, a usual call gives 2 x 1 + 30 = 32 and the third 2
        // x 30 = 60. The count runs on between calls, so another rating placed before or inside
        // this loop would shift the 60.
        EXPECT_FLOAT_EQ(m_minister->RateGarrisonProvince(&border), expected);
        EXPECT_FLOAT_EQ(border.garrisonValue, expected);
        EXPECT_TRUE(border.garrisonFlags & kGarrisonForeignBorder);
    }
    // A province without a foreign neighbour counts nothing and is not marked.
    EXPECT_FLOAT_EQ(m_minister->RateGarrisonProvince(&(*m_map)[2]), 0.0f);
    EXPECT_EQ((*m_map)[2].garrisonFlags, 0);
}

TEST_F(CGarrisonWorldTest, TheCapitalAndListedProvincesRateAboveTheRest) {
    AI(kFirst).capital = 1;
    AI(kFirst).ai->garrison.province_priorities = {{2, 70}, {3, -5}};
    AI(kFirst).ai->garrison.ignore = {4};
    m_minister->BuildNeighborInfo();
    EXPECT_FLOAT_EQ(m_minister->RateGarrisonProvince(&(*m_map)[1]), 100.0f);
    // Compared for equality, so no other flag may be set beside the capital's.
    EXPECT_EQ((*m_map)[1].garrisonFlags, kGarrisonCapital);
    EXPECT_FLOAT_EQ(m_minister->RateGarrisonProvince(&(*m_map)[2]), 70.0f);
    EXPECT_EQ((*m_map)[2].garrisonFlags, kGarrisonListed);
    // Unwanted, and ignored: nothing, though the flags are kept.
    EXPECT_FLOAT_EQ(m_minister->RateGarrisonProvince(&(*m_map)[3]), 0.0f);
    EXPECT_FLOAT_EQ(m_minister->RateGarrisonProvince(&(*m_map)[4]), 0.0f);
    EXPECT_TRUE((*m_map)[4].garrisonFlags & kGarrisonForeignBorder);
}

TEST_F(CGarrisonWorldTest, ReadinessForWarNeedsThreeQuartersOfTheBorderHeldAndAreasAsStrongAsTheThreat) {
    // With 4-5 these links give three border provinces, 2, 3 and 4. Two held is 0.67, short of
    // three quarters.
    m_map->Link(2, 6);
    m_map->Link(3, 7);
    ComputeAreas();
    struct Case {
        const char* name;
        int target;
        std::vector<int> held;
        int enemyDivisions;
        bool ready;
    };
    const Case cases[] = {
        {"no common border", kHuman, {}, 0, true},
        {"2 of 3 border provinces held", kSecond, {2, 3}, 0, false},
        {"all 3 held", kSecond, {2, 3, 4}, 0, true},
        {"all held but the neighbour area is stronger", kSecond, {2, 3, 4}, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int province : c.held) AddUnit(kUnitLand, kFirst, province, kInfantry);
        if (c.enemyDivisions > 0) {
            // Only the last case prepares for war and has an enemy, whose unit is filled up to 14
            // divisions.
            King(kFirst).SetWarPreparation(kSecond, 1.0f);
            // The targets' divisions counted are those in the areas beside the target's own.
            CVQUnit& enemy = AddUnit(kUnitLand, kSecond, 1, kInfantry);
            while (static_cast<int>(enemy.m_divisions.size()) < c.enemyDivisions) enemy.AddDivision(kInfantry, "More");
        }
        EXPECT_EQ(m_minister->IsReadyForWarWith(c.target), c.ready);
        for (auto& unit : m_units) {
            // Units leave their country's list and the map before m_units destroys them, so
            // neither keeps a dangling pointer and the next case starts empty.
            g_countries[unit->m_owner]->GetUnitList().Remove(unit.get());
            unit->SetLocation(0);
        }
        m_units.clear();
        King(kFirst).RemoveWarPreparation(kSecond);
    }
}

}  // namespace

/*
 * Builds small hand-made maps and checks what provinces and countries answer about their
 * surroundings: borders, enemy units, combats, capital areas and ports. The shared fixture puts
 * its own countries into the global table, so code that looks a country up by id meets the test's
 * objects. Tests link provinces, assign holders and place units, then compare query results with
 * worked-out values. Unit lists hold plain pointers to units owned elsewhere, so they have to be
 * emptied before those units die. The capital tests extend the fixture by keeping the area graph
 * in step with control.
 */
#include "ProvinceFixture.h"
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/NavalDistance.h"
#include "world/Port.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Countries 1..4 (1 at war with 3, rebels 443 at war with all) over a small map; the countries
// that were there come back when the test ends.
class NeighbourQueriesTest : public ::testing::Test {
protected:
    // Each id serves both as the country's number and as its slot in g_countries. m_saved is
    // filled in this order, so the destructor can pair the two by index.
    static constexpr int kIds[] = {1, 2, 3, 4, 443};

    NeighbourQueriesTest() : m_map(12) {
        for (int id : kIds) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, id));
            m_saved.push_back(g_countries[id]);
            g_countries[id] = m_countries.back().get();
        }
        // War is recorded in each country's own relation to the other, so both directions are set
        // and a query may start from either side.
        Country(1).GetRelation(3).war = 1;
        Country(3).GetRelation(1).war = 1;
    }
    ~NeighbourQueriesTest() override {
        // This body runs before the members are destroyed, so the global table has let go of the
        // test's countries by the time m_countries frees them.
        for (size_t i = 0; i < std::size(kIds); ++i) g_countries[kIds[i]] = m_saved[i];
    }
    CVQCountry& Country(int id) { return *GetCountry(id); }
    // Owner and controller are separate so that a test can describe an occupied province; 0 means
    // nobody.
    void Hold(int id, int owner, int controller) {
        m_map.SetOwner(id, owner);
        m_map.SetController(id, controller);
    }
    // Province 0 leaves the army outside every list, for tests that pass it to AddUnit themselves.
    // The returned reference survives later calls, because growing the vector moves the pointers
    // and not the units.
    CVQUnit& Army(int owner, int divisions, int province) {
        m_units.push_back(std::make_unique<CVQLandUnit>(owner));
        // Organised enough to count among an army's divisions.
        for (int d = 0; d < divisions; ++d) m_units.back()->AddDivision(0, "d")->m_organisation = 1.0f;
        if (province) m_map[province].GetUnitList().AddTail(m_units.back().get());
        return *m_units.back();
    }
    // The lists would otherwise still point at units that m_units frees before m_map goes. Slot 0
    // is included because a test uses it too.
    void TearDown() override {
        for (int id = 0; id < g_provinceCount; ++id) m_map[id].GetUnitList().RemoveAll();
    }

    // Declared first and therefore destroyed last, after the units and countries its provinces may
    // refer to.
    CProvinceFixture m_map;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    std::vector<CVQCountry*> m_saved;
    std::vector<std::unique_ptr<CVQUnit>> m_units;
};

TEST_F(NeighbourQueriesTest, BorderKindsAndIslandsReadTheLeadingRecordsOnly) {
    // The four kinds separate the two queries: river and sea crossing are passable and count as
    // crossings, a canal is passable without being one, and an impassable border is neither.
    m_map.Link(1, 2, kAdjacencyRiver);
    m_map.Link(1, 3, kAdjacencyImpassable);
    m_map.Link(1, 4, kAdjacencySeaCrossing);
    m_map.Link(1, 5, kAdjacencyCanal);
    m_map.SetRow(6, {kTerrainSea, 3, {}});
    m_map.Link(7, 6);
    m_map.SetRow(8, {kTerrainInlandWater, kAreaInlandWater, {}});
    // A trailing record is no neighbour of the queries.
    m_map[9].MakeNeighbourRecords(1, 0);
    // The record itself is a plain border to province 10, so the false expected for 9 -> 10 comes
    // from its position and not from its kind.
    m_map[9].SetNeighbourRecord(0, {10, kAdjacencyPlain, 0});
    struct Case {
        int from, to;
        bool passable, crossing;
    };
    // 2 -> 1 reads the river link from the other end, while 1 -> 6 has no link at all.
    const Case cases[] = {
        {1, 2, true, true},   {1, 3, false, false}, {1, 4, true, true},  {1, 5, true, false},
        {1, 6, false, false}, {2, 1, true, true},   {9, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(m_map[c.from].HasPassableBorderWith(c.to), c.passable);
        EXPECT_EQ(m_map[c.from].HasRiverOrSeaCrossingTo(c.to), c.crossing);
    }
    EXPECT_FALSE(m_map[1].IsIsland());
    EXPECT_TRUE(m_map[7].IsIsland()) << "only a sea neighbour";
    EXPECT_TRUE(m_map[11].IsIsland()) << "no neighbours at all";
    EXPECT_TRUE(m_map[9].IsIsland()) << "its land neighbour trails";
    EXPECT_FALSE(m_map[6].IsIsland());
    EXPECT_FALSE(m_map[8].IsIsland());
}

TEST_F(NeighbourQueriesTest, AdjacencyByOwnerAndControllerSkipsImpassableAndUnowned) {
    m_map.Link(1, 2);
    m_map.Link(1, 3);
    m_map.Link(1, 4, kAdjacencyImpassable);
    Hold(2, 2, 3);  // owned by 2, occupied by 3
    Hold(3, 0, 4);  // controlled by 4 without an owner
    Hold(4, 1, 1);  // behind an impassable border
    struct Case {
        int country;
        bool controller, ownerOrController, ownedAndControlled;
    };
    // Country 2 owns province 2 without controlling it, so it passes just the middle query.
    // Country 3 controls province 2 and passes the first two. Country 4 controls province 3, but
    // that has no owner and is skipped.
    const Case cases[] = {
        {1, false, false, false}, {2, false, true, false}, {3, true, true, false}, {4, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        EXPECT_EQ(m_map[1].IsAdjacentToController(&Country(c.country)), c.controller);
        EXPECT_EQ(m_map[1].IsAdjacentToOwnerOrController(&Country(c.country)), c.ownerOrController);
        EXPECT_EQ(m_map[1].IsAdjacentToOwnedAndControlled(&Country(c.country)), c.ownedAndControlled);
    }
    Hold(3, 4, 4);
    EXPECT_TRUE(m_map[1].IsAdjacentToOwnedAndControlled(&Country(4)));
    EXPECT_FALSE(m_map[1].IsAdjacentToController(nullptr));
}

TEST_F(NeighbourQueriesTest, EnemyUnitsAroundAndInTheProvince) {
    m_map.SetRow(4, {kTerrainSea, 3, {}});
    for (int id : {2, 3, 4}) m_map.Link(1, id);
    Army(3, 2, 2);
    Army(3, 3, 3);
    Army(2, 5, 3);       // not at war with 1
    Army(3, 7, 4);       // at sea: not counted
    Army(443, 1, 2);     // rebels fight everyone
    // The count is of divisions, not of units: 2 and 3 from country 3's armies plus 1 of the
    // rebels. The 5 divisions of country 2 and the 7 at sea stay out.
    EXPECT_EQ(m_map[1].CountNeighbourUnitsOf(&Country(1)), 2 + 3 + 1);
    // Country 4 has no war of its own, which leaves the single rebel division.
    EXPECT_EQ(m_map[1].CountNeighbourUnitsOf(&Country(4)), 1);
    EXPECT_EQ(m_map[1].CountNeighbourUnitsOf(nullptr), 0);

    // m_units owns the fleet because the province list keeps its pointer until TearDown, after the
    // test's locals are gone.
    CVQUnit& fleet = *m_units.emplace_back(std::make_unique<CVQNavalUnit>(3));
    fleet.AddDivision(0, "f");
    m_map[5].GetUnitList().AddTail(&fleet);
    m_map.Link(6, 5);
    EXPECT_EQ(m_map[6].CountNeighbourUnitsOf(&Country(1)), 0) << "a list without an army counts nothing";

    EXPECT_TRUE(m_map[5].HasEnemyUnit(1));
    EXPECT_FALSE(m_map[5].HasEnemyLandUnit(1));
    CVQUnit& army = Army(3, 1, 5);
    EXPECT_TRUE(m_map[5].HasEnemyLandUnit(1));
    // Both have to retreat: the fleet alone would still make HasEnemyUnit true.
    army.m_retreating = true;
    fleet.m_retreating = true;
    EXPECT_FALSE(m_map[5].HasEnemyUnit(1)) << "retreating units threaten nobody";
    EXPECT_FALSE(m_map[5].HasEnemyLandUnit(1));
    EXPECT_FALSE(m_map[3].HasEnemyUnit(3)) << "own and friendly units";
}

TEST_F(NeighbourQueriesTest, HostileNeighbourNeedsAControllerAtWarAndOptionallyUnits) {
    m_map.SetRow(4, {kTerrainSea, 3, {}});
    m_map.Link(1, 2);
    m_map.Link(1, 3, kAdjacencyImpassable);
    m_map.Link(1, 4);
    EXPECT_FALSE(m_map[1].HasHostileNeighbour(false)) << "no controller";
    // From here province 1 has a controller at war with country 3, so the next false rests on the
    // neighbours: 2 is unheld, 3 is behind the border and 4 is sea.
    Hold(1, 1, 1);
    Hold(3, 3, 3);  // enemy, but behind an impassable border
    Hold(4, 3, 3);  // enemy, but at sea
    EXPECT_FALSE(m_map[1].HasHostileNeighbour(false));
    Hold(2, 3, 3);
    EXPECT_TRUE(m_map[1].HasHostileNeighbour(false));
    // Passing true also demands units in the hostile province, and province 2 is still empty.
    EXPECT_FALSE(m_map[1].HasHostileNeighbour(true));
    Army(3, 1, 2);
    EXPECT_TRUE(m_map[1].HasHostileNeighbour(true));
    // Country 3's army still stands in province 2, but the controller is now at peace with country
    // 1, so the units alone do not make the neighbour hostile.
    Hold(2, 2, 2);
    EXPECT_FALSE(m_map[1].HasHostileNeighbour(true));
}

TEST_F(NeighbourQueriesTest, EnemyNeighboursLackInfrastructureOnlyWhenAllOfThemDo) {
    for (int id : {2, 3, 4}) m_map.Link(1, id);
    Hold(4, 2, 2);
    m_map[4].AddBuilding(kBuildingTypeInfrastructure, 0.9f);  // not an enemy: ignored
    // Without an enemy neighbour the answer is false, not true by default.
    EXPECT_FALSE(m_map[1].EnemyNeighboursLackInfrastructure(&Country(1))) << "no enemy around";
    Hold(2, 3, 3);
    m_map[2].AddBuilding(kBuildingTypeInfrastructure, 0.1f);
    // A level of 0.1 counts as lacking and 0.2 below does not, so the limit lies between them.
    EXPECT_TRUE(m_map[1].EnemyNeighboursLackInfrastructure(&Country(1)));
    Hold(3, 443, 443);
    m_map[3].AddBuilding(kBuildingTypeInfrastructure, 0.2f);
    EXPECT_FALSE(m_map[1].EnemyNeighboursLackInfrastructure(&Country(1))) << "the rebels' roads are good";
    // AddBuilding sets the level here instead of adding to it: adding 0 would leave 0.2 and the
    // answer would stay false.
    m_map[3].AddBuilding(kBuildingTypeInfrastructure, 0.0f);
    EXPECT_TRUE(m_map[1].EnemyNeighboursLackInfrastructure(&Country(1)));
}

TEST_F(NeighbourQueriesTest, ActiveCombatLeavesOutArtilleryBombardment) {
    CProvince& p = m_map[2];
    EXPECT_FALSE(p.HasActiveCombat()) << "no combat list";
    p.MakeCombatList().AddTail(new CVQCombat(9, CVQID(4712, 90), 2));
    EXPECT_FALSE(p.HasActiveCombat());
    // The combat of kind 9 stays at the head of the list, so the query has to look past it to find
    // this one.
    p.MakeCombatList().AddTail(new CVQCombat(1, CVQID(4712, 91), 2));
    EXPECT_TRUE(p.HasActiveCombat());
    CProvinceFixture::DeleteCombats();
}

TEST_F(NeighbourQueriesTest, AddUnitPutsUnitsOnceAndThePlayersFirstInOneOrderOnEveryMachine) {
    // Puts the global player flags back when the test's scope ends, so later tests see the old
    // values.
    struct Flags {
        int saved[3] = {g_humanPlayerFlags[1], g_humanPlayerFlags[2], g_humanPlayerFlags[3]};
        ~Flags() {
            for (int i = 0; i < 3; ++i) g_humanPlayerFlags[i + 1] = saved[i];
        }
    } flags;
    // Country 1 is played on the first machine, country 3 on the second, 2 by the computer.
    const struct {
        // In the flags, 1 marks the country played on this machine, 2 one played on another
        // machine and 0 one run by the computer.
        const char* machine;
        int flags[3];
    } machines[] = {{"first machine", {1, 0, 2}}, {"second machine", {2, 0, 1}}, {"single player", {1, 0, 0}}};
    for (const auto& machine : machines) {
        SCOPED_TRACE(machine.machine);
        for (int i = 0; i < 3; ++i) g_humanPlayerFlags[i + 1] = machine.flags[i];
        const bool twoPlayers = machine.flags[2] != 0;
        CProvince& p = m_map[1];
        // Units of earlier passes live on in m_units, so each pass starts from empty lists to get
        // an order of its own.
        p.GetUnitList().RemoveAll();
        m_map[0].GetUnitList().RemoveAll();
        CVQUnit& computer = Army(2, 1, 0);
        CVQUnit& human = Army(1, 1, 0);
        CVQUnit& other = Army(3, 1, 0);
        CVQUnit& lent = Army(2, 1, 0);
        // Owned by the computer's country but controlled by country 1, so it has to sort with the
        // players' units.
        lent.m_controller = 1;
        CVQUnit& dying = Army(2, 1, 0);
        dying.m_deleted = true;
        p.AddUnit(&computer);
        p.AddUnit(&human);
        p.AddUnit(&human);
        p.AddUnit(&other);
        p.AddUnit(&lent);
        p.AddUnit(&dying);
        p.AddUnit(nullptr);
        // Province 0 takes no units, which the empty list below confirms.
        m_map[0].AddUnit(&computer);
        std::vector<const CVQUnit*> order;
        for (auto* node = p.GetUnitList().GetHeadNode(); node; node = node->next) order.push_back(node->value);
        // Players' units go to the head and the others to the tail. With two players: computer;
        // human, computer; other, human, computer; then lent in front. With one player, other goes
        // to the tail instead. Flags 1 and 2 must count alike, or the two machines would order
        // their lists differently.
        const std::vector<const CVQUnit*> expected =
            twoPlayers ? std::vector<const CVQUnit*>{&lent, &other, &human, &computer}
                       : std::vector<const CVQUnit*>{&lent, &human, &computer, &other};
        EXPECT_EQ(order, expected);
        EXPECT_TRUE(m_map[0].GetUnitList().IsEmpty());
        p.GetUnitList().RemoveAll();
    }
}

TEST_F(NeighbourQueriesTest, AddUnitSendsFleetsIntoThePort) {
    m_map.SetRow(3, {kTerrainSea, 3, {}});
    m_map.SetPort(2, 3);
    CProvince& p = m_map[2];
    CVQNavalUnit fleet(2), second(2);
    CVQUnit& army = Army(2, 1, 0);
    // Cleared first so that the 1 expected below can be put down to the fleet's arrival.
    p.port->redrawRequest = 0;
    p.AddUnit(&fleet);
    p.AddUnit(&fleet);
    EXPECT_EQ(p.port->GetFleets().GetCount(), 1);
    EXPECT_EQ(p.port->GetFrame(), CVQPort::kFrameOccupied);
    EXPECT_EQ(p.port->redrawRequest, 1);
    p.port->redrawRequest = 0;
    p.AddUnit(&second);
    EXPECT_EQ(p.port->redrawRequest, 0) << "only the first fleet changes the picture";
    p.AddUnit(&army);
    EXPECT_EQ(p.GetUnitList().GetCount(), 1);
    EXPECT_FALSE(p.GetUnitList().Contains(&fleet));
    // The fleets are locals and die with this scope, while TearDown empties just the provinces'
    // unit lists, so the port has to drop its pointers here.
    p.port->fleets.RemoveAll();
}

// Capitals and their areas through the area graph: provinces 1-3 held by country 1 in a row,
// 4-5 by country 2, 6 (national, industry 10, points 3) by 1 alone, cut off from 1-3.
class CapitalAreaTest : public NeighbourQueriesTest {
protected:
    CapitalAreaTest() {
        m_map.Link(1, 2);
        m_map.Link(2, 3);
        m_map.Link(3, 4);
        m_map.Link(4, 5);
        // The links form one row from 1 to 6. Province 6 is cut off because country 2 holds 4 and
        // 5 in between.
        m_map.Link(5, 6);
        for (int id : {1, 2, 3, 6}) Take(id, 1);
        for (int id : {4, 5}) Take(id, 2);
        RebuildAreas();
    }
    // Runs ahead of the base destructor, so the areas go while the map and the countries still
    // exist.
    ~CapitalAreaTest() override { DestroyAllAreas(); }
    // Control through the area graph, as a change of hands does it.
    void Take(int id, int country) {
        // This needs the previous controller as its last argument, so it has to come before
        // AssignController overwrites it.
        UpdateAreasOnControllerChange(&m_map[id], &Country(country), m_map[id].GetController());
        m_map[id].AssignController(&Country(country));
        m_map[id].AssignOwner(&Country(country));
        Hold(id, country, country);
    }
};

TEST_F(CapitalAreaTest, CapitalAreaIsTheAreaGraphsArea) {
    CVQCountry& one = Country(1);
    one.capital = 2;
    one.capitalFallback = 6;
    ASSERT_NE(m_map[2].GetArea(), nullptr);
    // The fallback lies in a different area, so this match shows that a controlled capital takes
    // precedence.
    EXPECT_EQ(one.GetCapitalArea(), m_map[2].GetArea());
    EXPECT_NE(m_map[6].GetArea(), m_map[2].GetArea()) << "same owner, not connected";
    EXPECT_TRUE(one.IsInFriendlyCapitalArea(&m_map[3]));
    EXPECT_FALSE(one.IsInFriendlyCapitalArea(&m_map[6]));
    Country(2).capital = 5;
    EXPECT_TRUE(one.IsInFriendlyCapitalArea(&m_map[4])) << "a friend's capital area";
    // Setting the war on country 1's side is enough, since the query asks country 1.
    one.GetRelation(2).war = 1;
    EXPECT_FALSE(one.IsInFriendlyCapitalArea(&m_map[4]));
    EXPECT_FALSE(one.IsInFriendlyCapitalArea(&m_map[7])) << "no area";
    one.capital = 7;  // not controlled: the fallback's area counts
    EXPECT_EQ(one.GetCapitalArea(), m_map[6].GetArea());
}

TEST_F(CapitalAreaTest, FallbackCapitalWeighsAreaSizeIndustryPointsAndNationality) {
    CVQCountry& one = Country(1);
    // Country 2 holds both the capital and the fallback, so ResetCapital has to look for a new
    // place.
    one.capital = 4;  // lost to country 2
    one.capitalFallback = 5;
    struct Case {
        const char* name;
        bool sixNational;
        float sixIndustry;
        int sixPoints;
        int expected;
    };
    // All provinces lie on one point: the distances are 0. Provinces 1-3 score their area size 3.
    const Case cases[] = {
        {"area size wins", false, 0.0f, 0, 1},
        {"industry below 5 counts nothing", false, 4.9f, 1, 1},
        {"a tie keeps the first", false, 5.0f, 1, 1},
        {"industry / 5 and points beat it", false, 5.0f, 2, 6},
        {"national", true, 0.0f, 0, 6},
    };
    // Province 6 scores its area size 1 plus industry / 5 plus points. Industry 4.9 with 1 point
    // gives 2, 5.0 with 1 point gives 3 and ties with province 1, and 5.0 with 2 points gives 4
    // and wins. Being national outweighs the size 3 with a score of just 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ResetCapital writes its choice here and returns false once the country controls its
        // fallback, so each case has to start again from a lost one.
        one.capitalFallback = 5;
        one.nationalprovinces.clear();
        if (c.sixNational) one.nationalprovinces.push_back(6);
        m_map[6].AddBuilding(kBuildingTypeIndustry, c.sixIndustry);
        m_map[6].points = c.sixPoints;
        EXPECT_TRUE(one.ResetCapital());
        EXPECT_EQ(one.capitalFallback, c.expected);
    }
    EXPECT_FALSE(one.ResetCapital()) << "it controls its fallback now";
}

TEST_F(NeighbourQueriesTest, NearestUsablePortDistanceSailsFromTheClosestBase) {
    struct Table {
        Table() {
            FreeNavalDistances();
            // The trailing parentheses zero the table, so pairs that are never set read as
            // distance 0.
            g_navalDistance = new float[static_cast<size_t>(kNavalTableSide) * kNavalTableSide]();
        }
        ~Table() { FreeNavalDistances(); }
        // Stores both directions, so a lookup gives the same distance whichever port comes first.
        static void Set(int a, int b, float d) {
            g_navalDistance[static_cast<size_t>(a) * kNavalTableSide + b] = d;
            g_navalDistance[static_cast<size_t>(b) * kNavalTableSide + a] = d;
        }
    } table;
    // Sea 10 beside target 1 and bases 2, 3 (country 1) and 4 (country 2).
    m_map.SetRow(10, {kTerrainSea, 3, {}});
    for (int id = 1; id <= 4; ++id) {
        m_map.SetPort(id, 10);
        // The sea index picks the row and column in the table; making it equal to the id lets Set
        // be called with province ids.
        m_map[id].seaIndex = id;
        m_map[id].hasNavalBase = id != 1;
    }
    Hold(2, 1, 1);
    Hold(3, 1, 1);
    Hold(4, 2, 2);
    Table::Set(1, 2, 40.0f);
    Table::Set(1, 3, 25.0f);
    Table::Set(1, 4, 10.0f);
    // Table values come back multiplied by 100. Base 3 at 25 gives 2500 and beats base 2 at 40,
    // while base 4 at 10 is closer but not open to country 1.
    EXPECT_FLOAT_EQ(Country(1).GetNearestUsablePortDistance(1), 2500.0f) << "4 belongs to another";
    // Access opens country 2's base, so the distance drops to 10 * 100 = 1000.
    Country(1).GetRelation(2).access = 1;
    EXPECT_FLOAT_EQ(Country(1).GetNearestUsablePortDistance(1), 1000.0f);
    m_map[4].hasNavalBase = 0;
    m_map[3].hasNavalBase = 0;
    m_map[2].hasNavalBase = 0;
    EXPECT_FLOAT_EQ(Country(1).GetNearestUsablePortDistance(1), 0.0f) << "no base: the province itself";
    // An id far beyond this map must give 0 as well.
    EXPECT_FLOAT_EQ(Country(1).GetNearestUsablePortDistance(9999), 0.0f);
}

}  // namespace

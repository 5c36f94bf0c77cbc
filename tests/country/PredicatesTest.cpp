/*
 * Checks the answers a country gives about other countries and about its own map: war, access,
 * distance, travel time, capitals, ports and the province lists behind them. Each test builds a
 * small world, writes relation records, map rows or country fields directly, and reads the answer
 * back from the call under test. Ownership and control mostly go in through AssignOwner and
 * AssignController, which also update the countries' lists. Some tests write those lists by hand
 * instead, to fix their order.
 */
#include "CountryTestSupport.h"

#include "country/ComputerRun.h"
#include "country/diplomacy/Diplomacy.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"

namespace {

class PredicatesTest : public ::testing::Test {
protected:
    // As a member of the fixture the world outlives the locals of a test body. A test that puts
    // the address of a local area into a province therefore has to clear it before it returns.
    CCountryWorld m_world;
};

// Whether a computer runs a country goes by its seat, the same on every machine: the aliens are a
// computer everywhere, the rebels and every person's country are not.
TEST_F(PredicatesTest, ComputerRunGoesByTheSeat) {
    CVQCountry& country = m_world.AddCountry(9);
    const std::pair<uint8_t, bool> seats[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, true}};
    for (const auto& [seat, computer] : seats) {
        g_humanPlayerFlags[9] = seat;
        EXPECT_EQ(IsComputerRun(country), computer) << int{seat};
    }
    // The seats are a global array indexed by country number, outside the fixture, so the entry
    // goes back to 0 for the tests that follow.
    g_humanPlayerFlags[9] = 0;
}

// The rebels need no record: they are at war even with 77, which is never added, but not with
// themselves. Otherwise the war flag counts only while warCancel is clear: 2 has war alone and is
// at war, 3 has both and is not, 4 has warCancel alone and is not.
TEST_F(PredicatesTest, WarFollowsTheRebelsTheRecordAndItsSuspension) {
    CVQCountry& a = m_world.AddCountry(1);
    CVQCountry& rebels = m_world.AddCountry(kRebelCountry);
    a.GetRelation(2).war = 1;
    a.GetRelation(3).war = 1;
    a.GetRelation(3).warCancel = 1;
    a.GetRelation(4).warCancel = 1;
    struct Case {
        const CVQCountry* country;
        int other;
        bool atWar;
    };
    const Case cases[] = {
        {&a, 1, false},
        {&a, kRebelCountry, true},
        {&rebels, 1, true},
        {&rebels, 77, true},
        {&rebels, kRebelCountry, false},
        {&a, 2, true},
        {&a, 3, false},
        {&a, 4, false},
        {&a, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.country->IsAtWarWith(c.other), c.atWar) << c.country->GetIndex() << " " << c.other;
}

TEST_F(PredicatesTest, TerritoryIsOpenToSelfAlliesSameSideOverlordAndPuppet) {
    CVQCountry& a = m_world.AddCountry(1);
    CVQCountry& puppet = m_world.AddCountry(2);
    m_world.AddCountry(3);
    puppet.overlord = 1;
    a.GetRelation(4).allied = 1;
    a.GetRelation(5).sameSide = 1;
    a.GetRelation(6).war = 1;
    struct Case {
        const CVQCountry* country;
        int other;
        bool mayEnter;
    };
    const Case cases[] = {
        {&a, 1, true}, {&a, 2, true}, {&puppet, 1, true}, {&puppet, 3, false}, {&a, 3, false},
        {&a, 4, true}, {&a, 5, true}, {&a, 6, false},     {&a, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.country->MayEnterTerritoryOf(c.other), c.mayEnter)
            << c.country->GetIndex() << " " << c.other;
    // sameSide opens territory without being an alliance: 5 may be entered above, yet
    // IsAlliedWith(5) is false.
    EXPECT_TRUE(a.IsAlliedWith(4));
    EXPECT_FALSE(a.IsAlliedWith(5));
    EXPECT_TRUE(puppet.HasOverlord());
    EXPECT_FALSE(a.HasOverlord());
}

// The map is 29,000 + 952 = 29,952 units round, and the shorter way counts. The result is the
// straight-line length divided by 100 and multiplied by 0.66: 952 gives 6.2832, where the eastward
// way would give 191.4.
TEST_F(PredicatesTest, ProvinceDistanceTakesTheShortWayAcrossTheSeam) {
    m_world.MakeProvinces(5);
    m_world.Map().SetRow(1, {kTerrainClear, kAreaNone, CPoint(100, 0)});
    m_world.Map().SetRow(2, {kTerrainClear, kAreaNone, CPoint(29100, 0)});  // 29,000 east, 952 across the seam
    m_world.Map().SetRow(3, {kTerrainClear, kAreaNone, CPoint(100, 300)});
    m_world.Map().SetRow(4, {kTerrainClear, kAreaNone, CPoint(400, 400)});
    EXPECT_NEAR(ProvinceDistance(1, 2), 6.2832f, 1e-4f);
    EXPECT_NEAR(ProvinceDistance(2, 1), 6.2832f, 1e-4f);
    EXPECT_NEAR(ProvinceDistance(1, 3), 1.98f, 1e-4f);
    EXPECT_NEAR(ProvinceDistance(3, 4), std::sqrt(100000.0f) / 100.0f * 0.66f, 1e-4f);
    EXPECT_FLOAT_EQ(ProvinceDistance(2, 2), 0.0f);
    // Province 99 lies beyond the rows made here. It gives 0, just like a province measured
    // against itself, so the distance alone does not tell a caller which of the two it was.
    EXPECT_FLOAT_EQ(ProvinceDistance(1, 99), 0.0f);
}

// The distances are indexed by country number. A gap of 1000 gives 6.6 for country 2. The value
// 9999 stands both for country 3, which has no capital, and for number 4, which is never added.
TEST_F(PredicatesTest, CapitalDistancesNeedBothCapitals) {
    m_world.MakeProvinces(3);
    m_world.Map().SetRow(2, {kTerrainClear, kAreaNone, CPoint(1000, 0)});
    CVQCountry& a = m_world.AddCountry(1);
    CVQCountry& b = m_world.AddCountry(2);
    m_world.AddCountry(3);  // no capital
    a.capital = 1;
    b.capital = 2;
    a.UpdateCapitalDistances();
    EXPECT_NEAR(a.capitalDistances[2], 6.6f, 1e-4f);
    EXPECT_FLOAT_EQ(a.capitalDistances[1], 0.0f);
    EXPECT_FLOAT_EQ(a.capitalDistances[3], 9999.0f);
    EXPECT_FLOAT_EQ(a.capitalDistances[4], 9999.0f);
}

TEST_F(PredicatesTest, TravelDaysOfAStrategicMove) {
    m_world.MakeProvinces(3);
    m_world.Map().SetRow(2, {kTerrainClear, kAreaNone, CPoint(20000, 0)});  // 9,952 across the seam: 65.6832
    CVQCountry& country = m_world.AddCountry(1);
    CVQUnit* unit = country.AdoptUnit(MakeUnit(kUnitLand, 1));
    unit->SetLocation(1);
    // Organised enough to count among the army's divisions.
    unit->AddDivision(0, "a")->m_organisation = 1.0f;
    unit->AddDivision(0, "b")->m_organisation = 1.0f;
    // This is 47.41 days. Rounding comes after the division by capacity ratio and efficiency: 948
    // at ratio 0.05 and 95 at efficiency 0.5, where rounding first would give 940 and 94.
    const float days = 65.6832f * 0.6f + 8.0f;  // at full capacity and efficiency
    struct Case {
        int capacity, used;
        float efficiency;
        int expected;
    };
    // The second and third rows expect the same days because the ratio of one equals the floor
    // applied to the other. Efficiencies of 0 and -1 give kMaxTravelDays instead of a division,
    // and the last row, about 948,000 days by the formula, is cut down to it.
    const Case cases[] = {
        {100, 0, 1.0f, static_cast<int>(std::round(days))},
        {1, 18, 1.0f, static_cast<int>(std::round(days * 20.0f))},  // ratio 0.05
        {0, 0, 1.0f, static_cast<int>(std::round(days * 20.0f))},   // no capacity left: floor 0.05
        {100, 0, 0.5f, static_cast<int>(std::round(days * 2.0f))},
        {100, 0, 0.0f, kMaxTravelDays},
        {100, 0, -1.0f, kMaxTravelDays},
        {0, 10, 0.001f, kMaxTravelDays},
    };
    for (const Case& c : cases) {
        country.tcCapacity = c.capacity;
        country.tcUsed = c.used;
        // Entry 3 is the mission efficiency that a strategic move reads.
        country.mission_efficiency[3] = c.efficiency;
        EXPECT_EQ(country.GetUnitTravelDays(unit, 2), c.expected) << c.capacity << " " << c.efficiency;
    }
    // A unit already at its target and a missing unit both give 0 days, not the maximum.
    EXPECT_EQ(country.GetUnitTravelDays(unit, 1), 0);
    EXPECT_EQ(country.GetUnitTravelDays(nullptr, 2), 0);
    country.tcCapacity = 5;
    country.tcUsed = 0;
    // With nothing used, a load of 10 on a capacity of 5 gives 5 / 10 = 0.5. A load of 0 leaves
    // nothing to divide by and counts as full capacity.
    EXPECT_FLOAT_EQ(country.GetTransportCapacityRatio(0), 1.0f);
    EXPECT_FLOAT_EQ(country.GetTransportCapacityRatio(10), 0.5f);
}

TEST_F(PredicatesTest, CapitalIsTheFallbackWhileAnotherControlsIt) {
    m_world.MakeProvinces(4);
    CVQCountry& country = m_world.AddCountry(1);
    m_world.AddCountry(2);
    country.capital = 1;
    country.capitalFallback = 3;
    CVQLandArea first, second;
    m_world.Province(1).area = &first;
    m_world.Province(3).area = &second;
    m_world.Province(1).AssignController(&country);
    EXPECT_EQ(country.GetCapitalProvince(), 1);
    EXPECT_EQ(country.GetCapitalArea(), &first);
    // Only the controller changes here and no reset is called, so the switch from 1 to 3 is made
    // when the capital is asked for. The area follows the same choice.
    m_world.Province(1).AssignController(g_countries[2]);
    EXPECT_EQ(country.GetCapitalProvince(), 3);
    EXPECT_EQ(country.GetCapitalArea(), &second);
    m_world.Province(1).area = m_world.Province(3).area = nullptr;
}

TEST_F(PredicatesTest, FriendlyCapitalAreaNeedsAnAreaAndPeace) {
    m_world.MakeProvinces(8);
    CVQCountry& a = m_world.AddCountry(1);
    CVQCountry& b = m_world.AddCountry(2);
    CVQCountry& c = m_world.AddCountry(3);
    a.capital = 1;
    b.capital = 2;
    c.capital = 3;  // has no area
    CVQLandArea areaA, areaB;
    m_world.Province(1).area = &areaA;
    m_world.Province(2).area = &areaB;
    for (int id : {1, 4}) m_world.Province(id).AssignController(&a);
    m_world.Province(2).AssignController(&b);
    m_world.Province(3).AssignController(&c);
    m_world.Province(4).area = &areaA;
    m_world.Province(5).area = &areaB;
    m_world.Province(5).AssignOwner(&b);
    m_world.Province(6).AssignOwner(&c);  // no area, like its owner's capital
    m_world.Province(7).area = &areaB;
    m_world.Province(7).AssignOwner(&c);
    // Province 4 lies in a's own capital area. Province 5 belongs to b and lies in b's capital
    // area, which is enough until the war flag is set below.
    EXPECT_TRUE(a.IsInFriendlyCapitalArea(&m_world.Province(4)));
    EXPECT_TRUE(a.IsInFriendlyCapitalArea(&m_world.Province(5)));
    // Province 6 and its owner's capital both lack an area, and two null areas must not count as a
    // match. Province 7 lies in b's capital area, but its owner is c, whose capital is elsewhere.
    EXPECT_FALSE(a.IsInFriendlyCapitalArea(&m_world.Province(6)));
    EXPECT_FALSE(a.IsInFriendlyCapitalArea(&m_world.Province(7)));
    EXPECT_FALSE(a.IsInFriendlyCapitalArea(nullptr));
    a.GetRelation(2).war = 1;
    EXPECT_FALSE(a.IsInFriendlyCapitalArea(&m_world.Province(5)));
    for (int id = 1; id <= 7; ++id) m_world.Province(id).area = nullptr;
}

TEST_F(PredicatesTest, FirstPortProvinceIsOwnedAndControlled) {
    m_world.MakeProvinces(5);
    CVQCountry& country = m_world.AddCountry(1);
    CVQCountry& other = m_world.AddCountry(2);
    for (int id : {1, 2, 3, 4}) m_world.Province(id).AssignOwner(&country);
    m_world.Map().SetPort(2, 1);
    m_world.Province(2).AssignController(&other);
    m_world.Province(3).AssignController(&country);
    // Province 2 has the port but another controller, and 3 is owned and controlled but has no
    // port, so the answer is 0 for none.
    EXPECT_EQ(country.GetFirstPortProvince(), 0);
    m_world.Map().SetPort(4, 1);
    m_world.Province(4).AssignController(&country);
    EXPECT_EQ(country.GetFirstPortProvince(), 4);
}

TEST_F(PredicatesTest, OwnerAndControllerListsFollowTheAssignments) {
    m_world.MakeProvinces(3);
    CVQCountry& a = m_world.AddCountry(1);
    CVQCountry& b = m_world.AddCountry(2);
    m_world.Province(1).AssignOwner(&a);
    // Assigning the same owner again must not list the province twice.
    m_world.Province(1).AssignOwner(&a);
    m_world.Province(2).AssignOwner(&a);
    EXPECT_EQ(a.ownedprovinces, (std::vector<int>{1, 2}));
    m_world.Province(1).AssignOwner(&b);
    EXPECT_EQ(a.ownedprovinces, (std::vector<int>{2}));
    EXPECT_EQ(b.ownedprovinces, (std::vector<int>{1}));
    EXPECT_EQ(m_world.Province(1).GetOwnerId(), 2);
    // A null owner takes the province off the old list and leaves kNoCountry as the owner's
    // number.
    m_world.Province(2).AssignOwner(nullptr);
    EXPECT_TRUE(a.ownedprovinces.empty());
    EXPECT_EQ(m_world.Province(2).GetOwnerId(), kNoCountry);
    m_world.Province(1).AssignController(&a);
    m_world.Province(1).AssignController(&b);
    EXPECT_TRUE(a.controlledprovinces.empty());
    EXPECT_EQ(b.controlledprovinces, (std::vector<int>{1}));
}

TEST_F(PredicatesTest, ResetCapitalChoosesOnlyWhenBothAreLost) {
    m_world.MakeProvinces(6);
    for (int id : {0, kPseudoCountry, kRebelCountry}) {
        CVQCountry& special = m_world.AddCountry(id);
        // These countries look as if they had lost their capital, since 1 is not in their list and
        // 2 is there to be chosen. ResetCapital still refuses and leaves the fallback at 0.
        special.capital = 1;
        special.controlledprovinces = {2};
        EXPECT_FALSE(special.ResetCapital()) << id;
        EXPECT_EQ(special.capitalFallback, 0) << id;
    }
    CVQCountry& country = m_world.AddCountry(1);
    CVQCountry& enemy = m_world.AddCountry(2);
    country.capital = 1;
    m_world.Province(1).AssignController(&country);
    EXPECT_FALSE(country.ResetCapital());  // holds its capital

    m_world.Province(1).AssignController(&enemy);
    for (int id : {3, 4, 5}) m_world.Province(id).AssignController(&country);
    // Equal scores: the first province in list order wins.
    EXPECT_TRUE(country.ResetCapital());
    EXPECT_EQ(country.capitalFallback, 3);
    EXPECT_FALSE(country.ResetCapital());  // holds the fallback

    // A national province scores 100 more.
    m_world.Province(3).AssignController(&enemy);
    country.nationalprovinces = {5};
    // With 3 lost, neither capital nor fallback is held and a new choice is due. Province 4 comes
    // first in the list, but the extra 100 puts 5 ahead.
    EXPECT_TRUE(country.ResetCapital());
    EXPECT_EQ(country.capitalFallback, 5);
}

TEST_F(PredicatesTest, CapitalFallbackStartsFromTheCapital) {
    m_world.MakeProvinces(3);
    CVQCountry& country = m_world.AddCountry(1);
    // The choice follows list order, not province number, so 2 goes into both fields. A country
    // without provinces gets 399 in both.
    country.ownedprovinces = {2, 1};
    country.UpdateCapitalFallback();
    EXPECT_EQ(country.capital, 2);
    EXPECT_EQ(country.capitalFallback, 2);
    CVQCountry& landless = m_world.AddCountry(3);
    landless.UpdateCapitalFallback();
    EXPECT_EQ(landless.capital, 399);
    EXPECT_EQ(landless.capitalFallback, 399);
}

}  // namespace

namespace {

TEST(AllianceTest, OnlyTheThreeAlliancesOfTheRulesAreFixed) {
    CCountryWorld world;
    CVQGlobal& rules = world.Rules();
    CVQAlliance axis, allies, comintern, other;
    // An alliance is fixed by being one of the objects the rules point at, not by anything stored
    // in it: the four here are built alike.
    rules.axis = &axis;
    rules.allies = &allies;
    rules.comintern = &comintern;
    for (const CVQAlliance* fixed : {&axis, &allies, &comintern}) EXPECT_TRUE(fixed->IsFixedAlliance());
    EXPECT_FALSE(other.IsFixedAlliance());
    // The alliances are declared after the world and so are destroyed before it; the rules must
    // not keep their addresses.
    rules.axis = rules.allies = rules.comintern = nullptr;
}

}  // namespace

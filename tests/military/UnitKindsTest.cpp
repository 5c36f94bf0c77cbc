// The rules of the three unit kinds: the armour and fleet mixes, dominant types, whom a fleet
// attacks, ranges, dig-in and morale, landing armies from fleets and paratroopers from the air.
#include "UnitTestSupport.h"

#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "world/Building.h"

#include <gtest/gtest.h>

namespace {

// Sets up a small world of two countries and a sea, builds units of the first country in it, and
// checks the rules of each unit kind on them. UnitOf gives a unit its divisions in the order
// listed, so a test can name a division by its index, and the casts below it reach the methods of
// one kind. Rules read their limits from the world's miscCombat table, which some tests change
// halfway to move a limit. Carrying is a link kept on both sides, the passenger's m_carrier and
// the carrier's m_carried, and a passenger's location is 0.
class UnitKindsTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        // The tests count on this layout: province 6 is water, 5 is an enemy coast beside it, 2
        // and 3 are open to the first country and 4 is not.
        CUnitWorldTest::SetUp();
        LayOutTwoCountriesAndASea();
    }

    // The unit is owned by the fixture's m_units, so the reference is good until the test ends or
    // the unit is released or reset there.
    CVQUnit& UnitOf(int kind, std::initializer_list<int> types, int province = 1) {
        CVQUnit& unit = AddUnit(kind, kFirst, province);
        for (int type : types) AddDivision(unit, type);
        return unit;
    }
    // These casts dereference the result at once, so the unit must be of the kind asked for.
    static CVQLandUnit& Land(CVQUnit& unit) { return *unit.AsLand(); }
    static CVQNavalUnit& Naval(CVQUnit& unit) { return *unit.AsNaval(); }
    static CVQAirUnit& AirOf(CVQUnit& unit) { return *unit.AsAir(); }
};

TEST_F(UnitKindsTest, ArmourMixOfThreeInfantryAndOneArmour) {
    // The first argument of HasArmourMix is a type counted as if it had joined, with 31 for none.
    // One armoured division of four is 0.25 and too few; with another of type 5 it is 2 of 5, or
    // 0.4, which is enough.
    CVQLandUnit& army = Land(UnitOf(kUnitLand, {0, 0, 0, 5}));
    EXPECT_EQ(army.GetArmourMixTypeToAdd(), 3) << "armour is not below mechanized";
    EXPECT_EQ(army.GetArmourMixDivisionToRemove(), army.m_divisions[2].get()) << "the last infantry";
    EXPECT_TRUE(army.HasArmourMix(5, nullptr)) << "2 of 5";
    EXPECT_FALSE(army.HasArmourMix(31, nullptr)) << "1 of 4";
    // The limit applies to the army as it would be: four divisions fit, but the trial fifth does
    // not.
    m_global->miscCombat[33] = 4.0f;
    EXPECT_FALSE(army.HasArmourMix(5, nullptr)) << "five divisions exceed a limit of four";

    CVQLandUnit& empty = Land(UnitOf(kUnitLand, {}));
    EXPECT_EQ(empty.GetArmourMixTypeToAdd(), 31);
    EXPECT_EQ(empty.GetArmourMixDivisionToRemove(), nullptr);
    EXPECT_FALSE(empty.HasArmourMix(31, nullptr));

    // A division of type 9 is picked for removal ahead of the infantry, and while it is there no
    // type is proposed to add.
    CVQLandUnit& garrisoned = Land(UnitOf(kUnitLand, {0, 9, 5}));
    EXPECT_EQ(garrisoned.GetArmourMixTypeToAdd(), 31);
    EXPECT_EQ(garrisoned.GetArmourMixDivisionToRemove(), garrisoned.m_divisions[1].get());
    EXPECT_FALSE(garrisoned.HasArmourMix(31, nullptr));
}

TEST_F(UnitKindsTest, CombinedArmsPeaksAtAverageSoftnessFifty) {
    CVQLandUnit& army = Land(UnitOf(kUnitLand, {0, 5}));
    army.m_divisions[0]->m_softness = 80.0f;
    army.m_divisions[1]->m_softness = 20.0f;
    EXPECT_FLOAT_EQ(army.GetCombinedArmsFactor(nullptr, nullptr), 1.0f);
    EXPECT_FLOAT_EQ(army.GetCombinedArmsFactor(nullptr, army.m_divisions[1].get()), 4.0f * 0.8f * 0.2f);
}

TEST_F(UnitKindsTest, DominantTypesOfArmiesAndFleets) {
    struct Case {
        int kind;
        std::vector<int> types;
        int expected;
    };
    // The result need not be a type the unit holds: two divisions of type 2 and two of type 5 make
    // 3. The value 31 stands for no dominant type, yet an empty army answers 9 where an empty
    // fleet answers 31.
    const Case cases[] = {
        {kUnitLand, {}, 9},           {kUnitLand, {11, 11}, 11}, {kUnitLand, {2, 2, 5, 5}, 3},
        {kUnitLand, {0, 6}, 31},      {kUnitLand, {6, 6}, 6},    {kUnitNaval, {26, 27}, 26},
        {kUnitNaval, {30, 30, 30, 25}, 30}, {kUnitNaval, {28, 29}, 28}, {kUnitNaval, {25, 25, 21}, 25},
        {kUnitNaval, {}, 31},         {kUnitAir, {15}, 31},
    };
    for (const Case& c : cases) {
        CVQUnit& unit = AddUnit(c.kind, kFirst, c.kind == kUnitNaval ? 6 : 1);
        for (int type : c.types) AddDivision(unit, type);
        EXPECT_EQ(unit.GetDominantDivisionType(), c.expected) << "kind " << c.kind << ", " << c.types.size() << " divisions";
    }
}

TEST_F(UnitKindsTest, DigInStopsAtTwentyOrFortyWithEngineers) {
    CVQLandUnit& plain = Land(UnitOf(kUnitLand, {0}));
    CVQLandUnit& engineers = Land(UnitOf(kUnitLand, {0}));
    // Brigade type 13 is the engineers, whose presence doubles the limit.
    engineers.m_divisions[0]->m_brigadeType = 13;
    // Fifty calls go beyond both limits, so the values below are ceilings and not just how far the
    // digging has come.
    for (int day = 0; day < 50; ++day) {
        plain.DigIn();
        engineers.DigIn();
    }
    EXPECT_EQ(plain.m_digIn, 20);
    EXPECT_EQ(engineers.m_digIn, 40);
    CVQLandUnit& retreating = Land(UnitOf(kUnitLand, {0}));
    // A retreating army gains nothing from the call and stays at 0.
    retreating.m_retreating = true;
    retreating.DigIn();
    EXPECT_EQ(retreating.m_digIn, 0);
}

TEST_F(UnitKindsTest, MoraleMovesTowardOne) {
    struct Case {
        float before, after;
        bool changed;
    };
    // Each update moves morale by 0.3 and stops at 1, so 0.9 becomes 1.0 and not 1.2, and 1.5
    // comes down to 1.2. The return value tells whether anything changed, which is false only for
    // the row already at 1.
    const Case cases[] = {{0.5f, 0.8f, true}, {0.9f, 1.0f, true}, {1.0f, 1.0f, false}, {1.5f, 1.2f, true}};
    for (const Case& c : cases) {
        CVQUnit& unit = UnitOf(kUnitAir, {15});
        unit.m_morale = c.before;
        EXPECT_EQ(unit.UpdateMorale(), c.changed);
        EXPECT_FLOAT_EQ(unit.m_morale, c.after);
    }
}

TEST_F(UnitKindsTest, FleetMixOfCapitalsCruisersAndCarriers) {
    // Two capitals, two cruisers and one carrier in five ships. A trial carrier of type 27 makes
    // it two of each in six, and leaving out the ship at index 4 takes away the only carrier.
    CVQNavalUnit& fleet = Naval(UnitOf(kUnitNaval, {21, 21, 22, 23, 26}, 6));
    fleet.GetDefaultLeader().m_kind = 1;
    EXPECT_TRUE(fleet.HasFleetMix(31, nullptr)) << "0.4, 0.4, 0.2";
    EXPECT_TRUE(fleet.HasFleetMix(27, nullptr)) << "2/6 each";
    EXPECT_FALSE(fleet.HasFleetMix(31, fleet.m_divisions[4].get())) << "no carrier left";
    // As with armies, the trial ship counts towards the limit: five are present and the sixth is
    // one too many.
    m_global->miscCombat[41] = 5.0f;
    EXPECT_FALSE(fleet.HasFleetMix(27, nullptr)) << "six ships exceed a limit of five";
}

TEST_F(UnitKindsTest, FleetsAttackByTheirDominantTypes) {
    SetWar(kFirst, kSecond);
    struct Case {
        std::vector<int> mine, theirs;
        bool attacks;
    };
    // The first two rows bracket the limit on numbers: three ships of type 21 take on six of type
    // 25, twice their own count, but not seven. The {25} and {28, 28} rows show that the rule has
    // a direction, as one side attacks and the other does not.
    const Case cases[] = {
        {{21, 21, 21}, {25, 25, 25, 25, 25, 25, 25}, false},
        {{21, 21, 21}, {25, 25, 25, 25, 25, 25}, true},
        {{21}, {30, 30}, true},
        {{25}, {28, 28}, true},
        {{28, 28}, {25}, false},
        {{26, 26}, {30}, false},
        {{21, 22, 26}, {25, 25}, true},
    };
    for (const Case& c : cases) {
        CVQUnit& mine = AddUnit(kUnitNaval, kFirst, 6);
        for (int type : c.mine) AddDivision(mine, type);
        CVQUnit& theirs = AddUnit(kUnitNaval, kSecond, 6);
        for (int type : c.theirs) AddDivision(theirs, type);
        EXPECT_EQ(mine.CanAttackUnit(&theirs), c.attacks) << c.mine.size() << " against " << c.theirs.size();
    }
    // A capital ship does attack type 30 when it is an enemy's, as the third row shows, so here
    // the shared owner is what decides.
    CVQUnit& friendA = AddUnit(kUnitNaval, kFirst, 6);
    AddDivision(friendA, 30);
    CVQUnit& capital = UnitOf(kUnitNaval, {21}, 6);
    EXPECT_FALSE(capital.CanAttackUnit(&friendA)) << "never its own owner's";
}

TEST_F(UnitKindsTest, NavalRangeIsTheShortestShipAndTripleForSeaTransport) {
    g_humanPlayerFlags[kFirst] = 2;  // a person plays it
    CVQUnit& fleet = UnitOf(kUnitNaval, {21, 25}, 6);
    // Ship ranges are divided by 100 and the shortest counts: min(5000, 2000) / 100 = 20, and
    // three times that is 60 for mission 28.
    fleet.m_divisions[0]->m_range = 5000.0f;
    fleet.m_divisions[1]->m_range = 2000.0f;
    EXPECT_FLOAT_EQ(fleet.GetNavalRange(23), 20.0f);
    EXPECT_FLOAT_EQ(fleet.GetNavalRange(28), 60.0f);
    // With no ships there is no shortest range, and the method answers a fixed 1000.
    CVQUnit& empty = AddUnit(kUnitNaval, kFirst, 6);
    EXPECT_FLOAT_EQ(empty.GetNavalRange(1), 1000.0f);
    // A computer-run country at peace keeps its fleets close, on every machine alike (a client
    // holds the country as a plain one).
    g_humanPlayerFlags[kFirst] = 0;
    // The 30 replaces the ships' range and does not merely cap it, or the fleet's own 20 would
    // remain.
    EXPECT_FLOAT_EQ(fleet.GetNavalRange(23), 30.0f);
}

TEST_F(UnitKindsTest, FleetUnloadsNextDoorAndOnEnemyCoastsOnlyAtLandingBeaches) {
    SetWar(kFirst, kSecond);
    CVQUnit& fleet = UnitOf(kUnitNaval, {30}, 6);
    // Province 5 is tried before and after loading, so that the first refusal is due to the empty
    // hold and the second to the missing beach.
    EXPECT_FALSE(Naval(fleet).CanUnloadAt(5)) << "nobody aboard";
    CVQUnit& army = UnitOf(kUnitLand, {0}, 5);
    army.SetLocation(0);
    army.m_carrier = &fleet;
    // Loading by hand takes all three writes: location 0, the army's carrier and the fleet's list.
    fleet.m_carried.push_back(&army);
    EXPECT_FALSE(Naval(fleet).CanUnloadAt(5)) << "enemy coast without a landing beach";
    Province(5).beach = 1;
    EXPECT_TRUE(Naval(fleet).CanUnloadAt(5));
    EXPECT_FALSE(Naval(fleet).CanUnloadAt(6)) << "water";
    EXPECT_FALSE(Naval(fleet).CanUnloadAt(3)) << "not next door";
    // One transport less one division aboard leaves no room.
    EXPECT_EQ(Naval(fleet).GetFreeTransportCapacity(), 0);
}

// More divisions aboard than transports: the first army loses a division, and nobody is credited
// with the kill (no country's inflicted losses grow).
TEST_F(UnitKindsTest, AnOverloadedFleetLosesADivisionThatNobodyKilled) {
    // One transport carries two divisions, one more than it has room for.
    CVQUnit& fleet = UnitOf(kUnitNaval, {30}, 6);
    CVQUnit& army = UnitOf(kUnitLand, {2, 2}, 6);  // motorized: a lost one counts its trucks
    Country(kFirst).GetUnitList().AddTail(&fleet);
    Country(kFirst).GetUnitList().AddTail(&army);
    army.SetLocation(0);
    army.m_carrier = &fleet;
    fleet.m_carried.push_back(&army);
    // The identity is kept, not a pointer, because the division is gone by the time of the
    // comparison.
    const CVQID lost = army.m_divisions.front()->GetID();
    CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, fleet.GetID());
    // The overload is dealt with in the fleet's hourly event and not when the army is put aboard.
    fleet.HandleEvent(&hour);
    ASSERT_EQ(army.m_divisions.size(), 1u);
    EXPECT_NE(army.m_divisions.front()->GetID(), lost);
    // Index 0 of the losses holds what a country inflicted and index 1 what it lost itself;
    // country 0 is included in case the kill is booked under no country.
    for (int country : {kFirst, kSecond, kThird, 0})
        for (float value : m_global->losses[0][country]) EXPECT_EQ(value, 0.0f) << "credited to " << country;
    EXPECT_FLOAT_EQ(m_global->losses[1][kFirst][3], 250.0f) << "the owner's own losses";
    // The two units belong to m_units, so they leave the country's list before the fixture
    // destroys them.
    Country(kFirst).GetUnitList().RemoveAll();
}

TEST_F(UnitKindsTest, AirGroupCarriesParatroopersWithinItsCapacity) {
    CVQUnit& air = UnitOf(kUnitAir, {18, 18}, 2);
    // The capabilities are added before the fraction is cut: 2.5 + 1.0 = 3.5 gives 3, where
    // cutting each one first would give the same only by chance of these numbers.
    air.m_divisions[0]->m_transportCapability = 2.5f;
    air.m_divisions[1]->m_transportCapability = 1.0f;
    CVQUnit& paras = UnitOf(kUnitLand, {6}, 2);
    paras.m_digIn = 5;
    AirOf(air).LoadUnit(paras);
    EXPECT_EQ(paras.GetLocation(), 0) << "off the map while aboard";
    // The province left behind is remembered, since the location itself is 0 while aboard.
    EXPECT_EQ(paras.m_prevprov, 2);
    EXPECT_EQ(paras.m_digIn, 0);
    EXPECT_EQ(AirOf(air).GetFreeTransportCapacity(), 2) << "int(3.5) - 1";

    // The group is moved by hand; the army is dropped where the carrier is at that moment, water
    // being refused.
    air.SetLocation(6);
    AirOf(air).DropUnit(paras);
    EXPECT_EQ(paras.m_carrier, &air) << "over water the army stays aboard";
    air.SetLocation(3);
    AirOf(air).DropUnit(paras);
    EXPECT_EQ(paras.m_carrier, nullptr);
    EXPECT_EQ(paras.GetLocation(), 3);
}

TEST_F(UnitKindsTest, AirRangeAndFighters) {
    CVQUnit& air = UnitOf(kUnitAir, {12, 13});
    air.m_divisions[0]->m_range = 800.0f;
    air.m_divisions[1]->m_range = 900.0f;
    air.m_divisions[1]->m_brigadeRange = 500.0f;
    // The brigade's 500 is shorter than both divisions' own 800 and 900, and 500 / 100 = 5. The
    // first division's brigade range is not set and does not count.
    EXPECT_FLOAT_EQ(air.GetAirRange(), 5.0f);
    EXPECT_TRUE(air.IsAllFighters());
    // A single division of another type is enough to end it.
    AddDivision(air, 15);
    EXPECT_FALSE(air.IsAllFighters());
}

TEST_F(UnitKindsTest, NewBaseIsTheNearestUsableAirBase) {
    for (int id : {2, 3, 4}) Province(id).AddBuilding(kBuildingTypeAirBase, 1.0f);
    CVQUnit& air = UnitOf(kUnitAir, {15}, 1);
    air.m_base = 5;  // enemy ground without an air base
    AirOf(air).FindNewBase();
    EXPECT_EQ(air.m_base, 2) << "province 4 is not the owner's to use";
    // The search has just preferred province 2 to 3, so staying at 3 shows that a usable base is
    // not given up for a nearer one.
    air.m_base = 3;
    AirOf(air).FindNewBase();
    EXPECT_EQ(air.m_base, 3) << "a good base is kept";
}

TEST_F(UnitKindsTest, DeletingALoadedCarrierDeletesWhatItCarries) {
    CVQUnit& fleet = UnitOf(kUnitNaval, {30}, 6);
    CVQUnit& army = UnitOf(kUnitLand, {0}, 5);
    army.SetLocation(0);
    army.m_carrier = &fleet;
    fleet.m_carried.push_back(&army);
    CVQUnit& air = UnitOf(kUnitAir, {18}, 2);
    air.m_divisions[0]->m_transportCapability = 2.0f;
    CVQUnit& paras = UnitOf(kUnitLand, {6}, 2);
    AirOf(air).LoadUnit(paras);
    // The carriers own what they carry.
    for (auto& unit : m_units)
        if (unit.get() == &army || unit.get() == &paras) (void)unit.release();
    // Counted once the fixture has let go of the two passengers, or they would be deleted twice.
    // Resetting the two carriers must then take four units away: each carrier and its passenger.
    const int before = CVQUnit::GetLiveCount();
    for (auto& unit : m_units)
        if (unit.get() == &fleet || unit.get() == &air) unit.reset();
    EXPECT_EQ(CVQUnit::GetLiveCount(), before - 4);
}

TEST_F(UnitKindsTest, ArmyBoardsAndLandsWithItsStocksAndTheAttackDelay) {
    m_global->miscCombat[44] = 12.0f;
    // The coast becomes the owner's own, so that the landing brings stocks ashore on friendly
    // ground.
    m_map->SetOwner(5, kFirst);
    Country(kFirst).oil = 1000.0f;
    Country(kFirst).supplies = 5.0f;  // less than the army takes ashore
    CVQUnit& fleet = UnitOf(kUnitNaval, {30}, 6);
    CVQLandUnit& army = Land(UnitOf(kUnitLand, {0}, 5));
    army.m_divisions[0]->m_fuelConsumption = 2.0f;
    army.m_divisions[0]->m_supplyConsumption = 1.0f;
    army.m_digIn = 7;
    // One method works both ways: given the water province the army goes aboard the fleet, given
    // the land province below it goes ashore.
    army.DisembarkArmy(6, &Naval(fleet));
    EXPECT_EQ(army.GetLocation(), 0);
    EXPECT_EQ(army.m_carrier, &fleet);
    EXPECT_EQ(army.m_digIn, 0);
    EXPECT_FLOAT_EQ(army.GetMission().m_percentage, 0.02f);

    // The fleet's mission matters to the landing: under a sea transport the army's organisation of
    // 10 is halved to 5.
    fleet.GetMission().Assign(kMissionSeaTransport, 5, 0, 0.25f, false, true, CGameDate(), CGameDate());
    Province(5).oil = 3.0f;  // the province's output
    // The stock is read beforehand and compared by difference, so the test does not depend on what
    // the province started with.
    const float oilBefore = Province(5).oilStock;
    army.DisembarkArmy(5, &Naval(fleet));
    EXPECT_EQ(army.GetLocation(), 5);
    EXPECT_EQ(army.m_carrier, nullptr);
    EXPECT_TRUE(fleet.m_carried.empty());
    EXPECT_FLOAT_EQ(army.m_divisions[0]->m_organisation, 5.0f) << "halved after a sea transport";
    EXPECT_FLOAT_EQ(Province(5).oilStock - oilBefore, 14.0f) << "2 x 100 / 100 x 7, into the stock";
    EXPECT_FLOAT_EQ(Province(5).oil, 3.0f) << "the output stays as it was";
    // What the province gains the owner pays: 1000 - 14 = 986.
    EXPECT_FLOAT_EQ(Country(kFirst).oil, 986.0f);
    // The army would take 1 x 7 = 7 but the country has 5, so it gives 5 and ends at 0 instead of
    // -2.
    EXPECT_FLOAT_EQ(Country(kFirst).supplies, 0.0f) << "no more than the owner holds";
    EXPECT_FALSE(army.IsAttackDelayOver());
    // The delay is the 12 hours set in miscCombat[44] above, and it is over once exactly that many
    // have passed.
    AdvanceHours(12);
    EXPECT_TRUE(army.IsAttackDelayOver());
}

}  // namespace

// Air groups: placing on and off carriers, the way out of a battle, stack factor, sighting
// ships, speed, the counter picture, air base lists and the paratroopers they carry.
#include "UnitTestSupport.h"

#include "../events/NetworkRole.h"
#include "core/Random.h"
#include "engine/draw/UnitSprite.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "world/Building.h"

#include <gtest/gtest.h>

namespace {

// Provinces 1-4 land of the first country, 5-7 sea, in a line.
class AirUnitTest : public CUnitWorldTest {
protected:
    // The base SetUp goes first because it prepares the map and provinces used here. Links join
    // each province to the next, so 4 and 5 are where land meets sea. The network globals are
    // saved because SetNetworkRole is given this fixture's own objects.
    void SetUp() override {
        CUnitWorldTest::SetUp();
        for (int id = 5; id <= 7; ++id) Province(id).SetTerrain(kTerrainSea);
        for (int id = 1; id < 7; ++id) m_map->Link(id, id + 1);
        for (int id = 1; id <= 4; ++id) Hold(id, kFirst, kFirst);
        m_savedNetwork = g_network;
        m_savedPeer = g_peer;
    }

    // The globals go back before the fixture ends, so they cannot be left pointing at m_network or
    // m_peer, which die with it.
    void TearDown() override {
        g_network = m_savedNetwork;
        g_peer = m_savedPeer;
        CUnitWorldTest::TearDown();
    }

    // An owner or controller of -1 stands for nobody.
    void Hold(int province, int owner, int controller) {
        m_map->SetOwner(province, owner);
        m_map->SetController(province, controller);
    }

    // The unit stays owned by the fixture's m_units, and the reference is good until that entry is
    // reset. An empty type list gives a group with no wings, which some tests want.
    CVQAirUnit& Group(std::initializer_list<int> types, int province = 2, int owner = kFirst) {
        CVQUnit& unit = AddUnit(kUnitAir, owner, province);
        for (int type : types) AddDivision(unit, type);
        return *unit.AsAir();
    }

    CVQNavalUnit& Carrier(int province) {
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, province);
        AddDivision(fleet, 26);
        return *fleet.AsNaval();
    }

    CNetwork m_network;
    CPeer2Peer m_peer;
    CNetwork* m_savedNetwork = nullptr;
    CPeer2Peer* m_savedPeer = nullptr;
};

// Three cases for PlaceAt: a group already in a province, a group aboard with no carrier named,
// and a group aboard with its carrier named. They differ in what m_prevprov holds afterwards.
TEST_F(AirUnitTest, PlacingTakesOffFromOrLandsOnTheCarrier) {
    CVQNavalUnit& carrier = Carrier(6);
    CVQAirUnit& group = Group({12}, 6);
    group.PlaceAt(6, &carrier);
    EXPECT_EQ(group.GetLocation(), 6) << "a group with a province enters it, not the carrier";
    EXPECT_EQ(group.GetCarrier(), nullptr);
    EXPECT_TRUE(carrier.m_carried.empty());

    carrier.LoadAirUnit(group);
    // Province 0 is how a group aboard shows: it has no place of its own while the carrier holds
    // it.
    ASSERT_EQ(group.GetLocation(), 0);
    group.PlaceAt(7, nullptr);
    EXPECT_EQ(group.GetLocation(), 7);
    EXPECT_EQ(group.GetCarrier(), nullptr);
    EXPECT_EQ(group.m_carrierId, CVQID());
    EXPECT_EQ(group.m_prevprov, 6) << "it took off where the carrier lies";
    EXPECT_TRUE(carrier.m_carried.empty());

    carrier.LoadAirUnit(group);
    group.PlaceAt(5, &carrier);
    EXPECT_EQ(group.GetLocation(), 5) << "set down from the carrier it names";
    EXPECT_EQ(group.GetCarrier(), nullptr);
    // Unlike the take-off above, being set down by the named carrier records no province it came
    // from.
    EXPECT_EQ(group.m_prevprov, 0);
    EXPECT_TRUE(carrier.m_carried.empty());
}

// A group aboard a carrier that rebases one step away comes off the carrier for good: neither
// keeps the other, so either may go first.
TEST_F(AirUnitTest, RebaseOneStepFromTheCarrierUnloadsTheGroup) {
    // Each round builds a new pair and destroys it in the other order. A pointer left in either
    // unit would be followed after its target was gone in one of the two rounds.
    for (const bool carrierFirst : {true, false}) {
        SCOPED_TRACE(carrierFirst);
        CVQNavalUnit& carrier = Carrier(5);
        CVQAirUnit& group = Group({12}, 5);
        carrier.LoadAirUnit(group);
        ASSERT_EQ(group.GetLocation(), 0);
        group.GetMission().m_type = kMissionRebase;
        group.GetMission().m_target = 4;
        // Province 4 is next to the carrier's 5 and is both the only step of the path and the
        // mission's target, so this single move completes the rebase.
        group.m_path = {4};
        auto step = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVE_, group.GetID());
        step->SetU16(Rec::kMoveProvince, 4);
        // The handler gets a plain pointer, and the event stays owned by the unique_ptr here.
        group.HandleEvent(step.get());
        EXPECT_EQ(group.GetLocation(), 4);
        EXPECT_EQ(group.m_base, 4);
        EXPECT_EQ(group.GetCarrier(), nullptr);
        EXPECT_EQ(group.m_carrierId, CVQID());
        EXPECT_TRUE(carrier.m_carried.empty());
        // Each owned by the test alone now; the other must survive the first one's end.
        CVQUnit* first = carrierFirst ? static_cast<CVQUnit*>(&carrier) : &group;
        CVQUnit* second = carrierFirst ? static_cast<CVQUnit*>(&group) : &carrier;
        for (CVQUnit* gone : {first, second})
            for (auto& unit : m_units)
                if (unit.get() == gone) unit.reset();
        // Resetting leaves empty slots in m_units. They are dropped only now because erasing
        // inside the loops above would invalidate their iterators.
        std::erase(m_units, nullptr);
    }
}

TEST_F(AirUnitTest, RetreatGoesHomeToTheBaseElseToTheBestNeighbour) {
    CVQAirUnit& group = Group({12}, 2);
    group.m_base = 4;
    // Province 4 is two steps from 2, so a base elsewhere is taken directly and the neighbours are
    // not weighed.
    EXPECT_EQ(group.FindRetreatProvince(false), 4) << "its base lies elsewhere";
    SetNetworkRole(ERole::kClient, m_network, m_peer);
    EXPECT_EQ(group.FindRetreatProvince(false), 0) << "decided on the host";
    SetNetworkRole(ERole::kSinglePlayer, m_network, m_peer);
    // With the base in its own province there is no home to fly to, so the choice falls to the
    // neighbours' scores.
    group.m_base = 2;

    // Neighbours 1 and 3: the higher score wins.
    constexpr int kNone = -1;
    struct SHolder {
        int owner, controller;
    };
    struct Case {
        const char* name;
        SHolder west, east;
        int answer;
    };
    // The first two cases swap the same holders between west and east, so an answer that merely
    // followed the order of the links would fail one of them.
    const Case cases[] = {
        {"own land (116) before land nobody holds (104)", {kFirst, kFirst}, {kNone, kNone}, 1},
        {"the same the other way round", {kNone, kNone}, {kFirst, kFirst}, 3},
        {"nobody's land (104) before enemy-held land (102)", {kThird, kThird}, {kNone, kNone}, 3},
        {"an ally's land (114) before the owner's land held by the ally (112)", {kFirst, kSecond}, {kSecond, kSecond}, 3},
    };
    SetWar(kFirst, kThird);
    // The relation is kept per country and direction, so the alliance has to be set from both
    // sides.
    for (int a : {kFirst, kSecond})
        for (int b : {kFirst, kSecond})
            if (a != b) Country(a).GetRelation(b).sameSide = 1;
    // The group is shared by the cases, so each one sets all three provinces again and inherits
    // nothing from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The group's own province is held by the ally so that the ally's land is open to it.
        Hold(2, kFirst, kSecond);
        Hold(1, c.west.owner, c.west.controller);
        Hold(3, c.east.owner, c.east.controller);
        EXPECT_EQ(group.FindRetreatProvince(false), c.answer);
    }
    group.m_owner = 443;
    // The provinces still stand as in the last case, which sent the group to 3, so this 0 comes
    // from the owner alone.
    EXPECT_EQ(group.FindRetreatProvince(false), 0) << "rebels never retreat";
}

TEST_F(AirUnitTest, RetreatOverSeaPrefersACarrierAndSkipsLakes) {
    CVQAirUnit& group = Group({12}, 6);
    group.m_base = 6;
    EXPECT_EQ(group.FindRetreatProvince(false), 0) << "seas of no sea area";
    // Only now do 5 and 7 belong to a sea area and become places to retreat to; with a tie at 45
    // the neighbour linked first is kept.
    for (int id : {5, 7}) Province(id).SetGroups(2, 0, 0, 0);
    EXPECT_EQ(group.FindRetreatProvince(false), 5) << "two seas of 45: the first";
    Carrier(7);
    // The carrier lifts province 7 from 45 to 50, enough to beat 5 although that one comes first.
    EXPECT_EQ(group.FindRetreatProvince(false), 7) << "a carrier of its own: 50";
    Province(7).SetTerrain(kTerrainInlandWater);
    Province(5).SetTerrain(kTerrainInlandWater);
    // The carrier still lies in 7, but inland water is ruled out before its bonus could matter.
    EXPECT_EQ(group.FindRetreatProvince(false), 0);
}

TEST_F(AirUnitTest, BattleMovesIntoUnheldEnemyOrOpenLand) {
    CVQAirUnit& group = Group({12}, 2);
    SetWar(kFirst, kThird);
    struct Case {
        const char* name;
        int owner, controller;
        bool allowed;
    };
    // Only kThird is at war with the group's owner, so kSecond is the neutral here.
    const Case cases[] = {
        {"nobody holds it", -1, -1, true},
        {"held by an enemy", kThird, kThird, true},
        {"held by a neutral", kSecond, kSecond, false},
        {"its own", kFirst, kFirst, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(3, c.owner, c.controller);
        EXPECT_EQ(group.CanMoveToInBattle(3), c.allowed);
    }
    EXPECT_FALSE(group.CanMoveToInBattle(0)) << "no province";
    group.m_owner = 443;
    EXPECT_FALSE(group.CanMoveToInBattle(1)) << "rebels";
}

TEST_F(AirUnitTest, StackFactorCountsTheArmiesBelowOrTakesTheCarriers) {
    CVQAirUnit& group = Group({12, 12}, 3);
    // Two armies of 2 and 3 divisions put 5 below the group. At 0.01 each that is 0.05 for a wing,
    // and the group's two wings make the total 0.1.
    for (int divisions : {2, 3}) {
        CVQUnit& army = AddUnit(kUnitLand, kFirst, 3);
        for (int i = 0; i < divisions; ++i) AddDivision(army, 0);
    }
    EXPECT_FLOAT_EQ(group.GetStackFactor(), 0.05f);
    EXPECT_FLOAT_EQ(group.GetTotalStackFactor(), 0.1f);
    EXPECT_FLOAT_EQ(group.GetStackFactorIn(1), 0.0f);
    EXPECT_FLOAT_EQ(Group({}, 3).GetStackFactor(), 0.0f) << "no wings";
    CVQNavalUnit& carrier = Carrier(7);
    carrier.m_path = {6};
    // Once aboard, the group is no longer in province 3, so the five divisions there stop counting
    // and the carrier's own factor of 0.01 applies.
    carrier.LoadAirUnit(group);
    EXPECT_FLOAT_EQ(group.GetStackFactor(), carrier.GetStackFactor());
    EXPECT_FLOAT_EQ(group.GetStackFactor(), 0.01f);
}

TEST_F(AirUnitTest, SeededSightingOfShipsPairByPair) {
    SetWar(kFirst, kSecond);
    CVQAirUnit& group = Group({16}, 6);
    group.m_divisions[0]->m_surfaceDetection = 3.5f;
    CVQUnit& fleet = AddUnit(kUnitNaval, kSecond, 6);
    AddDivision(fleet, 21).m_visibility = 2.0f;  // a = round(7) = 7, a chance of 7 / 2 = 3 in 1000
    // One pair draws one number: the shared generator and a copy run in step.
    VQSrand(31);
    // Seeded like the shared generator, this copy foretells each roll. If CanDetectUnit drew no
    // number or more than one per call, the two would drift apart and the ASSERT would stop at the
    // first difference.
    CRandomGenerator reference(31);
    int seen = 0;
    // At 3 in 1000, about 15 sightings are to be expected in 5000 draws, so finding none would be
    // suspicious.
    for (int draw = 0; draw < 5000; ++draw) {
        const bool expected = reference.Next() % 1000 < 3;
        ASSERT_EQ(group.CanDetectUnit(&fleet), expected) << "draw " << draw;
        seen += expected;
    }
    EXPECT_GT(seen, 0) << "the draws reach both sides of the threshold";
    fleet.m_retreating = true;
    EXPECT_TRUE(group.CanDetectUnit(&fleet)) << "a fleet on the move is seen without a roll";
}

// The slowest wing is first the second one (90 against 150) and then, after the change to 400, the
// first one, so neither position can be favoured. A group without wings gets 200.
TEST_F(AirUnitTest, SpeedIsTheSlowestWing) {
    CVQAirUnit& group = Group({12, 15});
    group.m_divisions[0]->m_maxSpeed = 150.0f;
    group.m_divisions[1]->m_maxSpeed = 90.0f;
    EXPECT_FLOAT_EQ(group.GetSpeedInProvince(2), 90.0f);
    EXPECT_FLOAT_EQ(Group({}).GetSpeedInProvince(2), 200.0f);
    group.m_divisions[1]->m_maxSpeed = 400.0f;
    EXPECT_FLOAT_EQ(group.GetSpeedInProvince(2), 150.0f);
}

TEST_F(AirUnitTest, CounterShowsTheWingOfBestPriority) {
    auto defs = std::make_unique<CUnitSpriteDefs>();
    // The swap puts an empty table in place of the global one and keeps the old one in defs until
    // the swap at the end returns it. The entries added have null sprites: the choice of picture
    // needs only their keys.
    std::swap(defs, g_unitSpriteDefs);
    for (int level = 1; level <= 5; ++level) (*g_unitSpriteDefs)[{14, kFirst, 4, 10, level}] = nullptr;
    for (int level = 1; level <= 3; ++level) (*g_unitSpriteDefs)[{17, kFirst, 4, 10, level}] = nullptr;
    (*g_unitSpriteDefs)[{15, SCounterPicture::kNeutralColour, 4, 10, 1}] = nullptr;
    struct SWing {
        int type, model;
    };
    struct Case {
        const char* name;
        std::vector<SWing> wings;
        SCounterPicture shown;
    };
    // The level wanted is the model plus one: model 3 shows level 4. Model 4 would want level 5,
    // but row 17 has only levels 1 to 3, so it drops to 3. In the last case the neutral colour has
    // no picture of row 12 either, and level 1 is the end of the search.
    const Case cases[] = {
        {"interceptor before multi-role", {{12, 5}, {13, 3}}, {kFirst, 14, 13, 4}},
        {"the higher model of equal priority, lowered to a picture there is", {{17, 1}, {17, 4}}, {kFirst, 17, 17, 3}},
        {"no picture of the colour: neutral colour", {{14, 0}}, {SCounterPicture::kNeutralColour, 15, 14, 1}},
        {"no picture of the row: the bomber row", {{18, 0}}, {SCounterPicture::kNeutralColour, 15, 18, 1}},
        {"no picture of the row: the fighter row", {{19, 2}}, {SCounterPicture::kNeutralColour, 12, 19, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQAirUnit& group = Group({});
        for (const SWing& wing : c.wings) AddDivision(group, wing.type).m_model = wing.model;
        group.UpdateCounterSprite();
        EXPECT_EQ(group.m_counterPicture.colour, c.shown.colour);
        EXPECT_EQ(group.m_counterPicture.row, c.shown.row);
        EXPECT_EQ(group.m_counterPicture.strip, c.shown.strip);
        EXPECT_EQ(group.m_counterPicture.level, c.shown.level);
    }
    std::swap(defs, g_unitSpriteDefs);
}

TEST_F(AirUnitTest, AirBasesKeepTheListOfTheirGroups) {
    Province(1).AddBuilding(kBuildingTypeAirBase, 1.0f);
    Province(3).AddBuilding(kBuildingTypeAirBase, 1.0f);
    // The written return type makes this a reference to the building's live list, so each call
    // sees the latest SetBase; a plain auto return would copy it. The cast throws if the building
    // is not an air base.
    const auto based = [&](int province) -> const CList<CVQID>& {
        return dynamic_cast<const CAirBase&>(Province(province).GetBuilding(kBuildingTypeAirBase)).basedUnits;
    };
    CVQAirUnit& group = Group({12});
    group.SetBase(1);
    EXPECT_TRUE(based(1).Contains(group.GetID()));
    group.SetBase(3);
    EXPECT_FALSE(based(1).Contains(group.GetID()));
    EXPECT_TRUE(based(3).Contains(group.GetID()));
    // Province 2 was given no air base. The group still takes it as its base and leaves the old
    // list, but there is no list to enter.
    group.SetBase(2);
    EXPECT_FALSE(based(3).Contains(group.GetID()));
    EXPECT_EQ(group.m_base, 2);
}

TEST_F(AirUnitTest, DestroyingAGroupDestroysItsParatroopers) {
    CVQAirUnit& group = Group({18});
    group.m_divisions[0]->m_transportCapability = 2.0f;
    CVQUnit& paras = AddUnit(kUnitLand, kFirst, 2);
    AddDivision(paras, 6);
    group.LoadUnit(paras);
    CVQNavalUnit& carrier = Carrier(6);
    CVQAirUnit& aboard = Group({12}, 6);
    carrier.LoadAirUnit(aboard);
    // The group owns its paratroopers: the fixture lets go of them.
    for (auto& unit : m_units)
        if (unit.get() == &paras) (void)unit.release();
    // Counted after the fixture has let go of the paratroopers, since release() destroys nothing
    // and they still count as live.
    const int before = CVQUnit::GetLiveCount();
    for (auto& unit : m_units)
        if (unit.get() == &group || unit.get() == &aboard) unit.reset();
    // The three are the group, the paratroopers it destroys with itself, and the group aboard the
    // carrier. The carrier lives on, so its list can be checked.
    EXPECT_EQ(CVQUnit::GetLiveCount(), before - 3);
    EXPECT_TRUE(carrier.m_carried.empty()) << "the carrier forgot the group it carried";
}

TEST_F(AirUnitTest, AirSupplyWaitsWhileTheAreaHoldsAWeeksNeed) {
    Country(kFirst).SetWarSummary(1);
    // Province 2 belongs to the land area whose need and stock are kept at province 3, so the
    // mission to 2 must look there.
    Province(2).landAreaMainProvince = 3;
    CProvince& main = Province(3);
    main.landAreaSupplyNeed = 10.0f;
    struct Case {
        float stock;
        bool flies;
    };
    // A need of 10 a day makes 70 for a week. A stock of 71 is more than that and the group waits;
    // exactly 70 is not more, so it flies.
    for (const Case& c : {Case{71.0f, false}, Case{70.0f, true}}) {
        CVQAirUnit& group = Group({18}, 1);
        group.m_base = 1;
        group.GetMission().Assign(20, 2, 0, 0.25f, true, true, CGameDate(), CGameDate());
        main.supplyStock = c.stock;
        group.GetMission().RunAirMission(group);
        EXPECT_EQ(group.GetMission().m_task, c.flies ? 1 : 0) << "stock " << c.stock;
    }
}

TEST_F(AirUnitTest, AirSuperiorityHeadsWhereRadarSeesEnemiesComing) {
    SetWar(kFirst, kSecond);
    Country(kFirst).SetWarSummary(1);
    // An enemy group at 5 flies into 4; the first country's radar at 3 sees it coming.
    Hold(4, kFirst, kFirst);
    CVQAirUnit& enemy = Group({12}, 5, kSecond);
    // The path is what marks the enemy as coming: it still stands in 5, but its next step is 4.
    enemy.m_path = {4};
    Province(3).AddBuilding(kBuildingTypeRadar, 10.0f);
    // Several seeds show that the choice of target does not hang on a lucky roll.
    for (uint32_t seed : {1u, 2u, 3u}) {
        VQSrand(seed);
        CVQAirUnit& group = Group({12}, 1);
        group.m_base = 1;
        // A long range keeps province 4 within reach of the base at 1, so distance plays no part
        // in the outcome.
        group.m_divisions[0]->m_range = 1000.0f;
        // The mission is assigned to province 2, so a task target of 4 can only come from the
        // enemy seen on its way there.
        group.GetMission().Assign(kMissionAirSuperiority, 2, 1, 0.25f, true, true, CGameDate(), CGameDate());
        group.GetMission().RunAirMission(group);
        EXPECT_EQ(group.GetMission().m_taskTarget, 4) << "0.6 x 10 for the one group coming, seed " << seed;
    }
}

}  // namespace

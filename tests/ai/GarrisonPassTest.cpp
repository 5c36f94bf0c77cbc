// The garrison minister's pass and province rating on the strip world: the first country's area
// (columns 1-3 of both rows, capital 1) faces the second's across 3|4 and 9|10.
#include "FrontWorld.h"

#include "ai/AIMinisters.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/ListWalks.h"
#include "country/CountryKinds.h"
#include "world/AreaGraph.h"
#include "world/Areas.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace {

using namespace front_world;

constexpr int kMissionAntiPartisanDuty = 7;
constexpr int kAridClimate = 8;

class CGarrisonPassTest : public CFrontWorldTest {
protected:
    void SetUp() override {
        CFrontWorldTest::SetUp();
        AI(kFirst).landAreas.AddTail(&m_areas[0]);
        AI(kSecond).landAreas.AddTail(&m_areas[1]);
        for (auto& area : m_areas) area.ComputeNeighbours();
        m_rebels.SetID(CVQID(kIdTypeCountry, kRebelCountry));
        m_king = &StartKing(kFirst);
        m_garrison = m_king->GetGarrisonMinister();
        ASSERT_NE(m_garrison, nullptr);
    }

    void TearDown() override {
        g_countries[kRebelCountry] = nullptr;
        AI(kFirst).landAreas.RemoveAll();
        AI(kSecond).landAreas.RemoveAll();
        for (auto& area : m_areas) area.GetNeighbors().FreeAll();
        CFrontWorldTest::TearDown();
    }

    // The rebel country, at war with everyone, takes part in the game or not.
    void SetRebels(bool inGame) { g_countries[kRebelCountry] = inGame ? &m_rebels : nullptr; }

    CVQGarrisonPrefs& Prefs() { return AI(kFirst).ai->garrison; }

    CVQRebels m_rebels;
    CAIKing* m_king = nullptr;
    CAIGarrisonMinister* m_garrison = nullptr;
};

// The capital's area needs lrintf(provinces x home_multiplier) divisions, at peace no more than
// the peace cap. The rebels, at war with every country, make no war of the country's own.
TEST_F(CGarrisonPassTest, AtPeaceTheCapitalsAreaNeedsNoMoreThanItsPeaceCap) {
    struct Case {
        const char* name;
        bool war;
        bool rebels;
        int need;
    };
    const Case cases[] = {
        {"at war", true, false, 12},
        {"at war, rebels in the game", true, true, 12},
        {"at peace", false, false, 3},
        {"at peace, rebels in the game", false, true, 3},
    };
    Prefs().home_multiplier = 2.0f;  // six provinces of the country's own: 12
    Prefs().home_peace_cap = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWar(kFirst, kSecond, c.war);
        SetRebels(c.rebels);
        m_areas[0].garrisonNeed = -1;
        m_garrison->DistributeGarrisons();
        EXPECT_EQ(m_areas[0].garrisonNeed, c.need);
    }
}

// When no province of an area rates above 0, its first province with roads is listed at 10.0
// and the area's army is sent there.
TEST_F(CGarrisonPassTest, AnAreaWithNoRatedProvinceListsItsFirstProvinceWithRoadsAtTen) {
    struct Case {
        const char* name;
        std::vector<int> roadless;  // provinces whose infrastructure is taken away
        int listed;
    };
    const Case cases[] = {
        {"the first province", {}, 1},
        {"the first two have no roads", {1, 2}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWar(kFirst, kSecond, false);
        for (int id : {1, 2, 3, 7, 8, 9}) {
            const bool roadless = std::find(c.roadless.begin(), c.roadless.end(), id) != c.roadless.end();
            (*m_map)[id].AddBuilding(kBuildingTypeInfrastructure, roadless ? 0.0f : 1.0f);
            (*m_map)[id].garrisonValue = -1.0f;
        }
        Prefs().ignore = {1, 2, 3, 7, 8, 9};  // every province rates 0
        CVQUnit& army = AddRatedArmy(kFirst, 8, 1);
        ASSERT_TRUE(m_garrison->ReceiveArmy(&army));
        m_moves->orders.clear();

        m_garrison->DistributeGarrisons();

        for (int id : {1, 2, 3, 7, 8, 9})
            EXPECT_FLOAT_EQ((*m_map)[id].garrisonValue, id == c.listed ? 10.0f : 0.0f) << "province " << id;
        EXPECT_EQ(m_moves->LastOrderFor(army), c.listed);
        m_king->ReceiveArmy(&army);
        army.SetLocation(0);
    }
}

// A country under another's military control leaves its garrisons alone, whoever holds the
// control, and still asks for its next pass.
TEST_F(CGarrisonPassTest, UnderAnotherCountrysControlThePassDoesNothingButComesAgain) {
    struct Case {
        const char* name;
        int controller;  // 0: the country commands itself
        bool works;
    };
    const Case cases[] = {
        {"its own", 0, true},
        {"a computer country", kSecond, false},
        {"a human country", kHuman, false},
    };
    SetWar(kFirst, kSecond, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(AI(kFirst).control), std::end(AI(kFirst).control), false);
        if (c.controller != 0) AI(kFirst).control[c.controller] = true;
        CVQUnit& army = AddRatedArmy(kFirst, 2, 1);
        ASSERT_TRUE(m_garrison->ReceiveArmy(&army));
        m_areas[0].garrisonNeed = -1;
        g_scheduler.RemoveAll();

        m_garrison->NotifyTick(0);

        const bool onDuty = army.m_mission && army.m_mission->m_type == kMissionAntiPartisanDuty;
        EXPECT_EQ(onDuty, c.works);
        EXPECT_EQ(m_areas[0].garrisonNeed != -1, c.works);
        EXPECT_FALSE(Queued(_CVQEVT_AI_TICK_, m_garrison->GetID()).empty()) << "the next pass is asked for";
        m_king->ReceiveArmy(&army);
        army.SetLocation(0);
    }
    std::fill(std::begin(AI(kFirst).control), std::end(AI(kFirst).control), false);
}

// The pass orders its armies weakest first however many it holds: far more than any fixed
// array would take.
TEST_F(CGarrisonPassTest, TwentyThousandArmiesAreAllKeptWeakestFirst) {
    constexpr int kArmies = 20000;
    SetWar(kFirst, kSecond, false);
    std::set<CVQUnit*> given;
    for (int i = 0; i < kArmies; ++i) {
        // Standing in the second country's land: no area of the first to place them in.
        CVQUnit& army = AddRatedArmy(kFirst, 5, 1 + (i * 7) % 3);
        army.m_path.push_back(4);  // on the move: no anti-partisan duty to hand out
        // Held as the minister takes a unit, without its search of the list for each one.
        army.m_agent = m_garrison;
        m_garrison->GetArmyList()->AddHead(&army);
        given.insert(&army);
    }

    m_garrison->NotifyTick(0);

    std::vector<CVQUnit*> listed;
    ForEachLiveEntry(*m_garrison->GetArmyList(), [&](CVQUnit* army) { listed.push_back(army); });
    EXPECT_EQ(std::set<CVQUnit*>(listed.begin(), listed.end()), given);
    EXPECT_EQ(listed.size(), given.size()) << "each army once";
    for (size_t i = 1; i < listed.size(); ++i)
        ASSERT_LE(static_cast<int>(m_garrison->GetGarrisonStrength(listed[i - 1])),
                  static_cast<int>(m_garrison->GetGarrisonStrength(listed[i])))
            << "place " << i;
    EXPECT_LT(m_garrison->GetGarrisonStrength(listed.front()), m_garrison->GetGarrisonStrength(listed.back()));
    // The lists let go at once, so that each unit does not search them as it goes.
    m_garrison->GetArmyList()->RemoveAll();
    AI(kFirst).GetUnitList().RemoveAll();
    (*m_map)[5].GetUnitList().RemoveAll();
}

// A front area away from both capitals lacks at least twice the provinces of the land mass it
// lies on, less the divisions it holds: here the whole strip of twelve, not the area's own six.
TEST_F(CGarrisonPassTest, AFrontAreaAwayFromTheCapitalsLacksTwiceTheProvincesOfItsLandMass) {
    AI(kFirst).capital = AI(kFirst).capitalFallback = 0;
    AI(kSecond).capital = AI(kSecond).capitalFallback = 0;
    AI(kFirst).nationalprovinces = {1};
    g_landmassOfProvince.assign(kStripProvinces + 1, 0);
    g_landmassProvinces.assign(kStripProvinces + 1, {});
    for (int id = 1; id <= 12; ++id) {
        g_landmassOfProvince[static_cast<size_t>(id)] = 1;
        g_landmassProvinces[1].push_back(&(*m_map)[id]);
    }
    CVQUnit& army = AddRatedArmy(kFirst, 2, 2);
    ASSERT_TRUE(m_garrison->ReceiveArmy(&army));

    m_garrison->DistributeGarrisons();

    EXPECT_EQ(m_areas[0].garrisonLack, 2 * 12 - 2);
    g_landmassOfProvince.clear();
    g_landmassProvinces.clear();
}

// At war a front province in the capital's area is worth nothing to the garrison, but a
// province beside a front still takes its reserves.
TEST_F(CGarrisonPassTest, AFrontProvinceInTheCapitalsAreaIsRatedOnlyForBeingBesideAFront) {
    struct Case {
        const char* name;
        std::vector<int> front;
        int province;
        float value;
        bool besideFront;
    };
    const Case cases[] = {
        {"on the front alone", {3}, 3, 0.0f, false},
        {"on the front, beside another front province", {3, 9}, 3, 20.0f, true},
        {"not on the front, beside it", {9}, 3, 90.0f, true},
        {"no front", {}, 3, 70.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs().reserves = 20;
        Prefs().province_priorities = {{3, 70}};
        if (!c.front.empty()) {
            CFront& front = MakeFront({});
            for (int id : c.front) front.AddProvince(id);
        }
        m_garrison->BuildNeighborInfo();
        EXPECT_FLOAT_EQ(m_garrison->RateGarrisonProvince(&(*m_map)[c.province]), c.value);
        EXPECT_EQ(((*m_map)[c.province].garrisonFlags & kGarrisonNextToFront) != 0, c.besideFront);
        // A fresh world for the next case.
        TearDown();
        SetUp();
    }
}

// At peace an arid province's worth is divided by 1 + 1.0; at war it is not. The rebels, at war
// with every country, make no war of the country's own.
TEST_F(CGarrisonPassTest, AtPeaceTheClimateDividesAProvincesWorth) {
    struct Case {
        const char* name;
        bool war;
        bool rebels;
        float value;
    };
    const Case cases[] = {
        {"at war", true, false, 100.0f},
        {"at peace", false, false, 50.0f},
        {"at peace, rebels in the game", false, true, 50.0f},
    };
    Prefs().province_priorities = {{2, 100}};
    (*m_map)[2].climate = kAridClimate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWar(kFirst, kSecond, c.war);
        SetRebels(c.rebels);
        m_garrison->BuildNeighborInfo();
        EXPECT_FLOAT_EQ(m_garrison->RateGarrisonProvince(&(*m_map)[2]), c.value);
    }
}

// Weights of the preference file may be of any size: a huge one makes what it weighs count
// the most, never wraps round to count the least.
TEST_F(CGarrisonPassTest, HugeWeightsOfThePreferenceFileCountTheMost) {
    SetWar(kFirst, kSecond, true);
    Prefs().home_multiplier = 1.0e30f;
    m_garrison->DistributeGarrisons();
    EXPECT_GT(m_areas[0].garrisonNeed, 1000) << "six provinces at a huge multiplier";
    Prefs().home_multiplier = 0.5f;

    // A huge worth of the province's points: the one division goes there, not to the capital.
    SetWar(kFirst, kSecond, false);
    Prefs().key_point_prio_mult = 1.0e30f;
    (*m_map)[2].points = 5;
    CVQUnit& army = AddRatedArmy(kFirst, 8, 1);
    ASSERT_TRUE(m_garrison->ReceiveArmy(&army));
    m_moves->orders.clear();
    m_garrison->DistributeGarrisons();
    EXPECT_EQ(m_moves->LastOrderFor(army), 2);
    m_king->ReceiveArmy(&army);
    army.SetLocation(0);
    Prefs().key_point_prio_mult = 0.0f;
    (*m_map)[2].points = 0;

    // A huge priority of the neighbour: the provinces on its border are worth the most.
    Prefs().country_priorities = {{kSecond, std::numeric_limits<int>::max()}};
    AI(kFirst).ownedprovinces = {1, 2, 3, 7, 8, 9};
    m_garrison->BuildNeighborInfo();
    EXPECT_GT(m_garrison->RateGarrisonProvince(&(*m_map)[3]), 1.0e5f);
}

// Surplus sent to an area that lacks divisions lowers the lack stored in that area and the
// surplus stored in the area it left, which the king's requests read until the next pass. The
// second country's land is the first's here, at peace: six divisions in the capital's area that
// needs two, none in the other area, which needs two.
TEST_F(CGarrisonPassTest, SurplusSentAwayLowersTheStoredLacks) {
    SetWar(kFirst, kSecond, false);
    AI(kSecond).landAreas.RemoveAll();
    AI(kFirst).landAreas.AddTail(&m_areas[1]);
    for (int id : {4, 5, 6, 10, 11, 12}) m_map->SetOwner(id, kFirst), m_map->SetController(id, kFirst);
    Prefs().home_multiplier = 0.3333f;
    Prefs().overseas_multiplier = 0.3333f;
    CVQUnit& army = AddRatedArmy(kFirst, kFirstCapital, 6);
    ASSERT_TRUE(m_garrison->ReceiveArmy(&army));

    m_garrison->DistributeGarrisons();

    EXPECT_EQ(m_areas[0].garrisonNeed, 2);
    EXPECT_EQ(m_areas[1].garrisonNeed, 2);
    EXPECT_EQ(m_areas[1].garrisonLack, 0) << "two divisions were sent";
    EXPECT_EQ(m_areas[0].garrisonLack, -2) << "four beyond the need, two of them sent";
    AI(kFirst).landAreas.Remove(&m_areas[1]);
}

}  // namespace

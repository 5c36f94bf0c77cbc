/*
 * Checks the state a province keeps: terrain classes, neighbour records, ports, buildings and
 * convoy raid dates, along with what survives a clear or a reset. The plain tests build a bare
 * province or a small CProvinceFixture map, while the ones on ProvinceWorldTest also put a global
 * record, a running clock and a few countries in place. Map-based tests fill rows, owners and
 * ports through the fixture, then call the province and read its fields back. Global tables are
 * shared between tests, so the world fixture empties its country entries again when a test ends.
 */
#include "world/Province.h"

#include "ProvinceFixture.h"
#include "combat/Combat.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/Building.h"
#include "world/Construction.h"
#include "world/MapSize.h"
#include "world/Port.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Fixes the defaults that other tests build on. A combat list exists only after MakeCombatList, so
// its getter answers null here, whereas the unit list is there from the start and merely empty.
TEST(ProvinceTest, AFreshProvinceHasNoRowYet) {
    CProvince province;
    EXPECT_EQ(province.terrain, kTerrainNone);
    EXPECT_TRUE(province.IsLand()) << "a province without a row is not water";
    EXPECT_FLOAT_EQ(province.effectivity, -1.0f);
    EXPECT_EQ(province.mapColour, 31);
    EXPECT_EQ(province.seaIndex, -1);
    EXPECT_EQ(province.GetCombatList(), nullptr);
    EXPECT_FALSE(province.HasPort());
    EXPECT_TRUE(province.GetUnitList().IsEmpty());
    EXPECT_EQ(province.GetOwner(), nullptr);
    EXPECT_EQ(province.GetOwnerId(), kNoCountry);
    EXPECT_EQ(province.GetNeighbourCount(), 0);
    for (int type = 1; type < kProvinceBuildingSlots; ++type) {
        // An unused slot points at one shared empty building rather than null. Code that frees or
        // changes a building therefore has to compare against that address first, or it would
        // touch the object that empty slots have in common.
        EXPECT_EQ(province.buildings[type], &GetEmptyBuilding()) << type;
        EXPECT_EQ(province.GetBuilding(type).type, 0);
        EXPECT_EQ(province.GetBuilding(type).size, 0.0f);
    }
    // Slot 0 lies outside the loop above, yet asking for it still answers a building of type 0
    // instead of failing.
    EXPECT_EQ(province.GetBuilding(0).type, 0);
    EXPECT_EQ(province.GetBuilding(37).type, 0);
    EXPECT_EQ(province.GetRaidDateByRaider(5).GetTotalHours(), 0);
}

// Land is the opposite of water, and water covers both sea and inland water. A lake is thus
// neither sea nor land, and code that treats "not sea" as land would get it wrong.
TEST(ProvinceTest, TerrainSaysSeaLandOrWater) {
    struct Case {
        int terrain;
        bool sea, land, water;
    };
    const Case cases[] = {
        {kTerrainClear, false, true, false}, {kTerrainUrban, false, true, false},
        {kTerrainSea, true, false, true},    {kTerrainInlandWater, false, false, true},
        {kTerrainNone, false, true, false},
    };
    for (const Case& c : cases) {
        CProvince province;
        province.SetTerrain(c.terrain);
        EXPECT_EQ(province.IsSea(), c.sea) << c.terrain;
        EXPECT_EQ(province.IsLand(), c.land) << c.terrain;
        EXPECT_EQ(province.IsWater(), c.water) << c.terrain;
    }
}

TEST(ProvinceTest, MapColourAndColourSlotKeepTheirRanges) {
    CProvince province;
    // Values are held to 0 through 62: -5 is stored as 0 and 70 as 62. The return value is still
    // the unclamped argument, so a caller that needs the stored colour has to read the field.
    const int colours[][2] = {{-5, 0}, {70, 62}, {31, 31}, {0, 0}, {62, 62}};
    for (const auto& c : colours) {
        EXPECT_EQ(province.SetMapColour(c[0]), c[0]) << "answers the value given";
        EXPECT_EQ(province.mapColour, c[1]) << c[0];
    }
    struct Slot {
        int slot;
        uint8_t visible;
        int stored;
    };
    // Visible provinces use slots below 32 and hidden ones slots from 32 up. Slot 37 becomes 37 -
    // 32 = 5 when visible and stays 37 when hidden; slot 3 becomes 3 + 32 = 35 when hidden and
    // stays 3 when visible.
    const Slot slots[] = {{37, 1, 5}, {37, 0, 37}, {3, 1, 3}, {3, 0, 35}, {56, 1, 24}};
    for (const Slot& s : slots) {
        province.visible = s.visible;
        province.SetColourSlot(s.slot);
        EXPECT_EQ(province.colourSlot, s.stored) << s.slot << " visible " << int(s.visible);
    }
}

TEST(ProvinceTest, ProvincesOutsideTheArrayAreNone) {
    CProvinceFixture map(3);
    // With three provinces the valid ids are 0 to 2, so 3 is the first one refused. Slot 4 does
    // exist in the fixture's storage, but GetProvince goes by the province count and still answers
    // null.
    for (int id : {-1, 3, 4, 6, 1 << 30}) EXPECT_EQ(GetProvince(id), nullptr) << id;
    EXPECT_EQ(GetProvince(2), &map[2]);
    EXPECT_EQ(GetProvinceCount(), 3);
    EXPECT_EQ(map[2].GetID(), CVQID(kIdTypeProvince, 2));
    EXPECT_EQ(map[4].GetIndex(), 4) << "the border slots exist behind the provinces";
    EXPECT_TRUE(map[0].IsSea());
}

// Each case gives province 1 a single neighbour, province 2, and reads the flags from province 1.
// Coastal needs land beside sea whose area is not kAreaInlandWater; alwaysPassable is set for sea
// beside land; the crossing flag follows the record's kind, set for a river or a strait but not
// for a canal.
TEST(ProvinceTest, NeighbourRecordsSetShoreAndCrossingFlags) {
    struct Case {
        const char* name;
        int terrain, neighbourTerrain, neighbourArea, kind;
        uint8_t coastal, alwaysPassable, crossing;
    };
    const Case cases[] = {
        {"land beside sea of an area", kTerrainClear, kTerrainSea, 7, kAdjacencyPlain, 1, 0, 0},
        {"land beside the lake area's sea", kTerrainClear, kTerrainSea, kAreaInlandWater, kAdjacencyPlain, 0,
         0, 0},
        {"land beside a lake", kTerrainClear, kTerrainInlandWater, 7, kAdjacencyPlain, 0, 0, 0},
        {"sea beside land", kTerrainSea, kTerrainHills, 2, kAdjacencyPlain, 0, 1, 0},
        {"sea beside a lake", kTerrainSea, kTerrainInlandWater, 2, kAdjacencyPlain, 0, 0, 0},
        {"across a river", kTerrainClear, kTerrainClear, 2, kAdjacencyRiver, 0, 0, 1},
        {"across a strait", kTerrainClear, kTerrainClear, 2, kAdjacencySeaCrossing, 0, 0, 1},
        {"through a canal", kTerrainClear, kTerrainClear, 2, kAdjacencyCanal, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProvinceFixture map(3);
        // Both rows are filled before the record is set, because the expected flags depend on the
        // terrain of both provinces and on the neighbour's area.
        map.SetRow(1, {c.terrain, 2, CPoint()});
        map.SetRow(2, {c.neighbourTerrain, c.neighbourArea, CPoint()});
        map[1].MakeNeighbourRecords(1);
        map[1].SetNeighbourRecord(0, {2, c.kind, 4});
        EXPECT_EQ(map[1].GetNeighbourId(0), 2);
        EXPECT_EQ(map[1].GetNeighbour(0).extra, 4);
        EXPECT_EQ(map[1].coastal, c.coastal);
        EXPECT_EQ(map[1].alwaysPassable, c.alwaysPassable);
        EXPECT_EQ(map[1].crossingFlag, c.crossing);
    }
}

TEST(ProvinceTest, AddedNeighboursGoBeforeTheTrailingRecords) {
    CProvinceFixture map(6);
    CProvince& p = map[1];
    // Three records, of which the first two are leading and the last is trailing.
    // GetNeighbourCount answers the leading ones only, while neighbourRecordCount covers them all.
    p.MakeNeighbourRecords(3, 2);
    p.SetNeighbourRecord(0, {2, kAdjacencyPlain, 0});
    p.SetNeighbourRecord(1, {3, kAdjacencyRiver, 1});
    p.SetNeighbourRecord(2, {4, kAdjacencyPlain, 2});  // the trailing lake
    p.SetNeighbourRecord(3, {9, kAdjacencyPlain, 0});  // past the records: ignored
    // The new record takes index 2, the end of the leading part, and the trailing record for
    // province 4 moves from index 2 to 3 with its extra value. An index into the trailing part
    // held across this call would then name a different record.
    p.AddNeighbour({5, kAdjacencyCanal, 3});
    ASSERT_EQ(p.neighbourRecordCount, 4);
    EXPECT_EQ(p.GetNeighbourCount(), 3);
    EXPECT_EQ(p.addedNeighbourCount, 1);
    const int ids[] = {2, 3, 5, 4};
    const int extras[] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.GetNeighbour(i).id, ids[i]) << i;
        EXPECT_EQ(p.GetNeighbour(i).extra, extras[i]) << i;
    }
    int index = -1;
    EXPECT_TRUE(p.FindNeighbour(5, &index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(p.FindNeighbour(4)) << "only leading records are searched";

    // A fresh record list is all plain and all leading.
    p.MakeNeighbourRecords(2);
    EXPECT_EQ(p.GetNeighbourCount(), 2);
    EXPECT_EQ(p.GetNeighbour(1).id, 0);
    EXPECT_EQ(p.GetNeighbour(1).kind, kAdjacencyPlain);
}

// East-west distance wraps round the map edge. Columns 100 and kMapWidth - 200 are 100 + 200 = 300
// apart across the edge, which gives 300 / 100 * 0.66 = 1.98; the rows 500 and 1500 give 1000 /
// 100 * 0.66 = 6.6.
TEST(ProvinceTest, DistanceIsTakenTheShortWayRound) {
    CProvinceFixture map(4);
    map.SetRow(1, {kTerrainClear, 2, CPoint(100, 500)});
    map.SetRow(2, {kTerrainClear, 2, CPoint(kMapWidth - 200, 500)});
    map.SetRow(3, {kTerrainClear, 2, CPoint(100, 1500)});
    EXPECT_FLOAT_EQ(ProvinceDistance(1, 2), 3.0f * 0.66f);
    EXPECT_FLOAT_EQ(ProvinceDistance(2, 1), 3.0f * 0.66f);
    EXPECT_FLOAT_EQ(ProvinceDistance(1, 3), 10.0f * 0.66f);
    EXPECT_EQ(ProvinceDistance(3, 3), 0.0f);
    // Province 7 is beyond the four on this map, and the answer is 0, the same as for a province
    // and itself. A caller can't tell the two apart by the distance alone.
    EXPECT_EQ(ProvinceDistance(1, 7), 0.0f);
}

// Gives a test a small world with countries 5 to 8 and the rebels. The global tables hold raw
// pointers to objects owned here, so they are valid only between SetUp and TearDown.
class ProvinceWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_global = &m_global;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // The date is set through g_gameClock, so the clock has to be started first. Arguments run
        // hour, day, month, year.
        g_gameClock->SetDate(CGameDate(0, 10, 3, 1940));
        for (int id : {5, 6, 7, 8, kRebelCountry}) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(id)));
            g_countries[id] = m_countries.back().get();
        }
    }
    void TearDown() override {
        for (int id : {5, 6, 7, 8, kRebelCountry}) {
            // The table entries are emptied before the countries are freed, so no later test finds
            // a dangling pointer.
            g_countries[id] = nullptr;
        }
        m_countries.clear();
        CGameClock::Stop();
        g_global = nullptr;
    }

    CVQGlobal m_global;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    // As a member, the map is built before SetUp and destroyed after TearDown. Its provinces
    // therefore outlive the countries and the clock, and their destruction must not rely on
    // either.
    CProvinceFixture m_map{4};
};

TEST_F(ProvinceWorldTest, ConvoyRaidsAreRememberedByEnemiesAndAllies) {
    // 7 is at war with 5; 6 is allied with 5; 8 is neither; 9 does not exist.
    g_countries[7]->GetRelation(5).war = 1;
    g_countries[6]->GetRelation(5).allied = 1;
    const CGameDate date(4, 2, 1, 1940);
    const int32_t hours = date.GetTotalHours();

    CProvince& p = m_map[2];
    p.RecordConvoyRaid(5, date);
    EXPECT_EQ(p.GetRaidDateByRaider(5).GetTotalHours(), hours);
    struct Expect {
        int country;
        int32_t convoy, friendly;
    };
    const Expect byCountry[] = {
        {5, 0, 0}, {6, 0, hours}, {7, hours, 0}, {8, 0, 0}, {kRebelCountry, hours, 0}};
    for (const Expect& e : byCountry) {
        EXPECT_EQ(p.GetConvoyRaidDate(e.country).GetTotalHours(), e.convoy) << e.country;
        EXPECT_EQ(p.GetFriendlyRaidDate(e.country).GetTotalHours(), e.friendly) << e.country;
    }
    EXPECT_EQ(p.GetRaidDateByRaider(6).GetTotalHours(), 0);

    // A suspended war is no war.
    g_countries[7]->GetRelation(5).warCancel = 1;
    CProvince& q = m_map[3];
    q.RecordConvoyRaid(5, date);
    EXPECT_EQ(q.GetConvoyRaidDate(7).GetTotalHours(), 0);

    // The rebels raid everyone's convoys.
    CProvince& r = m_map[1];
    r.RecordConvoyRaid(kRebelCountry, date);
    for (int id : {5, 6, 7, 8}) EXPECT_EQ(r.GetConvoyRaidDate(id).GetTotalHours(), hours) << id;
    EXPECT_EQ(r.GetConvoyRaidDate(kRebelCountry).GetTotalHours(), 0) << "not its own";
    EXPECT_EQ(r.GetConvoyRaidDate(9).GetTotalHours(), 0) << "no such country";

    // Raiders outside the country table change nothing.
    r.RecordConvoyRaid(444, date);
    r.RecordConvoyRaid(-1, date);
    // Index 443 still holds the rebels' raid from above, so the two refused ids have not
    // overwritten it.
    EXPECT_EQ(r.GetRaidDateByRaider(443).GetTotalHours(), hours);
}

TEST_F(ProvinceWorldTest, ARaidIsRecentForTheMemoryInDays) {
    // This entry is the length of the memory in days, which the limits below are measured against.
    m_global.miscEconomy[76] = 30.0f;
    g_countries[7]->GetRelation(5).war = 1;
    CProvince& p = m_map[2];
    EXPECT_FALSE(p.IsConvoyRaidRecent(7)) << "never raided: the date is long past";
    CGameDate raid = GetCurrentDate();
    raid.AddHours(-10 * 24);
    p.RecordConvoyRaid(5, raid);
    EXPECT_TRUE(p.IsConvoyRaidRecent(7));
    EXPECT_FALSE(p.IsConvoyRaidRecent(8));
    EXPECT_FALSE(p.IsConvoyRaidRecent(444));
    // The shift adds to the earlier one: 10 + 20 = 30 days back. The limit is strict, so exactly
    // 30 no longer counts. Recording this older date also replaces the newer one, as a raid date
    // is simply overwritten.
    raid.AddHours(-20 * 24);
    p.RecordConvoyRaid(5, raid);
    EXPECT_FALSE(p.IsConvoyRaidRecent(7)) << "30 days ago is not within 30 days";
}

TEST_F(ProvinceWorldTest, ClearingTheGameStateFreesWhatTheProvinceOwns) {
    CProvince& p = m_map[2];
    m_map.SetOwner(2, 5);
    m_map.SetController(2, 7);
    m_map.SetController(2, 6);
    p.AddBuilding(kBuildingTypeIndustry, 4.0f);
    p.AddBuilding(kBuildingTypeNavalBase, 2.0f);
    p.hasNavalBase = 1;
    p.prioritized = 1;
    p.effectivity = 0.5f;
    m_map.SetPort(2, 3);
    // The fleet here and the army below live on the stack, so clearing may only drop them from
    // their lists. The combat and the construction are created with new and handed over to the
    // province's lists.
    CVQNavalUnit fleet(5);
    p.port->AddFleet(&fleet);
    EXPECT_EQ(p.port->GetFrame(), CVQPort::kFrameOccupied);
    p.MakeCombatList().AddTail(new CVQCombat(kBattleLand, CVQID(4712, 70), 2));
    p.constructions.AddTail(new CVQConstruction);
    CVQLandUnit army(5);
    p.GetUnitList().AddTail(&army);
    p.RecordConvoyRaid(7, GetCurrentDate());
    // Makes sure the date was set at all, since otherwise the check for zero after the clear would
    // prove nothing.
    ASSERT_NE(p.controlDate.GetTotalHours(), 0);

    EXPECT_EQ(p.ClearDynamicState(), 0);
    EXPECT_EQ(p.GetCombatList(), nullptr);
    EXPECT_TRUE(p.constructions.IsEmpty());
    EXPECT_TRUE(p.GetUnitList().IsEmpty());
    EXPECT_FALSE(p.HasPort());
    EXPECT_FLOAT_EQ(p.effectivity, -1.0f);
    EXPECT_EQ(p.prioritized, 0);
    // The flag is cleared although the naval base itself stays in its slot, so the two disagree
    // until the flag is set again.
    EXPECT_EQ(p.hasNavalBase, 0);
    EXPECT_EQ(p.controlDate.GetTotalHours(), 0);
    EXPECT_EQ(p.GetRaidDateByRaider(7).GetTotalHours(), 0);
    EXPECT_EQ(p.GetConvoyRaidDate(5).GetTotalHours(), 0);
    // What the scenario overwrites stays until then.
    EXPECT_EQ(p.GetOwnerId(), 5);
    EXPECT_EQ(p.GetControllerId(), 6);
    EXPECT_EQ(p.GetBuilding(kBuildingTypeIndustry).size, 4.0f);
    EXPECT_TRUE(p.GetBuilding(kBuildingTypeNavalBase).IsNavalBase());
    EXPECT_EQ(p.portSeaZone, 3);
}

// Reset goes further than ClearDynamicState: buildings and owner go as well. The revolt claimants
// stay, in their order.
TEST_F(ProvinceWorldTest, ResetFreesBuildingsAndLeftoversButKeepsTheClaimants) {
    CProvince& p = m_map[2];
    m_map.SetOwner(2, 5);
    p.AddBuilding(kBuildingTypeIndustry, 4.0f);
    p.AddBuilding(kBuildingTypeAirBase, 1.0f);
    p.AddBuilding(kBuildingTypeIndustry, 6.0f);  // replaces the first
    EXPECT_EQ(p.GetBuilding(kBuildingTypeIndustry).size, 6.0f);
    EXPECT_EQ(p.GetBuilding(kBuildingTypeIndustry).location, 2);
    EXPECT_TRUE(p.GetBuilding(kBuildingTypeAirBase).IsAirBase());
    m_map.SetPort(2, 3);
    p.MakeCombatList().AddTail(new CVQCombat(kBattleLand, CVQID(4712, 71), 2));
    p.revoltClaimants = {57, 56};
    p.countryMarks.AddTail(9);
    p.supplyStock = 40.0f;
    p.mapColour = 3;
    p.nationalismDate = CGameDate(5, 6, 7, 1941);

    p.Reset();
    for (int type = 1; type < kProvinceBuildingSlots; ++type)
        EXPECT_EQ(p.buildings[type], &GetEmptyBuilding());
    EXPECT_EQ(p.GetCombatList(), nullptr);
    EXPECT_FALSE(p.HasPort());
    EXPECT_EQ(p.GetOwner(), nullptr);
    EXPECT_EQ(p.supplyStock, 0.0f);
    EXPECT_EQ(p.mapColour, 31);
    EXPECT_TRUE(p.countryMarks.IsEmpty());
    EXPECT_EQ(p.revoltClaimants, (std::vector<int>{57, 56}));
    // Only the year is zeroed; hour 5, day 6 and month 7 remain. The total is therefore 5 + 24 * 6
    // + 720 * 7 = 5189 hours, not 0, so a zero total can't be used to test for a reset date.
    EXPECT_EQ(p.nationalismDate.GetYear(), 0);
    EXPECT_EQ(p.nationalismDate.GetMonth(), 7);
    EXPECT_EQ(p.nationalismDate.GetTotalHours(), 5 + 24 * 6 + 720 * 7);
}

TEST(ProvinceTest, RowSettersSetEachValueWithItsMaximumAndBase) {
    CProvince p;
    p.SetManpower(3.5f);
    EXPECT_EQ(p.manpower, 3.5f);
    EXPECT_EQ(p.maxManpower, 3.5f);
    EXPECT_EQ(p.baseManpower, 3.5f);
    p.SetResourceOutput(0, 7.9f);
    p.SetResourceOutput(1, 2.5f);
    p.SetResourceOutput(2, 1.25f);
    p.SetResourceOutput(3, 0.75f);
    EXPECT_EQ(p.oil, 7.9f);
    EXPECT_EQ(p.maxOil, 7.9f);
    // The base value is a whole number with the fraction cut off, not rounded: 7.9 gives 7 and
    // 0.75 gives 0. The current and maximum values keep the fraction.
    EXPECT_EQ(p.baseOil, 7);
    EXPECT_EQ(p.maxEnergy, 2.5f);
    EXPECT_EQ(p.baseEnergy, 2);
    EXPECT_EQ(p.metal, 1.25f);
    EXPECT_EQ(p.baseMetal, 1);
    EXPECT_EQ(p.maxRareMaterials, 0.75f);
    EXPECT_EQ(p.baseRareMaterials, 0);

    // A province without a port sea zone has no beach and no port picture.
    p.beach = 1;
    p.portSpriteFlag = 1;
    p.SetPortSeaZone(0);
    EXPECT_EQ(p.beach, 0);
    EXPECT_EQ(p.portSpriteFlag, 0);
    // The call with 0 cleared the beach, so it is set again to show that a non-zero sea zone
    // leaves it alone.
    p.beach = 1;
    p.SetPortSeaZone(4);
    EXPECT_EQ(p.beach, 1);
    EXPECT_EQ(p.GetNavalBaseLevel(), 4);

    p.SetGroups(5, 6, 7, 8);
    EXPECT_EQ(p.GetAreaRecordIndex(), 5);
    EXPECT_EQ(p.GetRegion(), 6);
    EXPECT_EQ(p.continent, 7);
    EXPECT_EQ(p.climate, 8);
    p.SetBoundingBox(1, 2, 3, 4);
    EXPECT_EQ(p.boundingBox[2], 3);
}

TEST(ProvinceTest, APortShowsWhetherFleetsLieInIt) {
    CProvinceFixture map(3);
    map.SetPort(1, 2);
    ASSERT_TRUE(map[1].HasPort());
    CVQPort& port = *map[1].port;
    EXPECT_EQ(port.seaZone, 2);
    EXPECT_EQ(port.GetFrame(), CVQPort::kFrameEmpty);
    CVQNavalUnit a(1), b(1);
    port.AddFleet(&a);
    port.AddFleet(&b);
    // Adding a fleet that is already in the port changes nothing. The count stays at 2, and one
    // removal is enough to take the fleet out.
    port.AddFleet(&a);
    EXPECT_EQ(port.fleets.GetCount(), 2);
    port.RemoveFleet(&a);
    // One fleet is still in the port, so the frame stays occupied until the last one leaves.
    EXPECT_EQ(port.GetFrame(), CVQPort::kFrameOccupied);
    port.RemoveFleet(&b);
    EXPECT_EQ(port.GetFrame(), CVQPort::kFrameEmpty);
}

}  // namespace

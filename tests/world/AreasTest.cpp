/*
 * Checks how area, region, continent and climate names become indices and text keys, and how the
 * area table, neighbourhoods, land masses and colours are built from provinces. The name tests
 * need no map, and one loads the sample texts to look up the keys. The grouping tests share a
 * nine-province fixture: its constructor registers the area names and links the provinces, and
 * Build then makes the table, the neighbourhoods and the colours in that order. The results live
 * in globals, which the fixture's destructor empties.
 */
#include "world/Areas.h"

#include "../core/WorkFolder.h"
#include "../support/ProvinceFixture.h"
#include "core/Text.h"
#include "platform/MessageBox.h"
#include "shell/Settings.h"
#include "world/TerrainTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AreaNameTest, BlanksTabsAndUnderscoresJoinAsOne) {
    // A run of blanks, tabs and underscores becomes one underscore, and blanks at either end are
    // dropped. "A\t_ b" has three such characters in a row and still gives "AREA_A_b"; an empty
    // name leaves just the prefix.
    const std::pair<const char*, const char*> cases[] = {{"A  b", "AREA_A_b"},
                                                         {"A_b", "AREA_A_b"},
                                                         {"A\t_ b", "AREA_A_b"},
                                                         {" A b ", "AREA_A_b"},
                                                         {"North Sea", "AREA_North_Sea"},
                                                         {"", "AREA_"}};
    for (auto [name, normalised] : cases) EXPECT_EQ(NormaliseAreaName(name), normalised) << name;
    CAreaRegistry registry;
    const int first = registry.Register("A  b", nullptr);
    // Indices 0 and 1 belong to "-" and "Lake", so the first other name gets 2 even though those
    // two are asked for later.
    EXPECT_EQ(first, 2);
    // Both spellings normalise to "AREA_A_b", so the second call finds the first entry instead of
    // adding one.
    EXPECT_EQ(registry.Register("A_b", nullptr), first);
    EXPECT_EQ(registry.Register("a_b", nullptr), first + 1);  // case counts
    EXPECT_EQ(registry.Register("-", nullptr), 0);
    EXPECT_EQ(registry.Register("Lake", nullptr), 1);
}

TEST(GroupingNameTest, NamesLookUpWithoutCaseAndUnknownIsZero) {
    EXPECT_EQ(RegionFromName("scotland"), 74);
    EXPECT_EQ(RegionFromName("Iberian West Coast"), 147);
    EXPECT_EQ(RegionFromName("Atlantis"), 0);
    EXPECT_EQ(ContinentFromName("SOUTH AMERICA"), 2);
    EXPECT_EQ(ContinentFromName("Antarctica"), 0);
    EXPECT_EQ(ClimateFromName("arid"), 8);
    EXPECT_EQ(ClimateFromName(""), 0);
    // Index 200 answers with the same key as index 0, so a caller gets a usable string rather than
    // a null pointer.
    const std::pair<int, const char*> keys[] = {{0, "REG"},
                                                {1, "REGION_AFGHANISTAN"},
                                                {51, "REGION_KRASNOYARSK_"},
                                                {60, "REGION_NORTHEAST_US_"},
                                                {94, "REG_Lake"},
                                                {95, "SEAREGION_BLACK_SEA"},
                                                {108, "SEAREGION_NORTH_ATLANTIC"},
                                                {119, "SEAREGION_CENTRAL_MID_ATLANTIC_RIDGE"},
                                                {200, "REG"}};
    for (auto [index, key] : keys) EXPECT_STREQ(GetRegionKey(index), key) << index;
    EXPECT_STREQ(GetContinentKey(1), "CON_NAmerica");
    EXPECT_STREQ(GetClimateKey(5), "CLIMATE_MEDITERRANEAN");
}

// Every key of the groupings and the terrain table has a row in the sample text tables.
TEST(GroupingNameTest, EveryKeyHasASampleText) {
    CWorkFolder folder;
    CScriptedMessageBoxPolicy boxes;
    // The scripted policy is in force until the end of the test, so it covers the loading of the
    // texts.
    CMessageBoxPolicyGuard guard(&boxes);
    CSettings settings;
    // The global points at a local object, so it is set just for the loading and cleared before
    // that object goes out of scope.
    g_settings = &settings;
    std::filesystem::copy(std::filesystem::path(VQ_DATA_DIR) / "config", folder.GetRoot() / "config",
                          std::filesystem::copy_options::recursive);
    // The config folder has only now been copied in, so paths looked up earlier must not be
    // reused.
    InvalidateDataPathCache();
    CText text;
    text.Load(0);
    g_settings = nullptr;
    std::vector<std::string> keys;
    for (int i = 0; i < kRegionCount; ++i) keys.push_back(GetRegionKey(i));
    for (int i = 0; i < kContinentCount; ++i) keys.push_back(GetContinentKey(i));
    for (int i = 0; i < kClimateCount; ++i) keys.push_back(GetClimateKey(i));
    for (int i = 0; i < kTerrainTypeCount; ++i) keys.push_back(GetTerrainKey(i));
    // The two fixed areas have no key function in the loops above, so their keys are added by
    // hand.
    keys.push_back("AREA_-");
    keys.push_back("AREA_Lake");
    for (const std::string& key : keys) EXPECT_FALSE(text.IsMissing(key.c_str())) << key;
}

// Nine provinces: a land area (1, 2), a mixed area starting on land (3 land, 4 sea), a mixed
// area starting at sea (5 sea, 6 land), a sea area (7, 8); 1-2-3 are one land mass, 6 an island.
class GroupingTest : public ::testing::Test {
protected:
    GroupingTest() : m_provinces(9) {
        const int terrain[9] = {kTerrainSea, kTerrainClear, kTerrainForest, kTerrainHills, kTerrainSea,
                                kTerrainSea, kTerrainUrban, kTerrainSea,    kTerrainSea};
        const char* areas[9] = {"-",   "Low lands", "Low_lands", "Coast", "Coast",
                                "Bay", "Bay",       "Deep",      "Deep"};
        for (int id = 0; id < 9; ++id) {
            // Register is handed the province itself, so the terrain is set before that call.
            m_provinces[id].SetTerrain(terrain[id]);
            m_provinces[id].SetAreaIndex(m_registry.Register(areas[id], &m_provinces[id]));
            // Provinces 0 to 3 get region 74, 4 and 5 get 106, 6 gets the lake region, and 7 and 8
            // get 107.
            m_provinces[id].region = id < 4 ? 74 : id < 6 ? 106 : id == 6 ? kLakeRegion : 107;
        }
        for (auto [a, b] :
             std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {4, 7}, {7, 8}})
            m_provinces.Link(a, b);
    }
    // The land mass and region neighbour lists are cleared by hand besides the reset, so that the
    // next test does not start with this map's entries.
    ~GroupingTest() override {
        ResetMapGroupings();
        g_landmassOfProvince.clear();
        g_landmassProvinces.clear();
        for (auto& list : g_regionNeighbours) list.clear();
    }

    // The order is fixed: neighbourhoods are recorded per area of the table, and colouring has to
    // know the neighbours to keep them apart.
    void Build() {
        BuildAreaTable(m_registry);
        BuildNeighbourhoods();
        ColourAreasAndRegions();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const AreaRecord& record : g_areaTable.records) names.push_back(record.name);
        return names;
    }

    CProvinceFixture m_provinces;
    CAreaRegistry m_registry;
};

TEST_F(GroupingTest, LandThenMixedThenSea) {
    Build();
    EXPECT_EQ(Names(), (std::vector<std::string>{"AREA_-", "AREA_Lake", "AREA_Low_lands", "AREA_Coast",
                                                 "AREA_Bay", "AREA_Deep"}));
    // One land and one sea province are enough to make an area mixed, whichever comes first: Coast
    // starts with land province 3 and Bay with sea province 5.
    const int kinds[] = {kAreaKindFixed, kAreaKindFixed, kAreaKindLand,
                         kAreaKindMixed, kAreaKindMixed, kAreaKindSea};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_areaTable.records[static_cast<size_t>(i)].kind, kinds[i]) << i;
    EXPECT_EQ(g_areaTable.firstLand, 2);
    EXPECT_EQ(g_areaTable.firstMixed, 3);
    EXPECT_EQ(g_areaTable.firstSea, 5);
    // "Low lands" and "Low_lands" are one name after normalising, so provinces 1 and 2 share index
    // 2.
    const int areaOf[9] = {0, 2, 2, 3, 3, 4, 4, 5, 5};
    for (int id = 0; id < 9; ++id) EXPECT_EQ(m_provinces[id].GetAreaRecordIndex(), areaOf[id]) << id;
    EXPECT_EQ(FindAreaRecord("AREA_Coast").index, 3);
    // An unknown name and an index past the end both answer with record 0, so callers always get a
    // record and must test its index.
    EXPECT_EQ(FindAreaRecord("AREA_Nowhere").index, 0);
    EXPECT_EQ(GetAreaRecord(99).index, 0);
    EXPECT_TRUE(IsSeaAreaRecord(GetAreaRecord(5)));
    EXPECT_FALSE(IsSeaAreaRecord(GetAreaRecord(4)));
    EXPECT_FALSE(IsNamedArea(GetAreaRecord(1)));
    // The range leaves out the two fixed records: 6 - 2 = 4.
    EXPECT_EQ(AreaTableEnd() - AreaTableBegin(), 4);
}

TEST_F(GroupingTest, NeighbourhoodsLandMassesAndColours) {
    Build();
    EXPECT_EQ(g_areaTable.records[2].neighbours, (std::set<int>{3}));
    // Link 2-3 gives area 2, link 4-5 gives area 4 and link 4-7 gives area 5. Link 3-4 lies inside
    // the area, and an area is not its own neighbour.
    EXPECT_EQ(g_areaTable.records[3].neighbours, (std::set<int>{2, 4, 5}));
    EXPECT_EQ(g_areaTable.records[5].neighbours, (std::set<int>{3}));
    for (const AreaRecord& record : g_areaTable.records)
        for (int other : record.neighbours)
            EXPECT_NE(record.colour, g_areaTable.records[static_cast<size_t>(other)].colour)
                << record.name << " and " << other;
    // Area 2 keeps the colour worked out from its index, 2 % 5 + 3 = 5.
    EXPECT_EQ(g_areaTable.records[2].colour, 2 % 5 + 3);

    // Regions: Scotland borders the North Sea; the lake region and region 0 get no neighbours.
    EXPECT_EQ(g_regionNeighbours[74], (std::vector<int>{106}));
    // The vector comparison depends on order. Province 4 brings 74 and 107, then province 5 brings
    // the lake region. The relation is one-sided here, as the lake region does not list 106 in
    // return.
    EXPECT_EQ(g_regionNeighbours[106], (std::vector<int>{74, 107, kLakeRegion}));
    EXPECT_TRUE(g_regionNeighbours[kLakeRegion].empty());
    EXPECT_TRUE(g_regionNeighbours[0].empty());
    EXPECT_NE(g_regionColours[74], g_regionColours[106]);

    // A land mass bears the lowest province id in it, here 1 for provinces 1 to 3 and 6 for the
    // island; sea provinces have 0. Area borders do not split it, since province 3 belongs to
    // another area than 1 and 2.
    const int landmass[9] = {0, 1, 1, 1, 0, 0, 6, 0, 0};
    for (int id = 0; id < 9; ++id)
        EXPECT_EQ(g_landmassOfProvince[static_cast<size_t>(id)], landmass[id]) << id;
    EXPECT_EQ(g_landmassProvinces[1].size(), 3u);
    EXPECT_EQ(g_landmassProvinces[6].size(), 1u);
    EXPECT_TRUE(g_landmassProvinces[2].empty());
}

// The same rows give the same table, indices and colours on every machine.
TEST_F(GroupingTest, EqualRowsGiveEqualTables) {
    Build();
    const std::vector<std::string> names = Names();
    std::vector<int> colours;
    for (const AreaRecord& record : g_areaTable.records) colours.push_back(record.colour);

    // A fresh registry and a reset table make the second build start from nothing, so equal
    // results cannot be left over from the first.
    CAreaRegistry again;
    const char* areas[9] = {"-", "Low lands", "Low_lands", "Coast", "Coast", "Bay", "Bay", "Deep", "Deep"};
    for (int id = 0; id < 9; ++id) m_provinces[id].SetAreaIndex(again.Register(areas[id], &m_provinces[id]));
    ResetMapGroupings();
    BuildAreaTable(again);
    BuildNeighbourhoods();
    ColourAreasAndRegions();
    EXPECT_EQ(Names(), names);
    std::vector<int> coloursAgain;
    for (const AreaRecord& record : g_areaTable.records) coloursAgain.push_back(record.colour);
    EXPECT_EQ(coloursAgain, colours);
}

}  // namespace

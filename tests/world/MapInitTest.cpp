#include "world/MapInit.h"

#include "../../tools/BmpFile.h"
#include "../core/WorkFolder.h"
#include "MapTableBytes.h"
#include "core/Diagnostics.h"
#include "core/Geometry.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/UnitSprite.h"
#include "platform/MessageBox.h"
#include "world/Areas.h"
#include "world/LightMap.h"
#include "world/MapTables.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Starts without a province array and puts back the one there was.
class MapInitTest : public ::testing::Test {
protected:
    MapInitTest() : m_savedArray(g_provinces), m_savedCount(g_provinceCount) {
        g_provinces = nullptr;
        g_provinceCount = 0;
        // Port pictures are unit sprites; the tests have no sprite definitions to read.
        m_hadSpriteDefinitions = g_unitSpriteDefs != nullptr;
        if (!g_unitSpriteDefs) g_unitSpriteDefs = std::make_unique<CUnitSpriteDefs>();
    }
    ~MapInitTest() override {
        ShutdownMap();
        g_provinces = m_savedArray;
        g_provinceCount = m_savedCount;
        if (!m_hadSpriteDefinitions) FreeUnitSpriteDefinitions();
        ResetParsingErrorBoxCount();
    }

    // Provinces 1..3: 1 crosses the seam, 2 is a block, 3 has no run; 1-2 and 2-3 border.
    void WriteSmallMap() {
        m_folder.Write("map/id.tbl", map_bytes::IdTable({{10, {{0, 1}, {100, 0}, {29900, 1}}},
                                                         {20, {{500, 2}, {700, 0}}},
                                                         {21, {{500, 2}, {701, 0}}}}));
        m_folder.Write(
            "map/adjacent.tbl",
            map_bytes::AdjacencyTable({0, 0, 1, 3, 4}, {{2, 5, 0}, {1, 1, 0}, {3, 5, 0}, {2, 5, 0}}));
        m_folder.Write("map/adj-defs.csv", "From;To;Type;Extra;Name\n1;2;river;0;Tweed\n-1;-1;;;\n");
        m_folder.Write("map/colorscales.csv", "");
    }

    CWorkFolder m_folder;
    CScriptedMessageBoxPolicy m_boxes;
    CMessageBoxPolicyGuard m_guard{&m_boxes};

private:
    CProvince* m_savedArray;
    int m_savedCount;
    bool m_hadSpriteDefinitions = false;
};

SMapBox BoxOf(int id) {
    const int* b = g_provinces[id].boundingBox;
    return SMapBox{b[0], b[1], b[2], b[3]};
}

TEST_F(MapInitTest, StartUpBuildsTheCacheThenReadsIt) {
    WriteSmallMap();
    EXPECT_EQ(InitMap(), 1);
    EXPECT_EQ(g_provinceCount, 4);
    EXPECT_EQ(m_folder.Read("map/boundbox.tbl").size(), 160000u);
    EXPECT_FALSE(m_folder.Exists("map/boundbox.tbl.tmp"));
    EXPECT_EQ(BoxOf(1), (SMapBox{29900, 10, 30052, 10}));
    EXPECT_EQ(BoxOf(2), (SMapBox{500, 20, 701, 21}));
    EXPECT_EQ(BoxOf(3), kEmptyMapBox);
    // No terrain is known yet: every record leads.
    EXPECT_EQ(g_provinces[2].neighbourCount, 2);
    EXPECT_EQ(g_provinces[2].neighbourRecordCount, 2);
    EXPECT_EQ(g_provinces[2].GetNeighbourId(1), 3);
    EXPECT_EQ(g_provinces[2].GetNeighbour(0).kind, kAdjacencyRiver);
    EXPECT_EQ(g_provinces[0].neighbourCount, 0);
    ASSERT_NE(FindRiver(2, 1), nullptr);
    EXPECT_EQ(FindRiver(2, 1)->name, "Tweed");
    for (const SMessageBox& box : m_boxes.GetShown()) ADD_FAILURE() << box.title << ": " << box.text;

    CPoint centre;
    GetProvinceCentre(centre, 1);
    EXPECT_EQ(centre, CPoint(29976, 10));  // past the map's width: callers wrap it
    CPoint one;
    GetProvinceCentre(one, -1);
    EXPECT_EQ(one, centre);
    GetProvinceCentre(centre, 2);
    EXPECT_EQ(centre, CPoint(600, 20));

    // The next start reads the cache as it is.
    ShutdownMap();
    EXPECT_EQ(g_provinces, nullptr);
    EXPECT_EQ(g_riverList.GetCount(), 0);
    std::string cache = m_folder.Read("map/boundbox.tbl");
    map_bytes::Set32(cache, 2 * 16, 444);
    m_folder.Write("map/boundbox.tbl", cache);
    InitMap();
    EXPECT_EQ(BoxOf(2).minX, 444);

    // A short cache is built again.
    m_folder.Write("map/boundbox.tbl", cache.substr(0, 1000));
    ShutdownMap();
    InitMap();
    EXPECT_EQ(BoxOf(2).minX, 500);
    EXPECT_EQ(m_folder.Read("map/boundbox.tbl").size(), 160000u);

    // So is a cache with a box off the map, which the map view's arithmetic could not take.
    const SMapBox built = BoxOf(2);
    cache = m_folder.Read("map/boundbox.tbl");
    map_bytes::Set32(cache, 2 * 16 + 4, INT32_MIN);
    m_folder.Write("map/boundbox.tbl", cache);
    ShutdownMap();
    InitMap();
    EXPECT_EQ(BoxOf(2), built);
    EXPECT_EQ(m_folder.Read("map/boundbox.tbl").substr(2 * 16, 16), EncodeBoundingBoxes({built}));
}

// Once the terrain is known, inland-water neighbours trail the leading records.
TEST_F(MapInitTest, LeadingRecordsEndAtTheFirstInlandWaterNeighbour) {
    m_folder.Write(
        "map/adjacent.tbl",
        map_bytes::AdjacencyTable({0, 0, 3, 4, 5, 6},
                                  {{4, 5, 0}, {2, 5, 0}, {3, 5, 0}, {1, 5, 0}, {1, 5, 0}, {1, 5, 0}}));
    InitMap();
    ASSERT_EQ(g_provinceCount, 5);
    EXPECT_EQ(g_provinces[1].neighbourCount, 3);
    g_provinces[2].SetTerrain(kTerrainInlandWater);
    LoadAdjacencyTable();
    EXPECT_EQ(g_provinces[1].neighbourCount, 1);
    EXPECT_EQ(g_provinces[1].neighbourRecordCount, 3);
    EXPECT_EQ(g_provinces[1].GetNeighbourId(0), 4);
    EXPECT_EQ(g_provinces[1].neighbours[2].id, 3);
}

// A table read again for more provinces than the array was made for stops at the array's end.
TEST_F(MapInitTest, ALargerTableReadLaterStaysWithinTheArray) {
    m_folder.Write(
        "map/adjacent.tbl",
        map_bytes::AdjacencyTable({0, 0, 3, 4, 5, 6},
                                  {{4, 5, 0}, {2, 5, 0}, {3, 5, 0}, {1, 5, 0}, {1, 5, 0}, {1, 5, 0}}));
    MakeProvinceArray(3);
    LoadAdjacencyTable();
    EXPECT_EQ(g_provinceCount, 3);
    EXPECT_EQ(g_provinces[1].neighbourRecordCount, 3);
    EXPECT_EQ(g_provinces[2].neighbourRecordCount, 1);
}

// Without any table the map starts empty: 10,000 provinces, none with neighbours.
TEST_F(MapInitTest, MissingTablesLeaveAnEmptyMap) {
    EXPECT_EQ(InitMap(), 1);
    EXPECT_EQ(g_provinceCount, 10000);
    EXPECT_EQ(g_provinces[9999].neighbourRecordCount, 0);
    // Neither read nor written: the boxes keep what they held.
    EXPECT_EQ(BoxOf(5), SMapBox{});
    EXPECT_EQ(g_tileSprite, nullptr);
    // Only the missing river table and colour scales are reported, by the table reader itself.
    ASSERT_EQ(m_boxes.GetShown().size(), 2u);
    for (const SMessageBox& box : m_boxes.GetShown())
        EXPECT_NE(box.text.find("excel file not found"), std::string::npos);
}

// The tile overlay comes with its picture: the index names tiles of a picture 2 tiles wide and
// 3 high, and an entry past its edge is dropped with one report.
TEST_F(MapInitTest, TheTileIndexIsReadOnlyWithItsPicture) {
    std::string index(kTileIndexBytes, '\0');
    map_bytes::Set32(index, 0, 1 | 2 << 8);
    map_bytes::Set32(index, 4, 2);
    m_folder.Write("map/index.tbl", index);
    InitMap();
    EXPECT_EQ(g_tileSprite, nullptr);
    EXPECT_TRUE(g_tileIndex.empty());

    ShutdownMap();
    m_boxes.ClearShown();
    m_folder.Write("map/tiles.bmp", EncodeBmp8(64, 96, std::vector<uint8_t>(64 * 96, 1), CColourTable{}));
    InitMap();
    ASSERT_NE(g_tileSprite, nullptr);
    EXPECT_EQ(g_tileSprite->GetFrameCount(), 2);
    ASSERT_EQ(g_tileIndex.size(), static_cast<size_t>(kMapBlockColumns * kMapBlockRows));
    EXPECT_EQ(g_tileIndex[0], 1 | 2 << 8);
    EXPECT_EQ(g_tileIndex[1], 0);
    int reports = 0;
    for (const SMessageBox& box : m_boxes.GetShown())
        reports += box.text.find("map\\index.tbl") != std::string::npos;
    EXPECT_EQ(reports, 1);
    ShutdownMap();
    EXPECT_EQ(g_tileSprite, nullptr);
}

// The sample world: its tables and province rows load without a report, and the groupings
// come out whole.
TEST_F(MapInitTest, TheSampleWorldLoads) {
    const std::filesystem::path data = VQ_DATA_DIR;
    std::filesystem::copy(data / "map", m_folder.GetRoot() / "map", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(m_folder.GetRoot() / "db");
    std::filesystem::copy_file(data / "db" / "province.csv", m_folder.GetRoot() / "db" / "province.csv");
    InvalidateDataPathCache();
    ASSERT_EQ(InitMap(), 1);
    ReadProvinceDatabase();
    for (const SMessageBox& box : m_boxes.GetShown()) ADD_FAILURE() << box.title << ": " << box.text;
    EXPECT_GT(g_provinceCount, 1000);
    EXPECT_EQ(g_provinces[0].terrain, kTerrainSea);
    int land = 0, seaIndices = 0;
    for (int id = 1; id < g_provinceCount; ++id) {
        const CProvince& p = g_provinces[id];
        ASSERT_EQ(p.provinceId, id);
        ASSERT_NE(p.terrain, kTerrainNone) << id;
        ASSERT_LT(p.seaIndex, kSeaIndexLimit);
        land += p.IsLand() ? 1 : 0;
        seaIndices += p.seaIndex >= 0 ? 1 : 0;
        ASSERT_GE(p.GetAreaRecordIndex(), 0);
        ASSERT_LT(p.GetAreaRecordIndex(), static_cast<int>(g_areaTable.records.size()));
        if (p.IsLand()) {
            ASSERT_NE(g_landmassOfProvince[static_cast<size_t>(id)], 0) << id;
        }
    }
    EXPECT_GT(land, 0);
    EXPECT_EQ(seaIndices, GetSeaIndexCount());
    EXPECT_GT(g_riverList.GetCount(), 0);
    EXPECT_LE(g_areaTable.firstLand, g_areaTable.firstMixed);
    EXPECT_LE(g_areaTable.firstMixed, g_areaTable.firstSea);
}

// The light maps of the sample world name, at full size, the same province under a point as the
// scan-line table.
TEST_F(MapInitTest, TheSampleLightMapsAgreeWithTheScanLines) {
    const std::filesystem::path data = VQ_DATA_DIR;
    std::filesystem::copy(data / "map", m_folder.GetRoot() / "map", std::filesystem::copy_options::recursive);
    InvalidateDataPathCache();
    ASSERT_EQ(InitMap(), 1);
    CScanLineIds ids;
    ASSERT_TRUE(ids.Load());
    int checked = 0;
    for (int y = 1; y < kMapHeight; y += 97) {
        const SScanRun* runs = ids.GetRuns();
        for (int r = ids.GetRowStart(y); r + 1 < ids.GetRowEnd(y); ++r) {
            const int x = (runs[r].x + runs[r + 1].x) / 2;
            ASSERT_EQ(ProvinceAtMapPoint(x, y), runs[r].id) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    ShutdownMap();
}

}  // namespace

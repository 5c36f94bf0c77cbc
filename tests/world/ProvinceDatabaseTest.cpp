#include "world/ProvinceDatabase.h"

#include "../core/WorkFolder.h"
#include "../support/ProvinceFixture.h"
#include "core/Diagnostics.h"
#include "core/ExcelParse.h"
#include "core/Text.h"
#include "engine/draw/UnitSprite.h"
#include "platform/MessageBox.h"
#include "world/Areas.h"
#include "world/MapTables.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

constexpr const char kProvinceHeader[] =
    "Id;Name;Area;Region;Continent;Climate;Terrain;Value8;Value9;Infra;Industry (old);Beach;Port;Port sea "
    "zone;Industry;Manpower;Oil;Metal;Energy;Rare materials;Centre x;Centre y;Unit x;Unit y;Port x;Port "
    "y;Beach "
    "x;Beach y;Beach frame;City x;City y;Symbol x;Symbol y;Fleet x;Fleet y\n";

class ProvinceDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port pictures are unit sprites; the tests have no sprite definitions to read.
        m_hadSpriteDefinitions = g_unitSpriteDefs != nullptr;
        if (!g_unitSpriteDefs) g_unitSpriteDefs = std::make_unique<CUnitSpriteDefs>();
    }
    void TearDown() override {
        if (!m_hadSpriteDefinitions) FreeUnitSpriteDefinitions();
        ResetMapGroupings();
        ResetParsingErrorBoxCount();
    }

    // Reads the rows of "db\province.csv" into slots 0 .. count - 1 as the map start-up does.
    void ReadRows(const std::string& rows, CAreaRegistry& areas) {
        m_folder.Write("db/province.csv", kProvinceHeader + rows);
        CExcelParse table("db\\province.csv");
        table.SkipLines(1);
        for (int slot = 0; slot < g_provinceCount; ++slot) {
            g_provinces[slot].Reset();
            ReadDatabaseRow(g_provinces[slot], slot, table, areas);
        }
    }

    CWorkFolder m_folder;
    CScriptedMessageBoxPolicy m_boxes;
    CMessageBoxPolicyGuard m_guard{&m_boxes};
    bool m_hadSpriteDefinitions = false;
};

TEST_F(ProvinceDatabaseTest, RowsFillTheirSlots) {
    CProvinceFixture provinces(9);
    for (int id : {1, 2}) {
        int* box = provinces[id].boundingBox;
        box[0] = 100, box[1] = 200, box[2] = 301, box[3] = 401;
    }
    provinces[6].SetTerrain(kTerrainForest);
    CAreaRegistry areas;
    ReadRows(
        // The empty province is sea whatever its row says.
        "0;PROV0;-;-;-;-;clear\n"
        // A port with its picture; an explicit industry of 0 wins over the old column; the port
        // point (0, 0) takes the centre of the box.
        "1;PROV1;Scotland 1;Scotland;europe;Temperate;Plains;3;4;70;2;1;1;5;0;1.5;2.7;3.2;4.9;0.5;"
        "110;210;120;220;0;0;130;230;15;140;240;150;250;160;260\n"
        // No port sea zone: beach and picture flag are cleared; the old industry column counts
        // when the new one is empty.
        "2;PROV2;Scotland_1;Scotland;Europe;Arid;swamp;0;0;0;4;1;1;0;;0;0;0;0;0;0;0\n"
        "3;PROV3;Lake;Lake;-;-;River\n"
        "4;PROV4;North Sea;North Sea;-;-;Ocean\n"
        // Sea of the lake area: no naval index.
        "5;PROV5;Lake;Lake;-;-;Ocean\n"
        // Ids off the map leave the slot as it was.
        "-3;PROV6;Nowhere;-;-;-;Ocean\n"
        "99;PROV7;Nowhere;-;-;-;Ocean\n"
        // A port into a province off the map is none.
        "8;PROV8;Wales;England;Europe;Temperate;Hills;0;0;0;0;1;1;9999\n",
        areas);

    struct Expected {
        int slot, id, terrain, seaIndex;
        bool port;
        int beach, portSpriteFlag, portSeaZone;
        float industry, infrastructure;
    };
    const Expected expected[] = {
        {0, 0, kTerrainSea, -1, false, 0, 0, 0, 0.0f, 0.0f},
        {1, 1, kTerrainClear, 0, true, 1, 1, 5, 0.0f, 0.7f},
        {2, 2, kTerrainClear, -1, false, 0, 0, 0, 4.0f, 0.0f},
        {3, 3, kTerrainInlandWater, -1, false, 0, 0, 0, 0.0f, 0.0f},
        {4, 4, kTerrainSea, 1, false, 0, 0, 0, 0.0f, 0.0f},
        {5, 5, kTerrainSea, -1, false, 0, 0, 0, 0.0f, 0.0f},
        {6, 6, kTerrainForest, -1, false, 0, 0, 0, 0.0f, 0.0f},
        {7, 7, kTerrainClear, -1, false, 0, 0, 0, 0.0f, 0.0f},
        {8, 8, kTerrainHills, -1, false, 0, 0, 0, 0.0f, 0.0f},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE("slot " + std::to_string(e.slot));
        const CProvince& p = provinces[e.slot];
        EXPECT_EQ(p.provinceId, e.id);
        EXPECT_EQ(p.terrain, e.terrain);
        EXPECT_EQ(p.seaIndex, e.seaIndex);
        EXPECT_EQ(p.HasPort(), e.port);
        EXPECT_EQ(p.beach, e.beach);
        EXPECT_EQ(p.portSpriteFlag, e.portSpriteFlag);
        EXPECT_EQ(p.portSeaZone, e.portSeaZone);
        EXPECT_FLOAT_EQ(p.GetBuilding(1).size, e.industry);
        EXPECT_FLOAT_EQ(p.GetBuilding(5).currentSize, e.infrastructure);
        // A province read from the table is drawn on the map; a slot its row missed is not.
        EXPECT_EQ(p.drawEnabled, e.slot == 6 || e.slot == 7 ? 0 : 1);
    }
    EXPECT_EQ(GetSeaIndexCount(), 2);

    const CProvince& one = provinces[1];
    EXPECT_STREQ(one.GetName(), g_text.Lookup("PROV1"));
    EXPECT_EQ(one.GetAreaRecordIndex(), provinces[2].GetAreaRecordIndex());
    EXPECT_EQ(one.region, RegionFromName("Scotland"));
    EXPECT_EQ(one.continent, 3);
    EXPECT_EQ(one.climate, 3);
    EXPECT_EQ(provinces[2].climate, 8);
    EXPECT_EQ(one.csvValue8, 3);
    EXPECT_EQ(one.csvValue9, 4);
    EXPECT_EQ(one.GetBuilding(1).location, 1);
    EXPECT_FLOAT_EQ(one.manpower, 1.5f);
    EXPECT_FLOAT_EQ(one.baseManpower, 1.5f);
    EXPECT_FLOAT_EQ(one.oil, 2.7f);
    EXPECT_EQ(one.baseOil, 2);
    EXPECT_FLOAT_EQ(one.metal, 3.2f);
    EXPECT_FLOAT_EQ(one.maxEnergy, 4.9f);
    EXPECT_FLOAT_EQ(one.rareMaterials, 0.5f);
    EXPECT_EQ(one.centrePosition, CPoint(110, 210));
    EXPECT_EQ(one.unitPosition, CPoint(120, 220));
    EXPECT_EQ(one.portPosition, CPoint(200, 300));
    EXPECT_EQ(one.beachPosition, CPoint(130, 230));
    EXPECT_EQ(one.beachFrame, 15);
    EXPECT_EQ(one.cityPosition, CPoint(140, 240));
    EXPECT_EQ(one.symbolPosition, CPoint(150, 250));
    EXPECT_EQ(one.portFleetPosition, CPoint(160, 260));
    // A row cut short: every missing point is the centre of the box.
    EXPECT_EQ(provinces[2].centrePosition, CPoint(200, 300));
    EXPECT_EQ(provinces[2].portFleetPosition, CPoint(200, 300));
    // Lake rows join the lake record; both Scotland rows one area.
    EXPECT_EQ(provinces[3].GetAreaRecordIndex(), kAreaInlandWater);
    EXPECT_EQ(provinces[0].GetAreaRecordIndex(), kAreaNone);
    for (const SMessageBox& box : m_boxes.GetShown()) ADD_FAILURE() << box.title << ": " << box.text;
}

// Naval distance indices end with the table: later sea provinces get none, reported once.
TEST_F(ProvinceDatabaseTest, SeaIndicesStopAtTheTableSize) {
    const int count = kSeaIndexLimit + 3;
    CProvinceFixture provinces(count);
    std::string rows = "0;P;-;-;-;-;Ocean\n";
    for (int id = 1; id < count; ++id) rows += std::to_string(id) + ";P;Open Sea;-;-;-;Ocean\n";
    CAreaRegistry areas;
    ReadRows(rows, areas);
    EXPECT_EQ(provinces[1].seaIndex, 0);
    EXPECT_EQ(provinces[kSeaIndexLimit].seaIndex, kSeaIndexLimit - 1);
    EXPECT_EQ(provinces[kSeaIndexLimit + 1].seaIndex, -1);
    EXPECT_EQ(provinces[kSeaIndexLimit + 2].seaIndex, -1);
    EXPECT_EQ(m_boxes.GetShown().size(), 1u);
}

// A resource or manpower cell no whole number holds is reported and read as none; the row's other
// cells stay.
TEST_F(ProvinceDatabaseTest, ResourceCellsBeyondAnyAmountAreReportedAndReadAsNone) {
    struct Case {
        const char* cell;
        float oil;
        bool reported;
    };
    const Case cases[] = {{"12.5", 12.5f, false}, {"1e40", 0.0f, true}, {"nan", 0.0f, true},
                          {"3e9", 0.0f, true},    {"-5e9", 0.0f, true}, {"inf", 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        CProvinceFixture provinces(2);
        CAreaRegistry areas;
        const size_t before = m_boxes.GetShown().size();
        ReadRows(std::string("0;P;-;-;-;-;Ocean\n1;P;-;-;-;-;Plains;0;0;100;0;0;0;0;2;1.5;") + c.cell +
                     ";4;" + c.cell + ";1\n",
                 areas);
        EXPECT_FLOAT_EQ(provinces[1].oil, c.oil);
        EXPECT_EQ(provinces[1].baseOil, static_cast<int>(c.oil));
        EXPECT_FLOAT_EQ(provinces[1].energy, c.oil) << "the energy column holds the same cell";
        EXPECT_FLOAT_EQ(provinces[1].metal, 4.0f);
        EXPECT_FLOAT_EQ(provinces[1].manpower, 1.5f);
        EXPECT_EQ(m_boxes.GetShown().size() > before, c.reported);
        ResetParsingErrorBoxCount();

        // The manpower cell is held to the same amounts.
        const size_t beforeManpower = m_boxes.GetShown().size();
        ReadRows(std::string("0;P;-;-;-;-;Ocean\n1;P;-;-;-;-;Plains;0;0;100;0;0;0;0;2;") + c.cell + ";3;4;5;1\n",
                 areas);
        EXPECT_FLOAT_EQ(provinces[1].manpower, c.oil);
        EXPECT_FLOAT_EQ(provinces[1].maxManpower, c.oil);
        EXPECT_FLOAT_EQ(provinces[1].oil, 3.0f);
        EXPECT_EQ(m_boxes.GetShown().size() > beforeManpower, c.reported);
        ResetParsingErrorBoxCount();
    }
}

// The row outputs a saved game is written against are the last table's: a province the table
// read again has no row for has none, and one it has gives its new cells, fractions kept.
TEST_F(ProvinceDatabaseTest, RowOutputsAreTheLastTablesRows) {
    CAreaRegistry areas;
    {
        CProvinceFixture provinces(3);
        ReadRows("0;P;-;-;-;-;Ocean\n1;P;-;-;-;-;Plains;0;0;100;0;0;0;0;2;1;0.3;4;5;1\n"
                 "2;P;-;-;-;-;Plains;0;0;100;0;0;0;0;2;1;7;0;0;0\n",
                 areas);
        EXPECT_FLOAT_EQ(RowResourceOutput(1, 0), 0.3f);
        EXPECT_FLOAT_EQ(RowResourceOutput(2, 0), 7.0f);
    }
    // A smaller map's table.
    CProvinceFixture provinces(2);
    ReadRows("0;P;-;-;-;-;Ocean\n1;P;-;-;-;-;Plains;0;0;100;0;0;0;0;2;1;0.6;4;5;1\n", areas);
    EXPECT_FLOAT_EQ(RowResourceOutput(1, 0), 0.6f);
    EXPECT_EQ(RowResourceOutput(2, 0), -1.0f) << "province 2 has no row in the second table";
}

// A map point beyond the map is reported and takes the centre of the box, as a missing one does;
// a beach frame beyond the beach picture is reported and read as the first.
TEST_F(ProvinceDatabaseTest, MapPointsAndBeachFramesBeyondTheirPicturesAreReported) {
    CProvinceFixture provinces(2);
    int* box = provinces[1].boundingBox;
    box[0] = 100, box[1] = 200, box[2] = 301, box[3] = 401;
    CAreaRegistry areas;
    ReadRows("0;P;-;-;-;-;Ocean\n1;P;-;-;-;-;Plains;0;0;0;0;0;0;0;0;0;0;0;0;0;"
             "110;-2147483648;29952;220;-1;5;130;11520;2147483647;140;240\n",
             areas);
    EXPECT_EQ(provinces[1].centrePosition, CPoint(200, 300));
    EXPECT_EQ(provinces[1].unitPosition, CPoint(200, 300));
    EXPECT_EQ(provinces[1].portPosition, CPoint(200, 300));
    EXPECT_EQ(provinces[1].beachPosition, CPoint(200, 300));
    EXPECT_EQ(provinces[1].cityPosition, CPoint(140, 240));
    EXPECT_EQ(provinces[1].beachFrame, 0);
    EXPECT_EQ(m_boxes.GetShown().size(), 5u);
}

// ---------------------------------------------------------------------------------------------
// map\adj-defs.csv

using Records = std::vector<std::array<int, 3>>;  // {id, kind, extra}
Records RecordsOf(const CProvince& p) {
    Records records;
    for (int k = 0; k < p.neighbourRecordCount; ++k)
        records.push_back({p.neighbours[k].id, p.neighbours[k].kind, p.neighbours[k].extra});
    return records;
}

TEST_F(ProvinceDatabaseTest, AdjacencyKindsJoinAndChangeNeighbours) {
    CProvinceFixture provinces(7);
    provinces.Link(1, 2);
    // Province 4 has a trailing inland-water record, which new records go in front of.
    provinces.SetRow(6, {kTerrainInlandWater, kAreaInlandWater, {}});
    provinces[4].MakeNeighbourRecords(1);
    provinces[4].SetNeighbourRecord(0, {6, kAdjacencyPlain, 0});
    provinces[4].neighbourCount = 0;
    m_folder.Write("map/adj-defs.csv",
                   "From;To;Type;Extra;Name\n"
                   "1;3;river;4;Tay\n"
                   "2;1;SEA;7;\n"
                   "0;4;canal;1;Nowhere\n"
                   "1;9;canal;1;Off the map\n"
                   "4;5;Impassable;;\n"
                   "3;5;ford;2;x");
    ReadAdjacencyKinds();
    EXPECT_EQ(RecordsOf(provinces[1]), (Records{{2, kAdjacencySeaCrossing, 7}, {3, kAdjacencyRiver, 4}}));
    EXPECT_EQ(RecordsOf(provinces[2]), (Records{{1, kAdjacencySeaCrossing, 7}}));
    EXPECT_EQ(RecordsOf(provinces[3]), (Records{{1, kAdjacencyRiver, 4}, {5, 0, 2}}));
    // An empty extra cell keeps the value before.
    EXPECT_EQ(RecordsOf(provinces[4]), (Records{{5, kAdjacencyImpassable, 7}, {6, kAdjacencyPlain, 0}}));
    EXPECT_EQ(provinces[4].neighbourCount, 1);
    EXPECT_EQ(provinces[4].addedNeighbourCount, 1);
    EXPECT_EQ(RecordsOf(provinces[5]), (Records{{4, kAdjacencyImpassable, 7}, {3, 0, 2}}));
    EXPECT_TRUE(RecordsOf(provinces[0]).empty());
    ASSERT_EQ(m_boxes.GetShown().size(), 1u);
    EXPECT_NE(m_boxes.GetShown()[0].text.find("1;9"), std::string::npos);
}

TEST_F(ProvinceDatabaseTest, RiversAreNamedRowsOfKindRiver) {
    CProvinceFixture provinces(9);
    const std::string longName(700, 'r');
    m_folder.Write("map/adj-defs.csv",
                   "From;To;Type;Extra;Name\n"
                   "1;3;river;4;Tay\n"
                   "0;4;river;0;Skipped\n"
                   "2;4;canal;0;Caledonian\n"
                   "5;4;River;0;" +
                       longName +
                       "\n"
                       "9;6;river;0;Off the map\n"
                       "6;7;river;-1;Negative extra ends the table\n"
                       "7;8;river;0;Never read\n");
    LoadRiverDefinitions();
    ASSERT_EQ(g_riverList.GetCount(), 2);
    const RiverInfo* tay = FindRiver(3, 1);
    ASSERT_NE(tay, nullptr);
    EXPECT_EQ(tay, FindRiver(1, 3));
    EXPECT_EQ(tay->name, "Tay");
    ASSERT_NE(FindRiver(4, 5), nullptr);
    EXPECT_EQ(FindRiver(4, 5)->name, longName);
    EXPECT_EQ(FindRiver(2, 4), nullptr);
    EXPECT_EQ(FindRiver(7, 8), nullptr);
    EXPECT_TRUE(g_riverList.Contains(RiverInfo{1, 3, "TAY"}));
    EXPECT_FALSE(g_riverList.Contains(RiverInfo{3, 1, "Tay"}));

    // An empty name ends the table; so does the file's end.
    m_folder.Write("map/adj-defs.csv", "From;To;Type;Extra;Name\n1;3;river;4;\n2;4;river;0;Spey\n");
    LoadRiverDefinitions();
    EXPECT_EQ(g_riverList.GetCount(), 0);
    m_folder.Write("map/adj-defs.csv", "From;To;Type;Extra;Name\n2;4;river;0;Spey");
    LoadRiverDefinitions();
    EXPECT_NE(FindRiver(2, 4), nullptr);
    // A row short of its cells ends the table without reading into the next row.
    m_folder.Write("map/adj-defs.csv", "From;To;Type;Extra;Name\n2;4;river;0\n5;6;river;0;Dee\n");
    LoadRiverDefinitions();
    EXPECT_EQ(g_riverList.GetCount(), 0);
    g_riverList.RemoveAll();
}

}  // namespace

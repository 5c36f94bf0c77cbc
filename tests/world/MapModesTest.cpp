// Colour scales, the map palette and the map modes: how a scale file's values are darkened, how
// the palette's bands are built and where bad indices may write, and what each mode gives a
// province (slot, shading, flag word), with the selection and unenterable provinces.
#include "world/MapModes.h"

#include "../core/WorkFolder.h"
#include "ProvinceFixture.h"
#include "core/Identity.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"
#include "platform/MessageBox.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A scale file: every scale's two header lines and four records "r;g;b;index".
std::string ScaleFile(const std::string& firstScaleRecords) {
    std::string text = "# first\nred;green;blue;index\n" + firstScaleRecords;
    // Starts at 1 because the caller's text already fills scale 0. Each remaining scale gets the
    // same four valid records, so a test can vary the first scale alone and still have a complete
    // file.
    for (int s = 1; s < kColourScales; ++s)
        text += "# scale\nred;green;blue;index\n10;20;30;0\n10;20;30;10\n10;20;30;20\n10;20;30;64\n";
    return text;
}

// Gives each test zeroed colour scales and a zeroed palette, both of which are globals. The scales
// are put back afterwards, while the palette is cleared again rather than restored. Countries
// added through AddCountry stay owned here, and the global table holds plain pointers to them.
class MapModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(m_savedScales, g_colourScales, sizeof m_savedScales);
        // Zeroed, not just saved, because the tests lean on it: a cell missing from a file keeps
        // 0, and a palette entry still at 0 shows that nothing wrote it.
        std::memset(g_colourScales, 0, sizeof g_colourScales);
        std::memset(g_mapPalette, 0, sizeof g_mapPalette);
    }
    void TearDown() override {
        std::memcpy(g_colourScales, m_savedScales, sizeof m_savedScales);
        std::memset(g_mapPalette, 0, sizeof g_mapPalette);
        // Tests that build the palette allocate this image with new and leave it to this delete;
        // in the others the pointer is expected to be null, which delete accepts.
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_mapMode = 0;
        g_mapModeCountry = 0;
        g_mapModeFlags = 0;
        g_selectedProvince = 1;
        g_mapDirty = true;
        g_provinceHighlight.clear();
        // The table entries are cleared before the countries are destroyed, so no global pointer
        // outlives its object.
        for (int id : m_countryIds) g_countries[id] = nullptr;
        m_countries.clear();
        ResetIdentityMaps();
    }

    // Creates a country, gives it its ID and enters it in the global table. The returned reference
    // survives later calls, because the vector holds pointers and moving those does not move the
    // countries.
    CVQCountry& AddCountry(int id) {
        m_countries.push_back(std::make_unique<CVQCountry>());
        CVQCountry& country = *m_countries.back();
        country.SetID(CVQID(kIdTypeCountry, id));
        g_countries[id] = &country;
        m_countryIds.push_back(id);
        return country;
    }

    // Opaque colour with red in bits 16 to 23. Each part is widened to unsigned before its shift,
    // so the result never passes through a signed int.
    static uint32_t Argb(int r, int g, int b) {
        return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
               static_cast<uint32_t>(b);
    }
    // The palette is stored row by row: the row is the shade and the slot the column. Adding
    // kFogSlot to a slot gives its fogged twin.
    static uint32_t PaletteAt(int row, int slot) { return g_mapPalette[row * kColourSlots + slot]; }

    SColourScaleRecord m_savedScales[kColourScales][kColourScaleRecords];
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    std::vector<int> m_countryIds;
};

TEST_F(MapModesTest, ScaleValuesAreDarkenedAndLimited) {
    CWorkFolder folder;
    // The second record's blue cell is missing: it keeps what it held (0) and is darkened as 0.
    folder.Write("map/colorscales.csv", ScaleFile("255;128;258;0\n0;1000;;5\n1;2;3;9\n4;5;6;12\n"));
    // Done after the file is written and before the load, so the path is looked up afresh and this
    // folder's file is found.
    InvalidateDataPathCache();
    LoadColourScales();
    const SColourScaleRecord& first = g_colourScales[0][0];
    // Darkening is v x 0.9 x (0.5 + 0.6 x v / 256): 255 gives 251.9 and 128 gives 115.2 x 0.8 =
    // 92.16. The 258 in the blue cell would come to about 256.5 and is limited to 255.
    EXPECT_NEAR(first.red, 251.9, 0.05);
    EXPECT_NEAR(first.green, 92.16, 0.01);
    EXPECT_EQ(first.blue, 255.0);
    EXPECT_EQ(g_colourScales[0][1].green, 255.0);
    EXPECT_EQ(g_colourScales[0][1].blue, 0.0);
    EXPECT_EQ(g_colourScales[0][1].index, 5);
    EXPECT_EQ(g_colourScales[0][3].index, 12);
    EXPECT_EQ(g_colourScales[25][3].index, 64);

    // A colour that is no finite number keeps what the record held; an index beyond any whole
    // number stops at the int's limits.
    folder.Write("map/colorscales.csv",
                 ScaleFile("nan;inf;-inf;-99999999999\n1;2;3;99999999999\n1;2;3;9\n4;5;6;12\n"));
    InvalidateDataPathCache();
    LoadColourScales();
    // The held value is darkened a second time by the new load, so 251.9 becomes about 247.2.
    EXPECT_NEAR(g_colourScales[0][0].red, 251.9 * 0.9 * (0.5 + 0.6 * 251.9 / 256), 0.5);
    EXPECT_EQ(g_colourScales[0][0].index, INT_MIN);
    EXPECT_EQ(g_colourScales[0][1].index, INT_MAX);
    InvalidateDataPathCache();
}

TEST_F(MapModesTest, ThePaletteRunsThroughTheScaleAndHalvesInTheFog) {
    g_backBuffer = new CImage(4, 4, 32);
    // Scale 3 fills column 3 and its fogged twin. A record's index counts rows from 32, and a
    // segment writes its steps after its first record: with indices 0 and 10, row 32 holds step 1
    // of 10 and row 41 the full second colour.
    SColourScaleRecord(&scale)[kColourScaleRecords] = g_colourScales[3];
    scale[0] = {100, 40, 200, 0};
    scale[1] = {200, 40, 100, 10};
    scale[2] = {200, 40, 100, 10};  // an empty segment writes nothing
    scale[3] = {0, 0, 0, 20};
    BuildMapPalette();
    EXPECT_TRUE(g_mapDirty);
    EXPECT_EQ(PaletteAt(0, 3), Argb(226, 220, 180));
    EXPECT_EQ(PaletteAt(3, 3 + kFogSlot), Argb(247, 238, 210));
    EXPECT_EQ(PaletteAt(4, 3), Argb(255, 245, 220));
    // Rows 4 to 31 blend over 28 steps, so row 18 is the middle: (255 + 100) / 2 = 177.5, cut to
    // 177.
    EXPECT_EQ(PaletteAt(4 + 14, 3), Argb(177, 142, 210)) << "half way from the cream to q0";
    EXPECT_EQ(PaletteAt(32 + 0, 3), Argb(110, 40, 190)) << "one step past q0";
    EXPECT_EQ(PaletteAt(32 + 9, 3), Argb(200, 40, 100)) << "the row before q1's index holds q1";
    EXPECT_EQ(PaletteAt(32 + 9, 3 + kFogSlot), Argb(100, 20, 50));
    EXPECT_EQ(PaletteAt(32 + 19, 3), Argb(0, 0, 0));
    // Distinct from the black one row above, which was written with full alpha and reads
    // 0xFF000000.
    EXPECT_EQ(PaletteAt(32 + 20, 3), 0u) << "rows past q3's index keep what they held";
    EXPECT_EQ(PaletteAt(96, 3), Argb(0, 0, 0));
    EXPECT_EQ(PaletteAt(127, 3), Argb(48, 48, 48));
    // 26 and 31 lie past the last scale's slot, and 58 and 63 are the same slots in the fogged
    // half, 32 higher.
    for (int row = 0; row < kShadeRows; ++row)
        for (int slot : {26, 31, 58, 63}) ASSERT_EQ(PaletteAt(row, slot), 0u) << row << "," << slot;
}

// Indices are kept as the file gives them, so the palette builder has to confine them. Unlimited,
// index -40 would start at row -8 and run over the cream rows, and 5000 would end far past the
// last row.
TEST_F(MapModesTest, ScaleIndicesFromTheFileWriteOnlyTheirBand) {
    g_backBuffer = new CImage(4, 4, 32);
    for (auto& scale : g_colourScales) {
        scale[0] = {10, 10, 10, -40};
        scale[1] = {20, 20, 20, 30};
        scale[2] = {30, 30, 30, 100};
        scale[3] = {40, 40, 40, 5000};
    }
    BuildMapPalette();
    // Rows 96.. hold the grey ramp from q3, not the segment that ran past row 95.
    EXPECT_EQ(PaletteAt(96, 0), Argb(40, 40, 40));
    EXPECT_NE(PaletteAt(95, 0), 0u);
    EXPECT_EQ(PaletteAt(4, 0), Argb(255, 245, 220));

    // The widest indices a file can give, and a colour that is no number.
    for (auto& scale : g_colourScales) {
        // The span between these two indices is 2^32 - 1, too wide for an int. Index 0 sits at its
        // middle, hence (10 + 20) / 2 = 15 for green and blue.
        scale[0] = {std::nan(""), 10, 10, INT_MIN};
        scale[1] = {20, 20, 20, INT_MAX};
    }
    BuildMapPalette();
    EXPECT_EQ(PaletteAt(32, 0), Argb(0, 15, 15)) << "half way from q0 to q1; no red without a number";
}

class MapModeRulesTest : public MapModesTest {
protected:
    void SetUp() override {
        MapModesTest::SetUp();
        // Created before the loop, which writes to the provinces through g_provinces.
        m_map = std::make_unique<CProvinceFixture>(8);
        // 1 clear, 2 forest, 3 mountain (unenterable), 4 urban, 5 lake, 6 none, 7 clear; 0 sea.
        const int terrains[] = {kTerrainSea,   kTerrainClear,       kTerrainForest, kTerrainMountain,
                                kTerrainUrban, kTerrainInlandWater, kTerrainNone,   kTerrainClear};
        for (int id = 0; id < 8; ++id) {
            g_provinces[id].SetTerrain(terrains[id]);
            g_provinces[id].visible = 1;
        }
        g_provinces[3].unenterable = 1;
        // No selection by default, as a selected province is drawn 16 shades darker and would
        // upset the shade checks.
        g_selectedProvince = 0;
    }
    void TearDown() override {
        // Provinces let go of their countries first, since the base class destroys those countries
        // in its own TearDown, called last.
        for (int id = 0; id < 8; ++id)
            g_provinces[id].SetController(nullptr), g_provinces[id].SetOwner(nullptr);
        m_map.reset();
        MapModesTest::TearDown();
    }
    std::unique_ptr<CProvinceFixture> m_map;
};

TEST_F(MapModeRulesTest, EveryModeHandsItsFlagWord) {
    struct Case {
        int mode;
        uint32_t flags;
    };
    const Case cases[] = {{0, 0x441FD},  {1, 0x241FF},  {2, 0xA41FF},  {3, 0x5001},   {4, 0x5001},
                          {5, 0x241FF},  {6, 0x4801},   {7, 0x800},    {9, 0x243F5},  {10, 0x241FF},
                          {12, 0x441FD}, {13, 0x441FD}, {14, 0x441FD}, {15, 0x441FD}, {18, 0x441FD}};
    for (const Case& c : cases) {
        // A word that no mode in the table hands out, so a mode that failed to set its flags would
        // show.
        g_mapModeFlags = 0x12345;
        SetMapMode(0, c.mode);
        EXPECT_EQ(g_mapModeFlags, c.flags) << c.mode;
        EXPECT_EQ(g_mapMode, c.mode);
    }
    for (int mode : {8, 11, 16, 17}) {
        g_mapModeFlags = 0x12345;
        SetMapMode(0, mode);
        EXPECT_EQ(g_mapModeFlags, 0x12345u) << mode << " keeps the word";
    }
}

TEST_F(MapModeRulesTest, TerrainModeAndTheFixedRulesAfterIt) {
    g_provinces[7].visible = 0;
    // A stale shade, to prove the mode overwrites it instead of working from it.
    g_provinces[7].mapColour = 5;
    g_selectedProvince = 2;
    SetMapMode(0, 1);
    EXPECT_EQ(g_provinces[0].colourSlot, 23);
    EXPECT_EQ(g_provinces[1].colourSlot, 2);
    EXPECT_EQ(g_provinces[2].colourSlot, 1);
    EXPECT_EQ(g_provinces[4].colourSlot, 8);
    EXPECT_EQ(g_provinces[5].colourSlot, 23);
    EXPECT_EQ(g_provinces[6].colourSlot, 0);
    EXPECT_EQ(g_provinces[7].colourSlot, 2 + kFogSlot) << "fogged";
    EXPECT_EQ(g_provinces[7].mapColour, 31) << "every mode starts from 31";
    EXPECT_EQ(g_provinces[2].mapColour, 15) << "the selection is 16 shades darker";
    // The unenterable rule replaces the mountain's terrain slot and also clears the visible flag
    // that SetUp had set.
    EXPECT_EQ(g_provinces[3].colourSlot, kUnenterableSlot);
    EXPECT_EQ(g_provinces[3].mapColour, 0);
    EXPECT_EQ(g_provinces[3].visible, 0);
    // Diplomatic land starts at shading 0; the selection stays at 0.
    SetMapMode(99, 3);
    EXPECT_EQ(g_provinces[2].mapColour, 0);
    // Province 0 is no selection.
    g_selectedProvince = 0;
    SetMapMode(0, 1);
    EXPECT_EQ(g_provinces[0].mapColour, 31);
}

TEST_F(MapModeRulesTest, PoliticalAndCountryModes) {
    CVQCountry& home = AddCountry(5);
    CVQCountry& enemy = AddCountry(6);
    CVQCountry& ally = AddCountry(7);
    g_countryTagTable[5].colour = 9;
    g_provinces[1].SetController(&home);
    g_provinces[1].SetOwner(&home);
    g_provinces[2].SetController(&enemy);
    g_provinces[4].SetController(&ally);
    g_provinces[7].visible = 0;
    // Set on country 5's side, the country mode 3 is asked about below: war gives slot 16, while
    // an ally shares slot 1 with the country's own land and is checked by its shade, 37.
    home.GetRelation(6).war = 1;
    home.GetRelation(7).allied = 1;

    SetMapMode(0, 0);
    EXPECT_EQ(g_provinces[1].colourSlot, 9);
    EXPECT_EQ(g_provinces[7].colourSlot, 2 + kFogSlot) << "no controller, fogged";
    EXPECT_EQ(g_provinces[5].colourSlot, 23);

    SetMapMode(5, 3);
    EXPECT_EQ(g_mapModeCountry, 5);
    EXPECT_EQ(g_provinces[1].colourSlot, 1);
    EXPECT_EQ(g_provinces[2].colourSlot, 16);
    EXPECT_EQ(g_provinces[4].colourSlot, 1);
    EXPECT_EQ(g_provinces[4].mapColour, 37);
    EXPECT_EQ(g_provinces[7].mapColour, 0);

    // Without that country and without a player nothing matches.
    SetMapMode(99, 3);
    EXPECT_EQ(g_provinces[1].colourSlot, 2);
    EXPECT_EQ(g_provinces[1].mapColour, 0);
    SetMapMode(99, 16);
    EXPECT_EQ(g_provinces[1].colourSlot, 10);
    SetMapMode(99, 17);
    EXPECT_EQ(g_provinces[1].colourSlot, 2);
    // The same resistance gives slot 16 when mode 11 is asked for country 5, and plain slot 2 when
    // asked for the absent 99.
    g_provinces[1].effectiveResistance = 4;
    SetMapMode(5, 11);
    EXPECT_EQ(g_provinces[1].colourSlot, 16);
    EXPECT_EQ(g_provinces[1].mapColour, 18);
    SetMapMode(99, 11);
    EXPECT_EQ(g_provinces[1].colourSlot, 2);
    // TearDown does not reset the tag table, so the colour is put back by hand. The checks above
    // are non-fatal, so a failed one still reaches this line.
    g_countryTagTable[5].colour = 0;
}

TEST_F(MapModeRulesTest, HighlightedControllersWithoutAControllerShowUnmarked) {
    CVQCountry& home = AddCountry(5);
    g_countryTagTable[5].colour = 9;
    g_provinces[1].SetController(&home);
    // One entry for each of the eight provinces, indexed by province id.
    g_provinceHighlight.assign(8, 1);
    g_provinceHighlight[4] = 0;
    SetMapMode(0, 18);
    EXPECT_EQ(g_provinces[1].colourSlot, 9);
    EXPECT_EQ(g_provinces[7].colourSlot, 0) << "highlighted land nobody controls";
    EXPECT_EQ(g_provinces[4].colourSlot, 0) << "not highlighted";
    g_countryTagTable[5].colour = 0;
}

}  // namespace

/*
 * Checks how terrain names become codes, how a province's code decides sea, land and water, and
 * how the terrain table is loaded. The table tests work on process-wide names, factors and texts,
 * so their fixture saves these first and puts them back afterwards. In between, a test writes its
 * table into a work folder and only then calls LoadTerrainTypes, which takes no argument and
 * leaves its results in the globals.
 */
#include "world/TerrainTypes.h"

#include "../core/WorkFolder.h"
#include "../support/ProvinceFixture.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(TerrainNameTest, ProvinceRowNamesGiveTerrainCodes) {
    // Letter case varies on purpose. A name with no terrain of its own, such as "swamp" or the
    // empty one, gives 0 just as "Plains" does, so 0 alone doesn't prove that a name was known.
    const std::pair<const char*, int> cases[] = {{"Ocean", 8},  {"sea", 8},      {"River", 9},  {"LAKE", 9},
                                                 {"Plains", 0}, {"clear", 0},    {"swamp", 0},  {"", 0},
                                                 {"forest", 1}, {"Mountain", 2}, {"desert", 3}, {"Marsh", 4},
                                                 {"hills", 5},  {"Jungle", 6},   {"urban", 7}};
    for (auto [name, code] : cases) EXPECT_EQ(TerrainCodeFromName(name), code) << name;
}

// Only ocean is sea; ocean and inland water are water; every other code, the code before a row
// is read among them, is land.
TEST(TerrainNameTest, SeaLandAndWaterFollowTheCode) {
    CProvinceFixture provinces(2);
    struct Case {
        int terrain;
        bool sea, land, water;
    };
    const Case cases[] = {{kTerrainSea, true, false, true},
                          {kTerrainInlandWater, false, false, true},
                          {kTerrainNone, false, true, false},
                          {kTerrainClear, false, true, false},
                          {kTerrainUrban, false, true, false}};
    for (const Case& c : cases) {
        provinces[1].SetTerrain(c.terrain);
        EXPECT_EQ(provinces[1].IsSea(), c.sea) << c.terrain;
        EXPECT_EQ(provinces[1].IsLand(), c.land) << c.terrain;
        EXPECT_EQ(provinces[1].IsWater(), c.water) << c.terrain;
    }
}

class TerrainTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kTerrainTypeCount; ++i) {
            m_names[i] = g_terrainNames[i];
            m_factors[i] = g_terrainFactors[i];
            const char* key = GetTerrainKey(i);
            // An empty m_texts entry means there is nothing to put back, which TearDown tests for.
            if (!g_text.IsMissing(key)) m_texts[i] = g_text.Lookup(key);
            // Numbered texts make the expected names independent of the texts loaded before.
            g_text.Store(key, ("name " + std::to_string(i)).c_str());
        }
    }
    void TearDown() override {
        for (int i = 0; i < kTerrainTypeCount; ++i) {
            g_terrainNames[i] = m_names[i];
            g_terrainFactors[i] = m_factors[i];
            if (!m_texts[i].empty()) g_text.Store(GetTerrainKey(i), m_texts[i].c_str());
        }
    }

    CWorkFolder m_folder;
    std::string m_names[kTerrainTypeCount];
    double m_factors[kTerrainTypeCount] = {};
    std::string m_texts[kTerrainTypeCount];
};

TEST_F(TerrainTableTest, TheSampleTableGivesElevenFactors) {
    // Binary mode keeps the line ends as they are in the sample file.
    std::ifstream in(std::filesystem::path(VQ_DATA_DIR) / "map" / "terrain types.csv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    m_folder.Write("map/terrain types.csv", text.str());
    LoadTerrainTypes();
    const double factors[kTerrainTypeCount] = {1.0, 1.5, 2.0, 1.25, 2.0, 1.5, 2.0, 1.25, 1.0, 1.0, 1.0};
    for (int i = 0; i < kTerrainTypeCount; ++i) {
        EXPECT_EQ(g_terrainNames[i], "name " + std::to_string(i));
        EXPECT_DOUBLE_EQ(g_terrainFactors[i], factors[i]) << i;
    }
    EXPECT_STREQ(GetTerrainKey(8), "TERRAIN_OCEAN");
    // The last valid index is 10; one past it gives null, not a key.
    EXPECT_EQ(GetTerrainKey(11), nullptr);
}

// A row without a factor keeps the factor held before; so does every row after the file's end.
TEST_F(TerrainTableTest, MissingFactorsKeepTheirValues) {
    // 7.0 appears nowhere in the table below, so a 7 afterwards means the factor was left alone.
    for (int i = 0; i < kTerrainTypeCount; ++i) g_terrainFactors[i] = 7.0;
    // Row 1 lacks the third field, row 2 has it empty and row 4 holds only a code: all three stay
    // 7. Row 3 gives 0.5 despite its extra field, and row 5 gives 3 without a closing line end.
    m_folder.Write("map/terrain types.csv",
                   "Code;Name;Factor\n0;Plains;1.5\n1;Forest\n2;Mountain;\n3;Desert;0.5;x\n4\n5;Hills;3");
    LoadTerrainTypes();
    const double factors[kTerrainTypeCount] = {1.5, 7.0, 7.0, 0.5, 7.0, 3.0, 7.0, 7.0, 7.0, 7.0, 7.0};
    for (int i = 0; i < kTerrainTypeCount; ++i) EXPECT_DOUBLE_EQ(g_terrainFactors[i], factors[i]) << i;
    // Row 10 isn't in the file, yet its name is still set from the texts.
    EXPECT_EQ(g_terrainNames[10], "name 10");
}

}  // namespace

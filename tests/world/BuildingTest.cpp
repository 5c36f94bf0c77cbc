#include "world/Building.h"

#include "../core/WorkFolder.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class BuildingTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeywordMap(); }

    // Reads a building block's body (the text after its "{").
    static void ReadBody(CBuilding& building, const std::string& body) {
        CScriptReader reader;
        reader.OpenText(body, "building");
        EXPECT_EQ(building.Read(&reader), 0);
    }

    // The building's saved form as the writer prints it.
    std::string Saved(CBuilding& building) {
        CLSList* tree = building.ToScript();
        {
            CScriptWriter writer;
            EXPECT_TRUE(writer.Open("building.txt"));
            tree->Write(writer, 0);
            EXPECT_TRUE(writer.Close());
        }
        CLScript::Release(tree);
        return m_folder.Read("building.txt");
    }

    CWorkFolder m_folder;
};

TEST_F(BuildingTest, ReadsSavedBlocksInAnyOrder) {
    struct Case {
        const char* body;
        int type, location;
        float size, currentSize;
    };
    const Case cases[] = {
        {"type = flak location = 12 size = 4 current_size = 2.5 }", 4, 12, 4.0f, 2.5f},
        {"current_size = 1 size = 3 location = 7 type = coastal_fort }", 2, 7, 3.0f, 1.0f},
        // A working size above the built size raises the built size.
        {"type = ic location = 1 size = 2 current_size = 5.5 }", 1, 1, 5.5f, 5.5f},
        // The identity and unknown keys, blocks included, are passed over.
        {"id = { type = 4 id = 9 } type = air_base odd = { a = 1 } location = 3 size = 1 current_size = 1 }",
         6, 3, 1.0f, 1.0f},
        {"type = province_disp25 whatever = 3 location = 9 size = 10 current_size = 4 }", 36, 9, 10.0f, 4.0f},
        // A block under a value key is passed over with everything in it.
        {"type = flak location = { size = 9 } size = 2 current_size = 1 }", 4, 0, 2.0f, 1.0f},
        // A province keyword is no saved keyword.
        {"type = coastalfort location = 2 }", 0, 2, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CBuilding building;
        ReadBody(building, std::string(c.body) + " after = 1");
        EXPECT_EQ(building.type, c.type);
        EXPECT_EQ(building.location, c.location);
        EXPECT_FLOAT_EQ(building.size, c.size);
        EXPECT_FLOAT_EQ(building.currentSize, c.currentSize);
    }
}

TEST_F(BuildingTest, SavedFormReadsBackEqualAndPrintsTheSame) {
    struct Case {
        int type, location;
        float size, currentSize;
    };
    const Case cases[] = {{1, 5, 12.5f, 3.25f},
                          {5, 100, 2.0f, 0.5f},
                          {7, 3, 10.0f, 10.0f},
                          {14, 9999, 1.0f, 0.0f},
                          {36, 1, 100.0f, 99.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CBuilding building;
        building.type = c.type;
        building.location = c.location;
        building.size = c.size;
        building.currentSize = c.currentSize;
        const std::string text = Saved(building);
        ASSERT_NE(text.find('{'), std::string::npos) << text;
        EXPECT_LT(text.find("type"), text.find("location")) << text;
        EXPECT_LT(text.find("location"), text.find("size")) << text;
        EXPECT_LT(text.find("size"), text.find("current_size")) << text;

        CBuilding back;
        ReadBody(back, text.substr(text.find('{') + 1));
        EXPECT_EQ(back.type, c.type);
        EXPECT_EQ(back.location, c.location);
        EXPECT_FLOAT_EQ(back.size, c.size);
        EXPECT_FLOAT_EQ(back.currentSize, c.currentSize);
        EXPECT_EQ(Saved(back), text);
    }
}

TEST_F(BuildingTest, KindsAreSetByTheirConstructors) {
    const CBuilding plain;
    const CAirBase air;
    const CNavalBase naval;
    EXPECT_EQ(plain.type, 0);
    EXPECT_FLOAT_EQ(plain.size, 0.0f);
    EXPECT_FALSE(plain.IsAirBase() || plain.IsNavalBase());
    EXPECT_EQ(air.type, 6);
    EXPECT_TRUE(air.IsAirBase());
    EXPECT_FALSE(air.IsNavalBase());
    EXPECT_FLOAT_EQ(air.efficiency, 0.0f);
    EXPECT_TRUE(air.basedUnits.IsEmpty());
    EXPECT_EQ(naval.type, 7);
    EXPECT_TRUE(naval.IsNavalBase());
    EXPECT_FALSE(naval.IsAirBase());
}

TEST_F(BuildingTest, SetTypeKeepsResearchSitesAboveZero) {
    struct Case {
        int type;
        float before, after;
    };
    const Case cases[] = {
        {9, 0.0f, 0.001f}, {10, 0.0005f, 0.001f}, {10, 2.0f, 2.0f}, {8, 0.0f, 0.0f}, {1, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        CBuilding building;
        building.currentSize = c.before;
        building.SetType(c.type);
        EXPECT_EQ(building.type, c.type);
        EXPECT_FLOAT_EQ(building.currentSize, c.after) << c.type << " " << c.before;
    }
}

TEST_F(BuildingTest, LevelsStayWithinTheTypesMaximum) {
    struct Case {
        int type;
        float maxLevel, value, level;
    };
    const Case cases[] = {
        {1, 100.0f, 150.0f, 100.0f}, {2, 10.0f, 12.0f, 10.0f},   {5, 2.0f, 3.0f, 2.0f},
        {5, 2.0f, 1.5f, 1.5f},       {11, 100.0f, 50.0f, 50.0f}, {12, 100.0f, 101.0f, 100.0f},
        {13, 10.0f, 11.0f, 10.0f},   {14, 100.0f, 99.0f, 99.0f}, {36, 100.0f, 200.0f, 100.0f},
        {0, 100.0f, 150.0f, 100.0f}, {7, 10.0f, -3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_FLOAT_EQ(GetBuildingMaxLevel(c.type), c.maxLevel);
        CBuilding building;
        building.type = c.type;
        EXPECT_FLOAT_EQ(CBuilding::CapLevel(building, c.value), c.level);
        building.SetLevel(c.value);
        EXPECT_FLOAT_EQ(building.currentSize, c.level);
    }
}

TEST_F(BuildingTest, ProvinceKeywordsNameTypes) {
    struct Case {
        const char* keyword;
        int type;
    };
    const Case cases[] = {{"ic", 1},
                          {"coastalfort", 2},
                          {"landfort", 3},
                          {"anti_air", 4},
                          {"infra", 5},
                          {"air_base", 6},
                          {"naval_base", 7},
                          {"radar_station", 8},
                          {"nuclear_power", 13},
                          {"province_disp3", 14},
                          {"province_disp25", 36},
                          {"coastal_fort", 0},
                          {"flak", 0},
                          {"infrastructure", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BuildingTypeFromKeyword(LookupKeywordId(c.keyword)), c.type) << c.keyword;
    EXPECT_EQ(BuildingTypeFromKeyword(-1), 0);
    EXPECT_EQ(BuildingTypeFromKeyword(kLastKeywordId + 1), 0);
}

TEST_F(BuildingTest, TypeTextsComeFromTheTextTable) {
    const char* keys[][2] = {{"QAVPP_INDUSTRY", "DESC_INDUSTRY"},
                             {"QAVPP_D03", "DESC_BUILDING_CIVIL_UNIVERSITY"},
                             {"QAVPP_D25", "DESC_D25"}};
    const int types[] = {1, 14, 36};
    for (int i = 0; i < 3; ++i) {
        // The table keeps no way to drop a key: texts it held are put back afterwards.
        const bool had[2] = {!g_text.IsMissing(keys[i][0]), !g_text.IsMissing(keys[i][1])};
        const std::string before[2] = {g_text.Lookup(keys[i][0]), g_text.Lookup(keys[i][1])};
        g_text.Store(keys[i][0], "name");
        g_text.Store(keys[i][1], "description");
        EXPECT_STREQ(GetBuildingTypeText(types[i]), "name") << types[i];
        EXPECT_STREQ(GetBuildingTypeDescription(types[i]), "description") << types[i];
        for (int k = 0; k < 2; ++k)
            if (had[k]) g_text.Store(keys[i][k], before[k].c_str());
    }
    for (int type : {0, 37, -1}) {
        EXPECT_EQ(GetBuildingTypeText(type), nullptr);
        EXPECT_EQ(GetBuildingTypeDescription(type), nullptr);
    }
}

TEST_F(BuildingTest, AirBaseEfficiencySharesItsSizeAmongBasedDivisions) {
    struct Case {
        float currentSize;
        int divisionsPerUnit;
        bool registered;
        float efficiency;
    };
    const Case cases[] = {
        {0.5f, 0, true, 0.5f},                          // no divisions: counted as one
        {3.0f, 0, true, 1.0f}, {3.0f, 2, true, 0.75f},  // two units of two divisions
        {8.0f, 2, true, 1.0f}, {0.5f, 2, false, 0.5f},  // units that are gone count nothing
    };
    for (const Case& c : cases) {
        CAirBase base;
        base.currentSize = c.currentSize;
        std::unique_ptr<CVQAirUnit> units[2];
        for (int i = 0; i < 2; ++i) {
            units[i] = std::make_unique<CVQAirUnit>(1);
            for (int d = 0; d < c.divisionsPerUnit; ++d) units[i]->AddDivision(0, "wing");
            const CVQID id(4712, 900 + i);
            if (c.registered) units[i]->SetID(id);
            base.basedUnits.AddTail(id);
        }
        EXPECT_EQ(base.UpdateEfficiency(), 1);
        EXPECT_FLOAT_EQ(base.efficiency, c.efficiency) << c.currentSize << " " << c.divisionsPerUnit;
    }
}

}  // namespace

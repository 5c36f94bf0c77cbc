/*
 * Checks buildings from their script form to their effect in play: reading and saving, type names
 * and texts, level limits, air base efficiency, load and range search, and the tooltip. The script
 * tests read a block's body into a building, or write its tree to a file in a work folder and read
 * that text back. The air base tests fill the base's lists of units and plans and check the
 * figures worked out from them. Tests that need texts, countries or rules put them in globals and
 * must take them back out before their locals die.
 */
#include "world/Building.h"

#include "ProvinceFixture.h"

#include "../core/WorkFolder.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "ai/AirPlan.h"
#include "rules/Global.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An air plan of no king that only holds units, as a base counts them.
class CBuildingTestAirPlan : public CAIAirPlan {
public:
    CBuildingTestAirPlan() : CAIAirPlan(nullptr) {}
    int GetPlanType() const override { return 55; }
    float GetValue() override { return 0.0f; }
    void TraceValue() override {}
};

class BuildingTest : public ::testing::Test {
protected:
    // Keywords are looked up in this map, so it has to exist before a block is read or a keyword
    // id is asked for.
    void SetUp() override { BuildKeywordMap(); }

    // Reads a building block's body (the text after its "{").
    static void ReadBody(CBuilding& building, const std::string& body) {
        // The reader starts behind the opening brace, so the building reads fields until it meets
        // the closing one. A result of 0 means success.
        CScriptReader reader;
        reader.OpenText(body, "building");
        EXPECT_EQ(building.Read(&reader), 0);
    }

    // The building's saved form as the writer prints it.
    std::string Saved(CBuilding& building) {
        // The caller owns the returned tree and releases it after writing.
        CLSList* tree = building.ToScript();
        {
            // The inner block ends the writer, closed and checked, before the file is read back,
            // so the text is complete.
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
        // The text after the closing brace belongs to whatever follows the block. Reading must
        // stop at the brace and still succeed.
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
    // The sizes differ from each other in most rows, so a mix-up of the two on saving or loading
    // would show.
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
        // This has to stop the test: without a brace, npos + 1 wraps to 0 and the whole text would
        // be read as a body.
        ASSERT_NE(text.find('{'), std::string::npos) << text;
        EXPECT_LT(text.find("type"), text.find("location")) << text;
        EXPECT_LT(text.find("location"), text.find("size")) << text;
        // The search for "size" also matches inside "current_size", eight characters in. Were the
        // two fields swapped, "size" would be found after "current_size" and this check would
        // fail.
        EXPECT_LT(text.find("size"), text.find("current_size")) << text;

        CBuilding back;
        ReadBody(back, text.substr(text.find('{') + 1));
        EXPECT_EQ(back.type, c.type);
        EXPECT_EQ(back.location, c.location);
        EXPECT_FLOAT_EQ(back.size, c.size);
        EXPECT_FLOAT_EQ(back.currentSize, c.currentSize);
        // The second save overwrites the same file, which does no harm because the first text is
        // already held in a string.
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
    // Types 9 and 10 are lifted to at least 0.001: 0.0005 becomes 0.001, while 2.0 is left alone.
    // Types 8 and 1 may stay at zero.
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
    // A value is clamped between 0 and the maximum of its type. Type 5 allows 2, so 3 becomes 2
    // and 1.5 stays; type 7 turns -3 into 0. Type 0 has a maximum of 100 as well.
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
        // CapLevel only returns the clamped value; SetLevel stores it as the working size. Both
        // must follow the same limits.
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
    // Province files and saved blocks spell some types differently, so "coastalfort" gives 2 here
    // while the saved word "coastal_fort" gives 0. The number in a province_disp keyword is 11
    // below its type: 3 gives 14 and 25 gives 36.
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
    // Ids just outside the keyword range must give type 0 as well, so a failed lookup can be
    // passed straight in.
    EXPECT_EQ(BuildingTypeFromKeyword(-1), 0);
    EXPECT_EQ(BuildingTypeFromKeyword(kLastKeywordId + 1), 0);
}

TEST_F(BuildingTest, TypeTextsComeFromTheTextTable) {
    const char* keys[][2] = {{"QAVPP_INDUSTRY", "DESC_INDUSTRY"},
                             {"QAVPP_D03", "DESC_BUILDING_CIVIL_UNIVERSITY"},
                             {"QAVPP_D25", "DESC_D25"}};
    // These go with the rows of keys by position: type 1 uses the first pair, 14 the second and 36
    // the third.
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
    // Types outside 1 to 36 have no text and give a null pointer, which callers must check before
    // printing.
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
    // Efficiency is the working size divided by the number of based divisions, at most 1. Two
    // units of two divisions make 4, so size 3 gives 3 / 4 = 0.75, and size 8 gives 2, cut to 1.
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
            // The base stores ids, not pointers. Without this call the id leads to no unit, so its
            // divisions are left out and the divisor stays at one.
            if (c.registered) units[i]->SetID(id);
            base.basedUnits.AddTail(id);
        }
        EXPECT_EQ(base.UpdateEfficiency(), 1);
        EXPECT_FLOAT_EQ(base.efficiency, c.efficiency) << c.currentSize << " " << c.divisionsPerUnit;
    }
}

TEST_F(BuildingTest, AirBaseLoadCountsTheFirstUnitOfEachPlanPerLevel) {
    struct Case {
        float size;
        std::vector<int> firstUnitDivisions;  // -1: a plan without units
        float ratio;
    };
    // The load is the sum of the first units' divisions over the built size: (3 + 1) / 2 = 2, and
    // (3 + 2) / 4 = 1.25 where the plan without units adds nothing.
    const Case cases[] = {
        {2.0f, {3, 1}, 2.0f},
        {4.0f, {3, -1, 2}, 1.25f},
        {1.0f, {}, 0.0f},
        {0.0f, {3}, 0.0f},  // a base of no size carries no load, rather than dividing by zero
    };
    for (const Case& c : cases) {
        CAirBase base;
        base.size = c.size;
        std::vector<std::unique_ptr<CAIAirPlan>> plans;
        std::vector<std::unique_ptr<CVQAirUnit>> units;
        for (int divisions : c.firstUnitDivisions) {
            plans.push_back(std::make_unique<CBuildingTestAirPlan>());
            if (divisions >= 0) {
                // The second unit of a plan never counts.
                for (int n : {divisions, 5}) {
                    units.push_back(std::make_unique<CVQAirUnit>(1));
                    for (int d = 0; d < n; ++d) units.back()->AddDivision(0, "wing");
                    // The plan's list holds plain pointers; the units vector owns the units and
                    // must outlive the ratio check below.
                    plans.back()->airUnits.AddTail(units.back().get());
                }
            }
            base.airPlans.AddTail(plans.back().get());
        }
        EXPECT_FLOAT_EQ(base.GetLoadRatio(), c.ratio) << c.size;
        base.airPlans.RemoveAll();  // the plans go first
    }
}

TEST_F(BuildingTest, AirBaseSortsProvincesByDistanceOnceAndSearchesTheRange) {
    // Provinces 1..16 on a line, 100 map pixels apart; the base stands in province 9.
    CProvinceFixture map(17);
    for (int id = 1; id < 17; ++id) map.SetRow(id, {kTerrainClear, 2, CPoint(id * 100, 0)});
    CAirBase base;
    base.location = 9;
    // The list is already filled with the 16 provinces in id order when the base is built, so the
    // map has to exist first. Sorting waits for the first search.
    ASSERT_EQ(base.provincesByDistance.size(), 16u);
    EXPECT_EQ(base.provincesByDistance.front(), 1);
    int index = -1;
    // The call returns the base's own list and writes the position found through the pointer.
    const std::vector<int>& sorted = base.FindRangeIndex(150.0f, &index);
    EXPECT_EQ(base.sorted, 1);
    ASSERT_EQ(sorted.size(), 16u);
    EXPECT_EQ(sorted[0], 9);
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(ProvinceDistance(9, sorted[i - 1]), ProvinceDistance(9, sorted[i])) << i;
    // count 17: p = 8, step 4 then 2; 100 x distance is 66 per province away.
    struct Case {
        float range;
        int index;
    };
    // For range 150, position 8 is four provinces away, 4 x 66 = 264, so the search goes down to
    // 4. That one is two away, 132, so it goes up to 6 and stops. Range 0 goes down twice, 8 - 4 -
    // 2 = 2, and a huge range goes up twice, 8 + 4 + 2 = 14.
    const Case cases[] = {{0.0f, 2}, {150.0f, 6}, {10000.0f, 14}};
    for (const Case& c : cases) {
        base.FindRangeIndex(c.range, &index);
        EXPECT_EQ(index, c.index) << c.range;
    }
    // Moving a province after the first search changes nothing: the order is kept.
    map.SetRow(16, {kTerrainClear, 2, CPoint(900, 0)});
    // Province 16 now shares the base's position, so a new sort would put it among the first two
    // entries.
    EXPECT_NE(base.FindRangeIndex(0.0f, &index)[1], 16);
}

TEST_F(BuildingTest, TooltipShowsSizesAndTheAntiAirPowerWithItsRadarBonus) {
    const char* keys[] = {"QAVPP_AA", "QAVPP_INDUSTRY", "AA_POWER", "AA_RADAR_BONUS"};
    const char* texts[] = {"Flak", "Industry", "Power %.1f%%", "Radar +%.0f%% %s%n"};
    bool had[4];
    std::string before[4];
    for (int i = 0; i < 4; ++i) {
        // What the text table held is noted before it is overwritten, so that it can be restored
        // at the end.
        had[i] = !g_text.IsMissing(keys[i]);
        before[i] = g_text.Lookup(keys[i]);
        g_text.Store(keys[i], texts[i]);
    }
    CVQGlobal global;
    global.miscCombat[26] = 0.5f;
    g_global = &global;
    CVQCountry country;
    country.SetID(CVQID(kIdTypeCountry, 3));
    country.AA_efficiency = 0.2f;
    country.radar_eff = 2.0f;
    g_countries[3] = &country;
    {
        // The inner block destroys the map while the country and the rules it refers to are still
        // registered.
        CProvinceFixture map(3);
        // The controller number must match the slot filled in g_countries, since the tooltip takes
        // the anti-air and radar values from that country.
        map.SetController(2, 3);
        map[2].AddBuilding(kBuildingTypeAntiAir, 2.0f);
        // GetBuilding gives read-only access, but the working size has to drop below the built one
        // for the tooltip to show two different numbers. The reference is used again after the
        // radar is added, so it must stay valid through that.
        CBuilding& flak = const_cast<CBuilding&>(map[2].GetBuilding(kBuildingTypeAntiAir));
        flak.currentSize = 1.5f;
        // The country's anti-air efficiency of 0.2 is shown as 20.0%. With no radar in the
        // province the bonus line is left out.
        EXPECT_STREQ(flak.GetTooltip(), "Flak\n1.50/2.00Power 20.0%");
        // Radar 1: f = 1 + 1 x 2 x 0.5 = 2. A conversion without its argument is printed as it is.
        map[2].AddBuilding(kBuildingTypeRadar, 1.0f);
        // The factor 2 doubles the power from 20% to 40%, and the bonus shown is the part above 1,
        // (2 - 1) x 100 = 100%.
        EXPECT_STREQ(flak.GetTooltip(), "Flak\n1.50/2.00Power 40.0%\nRadar +100% %s%n");
        map[2].AddBuilding(kBuildingTypeIndustry, 3.0f);
        // Other types get just the name and sizes. AddBuilding sets both sizes, hence 3.00/3.00.
        EXPECT_STREQ(map[2].GetBuilding(kBuildingTypeIndustry).GetTooltip(), "Industry\n3.00/3.00");
    }
    // Both globals point at locals of this test and must be cleared before it returns.
    g_countries[3] = nullptr;
    g_global = nullptr;
    for (int i = 0; i < 4; ++i)
        if (had[i]) g_text.Store(keys[i], before[i].c_str());
}

}  // namespace

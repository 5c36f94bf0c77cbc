// The unit type database that the rules object loads at start-up: condition modifiers, creation
// records with revolt claimants, division and brigade models.
#include "RulesTestSupport.h"

#include "country/Country.h"
#include "military/DivisionTemplate.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "world/Province.h"
#include "ProvinceFixture.h"

#include <sstream>

namespace {

// One model block of a land division with the given cost.
std::string LandModel(int cost) {
    // The cost works as a mark: tests give each block a different one and recognise by it which
    // block a loaded model came from.
    return "model = { cost = " + std::to_string(cost) + " maxspeed = 4 }\n";
}

// Each test writes its data files into a folder of its own, calls Load on the rules object and
// then checks the loaded tables together with the two report files. Since SetUp supplies a valid
// file for every type, a test only has to write the file it is about.
class UnitTypesTest : public ::testing::Test {
protected:
    // One test calls this again halfway through to get the default files back, so it has to work
    // on a folder that is already filled.
    void SetUp() override {
        BuildKeywordMap();
        m_global = std::make_unique<CVQGlobal>();
        // Every type gets a file of one model unless a test writes its own.
        for (int t = 0; t < 31; ++t)
            m_folder.Write(std::string("db/units/divisions/") + DivisionTypeKeyword(t) + ".txt",
                           LandModel(t));
        // Brigade files take the same model block as land divisions. The cost equals the type
        // number, here and in the division files above.
        for (int b = 0; b < 51; ++b)
            m_folder.Write(std::string("db/units/brigades/") + BrigadeTypeKeyword(b) + ".txt", LandModel(b));
        m_folder.Write("db/units/modifiers.csv", "Condition;x\n");
        m_folder.Write("db/revolt.txt", "");
    }
    void TearDown() override {
        m_global->Unload();
    }
    // The load reports into two files: missing files, types without models and bad modifier rows
    // go to Error.txt, while values out of range go to ParsingErrors.csv. Both are read afresh at
    // each call.
    std::string Errors() const { return m_folder.Read("Error.txt"); }
    std::string ParsingErrors() const { return m_folder.Read("ParsingErrors.csv"); }

    // Members are destroyed in reverse order, so the folder outlives the rules object that loaded
    // from it.
    CRulesFolder m_folder;
    std::unique_ptr<CVQGlobal> m_global;
};

// The table is stored by type first and row second, the other way round from the file. The cell in
// row 1, column 5 holds 1 * 100 + 5 = 105 and is found at unitModifiers[5][1].
TEST_F(UnitTypesTest, ModifierRowsCountFromTheHeaderAndCommentRowsKeepTheirPlace) {
    std::ostringstream table;
    table << "Condition;infantry;cavalry\n";
    for (int r = 0; r < 50; ++r) {
        if (r == 2) {
            // The row is skipped, but its number is used up: row 2 stays 0 for every type and the
            // next line still lands in row 3, giving 300 for type 0.
            table << "#;99;99;\n";
            continue;
        }
        table << "row" << r;
        // The header names only two types, yet the values of all 31 columns are taken by position.
        for (int t = 0; t < 31; ++t) table << ';' << (r * 100 + t);
        table << ";x\n";
    }
    m_folder.Write("db/units/modifiers.csv", table.str());
    m_global->Load();
    EXPECT_EQ(m_global->unitModifiers[0][0], 0);
    EXPECT_EQ(m_global->unitModifiers[5][1], 105);
    EXPECT_EQ(m_global->unitModifiers[0][2], 0);
    EXPECT_EQ(m_global->unitModifiers[0][3], 300);
    EXPECT_EQ(m_global->unitModifiers[30][47], 4730);
    // Rows 48 and 49 have no condition: reported once, stored nowhere.
    EXPECT_NE(Errors().find("modifiers.csv"), std::string::npos) << Errors();
}

// Statements outside the model blocks act on the blocks that follow them, so their order in the
// file matters. The first two blocks come before naval_unit_type and stay of kind 2, the last two
// become kind 4.
TEST_F(UnitTypesTest, DivisionFileSetsKindSpeedStepBrigadesAndModelIndexes) {
    m_folder.Write("db/units/divisions/armor.txt",
                   "max_speed_step = 0\nallowed_brigades = heavy_armor\nallowed_brigades = infantry\n" +
                       LandModel(10) + LandModel(11) +
                       "naval_unit_type = yes\nmax_speed_step = 3\nmodel = { cost = 12 seaattack = 5 }\n"
                       "max_speed_step = -1\nmodel = { cost = 13 }\n");
    m_global->Load();
    const auto& models = m_global->divisionModels[5];
    ASSERT_EQ(models.size(), 4u);
    const int kinds[] = {2, 2, 4, 4};
    // The third block follows max_speed_step = 3, which is cut to 2, and the fourth follows -1,
    // which is raised to 0.
    const int steps[] = {0, 0, 2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(models[static_cast<size_t>(i)]->kind, kinds[i]) << i;
        EXPECT_EQ(models[static_cast<size_t>(i)]->maxSpeedStep, steps[i]) << i;
        EXPECT_EQ(models[static_cast<size_t>(i)]->modelIndex, i);
        EXPECT_EQ(models[static_cast<size_t>(i)]->type, 5);
        EXPECT_FLOAT_EQ(models[static_cast<size_t>(i)]->cost, 10.0f + static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(models[2]->values[7], 5.0f);
    // The first index is the division type, the second the brigade type; heavy_armor is brigade 8.
    EXPECT_TRUE(m_global->allowedBrigades[5][8]);
    // "infantry" is no brigade keyword.
    for (int b = 0; b < 51; ++b)
        if (b != 8) {
            EXPECT_FALSE(m_global->allowedBrigades[5][b]) << b;
        }
    // 0 is accepted quietly; 3 and -1 are reported.
    const std::string parsing = ParsingErrors();
    EXPECT_NE(parsing.find("max_speed_step not in interval [0, 2]:\t3"), std::string::npos) << parsing;
    EXPECT_NE(parsing.find("max_speed_step not in interval [0, 2]:\t-1"), std::string::npos) << parsing;
}

// A model number beyond the last gives the first model, while a type out of range or without
// models gives null. Callers therefore have to check for null but need not know how many models a
// type has.
TEST_F(UnitTypesTest, ModelLookupsFallBackToTheFirstModelAndAnswerNullOutOfRange) {
    m_folder.Write("db/units/divisions/armor.txt", LandModel(10) + LandModel(11) + LandModel(12));
    m_folder.Write("db/units/divisions/militia.txt", "land_unit_type = yes\n");
    m_folder.Write("db/units/brigades/engineer.txt", "locked = yes\n" + LandModel(7) + LandModel(8));
    m_global->Load();
    EXPECT_EQ(m_global->GetDivisionModel(5, 2)->modelIndex, 2);
    EXPECT_EQ(m_global->GetDivisionModel(5, 5)->modelIndex, 0);
    // The armor file has models 0 to 2, so 3 is the first number past the end and must already
    // fall back.
    EXPECT_EQ(m_global->GetDivisionModel(5, 3)->modelIndex, 0);
    // Division types run from 0 to 30 and brigade types from 0 to 50, so 31 here and 51 below are
    // the first values outside.
    EXPECT_EQ(m_global->GetDivisionModel(31, 0), nullptr);
    EXPECT_EQ(m_global->GetDivisionModel(-1, 0), nullptr);
    // A type without models is reported at load and answers null.
    EXPECT_EQ(m_global->GetDivisionModel(11, 0), nullptr);
    EXPECT_NE(Errors().find("militia.txt has no model"), std::string::npos) << Errors();
    EXPECT_FLOAT_EQ(m_global->GetBrigadeModel(13, 1)->cost, 8.0f);
    EXPECT_FLOAT_EQ(m_global->GetBrigadeModel(13, 2)->cost, 7.0f);
    // The locked statement stands before the model blocks and reaches the models of its own file
    // only; type 12, from the default file, stays unlocked.
    EXPECT_TRUE(m_global->GetBrigadeModel(13, 0)->locked);
    EXPECT_FALSE(m_global->GetBrigadeModel(12, 0)->locked);
    EXPECT_EQ(m_global->GetBrigadeModel(51, 0), nullptr);
}

TEST_F(UnitTypesTest, AMissingUnitFileIsReportedAndItsTypeHasNoModels) {
    std::filesystem::remove(m_folder.GetRoot() / "db/units/brigades/police.txt");
    // SetUp wrote this file a moment ago, so a remembered path could still claim that it exists.
    InvalidateDataPathCache();
    // A missing file does not stop the load: the type is left with an empty model list and the
    // report names the path with backslashes.
    m_global->Load();
    EXPECT_TRUE(m_global->brigadeModels[12].empty());
    EXPECT_EQ(m_global->GetBrigadeModel(12, 0), nullptr);
    EXPECT_NE(Errors().find("Couldn't open file:db\\units\\brigades\\police.txt"), std::string::npos)
        << Errors();
}

TEST_F(UnitTypesTest, UnknownKeysEndTheLoadNamingKeyLineAndFile) {
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    // Keys are checked per kind of file: locked is accepted in a brigade file but unknown in a
    // division file. Inside a model block the set of known keys depends on whether the block is a
    // land or a naval one.
    const Case cases[] = {
        {"db/units/divisions/cavalry.txt", "model = { cost = 1 }\nspeed_step = 2\n",
         "unknown lhs in unit file"},
        {"db/units/divisions/cavalry.txt", "locked = yes\n", "unknown lhs in unit file"},
        {"db/units/brigades/police.txt", "allowed_divisions = infantry\n", "unknown lhs in unit file"},
        {"db/units/divisions/cavalry.txt", "model = { cost = 1\n wings = 2 }\n",
         "Unknown Type in LandDivision"},
        {"db/units/divisions/destroyer.txt", "naval_unit_type = yes\nmodel = { softattack = 1 }\n",
         "Unknown Type in NavalDivision"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_global->Unload();
        m_global = std::make_unique<CVQGlobal>();
        // The default files are written again so that the bad file of the previous case is gone
        // before this case writes its own.
        SetUp();
        m_folder.Write(c.file, c.text);
        const std::string report = FailureOf([&] { m_global->Load(); });
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
        // The report has to contain the bare file name, the part after the last slash: cavalry.txt
        // for db/units/divisions/cavalry.txt.
        EXPECT_NE(report.find(std::string(c.file).substr(std::string(c.file).rfind('/') + 1)),
                  std::string::npos)
            << report;
    }
    const std::string report = FailureOf([&] {
        m_global->Unload();
        m_folder.Write("db/units/divisions/cavalry.txt", "model = { cost = 1 }\n\nhorses = 4 ");
        m_global->Load();
    });
    EXPECT_NE(report.find("'horses = 4' Line = 3"), std::string::npos) << report;
}

TEST_F(UnitTypesTest, CreationRecordsFillAndClaimantsGoOnlyIntoProvincesThatExist) {
    // The provinces must exist before Load, because it checks ids against their count and writes
    // the claimants straight into them. Six provinces make 1 to 5 the valid ids, so 7 and 0 in the
    // CRO block are dropped.
    CProvinceFixture map(6);
    m_folder.Write(
        "db/revolt.txt",
        "SLO = { minimum = { 2 3 2 } extra = { 4 } capital = 2 no = YUG regular_id = xxx revolt = no\n"
        "        date = { year = 1939 month = march } intrinsic_gov_type = fascist }\n"
        "CRO = { minimum = { 3 7 0 } }\n"
        "QQQ = { capital = 9 }\n"
        "}\n"
        "IRE = { }\n");
    m_global->Load();
    const CVQCountryCreationInfo& slovakia = m_global->countryCreationInfo[57];
    EXPECT_EQ(slovakia.minimum, (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(slovakia.extra, (std::vector<int>{4}));
    EXPECT_EQ(slovakia.capital, 2);
    // The tag YUG is turned into its country id, whereas the unknown xxx on the next line becomes
    // 0.
    EXPECT_EQ(slovakia.no, 21);
    EXPECT_EQ(slovakia.regular_id, 0);
    EXPECT_FALSE(slovakia.revolt);
    EXPECT_TRUE(slovakia.liberate);
    EXPECT_EQ(slovakia.intrinsic_gov_type, 1);
    EXPECT_EQ(slovakia.date.GetYear(), 1939);
    // Months count from 0, so march is 2.
    EXPECT_EQ(slovakia.date.GetMonth(), 2);
    // Ids outside 1 .. count - 1 are dropped with a report.
    EXPECT_EQ(m_global->countryCreationInfo[56].minimum, (std::vector<int>{3}));
    EXPECT_NE(ParsingErrors().find("CRO"), std::string::npos) << ParsingErrors();
    // SLO lists province 2 twice and is entered twice, as duplicates are kept. Province 3 gets its
    // claimants in file order, 57 before 56, and province 4 gets none because it appears only
    // under extra.
    EXPECT_EQ(map[2].revoltClaimants, (std::vector<int>{57, 57}));
    EXPECT_EQ(map[3].revoltClaimants, (std::vector<int>{57, 56}));
    EXPECT_TRUE(map[4].revoltClaimants.empty());
    // An unknown tag fills the record of country 0; the stray "}" is passed over.
    EXPECT_EQ(m_global->countryCreationInfo[0].capital, 9);
    // An empty block still yields a usable record, and these are the values it starts from.
    const CVQCountryCreationInfo& ireland = m_global->countryCreationInfo[26];
    EXPECT_TRUE(ireland.revolt);
    EXPECT_TRUE(ireland.liberate);
    EXPECT_EQ(ireland.intrinsic_gov_type, 4);
}

// With no provinces loaded the only bound is the id limit: 9999 passes and 10000 is the first id
// dropped.
TEST_F(UnitTypesTest, WithoutProvincesNoClaimantIsWrittenAndIdsAreCheckedAgainstTheIdLimit) {
    m_folder.Write("db/revolt.txt",
                   "SLO = { minimum = { 9999 10000 } intrinsic_gov_type = market_liberal }\n");
    m_global->Load();
    EXPECT_EQ(m_global->countryCreationInfo[57].minimum, (std::vector<int>{9999}));
    EXPECT_EQ(m_global->countryCreationInfo[57].intrinsic_gov_type, 4);
}

// An unknown tag or id falls back to 0, but an unknown statement or idea ends the load.
TEST_F(UnitTypesTest, CreationBlockErrorsAreFatal) {
    const char* cases[][2] = {
        {"SLO = { colour = red }\n", "Unknown statement."},
        {"SLO = { nationalidentity = no_such_idea }\n", "Country : Unknown idea found"},
    };
    for (const auto& c : cases) {
        m_folder.Write("db/revolt.txt", c[0]);
        const std::string report = FailureOf([&] { m_global->Load(); });
        EXPECT_NE(report.find(c[1]), std::string::npos) << report;
        // The same rules object loads again for the next case, so what the interrupted load left
        // behind has to go first.
        m_global->Unload();
    }
}

// Running out of text closes the open block without an error, and the values read up to that point
// are kept: both province ids and the model with its cost.
TEST_F(UnitTypesTest, AFileEndingInsideABlockEndsTheLoad) {
    m_folder.Write("db/revolt.txt", "SLO = { minimum = { 3 4 \n");
    m_folder.Write("db/units/divisions/armor.txt", "model = { cost = 3 \n");
    m_global->Load();
    EXPECT_EQ(m_global->countryCreationInfo[57].minimum, (std::vector<int>{3, 4}));
    ASSERT_EQ(m_global->divisionModels[5].size(), 1u);
    EXPECT_FLOAT_EQ(m_global->divisionModels[5][0]->cost, 3.0f);
}

// A stock not given in the file is derived from the consumption. Land supply is 1.5 * 14 = 21 and
// land fuel 2 * 7 = 14, while naval fuel is 2 * 30 = 60. A stock that is given, like the naval
// supply of 5, is kept.
TEST(DivisionTemplateTest, StocksFollowTheConsumptionsAndWritersKeepTheirKeys) {
    BuildKeywordMap();
    CScriptReader reader;
    CLandDivisionTemplate land;
    // Read expects the opening brace to be consumed already, so the text starts with the first key
    // and ends with the closing brace.
    reader.OpenText("supplyconsumption = 1.5 fuelconsumption = 2 }", "land");
    land.Read(reader);
    EXPECT_FLOAT_EQ(land.maxSupplyStock, 21.0f);
    EXPECT_FLOAT_EQ(land.maxOilStock, 14.0f);
    CNavalDivisionTemplate naval;
    reader.OpenText("fuelconsumption = 2 max_supply_stock = 5 }", "naval");
    naval.Read(reader);
    EXPECT_FLOAT_EQ(naval.maxOilStock, 60.0f);
    EXPECT_FLOAT_EQ(naval.maxSupplyStock, 5.0f);
    CAirDivisionTemplate air;
    reader.OpenText("range = 700 }", "air");
    air.Read(reader);
    EXPECT_FLOAT_EQ(air.baseRange, 700.0f);

    // Collects the key names in the order written and releases the list, so a list passed in must
    // not be used afterwards.
    auto keys = [](CLSList* list) {
        std::vector<std::string> names;
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            names.emplace_back(g_keywordNames[node->value->GetTokenId()]);
        CLScript::Release(list);
        return names;
    };
    const std::vector<std::string> airKeys = keys(air.ToScript());
    // The air writer gives 23 keys although only range was read. The land writer below gives just
    // four: the two consumptions that were read and the two stocks derived from them.
    EXPECT_EQ(airKeys.size(), 23u);
    EXPECT_EQ(airKeys[1], "cost");
    const std::vector<std::string> landKeys = keys(land.ToScript());
    EXPECT_EQ(landKeys, (std::vector<std::string>{"supplyconsumption", "fuelconsumption", "max_supply_stock",
                                                  "max_oil_stock"}));
}

// A word that names no type converts to the number of types, 31 for divisions and 51 for brigades.
// In the other direction a type out of range becomes infantry for divisions and none for brigades.
TEST(DivisionTemplateTest, TypeKeywordsConvertBothWays) {
    BuildKeywordMap();
    EXPECT_EQ(DivisionTypeFromText("transports"), 30);
    EXPECT_EQ(DivisionTypeFromText("Transport"), 30);
    EXPECT_EQ(DivisionTypeFromText("artillery"), 31);
    EXPECT_EQ(BrigadeTypeFromText("b_u20"), 50);
    EXPECT_EQ(BrigadeTypeFromText("infantry"), 51);
    EXPECT_EQ(DivisionTypeToToken(30), LookupKeywordId("transport"));
    EXPECT_EQ(DivisionTypeToToken(0), LookupKeywordId("infantry"));
    EXPECT_EQ(DivisionTypeToToken(31), LookupKeywordId("infantry"));
    EXPECT_EQ(BrigadeTypeToToken(0), LookupKeywordId("none"));
    EXPECT_EQ(BrigadeTypeToToken(60), LookupKeywordId("none"));
    // Brigade type 0 stands for no brigade, so it has a keyword but no name.
    EXPECT_EQ(GetBrigadeTypeName(0), nullptr);
    EXPECT_EQ(BrigadeTypeTextKey("SNAME_", 7), "SNAME_LIGHT_ARMOR_BRI");
    EXPECT_EQ(DivisionTypeTextKey("LDESC_", 29), "LDESC_NUCLEAR_SUBMARINE");
}

}  // namespace

/*
 * Checks the data files that the country code reads: the text table must hold the keys named here,
 * and the rule files must load into lists and a matrix of the expected shape. Each test works in
 * its own rules folder, into which SetUp copies the db and config data before anything is read.
 */
#include "CountryTestSupport.h"

namespace {

class CountryDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.CopyData("db");
        m_folder.CopyData("config");
    }
    CRulesFolder m_folder;
    CCountryWorld m_world;
};

TEST_F(CountryDataTest, EveryPolicyAndTradeKeyHasAText) {
    CText text;
    text.Load(0);
    const char* keys[] = {
        "NEG_ONE", "NEG_TA", "NEG_NOTHING", "NEG_FOR", "RESOURCE_SUPPLY", "RESOURCE_OIL", "RESOURCE_METAL",
        "RESOURCE_RARE_MATERIALS", "RESOURCE_ENERGY", "RESOURCE_MONEY", "DOMESTIC_DEM_DEM", "DOMESTIC_DEM_ADEM",
        "DOMESTIC_POL_GOV", "DOMESTIC_DOW_COST", "DOMESTIC_PART_RISK", "DOMESTIC_CG_DEMAND", "DOMESTIC_FRE_DISN",
        "DOMESTIC_FRE_DISO", "DOMESTIC_FRE_CINT", "DOMESTIC_DISSENT_GROWTH", "DOMESTIC_TEAM_SALARY",
        "DOMESTIC_ARMY_SALARY", "DOMESTIC_FRM_CGM", "DOMESTIC_FRM_PRC", "DOMESTIC_FRM_IC", "DOMESTIC_UPG_COST",
        "DOMESTIC_GEARING_BONUS", "DOMESTIC_ORG_BONUS", "DOMESTIC_DEF_PRC", "DOMESTIC_DEF_CGM", "DOMESTIC_PRA_MAN",
        "DOMESTIC_INT_COST", "DOMESTIC_INT_REL", "DOMESTIC_REQ_BELLIGERENCE", "DOMESTIC_CAN_ALLY",
        "DOMESTIC_CANNOT_ALLY",
    };
    for (const char* key : keys) EXPECT_FALSE(text.IsMissing(key)) << key;
    // Each stem is tried with both ends, so DOMNAME_DEM_ stands for DOMNAME_DEM_L and
    // DOMNAME_DEM_R: fourteen keys from seven stems.
    for (const char* end : {"DOMNAME_DEM_", "DOMNAME_POL_", "DOMNAME_FRE_", "DOMNAME_FRM_", "DOMNAME_PRO_",
                            "DOMNAME_DEF_", "DOMNAME_INT_"})
        for (const char* side : {"L", "R"}) EXPECT_FALSE(text.IsMissing((std::string(end) + side).c_str())) << end;
}

TEST_F(CountryDataTest, SampleRulesGiveThePolicyLockAndTheMatrix) {
    CScriptReader reader;
    reader.Open("db\\misc.txt");
    ASSERT_EQ(reader.ReadAssignment(), 1);
    EXPECT_STREQ(reader.GetKey().GetText(), "economy");
    std::vector<int> economy;
    reader.ReadIntListPlain(economy);
    // Asserted rather than expected, because entries 84 to 90 are read next and a shorter list
    // would be read past its end.
    ASSERT_EQ(economy.size(), 116u);
    EXPECT_GT(economy[84], 0);
    EXPECT_GT(economy[88], economy[89]);
    EXPECT_GT(economy[90], 0);

    LoadIdeologyMatrix();
    EXPECT_EQ(m_folder.Read("Error.txt"), "");
    int democracies = 0;
    for (const auto& row : g_ideologyMatrix)
        for (int type : row) democracies += IsDemocraticGovernment(type) ? 1 : 0;
    EXPECT_EQ(democracies, 50);
}

}  // namespace

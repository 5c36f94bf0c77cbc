// The sample scenario's countries as the map tool writes them from its 1936 tables.
#include "MapFiles.h"
#include "ScenarioWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using maptool_test::ReadBytes;

class ScenarioWriterTest : public ::testing::Test {
protected:
    ScenarioWriterTest() {
        std::random_device random;
        m_root = fs::temp_directory_path() / ("vq_scenario_writer_" + std::to_string(random()));
        fs::create_directories(m_root / "out");
        fs::create_directories(m_root / "world");
    }
    ~ScenarioWriterTest() override {
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    void Write(const std::string& relative, const std::string& text) const { std::ofstream(m_root / relative) << text; }
    std::string Written() const { return ReadBytes(m_root / "data/scenarios/data/1936_countries.txt"); }

    fs::path m_root;
};

// The committed file is what the tool makes of the committed tables: map and scenario agree.
TEST_F(ScenarioWriterTest, CommittedCountriesAreWhatTheToolWritesFromItsTables) {
    const fs::path source = fs::path(VQ_DATA_DIR).parent_path();
    maptool::WriteScenarioCountries((source / "tools/map/world").string(), (source / "tools/map/out").string(),
                                    (m_root / "data").string());
    const std::string committed = ReadBytes(fs::path(VQ_DATA_DIR) / "scenarios/data/1936_countries.txt");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(Written() == committed) << "run: map_tool --scenario tools/map/world data tools/map/out";
}

TEST_F(ScenarioWriterTest, EachOwnerGetsItsBlockWithCapitalArmyAndHandWrittenLines) {
    Write("out/owners.txt", "AAA 3 4 5\nBBB 7\n");
    Write("out/controllers.txt", "AAA 3 4\nBBB 5 7\n");
    Write("out/national.txt", "AAA 3\nBBB 7\n");
    Write("out/capitals.txt", "AAA 4\n");
    Write("world/countries.txt", "; notes\ncountry BBB {\n\tdissent = 2\n\tleader = {\n\t}\n}\n");
    maptool::WriteScenarioCountries((m_root / "world").string(), (m_root / "out").string(), (m_root / "data").string());
    const std::string text = Written();
    const size_t a = text.find("\ttag = AAA\n");
    const size_t b = text.find("\ttag = BBB\n");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    const std::string blockA = text.substr(a, b - a);
    const std::string blockB = text.substr(b);
    EXPECT_NE(blockA.find("\tcapital = 4\n"), std::string::npos);
    EXPECT_NE(blockA.find("ownedprovinces = {\n\t\t3 4 5\n\t}"), std::string::npos);
    EXPECT_NE(blockA.find("controlledprovinces = {\n\t\t3 4\n\t}"), std::string::npos);
    EXPECT_NE(blockA.find("nationalprovinces = {\n\t\t3\n\t}"), std::string::npos);
    EXPECT_NE(blockA.find("\t\tlocation = 4\n"), std::string::npos) << "the home army stands in the capital";
    EXPECT_NE(blockA.find("\tstrat_redeploy = yes\n"), std::string::npos);
    EXPECT_EQ(blockA.find("dissent"), std::string::npos);
    EXPECT_NE(blockB.find("\tcapital = 7\n"), std::string::npos) << "no capital in the table: the first province";
    EXPECT_NE(blockB.find("\tdissent = 2\n\tleader = {\n\t}\n}\n"), std::string::npos) << "the hand-written lines close the block";
}

TEST_F(ScenarioWriterTest, HandWrittenPartsOfCountriesWithoutLandOrClosingLineAreRefused) {
    Write("out/owners.txt", "AAA 3\n");
    Write("out/controllers.txt", "AAA 3\n");
    Write("out/national.txt", "AAA 3\n");
    Write("out/capitals.txt", "");
    for (const char* parts : {"country ZZZ {\n}\n", "country AAA {\n\tdissent = 2\n"}) {
        SCOPED_TRACE(parts);
        Write("world/countries.txt", parts);
        EXPECT_THROW(maptool::WriteScenarioCountries((m_root / "world").string(), (m_root / "out").string(),
                                                     (m_root / "data").string()),
                     std::runtime_error);
    }
}

}  // namespace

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

// Each test works in a private tree under the temporary folder. "world" and "out" hold the tables
// it writes by hand, and WriteScenarioCountries takes world, out and data folders in that order.
// The result is read back through Written().
class ScenarioWriterTest : public ::testing::Test {
protected:
    // The random suffix keeps test processes that run side by side out of each other's files. No
    // "data" folder is made here, so the writer has to create the path it writes to.
    ScenarioWriterTest() {
        std::random_device random;
        m_root = fs::temp_directory_path() / ("vq_scenario_writer_" + std::to_string(random()));
        fs::create_directories(m_root / "out");
        fs::create_directories(m_root / "world");
    }
    // The error_code overload reports a failed removal instead of throwing, because an exception
    // leaving a destructor would end the whole test run.
    ~ScenarioWriterTest() override {
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    // The temporary stream is flushed and closed at the end of the statement, so the writer called
    // next sees the full text. Opening truncates, so a second Write to the same name replaces the
    // first.
    void Write(const std::string& relative, const std::string& text) const { std::ofstream(m_root / relative) << text; }
    std::string Written() const { return ReadBytes(m_root / "data/scenarios/data/1936_countries.txt"); }

    fs::path m_root;
};

// The committed file is what the tool makes of the committed tables: map and scenario agree.
TEST_F(ScenarioWriterTest, CommittedCountriesAreWhatTheToolWritesFromItsTables) {
    // parent_path() only strips the last component, so VQ_DATA_DIR must end without a slash;
    // otherwise this would name the data folder again and not the root that also holds tools/.
    const fs::path source = fs::path(VQ_DATA_DIR).parent_path();
    // Both inputs are the committed folders, but the result goes to the temporary tree, so the run
    // leaves the committed scenario as it was.
    maptool::WriteScenarioCountries((source / "tools/map/world").string(), (source / "tools/map/out").string(),
                                    (m_root / "data").string());
    const std::string committed = ReadBytes(fs::path(VQ_DATA_DIR) / "scenarios/data/1936_countries.txt");
    // Two empty texts would compare equal, so the comparison below means something only once this
    // holds.
    ASSERT_FALSE(committed.empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files; the message gives
    // the command that writes the committed file anew.
    EXPECT_TRUE(Written() == committed) << "run: map_tool --scenario tools/map/world data tools/map/out";
}

TEST_F(ScenarioWriterTest, EachOwnerGetsItsBlockWithCapitalArmyAndHandWrittenLines) {
    Write("out/owners.txt", "AAA 3 4 5\nBBB 7\n");
    // Province 5 is owned by AAA but controlled by BBB, so a writer that mixed up the two tables
    // would fail the checks on AAA's block.
    Write("out/controllers.txt", "AAA 3 4\nBBB 5 7\n");
    Write("out/national.txt", "AAA 3\nBBB 7\n");
    Write("out/capitals.txt", "AAA 4\n");
    // The nested leader block has its own indented closing brace. Only the unindented one ends the
    // country's part, so both must come through in order.
    Write("world/countries.txt", "; notes\ncountry BBB {\n\tdissent = 2\n\tleader = {\n\t}\n}\n");
    maptool::WriteScenarioCountries((m_root / "world").string(), (m_root / "out").string(), (m_root / "data").string());
    const std::string text = Written();
    const size_t a = text.find("\ttag = AAA\n");
    const size_t b = text.find("\ttag = BBB\n");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // This slice needs AAA written before BBB. It also takes in the opening of BBB's block but
    // stops at BBB's tag, so BBB's dissent line cannot appear in it by right.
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
    // ZZZ owns nothing in owners.txt, and the second text ends before AAA's closing brace. The
    // other tables stay the same in both rounds.
    for (const char* parts : {"country ZZZ {\n}\n", "country AAA {\n\tdissent = 2\n"}) {
        SCOPED_TRACE(parts);
        Write("world/countries.txt", parts);
        EXPECT_THROW(maptool::WriteScenarioCountries((m_root / "world").string(), (m_root / "out").string(),
                                                     (m_root / "data").string()),
                     std::runtime_error);
    }
}

// Stocks and home armies follow the country's table: the larger country starts with more of
// each, its army stands in corps of at most four divisions over its home provinces, the first in
// the capital (unless its orders of battle are written by hand); a country without a table gets
// the smallest start.
TEST_F(ScenarioWriterTest, StocksAndHomeArmiesFollowTheCountrysTable) {
    Write("out/owners.txt", "BIG 1 2 3 4 5 6\nHND 20 21\nSML 9\nNON 11\n");
    Write("out/controllers.txt", "BIG 1 2 3 4 5 6\nHND 20 21\nSML 9\nNON 11\n");
    Write("out/national.txt", "BIG 1 2 3 4 5 6\nHND 20 21\nSML 9\nNON 11\n");
    // BIG's capital is 4 and not its first province 1, so the check on the first corps can tell
    // the capital from the fallback.
    Write("out/capitals.txt", "BIG 4\n");
    Write("world/economy.txt", "; tag ic manpower oil metal energy rare infrastructure\n"
                               "economy BIG 40 100 10 20 60 10 50\neconomy SML 1 10 0 1 1 0 20\n"
                               "economy HND 40 100 10 20 60 10 50\n");
    Write("world/countries.txt", "country HND {\n\tlandunit = {\n\t\tname = \"Own Army\"\n\t}\n}\n");
    maptool::WriteScenarioCountries((m_root / "world").string(), (m_root / "out").string(), (m_root / "data").string());
    const std::string text = Written();
    // Cuts one country's text from its tag line to the start of the next country, or to the end
    // for the last one. An unknown tag gives an empty string, tested before substr, which would
    // throw on npos.
    auto block = [&](const char* tag) {
        const size_t at = text.find(std::string("\ttag = ") + tag + "\n");
        const size_t end = text.find("\ncountry = {", at);
        return at == std::string::npos ? std::string() : text.substr(at, end == std::string::npos ? end : end - at);
    };
    // The 4 is the tab plus " = ", so for "oil" the number starts 7 characters after the match. A
    // missing key gives -1, which fails the check for a stock above 0.
    auto stock = [](const std::string& b, const std::string& key) {
        const size_t at = b.find("\t" + key + " = ");
        return at == std::string::npos ? -1L : std::stol(b.substr(at + key.size() + 4));
    };
    auto count = [](const std::string& b, const std::string& what) {
        size_t n = 0;
        for (size_t at = b.find(what); at != std::string::npos; at = b.find(what, at + 1)) ++n;
        return n;
    };
    const std::string big = block("BIG"), small = block("SML"), none = block("NON");
    ASSERT_FALSE(big.empty());
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(none.empty());
    for (const char* key : {"manpower", "money", "supplies", "oil", "metal", "energy", "rare_materials"}) {
        SCOPED_TRACE(key);
        EXPECT_GT(stock(big, key), stock(small, key));
        // SML's economy line has 0 for oil and for rare, yet it must still start with some of
        // each.
        EXPECT_GT(stock(small, key), 0);
        EXPECT_LE(stock(none, key), stock(small, key));
    }
    EXPECT_EQ(count(big, " type = infantry "), 12u) << "2 + 40 / 4 divisions, at most 12";
    EXPECT_EQ(count(big, "\tlandunit = {"), 3u) << "corps of four";
    // By the same sum 2 + 1 / 4 is 2 in whole numbers, which fits in one corps.
    EXPECT_EQ(count(small, " type = infantry "), 2u);
    EXPECT_EQ(count(small, "\tlandunit = {"), 1u);
    // A country with its own hand-written army keeps a home army of two beside it.
    const std::string own = block("HND");
    EXPECT_EQ(count(own, " type = infantry "), 2u) << own;
    // One is the home army and the other the hand-written unit, which lists no divisions and so
    // adds nothing to the infantry count.
    EXPECT_EQ(count(own, "\tlandunit = {"), 2u) << own;
    const size_t first = big.find("\tlandunit = {");
    // Equal positions mean that the first location line after the first corps opens is the one
    // naming province 4.
    EXPECT_EQ(big.substr(first).find("\t\tlocation = 4\n"), big.substr(first).find("\t\tlocation = ")) << "the first corps in the capital";
    EXPECT_NE(big.find("name = \"BIG 2nd Corps\""), std::string::npos);
    // Division numbers run on through the country's three corps and do not restart in each, so the
    // last one is the 12th.
    EXPECT_NE(big.find("name = \"12th Division\""), std::string::npos);
}

}  // namespace

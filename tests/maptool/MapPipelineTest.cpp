// The whole map pipeline on a small world (a continent with a lake, an island, an island across
// the date line) at a coarse raster: the same input gives the same bytes, and the files agree
// with each other.
#include "MapFiles.h"
#include "MapWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

using maptool_test::ReadBytes;

class MapPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        m_root = fs::temp_directory_path() / ("vq_maptool_" + std::to_string(random()));
        fs::remove_all(m_root);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    maptool::SMapReport Build(const std::string& name) {
        maptool::SMapOptions o;
        o.topoJsonPath = std::string(VQ_FIXTURES) + "/small.topo.json";
        o.worldFolder = std::string(VQ_FIXTURES) + "/world";
        o.dataFolder = (m_root / name / "data").string();
        o.outFolder = (m_root / name / "out").string();
        o.divisor = 16;
        o.wholeWorld = false;
        return maptool::BuildMap(o);
    }
    fs::path m_root;
};

TEST_F(MapPipelineTest, TheSameWorldGivesTheSameBytesAndFilesThatAgree) {
    const maptool::SMapReport report = Build("first");
    Build("second");
    EXPECT_EQ(report.lakes, 1) << "the listed lake";
    EXPECT_GE(report.land, 4);
    EXPECT_GE(report.sea, 2);

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(m_root / "first"))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), m_root / "first"));
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 12u);
    for (const fs::path& file : files)
        EXPECT_TRUE(ReadBytes(m_root / "first" / file) == ReadBytes(m_root / "second" / file)) << file;

    const fs::path map = m_root / "first" / "data" / "map";
    const std::string ids = ReadBytes(map / "id.tbl");
    const maptool_test::CIdRows rows(ids);
    ASSERT_EQ(rows.Problem(), "");
    EXPECT_TRUE(ReadBytes(map / "boundbox.tbl") == maptool::BuildBoundingBoxTable(ids));
    const auto provinceRows =
        maptool_test::ReadRows(ReadBytes(m_root / "first" / "data" / "db" / "province.csv"));
    const maptool_test::SAdjacency adjacency = maptool_test::ReadAdjacency(ReadBytes(map / "adjacent.tbl"));
    maptool_test::ExpectAdjacencySound(adjacency, provinceRows);
    maptool_test::ExpectLevelZeroMatchesIds(ids, ReadBytes(map / "lightmap1.tbl"), adjacency.count, 8);

    // The island across the date line is land on both sides of the seam, and only there: a ring
    // filled without unwrapping would paint the row around the world. Provinces never cross the
    // seam, so each side is a province of its own.
    const std::vector<int> line = rows.Row(static_cast<int>(maptool::ProjectY(-25)));
    auto at = [&](double lon) { return line[static_cast<size_t>(maptool::ProjectX(lon))]; };
    auto terrain = [&](int id) { return provinceRows.at(static_cast<size_t>(id) + 1).at(6); };
    for (double lon : {175.0, -175.0}) EXPECT_NE(terrain(at(lon)), "sea") << lon;
    for (double lon : {160.0, -160.0, 0.0}) EXPECT_EQ(terrain(at(lon)), "sea") << lon;
    EXPECT_NE(at(175), at(-175));
    // The lake is a province of its own with area "Lake", inside the continent.
    const int lake =
        rows.Row(static_cast<int>(maptool::ProjectY(35)))[static_cast<size_t>(maptool::ProjectX(10))];
    EXPECT_EQ(provinceRows.at(static_cast<size_t>(lake) + 1).at(2), "Lake");
}

// A sea province whose centre a named sea's box holds carries the sea's name (a letter each when
// several); seas outside keep their region's area name.
TEST_F(MapPipelineTest, ANamedSeaNamesTheSeaProvincesInsideItsBox) {
    Build("named");
    const fs::path data = m_root / "named" / "data";
    const std::string ids = ReadBytes(data / "map" / "id.tbl");
    const maptool_test::CIdRows rows(ids);
    const auto provinceRows = maptool_test::ReadRows(ReadBytes(data / "db" / "province.csv"));
    std::map<std::string, std::string> names;
    for (const auto& row : maptool_test::ReadRows(ReadBytes(data / "config" / "province_names.csv")))
        if (row.size() > 1) names[row[0]] = row[1];
    auto provinceAt = [&](double lon, double lat) {
        return rows.Row(static_cast<int>(maptool::ProjectY(lat)))[static_cast<size_t>(maptool::ProjectX(lon))];
    };
    auto nameOf = [&](int id) { return names["PROV" + std::to_string(id)]; };
    const int inside = provinceAt(160, -25);
    const int outside = provinceAt(0, -25);
    ASSERT_EQ(provinceRows.at(static_cast<size_t>(inside) + 1).at(6), "sea");
    ASSERT_EQ(provinceRows.at(static_cast<size_t>(outside) + 1).at(6), "sea");
    EXPECT_EQ(nameOf(inside).rfind("Test Deep", 0), 0u) << nameOf(inside);
    EXPECT_EQ(nameOf(outside).rfind("North Sea", 0), 0u) << nameOf(outside);
    // The named sea's provinces have names of their own.
    std::set<std::string> seen;
    int named = 0;
    for (const auto& [key, name] : names)
        if (name.rfind("Test Deep", 0) == 0) {
            ++named;
            EXPECT_TRUE(seen.insert(name).second) << name;
        }
    EXPECT_GE(named, 1);
}

TEST_F(MapPipelineTest, BrokenInputFailsWithAMessage) {
    maptool::SMapOptions o;
    o.worldFolder = std::string(VQ_FIXTURES) + "/world";
    o.dataFolder = (m_root / "data").string();
    o.outFolder = (m_root / "out").string();
    o.wholeWorld = false;
    o.divisor = 16;
    fs::create_directories(m_root);
    const struct {
        const char* text;
        const char* message;
    } kCases[] = {
        {"{", "TopoJSON"},
        {R"({"arcs":[],"objects":{"countries":{"geometries":[{"type":"Polygon","arcs":[[3]],"properties":{"name":"Mainland"}}]}}})",
         "arc index out of range"},
        {R"({"arcs":[[[0,0],[1,0],[1,1],[0,0]]],"objects":{"countries":{"geometries":[{"type":"Polygon","arcs":[[0]],"properties":{"name":"Atlantis"}}]}}})",
         "outlines without a 1936 owner"},
    };
    for (const auto& c : kCases) {
        o.topoJsonPath = (m_root / "bad.json").string();
        std::ofstream(o.topoJsonPath) << c.text;
        try {
            maptool::BuildMap(o);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace

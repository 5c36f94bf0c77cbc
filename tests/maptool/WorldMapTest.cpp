// The committed world's map tables, read only: the files agree with each other, the hard-wired
// provinces are what the rules expect of them, and the straits are the only links of the waters
// they join.
#include "MapFiles.h"
#include "MapWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <set>
#include <string>

namespace {

using maptool_test::ReadBytes;

// The tables are loaded once for the suite and shared by its tests, which only read them. They are
// static because the framework builds a new fixture object for each test.
class WorldMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_ids = new std::string(ReadBytes(std::string(VQ_DATA_DIR) + "/map/id.tbl"));
        s_rows = new std::vector<std::vector<std::string>>(
            maptool_test::ReadRows(ReadBytes(std::string(VQ_DATA_DIR) + "/db/province.csv")));
        s_adjacency = new maptool_test::SAdjacency(
            maptool_test::ReadAdjacency(ReadBytes(std::string(VQ_DATA_DIR) + "/map/adjacent.tbl")));
    }
    // Clearing the pointers leaves nothing dangling between teardown and another SetUpTestSuite,
    // as when the suite is repeated in one process.
    static void TearDownTestSuite() {
        delete s_ids;
        delete s_rows;
        delete s_adjacency;
        s_ids = nullptr, s_rows = nullptr, s_adjacency = nullptr;
    }
    // The file's first row is no province, so province 0 is in row 1 and id n in row n + 1. An id
    // past the table throws from at().
    static const std::vector<std::string>& Row(int id) { return s_rows->at(static_cast<size_t>(id) + 1); }
    static std::string Terrain(int id) { return Row(id).at(6); }
    // atoi gives 0 for an empty or non-numeric cell, so callers that need a real value must check
    // for more than 0.
    static int Cell(int id, int column) { return std::atoi(Row(id).at(static_cast<size_t>(column)).c_str()); }

    static std::string* s_ids;
    static std::vector<std::vector<std::string>>* s_rows;
    static maptool_test::SAdjacency* s_adjacency;
};
std::string* WorldMapTest::s_ids = nullptr;
std::vector<std::vector<std::string>>* WorldMapTest::s_rows = nullptr;
maptool_test::SAdjacency* WorldMapTest::s_adjacency = nullptr;

TEST_F(WorldMapTest, IdTableBoxesAndLevelZeroAgree) {
    ASSERT_EQ(maptool_test::CIdRows(*s_ids).Problem(), "");
    EXPECT_TRUE(ReadBytes(std::string(VQ_DATA_DIR) + "/map/boundbox.tbl") ==
                maptool::BuildBoundingBoxTable(*s_ids));
    // Every 12th block row and column (a few thousand blocks) keeps the run short under the sanitizers.
    maptool_test::ExpectLevelZeroMatchesIds(
        *s_ids, ReadBytes(std::string(VQ_DATA_DIR) + "/map/lightmap1.tbl"), s_adjacency->count, 12);
}

TEST_F(WorldMapTest, AdjacencyIsSymmetricWithInlandWaterLastAndIdsComeLandSeaLakes) {
    maptool_test::ExpectAdjacencySound(*s_adjacency, *s_rows);
    const int n = s_adjacency->count;
    // The highest hard-wired id is 2575, and ids run from 0 to n - 1, so n must be at least 2576.
    EXPECT_GE(n, 2576);
    EXPECT_LE(n, 10000);
    EXPECT_LT(s_adjacency->neighbours[1].at(0).id, static_cast<int>(s_adjacency->neighbours.size()));
    int kind = 0;  // 0 land, 1 sea, 2 lake: never goes back
    for (int id = 1; id < n; ++id) {
        const std::string t = Terrain(id);
        const int k = t == "lake" ? 2 : t == "sea" ? 1 : 0;
        if (Row(id).at(2) == "Lake") {
            EXPECT_EQ(k, 2) << id;
        }
        // The fixed straits and canals sit among the land ids.
        if (k == 1 && id < 2576) continue;
        // Only seas below 2576 are skipped above. A lake there would raise kind to 2 and fail
        // every land or sea province checked after it. Since kind keeps the maximum, each later
        // offender is reported too.
        EXPECT_GE(k, kind) << id << " " << t;
        kind = std::max(kind, k);
    }
}

TEST_F(WorldMapTest, HardWiredProvincesHaveTheirTerrainAndPorts) {
    const struct {
        int id;
        bool sea;
    } kFixed[] = {{290, true},  {294, false}, {397, true},  {409, false}, {2430, true}, {348, false},
                  {2453, true}, {900, false}, {2575, true}, {889, false}, {399, false}, {1, false}};
    for (const auto& f : kFixed) EXPECT_EQ(Terrain(f.id) == "sea", f.sea) << f.id;
    // Built-in naval bases: coastal land with a port and a port sea zone.
    for (int id : {5, 21, 906, 1353, 32, 365, 633, 765, 663}) {
        EXPECT_NE(Terrain(id), "sea") << id;
        EXPECT_EQ(Cell(id, 12), 1) << id << " has a port";
        const int zone = Cell(id, 13);
        // Zone 0 would read province 0, whose terrain is "Ocean" and not "sea", so a missing zone
        // stops here with a clearer message.
        ASSERT_GT(zone, 0) << id;
        EXPECT_EQ(Terrain(zone), "sea") << id;
    }
    EXPECT_EQ(Terrain(0), "Ocean") << "province 0 is a sea province";
}

TEST_F(WorldMapTest, RemovingAStraitSeparatesTheWatersItJoinsNearby) {
    for (int strait : {290, 397, 2430, 2453, 2575}) {
        const int sx = Cell(strait, 20), sy = Cell(strait, 21);
        // The map wraps from east to west, so the shorter way round counts: x positions 10 and
        // kMapWidth - 10 are 20 apart, not nearly a whole map. Squares are compared, which avoids
        // a root.
        auto near = [&](int id) {
            long long dx = std::abs(Cell(id, 20) - sx);
            dx = std::min<long long>(dx, maptool::kMapWidth - dx);
            const long long dy = Cell(id, 21) - sy;
            return dx * dx + dy * dy <= 2400LL * 2400LL;
        };
        std::vector<int> sides;
        for (const auto& n : s_adjacency->neighbours[static_cast<size_t>(strait)])
            if (Terrain(n.id) == "sea" && n.kind == 5) sides.push_back(n.id);
        // The search starts from sides[0] and needs at least one other side that it might fail to
        // reach.
        ASSERT_GE(sides.size(), 2u) << strait;
        // Breadth-first search over sea links that never enters the strait, which stands for
        // removing it. It also stays within the 2400 radius, since the waters may still meet by a
        // long way round the world. Inserting into seen when queueing keeps a province from being
        // queued twice.
        std::set<int> seen{sides[0]};
        std::deque<int> queue{sides[0]};
        while (!queue.empty()) {
            const int id = queue.front();
            queue.pop_front();
            for (const auto& n : s_adjacency->neighbours[static_cast<size_t>(id)])
                if (n.id != strait && Terrain(n.id) == "sea" && n.kind == 5 && near(n.id) &&
                    seen.insert(n.id).second)
                    queue.push_back(n.id);
        }
        // One side left unreached is enough: with three sides, reaching the second but not the
        // third still counts as split.
        bool split = false;
        for (int id : sides) split = split || !seen.count(id);
        EXPECT_TRUE(split) << "removing " << strait << " leaves its waters joined";
    }
}

}  // namespace

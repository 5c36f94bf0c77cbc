#include "ProvinceFixture.h"
#include "platform/DataPath.h"
#include "world/NavalDistance.h"
#include "world/Path.h"
#include "world/Province.h"
#include "world/TerrainTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Seas 1 - 2 - 3 in a row, sea 4 apart, land 5 with a port on sea 3; a data folder of its own.
class NavalDistanceTest : public ::testing::Test {
protected:
    NavalDistanceTest() : m_map(6) {
        m_root = fs::temp_directory_path() / ("vq-naval-" + std::to_string(getpid()));
        fs::create_directories(m_root / "map");
        m_savedRoot = GetDataRoot();
        SetDataRoot(m_root);
        for (int id = 1; id <= 4; ++id) m_map.SetRow(id, {kTerrainSea, 3, CPoint(id * 100, id * 40)});
        m_map.SetRow(5, {kTerrainClear, 2, CPoint(300, 200)});
        m_map.Link(1, 2);
        m_map.Link(2, 3);
        m_map.Link(3, 5);
        m_map.SetPort(5, 3);
        for (int id = 1; id <= 5; ++id) m_map[id].seaIndex = id - 1;
    }
    ~NavalDistanceTest() override {
        FreeNavalDistances();
        SetDataRoot(m_savedRoot);
        fs::remove_all(m_root);
    }
    fs::path Table() const { return m_root / "map" / "navaldist.tbl"; }
    int32_t Stamp() const {
        int32_t stamp = -1;
        std::ifstream(Table(), std::ios::binary).read(reinterpret_cast<char*>(&stamp), sizeof stamp);
        return stamp;
    }
    // The stamp, then zeros, the first entry (sea index 0 to itself) being `first`.
    void WriteFile(int32_t stamp, long bytes, float first = 0.0f) const {
        std::ofstream out(Table(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&stamp), sizeof stamp);
        std::string zeros(static_cast<size_t>(bytes - 4), '\0');
        std::memcpy(zeros.data(), &first, sizeof first);
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }

    CProvinceFixture m_map;
    fs::path m_root;
    fs::path m_savedRoot;
};

TEST_F(NavalDistanceTest, ComputedTableIsSymmetricWithZeroDiagonalAndWrittenWhole) {
    EXPECT_FALSE(LoadNavalDistances(5));
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
            EXPECT_EQ(GetNavalDistance(a, b), GetNavalDistance(b, a));
            if (a == b) {
                EXPECT_EQ(GetNavalDistance(a, a), 0.0f);
            }
        }
    EXPECT_FLOAT_EQ(GetNavalDistance(0, 2), ProvinceDistance(1, 2) + ProvinceDistance(2, 3));
    EXPECT_FLOAT_EQ(m_map[1].GetNavalDistanceTo(m_map[5]), ProvinceDistance(1, 2) + ProvinceDistance(2, 3) + ProvinceDistance(3, 5));
    EXPECT_EQ(GetNavalDistance(0, 3), 0.0f) << "no sea joins them";
    EXPECT_EQ(fs::file_size(Table()), static_cast<uintmax_t>(kNavalTableBytes));
    EXPECT_EQ(Stamp(), 5);
    EXPECT_TRUE(LoadNavalDistances(5)) << "read back";
    EXPECT_FLOAT_EQ(GetNavalDistance(2, 0), ProvinceDistance(1, 2) + ProvinceDistance(2, 3));
}

TEST_F(NavalDistanceTest, StaleOrShortFilesAreRebuilt) {
    struct Case {
        const char* name;
        int32_t stamp;
        long bytes;
        float first = 0.0f;
    };
    const Case cases[] = {{"stamp off by one", 4, kNavalTableBytes},
                          {"four bytes short", 5, kNavalTableBytes - 4},
                          {"an entry that is no number", 5, kNavalTableBytes, std::nanf("")},
                          {"an endless entry", 5, kNavalTableBytes, INFINITY},
                          {"a negative entry", 5, kNavalTableBytes, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.stamp, c.bytes, c.first);
        EXPECT_FALSE(LoadNavalDistances(5));
        EXPECT_EQ(fs::file_size(Table()), static_cast<uintmax_t>(kNavalTableBytes));
        EXPECT_EQ(Stamp(), 5);
        EXPECT_GT(GetNavalDistance(0, 1), 0.0f);
    }
}

TEST_F(NavalDistanceTest, FailedWriteKeepsTheOldFile) {
    WriteFile(4, kNavalTableBytes);
    fs::create_directory(m_root / "map" / "navaldist.tbl.tmp");  // the temporary file cannot be made
    EXPECT_FALSE(LoadNavalDistances(5));
    EXPECT_EQ(Stamp(), 4);
    EXPECT_EQ(fs::file_size(Table()), static_cast<uintmax_t>(kNavalTableBytes));
    EXPECT_GT(GetNavalDistance(0, 1), 0.0f) << "the computed table stays in use";
}

// The sea path from start to goal, the provinces after the start.
using SeaPathFinder = std::function<std::vector<int>(int start, int goal)>;

// The sea path search itself, as the table was built before one search per start.
std::vector<int> SearchedSeaPath(int start, int goal) {
    CVQSeaPath search;
    search.Find(nullptr, start, goal);
    return search.GetPath();
}

// The cheapest sea path by the sea path search's rules and costs, one plain search per pair.
std::vector<int> CheapestSeaPath(int start, int goal) {
    CVQSeaPath rules;
    CProvince& from = g_provinces[start];
    CProvince& to = g_provinces[goal];
    if (!rules.CanSearch(nullptr, from, to)) return {};
    if (from.FindNeighbour(goal)) return {goal};
    std::vector<float> cost(static_cast<size_t>(g_provinceCount), 0.0f);
    std::vector<int> parent(static_cast<size_t>(g_provinceCount), -2);
    std::vector<bool> done(static_cast<size_t>(g_provinceCount), false);
    parent[start] = -1;
    for (;;) {
        int p = -1;
        for (int id = 0; id < g_provinceCount; ++id)
            if (parent[id] != -2 && !done[id] && (p < 0 || cost[id] < cost[p])) p = id;
        if (p < 0) return {};
        if (p == goal) break;
        done[p] = true;
        for (int k = 0; k < g_provinces[p].GetNeighbourCount(); ++k) {
            const SNeighbour& record = g_provinces[p].GetNeighbour(k);
            CProvince* r = GetProvince(record.id);
            if (!r || !rules.CanStep(nullptr, to, g_provinces[p], *r, record)) continue;
            const float d = cost[p] + rules.StepCost(nullptr, g_provinces[p], *r, record);
            if (parent[record.id] != -2 && !(d < cost[record.id])) continue;
            cost[record.id] = d;
            parent[record.id] = p;
        }
    }
    std::vector<int> path;
    for (int p = goal; p != start; p = parent[p]) path.insert(path.begin(), p);
    return path;
}

// The table filled pair by pair: a pair still 0, in id order, takes the finder's path.
std::vector<float> PairByPairTable(const SeaPathFinder& find) {
    std::vector<float> table(static_cast<size_t>(kNavalTableSide) * kNavalTableSide, 0.0f);
    auto entry = [&](int a, int b) -> float& { return table[static_cast<size_t>(a) * kNavalTableSide + b]; };
    for (int i = 0; i < g_provinceCount; ++i) {
        const int c = g_provinces[i].seaIndex;
        if (c < 0 || c >= kNavalTableSide) continue;
        for (int j = 0; j < g_provinceCount; ++j) {
            const int e = g_provinces[j].seaIndex;
            if (e < 0 || e >= kNavalTableSide || entry(c, e) != 0.0f) continue;
            float sum = 0.0f;
            int previous = i;
            for (int p : find(i, j)) {
                sum += ProvinceDistance(previous, p);
                const int q = g_provinces[p].seaIndex;
                if (q >= 0 && q < kNavalTableSide) entry(c, q) = entry(q, c) = sum;
                previous = p;
            }
            entry(c, e) = entry(e, c) = sum;
        }
    }
    return table;
}

// Sea indices as the province database hands them out: ports first, then sea with an area.
int NumberSeaProvinces(CProvinceFixture& map, int count) {
    int next = 0;
    for (int id = 0; id < count; ++id) {
        CProvince& p = map[id];
        p.seaIndex = -1;
        if (p.portSeaZone >= 1) p.seaIndex = next++;
        if (p.IsSeaInArea()) p.seaIndex = next++;
    }
    return next;
}

// The first entry where the built table and the pair-by-pair one differ, for the failure text.
std::string FirstDifference(const std::vector<float>& expected) {
    for (size_t k = 0; k < expected.size(); ++k)
        if (std::memcmp(&expected[k], &g_navalDistance[k], sizeof(float)) != 0)
            return "[" + std::to_string(k / kNavalTableSide) + "][" + std::to_string(k % kNavalTableSide) +
                   "] built " + std::to_string(g_navalDistance[k]) + ", pair by pair " + std::to_string(expected[k]);
    return "";
}

// Islands with ports, a canal port joining two seas, a canal crossing between seas, ports that
// border each other on land, a lake, sea without an area, a strait that is shorter than the
// detour the cheapest path takes, and a sea no path reaches: the bytes of the table as it was
// built with one sea path search per pair.
TEST_F(NavalDistanceTest, BuildsTheSameBytesAsOneSearchPerPairOnAMapWithIslandsAndCanals) {
    CProvinceFixture map(24);
    const struct {
        int id, terrain, area, x, y;
    } rows[] = {
        {1, kTerrainSea, 3, 100, 100},   {2, kTerrainSea, 3, 260, 90},    {3, kTerrainSea, 3, 420, 130},
        {4, kTerrainSea, 3, 580, 100},   {5, kTerrainSea, 4, 110, 300},   {6, kTerrainSea, 4, 300, 310},
        {7, kTerrainSea, 4, 470, 290},   {8, kTerrainSea, kAreaNone, 640, 300},
        {9, kTerrainSea, 4, 800, 280},   {10, kTerrainClear, 2, 340, 200},  // island in the middle
        {11, kTerrainClear, 2, 700, 200},                                    // canal port
        {12, kTerrainClear, 2, 30, 200}, {13, kTerrainClear, 2, 40, 230},    // ports side by side
        {14, kTerrainInlandWater, kAreaInlandWater, 500, 210},
        {15, kTerrainSea, 5, 2000, 2000}, {16, kTerrainSea, 5, 2150, 2010}, // a sea of its own
        {17, kTerrainClear, 2, 2080, 1900}, {18, kTerrainSea, 3, 900, 90},
        {19, kTerrainSea, 3, 14900, 120},                                    // across the map's seam
        {20, kTerrainClear, 2, 14950, 50},  {21, kTerrainSea, 4, 330, 420},
        {22, kTerrainSea, 4, 150, 430},     {23, kTerrainClear, 2, 480, 470},
    };
    for (const auto& r : rows) map.SetRow(r.id, {r.terrain, r.area, CPoint(r.x, r.y)});
    const int links[][3] = {
        {1, 2, kAdjacencyPlain},  {2, 3, kAdjacencyPlain},  {3, 4, kAdjacencyPlain}, {1, 5, kAdjacencyPlain},
        {5, 6, kAdjacencyPlain},  {6, 7, kAdjacencyPlain},  {7, 8, kAdjacencyPlain}, {8, 9, kAdjacencyPlain},
        {2, 10, kAdjacencyPlain}, {6, 10, kAdjacencyPlain}, {3, 10, kAdjacencyPlain}, {4, 11, kAdjacencyPlain},
        {9, 11, kAdjacencyPlain}, {1, 12, kAdjacencyPlain}, {5, 13, kAdjacencyPlain}, {12, 13, kAdjacencyPlain},
        {3, 14, kAdjacencyPlain}, {7, 14, kAdjacencyPlain}, {15, 16, kAdjacencyPlain}, {15, 17, kAdjacencyPlain},
        {4, 18, kAdjacencyCanal}, {18, 9, kAdjacencyPlain}, {1, 19, kAdjacencyPlain}, {19, 20, kAdjacencyPlain},
        {6, 21, kAdjacencyPlain}, {21, 22, kAdjacencyPlain}, {22, 5, kAdjacencyPlain}, {5, 21, kAdjacencyPlain},
        {21, 23, kAdjacencyPlain}, {7, 23, kAdjacencySeaCrossing},
    };
    for (const auto& l : links) map.Link(l[0], l[1], l[2]);
    const int ports[][2] = {{10, 6}, {11, 4}, {12, 1}, {13, 5}, {17, 15}, {20, 19}, {23, 21}};
    for (const auto& port : ports) map.SetPort(port[0], port[1]);
    const int seaIndices = NumberSeaProvinces(map, 24);

    const std::vector<float> expected = PairByPairTable(SearchedSeaPath);
    std::vector<int> shown;
    EXPECT_FALSE(LoadNavalDistances(seaIndices, [&](int percent) { shown.push_back(percent); }));
    EXPECT_EQ(FirstDifference(expected), "");
    EXPECT_EQ(std::memcmp(expected.data(), g_navalDistance, expected.size() * sizeof(float)), 0);
    // The loading bar hears the build grow.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_TRUE(std::adjacent_find(shown.begin(), shown.end(), std::greater_equal<>()) == shown.end());
    EXPECT_LT(shown.back(), 100);
}

// Random sea maps, with and without terrain costs: one search per start gives the bytes of the
// pair-by-pair fill with the cheapest sea path of each pair. (The sea path search itself can end
// on a dearer path where a province improved while waiting in its heap; such maps differ there.)
TEST_F(NavalDistanceTest, BuildsTheSameBytesAsOneSearchPerPairOnRandomSeaMaps) {
    struct Case {
        unsigned seed;
        int provinces;
        double terrainFactor;
    };
    const Case cases[] = {{1, 60, 0.0}, {2, 120, 1.0}, {3, 160, 1.7}};
    const double savedFactors[2] = {g_terrainFactors[kTerrainSea], g_terrainFactors[kTerrainClear]};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        g_terrainFactors[kTerrainSea] = c.terrainFactor;
        g_terrainFactors[kTerrainClear] = c.terrainFactor * 1.5;
        std::mt19937 random(c.seed);
        CProvinceFixture map(c.provinces);
        std::uniform_int_distribution<int> coordinate(0, 3000);
        std::uniform_int_distribution<int> percent(0, 99);
        for (int id = 1; id < c.provinces; ++id) {
            const bool sea = percent(random) < 60;
            const int area = sea ? (percent(random) < 8 ? kAreaNone : 3) : 2;
            map.SetRow(id, {sea ? kTerrainSea : kTerrainClear, area, CPoint(coordinate(random), coordinate(random))});
        }
        // Each province joins its nearest few, so the graph looks like a map's.
        for (int id = 1; id < c.provinces; ++id) {
            std::vector<std::pair<float, int>> near;
            for (int other = 1; other < c.provinces; ++other)
                if (other != id) near.emplace_back(ProvinceDistance(id, other), other);
            std::sort(near.begin(), near.end());
            for (int k = 0; k < 3; ++k)
                if (!map[id].FindNeighbour(near[k].second)) {
                    const int kind = percent(random) < 10 ? kAdjacencyCanal : kAdjacencyPlain;
                    map.Link(id, near[k].second, kind);
                }
        }
        for (int id = 1; id < c.provinces; ++id) {
            if (map[id].IsSea() || percent(random) < 40) continue;
            for (int i = 0; i < map[id].GetNeighbourCount(); ++i)
                if (map[map[id].GetNeighbourId(i)].IsSea()) {
                    map.SetPort(id, map[id].GetNeighbourId(i));
                    break;
                }
        }
        const int seaIndices = NumberSeaProvinces(map, c.provinces);
        const std::vector<float> expected = PairByPairTable(CheapestSeaPath);
        fs::remove(Table());
        EXPECT_FALSE(LoadNavalDistances(seaIndices));
        EXPECT_EQ(FirstDifference(expected), "");
    }
    g_terrainFactors[kTerrainSea] = savedFactors[0];
    g_terrainFactors[kTerrainClear] = savedFactors[1];
}

}  // namespace

#include "world/GameMapLoad.h"

namespace {

TEST_F(NavalDistanceTest, GameLoadWithoutTheProvinceTableReportsAndFails) {
    // The data folder of this test has no "db" folder.
    EXPECT_FALSE(LoadProvinceDatabase());
    EXPECT_FALSE(StartGameMap());
}

}  // namespace

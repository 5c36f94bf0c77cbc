#include "ProvinceFixture.h"
#include "platform/DataPath.h"
#include "world/NavalDistance.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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
    void WriteFile(int32_t stamp, long bytes) const {
        std::ofstream out(Table(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&stamp), sizeof stamp);
        const std::string zeros(static_cast<size_t>(bytes - 4), '\0');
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
    };
    const Case cases[] = {{"stamp off by one", 4, kNavalTableBytes}, {"four bytes short", 5, kNavalTableBytes - 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.stamp, c.bytes);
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

}  // namespace

#include "world/GameMapLoad.h"

namespace {

TEST_F(NavalDistanceTest, GameLoadWithoutTheProvinceTableReportsAndFails) {
    // The data folder of this test has no "db" folder.
    EXPECT_FALSE(LoadProvinceDatabase());
    EXPECT_FALSE(StartGameMap());
}

}  // namespace

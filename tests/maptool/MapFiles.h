// Readers and checks of a finished map folder, written from the file formats: the run table of
// id.tbl, the level files' offsets and blocks, the adjacency table and the province rows. The
// fixture run and the committed world share them.
#pragma once

#include "CheckingDecoder.h"
#include "MapBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace maptool_test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline int32_t Get32(const std::string& b, size_t at) {
    if (at + 4 > b.size()) return -1;
    return static_cast<int32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                                static_cast<uint8_t>(b[at + 2]) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
inline int Get16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}

// "id.tbl": per map row, the runs {x, id}; every row closed by a record at x = 29,952.
class CIdRows {
public:
    explicit CIdRows(const std::string& bytes) : m_b(bytes) {
        m_count = Get32(m_b, 0);
        m_base = 4 + 4 * static_cast<size_t>(maptool::kMapHeight);
    }
    // Answers an empty text when the structure holds, else what is wrong.
    std::string Problem() const {
        if (m_count <= 0 || m_base + 4 * static_cast<size_t>(m_count) != m_b.size())
            return "record count and size differ";
        for (int y = 0; y < maptool::kMapHeight; ++y) {
            const int32_t first = Start(y), last = Start(y + 1);
            if (first < 0 || last <= first || last > m_count) return "bad start of row " + std::to_string(y);
            if (X(first) != 0) return "row " + std::to_string(y) + " does not start at x = 0";
            if (X(last - 1) != maptool::kMapWidth)
                return "row " + std::to_string(y) + " is not closed at 29,952";
            for (int32_t r = first + 1; r < last; ++r)
                if (X(r) <= X(r - 1)) return "runs of row " + std::to_string(y) + " out of order";
        }
        return "";
    }
    // The ids of one map row, pixel by pixel.
    std::vector<int> Row(int y) const {
        std::vector<int> ids(static_cast<size_t>(maptool::kMapWidth), -1);
        for (int32_t r = Start(y); r + 1 < Start(y + 1); ++r)
            for (int x = X(r); x < X(r + 1) && x < maptool::kMapWidth; ++x)
                ids[static_cast<size_t>(x)] = Id(r);
        return ids;
    }

private:
    int32_t Start(int y) const {
        return y < maptool::kMapHeight ? Get32(m_b, 4 + 4 * static_cast<size_t>(y)) : m_count;
    }
    int X(int32_t r) const { return Get16(m_b, m_base + 4 * static_cast<size_t>(r)); }
    int Id(int32_t r) const { return Get16(m_b, m_base + 4 * static_cast<size_t>(r) + 2); }

    const std::string& m_b;
    int32_t m_count = 0;
    size_t m_base = 0;
};

// "adjacent.tbl" as the reader takes it: starts until the first decrease, then the records.
struct SAdjacency {
    struct SRecord {
        int id, kind, extra;
    };
    int count = 0;  // N
    std::vector<std::vector<SRecord>> neighbours;
    std::string problem;
};

inline SAdjacency ReadAdjacency(const std::string& b) {
    SAdjacency a;
    std::vector<int32_t> starts;
    size_t at = 0;
    for (; at + 4 <= b.size(); at += 4) {
        const int32_t v = Get32(b, at);
        if (!starts.empty() && v < starts.back()) break;
        starts.push_back(v);
    }
    if (starts.size() < 2 || starts[0] != 0 || starts[1] != 0) {
        a.problem = "start[0] and start[1] are not 0";
        return a;
    }
    a.count = static_cast<int>(starts.size()) - 1;
    const size_t records = static_cast<size_t>(starts.back());
    if (at + 12 * records != b.size()) {
        a.problem = "the records do not fill the file";
        return a;
    }
    a.neighbours.resize(static_cast<size_t>(a.count));
    for (int i = 0; i < a.count; ++i)
        for (int32_t r = starts[static_cast<size_t>(i)]; r < starts[static_cast<size_t>(i) + 1]; ++r) {
            const size_t p = at + 12 * static_cast<size_t>(r);
            a.neighbours[static_cast<size_t>(i)].push_back({Get32(b, p), Get32(b, p + 4), Get32(b, p + 8)});
        }
    return a;
}

// "db\province.csv" split into cells; row i + 1 is province i.
inline std::vector<std::vector<std::string>> ReadRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream fields(line);
        while (std::getline(fields, cell, ';')) cells.push_back(cell);
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Level 0 against id.tbl: every `step`th block row and column decodes to id.tbl's id at each of
// its pixels (a border code standing for its owner), and stays inside the data. Palette values
// above the province count are codes below 0x8000 whose owner index is at most 59.
inline void ExpectLevelZeroMatchesIds(const std::string& idTable, const std::string& level, int provinceCount,
                                      int step) {
    const CIdRows rows(idTable);
    constexpr int kColumns = 936, kRows = 360;
    const size_t dataStart = 4 * static_cast<size_t>(kColumns * kRows) + 4;
    const int32_t dataLength = Get32(level, dataStart - 4);
    ASSERT_EQ(dataStart + static_cast<size_t>(dataLength), level.size());
    int mismatches = 0;
    for (int br = 0; br < kRows; br += step) {
        std::vector<std::vector<int>> ids;
        for (int j = 0; j < kBlockSize; ++j) ids.push_back(rows.Row(br * kBlockSize + j));
        for (int bc = (br / step) % step; bc < kColumns; bc += step) {
            const int32_t offset = Get32(level, 4 * static_cast<size_t>(br * kColumns + bc));
            ASSERT_GE(offset, 0);
            ASSERT_LT(offset, dataLength);
            CCheckingDecoder decoder(level, dataStart + static_cast<size_t>(offset));
            const SDecoded d = decoder.Decode();
            ASSERT_LE(static_cast<size_t>(offset) + d.bytes, static_cast<size_t>(dataLength))
                << "block " << bc << "," << br;
            for (int value : d.palette)
                if (value >= provinceCount) {
                    ASSERT_EQ(value & 0x4000, 0x4000) << value;
                    ASSERT_LE(((value >> 8) & 63) - 4, 59) << value;
                }
            for (int j = 0; j < kBlockSize; ++j)
                for (int i = 0; i < kBlockSize; ++i) {
                    int id = d.palette.at(static_cast<size_t>(d.index[j][i]));
                    if (id >= provinceCount) id = d.palette.at(static_cast<size_t>(((id >> 8) & 63) - 4));
                    const int want = ids[static_cast<size_t>(j)][static_cast<size_t>(bc * kBlockSize + i)];
                    if (id != want && ++mismatches <= 5)
                        ADD_FAILURE() << "pixel " << bc * kBlockSize + i << "," << br * kBlockSize + j << ": "
                                      << id << " in the light map, " << want << " in id.tbl";
                }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Adjacency symmetric (same kind and extra both ways), inland water last, and N as the rows say.
inline void ExpectAdjacencySound(const SAdjacency& a, const std::vector<std::vector<std::string>>& rows) {
    ASSERT_EQ(a.problem, "");
    ASSERT_EQ(static_cast<size_t>(a.count) + 1, rows.size()) << "one row per province after the header";
    ASSERT_FALSE(a.neighbours[1].empty());
    int oneSided = 0, waterNotLast = 0;
    for (int id = 1; id < a.count; ++id) {
        bool water = false;
        for (const SAdjacency::SRecord& n : a.neighbours[static_cast<size_t>(id)]) {
            ASSERT_GT(n.id, 0);
            ASSERT_LT(n.id, a.count);
            bool back = false;
            for (const SAdjacency::SRecord& m : a.neighbours[static_cast<size_t>(n.id)])
                back = back || (m.id == id && m.kind == n.kind && m.extra == n.extra);
            if (!back && ++oneSided <= 5) ADD_FAILURE() << id << " -> " << n.id << " has no way back";
            const bool lake = rows[static_cast<size_t>(n.id) + 1].at(2) == "Lake";
            if (lake) {
                water = true;
            } else if (water && ++waterNotLast <= 5) {
                ADD_FAILURE() << "inland water not last for " << id;
            }
        }
    }
    EXPECT_EQ(oneSided, 0);
    EXPECT_EQ(waterNotLast, 0);
}

}  // namespace maptool_test

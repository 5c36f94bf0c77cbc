// The light-map block encoder against a checking decoder written from the block format: palette
// entries, quadtree bits, packed leaf indices and six-bit light groups.
#include "LightMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using maptool::kBlockSize;

struct SDecoded {
    std::vector<int> palette;
    int index[kBlockSize][kBlockSize];
    int light[kBlockSize][kBlockSize];  // the light of the leaf that starts at the pixel, else -1
    size_t bytes;
};

class CCheckingDecoder {
public:
    explicit CCheckingDecoder(const std::string& b) : m_b(b) {}
    SDecoded Decode() {
        SDecoded d{};
        for (auto& row : d.light)
            for (int& v : row) v = -1;
        for (;;) {
            const int v = Byte(m_at) | Byte(m_at + 1) << 8;
            m_at += 2;
            d.palette.push_back(v & 0x7FFF);
            if (v & 0x8000) break;
        }
        m_bitStart = m_at;
        Walk(5, 0, 0, true);  // count leaves and record their squares
        m_at = m_bitStart + (m_bits + 7) / 8;
        const size_t n = d.palette.size();
        const int width = n <= 1 ? 0 : n == 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
        std::vector<int> indices;
        for (size_t k = 0; k < m_leaves.size(); ++k) {
            if (width == 0) {
                indices.push_back(0);
                continue;
            }
            const size_t bit = k * static_cast<size_t>(width);
            indices.push_back((Byte(m_at + bit / 8) >> (bit % 8)) & ((1 << width) - 1));
        }
        m_at += (m_leaves.size() * static_cast<size_t>(width) + 7) / 8;
        for (size_t k = 0; k < m_leaves.size(); ++k) {
            const size_t g = m_at + 3 * (k / 4);
            const int b0 = Byte(g), b1 = Byte(g + 1), b2 = Byte(g + 2);
            const int values[4] = {b0 & 63, (b0 >> 6) | ((b1 << 2) & 63), (b1 >> 4) | ((b2 << 4) & 63), b2 >> 2};
            const SLeaf& leaf = m_leaves[k];
            for (int y = leaf.y; y < leaf.y + leaf.size; ++y)
                for (int x = leaf.x; x < leaf.x + leaf.size; ++x) d.index[y][x] = indices[k];
            d.light[leaf.y][leaf.x] = values[k % 4];
        }
        d.bytes = m_at + 3 * ((m_leaves.size() + 3) / 4);
        return d;
    }

private:
    struct SLeaf {
        int x, y, size;
    };
    int Byte(size_t i) const { return i < m_b.size() ? static_cast<uint8_t>(m_b[i]) : 0; }
    int Bit() {
        const int v = (Byte(m_bitStart + m_bits / 8) >> (m_bits % 8)) & 1;
        ++m_bits;
        return v;
    }
    void Walk(int level, int x, int y, bool) {
        if (!Bit()) {
            m_leaves.push_back({x, y, 1 << level});
            return;
        }
        if (level == 1) {
            for (const auto& [dx, dy] : {std::pair{1, 1}, {0, 1}, {1, 0}, {0, 0}}) m_leaves.push_back({x + dx, y + dy, 1});
            return;
        }
        const int h = 1 << (level - 1);
        Walk(level - 1, x + h, y + h, true);
        Walk(level - 1, x, y + h, true);
        Walk(level - 1, x + h, y, true);
        Walk(level - 1, x, y, true);
    }
    const std::string& m_b;
    size_t m_at = 0, m_bitStart = 0, m_bits = 0;
    std::vector<SLeaf> m_leaves;
};

// A block with `provinces` ids in vertical stripes (narrow ones pixel-wide), light a gradient.
maptool::SBlockPixels StripeBlock(int provinces) {
    maptool::SBlockPixels p{};
    for (int y = 0; y < kBlockSize; ++y)
        for (int x = 0; x < kBlockSize; ++x) {
            const int k = y * kBlockSize + x;
            const int cell = provinces <= kBlockSize ? x * provinces / kBlockSize : (y * kBlockSize + x) * provinces / 1024;
            p.value[k] = static_cast<uint16_t>(100 + cell);
            p.owner[k] = p.value[k];
            p.light[k] = static_cast<uint8_t>(20 + (x + y) / 4);
        }
    for (int k = 0; k <= kBlockSize; ++k) {
        p.rightLight[k] = static_cast<uint8_t>(20 + (kBlockSize + k) / 4);
        p.bottomLight[k] = static_cast<uint8_t>(20 + (kBlockSize + k) / 4);
    }
    return p;
}

TEST(LightMapTest, EveryPaletteSizeDecodesToTheIdsOfEveryPixel) {
    for (int provinces : {1, 2, 4, 5, 16, 17, 256}) {
        const maptool::SBlockPixels p = StripeBlock(provinces);
        maptool::SEncodeStats stats;
        const std::string bytes = maptool::EncodeBlock(p, 2, stats);
        CCheckingDecoder decoder(bytes);
        const SDecoded d = decoder.Decode();
        ASSERT_EQ(d.palette.size(), static_cast<size_t>(provinces)) << provinces;
        EXPECT_EQ(d.bytes, bytes.size()) << provinces << ": whole light groups end the block";
        for (int y = 0; y < kBlockSize; ++y)
            for (int x = 0; x < kBlockSize; ++x) {
                ASSERT_EQ(d.palette[static_cast<size_t>(d.index[y][x])], p.value[y * kBlockSize + x])
                    << provinces << " at " << x << "," << y;
                if (d.light[y][x] >= 0) {
                    EXPECT_EQ(d.light[y][x], p.light[y * kBlockSize + x]);
                }
            }
    }
}

TEST(LightMapTest, BorderRequestsBecomeCodesOfTheOwnersPaletteIndex) {
    maptool::SBlockPixels p = StripeBlock(2);
    // A border line on the edge column of province 100 facing 101, neighbour slot 3.
    for (int y = 0; y < kBlockSize; ++y) p.value[y * kBlockSize + 15] = maptool::kBorderCodeBit | 1 | 3 << 1;
    maptool::SEncodeStats stats;
    const std::string bytes = maptool::EncodeBlock(p, 2, stats);
    CCheckingDecoder decoder(bytes);
    const SDecoded d = decoder.Decode();
    ASSERT_EQ(d.palette.size(), 3u);
    const int code = d.palette[static_cast<size_t>(d.index[0][15])];
    EXPECT_GT(code, 10000) << "above any province count";
    EXPECT_LT(code, 0x8000);
    EXPECT_EQ(code & 1, 1);
    EXPECT_EQ((code >> 1) & 15, 3);
    EXPECT_EQ(d.palette[static_cast<size_t>(((code >> 8) & 63) - 4)], 100) << "k - 4 names the owner";
}

TEST(LightMapTest, EqualBlocksShareOneOffsetAndTheDataEndsWithZeros) {
    maptool::CLevelWriter level(3);
    maptool::SEncodeStats stats;
    const std::string a = maptool::EncodeBlock(StripeBlock(1), 2, stats);
    const std::string b = maptool::EncodeBlock(StripeBlock(2), 2, stats);
    level.Put(0, a, stats);
    level.Put(1, b, stats);
    level.Put(2, a, stats);
    const std::string file = level.Finish();
    auto get32 = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(file[i]) | static_cast<uint8_t>(file[i + 1]) << 8 |
                                     static_cast<uint8_t>(file[i + 2]) << 16 | static_cast<uint8_t>(file[i + 3]) << 24);
    };
    EXPECT_EQ(get32(0), get32(8));
    EXPECT_NE(get32(0), get32(4));
    const uint32_t length = get32(12);
    EXPECT_EQ(file.size(), 16 + length);
    EXPECT_EQ(length, a.size() + b.size() + 4);
    EXPECT_EQ(file.substr(file.size() - 4), std::string(4, '\0'));
    EXPECT_EQ(stats.sharedBlocks, 1);
}

}  // namespace

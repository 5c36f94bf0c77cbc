// The light-map block encoder against a checking decoder written from the block format: palette
// entries, quadtree bits, packed leaf indices and six-bit light groups.
#include "CheckingDecoder.h"
#include "LightMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using maptool::kBlockSize;
using maptool_test::CCheckingDecoder;
using maptool_test::SDecoded;

// A block with `provinces` ids in vertical stripes (narrow ones pixel-wide), light a gradient.
maptool::SBlockPixels StripeBlock(int provinces) {
    maptool::SBlockPixels p{};
    for (int y = 0; y < kBlockSize; ++y)
        for (int x = 0; x < kBlockSize; ++x) {
            const int k = y * kBlockSize + x;
            // Up to 32 ids split the columns; more split the 1024 pixels in row-major order, so
            // 256 ids give runs of four pixels.
            const int cell = provinces <= kBlockSize ? x * provinces / kBlockSize : (y * kBlockSize + x) * provinces / 1024;
            p.value[k] = static_cast<uint16_t>(100 + cell);
            p.owner[k] = p.value[k];
            // Runs from 20 to 35, within the six bits a light has.
            p.light[k] = static_cast<uint8_t>(20 + (x + y) / 4);
        }
    // The edges have 33 entries, one past the block side, and carry the same gradient on to 36 at
    // the shared corner.
    for (int k = 0; k <= kBlockSize; ++k) {
        p.rightLight[k] = static_cast<uint8_t>(20 + (kBlockSize + k) / 4);
        p.bottomLight[k] = static_cast<uint8_t>(20 + (kBlockSize + k) / 4);
    }
    return p;
}

TEST(LightMapTest, EveryPaletteSizeDecodesToTheIdsOfEveryPixel) {
    // The sizes sit around the changes of index width: 0, 1, 2, 4, 4, 8 and 8 bits per leaf.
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
                // Only the first pixel of a leaf carries a light, the others hold -1. That light
                // must match exactly, even though the block is encoded with tolerance 2.
                if (d.light[y][x] >= 0) {
                    EXPECT_EQ(d.light[y][x], p.light[y * kBlockSize + x]);
                }
            }
    }
}

TEST(LightMapTest, BorderRequestsBecomeCodesOfTheOwnersPaletteIndex) {
    // Columns 0 to 15 hold 100 and the rest 101. Only value is overwritten below, so owner still
    // says 100 on the border column.
    maptool::SBlockPixels p = StripeBlock(2);
    // A border line on the edge column of province 100 facing 101, neighbour slot 3.
    for (int y = 0; y < kBlockSize; ++y) p.value[y * kBlockSize + 15] = maptool::kBorderCodeBit | 1 | 3 << 1;
    maptool::SEncodeStats stats;
    const std::string bytes = maptool::EncodeBlock(p, 2, stats);
    CCheckingDecoder decoder(bytes);
    const SDecoded d = decoder.Decode();
    // Both provinces plus one code, since all 32 border pixels make the same request.
    ASSERT_EQ(d.palette.size(), 3u);
    const int code = d.palette[static_cast<size_t>(d.index[0][15])];
    EXPECT_GT(code, 10000) << "above any province count";
    EXPECT_LT(code, 0x8000);
    EXPECT_EQ(code & 1, 1);
    // The request's low bits are 1 | 3 << 1 = 7; bit 0 gives the 1 checked above and the next four
    // bits the slot, 3.
    EXPECT_EQ((code >> 1) & 15, 3);
    // Bits 8 to 13 hold the owner's palette index plus 4, so an owner at index 0 is stored as 4.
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
    // Little-endian read; each char passes through uint8_t so that a byte from 0x80 up does not
    // spread its sign into the higher bits.
    auto get32 = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(file[i]) | static_cast<uint8_t>(file[i + 1]) << 8 |
                                     static_cast<uint8_t>(file[i + 2]) << 16 | static_cast<uint8_t>(file[i + 3]) << 24);
    };
    // Three four-byte offsets come first, then the data length at byte 12 and the data from byte
    // 16. Blocks 0 and 2 have equal bytes and so the same offset.
    EXPECT_EQ(get32(0), get32(8));
    EXPECT_NE(get32(0), get32(4));
    const uint32_t length = get32(12);
    EXPECT_EQ(file.size(), 16 + length);
    // The repeated block is stored once, and the four closing zeros count toward the length.
    EXPECT_EQ(length, a.size() + b.size() + 4);
    EXPECT_EQ(file.substr(file.size() - 4), std::string(4, '\0'));
    EXPECT_EQ(stats.sharedBlocks, 1);
}

}  // namespace

// The game's light-map decoder against blocks written by the map tool's encoder: palettes and
// packings, pixel leaves, light shading and edges, border codes, the province under a point with
// its one-block cache, and blocks that do not fit their data.
#include "LightMap.h"
#include "ProvinceFixture.h"
#include "world/GameMap.h"
#include "world/LightMap.h"
#include "world/MapModes.h"
#include "world/MapSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kDecodeProvinces = 300;
constexpr int kEdge = maptool::kBlockSize;

// `provinces` ids from 1 up, laid out in vertical stripes (pixel-wide ones for many ids) or in
// runs of the row-major order; light a gentle gradient.
maptool::SBlockPixels DecodeStripes(int provinces, int lightBase = 10) {
    maptool::SBlockPixels p{};
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x) {
            const int k = y * kEdge + x;
            const int cell = provinces <= kEdge ? x * provinces / kEdge : k * provinces / 1024;
            p.value[k] = static_cast<uint16_t>(1 + cell);
            p.owner[k] = p.value[k];
            p.light[k] = static_cast<uint8_t>(lightBase + (x + y) / 4);
        }
    for (int k = 0; k <= kEdge; ++k) {
        p.rightLight[k] = static_cast<uint8_t>(lightBase + (kEdge + k) / 4);
        p.bottomLight[k] = static_cast<uint8_t>(lightBase + (kEdge + k) / 4);
    }
    return p;
}

std::string Encode(const maptool::SBlockPixels& p, int tolerance = 0) {
    maptool::SEncodeStats stats;
    return maptool::EncodeBlock(p, tolerance, stats);
}

int LevelEntries(int z) {
    return (936 >> z) * ((360 + (1 << z) - 1) >> z);
}

class LightMapDecodeTest : public ::testing::Test {
protected:
    LightMapDecodeTest() : m_map(kDecodeProvinces) {}
    void TearDown() override {
        FreeLightMaps();
        g_mapZoom = 0;
        g_mapModeFlags = 0;
        SetShadeTarget(nullptr, 0);
    }

    // Level z holds only the given blocks (by block index); every other block has no offset.
    static void InstallBlocks(int z, const std::vector<std::pair<int, std::string>>& blocks) {
        SLightMapLevel& level = g_lightMapLevels[z];
        level.offsets.assign(static_cast<size_t>(LevelEntries(z)), -1);
        level.data.clear();
        for (const auto& [index, bytes] : blocks) {
            level.offsets[static_cast<size_t>(index)] = static_cast<int32_t>(level.data.size());
            level.data.insert(level.data.end(), bytes.begin(), bytes.end());
        }
        level.dataLength = static_cast<int32_t>(level.data.size());
        g_blockCacheInvalid = true;
    }
    static void InstallRaw(const std::vector<uint8_t>& bytes, int32_t offset = 0) {
        SLightMapLevel& level = g_lightMapLevels[0];
        level.offsets.assign(static_cast<size_t>(LevelEntries(0)), offset);
        level.data = bytes;
        level.dataLength = static_cast<int32_t>(bytes.size());
        g_blockCacheInvalid = true;
    }

    // Palette entry (row << 6 | slot) holds row << 8 | slot, so a shaded pixel tells its light.
    static void MarkPalette() {
        for (int row = 0; row < kShadeRows; ++row)
            for (int slot = 0; slot < kColourSlots; ++slot)
                g_mapPalette[row * kColourSlots + slot] = static_cast<uint32_t>(row << 8 | slot);
    }

    CProvinceFixture m_map;
};

TEST_F(LightMapDecodeTest, EveryPaletteSizePaintsTheIdOfEveryPixel) {
    for (int provinces : {1, 2, 4, 5, 16, 17, 64, 256}) {
        const maptool::SBlockPixels p = DecodeStripes(provinces);
        // Block column 3, row 2 of level 0.
        InstallBlocks(0, {{2 * 936 + 3, Encode(p)}});
        ASSERT_TRUE(DecodeMapBlock(3 * 32 + 5, 2 * 32 + 7, 0)) << provinces;
        EXPECT_EQ(g_blockPaletteCount, provinces);
        PaintBlockIndices(0, 0, 5);
        for (int y = 0; y < kEdge; ++y)
            for (int x = 0; x < kEdge; ++x)
                ASSERT_EQ(g_blockPalette[g_blockIndexBuffer[y * kBlockBufferStride + x]],
                          p.value[y * kEdge + x])
                    << provinces << " provinces at " << x << "," << y;
        EXPECT_EQ(ProvinceAtMapPoint(3 * 32 + 31, 2 * 32 + 31), p.value[kEdge * kEdge - 1]) << provinces;
        EXPECT_EQ(ProvinceAtMapPoint(3 * 32, 2 * 32), p.value[0]) << provinces;
    }
}

TEST_F(LightMapDecodeTest, ShadingFollowsTheEncodedLightAndEdges) {
    MarkPalette();
    const maptool::SBlockPixels p = DecodeStripes(17, 8);
    for (int id = 1; id <= 17; ++id) g_provinces[id].colourSlot = id;
    InstallBlocks(0, {{0, Encode(p)}});
    DecodeMapBlock(0, 0, 0);
    for (int k = 0; k <= kEdge; ++k) {
        g_blockLightBuffer[k * kBlockBufferStride + 32] = p.rightLight[k];
        g_blockLightBuffer[32 * kBlockBufferStride + k] = p.bottomLight[k];
    }
    std::vector<uint32_t> pixels(kEdge * kEdge, 0xFFFFFFFFu);
    SetShadeTarget(pixels.data(), kEdge);
    ShadeBlockPixels(0, 0, 0, 0, 5);
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y * kEdge + x)];
            const int id = p.value[y * kEdge + x];
            ASSERT_EQ(static_cast<int>(pixel & 0xFF), g_provinces[id].colourSlot) << x << "," << y;
            // Default shading shift 31: shade row = 32 + light. Inside a leaf the columns run one
            // interpolation step toward the right edge, which this gradient keeps under one level.
            const int light = static_cast<int>(pixel >> 8) - 32;
            ASSERT_NEAR(light, p.light[y * kEdge + x], 1) << x << "," << y;
            ASSERT_EQ(g_blockShadeClass[y * kBlockBufferStride + x], 31);
        }
}

TEST_F(LightMapDecodeTest, EdgesOfTheNeighboursAreReadExactly) {
    // Right and lower neighbours with their own light, so the edges differ from the block's.
    maptool::SBlockPixels right = DecodeStripes(5, 30);
    maptool::SBlockPixels below = DecodeStripes(2, 40);
    InstallBlocks(0, {{1, Encode(right)}, {936, Encode(below)}});
    // The corner below the edge, as the right block's encoder assumed it.
    g_blockLightBuffer[32 * kBlockBufferStride + 32] = right.bottomLight[0];
    DecodeMapBlock(32, 0, 0);
    ReadLeftEdgeLight(0, 0, 5);
    for (int y = 0; y < kEdge; ++y)
        EXPECT_EQ(g_blockLightBuffer[y * kBlockBufferStride + 32], right.light[y * kEdge]) << "row " << y;
    g_blockLightBuffer[32 * kBlockBufferStride + 32] = below.rightLight[0];
    DecodeMapBlock(0, 32, 0);
    ReadTopEdgeLight(0, 0, 5);
    for (int x = 0; x < kEdge; ++x)
        EXPECT_EQ(g_blockLightBuffer[32 * kBlockBufferStride + x], below.light[x]) << "column " << x;
}

TEST_F(LightMapDecodeTest, PointsOffTheMapAndOnRowZeroAnswerNoProvince) {
    const maptool::SBlockPixels p = DecodeStripes(1);
    const std::string bytes = Encode(p);
    InstallBlocks(0, {{0, bytes}, {935, bytes}, {359 * 936 + 935, bytes}});
    EXPECT_EQ(ProvinceAtMapPoint(kMapWidth, 5), 0);
    EXPECT_EQ(ProvinceAtMapPoint(-1, 5), 0);
    EXPECT_EQ(ProvinceAtMapPoint(5, kMapHeight), 0);
    EXPECT_EQ(ProvinceAtMapPoint(5, 0), 0);
    EXPECT_EQ(ProvinceAtMapPoint(5, 1), 1);
    EXPECT_EQ(ProvinceAtMapPoint(kMapWidth - 1, 1), 1);
    EXPECT_EQ(ProvinceAtMapPoint(kMapWidth - 1, kMapHeight - 1), 1);
    // The decoder itself wraps x.
    EXPECT_TRUE(DecodeMapBlock(kMapWidth + 3, 3, 0));
    g_provinces[1].unenterable = 1;
    g_blockCacheInvalid = true;
    EXPECT_EQ(ProvinceAtMapPoint(5, 1), 0) << "unenterable provinces answer 0";
}

TEST_F(LightMapDecodeTest, OneDecodePerBlockUntilTheCacheIsInvalidated) {
    const std::string one = Encode(DecodeStripes(1));
    InstallBlocks(0, {{0, one}});
    EXPECT_EQ(ProvinceAtMapPoint(3, 3), 1);
    // A different block behind the same offset shows only once something decodes again.
    const std::string two = Encode(DecodeStripes(2));
    g_lightMapLevels[0].data.assign(two.begin(), two.end());
    g_lightMapLevels[0].dataLength = static_cast<int32_t>(two.size());
    EXPECT_EQ(ProvinceAtMapPoint(30, 30), 1) << "same block, same zoom: the buffer answers";
    g_blockCacheInvalid = true;
    EXPECT_EQ(ProvinceAtMapPoint(30, 30), 2);
    // Another zoom decodes its own level.
    InstallBlocks(1, {{0, one}});
    g_blockCacheInvalid = false;
    g_mapZoom = 1;
    EXPECT_EQ(ProvinceAtMapPoint(30, 30), 1) << "the zoom-0 block there holds province 2";
}

// Border codes: 60 owners (the last at palette index 59, neighbour slot 15), each with one code
// pixel; the line shows as a border province only where two controllers meet in a border mode.
class BorderCodeTest : public LightMapDecodeTest {
protected:
    void SetUp() override {
        for (int j = 0; j < 64; ++j) {
            CProvince& owner = g_provinces[1 + j];
            owner.MakeNeighbourRecords(16);
            for (int s = 0; s < 16; ++s) owner.SetNeighbourRecord(s, {200 + s, kAdjacencyPlain, 0});
            owner.SetController(&m_home);
            owner.visible = 1;
        }
        for (int s = 0; s < 16; ++s) g_provinces[200 + s].SetController(&m_other);
        m_pixels = DecodeStripes(64);
        for (int j = 0; j < 60; ++j) {
            const int at = j * 16;
            m_pixels.value[at] =
                static_cast<uint16_t>(maptool::kBorderCodeBit | (j & 1) | (j == 59 ? 15 : 0) << 1);
            m_pixels.owner[at] = static_cast<uint16_t>(1 + j);
        }
        InstallBlocks(0, {{0, Encode(m_pixels)}});
    }
    void TearDown() override {
        for (int id = 1; id < 216; ++id) g_provinces[id].SetController(nullptr);
        LightMapDecodeTest::TearDown();
    }
    // The province under the code pixel of owner j.
    static int AtCode(int j) {
        g_blockCacheInvalid = true;
        const int at = j * 16;
        return ProvinceAtMapPoint(at % 32, at / 32);
    }

    CVQCountry m_home;
    CVQCountry m_other;
    maptool::SBlockPixels m_pixels{};
};

TEST_F(BorderCodeTest, CodesAnswerTheirOwnerWithoutTheBorderFlag) {
    g_mapModeFlags = 0x441FD & ~kMapFlagBorders;
    for (int j : {2, 3, 58, 59}) EXPECT_EQ(AtCode(j), 1 + j) << j;
}

TEST_F(BorderCodeTest, CodesBetweenTwoControllersBecomeBorderProvinces) {
    g_mapModeFlags = kMapFlagBorders;
    const int count = g_provinceCount;
    EXPECT_EQ(AtCode(2), count + 1) << "variant 0, owner visible";
    EXPECT_EQ(AtCode(59), count) << "variant 1 in slot 15, owner visible";
    g_provinces[1 + 59].visible = 0;
    EXPECT_EQ(AtCode(59), count + 2) << "fogged owner";
    g_provinces[1 + 2].visible = 0;
    EXPECT_EQ(AtCode(2), count + 3);
    // Slot 15 is limited to the owner's last leading neighbour.
    g_provinces[1 + 59].MakeNeighbourRecords(4);
    for (int s = 0; s < 4; ++s) g_provinces[1 + 59].SetNeighbourRecord(s, {1, kAdjacencyPlain, 0});
    EXPECT_EQ(AtCode(59), 1 + 59) << "slot 3 names a province of the same controller";
    g_provinces[1 + 4].SetController(nullptr);
    EXPECT_EQ(AtCode(4), count + 1) << "no controller differs from the neighbour's";
    g_provinces[200].unenterable = 1;
    EXPECT_EQ(AtCode(6), 1 + 6) << "an unenterable neighbour draws no border";
}

// Bytes built by hand: a palette of little-endian entries (the last marked), then the tree, the
// indices and the lights.
std::vector<uint8_t> HandBlock(const std::vector<unsigned>& palette, const std::vector<uint8_t>& rest) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < palette.size(); ++i) {
        const unsigned v = palette[i] | (i + 1 == palette.size() ? 0x8000u : 0u);
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

TEST_F(LightMapDecodeTest, BlocksThatDoNotFitTheirDataDecodeAsProvinceZero) {
    // One leaf (tree bit 0), palette {5}: no index bytes, one light group.
    const std::vector<uint8_t> good = HandBlock({5}, {0x00, 20, 0, 0});
    InstallRaw(good);
    ASSERT_TRUE(DecodeMapBlock(1, 1, 0));
    ASSERT_EQ(ProvinceAtMapPoint(1, 1), 5);

    std::vector<unsigned> longPalette(600, 7);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t offset;
    };
    const Case cases[] = {
        {"offset past the data", good, static_cast<int32_t>(good.size())},
        {"negative offset", good, -4},
        {"palette without a last entry", {0x05, 0x00, 0x06, 0x00}, 0},
        {"palette of more than 512 entries", HandBlock(longPalette, {0x00, 20, 0, 0}), 0},
        {"owner reference below the palette", HandBlock({0x4000 | 3 << 8}, {0x00, 20, 0, 0}), 0},
        {"owner reference past the palette", HandBlock({5, 0x4000 | 9 << 8}, {0x00, 0x00, 20, 0, 0}), 0},
        // One leaf whose 2-bit index is 3 in a palette of three.
        {"leaf index past the palette", HandBlock({5, 6, 7}, {0x00, 0x03, 20, 0, 0}), 0},
        {"tree running past the data", HandBlock({5}, {0xFF, 0xFF}), 0},
        {"light groups missing", HandBlock({5, 6}, {0x00}), 0},
        {"nothing at all", {}, 0},
    };
    for (const Case& c : cases) {
        InstallRaw(c.bytes, c.offset);
        EXPECT_FALSE(DecodeMapBlock(1, 1, 0)) << c.what;
        EXPECT_EQ(g_blockPaletteCount, 1) << c.what;
        EXPECT_EQ(ProvinceAtMapPoint(1, 1), 0) << c.what;
        MarkPalette();
        std::vector<uint32_t> pixels(kEdge * kEdge, 0xFFFFFFFFu);
        for (int k = 0; k <= kEdge; ++k) {
            g_blockLightBuffer[k * kBlockBufferStride + 32] = 32;
            g_blockLightBuffer[32 * kBlockBufferStride + k] = 32;
        }
        DecodeMapBlock(1, 1, 0);
        SetShadeTarget(pixels.data(), kEdge);
        ShadeBlockPixels(0, 0, 0, 0, 5);
        for (uint32_t pixel : pixels) ASSERT_EQ(pixel, pixels[0]) << c.what << ": one flat colour";
    }
}

TEST_F(LightMapDecodeTest, AMissingLevelDecodesEveryBlockAsProvinceZero) {
    FreeLightMaps();
    for (int z = 0; z < kLightMapLevels; ++z) EXPECT_FALSE(DecodeMapBlock(100, 100, z)) << z;
    EXPECT_EQ(ProvinceAtMapPoint(100, 100), 0);
}

}  // namespace

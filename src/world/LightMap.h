// The light maps: the map picture and the province under every map pixel, stored as four zoom
// levels of compressed 32 x 32 blocks. One block at a time is decoded into shared work buffers,
// from which the map view shades pixels and ProvinceAtMapPoint answers the province under a point.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct CPoint;

constexpr int kLightMapLevels = 4;
constexpr int kLightBlockSize = 32;
constexpr int kMaxBlockPalette = 512;
constexpr int kMaxBlockLeaves = 1024;
constexpr int kBlockBufferStride = 64;

struct SLightMapLevel {
    std::vector<int32_t> offsets;  // one per block, row-major; -1 where the file held none
    std::vector<uint8_t> data;
    int32_t dataLength = 0;
};

extern SLightMapLevel g_lightMapLevels[kLightMapLevels];

// The block decoded last: its palette with border codes replaced, the palette indices painted by
// PaintBlockIndices, the light grid (33 x 33 used) and the per-pixel shade class.
extern int32_t g_blockPalette[kMaxBlockPalette];
extern int g_blockPaletteCount;
extern uint8_t g_blockIndexBuffer[kBlockBufferStride * kBlockBufferStride];
extern uint8_t g_blockLightBuffer[kBlockBufferStride * kBlockBufferStride];
extern uint8_t g_blockShadeClass[kLightBlockSize * kBlockBufferStride];
// Set whenever something else reuses the work buffers, so ProvinceAtMapPoint decodes again.
extern bool g_blockCacheInvalid;
// Entry i = i - 128 limited to 4..127; a pixel's shade row is entry 191 + light - mapColour.
extern const std::array<uint8_t, 512> g_shadeRamp;

// Reads "map\lightmap1.tbl" .. "map\lightmap4.tbl"; a missing or short file leaves the blocks it
// did not hold unreadable (they decode as province 0).
void LoadLightMaps();
void FreeLightMaps();

// Unpacks the block holding the map point at zoom z. A block that does not fit its level's data,
// or whose palette, tree or references are out of bounds, decodes as one flat leaf of province 0;
// answers false then.
bool DecodeMapBlock(int x, int y, int z);
// While a pass of the map view renders its blocks, each block is decoded once and kept: every
// view block also reads its three neighbours' edges. Nothing the palette resolution reads
// (controllers, sight, the map mode) may change between the two calls.
void BeginBlockDecodeCache();
void EndBlockDecodeCache();
void PaintBlockIndices(int x, int y, int level);
// The last leaf's light of the decoded block: its top-left corner, since leaves run from the
// bottom right.
int LastBlockLight();
// Walk one subtree of the decoded block: count its leaves, or step the read cursors past them.
int CountBlockLeaves(int level);
void SkipBlockLeaves(int level);
void ReadLeftEdgeLight(int x, int y, int level);
void ReadTopEdgeLight(int x, int y, int level);
// Where ShadeBlockPixels writes: 32 x 32 pixels at `pixels`, `pitch` pixels per row.
void SetShadeTarget(uint32_t* pixels, int pitch);
void ShadeBlockPixels(int x, int y, int viewX, int viewY, int level);

// The province under a map point; 0 off the map, on row 0, or for an unenterable province.
int ProvinceAtMapPoint(int x, int y);
int ProvinceAtPoint(const CPoint& point);

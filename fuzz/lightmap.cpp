// Feeds arbitrary bytes to the light-map block decoder as the map view and the province look-up
// use it: a level's four blocks around the origin get their offsets and data from the input, and
// the block at the origin is decoded with its right and lower neighbours' edges, shaded into a
// picture and asked for the province under its pixels.
//
// Input: [level byte][four 32-bit offsets, little-endian][the level's data].
#include "world/GameMap.h"
#include "world/LightMap.h"
#include "world/MapSize.h"
#include "world/Province.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kColumnsOfLevel[kLightMapLevels] = {936, 468, 234, 117};

int32_t Get32(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

// The shading reads the provinces the palette names, as in a running game.
bool Initialise() {
    MakeProvinceArray(kMaxProvinceCount);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = Initialise();
    (void)initialised;
    if (size < 17) return 0;
    const int z = data[0] % kLightMapLevels;
    SLightMapLevel& level = g_lightMapLevels[z];
    const int columns = kColumnsOfLevel[z];
    const size_t rows = static_cast<size_t>((360 + (1 << z) - 1) >> z);
    level.offsets.assign(static_cast<size_t>(columns) * rows, -1);
    const size_t blocks[4] = {0, 1, static_cast<size_t>(columns), static_cast<size_t>(columns) + 1};
    for (int i = 0; i < 4; ++i) level.offsets[blocks[i]] = Get32(data + 1 + 4 * i);
    level.data.assign(data + 17, data + size);
    level.dataLength = static_cast<int32_t>(level.data.size());
    g_blockCacheInvalid = true;

    // The map view's order for the block at the origin.
    const int span = 32 << z;
    DecodeMapBlock(span, span, z);
    g_blockLightBuffer[32 * kBlockBufferStride + 32] = static_cast<uint8_t>(LastBlockLight());
    DecodeMapBlock(0, span, z);
    ReadTopEdgeLight(0, 0, 5);
    DecodeMapBlock(span, 0, z);
    ReadLeftEdgeLight(0, 0, 5);
    DecodeMapBlock(0, 0, z);
    std::vector<uint32_t> pixels(32 * 32);
    SetShadeTarget(pixels.data(), 32);
    ShadeBlockPixels(0, 0, 0, 0, 5);
    SetShadeTarget(nullptr, 0);

    // The province look-up decodes at the view's zoom.
    g_mapZoom = z;
    for (int y = 1; y < 2 * span; y += span / 4 + 1)
        for (int x = 0; x < 2 * span; x += span / 4 + 1) (void)ProvinceAtMapPoint(x, y);
    g_mapZoom = 0;
    return 0;
}

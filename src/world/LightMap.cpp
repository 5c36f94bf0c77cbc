/*
 * Turns the light map tables into block pixels and tells which province lies at a map point. A
 * table holds an offset for each block of 32 x 32 pixels; DecodeMapBlock unpacks the data there
 * into a palette, a bit tree and the leaves' indices and lights, all kept in one shared state. The
 * edge, index and shading walks then use up that state through cursors, so each needs a fresh
 * decode before it. Until LoadLightMaps has run, a block decodes as a single leaf of province 0.
 */
#include "world/LightMap.h"

#include "core/Geometry.h"
#include "engine/MainLoop.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/MapSize.h"
#include "world/MapTables.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>
#include <string>
#include <unordered_map>

SLightMapLevel g_lightMapLevels[kLightMapLevels];
int32_t g_blockPalette[kMaxBlockPalette];
int g_blockPaletteCount = 0;
uint8_t g_blockIndexBuffer[kBlockBufferStride * kBlockBufferStride];
// Besides the block's own 32 x 32 values, column 32 and row 32 hold the edge light of the right
// and lower neighbours, toward which the block's light is interpolated.
uint8_t g_blockLightBuffer[kBlockBufferStride * kBlockBufferStride];
uint8_t g_blockShadeClass[kLightBlockSize * kBlockBufferStride];
bool g_blockCacheInvalid = true;

namespace {

// The input is 191 + light - mapColour, so the shade is 63 + light - mapColour held within 4..127.
// Light 40 on map colour 20 gives 211 and so shade 83.
constexpr std::array<uint8_t, 512> MakeShadeRamp() {
    std::array<uint8_t, 512> ramp{};
    for (int i = 0; i < 512; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(i - 128, 4, 127));
    return ramp;
}

// Blocks per level row; rows are ceil(360 / 2^z).
int LevelColumns(int z) {
    return 936 >> z;
}
int LevelRows(int z) {
    return (360 + (1 << z) - 1) >> z;
}

// The quadtree has at most 1 + 4 + 16 + 64 + 256 nodes, one bit each.
constexpr int kMaxTreeBytes = 48;
constexpr int kBadBlockLight = 32;

// The decoded block's tree bits and leaf lists, with the read cursors of the walks.
uint8_t s_treeBits[kMaxTreeBytes];
int s_treeBitCount = 0;
int s_bitCursor = 0;
uint8_t s_leafIndex[kMaxBlockLeaves];
uint8_t s_leafLight[kMaxBlockLeaves];
int s_leafCount = 0;
int s_indexCursor = 0;
int s_lightCursor = 0;

uint32_t* s_shadeTarget = nullptr;
int s_shadePitch = 0;

// Past the tree's bits the reader answers 0 (a leaf), so no walk can leave the tree.
int NextBit() {
    if (s_bitCursor >= s_treeBitCount) return 0;
    const int bit = (s_treeBits[s_bitCursor >> 3] >> (s_bitCursor & 7)) & 1;
    ++s_bitCursor;
    return bit;
}
// Indices and lights have separate cursors because PaintBlockIndices reads indices without lights.
int NextIndex() {
    return s_indexCursor < s_leafCount ? s_leafIndex[s_indexCursor++] : 0;
}
int NextLight() {
    return s_lightCursor < s_leafCount ? s_leafLight[s_lightCursor++] : 0;
}

uint8_t& LightAt(int x, int y) {
    return g_blockLightBuffer[y * kBlockBufferStride + x];
}

// A province of the decoded palette; the palette only holds ids inside the array.
const CProvince& PaletteProvince(int index) {
    return g_provinces[g_blockPalette[index]];
}

int ShadeClass(const CProvince& p) {
    return (p.colourSlot & kFogSlot) + p.mapColour;
}

uint32_t PixelColour(const CProvince& p, int light) {
    const int ramp = std::clamp(191 + light - p.mapColour, 0, 511);
    return g_mapPalette[(g_shadeRamp[static_cast<size_t>(ramp)] << 6) | (p.colourSlot & (kColourSlots - 1))];
}

// Builds a valid block of one leaf, its single tree bit being 0, with province 0 as the whole
// palette. The walks can thus run after a failed decode without checking for it.
void MakeBadBlock() {
    g_blockPalette[0] = 0;
    g_blockPaletteCount = 1;
    std::memset(s_treeBits, 0, sizeof s_treeBits);
    s_treeBitCount = 1;
    s_leafCount = 1;
    s_leafIndex[0] = 0;
    s_leafLight[0] = kBadBlockLight;
}

// Reads the tree from `bits` (at most `available` bits) and counts its leaves; false when the
// tree runs past the data.
bool CountTree(const uint8_t* bits, int available, int level, int& cursor, int& leaves) {
    if (cursor >= available) return false;
    // Bits are read from the lowest of each byte upward; 0 is a leaf and 1 a split. Level 5 covers
    // the whole block and level 1 a square of 2 x 2 pixels, whose split gives four leaves at once
    // with no bits of their own.
    const int bit = (bits[cursor >> 3] >> (cursor & 7)) & 1;
    ++cursor;
    if (!bit) {
        ++leaves;
        return true;
    }
    if (level == 1) {
        leaves += 4;
        return true;
    }
    for (int i = 0; i < 4; ++i)
        if (!CountTree(bits, available, level - 1, cursor, leaves)) return false;
    return true;
}

// The widths divide a byte evenly, so an index never crosses into the next byte and DecodeBlockAt
// can take it from one. A palette of 5 entries therefore uses 4 bits, not 3, and a palette of one
// needs no index data.
int IndexBits(int paletteCount) {
    if (paletteCount <= 1) return 0;
    if (paletteCount == 2) return 1;
    if (paletteCount <= 4) return 2;
    if (paletteCount <= 16) return 4;
    return 8;
}

// The owner province of a border code, or a border province when the line between the owner and
// its neighbour in slot s separates two controllers in a mode that draws borders.
int ResolveBorderCode(int value, int ownerId) {
    const int count = g_provinceCount;
    if (ownerId > count) ownerId = 0;
    if (ownerId < 1 || !(g_mapModeFlags & kMapFlagBorders)) return ownerId;
    const CProvince& owner = g_provinces[ownerId];
    // Bit 0 of the code is the variant, bits 1 to 4 the neighbour slot, and bits 8 to 13 the
    // owner's palette index plus 4. The code 0x4507 thus means palette entry 1, slot 3, variant 1.
    // A slot past the owner's list falls on its last neighbour; an owner without neighbours gives
    // -1 and keeps its own id.
    const int slot = std::min((value >> 1) & 15, owner.neighbourCount - 1);
    if (slot < 0 || !owner.neighbours) return ownerId;
    const CProvince* neighbour = GetProvince(owner.neighbours[slot].id);
    if (!neighbour || neighbour->GetController() == owner.GetController()) return ownerId;
    if (owner.unenterable || neighbour->unenterable) return ownerId;
    const int variant = value & 1;
    // For a visible owner this gives count + 1 or count + 0, otherwise count + 3 or count + 2: the
    // border entries that SetUpBorderProvinces fills.
    return owner.visible ? count + 1 - variant : count + 3 - variant;
}

// The block at `offset` of the level's data, checked against the data at every step.
bool DecodeBlockAt(const SLightMapLevel& level, int32_t offset) {
    if (!g_provinces || g_provinceCount < 1) return false;
    if (offset < 0 || offset >= level.dataLength) return false;
    const uint8_t* data = level.data.data();
    const size_t end = static_cast<size_t>(level.dataLength);
    size_t at = static_cast<size_t>(offset);

    int32_t raw[kMaxBlockPalette];
    int count = 0;
    // Palette entries are 16 bits, low byte first; the low 15 bits are the value and the top bit
    // marks the last entry. The byte 0x05 followed by 0x80 is value 5 and ends the palette.
    for (bool last = false; !last;) {
        if (count >= kMaxBlockPalette || at + 2 > end) return false;
        const unsigned entry = data[at] | static_cast<unsigned>(data[at + 1]) << 8;
        at += 2;
        raw[count++] = static_cast<int32_t>(entry & 0x7FFF);
        last = (entry & 0x8000) != 0;
    }

    // Codes refer to earlier or later entries of the same palette; an entry still holding a code
    // counts as province 0.
    for (int j = 0; j < count; ++j) {
        const int value = raw[j];
        if (value <= g_provinceCount) {
            g_blockPalette[j] = value;
            continue;
        }
        const int ownerIndex = ((value >> 8) & 63) - 4;
        if (ownerIndex < 0 || ownerIndex >= count) return false;
        const int ownerId = ownerIndex < j ? g_blockPalette[ownerIndex] : raw[ownerIndex];
        g_blockPalette[j] = ResolveBorderCode(value, ownerId);
    }

    // Limited to the tree buffer as well as to the data, so the copy below cannot overrun
    // s_treeBits.
    const int availableBits = static_cast<int>(std::min<size_t>(end - at, kMaxTreeBytes) * 8);
    int bits = 0;
    int leaves = 0;
    if (!CountTree(data + at, availableBits, 5, bits, leaves) || leaves > kMaxBlockLeaves) return false;
    const size_t treeBytes = static_cast<size_t>((bits + 7) / 8);
    std::memset(s_treeBits, 0, sizeof s_treeBits);
    std::memcpy(s_treeBits, data + at, treeBytes);
    at += treeBytes;

    const int indexBits = IndexBits(count);
    const size_t indexBytes = (static_cast<size_t>(leaves) * static_cast<size_t>(indexBits) + 7) / 8;
    // Lights are stored in groups of four, three bytes to a group, and a part group takes its full
    // three bytes: 5 leaves need 6 bytes.
    const size_t lightBytes = (static_cast<size_t>(leaves) + 3) / 4 * 3;
    if (indexBytes + lightBytes > end - at) return false;
    for (int i = 0; i < leaves; ++i) {
        int index = 0;
        if (indexBits > 0) {
            const size_t bit = static_cast<size_t>(i) * static_cast<size_t>(indexBits);
            index = (data[at + bit / 8] >> (bit % 8)) & ((1 << indexBits) - 1);
        }
        if (index >= count) return false;
        s_leafIndex[i] = static_cast<uint8_t>(index);
    }
    at += indexBytes;
    for (int i = 0; i < leaves; i += 4) {
        const uint8_t* g = data + at + static_cast<size_t>(i / 4) * 3;
        // Four lights of 6 bits each, lowest bits first, the middle two crossing a byte border.
        // The bytes 0x41, 0x20, 0x0C give 1, 1, 2, 3.
        const int values[4] = {g[0] & 63, (g[0] >> 6) | ((g[1] << 2) & 63), (g[1] >> 4) | ((g[2] << 4) & 63),
                               g[2] >> 2};
        for (int k = 0; k < 4 && i + k < leaves; ++k) s_leafLight[i + k] = static_cast<uint8_t>(values[k]);
    }
    // The counts change only once the whole block has passed its checks. A failure before this may
    // leave the palette and leaf lists partly overwritten, so the caller has to replace them with
    // MakeBadBlock.
    g_blockPaletteCount = count;
    s_treeBitCount = bits;
    s_leafCount = leaves;
    return true;
}

// The decoded blocks of one rendering pass, by zoom level and data offset. The entries and their
// buffers are kept from pass to pass so a pass allocates nothing once the view was drawn.
struct SDecodedBlock {
    bool decoded = false;
    int paletteCount = 0;
    int treeBitCount = 0;
    int leafCount = 0;
    std::vector<int32_t> palette;
    std::vector<uint8_t> tree;
    std::vector<uint8_t> leafIndex;
    std::vector<uint8_t> leafLight;
};
bool s_decodeCacheOn = false;
std::vector<SDecodedBlock> s_decodedBlocks;
size_t s_decodedUsed = 0;
std::unordered_map<int64_t, size_t> s_decodedIndex;

void KeepDecodedBlock(SDecodedBlock& entry, bool decoded) {
    // A failed decode is kept too, so a bad block needed again in the same pass is refused without
    // another try.
    entry.decoded = decoded;
    if (!decoded) return;
    entry.paletteCount = g_blockPaletteCount;
    entry.treeBitCount = s_treeBitCount;
    entry.leafCount = s_leafCount;
    entry.palette.assign(g_blockPalette, g_blockPalette + g_blockPaletteCount);
    entry.tree.assign(s_treeBits, s_treeBits + (s_treeBitCount + 7) / 8);
    entry.leafIndex.assign(s_leafIndex, s_leafIndex + s_leafCount);
    entry.leafLight.assign(s_leafLight, s_leafLight + s_leafCount);
}

bool RestoreDecodedBlock(const SDecodedBlock& entry) {
    if (!entry.decoded) return false;
    std::copy(entry.palette.begin(), entry.palette.end(), g_blockPalette);
    std::memset(s_treeBits, 0, sizeof s_treeBits);
    std::copy(entry.tree.begin(), entry.tree.end(), s_treeBits);
    std::copy(entry.leafIndex.begin(), entry.leafIndex.end(), s_leafIndex);
    std::copy(entry.leafLight.begin(), entry.leafLight.end(), s_leafLight);
    g_blockPaletteCount = entry.paletteCount;
    s_treeBitCount = entry.treeBitCount;
    s_leafCount = entry.leafCount;
    return true;
}

bool DecodeCachedBlockAt(const SLightMapLevel& level, int z, int32_t offset) {
    if (!s_decodeCacheOn) return DecodeBlockAt(level, offset);
    // The zoom fills the upper half of the key. The offset goes through uint32_t so that a -1 does
    // not spread its sign bits over the zoom.
    const int64_t key = (static_cast<int64_t>(z) << 32) | static_cast<uint32_t>(offset);
    if (const auto found = s_decodedIndex.find(key); found != s_decodedIndex.end())
        return RestoreDecodedBlock(s_decodedBlocks[found->second]);
    const bool decoded = DecodeBlockAt(level, offset);
    if (s_decodedUsed == s_decodedBlocks.size()) s_decodedBlocks.emplace_back();
    KeepDecodedBlock(s_decodedBlocks[s_decodedUsed], decoded);
    s_decodedIndex.emplace(key, s_decodedUsed++);
    return decoded;
}

int WalkLeaves(int level) {
    if (!NextBit()) return 1;
    if (level == 1) return 4;
    int leaves = 0;
    for (int i = 0; i < 4; ++i) leaves += WalkLeaves(level - 1);
    return leaves;
}

// Writes `size` values from `from` toward `to` in 8.24 fixed point (rounding down) at `out`,
// `stride` apart.
void InterpolateEdge(uint8_t* out, int stride, int from, int to, int level) {
    // From 10 to 20 at level 3 the step is 1.25, and the eight values are 10, 11, 12, 13, 15, 16,
    // 17, 18. The end value is not written, as it belongs to the next leaf. The shift is done
    // unsigned because the difference can be negative.
    const int32_t step = static_cast<int32_t>(static_cast<uint32_t>(to - from) << 24) >> level;
    int32_t value = static_cast<int32_t>(static_cast<uint32_t>(from) << 24);
    for (int k = 0; k < (1 << level); ++k) {
        out[k * stride] = static_cast<uint8_t>(value >> 24);
        value += step;
    }
}

int32_t Fixed16(int v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
}
// Rounds to the nearest whole number, halves upward, where InterpolateEdge rounds down.
int Round16(int32_t v) {
    return (v + 0x8000) >> 16;
}

}  // namespace

const std::array<uint8_t, 512> g_shadeRamp = MakeShadeRamp();

void LoadLightMaps() {
    for (int z = 0; z < kLightMapLevels; ++z) {
        SLightMapLevel& level = g_lightMapLevels[z];
        const size_t entries = static_cast<size_t>(LevelColumns(z)) * static_cast<size_t>(LevelRows(z));
        // An offset of -1 is refused by DecodeBlockAt, so a missing or short table still leaves a
        // level that can be asked for blocks.
        level.offsets.assign(entries, -1);
        level.data.clear();
        level.dataLength = 0;
        const std::string path = "map\\lightmap" + std::to_string(z + 1) + ".tbl";
        std::vector<uint8_t> bytes;
        ReadMapFileBytes(path.c_str(), bytes);
        auto get32 = [&bytes](size_t at) {
            return static_cast<int32_t>(
                static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24);
        };
        const size_t offsetsRead = std::min(entries, bytes.size() / 4);
        for (size_t i = 0; i < offsetsRead; ++i) level.offsets[i] = get32(i * 4);
        const size_t lengthAt = entries * 4;
        if (offsetsRead == entries && bytes.size() >= lengthAt + 4) {
            const int32_t length = get32(lengthAt);
            const size_t available = bytes.size() - lengthAt - 4;
            // The file states its data length after the offsets; a length beyond the bytes really
            // there is cut to them, and a negative one counts as none.
            const size_t kept = length > 0 ? std::min(static_cast<size_t>(length), available) : 0;
            // The file's buffer becomes the level's data: a second buffer of the tens of megabytes
            // cost a good part of the map's set-up.
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(lengthAt + 4));
            bytes.resize(kept);
            level.data = std::move(bytes);
            level.dataLength = static_cast<int32_t>(kept);
        }
        PumpWindowsMessage();
    }
    g_blockCacheInvalid = true;
}

void FreeLightMaps() {
    for (SLightMapLevel& level : g_lightMapLevels) level = SLightMapLevel{};
    g_blockCacheInvalid = true;
}

// Unpacks the block that holds a map point and sets the cursors to its start. x wraps round the
// map, while a y outside it gives the bad block. At zoom 1 the point 1000, 100 lies in column 15
// of row 1, so its entry is 1 * 468 + 15 = 483.
bool DecodeMapBlock(int x, int y, int z) {
    x %= kMapWidth;
    if (x < 0) x += kMapWidth;
    bool decoded = false;
    if (z >= 0 && z < kLightMapLevels && y >= 0 && y < kMapHeight) {
        const SLightMapLevel& level = g_lightMapLevels[z];
        const size_t index = static_cast<size_t>(((y >> z) >> 5) * LevelColumns(z) + ((x >> z) >> 5));
        if (index < level.offsets.size()) decoded = DecodeCachedBlockAt(level, z, level.offsets[index]);
    }
    if (!decoded) MakeBadBlock();
    s_bitCursor = 0;
    s_indexCursor = 0;
    s_lightCursor = 0;
    return decoded;
}

// Starts each pass with no known blocks, because a decoded palette already contains the border
// entries chosen by the map mode and the controllers of that moment. The entries' buffers stay for
// reuse.
void BeginBlockDecodeCache() {
    s_decodeCacheOn = true;
    s_decodedUsed = 0;
    s_decodedIndex.clear();
}

void EndBlockDecodeCache() {
    s_decodeCacheOn = false;
    s_decodedUsed = 0;
    s_decodedIndex.clear();
}

// Fills g_blockIndexBuffer with the palette index of each pixel. As in the other walks, the
// quadrants come in the stored order: lower right, lower left, upper right, upper left. Another
// order would pair leaves with the wrong squares.
void PaintBlockIndices(int x, int y, int level) {
    if (level < 0 || level > 5) return;
    if (!NextBit() || level == 0) {
        const int index = NextIndex();
        const int s = 1 << level;
        for (int r = 0; r < s; ++r)
            std::memset(&g_blockIndexBuffer[(y + r) * kBlockBufferStride + x], index, s);
        return;
    }
    if (level == 1) {
        for (const auto& [dx, dy] : {std::pair{1, 1}, {0, 1}, {1, 0}, {0, 0}})
            g_blockIndexBuffer[(y + dy) * kBlockBufferStride + x + dx] = static_cast<uint8_t>(NextIndex());
        return;
    }
    const int h = 1 << (level - 1);
    PaintBlockIndices(x + h, y + h, level - 1);
    PaintBlockIndices(x, y + h, level - 1);
    PaintBlockIndices(x + h, y, level - 1);
    PaintBlockIndices(x, y, level - 1);
}

// The upper-left quadrant is stored last at each level, so the last leaf is the one at the block's
// top-left pixel.
int LastBlockLight() {
    return s_leafCount > 0 ? s_leafLight[s_leafCount - 1] : 0;
}

int CountBlockLeaves(int level) {
    return WalkLeaves(level);
}

// Steps over one quadrant. The bit cursor must stand at its start, and both leaf cursors move
// along so that the next read fits the next quadrant.
void SkipBlockLeaves(int level) {
    const int leaves = WalkLeaves(level);
    s_indexCursor += leaves;
    s_lightCursor += leaves;
}

// Copies the light of the decoded block's left edge into column 32, where the block to its left
// looks for it. The lower half comes before the upper, so the value below a leaf is there when the
// leaf interpolates toward it; for the lowest leaf that is row 32, which must be set beforehand.
void ReadLeftEdgeLight(int x, int y, int level) {
    if (!NextBit()) {
        NextIndex();
        const int v = NextLight();
        InterpolateEdge(&LightAt(32, y), kBlockBufferStride, v, LightAt(32, y + (1 << level)), level);
        return;
    }
    if (level == 1) {
        NextIndex(), NextIndex(), NextIndex(), NextIndex();
        NextLight();
        LightAt(32, y + 1) = static_cast<uint8_t>(NextLight());
        NextLight();
        LightAt(32, y) = static_cast<uint8_t>(NextLight());
        return;
    }
    const int h = 1 << (level - 1);
    SkipBlockLeaves(level - 1);
    ReadLeftEdgeLight(x, y + h, level - 1);
    SkipBlockLeaves(level - 1);
    ReadLeftEdgeLight(x, y, level - 1);
}

// Does the same for the top edge and row 32. Both lower quadrants are skipped, and the right half
// is read first so each leaf finds the value to its right.
void ReadTopEdgeLight(int x, int y, int level) {
    if (!NextBit()) {
        NextIndex();
        const int v = NextLight();
        InterpolateEdge(&LightAt(x, 32), 1, v, LightAt(x + (1 << level), 32), level);
        return;
    }
    if (level == 1) {
        NextIndex(), NextIndex(), NextIndex(), NextIndex();
        NextLight();
        NextLight();
        LightAt(x + 1, 32) = static_cast<uint8_t>(NextLight());
        LightAt(x, 32) = static_cast<uint8_t>(NextLight());
        return;
    }
    const int h = 1 << (level - 1);
    SkipBlockLeaves(level - 1);
    SkipBlockLeaves(level - 1);
    ReadTopEdgeLight(x + h, y, level - 1);
    ReadTopEdgeLight(x, y, level - 1);
}

void SetShadeTarget(uint32_t* pixels, int pitch) {
    s_shadeTarget = pixels;
    s_shadePitch = pitch;
}

// Shades the decoded block into the target and fills the light and shade-class buffers; without a
// target only the buffers are filled. Column 32 and row 32 must already hold the neighbours'
// light. The stored order helps here: the squares to the right and below are finished before a
// leaf interpolates toward them.
void ShadeBlockPixels(int x, int y, int viewX, int viewY, int level) {
    if (!NextBit()) {
        const CProvince& p = PaletteProvince(NextIndex());
        const int v = NextLight();
        const int s = 1 << level;
        const uint8_t shadeClass = static_cast<uint8_t>(ShadeClass(p));
        // One province fills the leaf: its colour column and ramp start are read once here, not
        // for every pixel (the byte stores below would make the compiler read them again).
        const int rampStart = 191 - p.mapColour;
        const uint32_t* colours = g_mapPalette + (p.colourSlot & (kColourSlots - 1));
        uint32_t* const target = s_shadeTarget;
        const int pitch = s_shadePitch;
        const int right = LightAt(x + s, y), below = LightAt(x, y + s), diagonal = LightAt(x + s, y + s);
        int32_t top = Fixed16(v);
        const int32_t topStep = Fixed16(right - v) >> level;
        for (int k = 0; k < s; ++k) {
            // Only the leaf's top row and left column go into the light buffer, since leaves above
            // and to the left read nothing else of it.
            LightAt(x + k, y) = static_cast<uint8_t>(Round16(top));
            top += topStep;
        }
        int32_t a = Fixed16(v), b = Fixed16(right);
        const int32_t aStep = Fixed16(below - v) >> level, bStep = Fixed16(diagonal - right) >> level;
        for (int r = 0; r < s; ++r) {
            LightAt(x, y + r) = static_cast<uint8_t>(Round16(a));
            std::memset(&g_blockShadeClass[(y + r) * kBlockBufferStride + x], shadeClass, static_cast<size_t>(s));
            if (target) {
                uint32_t* row = target + (y + r) * pitch + x;
                // The row is filled from right to left, starting with the light of the right side.
                // With s = 4, a = 8 and b = 16 the step is -2, and columns 3 to 0 get 16, 14, 12,
                // 10.
                const int32_t step = (a - b) >> level;
                int32_t value = b;
                for (int c = s - 1; c >= 0; --c) {
                    const int ramp = std::clamp(rampStart + Round16(value), 0, 511);
                    // The palette holds one row of 64 colour slots per shade, so moving by shade
                    // << 6 stays in the province's column.
                    row[c] = colours[g_shadeRamp[static_cast<size_t>(ramp)] << 6];
                    value += step;
                }
            }
            a += aStep;
            b += bStep;
        }
        return;
    }
    if (level == 1) {
        for (const auto& [dx, dy] : {std::pair{1, 1}, {0, 1}, {1, 0}, {0, 0}}) {
            const CProvince& p = PaletteProvince(NextIndex());
            const int l = NextLight();
            LightAt(x + dx, y + dy) = static_cast<uint8_t>(l);
            g_blockShadeClass[(y + dy) * kBlockBufferStride + x + dx] = static_cast<uint8_t>(ShadeClass(p));
            if (s_shadeTarget) s_shadeTarget[(y + dy) * s_shadePitch + x + dx] = PixelColour(p, l);
        }
        return;
    }
    const int h = 1 << (level - 1);
    ShadeBlockPixels(x + h, y + h, viewX, viewY, level - 1);
    ShadeBlockPixels(x, y + h, viewX, viewY, level - 1);
    ShadeBlockPixels(x + h, y, viewX, viewY, level - 1);
    ShadeBlockPixels(x, y, viewX, viewY, level - 1);
}

int ProvinceAtMapPoint(int x, int y) {
    static int lastX = -1, lastY = -1, lastZoom = -1;
    if (x < 0 || x >= kMapWidth || y < 1 || y >= kMapHeight) return 0;
    const int zoom = std::clamp(g_mapZoom, 0, kLightMapLevels - 1);
    const int blockMask = -32 << zoom;
    // Repeated questions within one block at one zoom reuse the last decode, as when the mouse
    // moves a little. Code that decodes other blocks in between has to set g_blockCacheInvalid, or
    // the kept indices would be looked up in a foreign palette.
    const bool cached = !g_blockCacheInvalid && zoom == lastZoom && (x & blockMask) == (lastX & blockMask) &&
                        (y & blockMask) == (lastY & blockMask);
    if (!cached) {
        lastX = x;
        lastY = y;
        lastZoom = zoom;
        g_blockCacheInvalid = false;
        DecodeMapBlock(x, y, zoom);
        PaintBlockIndices(0, 0, 5);
    }
    const int inner = (32 << zoom) - 1;
    // Takes the point's place within its block, then scales it to the block's 32 x 32 cells: at
    // zoom 1, x = 1000 gives 1000 & 63 = 40 and so cell 20.
    const int index = g_blockIndexBuffer[((y & inner) >> zoom) * kBlockBufferStride + ((x & inner) >> zoom)];
    if (index >= g_blockPaletteCount) return 0;
    // The palette holds ids of the array only, the border provinces after the map's included.
    const int id = g_blockPalette[index];
    if (!g_provinces || id < 0 || id >= g_provinceCount + kBorderProvinceCount) return 0;
    return g_provinces[id].unenterable ? 0 : id;
}

int ProvinceAtPoint(const CPoint& point) {
    return ProvinceAtMapPoint(point.x, point.y);
}

/*
 * Packs 32 x 32 blocks of province values and light into byte strings and joins them behind a
 * table of offsets. EncodeBlock builds the palette first, because its indices steer the quadtree:
 * a square stays whole only if it has one index and its light can be interpolated. The tree's flag
 * bits, the leaf indices and the leaf lights follow the palette, the last two in the order the
 * tree was walked. CLevelWriter stores identical encoded blocks once; Finish belongs after the
 * last Put.
 */
#include "LightMap.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace maptool {

namespace {

// Bits least significant first, as the decoder reads them.
class CBitWriter {
public:
    // A new byte is opened only when a bit needs it, so no empty byte trails. Put(5, 3) on an
    // empty writer gives 0x05 and leaves m_used at 3.
    void Put(unsigned value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (m_used == 0) m_bytes.push_back('\0');
            if ((value >> i) & 1u) m_bytes.back() = static_cast<char>(m_bytes.back() | (1 << m_used));
            m_used = (m_used + 1) & 7;
        }
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    int m_used = 0;
};

struct SLeaf {
    int index;
    int light;
};

class CBlockEncoder {
public:
    CBlockEncoder(const SBlockPixels& p, const uint8_t* indices, int tolerance)
        : m_p(p), m_indices(indices), m_tolerance(tolerance) {}

    // Writes flag 0 for a leaf and 1 for a split. Children go bottom right, bottom left, top
    // right, top left, so within the block the squares to the right of and below a square, which
    // hold its other corner lights, come before it.
    void Node(int level, int x, int y) {
        if (IsLeaf(level, x, y)) {
            m_bits.Put(0, 1);
            m_leaves.push_back({m_indices[y * kBlockSize + x], m_p.light[y * kBlockSize + x]});
            return;
        }
        m_bits.Put(1, 1);
        // Splitting here gives single pixels, which cannot split again and so get no flags of
        // their own.
        if (level == 1) {
            for (const auto& [dx, dy] : {std::pair{1, 1}, {0, 1}, {1, 0}, {0, 0}}) {
                const int i = (y + dy) * kBlockSize + x + dx;
                m_leaves.push_back({m_indices[i], m_p.light[i]});
            }
            return;
        }
        const int h = 1 << (level - 1);
        Node(level - 1, x + h, y + h);
        Node(level - 1, x, y + h);
        Node(level - 1, x + h, y);
        Node(level - 1, x, y);
    }
    const std::string& Bits() const { return m_bits.Bytes(); }
    const std::vector<SLeaf>& Leaves() const { return m_leaves; }

private:
    // Light at a point of the block's 33 x 33 grid (column and row 32 come from the neighbours).
    int Light(int x, int y) const {
        // Testing x first sends the corner (32, 32) to rightLight[32], so that array needs 33
        // entries.
        if (x == kBlockSize) return m_p.rightLight[y];
        if (y == kBlockSize) return m_p.bottomLight[x];
        return m_p.light[y * kBlockSize + x];
    }
    // One palette index over the square, and its light within the tolerance of the bilinear
    // surface through the four corner values the decoder will interpolate.
    bool IsLeaf(int level, int x, int y) const {
        const int s = 1 << level;
        const uint8_t first = m_indices[y * kBlockSize + x];
        for (int r = 0; r < s; ++r)
            for (int c = 0; c < s; ++c)
                if (m_indices[(y + r) * kBlockSize + x + c] != first) return false;
        const int v = Light(x, y), right = Light(x + s, y), below = Light(x, y + s), diagonal = Light(x + s, y + s);
        for (int r = 0; r < s; ++r) {
            for (int c = 0; c < s; ++c) {
                // Scaling by s twice avoids division and rounding. With s = 2, v = below = 10 and
                // right = diagonal = 14, the pixel c = 1, r = 0 has top = bottom = 24 and value2 =
                // 48, an exact match for light 12.
                const int top = v * s + (right - v) * c;                // scaled by s
                const int bottom = below * s + (diagonal - below) * c;  // scaled by s
                const int value2 = top * s + (bottom - top) * r;        // scaled by s * s
                const int target = m_p.light[(y + r) * kBlockSize + x + c] * s * s;
                if (std::abs(value2 - target) > m_tolerance * s * s) return false;
            }
        }
        return true;
    }

    const SBlockPixels& m_p;
    const uint8_t* m_indices;
    int m_tolerance;
    CBitWriter m_bits;
    std::vector<SLeaf> m_leaves;
};

// The widths divide 8, so no index straddles a byte; 5 entries already take 4 bits. A single entry
// takes none, as its index is always 0.
int IndexBits(size_t paletteSize) {
    if (paletteSize <= 1) return 0;
    if (paletteSize == 2) return 1;
    if (paletteSize <= 4) return 2;
    if (paletteSize <= 16) return 4;
    return 8;
}

// The palette: code owners first (their index must fit k), then the other provinces, then the
// codes; each group ascending. Answers false when the codes cannot be placed.
bool BuildPalette(const SBlockPixels& p, bool withCodes, std::vector<uint16_t>& palette, uint8_t* indices) {
    std::vector<uint16_t> owners, ids;
    for (int i = 0; i < kBlockSize * kBlockSize; ++i) {
        const bool code = withCodes && (p.value[i] & kBorderCodeBit);
        (code ? owners : ids).push_back(code ? p.owner[i] : p.value[i]);
    }
    auto unique = [](std::vector<uint16_t>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(owners);
    unique(ids);
    if (owners.size() > kMaxCodeOwnerIndex + 1) return false;
    palette = owners;
    // An owner that also occurs as a plain province keeps its one slot in the first group.
    for (uint16_t id : ids)
        if (!std::binary_search(owners.begin(), owners.end(), id)) palette.push_back(id);
    // Only the run of codes from here on is searched with lower_bound; the palette as a whole is
    // not sorted.
    const size_t firstCode = palette.size();
    std::vector<uint16_t> codes;
    for (int i = 0; i < kBlockSize * kBlockSize; ++i) {
        if (!withCodes || !(p.value[i] & kBorderCodeBit)) continue;
        // With owners {7, 12}, a pixel owned by 12 gets k = 1 + 4 = 5. The indexing pass below
        // must compute k the same way, or it would not find the code.
        const int k = static_cast<int>(std::lower_bound(owners.begin(), owners.end(), p.owner[i]) - owners.begin()) + 4;
        codes.push_back(BorderCode(p.value[i] & 1, (p.value[i] >> 1) & 15, k));
    }
    unique(codes);
    palette.insert(palette.end(), codes.begin(), codes.end());
    if (palette.size() > kMaxPalette) return false;
    for (int i = 0; i < kBlockSize * kBlockSize; ++i) {
        uint16_t v = p.value[i];
        if (v & kBorderCodeBit) {
            if (withCodes) {
                const int k =
                    static_cast<int>(std::lower_bound(owners.begin(), owners.end(), p.owner[i]) - owners.begin()) + 4;
                v = BorderCode(v & 1, (v >> 1) & 15, k);
                indices[i] = static_cast<uint8_t>(
                    std::lower_bound(palette.begin() + static_cast<long>(firstCode), palette.end(), v) - palette.begin());
                continue;
            }
            v = p.owner[i];
        }
        indices[i] = static_cast<uint8_t>(std::find(palette.begin(), palette.end(), v) - palette.begin());
    }
    return true;
}

}  // namespace

std::string EncodeBlock(const SBlockPixels& pixels, int tolerance, SEncodeStats& stats) {
    std::vector<uint16_t> palette;
    uint8_t indices[kBlockSize * kBlockSize];
    if (!BuildPalette(pixels, true, palette, indices)) {
        ++stats.droppedCodeBlocks;
        if (!BuildPalette(pixels, false, palette, indices))
            throw std::runtime_error("a light-map block holds more than 256 provinces");
    }
    stats.maxPalette = std::max(stats.maxPalette, static_cast<int>(palette.size()));

    std::string out;
    // No entry count is stored; bit 15 marks the last entry instead. The palette {5, 300} becomes
    // the bytes 05 00 2C 81.
    for (size_t i = 0; i < palette.size(); ++i) {
        const unsigned v = palette[i] | (i + 1 == palette.size() ? 0x8000u : 0u);
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    CBlockEncoder tree(pixels, indices, tolerance);
    tree.Node(5, 0, 0);
    out += tree.Bits();

    const int bits = IndexBits(palette.size());
    // A separate writer starts the indices on a fresh byte after the tree's padded last one.
    CBitWriter packed;
    if (bits > 0)
        for (const SLeaf& leaf : tree.Leaves()) packed.Put(static_cast<unsigned>(leaf.index), bits);
    out += packed.Bytes();

    const std::vector<SLeaf>& leaves = tree.Leaves();
    // Four 6-bit lights fill three bytes: 1, 2, 3, 4 give 81 30 10. A short last group is padded
    // with zeros and still takes three bytes.
    for (size_t i = 0; i < leaves.size(); i += 4) {
        int v[4] = {0, 0, 0, 0};
        for (size_t j = 0; j < 4 && i + j < leaves.size(); ++j) v[j] = leaves[i + j].light & 63;
        out += static_cast<char>(v[0] | (v[1] << 6 & 0xC0));
        out += static_cast<char>((v[1] >> 2) | (v[2] << 4 & 0xF0));
        out += static_cast<char>((v[2] >> 4) | (v[3] << 2));
    }
    return out;
}

void CLevelWriter::Put(int index, const std::string& block, SEncodeStats& stats) {
    ++stats.blocks;
    // The offset is the data size before appending, counted from the start of the data and not of
    // the finished string. For a duplicate, emplace keeps the first offset.
    auto [it, added] = m_known.emplace(block, static_cast<int32_t>(m_data.size()));
    if (added)
        m_data += block;
    else
        ++stats.sharedBlocks;
    m_offsets.at(static_cast<size_t>(index)) = it->second;
}

std::string CLevelWriter::Finish() {
    // These four bytes count towards the size written after the offsets. Each call appends them
    // again, so call Finish once.
    m_data.append(4, '\0');
    std::string out;
    out.reserve(m_offsets.size() * 4 + 4 + m_data.size());
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (int32_t o : m_offsets) put32(static_cast<uint32_t>(o));
    put32(static_cast<uint32_t>(m_data.size()));
    out += m_data;
    return out;
}

}  // namespace maptool

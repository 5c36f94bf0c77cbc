// The light-map block encoder of the map tool: one 32 x 32 block of palette values (province
// ids or border codes) and target light into the block format the game decodes, and whole level
// files with shared offsets for equal blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace maptool {

constexpr int kBlockSize = 32;
constexpr int kMaxPalette = 256;
constexpr int kMaxCodeOwnerIndex = 59;  // k = index + 4 has six bits
constexpr uint16_t kBorderCodeBit = 0x4000;

// A border code: the line variant, the owner's neighbour slot s and k = the owner's palette index + 4.
constexpr uint16_t BorderCode(int variant, int slot, int k) {
    return static_cast<uint16_t>(variant | slot << 1 | k << 8 | kBorderCodeBit);
}

// The pixels of one block, row-major: value (a province id, or a border request, below) and light.
// A border request is kBorderCodeBit | variant | slot << 1 with the owner province in `owner`; the
// encoder turns it into a code once the owner's palette index is known.
struct SBlockPixels {
    uint16_t value[kBlockSize * kBlockSize];
    uint16_t owner[kBlockSize * kBlockSize];
    uint8_t light[kBlockSize * kBlockSize];
    // Light a decoder reaches beyond the block: column 32 (right neighbour's left edge), row 32
    // (lower neighbour's top row) and the corner; index 0..32.
    uint8_t rightLight[kBlockSize + 1];
    uint8_t bottomLight[kBlockSize + 1];
};

struct SEncodeStats {
    int blocks = 0;
    int sharedBlocks = 0;
    int droppedCodeBlocks = 0;  // blocks whose border codes did not fit the palette
    int maxPalette = 0;
};

// Encodes one block; `tolerance` is how far a leaf's light may stray from the bilinear target.
std::string EncodeBlock(const SBlockPixels& pixels, int tolerance, SEncodeStats& stats);

// One level file: offsets, data length, data. Blocks with equal bytes share one offset; the data
// ends with four zero bytes so a reader that fetches whole bytes never leaves it.
class CLevelWriter {
public:
    explicit CLevelWriter(int entries) : m_offsets(static_cast<size_t>(entries), 0) {}
    void Put(int index, const std::string& block, SEncodeStats& stats);
    std::string Finish();

private:
    std::vector<int32_t> m_offsets;
    std::string m_data;
    std::map<std::string, int32_t> m_known;
};

}  // namespace maptool

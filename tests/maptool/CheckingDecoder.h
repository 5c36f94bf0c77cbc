// A checking decoder of light-map blocks, written from the block format: palette entries,
// quadtree bits, packed leaf indices and six-bit light groups.
#pragma once

#include "LightMap.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace maptool_test {

using maptool::kBlockSize;

struct SDecoded {
    std::vector<int> palette;
    int index[kBlockSize][kBlockSize];
    int light[kBlockSize][kBlockSize];  // the light of the leaf that starts at the pixel, else -1
    size_t bytes;
};

// Holds the text by reference, so the bytes must outlive the decoder. Decode is meant for one call
// per object, as the leaves and the bit count add up in members.
class CCheckingDecoder {
public:
    explicit CCheckingDecoder(const std::string& b, size_t at = 0) : m_b(b), m_at(at), m_start(at) {}
    SDecoded Decode() {
        SDecoded d{};
        for (auto& row : d.light)
            for (int& v : row) v = -1;
        for (;;) {
            // Little-endian; bit 15 marks the last entry. Bytes 05 80 give 0x8005: value 5, and
            // the palette ends.
            const int v = Byte(m_at) | Byte(m_at + 1) << 8;
            m_at += 2;
            d.palette.push_back(v & 0x7FFF);
            if (v & 0x8000) break;
        }
        m_bitStart = m_at;
        Walk(5, 0, 0, true);  // count leaves and record their squares
        // The tree is padded to a whole byte: 9 bits take 2 bytes.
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
            // Every width divides 8, so an index never crosses a byte. With width 2, leaf 5 starts
            // at bit 10: byte 1, shifted by 2, masked with 3.
            indices.push_back((Byte(m_at + bit / 8) >> (bit % 8)) & ((1 << width) - 1));
        }
        m_at += (m_leaves.size() * static_cast<size_t>(width) + 7) / 8;
        for (size_t k = 0; k < m_leaves.size(); ++k) {
            const size_t g = m_at + 3 * (k / 4);
            const int b0 = Byte(g), b1 = Byte(g + 1), b2 = Byte(g + 2);
            // Four six-bit lights in three bytes, low bits first; the second joins the top two
            // bits of b0 to the low four of b1.
            const int values[4] = {b0 & 63, (b0 >> 6) | ((b1 << 2) & 63), (b1 >> 4) | ((b2 << 4) & 63),
                                   b2 >> 2};
            const SLeaf& leaf = m_leaves[k];
            for (int y = leaf.y; y < leaf.y + leaf.size; ++y)
                for (int x = leaf.x; x < leaf.x + leaf.size; ++x) d.index[y][x] = indices[k];
            d.light[leaf.y][leaf.x] = values[k % 4];
        }
        // A started group counts in full: 5 leaves take 6 bytes.
        d.bytes = m_at + 3 * ((m_leaves.size() + 3) / 4) - m_start;
        return d;
    }

private:
    struct SLeaf {
        int x, y, size;
    };
    // Past the end reads as 0; the cast keeps bytes from 0x80 up from turning negative.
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
        // Single pixels cannot split, so a set bit here yields four leaves without reading more
        // bits.
        if (level == 1) {
            for (const auto& [dx, dy] : {std::pair{1, 1}, {0, 1}, {1, 0}, {0, 0}})
                m_leaves.push_back({x + dx, y + dy, 1});
            return;
        }
        const int h = 1 << (level - 1);
        // Lower right comes first, upper left last. Indices and lights are matched to leaves by
        // this order alone.
        Walk(level - 1, x + h, y + h, true);
        Walk(level - 1, x, y + h, true);
        Walk(level - 1, x + h, y, true);
        Walk(level - 1, x, y, true);
    }
    const std::string& m_b;
    size_t m_at = 0, m_start = 0, m_bitStart = 0, m_bits = 0;
    std::vector<SLeaf> m_leaves;
};

}  // namespace maptool_test

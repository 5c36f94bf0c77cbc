// Writes BMP files and ACT palettes byte by byte: 8-bit with a colour table (plain or with a
// given run-length stream), 24-bit and 32-bit. Used by the picture tools and by the tests
// that make their own small pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SRgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};
using CColourTable = std::array<SRgb, 256>;

namespace bmpfile {

inline void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// File header and 40-byte info header; height positive (rows bottom first).
inline std::string Headers(int width, int height, int bits, uint32_t compression, uint32_t paletteEntries,
                           uint32_t dataSize) {
    const uint32_t offset = 14 + 40 + paletteEntries * 4;
    std::string out = "BM";
    Put32(out, offset + dataSize);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, compression);
    Put32(out, dataSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, paletteEntries);
    Put32(out, 0);
    return out;
}

inline void PutColourTable(std::string& out, const CColourTable& colours) {
    for (const SRgb& c : colours) {
        out += static_cast<char>(c.blue);
        out += static_cast<char>(c.green);
        out += static_cast<char>(c.red);
        out += '\0';
    }
}

}  // namespace bmpfile

// An 8-bit picture; pixels are row-major from the top.
inline std::string EncodeBmp8(int width, int height, const std::vector<uint8_t>& pixels,
                              const CColourTable& colours) {
    const int stride = (width + 3) & ~3;
    std::string out = bmpfile::Headers(width, height, 8, 0, 256, static_cast<uint32_t>(stride * height));
    bmpfile::PutColourTable(out, colours);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) out += static_cast<char>(pixels[static_cast<size_t>(y * width + x)]);
        out.append(static_cast<size_t>(stride - width), '\0');
    }
    return out;
}

// An 8-bit run-length picture from the given stream (rows from the bottom).
inline std::string EncodeBmpRle8(int width, int height, const std::string& stream,
                                 const CColourTable& colours) {
    std::string out = bmpfile::Headers(width, height, 8, 1, 256, static_cast<uint32_t>(stream.size()));
    bmpfile::PutColourTable(out, colours);
    return out + stream;
}

// The run-length stream of an 8-bit picture (pixels row-major from the top): runs of equal
// pixels only, each row ended, the last by the end of the picture.
inline std::string RunLengthStream(int width, int height, const std::vector<uint8_t>& pixels) {
    std::string out;
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width;) {
            int n = 1;
            while (x + n < width && n < 255 && row[x + n] == row[x]) ++n;
            out += static_cast<char>(n);
            out += static_cast<char>(row[x]);
            x += n;
        }
        out += '\0';
        out += static_cast<char>(y == 0 ? 1 : 0);
    }
    return out;
}

// A 24-bit picture; pixels are row-major from the top.
inline std::string EncodeBmp24(int width, int height, const std::vector<SRgb>& pixels) {
    const int stride = (3 * width + 3) & ~3;
    std::string out = bmpfile::Headers(width, height, 24, 0, 0, static_cast<uint32_t>(stride * height));
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const SRgb& c = pixels[static_cast<size_t>(y * width + x)];
            out += static_cast<char>(c.blue);
            out += static_cast<char>(c.green);
            out += static_cast<char>(c.red);
        }
        out.append(static_cast<size_t>(stride - 3 * width), '\0');
    }
    return out;
}

// 768 bytes: red, green, blue of each entry.
inline std::string EncodeAct(const CColourTable& colours) {
    std::string out;
    for (const SRgb& c : colours) {
        out += static_cast<char>(c.red);
        out += static_cast<char>(c.green);
        out += static_cast<char>(c.blue);
    }
    return out;
}

/*
 * Finds the format record and the sample data of a wave file held in memory, recording offsets
 * instead of copying samples. ParseWaveFile checks the twelve-byte header, then steps from chunk
 * to chunk and hands the format chunk to ReadFormat. The byte readers check no bounds, so the walk
 * must prove a length before they run.
 */
#include "engine/sound/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void ReadFormat(const uint8_t* body, uint32_t length, SWaveFormat& format) {
    format.formatTag = ReadU16(body);
    format.channels = ReadU16(body + 2);
    format.samplesPerSec = ReadU32(body + 4);
    format.avgBytesPerSec = ReadU32(body + 8);
    format.blockAlign = ReadU16(body + 12);
    // Shorter bodies lack the bits field, so it is derived: a block of 4 bytes with 2 channels
    // gives 4 * 8 / 2 = 16 bits.
    if (length >= 16)
        format.bitsPerSample = ReadU16(body + 14);
    else if (format.channels != 0)
        format.bitsPerSample = static_cast<uint16_t>(format.blockAlign * 8 / format.channels);
}

}  // namespace

bool ParseWaveFile(const uint8_t* bytes, size_t size, SWaveChunks& chunks) {
    chunks = {};
    if (!bytes || size < 12) return false;
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
    const uint64_t end = std::min<uint64_t>(size, 8ull + ReadU32(bytes + 4));
    bool haveFormat = false;
    uint64_t position = 12;
    while (position + 8 <= end) {
        const uint8_t* header = bytes + position;
        const uint32_t length = ReadU32(header + 4);
        const uint64_t body = position + 8;
        // Subtracting keeps a huge length from wrapping; the loop condition ensures body <= end.
        if (length > end - body) return false;
        if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            if (length < kWaveFormatChunkMin) return false;
            ReadFormat(bytes + body, length, chunks.format);
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0 && chunks.dataSize == 0) {
            chunks.dataOffset = static_cast<size_t>(body);
            chunks.dataSize = length;
        }
        if (haveFormat && chunks.dataSize != 0) return true;
        // An odd length has a pad byte: length 5 moves on by 6.
        position = body + length + (length & 1u);
    }
    return false;
}

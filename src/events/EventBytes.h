// Little-endian field access at byte offsets of an event data block. Writes go to a block the caller
// has sized; reads past the end of the block answer 0 (the zero padding that a short received record
// may take), so a read never leaves the block.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace EventBytes {

inline uint8_t ReadU8(std::span<const uint8_t> block, size_t at) {
    return at < block.size() ? block[at] : 0;
}

inline uint16_t ReadU16(std::span<const uint8_t> block, size_t at) {
    return static_cast<uint16_t>(ReadU8(block, at) | ReadU8(block, at + 1) << 8);
}

inline uint32_t ReadU32(std::span<const uint8_t> block, size_t at) {
    return static_cast<uint32_t>(ReadU16(block, at)) | static_cast<uint32_t>(ReadU16(block, at + 2)) << 16;
}

inline uint64_t ReadU64(std::span<const uint8_t> block, size_t at) {
    return static_cast<uint64_t>(ReadU32(block, at)) | static_cast<uint64_t>(ReadU32(block, at + 4)) << 32;
}

inline int32_t ReadI32(std::span<const uint8_t> block, size_t at) {
    return static_cast<int32_t>(ReadU32(block, at));
}

inline float ReadF32(std::span<const uint8_t> block, size_t at) {
    return std::bit_cast<float>(ReadU32(block, at));
}

inline void WriteU8(std::span<uint8_t> block, size_t at, uint8_t value) {
    assert(at < block.size());
    if (at < block.size()) block[at] = value;
}

inline void WriteU16(std::span<uint8_t> block, size_t at, uint16_t value) {
    WriteU8(block, at, static_cast<uint8_t>(value));
    WriteU8(block, at + 1, static_cast<uint8_t>(value >> 8));
}

inline void WriteU32(std::span<uint8_t> block, size_t at, uint32_t value) {
    WriteU16(block, at, static_cast<uint16_t>(value));
    WriteU16(block, at + 2, static_cast<uint16_t>(value >> 16));
}

inline void WriteU64(std::span<uint8_t> block, size_t at, uint64_t value) {
    WriteU32(block, at, static_cast<uint32_t>(value));
    WriteU32(block, at + 4, static_cast<uint32_t>(value >> 32));
}

inline void WriteI32(std::span<uint8_t> block, size_t at, int32_t value) {
    WriteU32(block, at, static_cast<uint32_t>(value));
}

inline void WriteF32(std::span<uint8_t> block, size_t at, float value) {
    WriteU32(block, at, std::bit_cast<uint32_t>(value));
}

}  // namespace EventBytes

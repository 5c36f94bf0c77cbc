// The data-compatibility record of this program: build number, a checksum of the data and a
// version text. Peers exchange it when one joins another's game, and refuse to play together
// when the builds or checksums differ.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kBuildNumber = 60405;

struct SVersionRecord {
    static constexpr size_t kSize = 520;
    static constexpr size_t kTextSize = 512;

    uint32_t build = 0;
    uint32_t checksum = 0;
    std::array<char, kTextSize> text{};  // always ends in a zero

    // The 520 bytes in record order: build and checksum little-endian, then the text.
    std::array<uint8_t, kSize> ToBytes() const;
    static SVersionRecord FromBytes(const std::array<uint8_t, kSize>& bytes);

    friend bool operator==(const SVersionRecord&, const SVersionRecord&) = default;
};

// The byte sum of the file (under the mod folder when it is there, else the plain one); 0 when
// it opens nowhere.
uint32_t SumFileBytes(const char* path);
// The 109 rule and map files of the checksum.
std::vector<std::string> GetSummedDataFiles();
// The four letters of the checksum.
std::string VersionTag(uint32_t checksum);
// Computes the record once at start-up.
void ComputeDataVersion();
// A copy of the record (computed first when start-up has not done it).
SVersionRecord GetVersionRecord();

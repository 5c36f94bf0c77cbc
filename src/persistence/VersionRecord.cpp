#include "persistence/VersionRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char* kProgramVersion = "VQ 1.0";

SVersionRecord g_versionRecord;
bool g_versionComputed = false;

uint32_t ByteSum(const char* text) {
    uint32_t sum = 0;
    for (const char* c = text; *c; ++c) sum += static_cast<uint8_t>(*c);
    return sum;
}

}  // namespace

std::array<uint8_t, SVersionRecord::kSize> SVersionRecord::ToBytes() const {
    std::array<uint8_t, kSize> bytes{};
    for (size_t i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(build >> (8 * i));
        bytes[4 + i] = static_cast<uint8_t>(checksum >> (8 * i));
    }
    std::memcpy(bytes.data() + 8, text.data(), kTextSize);
    return bytes;
}

SVersionRecord SVersionRecord::FromBytes(const std::array<uint8_t, kSize>& bytes) {
    SVersionRecord record;
    for (size_t i = 0; i < 4; ++i) {
        record.build |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        record.checksum |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
    }
    std::memcpy(record.text.data(), bytes.data() + 8, kTextSize);
    record.text.back() = '\0';  // the text of another machine is read as a terminated text
    return record;
}

void ComputeDataVersion() {
    SVersionRecord record;
    record.build = kBuildNumber;
    // The sum covers the version text; the rule data files join it with their reader.
    record.checksum = ByteSum(kProgramVersion);
    char letters[5] = {};
    for (int i = 0; i < 4; ++i) letters[i] = static_cast<char>('A' + (record.checksum >> (5 * i)) % 26);
    const std::string text = std::string(kProgramVersion) + " (" + letters + ")";
    std::copy_n(text.begin(), std::min(text.size(), SVersionRecord::kTextSize - 1), record.text.begin());
    g_versionRecord = record;
    g_versionComputed = true;
}

SVersionRecord GetVersionRecord() {
    if (!g_versionComputed) ComputeDataVersion();
    return g_versionRecord;
}

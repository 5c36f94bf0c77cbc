/*
 * Builds the record that tells whether two machines run the same build on the same data: a build
 * number, a checksum and a readable text. The checksum adds the bytes of the version number to
 * those of a fixed list of data files, and four letters drawn from it end the text. The result is
 * computed on first request and kept in file-level state; the byte conversions carry it between
 * machines in one fixed layout.
 */
#include "persistence/VersionRecord.h"

#include "core/ModFolder.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Feeds the checksum, so a new version number changes the sum even when the data files are the
// same; the program version below only goes into the text.
constexpr const char* kVersionNumber = "1.11 Beta11";
constexpr const char* kProgramVersion = "VQ 1.11 Beta11";

SVersionRecord g_versionRecord;
bool g_versionComputed = false;

uint32_t ByteSum(const char* text) {
    uint32_t sum = 0;
    for (const char* c = text; *c; ++c) sum += static_cast<uint8_t>(*c);
    return sum;
}

// The rule and map files whose bytes every peer must share.
constexpr const char* kSummedFiles[] = {
    "db\\building_costs.txt", "db\\province.csv", "db\\country.csv", "db\\difficulty.csv", "db\\revolt.txt",
    "db\\misc.txt", "db\\events.txt", "db\\diplo_costs.txt", "db\\spy_costs.txt", "db\\convoy_costs.txt",
    "db\\resource_values.csv", "db\\ideology_matrix.csv",
    "db\\tech\\air_doctrines_tech.txt", "db\\tech\\aircraft_tech.txt", "db\\tech\\armor_tech.txt",
    "db\\tech\\industry_tech.txt", "db\\tech\\infantry_tech.txt", "db\\tech\\land_doctrines_tech.txt",
    "db\\tech\\naval_doctrines_tech.txt", "db\\tech\\naval_tech.txt", "db\\tech\\secret_weapons_tech.txt",
    "db\\units\\modifiers.csv",
    "map\\adj-defs.csv", "map\\adjacent.tbl", "db\\Ideas\\Ideas.txt", "db\\ministers\\minister_modifiers.txt",
};
// Bare names: GetSummedDataFiles adds the folder and ".txt".
constexpr const char* kBrigadeFiles[] = {
    "cag", "naval_asw", "naval_anti_air_s", "naval_radar_s", "naval_fire_controll_s", "naval_improved_hull_s",
    "naval_torpedoes_s", "naval_anti_air_l", "naval_radar_l", "naval_fire_controll_l", "naval_improved_hull_l",
    "naval_torpedoes_l", "naval_mines", "naval_sa_l", "naval_spotter_l", "naval_spotter_s", "b_u1", "b_u2", "b_u3",
    "b_u4", "b_u5", "b_u6", "b_u7", "b_u8", "b_u9", "b_u10", "b_u11", "b_u12", "b_u13", "b_u14", "b_u15", "b_u16",
    "b_u17", "b_u18", "b_u19", "b_u20", "tank_destroyer", "super_heavy_armor", "sp_rct_artillery", "sp_artillery",
    "rocket_artillery", "light_armor_brigade", "heavy_armor", "engineer", "artillery", "armored_car", "anti_tank",
    "anti_air", "police", "none", "escort",
};
constexpr const char* kDivisionFiles[] = {
    "hq", "battleship", "cas", "militia", "heavy_cruiser", "battlecruiser", "multi_role", "escort_carrier",
    "light_cruiser", "submarine", "nuclear_submarine", "transport", "destroyer", "carrier", "paratrooper",
    "motorized", "mechanized", "marine", "light_armor", "infantry", "garrison", "cavalry", "bergsjaeger", "armor",
    "transport_plane", "tactical_bomber", "strategic_bomber", "none", "naval_bomber", "interceptor",
    "flying_rocket", "flying_bomb",
};
// 26 + 51 + 32 files: an entry dropped or added by accident stops the build, a misspelt one does
// not.
static_assert(std::size(kSummedFiles) + std::size(kBrigadeFiles) + std::size(kDivisionFiles) == 109);

}  // namespace

std::vector<std::string> GetSummedDataFiles() {
    std::vector<std::string> files(std::begin(kSummedFiles), std::end(kSummedFiles));
    for (const char* name : kBrigadeFiles) files.push_back(std::string("db\\units\\brigades\\") + name + ".txt");
    for (const char* name : kDivisionFiles) files.push_back(std::string("db\\units\\divisions\\") + name + ".txt");
    return files;
}

uint32_t SumFileBytes(const char* path) {
    std::FILE* file = nullptr;
    // The mod's copy replaces the base file; a file the mod lacks is taken from the base folder.
    // One found in neither adds 0, as an empty file does.
    if (!g_modFolder.empty()) file = OpenDataFile(ModFolderPath(g_modFolder, path), "rb");
    if (!file) file = OpenDataFile(path, "rb");
    if (!file) return 0;
    uint32_t sum = 0;
    unsigned char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        for (size_t i = 0; i < n; ++i) sum += buffer[i];
    std::fclose(file);
    return sum;
}

// Each letter takes the whole shifted value modulo 26, not just four bits. For 1000 the shifts
// give 1000, 62, 3 and 0, the remainders 12, 10, 3 and 0, and the tag "MKDA". A checksum with the
// top bit set counts as negative: 0xFFFFFFFF gives "BBBB".
std::string VersionTag(uint32_t checksum) {
    std::string tag;
    const auto sum = static_cast<int32_t>(checksum);
    for (int j = 0; j < 4; ++j) {
        // An arithmetic shift, and a remainder that keeps the sign of the dividend.
        const int32_t shifted = sum >> (4 * j);
        tag += static_cast<char>('A' + std::abs(shifted % 26));
    }
    return tag;
}

// Shifts put the low byte first whatever the machine's own byte order: build in bytes 0 to 3,
// checksum in 4 to 7, text from 8. FromBytes must mirror any change here.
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
    record.checksum = ByteSum(kVersionNumber);
    // Unsigned addition wraps on overflow and gives the same total in any file order.
    for (const std::string& file : GetSummedDataFiles()) record.checksum += SumFileBytes(file.c_str());
    const std::string text = std::string(kProgramVersion) + " (" + VersionTag(record.checksum) + ")";
    // Copies at most kTextSize - 1 characters, so a long text is cut and the last place stays
    // untouched.
    std::copy_n(text.begin(), std::min(text.size(), SVersionRecord::kTextSize - 1), record.text.begin());
    g_versionRecord = record;
    g_versionComputed = true;
}

SVersionRecord GetVersionRecord() {
    // The mod folder must be set before the first call: a later change shows only after
    // ComputeDataVersion runs again.
    if (!g_versionComputed) ComputeDataVersion();
    return g_versionRecord;
}

#include "shell/Settings.h"

#include "core/CoreSettings.h"
#include "core/Keywords.h"
#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "persistence/ScriptReader.h"
#include "persistence/VersionRecord.h"
#include "platform/DataPath.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

CSettings* g_settings = nullptr;

namespace {
// The settings hand the few values the lowest layer reads down through its queries, read at the
// time of asking so that whichever settings object is current answers.
const bool kCoreQueriesInstalled = [] {
    g_coreSettings.cyrillic = [] { return g_settings && g_settings->GetCyrillicFlag() != 0; };
    g_coreSettings.setCyrillic = [](bool cyrillic) {
        if (g_settings) g_settings->SetCyrillicFlag(cyrillic ? 1 : 0);
    };
    g_coreSettings.optionOn = [](const char* name) { return g_settings && g_settings->GetOptionStatus(name); };
    g_coreSettings.gameSpeed = [] { return g_settings ? g_settings->GetGameSpeed() : 0; };
    return true;
}();
}  // namespace

namespace {

constexpr const char* kConfigFile = "config.vq";
constexpr const char* kProgramFile = "vq";

// The game options of the record, offset and default, written in this order.
struct SOptionDefault {
    int offset;
    int32_t value;
};
constexpr SOptionDefault kOptionDefaults[] = {
    {928, 1},  {932, 2},  {936, 2},  {940, 0},  {944, 100}, {948, 100}, {952, 1},  {956, 1}, {960, 1},
    {964, 0},  {968, 1},  {972, 1},  {976, 1},  {980, 1},   {984, 0},   {988, 0},  {992, 0}, {996, 0},
    {1000, 0}, {1004, 0}, {1008, 0}, {1012, 0}, {1016, 0},  {1020, 0},  {1024, 0}, {1028, 5}, {1032, 0},
    {1036, 0}, {1040, 0}, {1044, 0}, {1048, 1}, {1052, 1},
};

// The file of the game path: under the mod folder when one is set and the file is there (or,
// for writing, when the folder exists), else the plain one.
std::string SettingsPath(const char* path, bool forWriting) {
    if (!g_modFolder.empty()) {
        const std::string inMod = ModFolderPath(g_modFolder, path);
        if (forWriting ? DataFolderExists(g_modFolder) : DataFileExists(inMod)) return inMod;
    }
    return path;
}

}  // namespace

int CParseOption::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (EqualNoCase(key, "tag")) {
            tag = BoundedText(value.GetText(), 255);
        } else if (EqualNoCase(key, "name")) {
            const char* text = g_text.IsMissing(value.GetText()) ? value.GetText() : g_text.Lookup(value.GetText());
            description = BoundedText(text, 511);
        } else if (EqualNoCase(key, "status")) {
            status = value.Is(kKeywordYes) ? 1 : 0;
        } else if (value.Is(kTokenOpenBrace)) {
            reader.SkipBlock();
        }
    }
    return 0;
}

CSettings::CSettings() {
    SetRecordInt(kSettingsFormatTag, kSettingsFormat);
    SetRecordInt(kSettingsRecordSize, kSettingsSize);
    SetRecordInt(kSettingsMessageKinds, kSettingsKindCount);
    WriteGameOptionDefaults();
}

int32_t CSettings::GetRecordInt(int offset) const {
    if (offset < 0 || offset + 4 > kSettingsSize) return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(m_record[static_cast<size_t>(offset + i)]) << (8 * i);
    return static_cast<int32_t>(value);
}

void CSettings::SetRecordInt(int offset, int32_t value) {
    if (offset < 0 || offset + 4 > kSettingsSize) return;
    for (int i = 0; i < 4; ++i)
        m_record[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

void CSettings::WriteGameOptionDefaults() {
    for (const SOptionDefault& option : kOptionDefaults) SetRecordInt(option.offset, option.value);
}

void CSettings::MakeDefaults() {
    SetRecordInt(kSettingsFormatTag, kSettingsFormat);
    SetRecordInt(kSettingsRecordSize, kSettingsSize);
    SetRecordInt(kSettingsMessageKinds, kSettingsKindCount);
    std::fill(m_record.begin() + kSettingsPlayerName, m_record.begin() + kSettingsAiAggressiveness, uint8_t{0});
    char host[64] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "Player");
    std::memcpy(m_record.data() + kSettingsPlayerName, host, std::strlen(host));
    WriteGameOptionDefaults();
    SetRecordInt(kSettingsProgramSum, static_cast<int32_t>(SumFileBytes(kProgramFile)));
    SaveRecord(kConfigFile);
}

bool CSettings::LoadRecord(const char* path) {
    std::FILE* file = OpenDataFile(SettingsPath(path, false), "rb");
    if (!file) return false;
    CRecord read{};
    const size_t n = std::fread(read.data(), 1, read.size(), file);
    std::fclose(file);
    // A record cut short counts as one of another format.
    if (n != read.size()) return false;
    CSettings probe;
    probe.m_record = read;
    if (probe.GetRecordInt(kSettingsFormatTag) != kSettingsFormat ||
        probe.GetRecordInt(kSettingsRecordSize) != kSettingsSize ||
        probe.GetRecordInt(kSettingsMessageKinds) != kSettingsKindCount)
        return false;
    m_record = read;
    return true;
}

bool CSettings::SaveRecord(const char* path) const {
    const std::string target = SettingsPath(path, true);
    const std::string temp = target + ".tmp";
    std::FILE* file = OpenDataFile(temp, "wb");
    if (!file) return false;
    const bool written = std::fwrite(m_record.data(), 1, m_record.size(), file) == m_record.size();
    const bool closed = std::fclose(file) == 0;
    if (written && closed && RenameDataFile(temp, target)) return true;
    RemoveDataFile(temp);
    return false;
}

bool CSettings::Load() {
    if (!LoadRecord(kConfigFile)) {
        MakeDefaults();
        return false;
    }
    return Save();
}

bool CSettings::Save() { return SaveRecord(kConfigFile); }

bool CSettings::Import(const char* path) {
    if (!path || !LoadRecord(path)) return false;
    return Save();
}

void CSettings::AddOption(const CParseOption& option) {
    for (const CParseOption& listed : m_parseOptions)
        if (EqualNoCase(listed.tag.c_str(), option.tag.c_str())) return;
    m_parseOptions.push_back(option);
}

uint8_t CSettings::GetOptionStatus(const char* name) const {
    for (const CParseOption& option : m_parseOptions)
        if (EqualNoCase(option.tag.c_str(), name)) return option.status;
    return 0;
}

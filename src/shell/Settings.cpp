/*
 * Keeps the game's settings in one fixed-size byte record, reads and writes that record as a file,
 * and holds a separate list of tagged on/off options beside it. Numbers lie in the record as four
 * bytes, lowest first, and a record read from a file is checked and held to the ranges of
 * kGameOptions before it is used. StoreMessageSettings runs before a record is written, and
 * ApplyMessageSettings after one has been loaded. The tagged options are not part of the record:
 * their statuses travel in an event as a plain list matched by position.
 */
#include "shell/Settings.h"

#include "core/CoreSettings.h"
#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "core/VQObj.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "persistence/ScriptReader.h"
#include "persistence/VersionRecord.h"
#include "platform/DataPath.h"
#include "shell/MessageKinds.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

CSettings* g_settings = nullptr;

namespace {
// The settings hand the few values the lowest layer reads down through its queries, read at the
// time of asking so that whichever settings object is current answers.
const bool kCoreQueriesInstalled = [] {
    // The queries test g_settings at each call, so they may be asked before a settings object
    // exists: the flags then answer false, the speed is 0 and setting the Cyrillic flag does
    // nothing.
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

// The options of the record in the order their defaults are written: the default and the range
// a record read from a file is held to. A flag is on for any value but 0 and is stored as 0 or 1.
struct SGameOption {
    // Byte position of the option in the record, where it takes four bytes.
    int offset;
    int32_t value;
    // The limits are both inclusive, and are not consulted for a flag.
    int32_t low;
    int32_t high;
    bool flag;
};
constexpr int32_t kNoLimit = INT32_MAX;
// The constructor, MakeDefaults, SetOption and HoldToRanges all work from this table. An option
// without a row gets no default here and is not held to a range when a file is loaded.
constexpr SGameOption kGameOptions[] = {
    {kSettingsAiAggressiveness, 1, 0, 4, false},
    {kSettingsDifficulty, 2, 0, 4, false},
    {kSettingsGameSpeed, 2, 0, 7, false},
    {kSettingsShareCountry, 0, 0, 1, true},
    {kSettingsSoundVolume, 100, 0, 100, false},
    {kSettingsMusicVolume, 100, 0, 100, false},
    {kSettingsAutosave, 1, 0, 4, false},
    {kSettingsShowHints, 1, 0, 1, true},
    {kSettingsNextHint, 1, 1, kNoLimit, false},
    {kSettingsCounters, 0, 0, 1, true},
    {kSettingsAutoResourceConvoys, 1, 0, 1, true},
    {kSettingsAutoSupplyConvoys, 1, 0, 1, true},
    {kSettingsAutoConvoyUpkeep, 1, 0, 1, true},
    {kSettingsAutoAssignLeaders, 1, 0, 1, true},
    {kSettingsAutoPromoteLeaders, 0, 0, 1, true},
    {kSettingsAutoTradeReply, 0, 0, 1, true},
    {kSettingsAutoTradeCreate, 0, 0, 1, true},
    {kSettingsAutoSliders, 0, 0, 1, true},
    {kSettingsAutoAdvancedSliders, 0, 0, 1, true},
    {kSettingsAutoPriorityProduction, 0, 0, 1, true},
    {kSettingsAutoPriorityUpgrade, 0, 0, 1, true},
    {kSettingsAutoPriorityReinforce, 0, 0, 1, true},
    {kSettingsAutoNavalUnits, 0, 0, 1, true},
    {kSettingsAutoNavalUnitsAlso, 0, 0, 1, true},
    {kSettingsDemocracyWar, 0, 0, 1, true},
    {kSettingsEndDate, 5, 0, 5, false},
    {kSettingsIcTakeover, 0, 0, 1, true},
    {kSettingsTeamTakeover, 0, 0, 1, true},
    {kSettingsHistoricalDeaths, 0, 0, 1, true},
    {kSettingsHistoricalEvents, 0, 0, 1, true},
    {kSettingsMessageBoxDelay, 1, 0, 2, false},
    {kSettingsNotifierDuration, 1, 0, 4, false},
};

// A flag is 0 or 1; any other option stays within its range.
int32_t HeldToRange(const SGameOption& option, int32_t value) {
    // A flag is tested rather than clamped because clamping would turn -1 into 0, which is off,
    // while any value but 0 must count as on. For a range of 0 to 7, 9 becomes 7 and -3 becomes 0.
    return option.flag ? (value != 0 ? 1 : 0) : std::clamp(value, option.low, option.high);
}

// The file of the game path for reading: under the mod folder when one is set and the file is
// there, else the plain one. For writing the mod folder is taken whenever it exists.
std::string SettingsPath(const char* path, bool forWriting) {
    if (!g_modFolder.empty()) {
        const std::string inMod = ModFolderPath(g_modFolder, path);
        // Reading and writing can pick different files: with a mod folder that has no settings
        // file yet, the plain file is read and the next save creates the one in the mod folder.
        if (forWriting ? DataFolderExists(g_modFolder) : DataFileExists(inMod)) return inMod;
    }
    return path;
}

// Works on the record passed in, so that a file can be judged before it replaces the current
// settings. The tag, the size and the number of message kinds must all match, since the offsets
// hold for that layout alone.
bool HasSettingsHeader(const CSettings::CRecord& record) {
    const auto word = [&record](int offset) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(record[static_cast<size_t>(offset + i)]) << (8 * i);
        return static_cast<int32_t>(value);
    };
    return word(kSettingsFormatTag) == kSettingsFormat && word(kSettingsRecordSize) == kSettingsSize &&
           word(kSettingsMessageKinds) == kSettingsKindCount;
}

}  // namespace

// Reads the assignments of one option up to its closing brace and returns 0, or -1 if the block
// was damaged. Damage inside the block is remembered while reading goes on, so the caller still
// continues behind the brace.
int CParseOption::Read(CScriptReader& reader, bool (*outerKey)(const char* key)) {
    bool damaged = false;
    for (;;) {
        CTokenStream& stream = reader.GetStream();
        const CToken& next = stream.Peek();
        if (next.Is(kTokenEnd)) {
            ReportParsingErrorAt("The file ends inside the block", "option", stream);
            return -1;
        }
        if (next.Is(kTokenCloseBrace)) {
            stream.Next();
            return damaged ? -1 : 0;
        }
        const char* ahead = next.GetText();
        const bool own = EqualNoCase(ahead, "tag") || EqualNoCase(ahead, "name") || EqualNoCase(ahead, "status");
        // A key known to the enclosing block means that this block was never closed. The key is
        // only peeked at, so it is still there for the caller to read. The option's own keys are
        // exempt, even if outerKey would accept them too.
        if (!own && outerKey && outerKey(ahead)) {
            ReportParsingErrorAt("The option block has no closing brace before", ahead, stream);
            return -1;
        }
        // A failed assignment ends the block if the reader says so; otherwise the loop goes on
        // with what follows.
        if (reader.ReadAssignment() != 1) {
            if (reader.EndsBlock()) return damaged ? -1 : 0;
            continue;
        }
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (value.Is(kTokenOpenBrace)) {
            // Only an unknown key may hold a block; any other block is passed over whole.
            if (own) {
                ReportParsingErrorAt("A block where the option wants a value", key, stream);
                damaged = true;
            }
            // Skipping the whole block keeps its inner keys from being read as this option's own.
            reader.SkipBlock();
        } else if (EqualNoCase(key, "tag")) {
            tag = BoundedText(value.GetText(), 255);
        } else if (EqualNoCase(key, "name")) {
            // The name may be a key of the text table; one the table does not know is shown as
            // written.
            const char* text = g_text.IsMissing(value.GetText()) ? value.GetText() : g_text.Lookup(value.GetText());
            description = BoundedText(text, 511);
        } else if (EqualNoCase(key, "status")) {
            // Anything other than the yes keyword switches the option off.
            status = value.Is(kKeywordYes) ? 1 : 0;
        }
    }
}

// Gives a record with a valid header and the default options without touching a file, which lets
// RefillOptions use a temporary object.
CSettings::CSettings() {
    SetRecordInt(kSettingsFormatTag, kSettingsFormat);
    SetRecordInt(kSettingsRecordSize, kSettingsSize);
    SetRecordInt(kSettingsMessageKinds, kSettingsKindCount);
    for (const SGameOption& option : kGameOptions) SetRecordInt(option.offset, option.value);
}

// An offset whose four bytes would not fit in the record reads as 0. The bytes 44, 1, 0, 0 give 44
// + 256 = 300.
int32_t CSettings::GetRecordInt(int offset) const {
    if (offset < 0 || offset + 4 > kSettingsSize) return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(m_record[static_cast<size_t>(offset + i)]) << (8 * i);
    return static_cast<int32_t>(value);
}

void CSettings::SetRecordInt(int offset, int32_t value) {
    if (offset < 0 || offset + 4 > kSettingsSize) return;
    // The value is shifted as unsigned, so negative numbers keep their bit pattern: -1 is stored
    // as four bytes of 255 and reads back as -1.
    for (int i = 0; i < 4; ++i)
        m_record[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// The column's value is the offset of its first kind, and the kinds follow one byte apart. The
// check on kind keeps the access from running into the next column.
uint8_t CSettings::GetMessageSetting(EMessageSettingColumn column, int kind) const {
    if (kind < 0 || kind >= kSettingsKindCount) return 0;
    return m_record[static_cast<size_t>(column + kind)];
}

void CSettings::SetMessageSetting(EMessageSettingColumn column, int kind, uint8_t value) {
    if (kind < 0 || kind >= kSettingsKindCount) return;
    m_record[static_cast<size_t>(column + kind)] = value;
}

void CSettings::SetText(int offset, int size, std::string_view text) {
    const auto field = m_record.begin() + offset;
    // Clearing the field first removes the rest of a longer earlier text. The copy stops one byte
    // short of the size, so a field of 16 holds at most 15 characters and a closing 0.
    std::fill(field, field + size, uint8_t{0});
    std::copy_n(text.begin(), std::min(text.size(), static_cast<size_t>(size - 1)), field);
}

std::string CSettings::GetText(int offset, int size) const {
    const auto field = m_record.begin() + offset;
    // A field without a 0 is taken whole, so the search does not run past its end.
    return std::string(field, std::find(field, field + size, uint8_t{0}));
}

std::string CSettings::GetPlayerName() const { return GetText(kSettingsPlayerName, kSettingsPlayerNameSize); }

void CSettings::SetPlayerName(std::string_view name) { SetText(kSettingsPlayerName, kSettingsPlayerNameSize, name); }

std::string CSettings::GetNetworkAddress() const { return GetText(kSettingsAddress, kSettingsAddressSize); }

void CSettings::SetNetworkAddress(std::string_view address) {
    SetText(kSettingsAddress, kSettingsAddressSize, address);
}

void CSettings::SetDifficulty(int level) { SetRecordInt(kSettingsDifficulty, std::clamp(level, 0, 4)); }

void CSettings::SetGameSpeed(int speed) { SetRecordInt(kSettingsGameSpeed, std::clamp(speed, 0, 7)); }

// The value of an option in the table is held to its range; for another offset it is stored as
// given.
void CSettings::SetOption(int offset, int32_t value) {
    for (const SGameOption& option : kGameOptions)
        if (option.offset == offset) {
            value = HeldToRange(option, value);
            break;
        }
    SetRecordInt(offset, value);
}

void CSettings::HoldToRanges() {
    // A file may fill these fields to the last byte, so both are closed here before their texts
    // are used.
    m_record[kSettingsPlayerName + kSettingsPlayerNameSize - 1] = 0;
    m_record[kSettingsAddress + kSettingsAddressSize - 1] = 0;
    for (const SGameOption& option : kGameOptions) {
        SetRecordInt(option.offset, HeldToRange(option, GetRecordInt(option.offset)));
    }
}

void CSettings::MakeDefaults() {
    SetRecordInt(kSettingsFormatTag, kSettingsFormat);
    SetRecordInt(kSettingsRecordSize, kSettingsSize);
    SetRecordInt(kSettingsMessageKinds, kSettingsKindCount);
    // This clears all bytes from the player name up to the first option, and so depends on the
    // order of the fields in the record.
    std::fill(m_record.begin() + kSettingsPlayerName, m_record.begin() + kSettingsAiAggressiveness, uint8_t{0});
    char host[kSettingsPlayerNameSize] = {};
    // The last byte is left out because a host name that is cut may come without a terminator. If
    // the call fails, the emptied name leads to "Player".
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    SetPlayerName(host[0] != '\0' ? host : "Player");
    StoreMessageSettings(*this);
    for (const SGameOption& option : kGameOptions) SetRecordInt(option.offset, option.value);
    SetRecordInt(kSettingsProgramSum, static_cast<int32_t>(SumFileBytes(kProgramFile)));
    StoreMessageSettings(*this);
    // The result is not passed on: if the write fails, SaveRecord logs it and the defaults still
    // apply in memory.
    SaveRecord(kConfigFile);
}

// Reads into a local record and replaces m_record only after the length and header checks, so a
// failed load leaves the current settings as they were. Bytes beyond the record's size are not
// read.
bool CSettings::LoadRecord(const std::string& file) {
    std::FILE* stream = OpenDataFile(file, "rb");
    if (!stream) return false;
    CRecord read{};
    const size_t n = std::fread(read.data(), 1, read.size(), stream);
    std::fclose(stream);
    // A record cut short counts as one of another format.
    if (n != read.size() || !HasSettingsHeader(read)) return false;
    m_record = read;
    HoldToRanges();
    return true;
}

bool CSettings::SaveRecord(const char* path) const {
    const std::string target = SettingsPath(path, true);
    // The record is written beside the target and then renamed over it, so a write that fails
    // halfway leaves the previous file intact.
    const std::string temp = target + ".tmp";
    std::FILE* file = OpenDataFile(temp, "wb");
    if (!file) {
        LogError("The settings could not be written to %s", target.c_str());
        return false;
    }
    const bool written = std::fwrite(m_record.data(), 1, m_record.size(), file) == m_record.size();
    // Closing is checked as well, because buffered bytes may reach the disk only then and a full
    // disk can show up this late.
    const bool closed = std::fclose(file) == 0;
    if (written && closed && RenameDataFile(temp, target)) return true;
    RemoveDataFile(temp);
    LogError("The settings could not be written to %s", target.c_str());
    return false;
}

// False means that defaults had to be made or that saving failed, not that the settings are
// unusable. After a good load the record is saved at once, which writes values corrected by
// HoldToRanges back to the file.
bool CSettings::Load() {
    if (!LoadRecord(SettingsPath(kConfigFile, false))) {
        MakeDefaults();
        return false;
    }
    ApplyMessageSettings(*this);
    return Save();
}

bool CSettings::Save() {
    StoreMessageSettings(*this);
    return SaveRecord(kConfigFile);
}

// SaveRecord puts the path under the mod folder when that folder exists.
bool CSettings::WriteOptionFile(const char* path) {
    StoreMessageSettings(*this);
    return SaveRecord(path);
}

bool CSettings::Import(const char* path) {
    // The name comes from a game file, which may have come from another machine.
    if (!path || !IsSafeDataPath(path)) return false;
    // Whether this run's texts need the Cyrillic upper-casing is this machine's own.
    const uint8_t cyrillic = GetCyrillicFlag();
    // Looked for once, where the saved game's options were written: with a mod folder set, a
    // file of the same name in the base folder belongs to another game.
    const std::string file = g_modFolder.empty() ? std::string(path) : ModFolderPath(g_modFolder, path);
    if (!LoadRecord(file)) return false;
    SetCyrillicFlag(cyrillic);
    ApplyMessageSettings(*this);
    // Saving goes to the regular settings file, so the imported options stay in force for later
    // runs.
    return Save();
}

// The first option of a tag wins. Tags are compared without regard to case, so "Fog" followed by
// "fog" adds one entry.
void CSettings::AddOption(const CParseOption& option) {
    if (!FindOption(option.tag.c_str())) m_parseOptions.push_back(option);
}

CParseOption* CSettings::FindOption(const char* tag) {
    // The cast is valid because this overload runs on a non-const object, whose options may be
    // changed.
    return const_cast<CParseOption*>(std::as_const(*this).FindOption(tag));
}

const CParseOption* CSettings::FindOption(const char* tag) const {
    if (!tag) return nullptr;
    for (const CParseOption& option : m_parseOptions)
        if (EqualNoCase(option.tag.c_str(), tag)) return &option;
    return nullptr;
}

// An unknown tag gives 0, the same as an option that is switched off.
uint8_t CSettings::GetOptionStatus(const char* tag) const {
    const CParseOption* option = FindOption(tag);
    return option ? option->status : 0;
}

// Keeps the current list, with the statuses chosen so far, when the declared tags are the same in
// the same order. Otherwise the whole list is replaced and the declared statuses apply: going from
// A, B to B, A resets both.
void CSettings::RefillOptions(const std::vector<CParseOption>& declared) {
    // This temporary object serves to drop repeated tags through AddOption, so that the comparison
    // is between two lists built by the same rule.
    CSettings header;
    for (const CParseOption& option : declared) header.AddOption(option);
    const std::vector<CParseOption>& fresh = header.m_parseOptions;
    const bool sameList = std::equal(fresh.begin(), fresh.end(), m_parseOptions.begin(), m_parseOptions.end(),
                                     [](const CParseOption& a, const CParseOption& b) {
                                         return EqualNoCase(a.tag.c_str(), b.tag.c_str());
                                     });
    if (!sameList) m_parseOptions = fresh;
}

// The values carry no tags, so sender and receiver need the same options in the same order.
std::vector<uint8_t> CSettings::GetOptionValues() const {
    std::vector<uint8_t> values;
    for (const CParseOption& option : m_parseOptions) values.push_back(option.status);
    return values;
}

void CSettings::SetOptionValues(std::span<const uint8_t> values) {
    // Lists of different length are matched from the front: two values for three options leave the
    // third as it was, and surplus values are ignored.
    const size_t n = std::min(values.size(), m_parseOptions.size());
    for (size_t i = 0; i < n; ++i) m_parseOptions[i].status = values[i] != 0 ? 1 : 0;
}

std::unique_ptr<CVQOptionsEvent> CSettings::MakeOptionsEvent() const {
    CVQOptionsEventData record;
    record.header.type = _CVQEVT_SET_OPTIONS_;
    record.header.addressee = g_everyoneID;
    record.options = GetOptionValues();
    std::optional<EventBlock> block = EncodeRecord(record);
    // A record that cannot be encoded gives a null pointer, which the caller has to check for.
    if (!block) return nullptr;
    return std::make_unique<CVQOptionsEvent>(std::move(*block));
}

int CSettings::HandleOptionsEvent(CVQEvent* event) {
    const auto* options = dynamic_cast<const CVQOptionsEvent*>(event);
    CVQOptionsEventData record;
    // A null event, another type or a record that cannot be read is left unhandled, before any
    // status has changed.
    if (!options || options->GetType() != _CVQEVT_SET_OPTIONS_ || !options->GetRecord(record)) return kEventNotHandled;
    SetOptionValues(record.options);
    return kEventConsumed;
}

// The settings object g_settings: the 1,060-byte record of "config.vq" (and of every saved
// game's option file) with the user's settings that outlive a game, and the scenario's parse
// options looked up by tag.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CScriptReader;

struct CParseOption {
    std::string tag;          // at most 255 characters
    std::string description;  // at most 511 characters
    uint8_t status = 0;

    // The body of an "option" block after its "{" up to and including its "}". Answers 0, or -1
    // for a damaged block (a block as the value of tag, name or status, a file that ends inside
    // it, or - when `outerKey` is given - a key of the enclosing block, which means the option
    // lost its "}": that key is left unread for the enclosing reader). Each damage is reported as
    // a parsing error; the caller drops a damaged option.
    int Read(CScriptReader& reader, bool (*outerKey)(const char* key) = nullptr);
};

// Byte offsets of the record's 32-bit little-endian words.
enum ESettingsOffset : int {
    kSettingsFormatTag = 0,
    kSettingsRecordSize = 4,
    kSettingsMessageKinds = 8,
    kSettingsProgramSum = 12,
    kSettingsMessageDisplay = 16,  // then box 220, pause 424, notification 628: one byte per kind
    kSettingsPlayerName = 832,     // 64 bytes, zero-terminated
    kSettingsAddress = 896,        // 32 bytes, zero-terminated
    kSettingsAiAggressiveness = 928,
    kSettingsDifficulty = 932,
    kSettingsGameSpeed = 936,
    kSettingsShareCountry = 940,
    kSettingsSoundVolume = 944,
    kSettingsMusicVolume = 948,
    kSettingsAutosave = 952,
    kSettingsShowHints = 956,
    kSettingsNextHint = 960,
    kSettingsCounters = 964,
    // The automation switches of the convoy, leader, trade and production windows.
    kSettingsAutoResourceConvoys = 968,
    kSettingsAutoSupplyConvoys = 972,
    kSettingsAutoConvoyUpkeep = 976,
    kSettingsAutoAssignLeaders = 980,
    kSettingsAutoPromoteLeaders = 984,
    kSettingsAutoTradeReply = 988,
    kSettingsAutoTradeCreate = 992,
    kSettingsAutoSliders = 996,
    kSettingsAutoAdvancedSliders = 1000,
    kSettingsAutoPriorityProduction = 1004,
    kSettingsAutoPriorityUpgrade = 1008,
    kSettingsAutoPriorityReinforce = 1012,
    kSettingsAutoNavalUnits = 1016,
    kSettingsAutoNavalUnitsAlso = 1020,
    kSettingsDemocracyWar = 1024,
    kSettingsEndDate = 1028,
    kSettingsIcTakeover = 1032,
    kSettingsTeamTakeover = 1036,
    kSettingsHistoricalDeaths = 1040,
    kSettingsHistoricalEvents = 1044,
    kSettingsMessageBoxDelay = 1048,
    kSettingsNotifierDuration = 1052,
    kSettingsCyrillic = 1056,  // one byte
};

constexpr int32_t kSettingsFormat = 313;
constexpr int32_t kSettingsSize = 1060;
constexpr int32_t kSettingsKindCount = 204;
constexpr int kSettingsPlayerNameSize = 64;
constexpr int kSettingsAddressSize = 32;

// The four per-kind message settings: one byte per message kind, kind i at index i.
enum EMessageSettingColumn : int {
    kMessageDisplaySettings = 16,
    kMessageBoxSettings = 220,
    kMessagePauseSettings = 424,
    kMessageNotificationSettings = 628,
};

class CVQEvent;
class CVQOptionsEvent;

class CSettings {
public:
    using CRecord = std::array<uint8_t, kSettingsSize>;

    // A record holding the defaults (the program's byte sum and the player name aside).
    CSettings();

    // Reads "config.vq" (under the mod folder first) and writes it back; a missing file or one
    // of another format, size or kind count is replaced by the defaults. False when the defaults
    // were made.
    bool Load();
    // Takes the message settings into the record and writes it to "config.vq"; false when it
    // could not be written (the record in memory stays).
    bool Save();
    // The defaults of every setting, then written to "config.vq".
    void MakeDefaults();
    // Takes the record of a saved game's option file (under the mod folder alone when one is set)
    // and saves it as "config.vq". False, nothing changed, when the path is unsafe, the file is
    // missing or short, or its header differs; false also when "config.vq" could not be written.
    bool Import(const char* path);
    // The option file written beside a saved game: the message settings taken in, then the record.
    bool WriteOptionFile(const char* path);
    // Writes the record to the path, replacing the file only when the whole record was written.
    bool SaveRecord(const char* path) const;

    const CRecord& GetRecord() const { return m_record; }
    CRecord& GetRecord() { return m_record; }
    int32_t GetRecordInt(int offset) const;
    void SetRecordInt(int offset, int32_t value);

    // One kind's byte of a message-setting column; 0 for a kind outside the record.
    uint8_t GetMessageSetting(EMessageSettingColumn column, int kind) const;
    void SetMessageSetting(EMessageSettingColumn column, int kind, uint8_t value);

    // The player name and the last network address typed, cut to fit their fields.
    std::string GetPlayerName() const;
    void SetPlayerName(std::string_view name);
    std::string GetNetworkAddress() const;
    void SetNetworkAddress(std::string_view address);

    int GetAiAggressiveness() const { return GetRecordInt(kSettingsAiAggressiveness); }
    int GetDifficultyLevel() const { return GetRecordInt(kSettingsDifficulty); }
    // The difficulty level, held to 0..4.
    void SetDifficulty(int level);
    // Stores a game option held to its range (a flag to 0 or 1); other words as given.
    void SetOption(int offset, int32_t value);
    int GetGameSpeed() const { return GetRecordInt(kSettingsGameSpeed); }
    // The game speed, held to 0..7.
    void SetGameSpeed(int speed);
    int GetShareCountryOption() const { return GetRecordInt(kSettingsShareCountry); }

    // The sound-effect volume on the settings slider's scale, 0 (silent) to 100 (full).
    int GetSoundVolume() const { return GetRecordInt(kSettingsSoundVolume); }
    void SetSoundVolume(int volume) { SetRecordInt(kSettingsSoundVolume, volume); }
    // The music volume on the same scale.
    int GetMusicVolume() const { return GetRecordInt(kSettingsMusicVolume); }
    void SetMusicVolume(int volume) { SetRecordInt(kSettingsMusicVolume, volume); }

    // The autosave period: 0 off, 1 to 4 every 1, 3, 5 or 10 months.
    int GetAutosaveOption() const { return GetRecordInt(kSettingsAutosave); }

    // The delay before message-box buttons may be used, in units of 70 raw ticks; 0 none.
    int GetMessageBoxDelay() const { return GetRecordInt(kSettingsMessageBoxDelay); }
    void SetMessageBoxDelay(int units) { SetRecordInt(kSettingsMessageBoxDelay, units); }

    // 1 when the texts loaded as language 0 are not the English ones.
    uint8_t GetCyrillicFlag() const { return m_record[kSettingsCyrillic]; }
    void SetCyrillicFlag(uint8_t flag) { m_record[kSettingsCyrillic] = flag; }

    // The game end option 0 to 5 (5: the scenario's own end date).
    int GetEndDateOption() const { return GetRecordInt(kSettingsEndDate); }
    int GetHistoricalEventsOption() const { return GetRecordInt(kSettingsHistoricalEvents); }
    // Industry of conquered and foreign-owned provinces counts as national when not 0.
    int GetIcTakeoverOption() const { return GetRecordInt(kSettingsIcTakeover); }

    // Appends the option unless one of its tag (any case) is listed.
    void AddOption(const CParseOption& option);
    // The first listed option whose tag equals the text ignoring case; null when none.
    CParseOption* FindOption(const char* tag);
    const CParseOption* FindOption(const char* tag) const;
    // The status flag of the option of that tag; 0 when none.
    uint8_t GetOptionStatus(const char* tag) const;
    std::vector<CParseOption>& GetParseOptions() { return m_parseOptions; }
    const std::vector<CParseOption>& GetParseOptions() const { return m_parseOptions; }
    void ClearOptions() { m_parseOptions.clear(); }
    // The options a scenario header declares, in its order (the first of a repeated tag kept).
    // When they are the options already listed, tag for tag in the same order, the list stays as
    // it is: the statuses chosen for this header before the game read it again are kept.
    void RefillOptions(const std::vector<CParseOption>& declared);

    // The options' status bytes in list order, as the options event carries them.
    std::vector<uint8_t> GetOptionValues() const;
    // Entry i takes byte i; bytes beyond the list are ignored, entries beyond the bytes kept.
    void SetOptionValues(std::span<const uint8_t> values);
    // The options event (326) carrying the list's status bytes to every player.
    std::unique_ptr<CVQOptionsEvent> MakeOptionsEvent() const;
    // Takes the values of an options event; answers 3 (consumed), 0 for another event or a block
    // that does not hold its record.
    int HandleOptionsEvent(CVQEvent* event);

private:
    bool LoadRecord(const std::string& file);
    // Outside input: the texts end inside their fields and every option lies in its range.
    void HoldToRanges();
    void SetText(int offset, int size, std::string_view text);
    std::string GetText(int offset, int size) const;

    CRecord m_record{};
    std::vector<CParseOption> m_parseOptions;
};

extern CSettings* g_settings;

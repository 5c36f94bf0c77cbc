// The settings object g_settings: the 1,060-byte record of "config.vq" (and of every saved
// game's option file) with the user's settings that outlive a game, and the scenario's parse
// options looked up by tag.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CScriptReader;

struct CParseOption {
    std::string tag;          // at most 255 characters
    std::string description;  // at most 511 characters
    uint8_t status = 0;

    // The body of an "option" block after its "{" up to and including its "}".
    int Read(CScriptReader& reader);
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

class CSettings {
public:
    using CRecord = std::array<uint8_t, kSettingsSize>;

    // A record holding the defaults (the program's byte sum and the player name aside).
    CSettings();

    // Reads "config.vq" (under the mod folder first) and writes it back; a missing file or one
    // of another format, size or kind count is replaced by the defaults.
    bool Load();
    // Writes the record to "config.vq"; false when it could not be written.
    bool Save();
    // The defaults of every game option, then written to "config.vq".
    void MakeDefaults();
    // Writes the record to the path, replacing the file only when the whole record was written.
    bool SaveRecord(const char* path) const;
    // Takes the record of the file when its header matches; false otherwise (nothing changes).
    bool LoadRecord(const char* path);
    // Takes the record of a saved game's option file and saves it as "config.vq".
    bool Import(const char* path);

    const CRecord& GetRecord() const { return m_record; }
    int32_t GetRecordInt(int offset) const;
    void SetRecordInt(int offset, int32_t value);

    int GetGameSpeed() const { return GetRecordInt(kSettingsGameSpeed); }
    void SetGameSpeed(int speed) { SetRecordInt(kSettingsGameSpeed, speed < 0 ? 0 : (speed > 7 ? 7 : speed)); }

    // The sound-effect volume on the settings slider's scale, 0 (silent) to 100 (full).
    int GetSoundVolume() const { return GetRecordInt(kSettingsSoundVolume); }
    void SetSoundVolume(int volume) { SetRecordInt(kSettingsSoundVolume, volume); }
    // The music volume on the same scale.
    int GetMusicVolume() const { return GetRecordInt(kSettingsMusicVolume); }
    void SetMusicVolume(int volume) { SetRecordInt(kSettingsMusicVolume, volume); }

    // The delay before message-box buttons may be used, in units of 70 raw ticks; 0 none.
    int GetMessageBoxDelay() const { return GetRecordInt(kSettingsMessageBoxDelay); }
    void SetMessageBoxDelay(int units) { SetRecordInt(kSettingsMessageBoxDelay, units); }

    // 1 when the texts loaded as language 0 are not the English ones.
    uint8_t GetCyrillicFlag() const { return m_record[kSettingsCyrillic]; }
    void SetCyrillicFlag(uint8_t flag) { m_record[kSettingsCyrillic] = flag; }

    // The difficulty level, held to 0..4.
    int GetDifficulty() const { return GetRecordInt(kSettingsDifficulty); }
    void SetDifficulty(int level) { SetRecordInt(kSettingsDifficulty, level < 0 ? 0 : (level > 4 ? 4 : level)); }

    // The game end option 0 to 5 (5: the scenario's own end date).
    int GetEndDateOption() const { return GetRecordInt(kSettingsEndDate); }
    int GetShareCountryOption() const { return GetRecordInt(kSettingsShareCountry); }
    int GetHistoricalEventsOption() const { return GetRecordInt(kSettingsHistoricalEvents); }

    // Appends the option unless one of its tag (any case) is listed.
    void AddOption(const CParseOption& option);
    // The status flag of the first option whose tag equals the name ignoring case; 0 when none.
    uint8_t GetOptionStatus(const char* name) const;
    std::vector<CParseOption>& GetParseOptions() { return m_parseOptions; }

private:
    void WriteGameOptionDefaults();

    CRecord m_record{};
    std::vector<CParseOption> m_parseOptions;
};

extern CSettings* g_settings;

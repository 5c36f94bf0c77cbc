// The settings object g_settings: the values of the binary record "config.vq" that the
// engine reads, and the scenario's parse options looked up by tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CParseOption {
    std::string tag;          // at most 255 characters
    std::string description;  // at most 511 characters
    uint8_t status = 0;
};

class CSettings {
public:
    CSettings() = default;

    // Reads the record "config.vq" (under the mod folder first); Save writes it back. The in-game
    // shell fills both in with the record's layout; until then the defaults below stay.
    bool Load();
    bool Save();

    int GetGameSpeed() const { return m_gameSpeed; }
    void SetGameSpeed(int speed) { m_gameSpeed = speed < 0 ? 0 : (speed > 7 ? 7 : speed); }

    // The sound-effect volume on the settings slider's scale, 0 (silent) to 100 (full).
    int GetSoundVolume() const { return m_soundVolume; }
    void SetSoundVolume(int volume) { m_soundVolume = volume; }
    // The music volume on the same scale.
    int GetMusicVolume() const { return m_musicVolume; }
    void SetMusicVolume(int volume) { m_musicVolume = volume; }

    // The delay before message-box buttons may be used, in units of 70 raw ticks; 0 none.
    int GetMessageBoxDelay() const { return m_messageBoxDelay; }
    void SetMessageBoxDelay(int units) { m_messageBoxDelay = units; }

    // 1 when the texts loaded as language 0 are not the English ones.
    uint8_t GetCyrillicFlag() const { return m_cyrillic; }
    void SetCyrillicFlag(uint8_t flag) { m_cyrillic = flag; }

    // The difficulty level, held to 0..4.
    int GetDifficulty() const { return m_difficulty; }
    void SetDifficulty(int level) { m_difficulty = level < 0 ? 0 : (level > 4 ? 4 : level); }

    // The status flag of the first option whose tag equals the name ignoring case; 0 when none.
    uint8_t GetOptionStatus(const char* name) const;
    std::vector<CParseOption>& GetParseOptions() { return m_parseOptions; }

private:
    int m_gameSpeed = 3;
    int m_soundVolume = 100;
    int m_musicVolume = 100;
    int m_messageBoxDelay = 0;
    uint8_t m_cyrillic = 0;
    int m_difficulty = 2;
    std::vector<CParseOption> m_parseOptions;
};

extern CSettings* g_settings;

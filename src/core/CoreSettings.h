// The player's settings and pause state as the lowest layer sees them. The shell owns both and
// installs these queries when its objects' code is linked in; unset, core answers as a game
// without a player would: Western letter cases, every scenario option off, speed 0, not paused.
#pragma once

struct SCoreSettingsQueries {
    bool (*cyrillic)() = nullptr;                // texts take code page 1251's letter cases
    void (*setCyrillic)(bool cyrillic) = nullptr;  // the text tables found a non-Western language
    bool (*optionOn)(const char* name) = nullptr;  // a scenario option, for conditional script lines
    int (*gameSpeed)() = nullptr;                // the speed setting, not yet clamped
    bool (*gameTicksMayCount)() = nullptr;       // a player is there and no pausing box is open
    bool (*pauseButtonHeld)() = nullptr;         // the pause button's pause holds the clock
};

extern SCoreSettingsQueries g_coreSettings;

inline bool IsCyrillicText() { return g_coreSettings.cyrillic && g_coreSettings.cyrillic(); }
inline bool IsScriptOptionOn(const char* name) { return g_coreSettings.optionOn && g_coreSettings.optionOn(name); }

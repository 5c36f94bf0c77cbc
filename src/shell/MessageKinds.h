// The message kinds: g_messageKinds, one row per kind of game message (its text-key stem, the
// box that shows it and its display flags), read by the posting functions and the boxes; and
// g_messageKindTable, the 32-byte rows whose byte 7 the pausing boxes read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using SMessageKindRow = std::array<uint8_t, 32>;
constexpr int kMessageKindPauseByte = 7;

extern std::vector<SMessageKindRow> g_messageKindTable;

// True when the kind has a row and its pause setting is non-zero; kinds outside the table
// never pause.
bool MessageKindPauses(int kind);

constexpr int kMessageKindCount = 204;

// The box classes of a kind.
enum EMessageBoxClass : int {
    kMessageBoxNormal = 0,
    kMessageBoxGoto = 1,
    kMessageBoxDetail = 2,
    kMessageBoxProposal = 4,  // answered in the diplomacy pop-ups; the posters show no box
};

// The display modes, numbered as the settings page's radio buttons.
enum EMessageMode : int { kModeOff = 1, kModeLog = 2, kModeTab = 3, kModeBox = 4, kModePause = 5 };

struct MessageKindInfo {
    int kind = 0;
    int boxClass = 0;
    uint8_t defaultBox = 0;
    uint8_t defaultDisplay = 0;
    uint8_t box = 0;
    uint8_t display = 0;
    uint8_t savedBox = 0;
    uint8_t savedDisplay = 0;
    uint8_t defaultPause = 0;
    uint8_t pause = 0;
    uint8_t savedPause = 0;
    uint8_t defaultNotification = 0;
    uint8_t notification = 0;
    uint8_t savedNotification = 0;
    const char* stem = "";  // every text key of the kind is the stem and a suffix ("%s_LOG")
    int category = 0;       // frame of the category strip and index of the box colour
    int strip = 0;          // frame of the strip picture
};

// Indexed by kind number; the current flags start at the built-in defaults.
extern std::array<MessageKindInfo, kMessageKindCount> g_messageKinds;

// The kind's row; null for a number outside the table.
MessageKindInfo* FindMessageKind(int kind);
// Sets the current and saved flags of the kind to the given display mode.
void SetMessageKindMode(MessageKindInfo& info, int mode);
// Restores every kind's current and saved flags to its built-in defaults.
void ResetMessageKinds();

class CSettings;
// The current display, box, pause and notification flags of every kind from the settings record.
void ApplyMessageSettings(const CSettings& settings);
// The same four flags of every kind into the settings record.
void StoreMessageSettings(CSettings& settings);

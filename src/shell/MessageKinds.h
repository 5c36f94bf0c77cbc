// The message kinds: g_messageKinds, one row per kind of game message (its text-key stem, the
// box that shows it and its display flags), read by the posting functions, the boxes and the
// pausing box base; and the page list, the order in which the settings page shows the kinds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kMessageKindCount = 204;

// True when the kind has a row and its current pause flag is set; kinds outside the table
// never pause.
bool MessageKindPauses(int kind);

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
// Sets only the current flags to the mode; mode 1 keeps the box flag.
void SetMessageKindCurrentMode(MessageKindInfo& info, int mode);
// The mode the current flags show: off before tab before pause before box before log.
int MessageKindMode(const MessageKindInfo& info);
// The current flags of every kind into its saved copy, and back.
void SaveMessageKindFlags();
void RestoreMessageKindFlags();
// The built-in flags into the current ones (one kind, or all).
void ApplyMessageKindDefaults(MessageKindInfo& info);
// Restores every kind's current and saved flags to its built-in defaults.
void ResetMessageKinds();

class CSettings;
// The current display, box, pause and notification flags of every kind from the settings record.
void ApplyMessageSettings(const CSettings& settings);
// The same four flags of every kind into the settings record.
void StoreMessageSettings(CSettings& settings);

// A right click on a message opens the settings window of its kind (CMessageProp) at the pointer
// when an interface exists; the request is also kept, so that the boxes and the strip can be
// checked without one.
struct SMessageSettingsRequest {
    int kind = -1;
    int x = 0;
    int y = 0;
};
void OpenMessageKindSettings(int kind, int x, int y);
const SMessageSettingsRequest& GetMessageSettingsRequest();
void ClearMessageSettingsRequest();

// One record of the settings page's list: a kind row, a heading or the end.
enum EMessagePageRecord : int { kPageKindRow = 0, kPageHeading = 1, kPageEnd = 2 };
struct SMessagePageEntry {
    int kind;
    int type;
    const char* heading;  // text key of a heading row
};
constexpr int kMessagePageEntries = 176;
// The page's rows in order, closed by an end record.
extern const std::array<SMessagePageEntry, kMessagePageEntries> g_messagePageList;

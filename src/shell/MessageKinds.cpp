/*
 * Keeps the display, box, pause and notification flags of every message kind and translates
 * between these flags and a single display mode. Each row of g_messageKinds holds three sets: the
 * defaults, the current flags, and a saved copy for undoing changes. The rows are built from a
 * constant table; ApplyMessageSettings then loads the current flags from a settings record and
 * StoreMessageSettings writes them back. SaveMessageKindFlags has to run before an edit that
 * RestoreMessageKindFlags is to undo. The file also builds the settings page's list of headings
 * and kinds and remembers the latest request for one kind's settings.
 */
#include "shell/MessageKinds.h"

#include "shell/Interface.h"
#include "shell/MessageProp.h"
#include "shell/Settings.h"

namespace {

// One row of the table below. The row's position is its kind number, so a row put in or taken out
// in the middle renumbers all the kinds after it, and the ranges in kPageSections would no longer
// fit.
struct SMessageKindDefault {
    // The start of the kind's text keys; the settings page adds _SETUP to it.
    const char* stem;
    // The default mode, which DefaultRow turns into four flags.
    int mode;
    // Copied into the kind's row, where the settings page compares it with kMessageBoxProposal to
    // lock two of the modes.
    int boxClass;
    int category;
    int strip;
};

// Kinds 0 to 203 in order. Several kinds share a stem and so their texts, never their flags.
constexpr SMessageKindDefault kMessageKindDefaults[kMessageKindCount] = {
    {"TUTORIAL", kModePause, 0, 8, 10},
    {"EVENTOTHER", kModeLog, 0, 8, 11},
    {"EVENTOTHERS", kModeLog, 0, 8, 11},
    {"BFIN", kModeBox, 2, 6, 12},
    {"BPFIN", kModeBox, 2, 6, 13},
    {"PFIN", kModeBox, 1, 6, 13},
    {"CFIN", kModeBox, 0, 6, 14},
    {"UFIN", kModeBox, 2, 6, 16},
    {"PRODLINEUP", kModeBox, 0, 6, 16},
    {"TECHFINISHED", kModeBox, 1, 3, 15},
    {"GAINTECH", kModeBox, 0, 3, 16},
    {"REMOVETECH", kModeBox, 0, 3, 17},
    {"TECHGAINSKILL", kModeBox, 0, 3, 15},
    {"TECHGAINSPECIALITY", kModeBox, 0, 3, 15},
    {"PUPPETUS", kModeBox, 1, 4, 10},
    {"PUPPET", kModeLog, 1, 4, 10},
    {"RPUPPETUS", kModeBox, 1, 4, 10},
    {"RPUPPET", kModeLog, 1, 4, 10},
    {"WEINFL", kModeLog, 1, 4, 10},
    {"THEYINFL", kModeOff, 1, 4, 10},
    {"INFLUS", kModeBox, 1, 4, 10},
    {"DECLWAR", kModePause, 1, 5, 22},
    {"PEACEPROP", kModeBox, 4, 4, 7},
    {"PEACEACCEPT", kModeBox, 1, 4, 18},
    {"PEACEREJECT", kModeBox, 1, 4, 19},
    {"MILALLPROP", kModeBox, 4, 4, 0},
    {"MILALLACCEPT", kModeBox, 0, 4, 18},
    {"MILALLREJECT", kModeBox, 0, 4, 19},
    {"MILALLINVPROP", kModeBox, 4, 4, 0},
    {"MILALLINVACCEPT", kModeBox, 1, 4, 18},
    {"MILALLINVREJECT", kModeBox, 0, 4, 19},
    {"MILALLJOINPROP", kModeBox, 4, 4, 3},
    {"MILALLBAN", kModeBox, 0, 4, 10},
    {"ANNEXACCEPT", kModeBox, 1, 4, 18},
    {"ANNEXREJECT", kModeBox, 1, 4, 19},
    {"TCPTUS", kModeBox, 1, 4, 20},
    {"TCTAUS", kModeBox, 1, 4, 20},
    {"TCNAUS", kModeBox, 1, 4, 20},
    {"MILALLEXPIRY", kModeBox, 0, 4, 21},
    {"PEACEEXPIRY", kModeBox, 0, 4, 21},
    {"TRADEEXPIRY", kModeBox, 0, 4, 21},
    {"NAPEXPIRY", kModeBox, 0, 4, 21},
    {"ANNEXACCEPTOTHER", kModeBox, 1, 4, 10},
    {"MILLALLINVACCEPTOTHER", kModeLog, 1, 4, 18},
    {"MILALLBANOTHER", kModeLog, 1, 4, 10},
    {"DECLWAROTHER", kModeBox, 1, 5, 22},
    {"PEACEACCEPTOTHER", kModeLog, 1, 4, 18},
    {"JOINWAROTHER", kModeLog, 1, 5, 22},
    {"MILALLBREAK", kModeLog, 0, 4, 10},
    {"WHITEPEACEUS", kModeBox, 0, 4, 10},
    {"WHITEPEACEOTHER", kModeLog, 0, 4, 10},
    {"NEWNATION", kModeBox, 0, 4, 10},
    {"BROKENUS", kModePause, 0, 4, 10},
    {"BROKENOTHER", kModeLog, 0, 4, 10},
    {"WECOUP", kModeLog, 0, 4, 10},
    {"THEYCOUPUS", kModeBox, 0, 4, 10},
    {"THEYCOUP", kModeLog, 0, 4, 10},
    {"WECOUPF", kModeLog, 0, 4, 10},
    {"THEYCOUPUSF", kModeBox, 0, 4, 10},
    {"THEYCOUPF", kModeLog, 0, 4, 10},
    {"WGEXP", kModeLog, 1, 4, 10},
    {"TGEXP", kModeOff, 1, 4, 10},
    {"TGEXPUS", kModeBox, 1, 4, 10},
    {"WRETEXP", kModeLog, 1, 4, 10},
    {"TRETEXP", kModeOff, 1, 4, 10},
    {"TRETEXPUS", kModeBox, 1, 4, 10},
    {"DEMTERR", kModeBox, 4, 4, 1},
    {"WEADT", kModeLog, 1, 4, 18},
    {"THEYADT", kModeLog, 1, 4, 18},
    {"ADTUS", kModeBox, 1, 4, 18},
    {"WEDDT", kModeLog, 1, 4, 19},
    {"THEYDDT", kModeOff, 1, 4, 19},
    {"DDTUS", kModeBox, 1, 4, 19},
    {"WAMC", kModeLog, 1, 4, 18},
    {"TAMC", kModeOff, 1, 4, 18},
    {"TAMCU", kModeBox, 1, 4, 18},
    {"WDMC", kModeLog, 1, 4, 19},
    {"TDMC", kModeOff, 1, 4, 19},
    {"TDMCU", kModeBox, 1, 4, 19},
    {"WCMC", kModeLog, 1, 4, 20},
    {"TCMC", kModeOff, 1, 4, 20},
    {"TCMCU", kModeBox, 1, 4, 20},
    {"DEALWE", kModeTab, 4, 4, 8},
    {"WADD", kModeLog, 1, 4, 18},
    {"TADD", kModeOff, 1, 4, 18},
    {"TADDU", kModeBox, 1, 4, 18},
    {"WDDD", kModeLog, 1, 4, 19},
    {"TDDD", kModeOff, 1, 4, 19},
    {"TDDDU", kModeBox, 1, 4, 19},
    {"NAGGWE", kModeTab, 4, 4, 6},
    {"WANAP", kModeLog, 1, 4, 18},
    {"TANAP", kModeOff, 1, 4, 18},
    {"TANAPU", kModeBox, 1, 4, 18},
    {"WDNAP", kModeOff, 1, 4, 19},
    {"TDNAP", kModeLog, 1, 4, 19},
    {"TDNAPU", kModeBox, 1, 4, 19},
    {"ANNEXTOUS", kModeTab, 4, 4, 7},
    {"ACCTOUS", kModeTab, 4, 4, 9},
    {"GUARATOUS", kModeBox, 0, 4, 10},
    {"WEGUARA", kModeLog, 0, 4, 10},
    {"ACCMILUS", kModeBox, 0, 4, 18},
    {"DECMILUS", kModeBox, 0, 4, 19},
    {"ACCMILOTHER", kModeLog, 0, 4, 18},
    {"CANCMILUS", kModeBox, 0, 4, 20},
    {"CANMILOTHE", kModeLog, 0, 4, 20},
    {"REVMILUS", kModeBox, 0, 4, 20},
    {"REVMILOTHER", kModeLog, 0, 4, 20},
    {"AMISFIN", kModeBox, 2, 2, 15},
    {"NMISFIN", kModeBox, 2, 1, 15},
    {"TASKFORCE", kModeBox, 1, 1, 23},
    {"DIVDEPLOY", kModeLog, 2, 0, 12},
    {"CONVOYSPOT", kModeLog, 1, 1, 23},
    {"CONVOYLOSS", kModeLog, 1, 1, 24},
    {"CONVOYLOSST", kModeBox, 1, 1, 24},
    {"LEADERDIES", kModeBox, 2, 7, 27},
    {"OTHER_LEADERDIES", kModeBox, 0, 7, 27},
    {"LEADERNEW", kModeBox, 1, 7, 10},
    {"PROVOWNOCC", kModeBox, 1, 0, 13},
    {"ABLOSS", kModeLog, 1, 2, 26},
    {"ABWIN", kModeLog, 1, 2, 25},
    {"LBLOSS", kModeBox, 1, 0, 26},
    {"LBWIN", kModeBox, 1, 0, 25},
    {"NBLOSS", kModeBox, 1, 1, 26},
    {"NBWIN", kModeBox, 1, 1, 25},
    {"LIBPROV", kModeBox, 1, 0, 13},
    {"REVOLT", kModeBox, 1, 0, 28},
    {"LIBPROVOTHERALLY", kModeOff, 1, 0, 13},
    {"LBWINOTHER", kModeOff, 1, 0, 25},
    {"NBWINOTHER", kModeOff, 1, 2, 25},
    {"ABWINOTHER", kModeOff, 1, 1, 25},
    {"ARMYDESTROY", kModeBox, 1, 0, 27},
    {"ARMYWASTE", kModeBox, 1, 0, 27},
    {"NAVYDESTROY", kModeBox, 1, 1, 27},
    {"NAVYWASTE", kModeBox, 1, 1, 27},
    {"AIRDESTROY", kModeBox, 1, 2, 27},
    {"AIRARRIVE", kModeBox, 1, 2, 15},
    {"FLEETARRIVE", kModeLog, 1, 0, 15},
    {"ARMYARRIVE", kModeLog, 1, 0, 15},
    {"WESNCOM", kModeLog, 2, 1, 22},
    {"THEYSNCOM", kModeLog, 2, 1, 22},
    {"WESLCOM", kModeLog, 2, 0, 22},
    {"THEYSLCOM", kModeLog, 2, 0, 22},
    {"WESACOM", kModeLog, 2, 2, 22},
    {"THEYSACOM", kModeLog, 2, 2, 22},
    {"ARMYLOAD", kModeLog, 1, 1, 10},
    {"ARMYUNLOAD", kModeLog, 1, 1, 10},
    {"WSTRBOMB", kModeLog, 1, 2, 29},
    {"TSTRBOMB", kModeLog, 1, 2, 29},
    {"TSTRBOMBUS", kModeLog, 1, 2, 29},
    {"WTACBOMB", kModeLog, 2, 2, 29},
    {"WTACBOMBUS", kModeLog, 2, 2, 29},
    {"WNAVBOMB", kModeLog, 2, 2, 29},
    {"WNAVBOMBUS", kModeLog, 2, 2, 29},
    {"NUKE", kModePause, 1, 2, 30},
    {"LEADTR", kModeBox, 2, 7, 16},
    {"SPYAS", kModeBox, 0, 4, 25},
    {"SPYCOUS", kModeBox, 0, 4, 25},
    {"SPYCOUF", kModeBox, 0, 4, 26},
    {"SPYFPS", kModeBox, 0, 4, 25},
    {"SPYFPF", kModeBox, 0, 4, 26},
    {"SPYAS", kModeBox, 0, 4, 25},
    {"SPYAF", kModeBox, 0, 4, 26},
    {"SPYBLUES", kModeBox, 0, 4, 25},
    {"SPYBLUEF", kModeBox, 0, 4, 26},
    {"SPYMASSS", kModeBox, 0, 4, 25},
    {"SPYMASSF", kModeBox, 0, 4, 26},
    {"SPYAS", kModeBox, 0, 4, 25},
    {"SPYAF", kModeBox, 0, 4, 26},
    {"SPYSMS", kModeBox, 0, 4, 25},
    {"SPYSMF", kModeBox, 0, 4, 26},
    {"SPYPRODS", kModeBox, 0, 4, 25},
    {"SPYPRODF", kModeBox, 0, 4, 26},
    {"SPYDTES", kModeBox, 0, 4, 25},
    {"SPYDTEF", kModeBox, 0, 4, 26},
    {"SPYDNUCS", kModeBox, 0, 4, 25},
    {"SPYDNUCF", kModeBox, 0, 4, 26},
    {"SPYASS", kModeBox, 0, 4, 25},
    {"SPYASF", kModeBox, 0, 4, 26},
    {"SPY3COUS", kModeBox, 0, 4, 25},
    {"SPY3COUF", kModeBox, 0, 4, 26},
    {"SPY3FPS", kModeBox, 0, 4, 25},
    {"SPY3FPF", kModeBox, 0, 4, 26},
    {"SPY3AS", kModeBox, 0, 4, 25},
    {"SPY3AF", kModeBox, 0, 4, 26},
    {"SPY3BLUES", kModeBox, 0, 4, 25},
    {"SPY3BLUEF", kModeBox, 0, 4, 26},
    {"SPY3MASSS", kModeBox, 0, 4, 25},
    {"SPY3MASSF", kModeBox, 0, 4, 26},
    {"SPY3AS", kModeBox, 0, 4, 25},
    {"SPY3AF", kModeBox, 0, 4, 26},
    {"SPY3SMS", kModeBox, 0, 4, 25},
    {"SPY3SMF", kModeBox, 0, 4, 26},
    {"SPY3PRODS", kModeBox, 0, 4, 25},
    {"SPY3PRODF", kModeBox, 0, 4, 26},
    {"SPY3DTES", kModeBox, 0, 4, 25},
    {"SPY3DTEF", kModeBox, 0, 4, 26},
    {"SPY3DNUCS", kModeBox, 0, 4, 25},
    {"SPY3DNUCF", kModeBox, 0, 4, 26},
    {"SPYCHAS", kModeBox, 0, 4, 25},
    {"SPYCHAF", kModeBox, 0, 4, 26},
    {"SPY3ASS", kModeBox, 0, 4, 25},
    {"SPY3ASF", kModeBox, 0, 4, 26},
    {"UNITDETECT", kModeBox, 1, 1, 23},
    {"CONVOYDETECT", kModeBox, 1, 1, 23},
};

// The four flags as one value, so that a mode is decoded in one place for the defaults and for
// both setters.
struct SModeFlags {
    // ModeFlags fills these by position, so their order is part of its table: {1, 1, 0, 1} means
    // display, box and notification on, pause off.
    uint8_t display, box, pause, notification;
};

// The flags a mode sets; an "off" kind keeps its box flag, which starts as the log form.
constexpr SModeFlags ModeFlags(int mode, uint8_t box) {
    switch (mode) {
        // With display at 0 the mode reads as off whatever the box flag says, so the flag can be
        // carried along.
        case kModeOff: return {0, box, 0, 0};
        // The box flag is set here and for pause too, which is why MessageKindMode has to test
        // notification and pause before box.
        case kModeTab: return {1, 1, 0, 1};
        case kModeBox: return {1, 1, 0, 0};
        case kModePause: return {1, 1, 1, 0};
        // Serves the log mode and also any number that is not a mode.
        default: return {1, 0, 0, 0};
    }
}

// Gives the default, current and saved sets the same flags. Kind 21, DECLWAR, has the pause mode
// and gets display 1, box 1, pause 1, notification 0; kind 19, THEYINFL, is off and gets four
// zeros. The kind must be a valid index, as it is not checked here.
MessageKindInfo DefaultRow(int kind) {
    const SMessageKindDefault& d = kMessageKindDefaults[kind];
    // The 0 is the box flag that a kind with the default mode off starts with.
    const SModeFlags f = ModeFlags(d.mode, 0);
    MessageKindInfo info;
    info.kind = kind;
    info.boxClass = d.boxClass;
    info.defaultBox = info.box = info.savedBox = f.box;
    info.defaultDisplay = info.display = info.savedDisplay = f.display;
    info.defaultPause = info.pause = info.savedPause = f.pause;
    info.defaultNotification = info.notification = info.savedNotification = f.notification;
    info.stem = d.stem;
    info.category = d.category;
    info.strip = d.strip;
    return info;
}

// Builds a whole new table, both for the first filling of g_messageKinds and for
// ResetMessageKinds.
std::array<MessageKindInfo, kMessageKindCount> DefaultRows() {
    std::array<MessageKindInfo, kMessageKindCount> rows;
    for (int kind = 0; kind < kMessageKindCount; ++kind) rows[static_cast<size_t>(kind)] = DefaultRow(kind);
    return rows;
}

}  // namespace

// The index equals the kind field of the row. The array never changes its size, so pointers from
// FindMessageKind stay good even across a reset, though the flags behind them may change.
std::array<MessageKindInfo, kMessageKindCount> g_messageKinds = DefaultRows();

// Answers null for a negative kind or one past the end. Callers use this as their range check, for
// example with the -1 of a settings page that has no selected kind.
MessageKindInfo* FindMessageKind(int kind) {
    if (kind < 0 || kind >= kMessageKindCount) return nullptr;
    return &g_messageKinds[static_cast<size_t>(kind)];
}

// Writes the saved flags along with the current ones, so a later RestoreMessageKindFlags keeps
// this mode instead of undoing it.
void SetMessageKindMode(MessageKindInfo& info, int mode) {
    // The present box flag goes in so that switching off keeps it: a kind in box mode becomes
    // display 0, box 1, pause 0, notification 0.
    const SModeFlags f = ModeFlags(mode, info.box);
    info.display = info.savedDisplay = f.display;
    info.box = info.savedBox = f.box;
    info.pause = info.savedPause = f.pause;
    info.notification = info.savedNotification = f.notification;
}

// Leaves the saved flags alone, so RestoreMessageKindFlags can take the change back. The settings
// page uses this one for its radio buttons and for ALLPAUSE.
void SetMessageKindCurrentMode(MessageKindInfo& info, int mode) {
    const SModeFlags f = ModeFlags(mode, info.box);
    info.display = f.display;
    info.box = f.box;
    info.pause = f.pause;
    info.notification = f.notification;
}

// The reverse of ModeFlags, and the order of the tests matters. Tab and pause both have the box
// flag set, so testing box first would report them as box. Flags loaded from settings may form a
// mix that no mode sets; with display, notification and pause all on, the answer is tab.
int MessageKindMode(const MessageKindInfo& info) {
    // Tested first because an off kind may still carry its box flag.
    if (!info.display) return kModeOff;
    if (info.notification) return kModeTab;
    if (info.pause) return kModePause;
    if (info.box) return kModeBox;
    return kModeLog;
}

// Overwrites the earlier saved set, so a second call after an edit makes that edit the state to
// return to.
void SaveMessageKindFlags() {
    for (MessageKindInfo& info : g_messageKinds) {
        info.savedDisplay = info.display;
        info.savedBox = info.box;
        info.savedPause = info.pause;
        info.savedNotification = info.notification;
    }
}

// Copies back all kinds, including those that did not change. The saved set stays as it is, so a
// repeated call gives the same result.
void RestoreMessageKindFlags() {
    for (MessageKindInfo& info : g_messageKinds) {
        info.display = info.savedDisplay;
        info.box = info.savedBox;
        info.pause = info.savedPause;
        info.notification = info.savedNotification;
    }
}

// Changes only the current flags, which lets CANCEL on the settings page undo DEFAULT.
void ApplyMessageKindDefaults(MessageKindInfo& info) {
    info.display = info.defaultDisplay;
    info.box = info.defaultBox;
    info.pause = info.defaultPause;
    info.notification = info.defaultNotification;
}

// Replaces the saved flags as well, so a restore right after this brings back the defaults and not
// the earlier flags.
void ResetMessageKinds() { g_messageKinds = DefaultRows(); }

// An unknown kind answers false, so the caller needs no range check of its own.
bool MessageKindPauses(int kind) {
    const MessageKindInfo* info = FindMessageKind(kind);
    return info && info->pause != 0;
}

namespace {

// A local static is made at the first call, so it does not depend on the order in which globals
// are set up. The three functions below share this one request.
SMessageSettingsRequest& SettingsRequest() {
    static SMessageSettingsRequest request;
    return request;
}

}  // namespace

void OpenMessageKindSettings(int kind, int x, int y) {
    // Recorded before the check below, so the request can be read even when no window is made. A
    // newer request replaces the one before it.
    SettingsRequest() = {kind, x, y};
    // The window joins the interface's dialog windows, which own it.
    if (g_interface && FindMessageKind(kind)) new CMessageProp(kind, CPoint{x, y});
}
// The reference leads to the shared request itself, so a later open or clear changes what its
// holder sees; copy it to keep the values.
const SMessageSettingsRequest& GetMessageSettingsRequest() { return SettingsRequest(); }
void ClearMessageSettingsRequest() { SettingsRequest() = {}; }

namespace {

// Headings and their kinds in page order; kinds 0, 49, 50 and 172 to 201 have no row.
struct SPageSection {
    const char* heading;
    // Ranges are listed in the order of their rows, not by number: the economical section shows
    // kinds 9 to 13 first and then 3 to 8, which makes 5 + 6 = 11 rows.
    std::array<std::array<int, 2>, 4> ranges;  // inclusive kind ranges; {-1, -1} unused
};
constexpr SPageSection kPageSections[] = {
    {"HEADER_MISSIONS_AND_MONARCHS", {{{1, 2}, {-1, -1}, {-1, -1}, {-1, -1}}}},
    {"HEADER_ECONOMICAL", {{{9, 13}, {3, 8}, {-1, -1}, {-1, -1}}}},
    {"HEADER_DIPLOMATIC", {{{14, 48}, {51, 53}, {60, 106}, {-1, -1}}}},
    {"HEADER_BATTLES_AND_MILITARY", {{{107, 171}, {54, 59}, {202, 203}, {-1, -1}}}},
};

// Writes each section as a heading followed by its kinds, then one end record. The sections give
// 2, 11, 85 and 73 kinds, 171 together; with four headings and the end record that makes 176
// entries.
constexpr std::array<SMessagePageEntry, kMessagePageEntries> BuildPageList() {
    std::array<SMessagePageEntry, kMessagePageEntries> list{};
    size_t at = 0;
    for (const SPageSection& section : kPageSections) {
        list[at++] = {0, kPageHeading, section.heading};
        for (const auto& range : section.ranges) {
            // An unused place is marked by its negative start; without this test, {-1, -1} would
            // add a row for kind -1.
            if (range[0] < 0) continue;
            // The upper bound belongs to the range, so {202, 203} gives two rows.
            for (int kind = range[0]; kind <= range[1]; ++kind) list[at++] = {kind, kPageKindRow, ""};
        }
    }
    list[at++] = {0, kPageEnd, ""};
    // A list that does not fill the array exactly leaves a zero record, which the tests catch.
    return list;
}

}  // namespace

// A change to the ranges has to go with a matching kMessagePageEntries. Too many kinds would write
// past the array, which is an error in a constant expression and stops the build; too few would
// leave the last record without the end type.
static_assert(BuildPageList()[kMessagePageEntries - 1].type == kPageEnd, "the page list fills its table");
const std::array<SMessagePageEntry, kMessagePageEntries> g_messagePageList = BuildPageList();

// Loads the current flags only. The defaults stay as built, and the saved set does not change
// until SaveMessageKindFlags or SetMessageKindMode writes it.
void ApplyMessageSettings(const CSettings& settings) {
    // The settings file is read as it is found: a byte other than 0 or 1 counts as on, so the
    // text builder and the shower never read one flag two ways.
    const auto flag = [&](EMessageSettingColumn column, int kind) -> uint8_t {
        // A stored 255, for example, becomes 1.
        return settings.GetMessageSetting(column, kind) != 0 ? 1 : 0;
    };
    for (MessageKindInfo& info : g_messageKinds) {
        info.display = flag(kMessageDisplaySettings, info.kind);
        info.box = flag(kMessageBoxSettings, info.kind);
        info.pause = flag(kMessagePauseSettings, info.kind);
        info.notification = flag(kMessageNotificationSettings, info.kind);
    }
}

// The counterpart of ApplyMessageSettings, with the same four columns and the kind as index, so
// the two must change together. The current flags are written, not the saved ones, and for all
// kinds, including those without a row on the settings page.
void StoreMessageSettings(CSettings& settings) {
    for (const MessageKindInfo& info : g_messageKinds) {
        settings.SetMessageSetting(kMessageDisplaySettings, info.kind, info.display);
        settings.SetMessageSetting(kMessageBoxSettings, info.kind, info.box);
        settings.SetMessageSetting(kMessagePauseSettings, info.kind, info.pause);
        settings.SetMessageSetting(kMessageNotificationSettings, info.kind, info.notification);
    }
}

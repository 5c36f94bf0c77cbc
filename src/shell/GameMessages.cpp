/*
 * Turns a message kind and its values into a line of the game log, a pop-up box with a sound, or
 * both. The Post functions first record the call, then Post builds the kind's template, fills in
 * the values and has the result shown. Template and finished text pass between these steps in two
 * globals, so PrepareMessageText must run before the formatting, and the formatting before
 * ShowGameMessage. The kind's table entry decides at each step whether a box or a history line is
 * meant. Two bounded lists keep what was posted and which boxes were shown.
 */
#include "shell/GameMessages.h"

#include "core/GameDate.h"
#include "core/Random.h"
#include "core/Text.h"
#include "engine/sound/Sound.h"
#include "shell/GameLog.h"
#include "shell/MessageBoxes.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"

#include <initializer_list>

// Written by PrepareMessageText and read by FormatMessage; the next prepared kind overwrites it.
std::string g_messageTemplate;
// Holds the last formatted message. ShowGameMessage takes its text from here rather than from a
// parameter.
std::string g_messageText;

namespace {

constexpr size_t kHistoryLineSize = 1024;
constexpr size_t kDateTextSize = 128;
constexpr int kBoxSoundSlot = 23;
constexpr int kConvoyLossKind = 112;
constexpr int kConvoyLossTheirsKind = 113;
constexpr int kConvoyLossSoundSlots[2] = {12, 13};
constexpr int kBoxSoundPan = 128;
// The box part keys: the header, then paragraphs 1 to 6.
constexpr int kBoxParts = 6;

// The records keep the newest posts and boxes only: a whole game posts without end.
constexpr size_t kRecordsKept = 512;

// The list swings between 512 and 1024 entries. At 1024 the oldest 513 are erased, 511 stay and
// the new one makes 512, so the next 512 posts need no trimming.
template <typename T>
void KeepNewest(std::vector<T>& records, T record) {
    // Trimmed in one step once twice the limit is reached, so a post costs no shift of the rest.
    if (records.size() >= 2 * kRecordsKept)
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(kRecordsKept - 1));
    records.push_back(std::move(record));
}

std::vector<SPostedMessage>& Posted() {
    static std::vector<SPostedMessage> posted;
    return posted;
}

std::vector<SShownMessageBox>& ShownBoxes() {
    static std::vector<SShownMessageBox> boxes;
    return boxes;
}

// The convoy-loss sound is a coin toss made on this machine only: a box shows on one peer, so
// drawing from the game's shared generator would put the peers out of step.
CRandomGenerator& SoundChoice() {
    static CRandomGenerator generator;
    return generator;
}

// The size counts a terminator, as for a character buffer: with 1024 at most 1023 characters stay.
// It must be at least 1, or the subtraction wraps around.
void Bound(std::string& text, size_t size) {
    if (text.size() >= size) text.resize(size - 1);
}

std::string KeyText(const char* stem, const char* suffix) {
    return g_text.Lookup((std::string(stem) + suffix).c_str());
}

// Gives the value as plain text for the post records, apart from how the message's template
// formats it: a float of 2.5 is kept as "2.500000". Signed values leave the switch and are
// converted by the last line.
std::string ArgText(const CFormatArg& arg) {
    switch (arg.GetKind()) {
        case CFormatArg::EKind::Text: return std::string(arg.AsText());
        case CFormatArg::EKind::Unsigned: return std::to_string(arg.AsUnsigned());
        case CFormatArg::EKind::Float: return std::to_string(arg.AsFloat());
        case CFormatArg::EKind::Char: return std::string(1, static_cast<char>(arg.AsUnsigned()));
        case CFormatArg::EKind::Signed: break;
    }
    return std::to_string(arg.AsSigned());
}

// Takes as many values as the caller lists, so their number and order have to suit the template
// prepared just before.
void FormatMessage(std::initializer_list<CFormatArg> values) {
    g_messageText = FormatTextArgs(g_messageTemplate.c_str(), values.begin(), values.size());
    Bound(g_messageText, kMessageBufferSize);
}

struct SPostTarget {
    int province = -1;
    int window = -1;
    CVQID identity{};
};

// The steps every poster shares: a box kind first leaves its history line, formatted with the
// history-line values while its box flag is off for that moment, then shows its box.
void Post(int kind, int country, std::initializer_list<CFormatArg> logValues,
          std::initializer_list<CFormatArg> boxValues, const SPostTarget& target) {
    // A kind that is unknown or has its display switched off ends here, with neither a history
    // line nor a box.
    if (!PrepareMessageText(kind)) return;
    // Cannot be null, since PrepareMessageText succeeds only for a kind it found. The reference is
    // to the table's own entry, so the flag changed below is seen by the functions that look the
    // kind up again.
    MessageKindInfo& info = *FindMessageKind(kind);
    if (info.box == 1) {
        // With the flag off, PrepareMessageText picks the "_LOG" text and ShowGameMessage writes a
        // history line instead of opening a box.
        info.box = 0;
        PrepareMessageText(kind);
        FormatMessage(logValues);
        ShowGameMessage(kind, country, target.province, target.window, target.identity);
        info.box = 1;
        // The history pass has overwritten the template, so the box text is built anew once the
        // flag is back on.
        PrepareMessageText(kind);
    }
    // For a kind without a box this is the only pass, and it uses the history values. For a box
    // kind it is the second pass.
    FormatMessage(info.box == 1 ? boxValues : logValues);
    ShowGameMessage(kind, country, target.province, target.window, target.identity);
}

// The box joins the player's pop-ups, which own it, and opens unless it waits as a tab.
void MakeMessageBox(const SShownMessageBox& shown) {
    // Without a player there is nobody to own the box, so none is made; ShowGameMessage has
    // already listed it by then.
    if (!g_player) return;
    CMessageBoxNormal* box = nullptr;
    if (shown.boxClass == kMessageBoxGoto)
        box = new CMessageBoxGoto(shown.kind, g_player, shown.country, shown.province);
    else if (shown.boxClass == kMessageBoxDetail)
        box = new CMessageBoxDetail(shown.kind, g_player, shown.country, shown.window, shown.identity);
    else
        box = new CMessageBoxNormal(shown.kind, g_player, shown.country);
    box->SetMessage(shown.text.c_str());
    box->Show();
    box->SetCountry(shown.country);
}

// Called by the posters before Post, so a message is recorded even when its kind is not displayed.
// The values are stored as text because the arguments belong to the caller.
void Record(int kind, int country, std::initializer_list<CFormatArg> values, int province, int window = -1,
            const CVQID& identity = CVQID()) {
    SPostedMessage message{kind, country, {}, province, window, identity};
    for (const CFormatArg& value : values) message.args.push_back(ArgText(value));
    KeepNewest(Posted(), std::move(message));
}

}  // namespace

// Leaves the old template untouched when it returns false, so the result has to be checked before
// formatting.
bool PrepareMessageText(int kind) {
    const MessageKindInfo* info = FindMessageKind(kind);
    if (!info || info->display == 0) return false;
    std::string text;
    if (info->box == 1) {
        static constexpr const char* kPartSuffixes[kBoxParts] = {"_1", "_2", "_3", "_4", "_5", "_6"};
        text = KeyText(info->stem, "_HEADER") + ";" + KeyText(info->stem, kPartSuffixes[0]);
        for (int part = 1; part < kBoxParts; ++part) {
            const std::string partText = KeyText(info->stem, kPartSuffixes[part]);
            // Paragraphs end at the first empty one: with "_1", "_2" and "_4" filled but "_3"
            // empty, the box gets the header and two paragraphs. The first paragraph is joined
            // without this test.
            if (partText.empty()) break;
            text += ";" + partText;
        }
    } else {
        text = KeyText(info->stem, "_LOG");
    }
    // The form of address goes in before the values are formatted, so "%t" never reaches the
    // formatter as a slot. Cutting to size follows, because the replacement can lengthen the text.
    g_messageTemplate = ReplaceMasterCall(text);
    Bound(g_messageTemplate, kMessageBufferSize);
    return true;
}

// Shows the text now in g_messageText, so it has to be formatted beforehand. A box flag of 0 leads
// to the log, and the function returns there without sound or box.
void ShowGameMessage(int kind, int country, int province, int window, const CVQID& identity) {
    const MessageKindInfo* info = FindMessageKind(kind);
    if (!info) return;
    if (info->box == 0) {
        char date[kDateTextSize] = {};
        FormatDate(date, GetCurrentDate(), sizeof date);
        std::string line = FormatText("%s : %s", date, g_messageText);
        Bound(line, kHistoryLineSize);
        auto record = std::make_unique<CHistoryLog>(std::move(line));
        record->province = province;
        record->window = window;
        record->identity = identity;
        AddGameLogEntry(std::move(record), kind);
        return;
    }
    if (g_sound) {
        const bool convoyLoss = kind == kConvoyLossKind || kind == kConvoyLossTheirsKind;
        // The lowest bit of the random number picks slot 12 or 13 for the two convoy kinds; other
        // kinds use the one fixed slot.
        const int slot = convoyLoss ? kConvoyLossSoundSlots[SoundChoice().Next() & 1] : kBoxSoundSlot;
        g_sound->Play(slot, 0, g_sound->GetVolume(), kBoxSoundPan);
    }
    // For a proposal kind only the sound is played here; no box is made or listed.
    if (info->boxClass == kMessageBoxProposal) return;
    // The goto box keeps only the province, the detail box only the window and the object.
    SShownMessageBox box{kind, info->boxClass, country, -1, -1, CVQID(), g_messageText};
    if (info->boxClass == kMessageBoxGoto) box.province = province;
    if (info->boxClass == kMessageBoxDetail) {
        box.window = window;
        box.identity = identity;
    }
    KeepNewest(ShownBoxes(), box);
    MakeMessageBox(box);
}

// The first list passed to Post fills the history line and the second the box. Here both texts
// take the same value, and the empty target leaves province and window at -1.
void PostMessageWith1Arg(int kind, int country, const CFormatArg& a1) {
    Record(kind, country, {a1}, 0);
    Post(kind, country, {a1}, {a1}, {});
}

// The subject is given to the box alone. The history text starts with a1, so its first slot must
// not expect the subject.
void PostMessageWithSubjectAnd1Arg(int kind, int country, const CFormatArg& subject, const CFormatArg& a1) {
    Record(kind, country, {subject, a1}, 0);
    Post(kind, country, {a1}, {subject, a1}, {});
}

void PostMessageWith2Args(int kind, int country, const CFormatArg& a1, const CFormatArg& a2) {
    Record(kind, country, {a1, a2}, 0);
    Post(kind, country, {a1, a2}, {a1, a2}, {});
}

void PostMessageWithSubjectAnd2Args(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                    const CFormatArg& a2) {
    Record(kind, country, {subject, a1, a2}, 0);
    Post(kind, country, {a1, a2}, {subject, a1, a2}, {});
}

void PostMessageWith3Args(int kind, int country, const CFormatArg& a1, const CFormatArg& a2, const CFormatArg& a3) {
    Record(kind, country, {a1, a2, a3}, 0);
    Post(kind, country, {a1, a2, a3}, {a1, a2, a3}, {});
}

// The box receives an empty text where the subject would stand, which keeps a1 to a3 in the second
// to fourth slots. The real subject survives only in the post record.
void PostMessageWithEmptySubjectAnd3Args(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                         const CFormatArg& a2, const CFormatArg& a3) {
    Record(kind, country, {subject, a1, a2, a3}, 0);
    Post(kind, country, {a1, a2, a3}, {"", a1, a2, a3}, {});
}

void PostMessageWith4Args(int kind, int country, const CFormatArg& a1, const CFormatArg& a2, const CFormatArg& a3,
                          const CFormatArg& a4) {
    Record(kind, country, {a1, a2, a3, a4}, 0);
    Post(kind, country, {a1, a2, a3, a4}, {a1, a2, a3, a4}, {});
}

// The province travels with both the history line and the box, but ShowGameMessage keeps it only
// for a goto box.
void PostMessageWithSubjectAnd1ArgAt(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                     int province) {
    Record(kind, country, {subject, a1}, province);
    Post(kind, country, {a1}, {subject, a1}, {province});
}

void PostMessageWithSubjectAnd2ArgsAt(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                      const CFormatArg& a2, int province) {
    Record(kind, country, {subject, a1, a2}, province);
    Post(kind, country, {a1, a2}, {subject, a1, a2}, {province});
}

void PostMessageWithSubjectAnd3ArgsAt(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                      const CFormatArg& a2, const CFormatArg& a3, int province) {
    Record(kind, country, {subject, a1, a2, a3}, province);
    Post(kind, country, {a1, a2, a3}, {subject, a1, a2, a3}, {province});
}

void PostMessageWithSubjectAnd4ArgsAt(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                      const CFormatArg& a2, const CFormatArg& a3, const CFormatArg& a4,
                                      int province) {
    Record(kind, country, {subject, a1, a2, a3, a4}, province);
    Post(kind, country, {a1, a2, a3, a4}, {subject, a1, a2, a3, a4}, {province});
}

// Carries a window and an object instead of a province, which stays -1 in the target. As in
// PostMessageWithEmptySubjectAnd3Args, the box gets an empty first value.
void PostMessageWith1ArgAtPosition(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                   const CVQID& identity, int window) {
    Record(kind, country, {subject, a1}, 0, window, identity);
    Post(kind, country, {a1}, {"", a1}, {-1, window, identity});
}

void PostMessageWith2ArgsAtPosition(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                    const CFormatArg& a2, const CVQID& identity, int window) {
    // "They sank / shot down" reports name the victim first in their history line.
    const bool swapped = kind == 139 || kind == 141 || kind == 143;
    Record(kind, country, {subject, a1, a2}, 0, window, identity);
    // Only the history values change places. The box and the post record keep a1 before a2, so the
    // "_LOG" texts of these three kinds must expect a2 first.
    if (swapped)
        Post(kind, country, {a2, a1}, {"", a1, a2}, {-1, window, identity});
    else
        Post(kind, country, {a1, a2}, {"", a1, a2}, {-1, window, identity});
}

const std::vector<SPostedMessage>& GetPostedMessages() { return Posted(); }

// Forgets the recorded posts only; lines already in the game log stay.
void ClearPostedMessages() { Posted().clear(); }

const std::vector<SShownMessageBox>& GetShownMessageBoxes() { return ShownBoxes(); }

// The list holds plain copies of what was shown, so emptying it closes no box on the screen.
void ClearShownMessageBoxes() { ShownBoxes().clear(); }

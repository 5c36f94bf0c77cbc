/*
 * Turns the blocks of the button file into button objects, keeps them in a table by id and runs
 * their drawing and clicks. ReadInterfaceButtons makes a button from the block's keyword, lets it
 * read its own fields and only then stores it, because the slot depends on the id just read. A
 * button is also entered in the interface's sprite list while an interface exists, and its
 * destructor takes it out of the slot and the lists again. A click goes to the handler first, then
 * to the player's record, and last to the other buttons of the group.
 */
#include "engine/widgets/InterfaceButton.h"

#include "core/Diagnostics.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "shell/ButtonHandler.h"
#include "shell/Interface.h"
#include "shell/Player.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kButtonFile = "config\\buttons.txt";
constexpr size_t kMaxButtonText = 511;
constexpr int kBackgroundFrames = 4;  // up, hover, pressed, disabled; lighted buttons too

// Keyword ids of the file.
constexpr int32_t kWordBitmap = 464;
constexpr int32_t kWordBackground = 488;
constexpr int32_t kWordShortcut = 489;
constexpr int32_t kWordUpper = 490;
constexpr int32_t kWordLower = 491;
constexpr int32_t kWordLighted = 495;
constexpr int32_t kWordPress = 496;
constexpr int32_t kWordHold = 497;
constexpr int32_t kWordUp = 498;
constexpr int32_t kWordShadow = 499;
constexpr int32_t kWordGeneric = 556;

bool IsValidSlot(int id) {
    return id >= 0 && id < kInterfaceButtonSlots;
}

// The kind is fixed by the keyword that opens the block, before any field is known. Any other
// keyword gives null, which the caller reports as an unexpected field.
std::unique_ptr<CVQInterfaceBaseBtn> MakeButton(int32_t kind, CInterfaceButtonTable* table) {
    switch (kind) {
        case kWordLighted:
            return std::make_unique<CVQInterfaceLightedButton>(table);
        case kWordPress:
            return std::make_unique<CVQInterfacePressButton>(table);
        case kWordHold:
            return std::make_unique<CVQInterfaceHoldButton>(table);
        case kWordGeneric:
            return std::make_unique<CVQInterfaceGenericButton>(table);
        default:
            return nullptr;
    }
}

// A text of the text tables, or empty for an empty key.
const char* TextOfKey(const char* key) {
    return key && *key ? g_text.Lookup(key) : "";
}

}  // namespace

int FindButtonId(const char* name) {
    if (!name) return kNoButtonId;
    for (const SButtonName& entry : kButtonNames)
        if (EqualNoCase(entry.name, name)) return entry.id;
    return kNoButtonId;
}

// Names are tried before characters, so "del" gives 7 and not the code of "d". "b" gives 98 and
// "B" 66, an empty value gives 0, and the unsigned cast keeps bytes above 127 positive.
int ShortcutKeyCode(const char* value) {
    if (!value) return 0;
    for (const SShortcutName& entry : kShortcutNames)
        if (EqualNoCase(entry.name, value)) return entry.code;
    return static_cast<unsigned char>(value[0]);
}

// ---------------------------------------------------------------------------------------------
// The table

CInterfaceButtonTable::~CInterfaceButtonTable() {
    Clear();
}

void CInterfaceButtonTable::Clear() {
    // Each slot is emptied before its button is deleted, so a lookup by id during the destructor
    // cannot return a button that is half gone.
    for (CVQInterfaceBaseBtn*& slot : m_buttons) {
        CVQInterfaceBaseBtn* button = slot;
        slot = nullptr;
        delete button;
    }
}

// Takes ownership in every case: a button whose id lies outside the table is deleted on return.
// The id must already have been read, since it chooses the slot.
void CInterfaceButtonTable::Store(std::unique_ptr<CVQInterfaceBaseBtn> button) {
    if (!button) return;
    const int id = button->GetId();
    if (!IsValidSlot(id)) return;
    if (CVQInterfaceBaseBtn* previous = m_buttons[id]) {
        // The earlier button of the id stays drawn and clickable in the interface's list, which
        // owns it then; it must not clear the slot of its successor when it goes.
        m_buttons[id] = nullptr;
        previous->DetachFromTable();
        if (!g_interface) delete previous;
    }
    m_buttons[id] = button.release();
}

void LoadInterfaceButtons(CInterfaceButtonTable& table) {
    // The old buttons go first, so ids that the file does not mention end up with empty slots.
    table.Clear();
    CScriptReader reader;
    reader.Open(kButtonFile, "r");
    ReadInterfaceButtons(reader, table);
    reader.Close();
}

void ReadInterfaceButtons(CScriptReader& reader, CInterfaceButtonTable& table) {
    CTokenStream& stream = reader.GetStream();
    for (;;) {
        const int read = reader.ReadAssignment();
        // ReadAssignment gives 1 for a key with its value, 0 at a "}", -1 at the end of the file
        // and -2 for a key without "=". Only 1 can start a button; -2 simply goes round again.
        if (read == 1) {
            std::unique_ptr<CVQInterfaceBaseBtn> button = MakeButton(reader.GetKey().GetId(), &table);
            if (!button) reader.Fail("Unexpected field");
            // The value of a block's assignment is its opening brace. Read starts behind it and
            // takes the matching "}" itself.
            if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No Left Curly");
            button->Read(&reader);
            if (!IsValidSlot(button->GetId())) continue;  // reported by Read; the button goes
            table.Store(std::move(button));
            continue;
        }
        if (stream.Peek().Is(kTokenEnd)) return;
        if (read == 0) {
            // A "}" with no block open would be met again and again: it is taken and reported.
            ReportParsingErrorAt("InterfaceButton : Unexpected '}'", "}", stream);
            stream.Next();
        }
    }
}

void EnableInterfaceButton(CInterfaceButtonTable& table, int id) {
    // The call is virtual, so a button the player has locked ends up disabled here, not enabled.
    if (CVQInterfaceBaseBtn* button = GetInterfaceButton(table, id)) button->Enable();
}

CVQInterfaceBaseBtn* GetInterfaceButton(const CInterfaceButtonTable& table, int id) {
    return IsValidSlot(id) ? table.m_buttons[id] : nullptr;
}

void SetPauseButtonTexts(CVQInterfaceBaseBtn* button, const char* text) {
    if (!button) return;
    // Both texts are stored as given, unlike the file's `upper` and `lower` values, which are keys
    // looked up in the text tables.
    button->SetUpperText(text);
    button->SetLowerText("Shortcut Pause/Break");
}

// ---------------------------------------------------------------------------------------------
// The base button

CVQInterfaceBaseBtn::CVQInterfaceBaseBtn(CInterfaceButtonTable* table) : m_table(table) {
    m_icon.ReleaseImage();
    // Moves the still empty icon along with the button, as SetPosition places both.
    Hide();
    SetAutoRelease(false);
    // The list holds a plain pointer, which the destructor has to remove again.
    if (g_interface) g_interface->GetButtonSprites().AddTail(this);
}

CVQInterfaceBaseBtn::~CVQInterfaceBaseBtn() {
    // The slot is cleared only if it still holds this button: one deleted before it was stored may
    // share its id with another that is in use. The table must outlive the buttons attached to it,
    // which its destructor ensures by clearing the slots.
    if (m_table && IsValidSlot(m_id) && m_table->m_buttons[m_id] == this) m_table->m_buttons[m_id] = nullptr;
    if (g_displayList) g_displayList->RemoveDrawable(this);
    if (g_interface) g_interface->GetButtonSprites().Remove(this);
}

void CVQInterfaceBaseBtn::SetUpperText(const char* text) {
    m_upperText = BoundedText(text, kMaxButtonText);
}

void CVQInterfaceBaseBtn::SetLowerText(const char* text) {
    m_lowerText = BoundedText(text, kMaxButtonText);
}

const char* CVQInterfaceBaseBtn::BackgroundFolder() const {
    return "gfx\\interface\\button area\\";
}

const char* CVQInterfaceLightedButton::BackgroundFolder() const {
    return "gfx\\interface\\piw\\buildings\\";
}

// Fields may come in any order with one exception: a generic button needs `background` before
// `bitmap`, because the caption is drawn into the picture already loaded. The answer is 0 in all
// cases, so errors show only through the reports.
int CVQInterfaceBaseBtn::Read(CScriptReader* reader) {
    CTokenStream& stream = reader->GetStream();
    for (;;) {
        const int read = reader->ReadAssignment();
        if (read == 0) {
            // ReadAssignment leaves the brace in the stream; if it stayed there, the outer loop
            // would report it as unexpected.
            stream.Next();  // the block's "}"
            break;
        }
        if (read == -1) {
            ReportParsingErrorAt("InterfaceButton : The file ends inside a block", "", stream);
            // The fields read so far are kept, and the caller still stores the button if its id is
            // valid.
            break;
        }
        if (read == -2) continue;  // a key without "=" is dropped with the token after it
        const char* value = reader->GetValue().GetText();
        switch (reader->GetKey().GetId()) {
            case kWordBitmap:
                ReadBitmap(value);
                break;
            case kWordBackground:
                ReadBackground(value);
                break;
            case kWordShortcut:
                m_hotKey = ShortcutKeyCode(value);
                break;
            case kWordUpper:
                SetUpperText(TextOfKey(value));
                break;
            case kWordLower:
                SetLowerText(TextOfKey(value));
                break;
            case kWordUp:
                if (!reader->GetValue().Is(kTokenOpenBrace)) reader->Fail("No Left Curly");
                ReadUpList(*reader);
                break;
            case kWordShadow:
                if (reader->GetValue().Is(kKeywordYes))
                    m_shadow = 1;
                else if (!reader->GetValue().Is(kKeywordNo))
                    reader->Fail("Illegal Argument");
                break;
            case kKeywordId:
                m_id = FindButtonId(value);
                // The block is read to its end all the same, so the stream stays in step; the
                // caller then drops the button because -1 is no slot.
                if (m_id == kNoButtonId)
                    ReportParsingErrorAt("InterfaceButton : Unknown button name", value, stream);
                break;
            default:
                reader->Fail("InterfaceButton : Unexpected Field");
        }
    }
    return 0;
}

// The value means two things: for a generic button it is the text key of the caption, for the
// other kinds the file name of the icon.
void CVQInterfaceBaseBtn::ReadBitmap(const char* value) {
    if (IsGeneric()) {
        // The caption goes into a private copy: other buttons may share the background.
        CFont* font = GetWidgetFont("eurostilecond14.bmp");
        ReloadImage();
        SetFrame(m_currentFrame);
        DrawCaption(g_text.Lookup(value), font, 0);
        return;
    }
    const std::string path = std::string("gfx\\interface\\button area\\") + value;
    m_icon.LoadImage(path.c_str(), false);
    m_icon.SetAnchor(0, 0);
    m_icon.SetPosition(GetPosition().x, GetPosition().y);
}

void CVQInterfaceBaseBtn::ReadBackground(const char* value) {
    const std::string path = std::string(BackgroundFolder()) + value;
    LoadImageFile(path.c_str(), false);
    SetAnchor(0, 0);
    // Replaces the frame count of 1 that a lighted button sets in its constructor, as backgrounds
    // of every kind have four frames.
    SetFrameCount(kBackgroundFrames);
    SetFrame(0);
}

// Reads names up to the list's own "}", which it takes, so Read carries on inside the button's
// block. Commas are optional: "A, B C" gives three names. An unknown name is reported and left
// out, and the rest of the list still counts.
void CVQInterfaceBaseBtn::ReadUpList(CScriptReader& reader) {
    CTokenStream& stream = reader.GetStream();
    for (;;) {
        const CToken& next = stream.Peek();
        if (next.Is(kTokenCloseBrace)) {
            stream.Next();
            return;
        }
        if (next.Is(kTokenEnd)) return;  // reported by the block's reader
        if (next.Is(kTokenComma)) {
            stream.Next();
            continue;
        }
        if (next.Is(kTokenEquals) || next.Is(kTokenOpenBrace) || next.Is(kTokenOpenParen) ||
            next.Is(kTokenCloseParen)) {
            stream.Next();
            reader.Fail("Illegal Argument");
        }
        // Makes the peeked token the current one, from which the name is then taken.
        stream.Next();
        const char* name = stream.GetCurrent().GetText();
        const int id = FindButtonId(name);
        if (id == kNoButtonId)
            ReportParsingErrorAt("InterfaceButton : Unknown button name", name, stream);
        else
            m_upList.AddTail(id);
    }
}

namespace {

// The icon sits centred on the background's frame (the square backgrounds are wider than the
// icons); a pressed frame shifts it by a pixel so the press reads on the icon too.
void DrawButtonIcon(CVQInterfaceBaseBtn& button, int layer) {
    CSprite& icon = button.GetIcon();
    if (!icon.GetImage() || button.IsHidden()) return;
    const CPoint at = button.GetPosition();
    // A 30-pixel icon on a 40-pixel frame starts 5 pixels in, or 6 when pressed. An icon larger
    // than the frame gets 0 and starts at the frame's corner.
    const int dx = std::max(0, button.GetFrameWidth() - icon.GetFrameWidth()) / 2;
    const int dy = std::max(0, button.GetFrameHeight() - icon.GetFrameHeight()) / 2;
    const int press = button.GetCurrentFrame() == CVQBtn::kFramePressed ? 1 : 0;
    // The icon is a sprite of its own, so it must be given the button's target to land on the same
    // surface.
    icon.SetTarget(button.GetTarget());
    icon.SetPosition(at.x + dx + press, at.y + dy + press);
    icon.Draw(layer);
}

}  // namespace

int CVQInterfaceBaseBtn::Draw(int layer) {
    CSprite::Draw(layer);
    DrawButtonIcon(*this, layer);
    // Drawn last so that it covers both background and icon. The one overlay sprite serves the
    // whole table and is therefore moved to each button in turn.
    if (m_disabled && m_shadow && m_table && m_table->m_overlay) {
        const CPoint at = GetPosition();
        m_table->m_overlay->SetPosition(at.x, at.y);
        m_table->m_overlay->Draw(layer);
    }
    return 0;
}

void CVQInterfaceBaseBtn::SetPosition(int x, int y) {
    // Keeps the icon with the button; DrawButtonIcon works out the centred place anew at each
    // draw.
    m_icon.SetPosition(x, y);
    CSprite::SetPosition(x, y);
}

void CVQInterfaceBaseBtn::NotifyHandler() {
    if (m_handler) m_handler->OnButton(m_id);
}

// The handler runs before the button changes its state and must not delete it, since members are
// used afterwards. Without an `up` list the button comes up at once. With one it acts as a radio
// button: the listed buttons are released and this one stays down.
void CVQInterfaceBaseBtn::OnClickedLatched() {
    NotifyHandler();
    if (GetScenarioInformationFlag() && g_player) g_player->m_lastButtonPressed = m_id;
    if (m_upList.IsEmpty()) {
        Release();
        return;
    }
    m_upList.ForEachDo([this](int id) {
        // A button replaced in its slot has no table any more: it releases no others but still
        // goes down itself.
        if (!m_table) return;
        // A button that lists itself comes up too, clearing its sound flag, then goes down.
        if (CVQInterfaceBaseBtn* other = GetInterfaceButton(*m_table, id)) other->Release();
    });
    // Set after the loop, since a button that lists itself has just been released there.
    m_state = 1;
    ShowPressed();
}

// The player's lock wins over any request to enable, but it is consulted only while the scenario
// information flag is set.
void CVQInterfaceBaseBtn::Enable() {
    if (g_player && GetScenarioInformationFlag() && g_player->m_lockedButtons.Contains(m_id)) {
        Disable();
        return;
    }
    CVQBtn::Enable();
}

// ---------------------------------------------------------------------------------------------
// Kinds

CVQInterfaceLightedButton::CVQInterfaceLightedButton(CInterfaceButtonTable* table)
    : CVQInterfaceBaseBtn(table) {
    SetFrameCount(1);
    SetFrame(0);
}

int CVQInterfaceHoldButton::HandleEvent(CVQEvent* event) {
    // The base class goes first, so the state tested below already reflects this event.
    const int answer = CVQBtn::HandleEvent(event);
    if (!event || event->GetType() != _CVQEVT_TIMER_TICK_LOOP_) return answer;
    // Letting go starts the count afresh, so the next press has the full delay again.
    if (m_state != 1) {
        m_repeatCounter = 0;
    } else if (m_disabled) {
        Release();
    } else {
        // Nothing in the first six frames, then one click a frame, two from the 14th ...
        ++m_repeatCounter;
        // The count divided by 7 is the number of clicks in this tick: none for 1 to 6, one for 7
        // to 13, two for 14 to 20, three from 21, with no upper limit. The handler is tested
        // before each click because an earlier one may have removed it. These repeats go straight
        // to the handler and touch neither the player's record nor the `up` list.
        for (int i = m_repeatCounter / 7; i > 0 && m_handler; --i) NotifyHandler();
    }
    return answer;
}

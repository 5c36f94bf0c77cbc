/*
 * Builds the message windows and keeps them in the interface's window list. Constructors make the
 * contents and join the list; destructors drop them and leave it. Text and shields are painted
 * once into the window's own m_picture, whereas buttons are placed again for each draw. For the
 * boxes with stacked lists, the texts have to be filled in before Layout, because Layout measures
 * the rows to size the frame and then paints them. Buttons need two placements, relative to the
 * picture for drawing and relative to the screen for input, so the draw and event methods each set
 * their own.
 */
#include "engine/widgets/NiceMsgBox.h"

#include "core/GameClock.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/ListBox.h"
#include "engine/widgets/NewListBox.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "shell/CheatSwitches.h"
#include "shell/Interface.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"
#include "shell/Settings.h"

#include <algorithm>
#include <vector>

// Raised at the end of both CMessageBox constructors and lowered in the destructor; the other box
// kinds leave it alone.
int g_openMessageBoxes = 0;

namespace {

constexpr int kTextListWidth = 160;
constexpr int kTextListHeight = 320;
constexpr int kWideTextListWidth = 288;
constexpr int kTextListKind = 4;

struct STextListStyle {
    const char* font;
    uint8_t red, green, blue;
};
// One style per list, in list order, so an entry added or moved here changes which list gets it.
// Lists 3 and 5, which SetTexts puts in capitals, have the bold white style.
constexpr STextListStyle kTextListStyles[CNiceMsgBoxBase::kListCount] = {
    {"eurostilecond14.bmp", 208, 232, 248}, {"eurostilecond20bold.bmp", 255, 255, 255},
    {"eurostilecond14.bmp", 208, 232, 248}, {"eurostilecond14bold.bmp", 255, 255, 255},
    {"eurostilecond14.bmp", 208, 232, 248}, {"eurostilecond14bold.bmp", 255, 255, 255},
    {"eurostilecond14.bmp", 208, 232, 248}, {"eurostilecond14.bmp", 208, 232, 248},
};

std::unique_ptr<CNewListBox> MakeTextList(int width, CFont* font, uint32_t colour, int height = kTextListHeight) {
    auto list = std::make_unique<CNewListBox>(width, height, kTextListKind);
    list->SetCentred(true);
    list->SetFont(font);
    list->SetTextColour(colour);
    return list;
}

// A single-player game, or a network game of one player, may be paused by a box.
bool AtMostOnePlayer() {
    return !g_network || g_network->GetPlayerCount() <= 1;
}

// Assumes that each row is one line of the list's font: 3 rows with a cell height of 14 take 3 *
// 14 + 5 = 47 pixels. An empty list, or one without a font, still takes the 5 pixels of spacing.
// Layout uses this both to size the frame and to step down it, so the two stay in agreement.
int ListRowsHeight(const CNewListBox& list) {
    return list.GetCount() * (list.GetFont() ? list.GetFont()->GetCellHeight() : 0) + 5;
}

}  // namespace

void AddToWindowList(CVQObj* window, bool append) {
    // Without an interface the window joins no list, so nothing there will own or delete it.
    if (!g_interface) return;
    if (append)
        g_interface->GetWindowList().AddTail(window);
    else
        g_interface->GetWindowList().AddHead(window);
}

// Takes the window out of the interface's list when it is still in it. Under a walk of the list
// (or while the list deletes its windows) the node is only marked.
void RemoveFromWindowList(CVQObj* window) {
    if (!g_interface) return;
    CVQObjectList& list = g_interface->GetWindowList();
    for (auto* node = list.GetHeadNode(); node; node = node->next) {
        if (node->value != window || node->removed) continue;
        // The node outlives this call while the list is locked. Destructors call this function, so
        // the pointer is cleared to keep a walk still under way from reaching a window that is
        // going away.
        if (list.IsLocked()) node->value = nullptr;
        list.RemoveAt(node);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// CMessageBox

CMessageBox::CMessageBox(const char* text, int) {
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    const int lines = font->CountLines(text, kTextWidth);
    // A line count of 0 selects the small form: a frame as wide as the text plus 64 pixels, with
    // the text drawn straight into it. Otherwise the frame has a fixed width of 364, which is
    // kTextWidth plus the same 64, and grows with the lines: 4 lines at a cell height of 14 give 5
    // * 14 + 80 = 150.
    if (lines == 0) {
        SetFrame(nullptr, 16, font->GetTextWidth(text) + 64, 64);
        font->DrawCentredShadowed(text ? text : "", m_width / 2, 16, m_picture.get(), 0xFFFFFFFFu, nullptr);
    } else {
        SetFrame(nullptr, 16, 364, (lines + 1) * font->GetCellHeight() + 80);
        DrawTextBlock("", text, lines, true);
    }
    AddOKButton(kDefaultTimeout);
    ++g_openMessageBoxes;
}

CMessageBox::CMessageBox(const char* header, const char* text, int units) {
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    const int lines = font->CountLines(text, kTextWidth);
    SetFrame(nullptr, 16, 364, (lines + 1) * font->GetCellHeight() + 80);
    DrawTextBlock(header, text, lines, false);
    AddOKButton(units);
    ++g_openMessageBoxes;
}

// The base destructor runs after this body, so the window is out of the interface's list before
// its CWindow part is destroyed.
CMessageBox::~CMessageBox() {
    m_timer.reset();
    m_okButton.reset();
    --g_openMessageBoxes;
    RemoveFromWindowList(this);
}

// The list box exists only during this call. What remains is its drawing in m_picture, so the
// frame must be set first and later changes to the text would need a new drawing.
void CMessageBox::DrawTextBlock(const char* header, const char* text, int lines, bool registerBox) {
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    CListBox block(lines + 2, header, font, font, registerBox);
    block.Unregister();
    block.SetText(text);
    block.SetTarget(m_picture.get());
    block.SetCentreOnTarget(true);
    block.Draw(0);
}

// Called last by both constructors, because the button draws into m_picture and the window joins
// the list here, on top of the others.
void CMessageBox::AddOKButton(int units) {
    m_okButton = std::make_unique<CVQOKButton>();
    m_okButton->SetTarget(m_picture.get());
    m_timer = std::make_unique<CPlayerInfoTimer>(units, 0);
    AddToWindowList(this, true);
}

int CMessageBox::HandleEvent(CVQEvent* event) {
    if (m_okButton) {
        m_okButton->HandleEvent(event);
        if (m_okButton->WasClicked()) return kEventHandledDelete;
    }
    // The time limit is checked only when an event arrives; the timer does not close the box by
    // itself. The answer asks the caller to delete the window, so nothing here touches the box
    // afterwards.
    if (m_timer && m_timer->HasExpired()) return kEventHandledDelete;
    return CWindow::HandleEvent(event);
}

int CMessageBox::Draw(int layer) {
    if (m_okButton && m_picture) {
        // Centred, with its lower edge 8 pixels above the bottom: in a 364 by 150 box, a button of
        // 60 by 20 goes to x 182 - 30 = 152 and y 150 - 20 - 8 = 122.
        const int bx = m_width / 2 - m_okButton->GetFrameWidth() / 2;
        const int by = m_height - m_okButton->GetFrameHeight() - 8;
        m_okButton->SetTarget(m_picture.get());
        m_okButton->SetClipRect({0, 0, m_width, m_height});
        m_okButton->SetPosition(bx, by);
        m_okButton->Draw(0);
        // Where it takes clicks: the same place on the screen.
        m_okButton->SetPosition(m_x + bx, m_y + by);
    }
    return CWindow::Draw(layer);
}

// ---------------------------------------------------------------------------------------------
// CNiceMsgBoxBase

CNiceMsgBoxBase::CNiceMsgBoxBase(int shieldCountry, bool append) : m_shieldCountry(shieldCountry) {
    // The lists start empty and have no target in this window yet; Layout hands them the picture.
    for (int i = 0; i < kListCount; ++i) {
        const STextListStyle& style = kTextListStyles[i];
        m_lists[static_cast<size_t>(i)] = MakeTextList(kTextListWidth, GetWidgetFont(style.font),
                                                       CVideo::MapColour(style.red, style.green, style.blue));
    }
    AddToWindowList(this, append);
}

CNiceMsgBoxBase::~CNiceMsgBoxBase() {
    m_delayTimer.reset();
    RemoveFromWindowList(this);
    m_shield.reset();
    for (auto& list : m_lists) list.reset();
}

// Gives null for an index outside 0 to 7. The box keeps ownership, and the pointer dies when
// ReplaceTextList replaces that list.
CNewListBox* CNiceMsgBoxBase::GetTextList(int index) const {
    return index >= 0 && index < kListCount ? m_lists[static_cast<size_t>(index)].get() : nullptr;
}

// Copies characters into the current part until a ";" or the end of the text, then wraps that part
// into its list. Empty parts still use up a list, so ";;x" clears the way to list 2. Lists after
// the last part keep their rows: "a;b" touches only lists 0 and 1. List 7 is never filled from
// here.
void CNiceMsgBoxBase::SetTexts(const char* text) {
    if (!text) text = "";
    std::string part;
    int index = 0;
    for (const char* p = text;; ++p) {
        if (*p == ';' || *p == '\0') {
            CNewListBox* list = m_lists[static_cast<size_t>(index)].get();
            if (index == 3 || index == 5) {
                std::vector<char> upper(part.size() + 1);
                ToUpperText(part.c_str(), upper.data(), upper.size());
                part.assign(upper.data());
            }
            // Wrapping uses the list's own font, width and colour, so a list must be replaced
            // before its text is set.
            list->SetWrappedText(part.c_str(), list->GetTextColour());
            part.clear();
            // The end of the text is tested first, so the index moves on only after a ";". The
            // seventh ";" brings it to kTextParts and ends the walk before list 7 is reached.
            if (*p == '\0' || ++index == kTextParts) return;
        } else if (part.size() < kMaxPartText) {
            part += *p;
        }
    }
}

void CNiceMsgBoxBase::Layout() {
    // A picture adds its own height to the fixed 86 pixels and pushes the lists down by as much:
    // one 100 pixels high gives 186 here and a first list at y 117 instead of 17.
    int height = 86;
    std::unique_ptr<CSprite> picture;
    if (!m_picturePath.empty()) {
        picture = std::make_unique<CSprite>(m_picturePath.c_str(), false);
        picture->SetAnchor(0, 0);
        picture->SetPosition(160 - picture->GetFrameWidth() / 2, 16);
        height = picture->GetFrameHeight() + 86;
    }
    for (int i = 1; i < kListCount; ++i) height += ListRowsHeight(*m_lists[static_cast<size_t>(i)]);
    SetFrame(nullptr, 16, kWidth, std::min(height, kMaxHeight));
    // The lists hold a plain pointer to the image, so it is handed to them on every layout, once
    // the frame has been set.
    for (auto& list : m_lists) list->SetTargetImage(m_picture.get());
    int y = 17;
    if (picture) {
        picture->SetTarget(m_picture.get());
        picture->SetClipRect({0, 0, m_width, m_height});
        picture->Draw(0);
        y = picture->GetFrameHeight() + 17;
        picture.reset();
    }
    SetPicture(m_shieldCountry);
    for (auto& list : m_lists) {
        // Centres each list by its own width: the normal 160 pixels start at x 80, the wide 288 at
        // x 16.
        list->SetPosition((kWidth - list->GetWidth()) / 2, y);
        list->Draw(0);
        y += ListRowsHeight(*list);
    }
    // Without settings, or with a delay of 0, no timer is made here.
    const int delay = g_settings ? g_settings->GetMessageBoxDelay() : 0;
    if (delay > 0) m_delayTimer = std::make_unique<CPlayerInfoTimer>(delay, 0);
}

void CNiceMsgBoxBase::SetPicture(int country) {
    // Loads the shield afresh and draws it twice, near the left and the right edge. Before the
    // window has a picture only the sprite is prepared; Layout calls this again once the frame
    // exists.
    m_shield = std::make_unique<CSprite>(CVQCountry::GetShieldBitmapName(country).c_str(), false);
    m_shield->SetFrameCount(4);
    m_shield->SetFrame(0);
    if (CImage* image = m_shield->GetImage()) image->SetPalette(GetPalette("shield palette.bmp"));
    if (!m_picture) return;
    m_shield->SetTarget(m_picture.get());
    m_shield->SetClipRect({0, 0, m_width, m_height});
    m_shield->MoveAndDraw(12, 14);
    m_shield->MoveAndDraw(254, 14);
}

bool CNiceMsgBoxBase::IsReady() const {
    return !m_delayTimer || m_delayTimer->HasExpired();
}

// The old list goes with all its rows and the new one is empty, so call this before filling the
// list and before Layout. An index out of range changes nothing.
void CNiceMsgBoxBase::ReplaceTextList(int index, CFont* font, uint32_t colour, int height) {
    if (index < 0 || index >= kListCount) return;
    m_lists[static_cast<size_t>(index)] = MakeTextList(kWideTextListWidth, font, colour, height);
}

// Changes rows that already exist, so it belongs after the text is set and before Layout paints
// it. Rows that are not text rows are passed over.
void CNiceMsgBoxBase::UppercaseList4() {
    CNewListBox& list = *m_lists[4];
    for (auto* node = list.GetHeadNode(); node; node = node->next) {
        auto* row = dynamic_cast<CNewListBoxString*>(node->value);
        if (!row) continue;
        const std::string& text = row->GetFullText();
        // The capitals go to a separate buffer because text refers to the row's own string, which
        // SetText replaces.
        std::vector<char> upper(text.size() + 1);
        ToUpperText(text.c_str(), upper.data(), upper.size());
        row->SetText(upper.data());
    }
}

// ---------------------------------------------------------------------------------------------
// CNiceMsgBoxBasePause

CNiceMsgBoxBasePause::CNiceMsgBoxBasePause(int messageKind, int shieldCountry)
    : CNiceMsgBoxBase(shieldCountry, false), m_messageKind(messageKind) {
    const bool handsOff = g_cheatHandsOff != 0;
    // Every condition must hold, and m_paused records that this box made the request, so that the
    // destructor gives back only a pause that was taken here.
    if (g_game && g_game->HasStarted() && AtMostOnePlayer() && MessageKindPauses(messageKind) && !handsOff &&
        g_player) {
        g_player->SetLocalPause(true);
        m_paused = 1;
    }
}

CNiceMsgBoxBasePause::~CNiceMsgBoxBasePause() {
    // Nested boxes: only the last one to close lets time run again.
    if (m_paused && g_game && AtMostOnePlayer() && g_player) g_player->SetLocalPause(false);
}

// ---------------------------------------------------------------------------------------------
// CInterfaceWindow

CInterfaceWindow::CInterfaceWindow(int shieldCountry, bool append)
    : CNiceMsgBoxBase(shieldCountry, append), m_buttons(std::make_unique<CSpriteList>()) {}

CInterfaceWindow::~CInterfaceWindow() {
    m_buttons.reset();
}

void CInterfaceWindow::AddButton(CVQBtn* button) {
    if (button) m_buttons->AddTail(button);
}

// Offers the event to the buttons in list order until one is clicked or handles it; the window
// itself gets only what is left over. A click returns OnButton's answer at once, without going
// back to the list.
int CInterfaceWindow::HandleEvent(CVQEvent* event) {
    for (auto* node = m_buttons->GetHeadNode(); node; node = node->next) {
        auto* button = dynamic_cast<CVQBtn*>(node->value);
        if (node->removed || !button) continue;
        button->SetOrigin(m_x, m_y);
        // The state is worked out anew for every event, so a derived window only has to answer
        // IsButtonDisabled and never has to switch a button back on.
        button->Enable();
        if (IsButtonDisabled(button->GetId())) button->Disable();
        const int answer = button->HandleEvent(event);
        if (button->WasClicked()) return OnButton(button->GetId());
        if (answer != kEventNotHandled) return answer;
    }
    return CWindow::HandleEvent(event);
}

int CInterfaceWindow::Draw(int layer) {
    for (auto* node = m_buttons->GetHeadNode(); node; node = node->next) {
        auto* button = dynamic_cast<CVQBtn*>(node->value);
        if (node->removed || !button) continue;
        // Drawing is relative to the window's picture, so the screen origin left by HandleEvent
        // has to be cleared. The buttons are drawn before CWindow::Draw so that they are already
        // in the picture.
        button->SetOrigin(0, 0);
        button->SetTarget(m_picture.get());
        button->SetClipRect({0, 0, m_width, m_height});
    }
    m_buttons->Draw(layer);
    return CWindow::Draw(layer);
}

const char* CInterfaceWindow::GetRollOverTextAt(int x, int y) {
    for (auto* node = m_buttons->GetHeadNode(); node; node = node->next) {
        auto* button = dynamic_cast<CVQBtn*>(node->value);
        if (node->removed || !button) continue;
        // Buttons take input in screen places, as HandleEvent puts them.
        button->SetOrigin(m_x, m_y);
        if (button->HitTestPixel(x, y)) {
            // A button without a text gives an empty string, never null, and hides the texts of
            // later buttons at the same point.
            const char* text = GetButtonRollOverText(button->GetId());
            return text ? text : "";
        }
    }
    return "";
}

// The defaults below make a plain window: clicks answer 0, no button is disabled and none has a
// roll-over text. Derived windows override what they need.
int CInterfaceWindow::OnButton(int) {
    return 0;
}

bool CInterfaceWindow::IsButtonDisabled(int) {
    return false;
}

const char* CInterfaceWindow::GetButtonRollOverText(int) {
    return nullptr;
}

int CInterfaceWindow::GetButtonsHeight() {
    int height = 0;
    for (auto* node = m_buttons->GetHeadNode(); node; node = node->next) {
        auto* button = dynamic_cast<CVQBtn*>(node->value);
        // Buttons without an image add nothing, not even the gap. Three images of 20 pixels give 3
        // * 24 = 72, and 192 with the margin.
        if (!node->removed && button && button->GetImage()) height += button->GetImage()->GetHeight() + 4;
    }
    return height;
}

int CInterfaceWindow::GetButtonsHeightWithMargin() {
    return GetButtonsHeight() + 120;
}

// ---------------------------------------------------------------------------------------------

bool FormatCountryList(std::string& buffer, const CList<int>& countries, int leftOutA, int leftOutB) {
    auto named = [&](const CList<int>::Node* node) {
        return !node->removed && GetCountry(node->value) && node->value != leftOutA &&
               node->value != leftOutB;
    };
    // Only the names that will be written count, so that the last one is never followed by a
    // comma or "and" for a country that does not exist.
    int remaining = 0;
    for (auto* node = countries.GetHeadNode(); node; node = node->next)
        if (named(node)) ++remaining;
    for (auto* node = countries.GetHeadNode(); node; node = node->next) {
        if (!named(node)) continue;
        const CVQCountry* country = GetCountry(node->value);
        buffer += country->GetName();
        --remaining;
        // With three names, 2 remain after the first, which gives a comma; 1 remains after the
        // second, which gives the "INVAND" text; none remain after the third, so nothing follows
        // it.
        if (remaining > 1)
            buffer += ", ";
        else if (remaining > 0)
            buffer += g_text.Lookup("INVAND");
    }
    return countries.Contains(leftOutA) || countries.Contains(leftOutB);
}

/*
 * Builds, draws and runs a settings page on which the user gives each listed message kind one of
 * five display modes. Open saves the flags and makes the controls and rows, Place lays them out
 * anew before each event and each drawing, and HandleEvent offers an event to the controls in a
 * fixed order until one of them ends it. Changes go straight into g_messageKinds, so OK has only
 * to store them, while CANCEL puts back what Open saved. The selected row, the selected kind and
 * the pressed radio button are kept in step by HandleEvent.
 */
#include "shell/MessageHandler.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/RadioButton.h"
#include "engine/widgets/Window.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/MessageHistory.h"
#include "shell/MessageKinds.h"
#include "shell/Settings.h"

CMessageHandler g_messageHandler;

namespace {

// Indexed by mode, which starts at 1, so entry 0 is a filler. Entry 1 is empty because a kind that
// is off shows no icon.
constexpr const char* kModeIcons[CMessageHandler::kModes + 1] = {
    "",
    "",
    "gfx\\settings\\msg_setting_log.bmp",
    "gfx\\settings\\msg_setting_notification.bmp",
    "gfx\\settings\\msg_setting_box.bmp",
    "gfx\\settings\\msg_setting_pause.bmp",
};
// Text keys of the radio buttons' labels, indexed by mode like kModeIcons.
constexpr const char* kModeLabels[CMessageHandler::kModes + 1] = {
    "", "DO_NOT_DISPLAY", "DISPLAY_IN_LOG", "DISPLAY_TAB", "DISPLAY_IN_BOX", "DISPLAY_PAUSE",
};
// The buttons' keys and hot keys, in the order of CMessageHandler::EButton.
struct SPageButton {
    const char* key;
    int hotKey;
};
constexpr SPageButton kPageButtons[] = {{"OK", 13}, {"CANCEL", 14}, {"DEFAULT", 100}, {"ALLPAUSE", 112}};
// Each button is centred on its fifth of the dialog's width: CANCEL, DEFAULT, ALLPAUSE, OK.
constexpr int kButtonFifths[] = {4, 1, 2, 3};
constexpr int kHeadingWidth = 250;
// Mode m stands kRadioTop + kRadioStep * (m - 1) below the window's top, so mode 3 is at 330 + 34
// = 364. Place uses this for the buttons and Draw for the labels, which keeps the two level.
constexpr int kRadioTop = 330;
constexpr int kRadioStep = 17;

uint32_t RowColour() {
    return CVideo::MapColour(208, 232, 248);
}

CFont* PageFont(const char* file) {
    return GetWidgetFont(file);
}

// Gives the pause mode the signature ChangeAll expects. It touches the current flags alone, so
// CANCEL can still undo it.
void AllPause(MessageKindInfo& info) {
    SetMessageKindCurrentMode(info, kModePause);
}

}  // namespace

// A mode outside 1 to 5 gives an empty string rather than null, and SetIcon takes that as no icon.
const char* MessageModeIcon(int mode) {
    return mode >= 1 && mode <= CMessageHandler::kModes ? kModeIcons[mode] : "";
}

// ---------------------------------------------------------------------------------------------
// CMessageHandEntry

CMessageHandEntry::CMessageHandEntry(int kind, const char* text, CFont* font) : m_kind(kind), m_font(font) {
    // Without a font there are no lines, so the row has height 0 and cannot be hit.
    if (font) m_lines = WrapMessageText(text, *font, kWrapWidth);
    m_colour = RowColour();
}

// Defined here because the header only declares CSprite, and the unique_ptr needs the full type to
// delete the icon.
CMessageHandEntry::~CMessageHandEntry() = default;

// Each line takes the cell height plus one pixel, the same step as in Draw: three lines with a
// cell height of 14 make 3 * 15 = 45.
int CMessageHandEntry::GetHeight() const {
    return static_cast<int>(m_lines.size()) * ((m_font ? m_font->GetCellHeight() : 0) + 1);
}

void CMessageHandEntry::SetIcon(const char* path) {
    // The old icon goes first, so a null or empty path leaves the row without one.
    m_icon.reset();
    if (!path || !*path) return;
    m_icon = std::make_unique<CSprite>(path, false);
    m_icon->SetAnchor(0, 0);
}

// The hit area is 222 + 20 = 242 pixels wide and leaves out its right and bottom edges, so a
// release on the border of two adjoining rows marks only one of them. The mark stays until
// SetClicked(false).
int CMessageHandEntry::HandleEvent(CVQEvent* event) {
    const CPoint at = EventPosition(event);
    if (event->GetType() == _CVQEVT_MOUSELBUP_ && m_y <= at.y && at.y < m_y + GetHeight() && m_x <= at.x &&
        at.x < m_x + GetWidth() + kTextInset)
        m_clicked = 1;
    return CNewListBoxEntry::HandleEvent(event);
}

int CMessageHandEntry::Draw(int) {
    if (!m_font || !m_target) return 0;
    // The clicked mark outranks the list's choice: a row that is both is white, and yellow is left
    // for a chosen row without the mark.
    const uint32_t colour = m_clicked    ? CVideo::MapColour(255, 255, 255)
                            : IsChosen() ? CVideo::MapColour(255, 255, 0)
                                         : m_colour;
    int y = m_y;
    for (const std::string& line : m_lines) {
        m_font->DrawLeft(line.c_str(), m_x + kTextInset, y, m_target, colour, &m_clip);
        y += m_font->GetCellHeight() + 1;
    }
    // The icon stays away while the first line is outside the clip.
    const bool firstLineShown = m_y >= m_clip.top && m_y < m_clip.bottom;
    if (m_icon && firstLineShown) {
        m_icon->SetTarget(m_target);
        m_icon->SetClipRect(m_clip);
        m_icon->MoveAndDraw(m_x, m_y + 1);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// CMessageHandler

CMessageHandler::CMessageHandler() = default;

// Covers a page that is still open when the object ends; after an earlier Close there are only
// empty pointers to reset.
CMessageHandler::~CMessageHandler() {
    Close();
}

int CMessageHandler::Open(CWindow* parent) {
    m_parent = parent;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const char* text = g_text.Lookup(kPageButtons[i].key);
        m_buttons[i] = std::make_unique<CVQGenericButton>(text, 0, 0, 0);
        m_buttons[i]->Build(text, PageFont("eurostilecond14bold.bmp"), 0);
        m_buttons[i]->SetHotKey(kPageButtons[i].hotKey);
    }
    m_radio = std::make_unique<CNewRadioButton>();
    // The button ids are the modes themselves, so GetSelectedId can be used as a mode without any
    // conversion.
    for (int mode = 1; mode <= kModes; ++mode) m_radio->AddButton("gfx\\settings\\btn_radio.bmp", mode);
    m_listBox = std::make_unique<CNewListBox>(kListSize, kListSize, 0);
    m_listBox->SetFont(PageFont("eurostilecond14.bmp"));
    // Must come before the user can change anything, because these saved flags are what CANCEL
    // restores.
    SaveMessageKindFlags();
    m_background = std::make_unique<CSprite>("gfx\\settings\\bg_settings_listbox.bmp", false);
    m_background->SetAnchor(0, 0);
    // The end record matches neither branch, so the loop needs no stop of its own.
    for (const SMessagePageEntry& entry : g_messagePageList) {
        if (entry.type == kPageHeading) {
            m_listBox->AddTail(new CNewListBoxString(PageFont("eurostilecond14bold.bmp"),
                                                     g_text.Lookup(entry.heading), kHeadingWidth,
                                                     CVideo::MapColour(255, 255, 255), false, false));
        } else if (entry.type == kPageKindRow) {
            // The result can be used unchecked because the page list holds only kinds from 1 to
            // 203.
            const MessageKindInfo& info = *FindMessageKind(entry.kind);
            // The row's text key is the stem with a suffix: kind 3 has the stem BFIN and looks up
            // BFIN_SETUP.
            const std::string key = FormatText("%s_SETUP", info.stem);
            auto* row = new CMessageHandEntry(entry.kind, g_text.Lookup(key.c_str()),
                                              PageFont("eurostilecond14.bmp"));
            row->SetIcon(MessageModeIcon(MessageKindMode(info)));
            m_listBox->AddTail(row);
        }
    }
    m_built = 1;
    // -1 stands for no kind: FindMessageKind answers null for it, and Draw leaves out the radio
    // buttons and their labels.
    m_selectedKind = -1;
    m_selectedRow = nullptr;
    // Place uses the background, list box, radio group and buttons without checking them, so it
    // has to follow their creation.
    Place();
    return 2;
}

void CMessageHandler::Close() {
    // This points at a row in the list box, so it is cleared before the list box goes.
    m_selectedRow = nullptr;
    m_listBox.reset();
    m_radio.reset();
    for (auto& button : m_buttons) button.reset();
    m_background.reset();
    m_built = 0;
}

// Reads the parent's position and size afresh, so the page follows its window. In a window 500
// wide the centre of OK is 4 * 500 / 5 = 400 from the left, and half the button's frame width is
// then taken off to get its left edge.
void CMessageHandler::Place() {
    if (!m_parent) return;
    const int x = m_parent->GetX();
    const int y = m_parent->GetY();
    const int w = m_parent->GetWidth();
    const int h = m_parent->GetHeight();
    m_background->SetPosition(x + 30, y + 50);
    m_listBox->SetPosition(x + 48, y + 60);
    m_listBox->PlaceScrollBar(x + 48 + kListSize + 8);
    m_listBox->SetTargetImage(g_backBuffer);
    // The group draws on the screen itself, so its places are screen places.
    for (auto* node = m_radio->GetButtons()->GetHeadNode(); node; node = node->next)
        if (auto* button = dynamic_cast<CVQMenuBtn*>(node->value))
            button->SetRelativePlace(x + 30, y + kRadioTop + kRadioStep * (button->GetId() - 1));
    m_radio->SetOrigin(0, 0);
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->SetPosition(x + kButtonFifths[i] * w / 5 - m_buttons[i]->GetFrameWidth() / 2,
                                  y + h - 30);
}

void CMessageHandler::SelectModeButton() {
    const MessageKindInfo* info = FindMessageKind(m_selectedKind);
    if (!info || !m_radio) return;
    m_radio->Select(MessageKindMode(*info));
    m_radio->ReleaseOthers();
}

void CMessageHandler::RefreshIcons() {
    if (!m_listBox) return;
    for (auto* node = m_listBox->GetHeadNode(); node; node = node->next) {
        // Removed nodes are passed over without reading their value, and heading rows drop out
        // because the cast gives null.
        auto* row = dynamic_cast<CMessageHandEntry*>(node->removed ? nullptr : node->value);
        if (row) row->SetIcon(MessageModeIcon(MessageKindMode(*FindMessageKind(row->GetKind()))));
    }
}

// Only the buttons with the ids of the off and log modes are touched. With no kind selected they
// are enabled, so a lock left by a proposal kind does not last.
void CMessageHandler::LockModesForProposals() {
    const MessageKindInfo* info = FindMessageKind(m_selectedKind);
    const bool proposal = info && info->boxClass == kMessageBoxProposal;
    for (auto* node = m_radio->GetButtons()->GetHeadNode(); node; node = node->next) {
        auto* button = dynamic_cast<CVQBtn*>(node->value);
        if (!button || button->GetId() > kModeLog) continue;
        if (proposal)
            button->Disable();
        else
            button->Enable();
    }
}

// The button sees the event first, and nothing changes unless that event clicked it. The selected
// kind is handled ahead of the rest so that the radio group, its lock and the row's icon agree
// with the new flags.
int CMessageHandler::ChangeAll(CVQGenericButton& button, CVQEvent* event, void (*change)(MessageKindInfo&)) {
    const int answer = button.HandleEvent(event);
    if (!button.WasClicked()) return answer;
    if (MessageKindInfo* info = FindMessageKind(m_selectedKind)) {
        change(*info);
        // Comes before the icon is set, because the next line reads the new mode back from the
        // radio group.
        SelectModeButton();
        if (m_selectedRow) m_selectedRow->SetIcon(MessageModeIcon(m_radio->GetSelectedId()));
        LockModesForProposals();
    }
    // This changes the selected kind a second time, which is harmless: both functions passed in
    // give the same flags when repeated.
    for (MessageKindInfo& info : g_messageKinds) change(info);
    RefreshIcons();
    return answer;
}

// The numbered steps depend on their order. A row that the list box chooses in step 6 is taken up
// in step 2 of the next event, and its kind becomes the selected one in step 5. An event that the
// list box answers does not reach OK or CANCEL.
int CMessageHandler::HandleEvent(CVQEvent* event) {
    if (!m_built) return kEventNotHandled;
    Place();
    // 2. Follow the list box's current row.
    auto* current = dynamic_cast<CMessageHandEntry*>(m_listBox->GetChosen());
    // The row left behind loses its clicked mark, so it goes back to its normal colour.
    if (current && m_selectedRow && current != m_selectedRow) {
        m_selectedRow->SetClicked(false);
        m_selectedRow = current;
    } else if (current && !m_selectedRow) {
        m_selectedRow = current;
    } else if (!current && m_selectedRow) {
        // The list has lost its choice, so the remembered row is chosen again and the page keeps a
        // selection once it has one.
        m_listBox->SetChosen(m_selectedRow);
    }
    // 3, 4. DEFAULT and ALLPAUSE change the selected kind and every kind at once.
    if (const int answer = ChangeAll(*m_buttons[kDefault], event, &ApplyMessageKindDefaults);
        m_buttons[kDefault]->WasClicked())
        return answer;
    // The click decides, not the answer: without a click the event goes on to the next control.
    if (const int answer = ChangeAll(*m_buttons[kAllPause], event, &AllPause);
        m_buttons[kAllPause]->WasClicked())
        return answer;
    // 5. The radio group: a new mode for the selected kind, or the row's kind becomes selected.
    const int before = m_radio->GetSelectedId();
    // The mode is read just before and again after this call, so only a change made by this event
    // counts, not one made earlier by SelectModeButton.
    m_radio->HandleEvent(event);
    if (m_selectedRow) {
        const int mode = m_radio->GetSelectedId();
        if (mode != before) {
            m_selectedRow->SetIcon(MessageModeIcon(mode));
            LockModesForProposals();
            if (MessageKindInfo* info = FindMessageKind(m_selectedKind))
                SetMessageKindCurrentMode(*info, mode);
            return kEventConsumed;
        }
        // Reached only if the mode did not change. The radio group is set to the new kind's mode
        // here, after the comparison, so this is not mistaken for a choice by the user.
        if (m_selectedRow->GetKind() != m_selectedKind) {
            m_selectedKind = m_selectedRow->GetKind();
            SelectModeButton();
            LockModesForProposals();
        }
    }
    // 6. The list box.
    if (const int answer = m_listBox->HandleEvent(event)) return answer;
    // 7. OK keeps the current flags and stores them in the settings record.
    m_buttons[kOk]->HandleEvent(event);
    if (m_buttons[kOk]->WasClicked()) {
        if (m_selectedKind >= 0) {
            SelectModeButton();
            if (g_settings) StoreMessageSettings(*g_settings);
        }
        return kEventHandledDelete;
    }
    // 8. CANCEL brings back what the page found.
    const int answer = m_buttons[kCancel]->HandleEvent(event);
    if (m_buttons[kCancel]->WasClicked()) {
        // Undoes radio button, DEFAULT and ALLPAUSE changes alike, since all of them leave the
        // saved flags alone.
        RestoreMessageKindFlags();
        return kEventHandledDelete;
    }
    return answer;
}

int CMessageHandler::Draw(int) {
    if (!m_built || !g_backBuffer) return 0;
    Place();
    m_background->SetTarget(g_backBuffer);
    m_background->Draw(0);
    m_listBox->Draw(0);
    CFont* header = PageFont("eurostilecond24bold.bmp");
    header->DrawCentred(g_text.Lookup("MESSAGE_HEADER"), m_parent->GetX() + m_parent->GetWidth() / 2,
                        m_parent->GetY() + 24, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
    // Without a selected kind there is no mode to show, so the radio buttons and labels stay away
    // until a row is picked.
    if (m_selectedKind >= 0) {
        m_radio->SetTarget(g_backBuffer);
        m_radio->Draw(0);
        CFont* font = PageFont("eurostilecond14.bmp");
        for (int mode = 1; mode <= kModes; ++mode)
            font->DrawLeft(g_text.Lookup(kModeLabels[mode]), m_parent->GetX() + 48,
                           m_parent->GetY() + kRadioTop + kRadioStep * (mode - 1), g_backBuffer, RowColour(),
                           nullptr);
    }
    for (auto& button : m_buttons) {
        button->SetTarget(g_backBuffer);
        button->Draw(0);
    }
    return 0;
}

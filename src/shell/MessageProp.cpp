/*
 * Lets the player change how one message kind is shown, with the choice written to the kind's
 * shared row at once rather than at OK. The constructor copies the row's current flags to its
 * saved ones; a radio button or DEFAULT then changes the current ones, OK leaves them and CANCEL
 * copies the saved ones back. An event passes the radio group, DEFAULT, OK, CANCEL and the base
 * window in that order until one takes it. Positions are worked out afresh from the window's place
 * before each event and each drawing.
 */
#include "shell/MessageProp.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "engine/widgets/NiceMsgBox.h"
#include "engine/widgets/RadioButton.h"
#include "events/VQEvent.h"
#include "shell/MessageKinds.h"

#include <string>

namespace {

constexpr const char* kRadioPicture = "gfx\\settings\\btn_radio.bmp";
constexpr int kRadioX = 16;
constexpr int kRadioTop = 56;
constexpr int kRadioStep = 17;
constexpr int kLabelX = 32;
// Indexed by mode - 1, like kLabelKeys. The values do not follow kRadioStep: the first three
// labels stand 3 below the top of their button (59 against 56), the last two level with it (107
// and 124).
constexpr int kLabelY[] = {59, 76, 93, 107, 124};
constexpr const char* kLabelKeys[] = {"DO_NOT_DISPLAY", "DISPLAY_IN_LOG", "DISPLAY_TAB", "DISPLAY_IN_BOX", "DISPLAY_PAUSE"};
constexpr int kHeaderX = 140;
constexpr int kHeaderY = 12;
constexpr int kTextX = 8;
constexpr int kTextWidth = 284;
constexpr int kTextHeight = 56;
constexpr int kButtonTop = 144;
// DEFAULT, CANCEL, OK: key, command id, centre.
struct SPropButton {
    const char* key;
    int id;
    int centre;
};
// The order must match EButton, because the constructor builds m_buttons[i] from row i and
// HandleEvent picks the buttons by EButton.
constexpr SPropButton kPropButtons[] = {{"DEFAULT", 0, 66}, {"CANCEL", 14, 150}, {"OK", 13, 222}};

bool IsProposal(const MessageKindInfo* info) { return info && info->boxClass == kMessageBoxProposal; }

}  // namespace

// The order of the tests decides when several flags are set: pause and box together give 5. Mode 1
// can leave the box flag set, so display has to be tested before box, or a kind switched off would
// show as mode 4.
int MessagePropMode(const MessageKindInfo& info) {
    if (info.pause) return kModePause;
    if (!info.display) return kModeOff;
    if (info.notification) return kModeTab;
    if (info.box) return kModeBox;
    return kModeLog;
}

CMessageProp::CMessageProp(int kind, CPoint at)
    : CWindow(&at, kFrameSet, kWidth, kHeight), m_kind(kind), m_info(FindMessageKind(kind)) {
    // The row holds a single saved copy, so whatever else writes it while the window is open
    // changes what CANCEL brings back.
    if (m_info) {
        m_info->savedDisplay = m_info->display;
        m_info->savedBox = m_info->box;
        m_info->savedPause = m_info->pause;
        m_info->savedNotification = m_info->notification;
    }
    m_radio = std::make_unique<CNewRadioButton>();
    // A button's id is its mode number; Place and the mode changes in HandleEvent depend on that.
    // A proposal gets the ids 3, 4 and 5 only.
    for (int mode = kModeOff; mode <= kModePause; ++mode)
        if (!(IsProposal(m_info) && mode <= kModeLog)) m_radio->AddButton(kRadioPicture, mode);
    if (m_info) m_radio->Select(MessagePropMode(*m_info));
    m_radio->ReleaseOthers();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const char* text = g_text.Lookup(kPropButtons[i].key);
        m_buttons[i] = std::make_unique<CVQGenericButton>(text, kPropButtons[i].id, 0, 0);
        m_buttons[i]->Build(text, GetWidgetFont("eurostilecond14.bmp"), kButtonWidth);
    }
    m_text = std::make_unique<CNewListBox>(kTextWidth, kTextHeight, 0);
    m_text->SetFont(GetWidgetFont("eurostilecond14.bmp"));
    const std::string key = FormatText("%s_SETUP", m_info ? m_info->stem : "");
    m_text->SetWrappedText(g_text.Lookup(key.c_str()), CVideo::MapColour(255, 255, 255));
    Place();
    AddToWindowList(this, true);
}

CMessageProp::~CMessageProp() = default;

void CMessageProp::Place() {
    // The row follows from the id, not from the position in the list, so a proposal's first button
    // (id 3) stands at 56 + 17 * 2 = 90, next to its label at 93.
    for (auto* node = m_radio->GetButtons()->GetHeadNode(); node; node = node->next)
        if (auto* button = dynamic_cast<CVQMenuBtn*>(node->value))
            button->SetRelativePlace(m_x + kRadioX, m_y + kRadioTop + kRadioStep * (button->GetId() - 1));
    m_radio->SetOrigin(0, 0);
    // The table gives centres, so half the width is taken off: a CANCEL button 64 wide starts at
    // 150 - 32 = 118.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->SetPosition(m_x + kPropButtons[i].centre - m_buttons[i]->GetFrameWidth() / 2, m_y + kButtonTop);
    const int rows = m_text->GetCount();
    m_text->SetPosition(m_x + kTextX, m_y + (rows <= 1 ? 34 : 27));
}

int CMessageProp::HandleEvent(CVQEvent* event) {
    Place();
    // 1. The radio group: the kind takes the chosen mode at once.
    const int before = m_radio->GetSelectedId();
    const int radio = m_radio->HandleEvent(event);
    // The change is read from the selected id rather than from the group's answer, so a click on
    // the button already chosen writes nothing to the row.
    if (m_radio->GetSelectedId() != before) {
        if (m_info) SetMessageKindCurrentMode(*m_info, m_radio->GetSelectedId());
        return kEventConsumed;
    }
    if (radio != kEventNotHandled) return kEventConsumed;
    // 2. DEFAULT: the built-in flags.
    CVQGenericButton& defaults = *m_buttons[kDefault];
    const int answer = defaults.HandleEvent(event);
    if (defaults.WasClicked()) {
        // Only the current flags are replaced, so CANCEL can still undo DEFAULT. The radio group
        // is selected again to show the mode of the new flags.
        if (m_info) {
            ApplyMessageKindDefaults(*m_info);
            m_radio->Select(MessagePropMode(*m_info));
            m_radio->ReleaseOthers();
        }
        return answer;
    }
    if (answer != kEventNotHandled) return answer;
    // 3. OK keeps the flags.
    CVQGenericButton& ok = *m_buttons[kOk];
    // Nothing is copied here, since the current flags already hold the choice; the answer asks the
    // caller to delete the window.
    if (const int okAnswer = ok.HandleEvent(event); ok.WasClicked()) return kEventHandledDelete;
    else if (okAnswer != kEventNotHandled) return okAnswer;
    // 4. CANCEL brings back the flags the window found.
    CVQGenericButton& cancel = *m_buttons[kCancel];
    if (const int cancelAnswer = cancel.HandleEvent(event); cancel.WasClicked()) {
        if (m_info) {
            m_info->display = m_info->savedDisplay;
            m_info->box = m_info->savedBox;
            m_info->pause = m_info->savedPause;
            m_info->notification = m_info->savedNotification;
        }
        return kEventHandledDelete;
    } else if (cancelAnswer != kEventNotHandled) {
        return cancelAnswer;
    }
    return CWindow::HandleEvent(event);
}

int CMessageProp::Draw(int layer) {
    Place();
    CWindow::Draw(layer);
    if (!g_backBuffer) return 0;
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    m_radio->SetTarget(g_backBuffer);
    m_radio->Draw(0);
    for (auto& button : m_buttons) button->Draw(0);
    GetWidgetFont("eurostilecond14bold.bmp")
        ->DrawCentred(g_text.Lookup("MESSAGE_HEADER_PROPERTIES"), m_x + kHeaderX, m_y + kHeaderY, g_backBuffer, white,
                      nullptr);
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    for (int mode = kModeOff; mode <= kModePause; ++mode) {
        if (IsProposal(m_info) && mode <= kModeLog) continue;
        font->DrawLeft(g_text.Lookup(kLabelKeys[mode - 1]), m_x + kLabelX, m_y + kLabelY[mode - 1], g_backBuffer, white,
                       nullptr);
    }
    m_text->SetTargetImage(g_backBuffer);
    m_text->Draw(0);
    return 0;
}

/*
 * Draws a question box of variable height into its own picture and turns the answer into a command
 * for the player who owns it. The constructor runs Layout first, because the wrapped question's
 * height decides how tall the box is, where it lands on the screen and how low its buttons sit.
 * Both buttons end in OnButton, which asks for the box to be deleted; the destructor then clears
 * the player's pointer to it.
 */
#include "screens/ConfirmDialog.h"

#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/Player.h"

#include <utility>

namespace {
constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;
constexpr int kBoxWidth = 320;
constexpr int kExtraHeight = 120;  // heading above the question, warnings and buttons below
// 288 leaves 16 pixels free on each side of the 320 pixel box.
constexpr int kQuestionWidth = 288;
constexpr int kQuestionX = 16;
constexpr int kQuestionY = 50;
constexpr int kHeadingY = 18;
constexpr int kFirstWarningBelow = 70;
constexpr int kSecondWarningBelow = 84;
constexpr int kButtonsBelow = 90;
constexpr int kTextListKind = 4;
constexpr int kQuestionListHeight = 640;
}  // namespace

void CConfirmDialog::Layout() {
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    CNewListBox question(kQuestionWidth, kQuestionListHeight, kTextListKind);
    CFont* questionFont = GetWidgetFont("eurostilecond14.bmp");
    question.SetFont(questionFont);
    question.SetTextColour(white);
    question.SetWrappedText(m_text.c_str(), white);
    // Three rows of a 14 pixel cell give 42, so the frame is asked for 162 pixels.
    m_questionHeight = question.GetCount() * questionFont->GetCellHeight();
    const int h = m_questionHeight;
    // The frame's tiles round the height down to 16 pixels.
    SetFrame(nullptr, 16, kBoxWidth, h + kExtraHeight);
    // The temporary list box paints into the picture, so this has to follow SetFrame, which is
    // given the box's new size.
    question.SetTargetImage(m_picture.get());
    question.SetPosition(kQuestionX, kQuestionY);
    question.Draw(0);
    CImage* picture = m_picture.get();
    GetWidgetFont("eurostilecond24bold.bmp")
        ->DrawCentredShadowed(g_text.Lookup("DWMLORD"), kBoxWidth / 2, kHeadingY, picture, white, nullptr);
    CFont* warningFont = GetWidgetFont("eurostilecond14bold.bmp");
    warningFont->DrawCentredShadowed(g_text.Lookup("DWAREYOUSURE3"), kBoxWidth / 2, h + kFirstWarningBelow, picture,
                                     white, nullptr);
    warningFont->DrawCentredShadowed(g_text.Lookup("DWAREYOUSURE4"), kBoxWidth / 2, h + kSecondWarningBelow, picture,
                                     white, nullptr);
}

CConfirmDialog::CConfirmDialog(int kind, CVQPlayer& owner, std::string text)
    : CInterfaceWindow(owner.GetIndex(), true), m_kind(kind), m_owner(owner), m_text(std::move(text)) {
    Layout();
    const int screenWidth = g_backBuffer ? g_backBuffer->GetWidth() : kDefaultScreenWidth;
    const int screenHeight = g_backBuffer ? g_backBuffer->GetHeight() : kDefaultScreenHeight;
    // On a 1024 by 768 screen a 42 pixel question puts the box at 352, 303.
    MoveTo(screenWidth / 2 - kBoxWidth / 2, screenHeight / 2 - (m_questionHeight + kExtraHeight) / 2);
    // OK centred on 240, Cancel on 80, both 90 pixels below the top plus the question.
    struct SButton {
        CVQGenericButton* button;
        int id;
        int centre;
    } const buttons[] = {{new CVQOKButton, kOkButton, 240}, {new CVQCancelButton, kCancelButton, 80}};
    for (const SButton& b : buttons) {
        b.button->SetId(b.id);
        b.button->SetPosition(b.centre - b.button->GetFrameWidth() / 2, m_questionHeight + kButtonsBelow);
        AddButton(b.button);
    }
}

CConfirmDialog::~CConfirmDialog() {
    // Another box may have taken the pointer since; only a pointer to this one is cleared.
    if (m_owner.m_confirmDialog == this) m_owner.m_confirmDialog = nullptr;
}

int CConfirmDialog::OnButton(int id) {
    // Runs before the answer that deletes the box, while m_kind and m_owner can still be used.
    if (id == kOkButton) m_owner.ApplyConfirmedUnitCommand(m_kind);
    return kEventHandledDelete;
}

int CConfirmDialog::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int answer = CInterfaceWindow::HandleEvent(event);
    if (answer != kEventNotHandled) return answer;
    switch (event->GetType()) {
        // Clicks the base window left alone stop here, so nothing behind the box gets them.
        case _CVQEVT_MOUSELBUP_:
        case _CVQEVT_MOUSELBDOWN_:
        case _CVQEVT_MOUSELBDOUBLECLICK_:
        case _CVQEVT_MOUSERBUP_:
        case _CVQEVT_MOUSERBDOWN_:
        case _CVQEVT_KEYUP_:
            return kEventConsumed;
        default:
            return kEventNotHandled;
    }
}

#include "screens/ConfirmDialog.h"

#include "core/Text.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/Player.h"

#include <utility>

namespace {
constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;
constexpr int kButtonBottomMargin = 12;
constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;
}  // namespace

CConfirmDialog::CConfirmDialog(int kind, CVQPlayer& owner, std::string text)
    : CInterfaceWindow(owner.GetIndex(), true), m_kind(kind), m_owner(owner), m_text(std::move(text)) {
    SetTexts(m_text.c_str());
    Layout();
    const int screenWidth = g_backBuffer ? g_backBuffer->GetWidth() : kDefaultScreenWidth;
    const int screenHeight = g_backBuffer ? g_backBuffer->GetHeight() : kDefaultScreenHeight;
    MoveTo((screenWidth - m_width) / 2, (screenHeight - m_height) / 2);
    struct SButton {
        const char* key;
        int id;
        int hotKey;
        int centre;  // x within the box: OK on the right, Cancel on the left
    } const buttons[] = {{"OK", kOkButton, kEnterKey, 3 * m_width / 4}, {"CANCEL", kCancelButton, kEscapeKey, m_width / 4}};
    for (const SButton& b : buttons) {
        auto* button = new CVQGenericButton(g_text.Lookup(b.key), b.id, -b.centre, 0);
        button->SetPosition(b.centre - button->GetFrameWidth() / 2, m_height - kButtonBottomMargin - button->GetFrameHeight());
        button->SetHotKey(b.hotKey);
        AddButton(button);
    }
}

CConfirmDialog::~CConfirmDialog() {
    if (m_owner.m_confirmDialog == this) m_owner.m_confirmDialog = nullptr;
}

int CConfirmDialog::OnButton(int id) {
    if (id == kOkButton) m_owner.ApplyConfirmedUnitCommand(m_kind);
    return kEventHandledDelete;
}

int CConfirmDialog::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int answer = CInterfaceWindow::HandleEvent(event);
    if (answer != kEventNotHandled) return answer;
    switch (event->GetType()) {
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

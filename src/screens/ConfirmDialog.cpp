#include "screens/ConfirmDialog.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/Player.h"

#include <utility>

namespace {
constexpr int kFrameType = 16;
constexpr int kWidth = 320;
constexpr int kHeight = 96;
}  // namespace

CConfirmDialog::CConfirmDialog(int kind, CVQPlayer& owner, std::string text)
    : CWindow(nullptr, kFrameType, kWidth, kHeight), m_kind(kind), m_owner(owner), m_text(std::move(text)) {
    AddToWindowList(this, true);
}

CConfirmDialog::~CConfirmDialog() {
    RemoveFromWindowList(this);
    if (m_owner.m_confirmDialog == this) m_owner.m_confirmDialog = nullptr;
}

int CConfirmDialog::HandleEvent(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_MOUSELBUP_) return kEventNotHandled;
    m_owner.ApplyConfirmedUnitCommand(m_kind);
    return kEventHandledDelete;
}

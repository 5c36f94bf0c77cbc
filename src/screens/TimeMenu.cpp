#include "screens/TimeMenu.h"

#include "core/GameDate.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "shell/Player.h"

namespace {

constexpr int kFrameType = 16;
constexpr int kWidth = 176;
constexpr int kHeight = 248;
constexpr int kMissionAttack = 1;

bool IsPlayerInput(int type) {
    switch (type) {
        case _CVQEVT_MOUSELBUP_:
        case _CVQEVT_MOUSERBUP_:
        case _CVQEVT_KEYUP_:
            return true;
        default:
            return false;
    }
}

}  // namespace

CTimeMenu::CTimeMenu(int targetProvince) : CWindow(nullptr, kFrameType, kWidth, kHeight), m_targetProvince(targetProvince) {
    AddToWindowList(this, true);
}

CTimeMenu::~CTimeMenu() {
    RemoveFromWindowList(this);
    if (g_player && g_player->m_timeMenu == this) g_player->m_timeMenu = nullptr;
}

int CTimeMenu::HandleEvent(CVQEvent* event) {
    if (!g_player || g_player->GetSelection().IsEmpty()) return kEventHandledDelete;
    if (!event || !IsPlayerInput(event->GetType())) return kEventNotHandled;
    SendOrders();
    return kEventHandledDelete;
}

void CTimeMenu::SendOrders() {
    if (!g_player) return;
    CVQSelectedUnitList& selection = g_player->GetSelection();
    // Never before every unit is ready: the last ready date of the walk, as the move order takes it.
    CGameDate start;
    for (auto* node = selection.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) start = node->value->GetReadyDate();
    selection.SetMission(kMissionAttack, m_targetProvince, start, CGameDate(), true);
}

#include "shell/Player.h"

#include "frontend/FrontEnd.h"

CVQPlayer* g_player = nullptr;

void CVQPlayer::UpdateVisibility() { m_visibilityStale = 0; }

void CVQPlayer::ShowGameEndScreen() {
    if (g_frontEnd) g_frontEnd->SetActive(true);
}

int CVQPlayer::HandleEvent(CVQEvent*) { return kEventNotHandled; }

int CVQPlayer::OnButton(int) { return 0; }

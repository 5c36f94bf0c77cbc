#include "shell/Player.h"

#include "engine/widgets/InterfaceButton.h"
#include "frontend/FrontEnd.h"
#include "shell/PauseHandler.h"

CVQPlayer* g_player = nullptr;

CVQPlayer::CVQPlayer(int countryId)
    : m_buttonTable(std::make_unique<CInterfaceButtonTable>()),
      m_pauseHandler(std::make_unique<CVQPauseHandler>()) {
    SetID(CVQID(kIdTypeCountry, countryId));
    LoadInterfaceButtons(*m_buttonTable);
}

CVQPlayer::~CVQPlayer() = default;

void CVQPlayer::UpdateVisibility() { m_visibilityStale = 0; }

void CVQPlayer::ShowGameEndScreen() {
    if (g_frontEnd) g_frontEnd->SetActive(true);
}

// Events addressed to the played country are handled as for any country.
int CVQPlayer::HandleEvent(CVQEvent* event) { return CVQCountry::HandleEvent(event); }

int CVQPlayer::OnButton(int) { return 0; }

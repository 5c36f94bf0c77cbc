#include "persistence/Game.h"

#include "core/NormalRandom.h"
#include "core/Random.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "rules/Global.h"
#include "scripted/Trigger.h"

#include <cmath>
#include <cstring>

CVQGame* g_game = nullptr;
uint8_t g_sessionReady = 0;

CVQGame::CVQGame(const char* path, int seed)
    : m_path(path ? std::string(path, strnlen(path, kMaxPathLength)) : std::string()), m_seed(seed) {
    // Chance conditions roll from their own generator, the same on every load of the session.
    SeedTriggerRandom(static_cast<uint32_t>(seed));
}

void CVQGame::ReloadThroughTempFile() {}

int CVQGame::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (event->GetType() == _CVQEVT_GAME_STARTED_) m_started = 1;
    if (event->GetType() == _CVQEVT_GAME_END_) m_ended = 1;
    return kEventNotHandled;
}

bool IsAuthoritative() { return !g_network || !g_network->IsNetworkGame() || g_network->IsHost(); }

bool IsMultiplayerSession() { return g_network && g_network->GetPlayerCount() > 1; }

void SeedRandom(int seed) {
    VQSrand(static_cast<uint32_t>(seed));
    g_researchRandom.Seed(static_cast<uint32_t>(seed));
}

void ResetRandomNormal() {
    const float spread = g_global ? std::fabs(g_global->miscResearch[10]) : 0.0f;
    if (spread >= 0.01f)
        g_researchRandom.SetSpread(spread);
    else
        g_researchRandom.TurnOff();
    g_researchRandom.DropKept();
}

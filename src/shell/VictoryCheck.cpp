// The human player's check for the end of the game. The scripted end of the game forces an
// announcement at once; the comparison of the alliances at the game's end date is not made here.
#include "shell/Player.h"

#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"

#include <memory>

void CVQPlayer::CheckVictory(bool forced, int resultCode, const CVQID& eventId) {
    if (!g_game || !g_game->HasStarted()) return;
    if (g_game->m_winnerSet) {
        g_scheduler.Push(std::make_unique<CVQWinnerEvent>(GetIndex()), true);
        return;
    }
    // Clients hear the host's announcement.
    if (!IsAuthoritative()) return;
    if (m_victoryDeclared || !forced) return;
    m_victoryDeclared = 1;
    // No winning country: the winner identity stays null and the end box shows the result.
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQVictoryEvent>(eventId, 0, resultCode, g_nullID));
    g_scheduler.FlushOutgoing();
}

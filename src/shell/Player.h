// CVQPlayer, the human player g_player (null while no game runs): the country this machine plays,
// and the pause that message boxes and windows put on game time.
#pragma once

#include "country/Country.h"

#include <cstdint>

class CVQPlayer : public CVQCountry {
public:
    explicit CVQPlayer(int countryId) : CVQCountry(countryId) {}

    // _CVQEVT_GAME_WINNER_ reaches the player through the game-wide chain.
    int HandleEvent(CVQEvent* event) override;

    // Recomputes the fog of war; the game frame calls it while the visibility is stale.
    void UpdateVisibility();
    // Shows the winner, loser or end page for the end of the game and turns the front end on.
    void ShowGameEndScreen();

    // Game time stands while the paused byte is set.
    bool IsPaused() const { return m_paused != 0; }
    // The pause record: pausing windows raise the count and lower it again when they close.
    bool IsPauseRecorded() const { return m_pauseCount > 0; }

    uint8_t m_visibilityStale = 0;
    uint8_t m_paused = 0;
    int m_pauseCount = 0;
};

extern CVQPlayer* g_player;

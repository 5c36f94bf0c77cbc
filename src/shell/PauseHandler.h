// CVQPauseHandler: the game-wide pause of a running game that the pause button asks for, one
// per human player. So far only its paused flag, which keeps the game clock from starting.
#pragma once

#include <cstdint>

class CVQPauseHandler {
public:
    // Set while this handler holds the game paused.
    bool IsPaused() const { return m_paused != 0; }

    int32_t m_pausingPlayer = 0;  // network number of the player who paused
    uint8_t m_paused = 0;
};

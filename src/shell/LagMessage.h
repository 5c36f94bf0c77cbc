// CLagMessage: the window that lists lagging players of a network game with buttons to drop
// them. The game frame creates and fills it while a player lags and hides it once none does;
// it draws only while shown. The in-game shell completes it.
#pragma once

#include "core/VQObj.h"

#include <cstdint>

class CLagMessage : public CDrawable {
public:
    CLagMessage() = default;
    // Lists the lagging players.
    void Fill() {}

    uint8_t m_shown = 0;
};

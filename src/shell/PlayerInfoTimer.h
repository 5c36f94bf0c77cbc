// CPlayerInfoTimer: a real-time expiry counted in the game clock's raw ticks, n units of 70
// ticks (about a second each) from its making. Message boxes close, and enable their
// buttons, by it; the chat lines and the pause countdown too.
#pragma once

#include "shell/PlayerInfo.h"

class CPlayerInfoTimer : public CPlayerInfo {
public:
    static constexpr int kTicksPerUnit = 70;

    // The second argument is not used.
    CPlayerInfoTimer(int units, int unused);

    // 1 once the raw tick count has reached the expiry, whatever the event; else 0.
    int HandleEvent(CVQEvent* event) override;
    bool HasExpired() const;
    int GetExpiry() const { return m_expiryTick; }

private:
    int m_expiryTick;
};

// The game clock's raw tick count; 0 while no clock exists.
int GetRawTicks();

// CPlayerInfoTimer: a real-time expiry counted in the game clock's raw ticks, n units of 70
// ticks (about a second each) from its making. Message boxes close, and enable their
// buttons, by it.
#pragma once

#include "core/VQObj.h"

class CPlayerInfoTimer : public CVQObj {
public:
    static constexpr int kTicksPerUnit = 70;

    CPlayerInfoTimer(int units, int unused);

    // 1 once the raw tick count has reached the expiry, else 0.
    int HandleEvent(CVQEvent* event) override;
    bool HasExpired() const;
    int GetExpiry() const { return m_expiry; }

private:
    int m_expiry;
};

// The game clock's raw tick count; 0 while no clock exists.
int GetRawTicks();

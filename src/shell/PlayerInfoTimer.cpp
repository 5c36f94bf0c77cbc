/*
 * Countdown markers that compare the game clock's raw ticks with an expiry fixed at construction.
 */
#include "shell/PlayerInfoTimer.h"

#include "core/GameClock.h"

int GetRawTicks() {
    return g_gameClock ? g_gameClock->GetTicks() : 0;
}

// Made at tick 1000, three units expire at 1210.
CPlayerInfoTimer::CPlayerInfoTimer(int units, int)
    : CPlayerInfo(CGameDate()), m_expiryTick(GetRawTicks() + units * kTicksPerUnit) {}

int CPlayerInfoTimer::HandleEvent(CVQEvent*) {
    return HasExpired() ? kEventHandledDelete : kEventNotHandled;
}

bool CPlayerInfoTimer::HasExpired() const {
    return GetRawTicks() >= m_expiryTick;
}

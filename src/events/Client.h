// CVQClient g_client {8, 1}: the receiver, on every machine, of what each peer carries out for
// itself once the host has decided it: the hour steps of the game clock, the firing of scripted
// events, the end of the game and the pings of the other players. Events to {2, 6} reach it too.
#pragma once

#include "core/Identity.h"

class CVQEvent;

class CVQClient : public CIdentity {
public:
    // A date step never advances more hours than this; the host sends one.
    static constexpr int kMaxHoursPerDateStep = 24;

    CVQClient();

    // Always 0: nothing else is addressed by {8, 1} or {2, 6}.
    int HandleEvent(CVQEvent* event) override;

    // 0 quit, 1 eliminated, 3 to 8 the victories of the three alliances.
    int GetGameEndKind() const { return m_gameEndKind; }
    int GetLastRandomValue() const { return m_lastRandomValue; }

private:
    void OnWinner(CVQEvent& event);
    void OnDateStep(CVQEvent& event);
    void OnPing(CVQEvent& event);

    int m_gameEndKind = 0;
    int m_lastRandomValue = 0;
};

// Exists while a client object exists (from start-up, then one per game session).
extern CVQClient* g_client;
// The winner of the last _CVQEVT_WE_HAVE_A_WINNER_.
extern CVQID g_winnerID;

// CVQGlobal, the rules database g_global: the rule tables loaded from the "db" folder, and the
// scenario's start date. It receives every event of the game-wide chain while a game runs.
#pragma once

#include "core/GameDate.h"
#include "core/VQObj.h"

class CVQGlobal : public CVQObj {
public:
    CVQGlobal() = default;

    // Loads the rule tables of the "db" folder once at start-up (the rules database fills this
    // in); Unload releases them.
    void Load();
    void Unload();

    // Game-wide events; the event processor does not use the answer.
    int HandleEvent(CVQEvent* event) override;

    // The scenario's start date; the clock counts game ticks from it.
    const CGameDate& GetStartDate() const { return m_startDate; }
    void SetStartDate(const CGameDate& date) { m_startDate = date; }

    // Days a convoy of another country stays shown after the player last detected it.
    float GetDetectionFadeTime() const { return m_detectionFadeTime; }
    void SetDetectionFadeTime(float days) { m_detectionFadeTime = days; }

private:
    CGameDate m_startDate;
    float m_detectionFadeTime = 0.0f;
};

// Made at program start and deleted at shutdown; null outside that time.
extern CVQGlobal* g_global;

// Zeroes the per-country human-player flags; start-up calls it once before any game.
void ClearHumanPlayerFlags();

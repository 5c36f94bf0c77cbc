// CVQGlobal, the rules database g_global: the rule tables loaded from the "db" folder, and the
// scenario's start date. It receives every event of the game-wide chain while a game runs.
#pragma once

#include "core/GameDate.h"
#include "core/VQObj.h"

class CVQGlobal : public CVQObj {
public:
    CVQGlobal() = default;

    // Game-wide events; the event processor does not use the answer.
    int HandleEvent(CVQEvent* event) override;

    // The scenario's start date; the clock counts game ticks from it.
    const CGameDate& GetStartDate() const { return m_startDate; }
    void SetStartDate(const CGameDate& date) { m_startDate = date; }

private:
    CGameDate m_startDate;
};

// Made at program start and deleted at shutdown; null outside that time.
extern CVQGlobal* g_global;

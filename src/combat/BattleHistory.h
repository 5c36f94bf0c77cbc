// CBattleHistory g_battleHistory: the record of the battles of one game, made at every game start
// before the session and deleted when the game ends. Combat completes it; leaders and the
// internal-affairs handlers add the leader events.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"

#include <vector>

// A change of a leader after a battle or an event: -1 where nothing changed.
struct SLeaderEvent {
    CVQID leader;
    CGameDate date;
    int newSkill = -1;
    int gainedTrait = -1;
    int lostTrait = -1;
    int newRank = -1;
};

class CBattleHistory {
public:
    CBattleHistory() = default;
    virtual ~CBattleHistory() = default;
    CBattleHistory(const CBattleHistory&) = delete;
    CBattleHistory& operator=(const CBattleHistory&) = delete;

    void AddLeaderEvent(const SLeaderEvent& event) { m_leaderEvents.push_back(event); }
    // That leader's entries, oldest first.
    std::vector<SLeaderEvent> GetLeaderEvents(const CVQID& leader) const;

private:
    std::vector<SLeaderEvent> m_leaderEvents;
};

// Exists while a game exists.
extern CBattleHistory* g_battleHistory;

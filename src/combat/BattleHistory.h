// CBattleHistory g_battleHistory: the record of the battles of one game, made at every game start
// before the session and deleted when the game ends. Combat completes it.
#pragma once

class CBattleHistory {
public:
    CBattleHistory() = default;
    virtual ~CBattleHistory() = default;
    CBattleHistory(const CBattleHistory&) = delete;
    CBattleHistory& operator=(const CBattleHistory&) = delete;
};

// Exists while a game exists.
extern CBattleHistory* g_battleHistory;

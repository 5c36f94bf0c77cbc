#include "combat/BattleHistory.h"

CBattleHistory* g_battleHistory = nullptr;

std::vector<SLeaderEvent> CBattleHistory::GetLeaderEvents(const CVQID& leader) const {
    std::vector<SLeaderEvent> found;
    for (const SLeaderEvent& event : m_leaderEvents)
        if (event.leader == leader) found.push_back(event);
    return found;
}

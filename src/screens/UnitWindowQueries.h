// The facts about a unit that the unit window's drawing, commands and roll-over texts all read,
// so that the three ask them alike.
#pragma once

#include "core/GameDate.h"
#include "military/Unit.h"
#include "shell/Player.h"

#include <algorithm>
#include <string>
#include <vector>

namespace unit_window {

constexpr int kHQType = 10;
constexpr int kParatrooperType = 6;
constexpr int kTransportType = 30;

// The assigned leader, else the unit's built-in one.
inline const CVQLeader& LeaderOf(CVQUnit& unit) { return unit.m_leader ? *unit.m_leader : unit.GetDefaultLeader(); }

inline bool ControlledByAnother(const CVQUnit& unit) {
    const CVQCountry* controller = unit.GetControllingCountry();
    return controller && controller->GetIndex() != unit.m_owner;
}

inline bool AllParatroopers(const CVQUnit& unit) {
    return !unit.m_divisions.empty() && std::all_of(unit.m_divisions.begin(), unit.m_divisions.end(),
                                                    [](const auto& d) { return d->m_type == kParatrooperType; });
}

inline bool OffensiveRunning(const CDivision& division) {
    return GetCurrentDate().GetTotalHours() < division.m_offensiveUntil.GetTotalHours();
}

inline std::string FormattedDate(const CGameDate& date) {
    char text[256] = {};
    FormatDate(text, date, sizeof text);
    return text;
}

// The player's selection in its order.
inline std::vector<CVQUnit*> SelectedUnits(CVQPlayer& player) {
    std::vector<CVQUnit*> units;
    for (auto* node = player.GetSelection().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) units.push_back(node->value);
    return units;
}

// Ships the enemy lost to the fleet's divisions.
int CountShipsSunkBy(const CVQUnit& fleet);

// The second text of an offensive button: why the selection may or may not attack.
std::string ExplainOffensive(CVQPlayer* player);

}  // namespace unit_window

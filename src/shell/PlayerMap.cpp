// What the player at this machine may do on the map: pick units, and which screen points belong
// to the interface rather than the map.
#include "military/Unit.h"
#include "shell/Player.h"
#include "shell/Console.h"

#include <algorithm>

bool CVQPlayer::CanSelectUnit(const CVQUnit* unit) const {
    // An army aboard a fleet moves with it: never on its own, whatever the switches say.
    if (!unit || (unit->m_kind == kUnitLand && unit->m_carrier != nullptr)) return false;
    if (m_selection && m_selection->CanSelect(unit, GetIndex(), false)) return true;
    return (g_console && g_console->IsFullControl()) || unit->m_owner == GetIndex();
}

bool CVQPlayer::IsOverInterface(int x, int y) const {
    return std::any_of(m_interfacePanels.begin(), m_interfacePanels.end(), [x, y](const CRect& panel) {
        return x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom;
    });
}

// What the player at this machine may do on the map: pick units, and which screen points belong
// to the interface rather than the map.
#include "military/Unit.h"
#include "shell/Player.h"

#include <algorithm>

bool CVQPlayer::CanSelectUnit(const CVQUnit* unit) const {
    if (!unit || unit->m_owner != GetIndex()) return false;
    return !(unit->m_kind == kUnitLand && unit->m_carrier != nullptr);
}

bool CVQPlayer::IsOverInterface(int x, int y) const {
    return std::any_of(m_interfacePanels.begin(), m_interfacePanels.end(), [x, y](const CRect& panel) {
        return x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom;
    });
}

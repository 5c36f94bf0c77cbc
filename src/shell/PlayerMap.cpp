// What the player at this machine may do on the map: pick units, and which screen points belong
// to the interface rather than the map.
#include "military/Unit.h"
#include "shell/CheatSwitches.h"
#include "shell/Player.h"


bool CVQPlayer::CanSelectUnit(const CVQUnit* unit) const {
    // An army aboard a fleet moves with it: never on its own, whatever the switches say.
    // Paratroopers aboard a transport plane stay selectable.
    if (!unit || (unit->m_kind == kUnitLand && unit->m_carrier && unit->m_carrier->IsFleet())) return false;
    if (m_selection && m_selection->CanSelect(unit, GetIndex(), false)) return true;
    return g_cheatFullControl || unit->m_owner == GetIndex();
}

// The options menu, the history strip, the status bar and the unit window's order panels join
// this test as they come; the side column, the top bar and a covered map are the interface now.
bool CVQPlayer::IsOverInterface(int x, int y) const {
    constexpr int kSideColumnWidth = 256;
    constexpr int kSideColumnBottom = 680;
    constexpr int kTopBarHeight = 68;
    if (x < kSideColumnWidth && y < kSideColumnBottom) return true;
    if (!IsMapVisible()) return true;
    return y < kTopBarHeight;
}

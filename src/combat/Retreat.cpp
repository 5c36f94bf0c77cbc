// Retreats: decided on the authoritative machine, carried to every machine as 43, and carried out
// by the host with a removal (38) and an ordinary move order (58). A unit with nowhere to go is
// destroyed.
#include "combat/Combat.h"

#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/servers/Servers.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "world/Province.h"

namespace {

void AbortMissionInPlace(CVQUnit& unit) {
    if (!unit.m_mission) return;
    unit.m_mission.reset();
    unit.CancelAllMovement();
}

// A move-cancel for the unit, run at once here and sent to every peer.
void CancelMoveEverywhere(const CVQUnit& unit) {
    auto cancel = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVECANCEL_, unit.GetID());
    cancel->SetID(Rec::kUnitObject, unit.GetID()).SetU8(Rec::kUnitFirst, 1).SetU8(Rec::kUnitSecond, 0);
    CVQEvent::ProcessBroadcastNow(std::move(cancel));
}

}  // namespace

void CVQCombatant::RequestRetreat(CVQUnit* unit, int province) {
    if (!m_battle || !IsCombatAuthority()) return;
    ++m_retreatRequests;
    if (m_battle->GetRound() < m_battle->GetRulesValue()) return;
    const CVQID id = unit && !unit->m_deleted ? unit->GetID() : CVQID();
    auto retreat = std::make_unique<CVQRetreatEvent>(m_battle->GetID(), id, province, m_attacking ? 1 : 0);
    // Every machine fights the whole round with the sides it began with; what the round decided
    // is applied after it, here as on the peers, which learn it only then.
    if (m_battle->m_inRound) {
        if (id.IsNull()) m_sideRetreatPending = true;
        CVQEvent::PostBroadcast(std::move(retreat));
        return;
    }
    CVQEvent::ProcessBroadcastNow(std::move(retreat));
}

void CVQCombat::RetreatUnit(CVQUnit* unit, int province, bool attacker) {
    CVQCombatant& side = GetSide(attacker);
    if (!unit) side.m_sideRetreatPending = false;
    side.SetRetreatTarget(unit, province);
    if (IsCombatAuthority()) side.ExecuteRetreat(unit);
}

void CVQCombatant::SetRetreatTarget(CVQUnit* unit, int province) {
    const auto one = [&](CVQUnit& u, bool wholeSide) {
        if (m_attacking && u.GetLocation() != m_battle->GetProvince() && province != u.GetLocation()) {
            m_retreatTarget = u.GetLocation();
            AbortMissionInPlace(u);
            return;
        }
        m_retreatTarget = province;
        // Retreating also drops an attack mission, so the unit does not walk back into the battle.
        if (!u.m_retreating) u.BeginRetreat();
        if (!wholeSide && u.IsFleet()) u.m_retreating = true;
    };
    if (unit && !unit->m_deleted) {
        one(*unit, false);
        return;
    }
    m_retreatTarget = province;
    for (const CVQID& id : SnapshotUnits()) {
        CVQUnit* u = CVQUnit::Find(id);
        if (!u || u->m_deleted || u->m_retreating) continue;
        one(*u, true);
    }
}

int CVQCombatant::FindRetreatProvince(CVQUnit& unit, int target) {
    if (unit.HasLockedDivision())
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQRecordEvent>(_CVQEVT_LOCK_DIVISION_, unit.GetID()));
    if (unit.CanMoveToInBattle(target)) return target;
    const int own = unit.FindRetreatProvince(false);
    return own != 0 && unit.CanMoveToInBattle(own) ? own : 0;
}

void CVQCombatant::MoveAway(CVQUnit& unit, int destination, bool cancelPath) {
    PostCombatRemoveUnit(m_battle, &unit, m_attacking ? 1 : 0);
    if (destination == unit.GetLocation() && cancelPath) return;
    if (cancelPath) {
        const bool onItsWay = unit.m_retreating && !unit.m_path.empty() && unit.m_path.front() == destination;
        if (onItsWay) return;
        // The old move ends on every machine (it also clears the retreat mark just set), not on
        // the host alone.
        if (!unit.m_path.empty()) CancelMoveEverywhere(unit);
        // The landing is called off on every machine too.
        if (unit.IsArmy() && unit.m_carrier && unit.m_carrier->m_mission &&
            unit.m_carrier->m_mission->m_type == kMissionAmphibious)
            unit.m_carrier->GetMission().SendCancelMission(*unit.m_carrier);
    }
    CVQEvent::ProcessNow(std::make_unique<CVQUnitMoveAddDestEvent>(unit.GetID(), static_cast<uint16_t>(destination), 1,
                                                                   CGameDate()));
}

void CVQCombatant::ExecuteRetreat(CVQUnit* unit) {
    if (!IsCombatAuthority()) return;
    if (unit && !unit->m_deleted) {
        int d = FindRetreatProvince(*unit, m_retreatTarget);
        if (d == 0) {
            DiscardUnit(unit);
        } else {
            if (d == unit->GetLocation() && !m_attacking) d = unit->FindRetreatProvince(true);
            MoveAway(*unit, d, true);
        }
    } else {
        ExecuteSideRetreat();
    }
    if (IsEmpty()) m_leftField = true;
}

void CVQCombatant::ExecuteSideRetreat() {
    // Each step may take units off the side: walk the identities taken before the first.
    for (const CVQID& id : SnapshotUnits()) {
        CVQUnit* unit = CVQUnit::Find(id);
        if (!unit || unit->m_deleted || !Holds(unit)) continue;
        int d = FindRetreatProvince(*unit, m_retreatTarget);
        if (d == 0) d = unit->GetLocation() != m_battle->GetProvince() ? unit->GetLocation() : 0;
        if (d == unit->GetLocation() && !m_attacking) d = unit->FindRetreatProvince(true);
        if (d == 0)
            DiscardUnit(unit);
        else
            MoveAway(*unit, d, false);
    }
    if (m_battle->GetType() != kBattleNaval) m_leftField = true;
}

void CVQCombatant::CheckUnitRetreats() {
    for (const CVQID& id : SnapshotUnits()) {
        CVQUnit* unit = CVQUnit::Find(id);
        if (!unit || !Holds(unit) || unit->m_standGround) continue;
        if (unit->IsArmy() && unit->HasGarrisonDivision()) continue;
        if (unit->GetAverageOrganisation() < 5.0f) RequestRetreat(unit, 0);
    }
}

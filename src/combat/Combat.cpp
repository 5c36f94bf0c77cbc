#include "combat/Combat.h"

#include "core/GameClock.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "military/Unit.h"

namespace {

template <class F>
bool AnyUnit(const CList<CVQUnit*>& units, F&& test) {
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && test(node->value)) return true;
    return false;
}

CList<CVQCombat*>& ListOf(CVQUnit* unit, const CVQCombat* battle) {
    return battle->IsBombardment() ? unit->m_bombardments : unit->m_battles;
}

}  // namespace

CVQCombatList::~CVQCombatList() {
    if (!m_owning) return;
    for (auto* node = GetHeadNode(); node; node = node->next) delete node->value;
    RemoveAll();
}

bool CVQCombatant::Holds(const CVQUnit* unit) const {
    return AnyUnit(m_units, [&](const CVQUnit* held) { return held == unit; });
}

bool CVQCombatant::HoldsCountry(int country) const {
    return AnyUnit(m_units, [&](const CVQUnit* held) { return held->m_owner == country; });
}

bool CVQCombatant::IsEmpty() const {
    return !AnyUnit(m_units, [](const CVQUnit*) { return true; });
}

int CVQCombatant::GetCountry() const {
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) return node->value->m_owner;
    return -1;
}

void CVQCombatant::RequestRetreat(CVQUnit* unit, int province) {
    if (!unit || !m_battle || !m_battle->MayLeave()) return;
    ++m_retreatRequests;
    CVQEvent::PostBroadcast(
        std::make_unique<CVQRetreatEvent>(m_battle->GetID(), unit->GetID(), province, m_attacking ? 1 : 0));
}

CVQCombat::CVQCombat(int type, const CVQID& id, int province) : m_type(type), m_province(province) {
    if (!id.IsNull()) SetID(id);
    m_attackers.m_battle = this;
    m_attackers.m_attacking = true;
    m_defenders.m_battle = this;
}

CVQCombat::~CVQCombat() {
    for (CVQCombatant* side : {&m_attackers, &m_defenders}) {
        for (auto* node = side->GetUnits().GetHeadNode(); node; node = node->next)
            if (node->value) ListOf(node->value, this).Remove(this);
        side->GetUnits().RemoveAll();
    }
}

CVQCombat* CVQCombat::Find(const CVQID& id) { return dynamic_cast<CVQCombat*>(LookupDynamicObject(id)); }

int CVQCombat::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    switch (event->GetType()) {
        case _CVQEVT_COMBAT_ADD_UNIT_: {
            const auto record = DecodeEvent<CVQCombatUnitEventData>(*event);
            if (CVQUnit* unit = CVQUnit::Find(record.unit)) AddUnit(unit, record.side != 0);
            return kEventConsumed;
        }
        case _CVQEVT_COMBAT_REMOVE_UNIT_: {
            const auto record = DecodeEvent<CVQCombatUnitEventData>(*event);
            if (CVQUnit* unit = CVQUnit::Find(record.unit); unit && !m_deferRemovals) RemoveUnit(unit);
            return kEventConsumed;
        }
        case _CVQEVT_COMBAT_STARTED_:
            m_started = true;
            return kEventConsumed;
        default:
            return kEventNotHandled;
    }
}

void CVQCombat::AddUnit(CVQUnit* unit, bool attacker) {
    if (m_attackers.Holds(unit) || m_defenders.Holds(unit)) return;
    (attacker ? m_attackers : m_defenders).GetUnits().AddTail(unit);
    CList<CVQCombat*>& list = ListOf(unit, this);
    if (!list.Contains(this)) list.AddTail(this);
}

void CVQCombat::RemoveUnit(CVQUnit* unit) {
    m_attackers.GetUnits().Remove(unit);
    m_defenders.GetUnits().Remove(unit);
    ListOf(unit, this).Remove(this);
}

void CVQCombat::RemoveUnit(CVQUnit* unit, bool attacker) {
    if (!unit) return;
    (attacker ? m_attackers : m_defenders).GetUnits().Remove(unit);
    if (!m_attackers.Holds(unit) && !m_defenders.Holds(unit)) ListOf(unit, this).Remove(this);
}

void CVQCombat::ForgetUnit(CVQUnit* unit) {
    // A side under a walk keeps its node marked; emptied, so the walk never reaches the unit.
    for (CVQCombatant* side : {&m_attackers, &m_defenders}) {
        CList<CVQUnit*>& units = side->GetUnits();
        for (auto* node = units.GetHeadNode(); node;) {
            auto* next = node->next;
            if (node->value == unit) {
                node->value = nullptr;
                units.RemoveAt(node);
            }
            node = next;
        }
    }
}

void CVQCombat::JoinAsAttacker(CVQUnit* unit) {
    if (!unit) return;
    CVQEvent::ProcessBroadcastNow(
        std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_ADD_UNIT_, GetID(), GetID(), unit->GetID(), 1));
}

void CVQCombat::JoinAsDefender(CVQUnit* unit) {
    if (!unit) return;
    CVQEvent::ProcessBroadcastNow(
        std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_ADD_UNIT_, GetID(), GetID(), unit->GetID(), 0));
}

// A unit joins the side whose country its owner shares or is allied with against the other;
// least form: the side it is not at war with, when it is at war with the other side.
bool CVQCombat::CanUnitJoin(CVQUnit* unit) {
    if (!unit || m_attackers.Holds(unit) || m_defenders.Holds(unit)) return false;
    const CVQCountry* owner = GetCountry(unit->m_owner);
    if (!owner) return false;
    const int attacker = m_attackers.GetCountry();
    const int defender = m_defenders.GetCountry();
    const bool fightsDefender = defender >= 0 && owner->IsAtWarWith(defender);
    const bool fightsAttacker = attacker >= 0 && owner->IsAtWarWith(attacker);
    if (fightsDefender && !fightsAttacker) {
        JoinAsAttacker(unit);
        return true;
    }
    if (fightsAttacker && !fightsDefender) {
        JoinAsDefender(unit);
        return true;
    }
    return false;
}

bool CVQCombat::HasBothSides() const {
    if (m_attackers.IsEmpty()) return false;
    // A bombardment of a province itself has no defending unit.
    return !m_defenders.IsEmpty() || m_type == kBattleStrategic || m_type == kBattlePortStrike ||
           m_type == kBattleAirBaseStrike;
}

void CVQCombat::DecideWinner() {
    if (m_winnerDecided) return;
    m_winnerDecided = true;
    CVQEvent::PostRequest(std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_ENDED_, CVQID(kIdTypeServer, 2),
                                                           m_type, GetID(), GetCurrentDate()));
}

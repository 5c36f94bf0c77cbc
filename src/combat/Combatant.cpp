// One side of a battle: joining, leaders, fire and losses. Fire and losses run on every machine
// from the battle's generator; what they change (losses, kills, dissent, a unit's end) is applied
// where it is computed and never sent, so no machine receives an effect twice.
#include "combat/Combat.h"

#include "combat/BattleHistory.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/DivisionEvents.h"
#include "military/DivisionTemplate.h"
#include "military/MiscValues.h"
#include "military/UnitEvents.h"
#include "military/Unit.h"
#include "world/Province.h"

#include <algorithm>

namespace {

// Upper bound on the enemy divisions one call of Fire considers; divisions beyond it cannot be hit
// in that call.
constexpr size_t kFireCandidates = 1024;
constexpr int kGarrisonType = 9;
constexpr int kTransportType = 30;
constexpr int kMissionInterdiction = 11;
// A division whose strength is below this after its losses counts as destroyed, so a tiny
// remainder does not keep it in the battle.
constexpr float kDestroyedBelow = 0.1f;

bool IsCarrierType(int type) { return type == 26 || type == 27; }

// Remaining strength and organisation after the losses already pending.
float Remaining(const CDivision& d) { return d.m_strength - d.m_pendingStrengthLoss; }
// Counts the losses still pending, so a division ruined by earlier fire stops being a preferred
// target before ApplyPendingLosses runs. Either value above zero keeps it alive: strength 5 with 5
// pending is still alive if it has organisation 3 with 1 pending.
bool IsAlive(const CDivision& d) {
    return Remaining(d) > 0.0f || d.m_organisation - d.m_pendingOrganisationLoss > 0.0f;
}

}  // namespace

namespace {

// True when the unit can enter no neighbouring province in battle, which includes a province
// without neighbours. An army with a garrison division, or a unit without a province, is reported
// as not cut off.
bool IsCutOff(const CVQUnit& unit) {
    if (unit.IsArmy() && unit.HasGarrisonDivision()) return false;
    const CProvince* here = unit.GetProvince();
    if (!here) return false;
    for (int i = 0; i < here->GetNeighbourCount(); ++i)
        if (unit.CanMoveToInBattle(here->GetNeighbourId(i))) return false;
    return true;
}

// A battle every machine fights runs its results here alone; one only the host fights sends them
// to every machine.
void Deliver(std::unique_ptr<CVQEvent> event, bool everywhere) {
    if (everywhere)
        CVQEvent::ProcessBroadcastNow(std::move(event));
    else
        CVQEvent::ProcessNow(std::move(event));
}

// Applies the division's pending losses through its loss events and clears them.
void ApplyPendingLosses(CDivision& division, bool keepOrganisationFloor, bool everywhere) {
    // Caps the organisation loss so that it cannot push the division below 10, or below its
    // present value if that is already lower. With organisation 12 and 8 pending, the floor is 10
    // and only 2 is lost; with organisation 6 the floor is 6 and nothing is lost.
    if (keepOrganisationFloor) {
        const float floor = std::min(division.m_organisation, 10.0f);
        division.m_pendingOrganisationLoss =
            std::min(division.m_pendingOrganisationLoss, std::max(0.0f, division.m_organisation - floor));
    }
    // The enemy country goes along only when strength is lost; a pure organisation loss names
    // country 0.
    if (division.m_pendingStrengthLoss != 0.0f || division.m_pendingOrganisationLoss != 0.0f)
        Deliver(std::make_unique<CVQDivisionLossesEvent>(
                    division.GetID(), division.m_pendingStrengthLoss != 0.0f ? division.GetEnemyCountry() : 0,
                    division.m_pendingStrengthLoss, division.m_pendingOrganisationLoss),
                everywhere);
    if (division.m_pendingSuppliesLoss != 0.0f || division.m_pendingOilLoss != 0.0f)
        Deliver(MakeStockLossesEvent(division.GetID(), division.m_pendingSuppliesLoss, division.m_pendingOilLoss),
                everywhere);
    // Cleared after the events have taken their values, so a second pass, such as the one
    // FinishCrippledShips starts, does not apply the same losses again.
    division.m_pendingStrengthLoss = division.m_pendingOrganisationLoss = 0.0f;
    division.m_pendingSuppliesLoss = division.m_pendingOilLoss = 0.0f;
}

// A credited country of 0 or less becomes the null id, so KillCredit can return 0 for a kill that
// belongs to no country.
void KillDivisionHere(int owner, const CVQID& division, int credited, bool everywhere = false) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_DIVISION_, CVQID(kIdTypeCountry, owner));
    event->SetID(Rec::kKillDivision, division)
        .SetID(Rec::kKillKiller, credited > 0 ? CVQID(kIdTypeCountry, credited) : g_nullID);
    Deliver(std::move(event), everywhere);
}

// Sums before dividing, so large divisions weigh more: 50 of 100 and 20 of 20 give 70 / 120, about
// 58.3, not the mean of 50 and 100. A side without units gives 0.
float AverageStrengthPercent(const CList<CVQUnit*>& units) {
    float strength = 0.0f, maximum = 0.0f;
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        for (const auto& d : node->value->m_divisions) {
            strength += d->m_strength;
            maximum += d->m_maxStrength;
        }
    }
    return maximum > 0.0f ? strength / maximum * 100.0f : 0.0f;
}

// Unlike the strength percentage, this is a mean over units: a unit of one division weighs as much
// as a unit of ten.
float AverageOrganisation(const CList<CVQUnit*>& units) {
    float sum = 0.0f;
    int count = 0;
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        sum += node->value->GetAverageOrganisation();
        ++count;
    }
    return count ? sum / static_cast<float>(count) : 0.0f;
}

float TotalStrength(const CList<CVQUnit*>& units) {
    float sum = 0.0f;
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) sum += node->value->GetTotalStrength();
    return sum;
}

}  // namespace

CVQCombatant::CVQCombatant(CVQCombat* battle, bool attacker) : m_battle(battle), m_attacking(attacker) {}

// Returns ids rather than pointers because callers run events that can remove or delete units
// during their loop. They look each id up again and skip those no longer found.
std::vector<CVQID> CVQCombatant::SnapshotUnits() const {
    std::vector<CVQID> ids;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) ids.push_back(node->value->GetID());
    return ids;
}

bool CVQCombatant::Holds(const CVQUnit* unit) const {
    if (!unit) return false;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value == unit) return true;
    return false;
}

bool CVQCombatant::HoldsCountry(int country) const {
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_owner == country) return true;
    return false;
}

bool CVQCombatant::IsEmpty() const { return CountUnits() == 0; }

int CVQCombatant::CountUnits() const {
    int count = 0;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) ++count;
    return count;
}

int CVQCombatant::CountDivisions() const {
    int count = 0;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) count += static_cast<int>(node->value->m_divisions.size());
    return count;
}

// The owner of the first unit still listed stands for the side, even when several countries fight
// on it; -1 means that no unit is left.
int CVQCombatant::GetCountry() const {
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) return node->value->m_owner;
    return -1;
}

CVQCombatant& CVQCombatant::GetEnemySide() { return m_battle->GetSide(!m_attacking); }

// ---- Joining and leaders -------------------------------------------------------------------

void CVQCombatant::JoinUnit(CVQUnit* unit, bool attacker) {
    if (!unit || attacker != m_attacking || unit->m_deleted) return;
    if (std::find(m_countries.begin(), m_countries.end(), unit->m_owner) == m_countries.end())
        m_countries.push_back(unit->m_owner);
    const CVQLeader& leader = unit->GetCommander();
    // A lower rank number is the higher command. The comparison is strict, so among equal ranks
    // the leader who came first stays.
    if (!m_leader || leader.m_rank < m_leader->m_rank) SetLeader(&leader);
    // A running total of what has joined; RemoveUnit does not lower it, so it is not the present
    // strength. CountDivisions gives that.
    m_divisionsJoined += static_cast<int>(unit->m_divisions.size());
    m_units.AddTail(unit);
}

// Only a strictly better rank displaces the present leader, so a caller that wants a fresh choice
// must clear m_leader first, as ReplaceLeaderOf does.
void CVQCombatant::PickLeader() {
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        const CVQLeader& leader = node->value->GetCommander();
        if (!m_leader || leader.m_rank < m_leader->m_rank) SetLeader(&leader);
    }
}

void CVQCombatant::SetLeader(const CVQLeader* leader) {
    m_leader = leader;
    // Clearing the leader keeps m_leaderCountry, which KillCredit falls back on once the side has
    // no units.
    if (!leader) return;
    m_leaderCountry = leader->m_countryId;
    // A battle only the host holds would leave a record on the host alone; the history is saved.
    if (g_battleHistory && !m_battle->m_hostOnly) g_battleHistory->RecordLeader(*m_battle, *leader, m_attacking);
}

// Matches by id, and does nothing unless the given leader leads this side. The unit he commanded
// may still point to him, so he is skipped in the search for the best remaining rank. The side is
// left without a leader if no other commander is found.
void CVQCombatant::CheckLeaderKilled(const CVQLeader* leader) {
    if (!leader || !m_leader || m_leader->GetID() != leader->GetID()) return;
    const CVQLeader* best = nullptr;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        const CVQLeader& candidate = node->value->GetCommander();
        if (candidate.GetID() == leader->GetID()) continue;
        if (!best || candidate.m_rank < best->m_rank) best = &candidate;
    }
    // Assigned directly instead of through SetLeader, so this replacement adds no entry to the
    // battle history.
    m_leader = best;
    if (best) m_leaderCountry = best->m_countryId;
}

// Only the authority asks, and only for a leader whose country still has a unit on this side.
void CVQCombatant::RequestReplacementLeader(const CVQLeader* leader) {
    if (!leader || !IsCombatAuthority() || !HoldsCountry(leader->m_countryId)) return;
    // Keeps its default value when no unit here is commanded by this leader; the request is pushed
    // all the same.
    CVQID commanded;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_leader == leader) commanded = node->value->GetID();
    auto request = std::make_unique<CVQRequestReplacementLeaderEvent>(leader->m_countryId, commanded, leader->GetID());
    request->SetSend(false);
    request->SetRunLocally(true);
    g_scheduler.Push(std::move(request), true);
}

// ---- Removal -------------------------------------------------------------------------------

bool CVQCombatant::RemoveUnit(CVQUnit* unit) {
    if (!Holds(unit)) return false;
    m_units.Remove(unit);
    // The enemy's RetreatDecisions reads this flag and stops asking for retreats once this side is
    // off the field.
    if (IsEmpty()) m_leftField = true;
    // Must follow the removal, because the new leader is sought among the units still listed.
    ReplaceLeaderOf(*unit);
    return true;
}

void CVQCombatant::ReplaceLeaderOf(CVQUnit& unit) {
    if (!m_leader) return;
    if (IsEmpty()) {
        m_leader = nullptr;
        return;
    }
    // A leaving unit may have had its commander taken off (and freed) before it left, so the side
    // keeps its leader only while a unit still on it is commanded by that leader.
    bool commandsHere = m_leader != &unit.GetDefaultLeader() && m_leader != unit.m_leader;
    // Commanders are compared by address, without reading through m_leader, since that object may
    // already be freed.
    for (auto* node = m_units.GetHeadNode(); commandsHere && node; node = node->next)
        if (!node->removed && node->value && &node->value->GetCommander() == m_leader) return;
    // Cleared before PickLeader, which would otherwise read the rank of the old leader and could
    // keep him.
    m_leader = nullptr;
    PickLeader();
}

namespace {

// The kills of a unit lost to this enemy go to its first division, else to its leader's
// country, else to none.
int KillCredit(const CVQCombatant& enemy) {
    // The list is tested before its head is taken, because the enemy may already have no units; a
    // negative owner is turned into 0, meaning no credit.
    const CVQUnit* first = enemy.GetUnits().IsEmpty() ? nullptr : enemy.GetUnits().GetHead();
    if (first && !first->m_divisions.empty()) return std::max(0, first->m_owner);
    return ::GetCountry(enemy.GetLeaderCountry()) ? enemy.GetLeaderCountry() : 0;
}

void KillDivisionsOf(const CVQUnit& unit, int credited, bool everywhere) {
    // The ids are copied first, since killing a division changes the unit's own division list.
    std::vector<CVQID> divisions;
    for (const auto& d : unit.m_divisions) divisions.push_back(d->GetID());
    for (const CVQID& id : divisions) KillDivisionHere(unit.m_owner, id, credited, everywhere);
}

}  // namespace

void CVQCombatant::DestroyUnit(CVQUnit* unit) {
    if (!unit) return;
    // The kills are credited before the owner removes the unit, because they need its divisions.
    // They run on this machine alone, unlike those of DiscardUnit, which are broadcast.
    KillDivisionsOf(*unit, KillCredit(GetEnemySide()), false);
    if (CVQCountry* owner = ::GetCountry(unit->m_owner)) owner->RemoveUnit(unit->GetID());
}

void CVQCombatant::DiscardUnit(CVQUnit* unit) {
    if (!unit) return;
    RemoveUnitFromCombats(unit);
    // The host credits the kills and sends them ahead of the deletion: on a client the removal
    // can end the battle, and take the enemy off the field, before the deletion runs.
    KillDivisionsOf(*unit, KillCredit(GetEnemySide()), true);
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQCombatUnitEvent>(
        _CVQEVT_COMBAT_DELETE_UNIT_, m_battle->GetID(), m_battle->GetID(), unit->GetID(), m_attacking ? 1 : 0));
}

void CVQCombatant::RemoveAllUnits() {
    if (!IsCombatAuthority()) return;
    // Discarding one unit can take others off the side, so each id is looked up and checked again
    // before it is used.
    for (const CVQID& id : SnapshotUnits())
        if (CVQUnit* unit = CVQUnit::Find(id); unit && Holds(unit)) DiscardUnit(unit);
}

void CVQCombatant::FinishCombat() {
    m_leader = nullptr;
    for (const CVQID& id : SnapshotUnits()) {
        CVQUnit* unit = CVQUnit::Find(id);
        if (!unit) continue;
        // Taken off the side before it is told that the battle ended, so the unit's handler no
        // longer finds itself listed here.
        m_units.Remove(unit);
        // A unit that is also on the other side is not told here; that is left to the other side,
        // which still lists it.
        if (m_battle->GetSide(!m_attacking).Holds(unit)) continue;
        if (m_battle->IsBombardment())
            unit->OnBombardEnded(m_battle);
        else
            unit->OnCombatEnded(m_battle);
    }
}

void CVQCombatant::CollectCountries() {
    if (!IsCombatAuthority()) return;
    // Rebuilt from the units present, which drops countries whose last unit has left; JoinUnit
    // only ever adds to this list.
    m_countries.clear();
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value &&
            std::find(m_countries.begin(), m_countries.end(), node->value->m_owner) == m_countries.end())
            m_countries.push_back(node->value->m_owner);
}

// ---- The round -----------------------------------------------------------------------------

void CVQCombatant::BuildModifiers(CVQUnit& unit, CVQCombatant&) {
    // The plain case: no modifiers and neutral factors of 1. Sides with rules of their own
    // override this and must likewise clear the old list, or the rows of earlier rounds would pile
    // up.
    for (const auto& d : unit.m_divisions) {
        d->m_battleModifiers.clear();
        d->m_roundAttack = 1.0f;
        d->m_roundDefence = 1.0f;
    }
}

// Sets the side's command limit and then has the modifiers of every unit built. The limit is the
// highest among the commanders, not their sum: commanders with limits 12 and 6 leading 14
// divisions give 12, so the penalty is marked.
void CVQCombatant::PrepareRound(CVQCombatant& enemy) {
    m_divisionsThisRound = 0;
    m_commandLimit = 0;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        m_divisionsThisRound += static_cast<int>(node->value->m_divisions.size());
        m_commandLimit = std::max(m_commandLimit, node->value->GetCommander().GetCommandLimit());
    }
    if (m_commandLimit < m_divisionsThisRound) m_battle->MarkModifier(kBMDivisionPenalty);
    // Reset because the count now serves as a running number that BuildModifiers raises per
    // division; with a limit of 12, the 13th division is the first to pay the penalty.
    m_divisionsThisRound = 0;
    for (const CVQID& id : SnapshotUnits())
        if (CVQUnit* unit = CVQUnit::Find(id)) BuildModifiers(*unit, enemy);
}

// Each shooter able to fire picks one enemy division, first by the preferences of the battle kind
// and otherwise at random. All choices draw from the battle's generator, so the machines agree
// only if they make the same draws in the same order; adding, dropping or moving a draw changes
// every later shot.
void CVQCombatant::Fire(CVQCombatant& enemy) {
    const int type = m_battle->GetType();
    // When a port or an air base is struck, the defending side fires only with its carrier types,
    // and only at carrier types.
    const bool baseStrikeDefender = !m_attacking && (type == kBattlePortStrike || type == kBattleAirBaseStrike);
    std::vector<CDivision*> candidates;
    for (auto* node = enemy.GetUnits().GetHeadNode(); node && candidates.size() < kFireCandidates; node = node->next) {
        if (node->removed || !node->value) continue;
        for (const auto& d : node->value->m_divisions) {
            if (candidates.size() >= kFireCandidates) break;
            if (baseStrikeDefender && !IsCarrierType(d->m_type)) continue;
            candidates.push_back(d.get());
        }
    }
    // Leaves before any draw, and keeps the modulo by count below from dividing by zero.
    if (candidates.empty()) return;
    CRandomGenerator& random = m_battle->m_random;
    const int count = static_cast<int>(candidates.size());
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        CVQUnit& unit = *node->value;
        for (const auto& shooter : unit.m_divisions) {
            if (baseStrikeDefender && !IsCarrierType(shooter->m_type)) continue;
            if (type == kBattleArtillery && shooter->m_artilleryBombardment <= 0.0f) continue;
            // A division skipped here draws nothing from the generator, so these tests must come
            // before target selection.
            if (shooter->m_organisation < 0.5f || shooter->m_type == kTransportType) continue;
            CDivision* target = nullptr;
            if (type == kBattleSea) {
                const int r = random.Next() % 100;
                // Draws 0 to 14 seek the living target with the least remaining strength, if that
                // is below 200; 15 to 29 seek the largest ship class; 30 to 99 leave the choice to
                // the random pick.
                if (r < 15) {
                    for (CDivision* c : candidates)
                        if (IsAlive(*c) && Remaining(*c) < 200.0f && (!target || Remaining(*c) < Remaining(*target)))
                            target = c;
                } else if (r < 30) {
                    // Starting at 0 with a strict comparison means that class 0 is not chosen here
                    // and the first of equally large ships is.
                    int best = 0;
                    for (CDivision* c : candidates)
                        if (IsAlive(*c) && c->GetShipSizeClass() > best) {
                            best = c->GetShipSizeClass();
                            target = c;
                        }
                }
            } else if (type == kBattleTactical && shooter->GetKind() == kUnitAir && random.Next() % 100 < 50) {
                // Interdiction goes for the division with the lowest organisation still above
                // 0.01, to break it; other missions hit the one with the most remaining strength.
                // The draw in the condition above happens only for air shooters in a tactical
                // battle.
                if (unit.m_mission && unit.m_mission->m_type == kMissionInterdiction) {
                    for (CDivision* c : candidates) {
                        const float o = c->m_organisation;
                        if (IsAlive(*c) && o > 0.01f && o < 200.0f && (!target || o < target->m_organisation))
                            target = c;
                    }
                } else {
                    for (CDivision* c : candidates)
                        if (IsAlive(*c) && Remaining(*c) > 0.0f && (!target || Remaining(*c) > Remaining(*target)))
                            target = c;
                }
            }
            // Up to five random tries for a living target. The fifth is taken even if it is dead,
            // so target is set when the loop ends, however ruined the enemy side is.
            for (int pick = 0; !target && pick < 5; ++pick) {
                CDivision* c = candidates[static_cast<size_t>(random.Next() % count)];
                if (IsAlive(*c) || pick == 4) target = c;
            }
            shooter->FireAt(shooter->m_roundAttack * m_fireFactor, target->m_roundDefence, *target, !m_attacking,
                            *m_battle);
        }
    }
}

void CVQCombatant::ApplyUnitLosses(CVQUnit& unit, bool& cutOff, bool& standsGround) {
    const bool everywhere = m_battle->m_hostOnly;
    // A unit already removed was sent to every machine once; a second pass must not send it again.
    if (everywhere && unit.m_deleted) return;
    // Both flags belong to the whole side and are carried from unit to unit by ApplyLosses. Once
    // one unit is cut off, the units handled after it are treated as cut off too, so the order of
    // units matters.
    if (!cutOff && IsCutOff(unit)) cutOff = true;
    if (unit.m_standGround) standsGround = true;
    // Land defenders that cannot or will not give way trade organisation loss for strength loss;
    // air attacks are exempt.
    if (!m_battle->IsAirAttack() && !m_attacking && unit.IsArmy() && (cutOff || unit.m_standGround)) {
        for (const auto& d : unit.m_divisions) {
            // A division without a default organisation never counts as holding.
            if (d->m_maxOrganisation <= 0.0f || d->m_organisation / d->m_maxOrganisation > 20.0f) continue;
            // Must come before the next line, as it needs the full organisation loss. With 4
            // strength and 8 organisation pending, strength becomes 2 * 4 + 0.25 * 8 = 10 and
            // organisation 8 * 0.3 = 2.4.
            d->m_pendingStrengthLoss = 2.0f * d->m_pendingStrengthLoss + 0.25f * d->m_pendingOrganisationLoss;
            d->m_pendingOrganisationLoss *= 0.3f;
            // Dissent is the price of an order to stand ground, so a side that is cut off does not
            // pay it.
            if (d->m_pendingStrengthLoss == 0.0f || !unit.m_standGround || cutOff) continue;
            const CDivisionTemplate* model = d->GetModel();
            const float manpower = model ? model->manpower : 0.0f;
            // Uses the strength loss already raised above. A loss of 10, a combat value of 5 and
            // manpower 10 give 10 * 5 / 100 * 10 = 5; without a model the amount is 0.
            const float amount = d->m_pendingStrengthLoss * MiscCombat(109) / 100.0f * manpower;
            Deliver(std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, CVQID(kIdTypeCountry, unit.m_owner), amount),
                    everywhere);
        }
    }
    struct SKill {
        CVQID division;
        int credited;
    };
    // Kills are gathered here and delivered after the loop, so the division pointers stay usable
    // while losses and credits are worked out.
    std::vector<SKill> kills;
    std::vector<CDivision*> divisions;
    for (const auto& d : unit.m_divisions) divisions.push_back(d.get());
    for (CDivision* d : divisions) {
        ApplyPendingLosses(*d, m_battle->IsAirAttack(), everywhere);
        // A survivor forgets who hit it, so a later kill is credited only from hits made after
        // this point.
        if (d->m_strength >= kDestroyedBelow) {
            d->m_references.clear();
            continue;
        }
        // The hitter of the largest ship class takes the kill; else the country credited with
        // the losses. Hitters are looked up now: a hitter may itself be gone.
        int credited = -1;
        // Only a class above the best so far takes over: hitters of class 2, 5 and 5 credit the
        // first 5, and a hitter of class 0 does not take the kill.
        int bestClass = 0;
        for (const CVQID& id : d->m_references) {
            const auto* hitter = dynamic_cast<const CDivision*>(LookupDynamicObject(id));
            if (!hitter || hitter->GetShipSizeClass() <= bestClass) continue;
            bestClass = hitter->GetShipSizeClass();
            credited = hitter->m_unit ? std::max(0, hitter->m_unit->m_owner) : hitter->m_country;
        }
        // Still -1 when no hitter qualified.
        if (credited < 0) credited = d->GetEnemyCountry();
        // A ship lost here is on the battle's sunk list (the results and the saved battle read it).
        if (d->GetKind() == kUnitNaval) m_battle->m_sunk.push_back(d->GetID());
        kills.push_back({d->GetID(), credited});
    }
    for (const SKill& kill : kills) KillDivisionHere(unit.m_owner, kill.division, kill.credited, everywhere);
    // Only a unit that has lost its last division goes on to be deleted; otherwise it stays in the
    // battle with what is left.
    if (unit.m_divisions.empty()) {
        // Out of every battle here, then destroyed in this one: both run on every machine.
        for (CList<CVQCombat*>* list : {&unit.m_battles, &unit.m_bombardments}) {
            // Copied as ids because each removal changes the list being walked and may end the
            // other battle, which is then no longer found.
            std::vector<CVQID> battles;
            for (auto* node = list->GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value != m_battle) battles.push_back(node->value->GetID());
            for (const CVQID& id : battles)
                if (CVQCombat* other = CVQCombat::Find(id))
                    Deliver(std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_REMOVE_UNIT_, id, id, unit.GetID(),
                                                                 other->GetAttackers().Holds(&unit) ? 1 : 0),
                            everywhere);
        }
        if (everywhere) {
            // No other machine holds this battle: the owner deletes the unit there.
            CVQEvent::ProcessBroadcastNow(MakeUnitDeleteEvent(unit.GetID(), unit.m_owner));
            return;
        }
        // Runs on this machine only, since the others fight the same battle and reach the same
        // result themselves.
        CVQEvent::ProcessNow(std::make_unique<CVQCombatUnitEvent>(
            _CVQEVT_COMBAT_DELETE_UNIT_, m_battle->GetID(), m_battle->GetID(), unit.GetID(), m_attacking ? 1 : 0));
    }
}

void CVQCombatant::ApplyLosses() {
    bool cutOff = false, standsGround = false;
    // Losses of one unit can remove another, hence the second check that the side still holds it.
    for (const CVQID& id : SnapshotUnits()) {
        CVQUnit* unit = CVQUnit::Find(id);
        if (unit && Holds(unit)) ApplyUnitLosses(*unit, cutOff, standsGround);
    }
    // Comes after the whole loop, so the averages it tests reflect the losses of every unit.
    RetreatDecisions(cutOff, standsGround);
}

void CVQCombatant::RetreatDecisions(bool cutOff, bool standsGround) {
    // A side does not ask to retreat from an enemy that has already left or is about to.
    if (!IsCombatAuthority() || GetEnemySide().m_leftField || GetEnemySide().m_sideRetreatPending) return;
    const bool land = m_battle->GetType() == kBattleLand;
    // Comes first because it applies to both sides in every battle kind, including defenders under
    // air attack, who leave at the next test.
    if (TotalStrength(m_units) < 1.0f) {
        RequestRetreat(nullptr, 0);
        return;
    }
    if (!m_attacking && m_battle->IsAirAttack()) return;
    // Defenders who are cut off fight on whatever their organisation and without single units
    // leaving; only average strength below 20 percent ends it.
    if (land && !m_attacking && cutOff) {
        if (AverageStrengthPercent(m_units) < 20.0f) RequestRetreat(nullptr, 0);
        return;
    }
    // Standing ground also ignores the side's average organisation, but single units are still
    // checked for retreat.
    if (land && !m_attacking && standsGround) {
        CheckUnitRetreats();
        if (AverageStrengthPercent(m_units) < 20.0f) RequestRetreat(nullptr, 0);
        return;
    }
    // The ordinary case: the side breaks when its units average less than 5 organisation.
    if (AverageOrganisation(m_units) < 5.0f)
        RequestRetreat(nullptr, 0);
    else
        CheckUnitRetreats();
}

void CVQCombatant::FinishCrippledShips() {
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !node->value->IsFleet()) continue;
        for (const auto& d : node->value->m_divisions) {
            // Both values must be low: a ship with strength 15 but organisation 30 is spared.
            if (d->m_organisation >= 0.5f || d->m_strength >= 20.0f) continue;
            // More than the under 20 strength such a ship has left, so ApplyLosses finds it
            // destroyed and handles its credit and the sunk list as for any other loss.
            d->m_pendingStrengthLoss += 100.0f;
            d->m_pendingOrganisationLoss += 100.0f;
        }
    }
    ApplyLosses();
}

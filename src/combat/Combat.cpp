// The battle object and its round cycle. Every machine runs the rounds (surprise, combat events,
// fire, fort damage, losses) and draws only from the battle's generator, seeded per round alike on
// every machine; what a round computes is applied where it is computed and sent to nobody. What
// must happen once (joins, retreats, results, the round number, leader requests) runs on the
// authoritative machine and reaches the others as events.
#include "combat/Combat.h"

#include "ai/AIPlan.h"
#include "ai/AISubscriber.h"
#include "combat/BattleHistory.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/sound/PatternList.h"
#include "events/Client.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "shell/GameMessages.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A unit keeps bombardments and ordinary battles in two separate lists. The destructor goes
// through this helper so that it unlinks the battle from the list that fits its kind.
CList<CVQCombat*>& ListOf(CVQUnit* unit, const CVQCombat* battle) {
    return battle->IsBombardment() ? unit->m_bombardments : unit->m_battles;
}

// Trait numbers passed to HasTrait. Both make a leader likelier to be picked by SurpriseLeader; in
// RollSurprise the first adds 33 to its own side's score and the second takes 33 off the risk of
// being surprised.
constexpr int kTraitTricks = 4;
constexpr int kTraitSpotter = 13;

// An unknown country gives an empty name, so a message can still be built when a side has no
// leading country.
std::string CountryNameOf(int id) {
    const CVQCountry* country = ::GetCountry(id);
    return country ? country->GetName() : std::string();
}

bool IsLandTerrainProvince(const CProvince* province) { return province && province->IsLand(); }

// The leader the surprise roll looks at: the lowest rank x 10, less the trait and skill bonuses.
const CVQLeader* SurpriseLeader(const CVQCombatant& side) {
    // The lowest value wins, and on a tie the unit nearer the head of the list stays. Rank 2 with
    // skill 30 and kTraitTricks gives 20 - 2 - 3 = 15, which still loses to a plain rank 1 with
    // skill 0 at 10. Stays null for a side without units, which RollSurprise allows for.
    const CVQLeader* best = nullptr;
    float bestValue = 0.0f;
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        const CVQLeader& leader = node->value->GetCommander();
        float value = static_cast<float>(leader.m_rank * 10);
        if (leader.HasTrait(kTraitTricks)) value -= 2.0f;
        if (leader.HasTrait(kTraitSpotter)) value -= 1.0f;
        value -= static_cast<float>(leader.m_skill) / 10.0f;
        if (!best || value < bestValue) {
            best = &leader;
            bestValue = value;
        }
    }
    return best;
}

// 1.0 is the neutral factor, as RollSurprise uses only the distance from 1. Types other than land
// and air, the bombardments among them, fall through to the naval factor.
float SurpriseFactor(const CVQCountry* country, int type) {
    if (!country) return 1.0f;
    if (type == kBattleLand) return country->land_surprise;
    if (type == kBattleAir) return country->air_surprise;
    return country->naval_surprise;
}

// Start-message kinds by battle type: {the player defends, the player attacks}. Their boxes open
// the battle (the bombardment window for the two bombing types).
struct SStartMessage {
    int type;
    int defending;
    int attacking;
};
// A battle type without a row here starts without a message; PostStartMessages returns when it
// finds none.
constexpr SStartMessage kStartMessages[] = {
    {kBattleLand, 141, 140},       // THEYSLCOM, WESLCOM
    {kBattleNaval, 139, 138},      // THEYSNCOM, WESNCOM
    {kBattlePortStrike, 139, 138}, {kBattleAirBaseStrike, 139, 138},
    {kBattleAir, 143, 142},        // THEYSACOM, WESACOM
    {kBattleTactical, 150, 149},   // WTACBOMBUS, WTACBOMB
    {kBattleSea, 152, 151},        // WNAVBOMBUS, WNAVBOMB
};
constexpr int kBattleWindowNumber = 3;
constexpr int kBombardmentWindowNumber = 2;

bool SideHoldsUnitOf(const CVQCombatant& side, int country) { return side.HoldsCountry(country); }

// Looks in the side's country list, while SideHoldsUnitOf asks about the side's units.
// PostStartMessages needs both answers, so the two are not interchangeable.
bool ListsCountry(const CVQCombatant& side, int country) {
    return std::find(side.m_countries.begin(), side.m_countries.end(), country) != side.m_countries.end();
}

}  // namespace

bool IsCombatAuthority() { return IsAuthoritative(); }

// Only an owning list deletes its battles. A list that merely refers to them must leave m_owning
// unset, or the same battle would be deleted twice.
CVQCombatList::~CVQCombatList() {
    if (!m_owning) return;
    for (auto* node = GetHeadNode(); node; node = node->next) delete node->value;
    RemoveAll();
}

// Null sides make the main constructor build plain CVQCombatant objects. Battle types with their
// own kinds of side hand them to the protected form instead.
CVQCombat::CVQCombat(int type, const CVQID& id, int province)
    : CVQCombat(type, id, province, nullptr, nullptr) {}

CVQCombat::CVQCombat(int type, const CVQID& id, int province, std::unique_ptr<CVQCombatant> attackers,
                     std::unique_ptr<CVQCombatant> defenders)
    : m_type(type), m_province(province), m_attackers(std::move(attackers)), m_defenders(std::move(defenders)) {
    // A null identity is not registered, so such a battle gets no identity from this constructor.
    if (!id.IsNull()) SetID(id);
    if (!m_attackers) m_attackers = std::make_unique<CVQCombatant>(this, true);
    if (!m_defenders) m_defenders = std::make_unique<CVQCombatant>(this, false);
    // A provisional name: a virtual call made here would not reach a derived GetTypeName. The
    // start event sets the name again with the real type name.
    SetName(("Combat " + std::to_string(id.id) + " in Prov" + std::to_string(province)).c_str());
}

// Takes the battle out of the list of each unit still on a side, so that no unit is left with a
// pointer to a deleted battle. Nodes emptied by ForgetUnit hold null and are passed over.
CVQCombat::~CVQCombat() {
    DeleteBattlePattern(std::move(m_animation));
    for (CVQCombatant* side : {m_attackers.get(), m_defenders.get()}) {
        for (auto* node = side->GetUnits().GetHeadNode(); node; node = node->next)
            if (node->value) ListOf(node->value, this).Remove(this);
        side->GetUnits().RemoveAll();
    }
}

// Gives null when the identity is unknown or belongs to an object that is not a battle, so callers
// must check the result.
CVQCombat* CVQCombat::Find(const CVQID& id) { return dynamic_cast<CVQCombat*>(LookupDynamicObject(id)); }

// A side counts when it has both a leader and a listed country. A strategic bombardment is active
// with attackers alone, since it may have no defending unit.
bool CVQCombat::IsActive() const {
    const bool attackers = m_attackers->GetLeader() && !m_attackers->m_countries.empty();
    if (m_type == kBattleStrategic) return attackers;
    return attackers && m_defenders->GetLeader() && !m_defenders->m_countries.empty();
}

// Returns 1 when the attackers won, 0 when the defenders won, and -1 when both or neither have
// left the field. The 1 and 0 match the side numbers used in the events.
int CVQCombat::GetWinner() const {
    const bool a = m_attackers->m_leftField, d = m_defenders->m_leftField;
    if (!a && d) return 1;
    if (a && !d) return 0;
    return -1;
}

// Kinds outside the array are ignored. PrepareRound clears the marks, so they describe the current
// round alone.
void CVQCombat::MarkModifier(int kind) {
    if (kind >= 0 && kind < kBattleModifierKinds) m_roundModifierSeen[kind] = 1;
}

// Must run before the first draw of a round. The round number in the hash gives successive rounds
// different sequences, and the identity keeps battles fought in the same hour apart. A draw made
// on one machine alone would shift the later draws of that round there.
void CVQCombat::SeedRound() {
    // FNV-1a over the hour's random value, the identity and the round.
    uint32_t h = 2166136261u;
    const int hourValue = g_client ? g_client->GetLastRandomValue() : 0;
    for (uint32_t part : {static_cast<uint32_t>(hourValue), static_cast<uint32_t>(GetID().type),
                          static_cast<uint32_t>(GetID().id), static_cast<uint32_t>(m_round)}) {
        // The bytes are taken by shifting, lowest first, so the hash does not depend on the byte
        // order of the machine.
        for (int byte = 0; byte < 4; ++byte) {
            h ^= (part >> (8 * byte)) & 0xffu;
            h *= 16777619u;
        }
    }
    m_random.Seed(h);
}

// ---- Events --------------------------------------------------------------------------------

int CVQCombat::HandleEvent(CVQEvent* event) {
    // Decodes the battle's events and carries them out. A known event with a bad side, a vanished
    // unit or an unknown leader is still reported as consumed; kEventNotHandled is kept for a null
    // event and for types not listed here.
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    switch (type) {
        case _CVQEVT_COMBAT_SURPRISE_:
        case _CVQEVT_COMBAT_SURPRISE_END_: {
            const auto record = DecodeEvent<CVQCombatUnitEventData>(*event);
            // Side 1 is the attackers and side 0 the defenders. One branch serves both events: the
            // surprise event sets the flag and the end event clears it.
            if (record.side <= 1) GetSide(record.side == 1).m_surprised = type == _CVQEVT_COMBAT_SURPRISE_;
            return kEventConsumed;
        }
        case _CVQEVT_COMBAT_ADD_UNIT_:
        case _CVQEVT_COMBAT_DELETE_UNIT_:
        case _CVQEVT_COMBAT_REMOVE_UNIT_: {
            const auto record = DecodeEvent<CVQCombatUnitEventData>(*event);
            CVQUnit* unit = CVQUnit::Find(record.unit);
            // The unit may have been destroyed between sending and handling, so it is looked up by
            // identity and a missing or deleted one is dropped quietly.
            if (!unit || unit->m_deleted || record.side > 1) return kEventConsumed;
            const bool attacker = record.side == 1;
            if (type == _CVQEVT_COMBAT_ADD_UNIT_)
                AddUnit(unit, attacker);
            else if (type == _CVQEVT_COMBAT_DELETE_UNIT_)
                GetSide(attacker).DestroyUnit(unit);
            else
                RemoveUnit(unit, attacker);
            return kEventConsumed;
        }
        case _CVQEVT_COMBAT_DETECT_DIVISION_:
        case _CVQEVT_COMBAT_UNDETECT_DIVISION_: {
            const auto record = DecodeEvent<CVQCombatUnitEventData>(*event);
            if (record.side > 1) return kEventConsumed;
            if (type == _CVQEVT_COMBAT_DETECT_DIVISION_)
                DetectDivision(record.unit, record.side);
            else
                UndetectDivision(record.unit, record.side);
            return kEventConsumed;
        }
        case _CVQEVT_NAVAL_COMBAT_STAT_: {
            const auto record = DecodeEvent<CVQNavalCombatStatEventData>(*event);
            ApplyNavalStatistics(record.distance, record.attackerPosition, record.defenderPosition);
            return kEventConsumed;
        }
        case _CVQEVT_SET_COMBAT_PHASE_: {
            const auto record = DecodeEvent<CVQCombatIntEventData>(*event);
            // A negative round number leaves m_round as it is. The value matters beyond display,
            // as SeedRound hashes it and Step compares it with its round limits.
            if (record.round >= 0) m_round = record.round;
            return kEventConsumed;
        }
        case _CVQEVT_COMBAT_PHASE_:
            // A round still queued when the battle ends does nothing, and since it skips Step it
            // queues no successor either. While m_inRound is set, RemoveUnit does not decide the
            // winner, so losses in mid-round cannot end the battle before both sides are done;
            // AfterRound makes that check.
            if (!m_ended) {
                m_inRound = true;
                Step();
                m_inRound = false;
                MarkWarsFought();
            }
            return kEventConsumed;
        case _CVQEVT_COMBAT_STARTED_:
            SetName((std::string(GetTypeName()) + " " + std::to_string(GetID().id) + " in Prov" +
                     std::to_string(m_province))
                        .c_str());
            // Guards the start in the same way as a round: StartCombat checks the sides itself
            // once everything is prepared.
            m_inRound = true;
            StartCombat();
            m_inRound = false;
            return kEventConsumed;
        case _CVQEVT_COMBAT_ENDED_:
            EndCombat();
            return kEventConsumed;
        case _CVQEVT_COMBAT_RETREAT_: {
            const auto record = DecodeEvent<CVQRetreatEventData>(*event);
            if (record.side > 1) return kEventConsumed;
            // A province outside the map counts as none.
            const int province = record.province >= 1 && record.province < GetProvinceCount() ? record.province : 0;
            // Only the null identity asks the whole side to retreat; a unit that is gone retreats no more.
            CVQUnit* unit = record.unit.IsNull() ? nullptr : CVQUnit::Find(record.unit);
            if (!record.unit.IsNull() && (!unit || unit->m_deleted)) return kEventConsumed;
            RetreatUnit(unit, province, record.side == 1);
            return kEventConsumed;
        }
        case _CVQEVT_SET_COMBAT_EVENT_: {
            const int kind = DecodeEvent<CVQIntData>(*event).value;
            // Kinds 0 to 6 are accepted; another value leaves the running combat event and its end
            // date untouched.
            if (kind < 0 || kind > 6) return kEventConsumed;
            m_combatEvent = kind;
            // The end counts from the date the roll was made, so every machine agrees on it.
            m_combatEventUntil = event->GetDate();
            m_combatEventUntil.AddHours(12);
            return kEventConsumed;
        }
        case _CVQEVT_KILL_LEADER_: {
            const CVQID leaderId = FieldID(*event, 26);
            auto* leader = dynamic_cast<CVQLeader*>(LookupIdentity(leaderId));
            if (!leader) return kEventConsumed;
            if (CVQCountry* country = ::GetCountry(leader->m_countryId)) country->victoryPoints += 25.0f + leader->m_rank;
            // Both sides are asked because the event is read only for the leader's identity, not
            // for the side the leader fought on.
            m_attackers->RequestReplacementLeader(leader);
            m_defenders->RequestReplacementLeader(leader);
            return kEventConsumed;
        }
        default:
            return kEventNotHandled;
    }
}

// ---- Joins and removals --------------------------------------------------------------------

void CVQCombat::AddUnit(CVQUnit* unit, bool attacker) {
    // The unit must be on neither side yet, so a repeated join event has no effect. Both sides are
    // told of the join, with the flag saying which one the unit belongs to; the unit is then
    // informed, and last the history.
    if (!unit || unit->m_deleted) return;
    if (m_attackers->Holds(unit) || m_defenders->Holds(unit)) return;
    m_attackers->JoinUnit(unit, attacker);
    m_defenders->JoinUnit(unit, attacker);
    if (IsBombardment())
        unit->OnBombardStarted(this, attacker);
    else
        unit->OnCombatStarted(this, attacker ? 1 : 0);
    if (g_battleHistory) g_battleHistory->RecordUnit(*this, *unit, attacker);
}

// Does not touch the sides directly. The authoritative machine broadcasts the join, and AddUnit
// runs when HandleEvent receives it; elsewhere the call does nothing.
void CVQCombat::JoinAsAttacker(CVQUnit* unit) {
    if (!unit || unit->m_deleted || !IsCombatAuthority()) return;
    CVQEvent::ProcessBroadcastNow(
        std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_ADD_UNIT_, GetID(), GetID(), unit->GetID(), 1));
}

// The counterpart of JoinAsAttacker, with side 0 in the event.
void CVQCombat::JoinAsDefender(CVQUnit* unit) {
    if (!unit || unit->m_deleted || !IsCombatAuthority()) return;
    CVQEvent::ProcessBroadcastNow(
        std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_ADD_UNIT_, GetID(), GetID(), unit->GetID(), 0));
}

namespace {

// True only if the side has at least one unit and each of them is hostile to the given one. An
// empty side gives false, as does finding the unit itself there.
bool EverySideUnitEngages(const CVQCombatant& side, const CVQUnit* unit) {
    bool any = false;
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        // Hostility decides; which kinds meet in which battle is the combat server's offer.
        if (node->value == unit || !node->value->IsHostileTo(unit)) return false;
        any = true;
    }
    return any;
}

// A unit without a mission, or with one of type kMissionNone, bombs nothing, whatever its target
// says.
bool MissionBombs(const CVQUnit* unit, int province) {
    return unit->m_mission && unit->m_mission->m_type != kMissionNone && unit->m_mission->m_target == province;
}

}  // namespace

// More than a question: when the unit fits, it is also joined through a broadcast. Being hostile
// to all the defenders puts it with the attackers, and the reverse with the defenders. Must not be
// called just to look.
bool CVQCombat::CanUnitJoin(CVQUnit* unit) {
    if (!unit || !IsCombatAuthority()) return false;
    if (m_attackers->Holds(unit) || m_defenders->Holds(unit)) return false;
    if (m_type == kBattleArtillery && !unit->IsArmy()) return false;
    const bool a = EverySideUnitEngages(*m_attackers, unit);
    const bool d = EverySideUnitEngages(*m_defenders, unit);
    if (d) {
        // A unit hostile to both sides belongs to neither and stays out.
        if (a) return false;
        // Hostility is not enough to join the attackers of an air attack. An air unit must have a
        // mission against the province it is over; in an artillery battle a unit qualifies if its
        // mission targets the battle's province and no division is out of stock.
        if (IsAirAttack()) {
            const bool airOverOwn = unit->IsAir() && MissionBombs(unit, unit->GetLocation());
            const bool artillery = m_type == kBattleArtillery && MissionBombs(unit, m_province) &&
                                   !unit->HasDivisionOutOfStock();
            if (!airOverOwn && !artillery) return false;
        }
        JoinAsAttacker(unit);
        return true;
    }
    if (a) {
        // True without a join: a strategic bombardment takes no defending unit here. The two
        // returns below likewise accept without joining, for air units and for units that are
        // neither in the province nor bombing it.
        if (m_type == kBattleStrategic) return true;
        if (IsAirAttack()) {
            if (unit->IsAir()) return true;
            if (unit->GetLocation() != m_province && !MissionBombs(unit, m_province)) return true;
        }
        JoinAsDefender(unit);
        return true;
    }
    return false;
}

// Attackers are required; defenders may be absent only in the three types named below. A unit
// found on both sides makes the battle invalid.
bool CVQCombat::HasBothSides() const {
    if (m_attackers->IsEmpty()) return false;
    // A strike on a province itself has no defending unit.
    if (m_defenders->IsEmpty())
        return m_type == kBattleStrategic || m_type == kBattlePortStrike || m_type == kBattleAirBaseStrike;
    for (auto* node = m_attackers->GetUnits().GetHeadNode(); node; node = node->next)
        if (!node->removed && m_defenders->Holds(node->value)) return false;
    return true;
}

bool CVQCombat::RemoveUnit(CVQUnit* unit, bool attacker) {
    if (!unit) return false;
    // A fleet still in the sea zone keeps fighting: a move order does not take it out.
    if (m_type == kBattleNaval && !unit->m_deleted && unit->GetDivisionCount() > 0 &&
        unit->GetLocation() == m_province)
        return false;
    // The named side is tried first and then the other, so a wrong side flag still finds the unit.
    // The second call runs only if the first removed nothing.
    const bool removed = GetSide(attacker).RemoveUnit(unit) || GetSide(!attacker).RemoveUnit(unit);
    if (!removed) return false;
    // The unit is told that the battle is over only when neither side holds it any longer.
    if (!m_attackers->Holds(unit) && !m_defenders->Holds(unit)) {
        if (IsBombardment())
            unit->OnBombardEnded(this);
        else
            unit->OnCombatEnded(this);
    }
    // Every machine gets the removal, so every machine ends the battle here, not only the host.
    if (!m_inRound && !m_ended && m_started && CheckSides()) DecideWinner();
    return true;
}

// Unlike RemoveUnit, this does not call back into the unit and does not decide the winner; the
// m_leftField flag it may set is picked up by the next CheckSides. The unit must still exist
// during the call, since ReplaceLeaderOf receives it by reference.
void CVQCombat::ForgetUnit(CVQUnit* unit) {
    // A side under a walk keeps its node marked; emptied, so the walk never reaches the unit.
    for (CVQCombatant* side : {m_attackers.get(), m_defenders.get()}) {
        CList<CVQUnit*>& units = side->GetUnits();
        for (auto* node = units.GetHeadNode(); node;) {
            // Read before the removal, because RemoveAt may take the node away.
            auto* next = node->next;
            if (node->value == unit) {
                node->value = nullptr;
                units.RemoveAt(node);
                // The side's last unit is gone: it has left the field.
                if (side->IsEmpty()) side->m_leftField = true;
                side->ReplaceLeaderOf(*unit);
            }
            node = next;
        }
    }
}

void CVQCombat::HandleLeaderKilled(const CVQLeader* leader) {
    m_attackers->CheckLeaderKilled(leader);
    m_defenders->CheckLeaderKilled(leader);
}

// ---- Start, rounds and end -----------------------------------------------------------------

void CVQCombat::PrepareRound() {
    // The marks are cleared before the sides prepare, so those set during the preparation last for
    // the round.
    std::fill(std::begin(m_roundModifierSeen), std::end(m_roundModifierSeen), uint8_t{0});
    m_attackers->PrepareRound(*m_defenders);
    m_defenders->PrepareRound(*m_attackers);
}

void CVQCombat::SendRoundNumber() {
    if (!IsCombatAuthority()) return;
    CVQEvent::PostBroadcast(std::make_unique<CVQCombatIntEvent>(GetID(), m_type, GetID(), m_round));
}

// StartCombat and AfterRound each queue one round, and only if the battle goes on, so one is
// pending at a time. A further call would give the battle two rounds in the hour. The event is
// local because each machine queues its own.
void CVQCombat::ScheduleNextRound() {
    CGameDate due = GetCurrentDate();
    due.AddHours(1);
    CVQEvent::PostLocalAt(std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_PHASE_, GetID(), m_type, GetID(),
                                                           GetCurrentDate()),
                          due);
}

void CVQCombat::StartCombat() {
    // From here on RemoveUnit may end the battle. Before the start it must not, as the sides are
    // still being filled.
    m_started = true;
    PrepareRound();
    SendRoundNumber();
    if (g_battleHistory) g_battleHistory->ReopenBattle(*this);
    // Every machine runs the rounds, so every machine schedules the first one; the sides are
    // replicated, so every machine finds the same.
    if (CheckSides() || IsDefenderGone())
        DecideWinner();
    else
        ScheduleNextRound();
    // Posted even when the battle was decided just above; the end is merely queued then, so the
    // sides can still be read.
    PostStartMessages();
}

void CVQCombat::PostStartMessages() {
    if (!g_player || !g_interface) return;
    const int player = g_player->GetIndex();
    const SStartMessage* message = nullptr;
    for (const SStartMessage& row : kStartMessages)
        if (row.type == m_type) message = &row;
    if (!message) return;
    const CProvince* province = ::GetProvince(m_province);
    const std::string place = province ? province->GetName() : std::string();
    const int window =
        m_type == kBattleTactical || m_type == kBattleSea ? kBombardmentWindowNumber : kBattleWindowNumber;
    // The other side's leading country is the subject: the attacker for the defender's message.
    const int attacker = m_attackers->GetLeaderCountry(), defender = m_defenders->GetLeaderCountry();
    // The player gets the defender's message if listed among the defenders without a unit among
    // the attackers, and the attacker's in the reverse case. A player involved on neither side
    // gets none.
    if (ListsCountry(*m_defenders, player) && !SideHoldsUnitOf(*m_attackers, player))
        PostMessageWith2ArgsAtPosition(message->defending, attacker, "", place, CountryNameOf(attacker), GetID(),
                                       window);
    else if (ListsCountry(*m_attackers, player) && !SideHoldsUnitOf(*m_defenders, player))
        PostMessageWith2ArgsAtPosition(message->attacking, defender, "", place, CountryNameOf(defender), GetID(),
                                       window);
}

void CVQCombat::MarkWarsFought() {
    // Every war between the two sides' countries was fought until today.
    std::vector<int> attackers, defenders;
    // Gathers the owners of the units still present, without duplicates, so each pair of countries
    // is looked at once. It runs after Step, so units removed during the round no longer count.
    const auto collect = [](const CVQCombatant* side, std::vector<int>& ids) {
        if (!side) return;
        for (auto* node = side->GetUnits().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && std::find(ids.begin(), ids.end(), node->value->m_owner) == ids.end())
                ids.push_back(node->value->m_owner);
    };
    collect(m_attackers.get(), attackers);
    collect(m_defenders.get(), defenders);
    for (int a : attackers) {
        const CVQCountry* attacker = GetCountry(a);
        if (!attacker) continue;
        for (int d : defenders)
            if (attacker->IsAtWarWith(d))
                if (CVQWar* war = attacker->GetDiplomacy().FindWarWith(d)) war->m_endDate = GetCurrentDate();
    }
}

// One round, in a fixed order: seed, surprise, combat events, leaders, modifiers, fire, fort
// damage, losses, then retreats and the check for the end. The order has to be the same on every
// machine, because the draws come from one shared sequence.
void CVQCombat::Step() {
    SeedRound();
    if (m_firstRound) {
        const int side = RollSurprise();
        if (side >= 0) {
            // RollSurprise names the side that is surprised, not the one that gains. The event
            // carries that side's first unit, so a side without one is skipped.
            CVQCombatant& surprised = GetSide(side == 1);
            if (!surprised.GetUnits().IsEmpty() && surprised.GetUnits().GetHead())
                CVQEvent::ProcessNow(std::make_unique<CVQCombatUnitEvent>(
                    _CVQEVT_COMBAT_SURPRISE_, GetID(), GetID(), surprised.GetUnits().GetHead()->GetID(),
                    static_cast<uint8_t>(side)));
        }
    }
    if (m_type == kBattleLand) {
        m_attackers->RollCombatEvents();
        m_defenders->RollCombatEvents();
    }
    // Tested before the round number goes up: a step that begins with m_round at 5 ends an air
    // battle without firing. Returning here also skips AfterRound, so no further round is queued.
    if (m_type == kBattleAir && m_round > 4) {
        DecideWinner();
        return;
    }
    m_attackers->PickLeader();
    m_defenders->PickLeader();
    PrepareRound();
    ++m_round;
    // The surprise roll stays open until the number is above 0; after that m_firstRound is cleared
    // and the roll is not repeated.
    if (m_round > 0) {
        SendRoundNumber();
        m_firstRound = false;
    }
    // From round 9 a surprised side recovers. PrepareRound has already run, so this round's
    // preparation still saw the flag. Once the event clears it, later rounds skip the side.
    if (m_round > 8) {
        for (bool attacker : {true, false}) {
            CVQCombatant& side = GetSide(attacker);
            if (!side.m_surprised || side.GetUnits().IsEmpty() || !side.GetUnits().GetHead()) continue;
            CVQEvent::ProcessNow(std::make_unique<CVQCombatUnitEvent>(
                _CVQEVT_COMBAT_SURPRISE_END_, GetID(), GetID(), side.GetUnits().GetHead()->GetID(), attacker ? 1 : 0));
        }
    }
    // Both sides fire before either takes its losses, so the attackers' fire does not thin out the
    // defenders before they answer. Fort damage must come between the two, as it is summed from
    // the defenders' pending strength losses.
    m_attackers->Fire(*m_defenders);
    m_defenders->Fire(*m_attackers);
    ApplyFortressDamage();
    m_attackers->ApplyLosses();
    m_defenders->ApplyLosses();
    if (m_type == kBattleNaval && m_round == 1) {
        m_attackers->FinishCrippledShips();
        m_defenders->FinishCrippledShips();
    }
    // Retreats are requested by the authoritative machine alone. One attacking unit is enough to
    // call the whole attack off: it stands in province 0 without moving, or its plan answers 1.
    // The defenders' plans are asked only if the attackers stay, and there any answer but 0
    // counts. The null unit stands for the whole side.
    if (IsCombatAuthority() && !m_attackers->m_leftField && !m_defenders->m_leftField) {
        bool attackerQuits = false;
        for (auto* node = m_attackers->GetUnits().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value &&
                ((node->value->GetLocation() == 0 && !node->value->IsMoving()) || PlanCallsOff(node->value) == 1))
                attackerQuits = true;
        bool defenderQuits = false;
        if (!attackerQuits)
            for (auto* node = m_defenders->GetUnits().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && PlanCallsOff(node->value) != 0) defenderQuits = true;
        if (attackerQuits)
            m_attackers->RequestRetreat(nullptr, m_province);
        else if (defenderQuits)
            m_defenders->RequestRetreat(nullptr, m_province);
    }
    AfterRound();
}

// A unit without an agent, or whose agent is not a plan, gives 0 and so fights on.
int CVQCombat::PlanCallsOff(CVQUnit* unit) {
    CAIPlan* plan = unit->m_agent ? unit->m_agent->AsPlan() : nullptr;
    return plan ? plan->ShouldCallOffAttack(this) : 0;
}

void CVQCombat::AfterRound() {
    if (m_ended) return;
    // Every machine fights the same rounds, so every machine ends the battle at the same round.
    if (CheckSides())
        DecideWinner();
    else
        ScheduleNextRound();
}

// Not a plain query: for the types from kBattleLand to kBattleAir it marks a side without units as
// having left the field. The range test relies on the numeric order of the type constants. In
// other types the flag has to come from elsewhere, for instance ForgetUnit.
bool CVQCombat::CheckSides() {
    if (m_type >= kBattleLand && m_type <= kBattleAir)
        for (CVQCombatant* side : {m_attackers.get(), m_defenders.get()})
            if (side->CountUnits() == 0) side->m_leftField = true;
    return m_attackers->m_leftField || m_defenders->m_leftField;
}

// Returns 1 if the attackers are surprised, 0 if the defenders are, and -1 for no surprise. A
// positive c favours the attackers. With both factors at 1.0, an attacking leader of skill 20 with
// kTraitTricks gives 53; a defending skill of 30 leaves 23, a chance of 23 in 1000. A country
// factor of 1.1 against 1.0 would add 10.
int CVQCombat::RollSurprise() {
    const CVQLeader* attackLeader = SurpriseLeader(*m_attackers);
    const CVQLeader* defendLeader = SurpriseLeader(*m_defenders);
    const float sa = SurpriseFactor(::GetCountry(m_attackers->GetLeaderCountry()), m_type);
    const float sd = SurpriseFactor(::GetCountry(m_defenders->GetLeaderCountry()), m_type);
    float c = (sa - 1.0f) * 100.0f - (sd - 1.0f) * 100.0f;
    if (attackLeader) c += static_cast<float>(attackLeader->m_skill) + (attackLeader->HasTrait(kTraitTricks) ? 33.0f : 0.0f);
    if (defendLeader) c -= static_cast<float>(defendLeader->m_skill) + (defendLeader->HasTrait(kTraitTricks) ? 33.0f : 0.0f);
    // The side at risk may have a leader with kTraitSpotter, who moves c by 33 in its favour: a c
    // of 33 against the defenders drops to 0 and with it the chance. When c is exactly 0, no
    // number is drawn.
    if (c < 0.0f) {
        if (attackLeader && attackLeader->HasTrait(kTraitSpotter)) c += 33.0f;
        if (m_random.Next() % 1000 < std::lround(-c)) return 1;
    } else if (c > 0.0f) {
        if (defendLeader && defendLeader->HasTrait(kTraitSpotter)) c -= 33.0f;
        if (m_random.Next() % 1000 < std::lround(c)) return 0;
    }
    return -1;
}

void CVQCombat::ApplyFortressDamage() {
    // Sums what the defending land divisions are about to lose this round, so it has to be called
    // before ApplyLosses.
    float pending = 0.0f;
    for (auto* node = m_defenders->GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        for (const auto& division : node->value->m_divisions)
            if (division->GetKind() == kUnitLand) pending += division->m_pendingStrengthLoss;
    }
    // The floor keeps d above 0, so a fort wears a little even in a round without losses. In an
    // artillery battle the attackers' bombardment values may raise d, but do not lower it.
    float d = std::max(MiscCombat(130) * pending, 0.00025f);
    if (m_type == kBattleArtillery) {
        float artillery = 0.0f;
        for (auto* node = m_attackers->GetUnits().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value)
                for (const auto& division : node->value->m_divisions) artillery += division->m_artilleryBombardment;
        d = std::max(d, MiscCombat(115) * artillery);
    }
    CProvince* province = ::GetProvince(m_province);
    if (!province) return;
    const auto damageOf = [&](int type) {
        const CBuilding& fort = province->GetBuilding(type);
        const float level = fort.currentSize;
        // A round takes at most one level and not more than is left. With d = 4, a level of 5 and
        // a maximum of 10, the base is 0.4 and the factor 0.5 x 0.8 + 0.2 = 0.6, giving 0.24. A
        // fort at its full size takes the whole 0.4, and a worn one proportionally less, down
        // towards a fifth.
        float damage = std::min(level, std::min(1.0f, d * 0.1f));
        const float maximum = fort.size;  // the building's own maximum, not the type's cap
        if (damage > 0.0f && maximum > 0.0f) damage *= (level / maximum) * 0.8f + 0.2f;
        return damage;
    };
    const float land = damageOf(kBuildingTypeLandFort);
    const float coastal = damageOf(kBuildingTypeCoastalFort);
    if (land > 0.0f || coastal > 0.0f)
        CVQEvent::ProcessNow(std::make_unique<CVQFortressEvent>(province->GetID(), land, coastal));
}

void CVQCombat::DecideWinner() {
    // The end can be reached from a round, a removal or the start; the flag makes the results go
    // out once.
    if (m_winnerDecided) return;
    m_winnerDecided = true;
    const int winner = GetWinner();
    // A winner of -1 skips this block. The decisive result is worked out before SendBattleResults,
    // which puts it in the losers' events.
    if (winner >= 0) {
        CVQCombatant& won = GetSide(winner == 1);
        won.CollectCountries();
        CheckDecisiveResult(won, GetSide(winner != 1));
    }
    // Every machine reaches the end by itself (the round that ends the battle runs everywhere),
    // so the end is queued here and sent to nobody. It runs after the results, which still
    // read the winners' units.
    auto ended = std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_ENDED_, GetID(), m_type, GetID(), GetCurrentDate());
    ended->SetSend(false);
    ended->SetRunLocally(true);
    g_scheduler.Push(std::move(ended), true);
    SendBattleResults();
    // The authoritative machine also queues the ending for a server object, behind the battle's
    // own copy.
    if (!IsCombatAuthority()) return;
    auto toServer =
        std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_ENDED_, CVQID(kIdTypeServer, 2), m_type, GetID(), GetCurrentDate());
    toServer->SetSend(false);
    toServer->SetRunLocally(true);
    g_scheduler.Push(std::move(toServer), true);
}

// Compares divisions joined with those still present. If 20000 joined the winner and 16000 remain,
// it lost 4000; if 15000 joined the loser and 3000 remain, it lost 12000. The result is decisive:
// 4000 is under half of 12000, and 12000 is at least 0.666 of 15000. Both sides must have had
// 10000 or more joined.
bool CVQCombat::CheckDecisiveResult(CVQCombatant& winner, CVQCombatant& loser) {
    const int wd = winner.CountDivisions(), ld = loser.CountDivisions();
    const int wt = winner.m_divisionsJoined, lt = loser.m_divisionsJoined;
    m_decisive = wt >= 10000 && lt >= 10000 && wt - wd < static_cast<int>((lt - ld) * 0.5f) &&
                 lt - ld >= static_cast<int>(lt * 0.666f);
    return m_decisive;
}

// Such a strike can end with no defender having left, which GetWinner would call undecided.
// Setting the flag gives the attackers the win unless they have left too; their countries are
// collected here because DecideWinner does so only for a winner it already knows.
void CVQCombat::MarkStrikeDroveDefenderOff() {
    if (m_type == kBattlePortStrike || m_type == kBattleAirBaseStrike || m_type == 10 || m_type == kBattleRunway) {
        m_attackers->CollectCountries();
        m_defenders->m_leftField = true;
    }
}

void CVQCombat::SendBattleResults() {
    if (m_type == kBattleStrategic) return;
    // Every machine marks it: the battle's end, which every machine records in the saved
    // history, reads it.
    MarkStrikeDroveDefenderOff();
    if (!IsCombatAuthority()) return;
    // If both or neither side left, the defenders stand in as won and the attackers as lost. These
    // are then mere labels: send is false, so no win or loss event goes out and both get the
    // undecided notice.
    const bool attackerWon = !m_attackers->m_leftField && m_defenders->m_leftField;
    CVQCombatant& won = attackerWon ? *m_attackers : *m_defenders;
    CVQCombatant& lost = attackerWon ? *m_defenders : *m_attackers;
    const bool send = m_attackers->m_leftField != m_defenders->m_leftField;
    CProvince* province = ::GetProvince(m_province);
    // A strike on the province itself may have no defending country; its owner is then told of the
    // loss.
    if (lost.m_countries.empty() && province && province->GetOwnerId() >= 0)
        lost.m_countries.push_back(province->GetOwnerId());

    if (send && m_type == kBattleLand && IsLandTerrainProvince(province) && ::GetCountry(won.GetLeaderCountry())) {
        // Picks who takes the province among the winner's units that stand in it. The leading
        // country is kept once found; otherwise the last such unit's owner remains. With no unit
        // there it stays -1 and the province is not captured.
        int candidate = -1;
        for (auto* node = won.GetUnits().GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value || node->value->GetLocation() != m_province) continue;
            if (candidate < 0 || candidate != won.GetLeaderCountry()) candidate = node->value->m_owner;
        }
        if (CVQCountry* captor = ::GetCountry(candidate)) province->ResolveCapture(province->GetCaptor(captor), captor);
    }

    const std::vector<int32_t> losers(lost.m_countries.begin(), lost.m_countries.end());
    // True in the first winning country's event alone, so that event can be told apart when
    // several allies win together.
    bool first = true;
    for (int country : won.m_countries) {
        if (send)
            CVQEvent::PostBroadcast(std::make_unique<CVQBattleWonEvent>(CVQID(kIdTypeCountry, country), m_province,
                                                                        m_type == kBattleAir ? 1 : 0, GetID(),
                                                                        losers, first));
        first = false;
        // The last argument is 0 for a win, 1 for a loss and 2 for a battle without a clear
        // result.
        NotifyBattleResult(country, this, send ? 0 : 2);
    }
    for (int country : lost.m_countries) {
        if (send)
            CVQEvent::PostBroadcast(std::make_unique<CVQBattleLostEvent>(CVQID(kIdTypeCountry, country), m_province,
                                                                         m_decisive ? 1 : 0, GetID()));
        NotifyBattleResult(country, this, send ? 1 : 2);
    }
}

// Ends the battle without going through DecideWinner. The strike mark is made up for first, since
// the history entry written in EndCombat reads the flags.
void CVQCombat::EndAtHostsWord() {
    if (m_ended) return;
    if (!m_winnerDecided && m_type != kBattleStrategic) MarkStrikeDroveDefenderOff();
    EndCombat();
}

void CVQCombat::EndCombat() {
    if (m_ended) return;
    // Set before the sides finish, so a unit removed on the way out cannot start another decision
    // in RemoveUnit. The history is written last, after both sides have closed their accounts.
    m_ended = true;
    m_attackers->FinishCombat();
    m_defenders->FinishCombat();
    if (g_battleHistory) g_battleHistory->RecordBattleEnd(*this);
}

// The attackers' share of the combined weight, between 0 and 1. A side weighs its total strength
// times the average organisation of its units: 300 x 50 against 100 x 50 gives 15000 / 20000 =
// 0.75.
float CVQCombat::GetStrengthRatio() const {
    const auto weight = [](const CVQCombatant& side) {
        float strength = 0.0f, organisation = 0.0f;
        int units = 0;
        for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value) continue;
            strength += node->value->GetTotalStrength();
            organisation += node->value->GetAverageOrganisation();
            ++units;
        }
        // The floor of 0.001 keeps the division defined: two empty sides give 0.5 rather than 0 /
        // 0.
        return std::max(0.001f, strength * (units ? organisation / static_cast<float>(units) : 0.0f));
    };
    const float a = weight(*m_attackers), d = weight(*m_defenders);
    return a / (a + d);
}

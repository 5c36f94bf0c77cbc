// The unit server {2, 3}: on the host it turns move orders into timed move steps. The path goes
// to every peer (57), the step dates to the clients (53), and the server posts itself a
// move-update (66) for the arrival hour; each update moves the unit one province (52).
#include "combat/Combat.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <vector>

namespace {

// kPass leaves the entry alone and goes on to the next, kActed starts the walk again from the
// head, and kAbort ends it and makes RestartingWalk return false.
enum class EWalk { kPass, kActed, kAbort };

// Walks the list from its first entry; each time the step acts on an entry the walk starts over,
// for at most entries + extra actions, so that an entry that does not leave the list at once
// cannot hold the walk for ever. False when the step aborted the walk.
template <class Step>
bool RestartingWalk(CList<CVQCombat*>& list, int extra, Step&& step) {
    // The bound is fixed before the first action, so entries that the step adds do not raise it. A
    // list of 3 entries with extra 2 allows at most 5 actions.
    const int limit = list.GetCount() + extra;
    for (int actions = 0; actions < limit; ++actions) {
        // The step may unlink nodes, so it runs over a snapshot of the live entries. The loop
        // below stops at the first action, so no pointer from a snapshot is used after the list
        // may have changed.
        std::vector<CVQCombat*> entries;
        for (auto* node = list.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) entries.push_back(node->value);
        EWalk outcome = EWalk::kPass;
        for (CVQCombat* battle : entries) {
            outcome = step(battle);
            if (outcome != EWalk::kPass) break;
        }
        if (outcome == EWalk::kAbort) return false;
        if (outcome == EWalk::kPass) return true;
    }
    // Using up the allowed actions counts as a finished walk, just like a pass in which nothing
    // was done. Callers that need to know the result must look at the unit again.
    return true;
}

// Cancel, delete and allegiance switch share this record: the unit, then the bytes 1 and 0. What
// differs is the type and the addressee, which is the unit itself for a cancel and a country for
// the other two.
void PublishUnitServerEvent(uint16_t type, const CVQID& addressee, const CVQID& unit) {
    auto event = std::make_unique<CVQRecordEvent>(type, addressee);
    event->SetID(Rec::kUnitObject, unit).SetU8(Rec::kUnitFirst, 1).SetU8(Rec::kUnitSecond, 0);
    CVQEvent::ProcessBroadcastNow(std::move(event));
}

void PublishCancel(CVQUnit* unit) { PublishUnitServerEvent(_CVQEVT_UNITMOVECANCEL_, unit->GetID(), unit->GetID()); }

void PublishDelete(CVQUnit* unit) {
    PublishUnitServerEvent(_CVQEVT_UNITDELETE_, CVQID(kIdTypeCountry, unit->m_owner), unit->GetID());
}

// The carrier is filled in both when an army boards a fleet and when a unit leaves its carrier. An
// ordinary step passes an empty CVQID.
void PublishStep(CVQUnit* unit, int province, const CVQID& carrier) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVE_, unit->GetID());
    event->SetU16(Rec::kMoveProvince, static_cast<uint16_t>(province)).SetID(Rec::kMoveCarrier, carrier);
    CVQEvent::ProcessBroadcastNow(std::move(event));
}

// The move kind is 1 when the path replaces the current one and 0 when it is added to its end. If
// the record cannot be encoded, nothing is sent.
void PublishPath(CVQUnit* unit, bool replace, const std::vector<int>& path) {
    CVQUnitMovePathEventData record;
    record.header.type = _CVQEVT_UNITMOVEPATH_;
    record.header.addressee = unit->GetID();
    record.moveKind = replace ? 1 : 0;
    for (int p : path) record.provinces.push_back(static_cast<uint16_t>(p));
    if (std::optional<EventBlock> block = EncodeRecord(record))
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQEvent>(std::move(*block)));
}

// The unit keeps a plain pointer to the update so that CancelPendingMove can reach it later. The
// pointer must be stored before std::move hands the event over, because the local is empty
// afterwards.
void PostMoveUpdate(CVQUnit* unit, int province, const CGameDate& due) {
    auto update = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITSERVERUPDATE_, CVQID(kIdTypeServer, kServerUnits));
    update->SetID(Rec::kUpdateUnit, unit->GetID()).SetU16(Rec::kUpdateProvince, static_cast<uint16_t>(province));
    unit->SetPendingMoveEvent(update.get());
    CVQEvent::PostLocalAt(std::move(update), due);
}

CVQUnit* CarrierOf(const CVQUnit* unit) { return unit ? unit->m_carrier : nullptr; }

// Gives 0 when there is no carrier, the same value that stands for a unit without a location of
// its own.
int CarrierProvince(const CVQUnit* unit) {
    const CVQUnit* carrier = CarrierOf(unit);
    return carrier ? carrier->GetLocation() : 0;
}

CGameDate HoursFromNow(int64_t hours) {
    CGameDate date = GetCurrentDate();
    date.AddHours(hours);
    return date;
}

}  // namespace

// Orders for units arrive here and leave as new events, mostly addressed to the unit concerned.
// AddDestination's own result is handed back unchanged, so a refused move order returns -1 to the
// caller.
int CVQUnitServer::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const uint16_t type = event->GetType();
    switch (type) {
        case _CVQEVT_UNIT_PATROL_: {
            CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kPatrolUnit));
            if (!unit) return kEventConsumed;
            auto patrol = std::make_unique<CVQRecordEvent>(_CVQEVT_UNIT_PATROL_, unit->GetID());
            patrol->SetID(Rec::kPatrolUnit, unit->GetID()).SetU8(Rec::kPatrolByte, FieldU8(*event, Rec::kPatrolByte));
            CVQEvent::ProcessBroadcastNow(std::move(patrol));
            return kEventConsumed;
        }
        case _CVQEVT_UNITMOVE_ADD_DEST_: {
            const auto order = DecodeEvent<CVQUnitMoveAddDestEventData>(*event);
            // A player's order is not forced, so a unit that is moving in retreat refuses it
            // whatever its type.
            return AddDestination(CVQUnit::Find(order.unit), order.province, order.replacePath != 0,
                                  CGameDate::FromStamp(order.earliestStart), false);
        }
        case _CVQEVT_GOTO_FRIENDLY_PROVINCE_:
            OnGotoFriendlyProvince(event);
            return kEventNotHandled;
        case _CVQEVT_UNITSERVERUPDATE_:
            OnMoveUpdate(event);
            return kEventNotHandled;
        case _CVQEVT_SET_UNIT_CONTROL_: {
            CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kControlUnit));
            CVQCountry* country = GetCountry(FieldI32(*event, Rec::kControlCountry));
            if (!unit || !country) return kEventConsumed;
            // The owner is read before the switch event is processed, since that may change
            // m_owner. The control event sent afterwards therefore carries the previous owner in
            // the country field, not the new one.
            const int previousOwner = unit->m_owner;
            PublishUnitServerEvent(_CVQEVT_SWITCH_ALLEGIANCE_, country->GetID(), unit->GetID());
            auto control = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_UNIT_CONTROL_, unit->GetID());
            control->SetID(Rec::kControlUnit, unit->GetID())
                .SetI32(Rec::kControlCountry, previousOwner)
                .SetU8(Rec::kControlByte, FieldU8(*event, Rec::kControlByte));
            CVQEvent::ProcessBroadcastNow(std::move(control));
            return kEventConsumed;
        }
        case _CVQEVT_LOAD_ON_SHIP_:
        case _CVQEVT_LOAD_PARATROOPER_:
        case _CVQEVT_UNLOAD_PARATROOPER_: {
            // All three orders have the same two IDs. The relay keeps the type and both fields,
            // and is addressed to the object named second.
            const CVQID second = FieldID(*event, Rec::kParatroopSecond);
            auto relay = std::make_unique<CVQRecordEvent>(type, second);
            relay->SetID(Rec::kParatroopFirst, FieldID(*event, Rec::kParatroopFirst)).SetID(Rec::kParatroopSecond, second);
            CVQEvent::ProcessBroadcastNow(std::move(relay));
            return kEventNotHandled;
        }
        default:
            return kEventNotHandled;
    }
}

// Works through its cases in a fixed order: refusal, stop order, leaving bombardments and battles,
// checking the target, then path and first step. It returns -1 only for a deleted unit or one
// already moving in retreat; a null unit, a dropped order and a missing path all give 0. StopUnit
// relies on that difference.
int CVQUnitServer::AddDestination(CVQUnit* unit, int destination, bool replace, const CGameDate& earliest, bool forced) {
    if (!unit) return 0;
    if (unit->m_deleted) return -1;
    // Being forced helps air units only. A retreating army or fleet that is already moving gets -1
    // even from StopUnit, which then deletes the fleet and leaves the army on its way.
    if (!(forced && unit->IsAir()) && unit->m_retreating && unit->IsMoving()) return -1;
    const int location = unit->GetLocation();

    // A stop order: the destination is where the unit stands.
    if (replace && destination == location && unit->IsMoving()) {
        // StopUnit does not cancel the move of an army that is in combat and has a location, so
        // that case is settled here. The army asks to retreat from the battles it attacks in other
        // provinces; battles where it stands are left alone.
        if (unit->IsArmy() && unit->IsInCombat()) {
            const int retreat = unit->GetRetreatProvince();
            RestartingWalk(unit->m_battles, 1, [&](CVQCombat* battle) {
                if (battle->GetProvince() == location || !battle->GetAttackers().Holds(unit)) return EWalk::kPass;
                battle->GetAttackers().RequestRetreat(unit, retreat);
                return EWalk::kActed;
            });
            // While the army still attacks somewhere, its move and the pending update stay as they
            // are.
            if (unit->IsAttackerInCombat()) return 0;
            CancelPendingMove(unit);
            PublishCancel(unit);
            return 0;
        }
        StopUnit(unit);
        return 0;
    }

    // An army that attacks in a bombardment is pulled out of it, and the order dropped.
    if (unit->IsArmy() && unit->IsAttackerInBombardment()) {
        const int retreat = unit->GetRetreatProvince();
        // An entry that stays in the list after the request is asked again on the next pass, up to
        // the bound: with 2 bombardments there are at most 4 requests.
        RestartingWalk(unit->m_bombardments, 2, [&](CVQCombat* bombardment) {
            if (!IsBombardmentGroup(bombardment->GetType()) || !bombardment->GetAttackers().HoldsCountry(unit->m_owner))
                return EWalk::kPass;
            bombardment->GetAttackers().RequestRetreat(unit, retreat);
            return EWalk::kActed;
        });
        PublishCancel(unit);
        return 0;
    }

    // A unit in combat has to get free before it may take a new path. Battles elsewhere are
    // released at once, the one where it stands only when it is the last in the list.
    if (unit->IsInCombat()) {
        const int retreat = unit->GetRetreatProvince();
        bool leftOwnBattle = false;
        const bool mayLeave = RestartingWalk(unit->m_battles, 2, [&](CVQCombat* battle) {
            // A battle that has not yet reached its required round holds the unit and the whole
            // order is dropped. Releases made earlier in the same walk are not undone.
            if (battle->GetRound() < battle->GetRulesValue()) return EWalk::kAbort;
            if (battle->GetProvince() != location) {
                CVQCombatServer::ReleaseUnitFromCombat(battle, unit);
                return EWalk::kActed;
            }
            // The restart matters here. With a battle at home first and one elsewhere second, the
            // first pass skips home because the count is 2 and releases the other; once the count
            // is 1, the next pass releases home too.
            if (unit->m_battles.GetCount() == 1) {
                CVQCombatServer::ReleaseUnitFromCombat(battle, unit);
                leftOwnBattle = true;
                return EWalk::kActed;
            }
            return EWalk::kPass;
        });
        if (!mayLeave) return 0;
        RestartingWalk(unit->m_bombardments, 2, [&](CVQCombat* bombardment) {
            // The unit's side is found through its owner: if that country is among the attackers
            // the request goes to them, otherwise to the defenders.
            const bool attacks = bombardment->GetAttackers().HoldsCountry(unit->m_owner);
            (attacks ? bombardment->GetAttackers() : bombardment->GetDefenders()).RequestRetreat(unit, retreat);
            return EWalk::kActed;
        });
        if (leftOwnBattle) {
            auto retreatNow = std::make_unique<CVQRecordEvent>(_CVQEVT_UNIT_RETREAT_NOW_, unit->GetID());
            CVQEvent::ProcessBroadcastNow(std::move(retreatNow));
        }
        // The retreat province was read before the battles were left. If it is the province the
        // unit stands in, the order ends with a cancel and no new path is searched.
        if (retreat == location) {
            PublishCancel(unit);
            return 0;
        }
    }

    const CProvince* target = GetProvince(destination);
    if (!target) return 0;
    if (unit->IsArmy()) {
        // An army may be sent to water only if the province is always passable and a transport
        // fleet there can take it. EmbarkOnFleet makes the final choice of fleet on arrival.
        if (target->IsWater() && !(target->IsAlwaysPassable() && target->GetUnitList().FindTransportFleetFor(unit))) return 0;
        // Location 0 means the unit has no province of its own, as when it is aboard a carrier. It
        // must then be able to move to the destination itself.
        if (location == 0 && !unit->CanMoveTo(destination)) return 0;
    } else if (unit->IsAir()) {
        if (location == 0 && !unit->CanMoveTo(destination)) return 0;
    } else {
        // Before a fleet sets out, the units it carries are stopped. The list is copied because
        // stopping a passenger may change m_carried.
        const std::vector<CVQUnit*> carried = unit->m_carried;
        for (CVQUnit* passenger : carried) StopUnit(passenger);
    }

    // An added leg begins where the current path ends, a replacement where the unit stands. A unit
    // in 10 on its way to 14 and ordered to 20 searches from 14 when adding and from 10 when
    // replacing. Without a location, the carrier's destination is used.
    int start = unit->IsMoving() && !replace ? unit->GetDestination() : location;
    if (start == 0 && CarrierOf(unit)) start = CarrierOf(unit)->GetDestination();
    CVQPath& search = PathSearchFor(unit);
    if (!search.FindFor(unit, start, destination)) return 0;  // trace: no path
    const std::vector<int> path = search.GetPath();

    // Read before PublishPath, since the new path can itself make the unit count as moving.
    const bool wasMoving = unit->IsMoving();
    // If the new path begins with the province the unit is already heading for, the step under way
    // keeps its dates and its pending update. Otherwise that update is cancelled and a new first
    // step is timed below. A successful search must therefore give at least one province.
    const bool newFirst = replace && wasMoving && path.front() != unit->GetNextPathProvince();
    if (newFirst) CancelPendingMove(unit);
    PublishPath(unit, replace, path);
    // The path has to be published first, because the next province is read back from the unit.
    // For a leg added to a running move nothing is scheduled here; OnMoveUpdate times each later
    // step as the unit gets there.
    if (!wasMoving || newFirst) ScheduleStep(unit, unit->GetLocation(), unit->GetNextPathProvince(), earliest);

    if (unit->IsInCombat() || !unit->m_bombardments.IsEmpty()) {
        // Once the unit is on its new path it may not stay tied to fighting elsewhere, so both
        // lists are cleared of entries outside its present province.
        for (CList<CVQCombat*>* list : {&unit->m_battles, &unit->m_bombardments}) {
            RestartingWalk(*list, 2, [&](CVQCombat* battle) {
                if (battle->GetProvince() == unit->GetLocation()) return EWalk::kPass;
                CVQCombatServer::ReleaseUnitFromCombat(battle, unit);
                return EWalk::kActed;
            });
        }
    }
    return 0;
}

// A retreating unit is not halted but sent to its retreat province, and deleted if there is none.
// Any other moving unit gets a cancel, except an army in combat that has a location.
// AddDestination can call back into this method, so m_stopping records the units whose stop is
// still running.
void CVQUnitServer::StopUnit(CVQUnit* unit) {
    if (!unit) return;
    // A retreat whose re-route comes back here for the same unit (an air unit whose retreat
    // province is where it stands) would call itself without end: the second stop cancels the
    // move instead.
    if (std::find(m_stopping.begin(), m_stopping.end(), unit) != m_stopping.end()) {
        if (unit->IsMoving()) {
            CancelPendingMove(unit);
            PublishCancel(unit);
        }
        return;
    }
    m_stopping.push_back(unit);
    if (unit->m_retreating) {
        const int retreat = unit->GetRetreatProvince();
        if (retreat == 0) {
            PublishDelete(unit);
        } else if (AddDestination(unit, retreat, true, CGameDate(), true) == -1 && unit->IsFleet()) {
            CVQCountry* owner = GetCountry(unit->m_owner);
            // The pointers are copied first, as PostKillDivision may change m_divisions while the
            // loop runs.
            std::vector<CDivision*> divisions;
            for (auto& division : unit->m_divisions) divisions.push_back(division.get());
            for (CDivision* division : divisions)
                if (owner) owner->PostKillDivision(division, 0);
            PublishDelete(unit);
        }
    } else if (unit->IsMoving() && !(unit->IsArmy() && unit->IsInCombat() && unit->GetLocation() != 0)) {
        PublishCancel(unit);
    }
    // Each path after the push must reach this line. A return in between would leave the unit
    // marked, and its next stop would be taken for a nested one.
    std::erase(m_stopping, unit);
}

// The queued update is not removed but loses its addressee, so it no longer goes to the unit
// server when it falls due. The pointer is valid only while the event waits, which is why
// OnMoveUpdate clears it first.
void CVQUnitServer::CancelPendingMove(CVQUnit* unit) {
    if (!unit) return;
    if (CVQEvent* pending = unit->GetPendingMoveEvent()) pending->SetAddressee(CVQID());
    unit->SetPendingMoveEvent(nullptr);
}

// Times one step of the path and posts the update for its end. A travel time below 1 is raised to
// 1 hour, so an arrival always lies after its start.
void CVQUnitServer::ScheduleStep(CVQUnit* unit, int from, int to, const CGameDate& earliest) {
    if (!unit) return;
    if (from < 1) from = CarrierProvince(unit);
    const int hours = std::max(PathSearchFor(unit).GetTravelTime(unit, from, to), 1);
    CGameDate start = GetCurrentDate();
    // An earliest start in the past has no effect. With the clock at hour 100 and 8 hours of
    // travel, an earliest start of 106 gives arrival at 114 and one of 90 gives 108.
    if (earliest > start) start = earliest;
    CGameDate arrival = start;
    arrival.AddHours(hours);
    unit->m_stepStart = start;
    unit->m_movetime = arrival;
    unit->SendMoveDates();  // to the clients only: the host has set them already
    PostMoveUpdate(unit, to, arrival);
    unit->RefreshCounterPosition();
}

// Runs when a step falls due. It decides whether the unit may go in, waits or stops, then times
// the following step and publishes this one in the form that suits boarding, unloading or an
// ordinary move.
void CVQUnitServer::OnMoveUpdate(CVQEvent* event) {
    CVQUnit* unit = event ? CVQUnit::Find(FieldID(*event, Rec::kUpdateUnit)) : nullptr;
    if (!unit) return;
    // This event has now fired, so the pointer is dropped before a new update is posted or a stop
    // tries to cancel it.
    unit->SetPendingMoveEvent(nullptr);
    const int next = FieldU16(*event, Rec::kUpdateProvince);

    if (unit->IsArmy()) {
        if (unit->IsEnemyArmyInProvince(next)) {
            // A retreating army cannot fight its way in, so it loses all its divisions. Any other
            // army keeps its move and asks again for the same province after kWaitHours.
            if (unit->m_retreating) {
                const CProvince* province = GetProvince(next);
                CVQEvent::PostBroadcast(unit->KillAllDivisions(province ? province->GetOwnerId() : kNoCountry));
            } else {
                // Meanwhile the hourly arrival check attacks the province from where the army stands.
                PostMoveUpdate(unit, next, HoursFromNow(kWaitHours));
            }
            return;
        }
        // An army on a support attack does not enter the province even when no enemy army is
        // there.
        if (unit->m_mission && unit->m_mission->m_type == kMissionSupportAttack && !unit->m_retreating) {
            StopUnit(unit);
            return;
        }
    } else if (unit->IsInCombat() && !unit->m_retreating) {
        StopUnit(unit);
        return;
    }
    if (!unit->MayEnterProvince(next)) {
        StopUnit(unit);
        return;
    }
    // The path still begins with the province being entered, so entry 1 is the one after it. With
    // the path 12, 15, 18 and an update for 12, the step from 12 to 15 is timed now. This has to
    // come before PublishStep, which may change the path.
    if (unit->m_path.size() > 1) ScheduleStep(unit, next, unit->m_path[1], CGameDate());

    const CProvince* province = GetProvince(next);
    CVQUnit* carrier = CarrierOf(unit);
    if (province->IsWater() && unit->IsArmy()) {
        if (province->GetUnitList().FindTransportFleetFor(unit))
            EmbarkOnFleet(const_cast<CProvince*>(province), unit);
        else
            StopUnit(unit);
    } else if (province->IsLand() && unit->IsArmy() && unit->GetLocation() == 0 && carrier) {
        // The army is aboard and its next province is land, so the fleet must be able to unload
        // there; if not, the move is stopped.
        if (static_cast<CVQNavalUnit*>(carrier)->CanUnloadAt(next))
            PublishStep(unit, next, carrier->GetID());
        else
            StopUnit(unit);
    } else if (unit->IsAir() && unit->GetLocation() == 0 && carrier) {
        // The carrier is already in the province the air unit is heading for, so there is no step
        // to make.
        if (carrier->GetLocation() == next)
            StopUnit(unit);
        else
            PublishStep(unit, next, carrier->GetID());
    } else {
        PublishStep(unit, next, CVQID());
    }
}

// Puts the army on its own country's fleet with the most free room in the province. The army stays
// where it is when no fleet has room for at least 1.
void CVQUnitServer::EmbarkOnFleet(CProvince* seaProvince, CVQUnit* army) {
    if (!seaProvince || !army) return;
    const CVQCountry* owner = GetCountry(army->m_owner);
    const bool aiRules = owner && owner->IsAI() && !owner->GetMilitaryController().second;
    CVQNavalUnit* best = nullptr;
    int bestRoom = 0;
    for (auto* node = seaProvince->GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->value;
        if (node->removed || !unit || !unit->IsFleet() || unit->m_owner != army->m_owner) continue;
        if (aiRules) {
            // Under the AI rules a fleet whose step has begun is passed over, and a start in the
            // current hour counts as begun. A fleet with a later start can still be boarded if its
            // m_agent matches the army's.
            const bool stepStarted = unit->IsMoving() && unit->m_stepStart.GetTotalHours() <= GetCurrentDate().GetTotalHours();
            if (stepStarted || unit->m_agent != army->m_agent) continue;
        }
        auto* fleet = static_cast<CVQNavalUnit*>(unit);
        const int room = fleet->GetFreeTransportCapacity();
        // Only more room replaces the choice, so the first of equals wins: with rooms of 2, 5 and
        // 5 the second fleet is taken.
        if (!best || room > bestRoom) {
            best = fleet;
            bestRoom = room;
        }
    }
    if (!best || bestRoom < 1) return;
    PublishStep(army, best->GetLocation(), best->GetID());
}

// Sends the retreat to m_retreatTarget as one step timed over the whole way. Without a path it
// returns false and has published and changed nothing.
bool CVQUnitServer::ReplanRetreatStep(CVQUnit* unit) {
    if (!unit) return false;
    CVQPath& search = PathSearchFor(unit);
    if (!search.FindFor(unit, unit->GetLocation(), unit->m_retreatTarget)) return false;
    PublishPath(unit, true, search.GetPath());
    const int from = unit->GetLocation() != 0 ? unit->GetLocation() : CarrierProvince(unit);
    const int hours = std::max(search.GetTravelTime(unit, from, unit->m_retreatTarget), 1);
    CGameDate start = GetCurrentDate();
    // The hours already spent count towards the step. At hour 100 with a delay of 3 and a travel
    // time of 10, the step starts at 97 and arrives at 107.
    start.AddHours(-static_cast<int64_t>(unit->m_retreatDelay));
    CGameDate arrival = start;
    arrival.AddHours(hours);
    unit->m_stepStart = start;
    unit->m_movetime = arrival;
    unit->SendMoveDates();  // to the clients only: the host has set them already
    PostMoveUpdate(unit, unit->m_retreatTarget, arrival);
    return true;
}

// Gives the hours for a step without changing the unit. For an army aboard, the from argument is
// replaced by the carrier's province. A garrison division gives kCannotMove, so callers must test
// for that before using the result as hours.
int CVQUnitServer::ComputeMoveTime(const CVQUnit* unit, int from, int to) {
    if (!unit) return 1;
    if (unit->IsArmy() && unit->GetLocation() == 0 && CarrierOf(unit)) from = CarrierProvince(unit);
    if (unit->IsArmy() && unit->HasGarrisonDivision()) return kCannotMove;
    return std::max(PathSearchFor(unit).GetTravelTime(unit, from, to), 1);
}

// Plans no route: a unit standing in a province it may not enter is disbanded, and one that may be
// there is left alone. The unit comes from the event's field or, failing that, from its addressee.
void CVQUnitServer::OnGotoFriendlyProvince(CVQEvent* event) {
    if (!event) return;
    CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kUnitObject));
    if (!unit) unit = CVQUnit::Find(event->GetAddressee());
    if (!unit || unit->MayEnterProvince(unit->GetLocation())) return;
    const int controllerId = unit->GetControllingCountryId();
    CVQCountry* controller = GetCountry(controllerId);
    // Copied because PostRemoveDivision may change the unit's own list during the loop.
    std::vector<CDivision*> divisions;
    for (auto& division : unit->m_divisions) divisions.push_back(division.get());
    for (CDivision* division : divisions) {
        division->m_location = 0;
        if (controller) controller->PostRemoveDivision(division, 0);
    }
    // The divisions are dealt with through the controlling country, but the disband event goes to
    // the owner, which may be another country.
    auto disband = std::make_unique<CVQRecordEvent>(_CVQEVT_DISBAND_UNIT_, CVQID(kIdTypeCountry, unit->m_owner));
    disband->SetID(Rec::kUnitObject, unit->GetID()).SetU8(Rec::kUnitFirst, 1);
    CVQEvent::PostBroadcast(std::move(disband));
}

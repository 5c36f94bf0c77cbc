// The combat server {2, 2}: on the host it decides when battles and bombardments begin and which
// units take part, and publishes each decision as battle events that every peer runs.
#include "combat/Combat.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "core/NewIdentity.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "events/net/Network.h"
#include "military/ConvoyRoutes.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "world/Building.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Dates are compared as whole hours, so a test such as HoursSince(x) > 23 first passes 24 hours
// after x: a strike at hour 100 allows the next at hour 124.
int32_t Now() { return GetCurrentDate().GetTotalHours(); }
int32_t HoursSince(const CGameDate& date) { return Now() - date.GetTotalHours(); }

// Splits air missions in two for the bombardments: units for which this is true go with
// kBattleStrategic battles, the others with the remaining kinds. A unit that does not fly or has
// no mission is never strategic.
bool IsStrategicAirMission(const CVQUnit* unit) {
    if (!unit->IsAir() || !unit->m_mission) return false;
    const int type = unit->m_mission->m_type;
    return type == kMissionStrategic || type == kMissionIndustrial || type == kMissionLogistical ||
           type == kMissionInstallation || type == kMissionNuclear;
}

bool IsArmyBombardmentMission(int type) { return type == kMissionArtillery || (type >= 10 && type <= 18) || type == 22; }

// A unit without a mission reads as kMissionNone, so a match with a named kind also tells the
// caller that m_mission is set and can be followed.
int MissionType(const CVQUnit* unit) { return unit->m_mission ? unit->m_mission->m_type : kMissionNone; }

// An owner that is not found, or a negative country number, counts as not at war, so a battle side
// without a country never matches.
bool IsAtWar(const CVQUnit* unit, int country) {
    const CVQCountry* owner = GetCountry(unit->m_owner);
    return owner && country >= 0 && owner->IsAtWarWith(country);
}

// The battles of the province, newest first, as a copy: joining runs events.
std::vector<CVQCombat*> NewestFirst(CProvince* province) {
    std::vector<CVQCombat*> battles;
    if (!province->GetCombatList()) return battles;
    for (auto* node = province->GetCombatList()->GetTailNode(); node; node = node->previous)
        if (!node->removed && node->value) battles.push_back(node->value);
    return battles;
}

// The working size of the province's radar station; 0 when it has none.
float RadarLevel(const CProvince& province) { return province.GetBuilding(kBuildingTypeRadar).currentSize; }

// The ships lying in the province's port; none without a port.
const CVQUnitList& PortShips(const CProvince& province) {
    // The result is a reference, so the case without a port needs an empty list that outlives the
    // call.
    static const CVQUnitList none;
    return province.port ? province.port->fleets : none;
}

// Copies the pointers because the callers create battles while they walk the units, and those
// events can change the list. Nodes marked removed are still linked and have to be skipped.
std::vector<CVQUnit*> UnitsOf(const CList<CVQUnit*>& list) {
    std::vector<CVQUnit*> units;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) units.push_back(node->value);
    return units;
}

CVQID NewBattleIdentity() { return TakeNewIdentity(); }

// The event runs here before the call returns. CreateBattle depends on that: it looks the battle
// up right after publishing its creation.
void PublishCombatEvent(uint16_t type, const CVQID& addressee, int battleType, const CVQID& battle) {
    CVQEvent::ProcessBroadcastNow(
        std::make_unique<CVQCombatEvent>(type, addressee, battleType, battle, GetCurrentDate()));
}

// The start hour itself does not count yet: a mission starting at hour 100 is refused at hour 100
// and runs from hour 101 until it expires. Rebasing units never bombard.
bool MissionRunsNow(const CVQUnit* unit) {
    const CMission* mission = unit->m_mission.get();
    if (!mission || mission->m_type == kMissionRebase) return false;
    if (mission->m_start.GetTotalHours() >= Now()) return false;
    return !mission->IsExpired();
}

}  // namespace

// Works only on the authoritative machine; elsewhere each event is left unhandled and the results
// arrive as published events. Records name battles and units by identity, so one that has vanished
// in the meantime is passed over and its event still consumed.
int CVQCombatServer::HandleEvent(CVQEvent* event) {
    if (!event || !IsAuthoritative()) return kEventNotHandled;
    switch (event->GetType()) {
        case _CVQEVT_COMBAT_REMOVE_UNIT_: {
            const auto record = DecodeEvent<CVQCombatUnitEventData>(*event);
            CVQCombat* battle = CVQCombat::Find(record.battle);
            CVQUnit* unit = CVQUnit::Find(record.unit);
            // Sends the removal on under the same event type, now addressed to the battle itself
            // instead of this server.
            if (battle && unit) PostCombatRemoveUnit(battle, unit, record.side);
            return kEventConsumed;
        }
        case _CVQEVT_COMBAT_ENDED_: {
            // An ended battle is deleted by its province, which is why the province is the
            // addressee. The lookup keeps a battle that is already gone from being deleted again.
            if (CVQCombat* battle = CVQCombat::Find(DecodeEvent<CVQCombatEventData>(*event).battle))
                PublishCombatEvent(_CVQEVT_COMBAT_DELETE_, CVQID(kIdTypeProvince, battle->GetProvince()),
                                   battle->GetType(), battle->GetID());
            return kEventConsumed;
        }
        case _CVQEVT_UNITMOVECANCEL_: {
            // A unit whose move is cancelled is treated as if it had just arrived where it stands,
            // so it can fight, capture or bombard there.
            if (CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kUnitObject)))
                CheckUnitArrival(unit, unit->GetLocation());
            return kEventConsumed;
        }
        case _CVQEVT_TIMER_HOUR_:
            // The game-wide hour reaches every server too; only the one held here is ours.
            if (event->GetAddressee() != GetID()) return kEventNotHandled;
            RunHeldArrivalChecks();
            return kEventConsumed;
        default:
            return kEventNotHandled;
    }
}

// The steps run in a fixed order: battles, capture, bombardment, fleet strike, army bombardment,
// convoy raid. Later steps look at the battles and bombardments that earlier ones have left on the
// unit. The province may be the one ahead of a moving unit; capture and the first bombardment step
// then drop out, as they need the unit to be there.
void CVQCombatServer::CheckUnitArrival(CVQUnit* unit, int provinceId) {
    CProvince* province = GetProvince(provinceId);
    // Province number 0 means no province, so it is turned away even if a province object exists
    // for it.
    if (!unit || provinceId == 0 || !province || unit->m_deleted) return;
    // A unit whose last battle carries the current hour does nothing more this hour; this skips
    // capture and bombardment as well as a new battle.
    if (unit->m_lastBattle.GetTotalHours() == Now()) return;
    const int mission = MissionType(unit);
    const bool atLocation = provinceId == unit->GetLocation();

    if (!unit->AllDivisionsAreMissiles() && mission != kMissionConvoyRaid) {
        // The result can be ignored: when joining has put the unit in a battle here,
        // StartBattleWithEnemies sees it through HasBattleIn and returns at once.
        JoinBattleInProvince(province, unit);
        StartBattleWithEnemies(province, unit);
    }
    // Capture: an army with divisions that fights nobody here takes the province.
    if (!unit->m_exiled && atLocation && unit->IsArmy() && !unit->m_retreating && !unit->HasBattleIn(provinceId) &&
        !unit->m_divisions.empty())
        province->ResolveCapture(province->GetCaptor(GetCountry(unit->m_owner)), GetCountry(unit->m_owner));

    if (!unit->m_exiled && atLocation && unit->IsBombingProvince(provinceId) && !unit->IsMoving()) {
        // Three attempts, each made only if the one before left the unit without a bombardment:
        // join one that is running, start one, or run the mission directly. IsBombingProvince is
        // asked again each time because joining and starting run events.
        JoinBombardment(province, unit);
        if (unit->m_bombardments.IsEmpty() && unit->IsBombingProvince(provinceId)) StartBombardment(province, unit);
        if (unit->m_bombardments.IsEmpty() && unit->IsBombingProvince(provinceId)) {
            if (unit->IsAir()) unit->m_mission->RunAirMission(*unit);
            if (unit->IsArmy()) unit->m_mission->RunLandMission(*unit);
        }
    }
    // Fleet strikes on ports and air bases, at most once a day.
    if (unit->IsFleet() && !unit->IsMoving() && HoursSince(unit->m_lastStrike) > 23 &&
        (mission == kMissionNavalPortStrike || mission == kMissionNavalAirBaseStrike)) {
        CProvince* target = GetProvince(unit->m_mission->m_target);
        // The fleet stays at sea and strikes ashore: the target's port must open on the sea zone
        // being checked, so a fleet elsewhere cannot reach it.
        if (target && target->HasPort() && target->portSeaZone == provinceId && unit->m_bombardments.IsEmpty()) {
            StartBombardment(target, unit);
            // The strike's date goes to every machine, whose saves carry it, as a raid's does
            // (no sea zone to mark).
            if (!unit->m_bombardments.IsEmpty()) unit->BroadcastConvoyRaided(0);
        }
    }
    // Armies bombard by day or by night as their mission says.
    if (!unit->m_exiled && unit->IsArmy() && IsArmyBombardmentMission(mission) && unit->m_bombardments.IsEmpty() &&
        !unit->IsMoving() && HoursSince(unit->m_lastStrike) > 23) {
        // The target can be another province than the one the army stands in; the bombardment is
        // joined or started there.
        const int targetId = unit->m_mission->m_target;
        CProvince* target = GetProvince(targetId);
        const bool night = CProvince::GetNightState(target, GetCurrentDate());
        // A mission with both the day and the night flag set bombards at either time; with only
        // m_night set it waits until it is dark at the target.
        if (target && ((unit->m_mission->m_night && night) || (unit->m_mission->m_day && !night))) {
            JoinBombardment(target, unit);
            if (unit->m_bombardments.IsEmpty() && unit->IsBombingProvince(targetId) && !unit->HasDivisionOutOfStock())
                StartBombardment(target, unit);
        }
        if (unit->m_bombardments.IsEmpty() && unit->IsBombingProvince(targetId)) unit->m_mission->RunLandMission(*unit);
    }
    // Convoy raids at sea, in their turn as every raid: an arrival may be checked inside the hour's
    // work, which the other machines run before the raid's losses reach them.
    if (unit->m_battles.IsEmpty() && unit->m_bombardments.IsEmpty() && unit->m_mission &&
        unit->m_mission->m_taskTarget == provinceId && !unit->IsMoving() && province->IsWater() &&
        (mission == kMissionConvoyAirRaid || mission == kMissionNavalPatrol))
        RaidConvoyInItsTurn(unit->GetID());
}

// One hour event addressed to this server serves the whole list, so it is posted only for the
// first entry. The emptiness test must come before the push, or no event would be posted and the
// held work would never run.
void CVQCombatServer::Hold(SHeldArrival held) {
    if (m_heldArrivals.empty()) {
        CVQEvent::PostAfterDated(std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_HOUR_, GetID(), Now(), 0), false);
    }
    m_heldArrivals.push_back(held);
}

// Keeps the unit's identity instead of its pointer, since it may be gone by the time the check
// runs, and the place it stood in, by which RunHeldArrivalChecks tells whether it has moved on.
void CVQCombatServer::HoldArrivalCheck(CVQUnit* unit, int province) {
    if (!unit || unit->m_deleted || province == 0) return;
    SHeldArrival held;
    held.province = province;
    held.unit = unit->GetID();
    held.from = unit->GetLocation();
    Hold(held);
}

// The controller is the one at the time of holding. RunHeldCapture compares it with the controller
// it finds later to learn whether the province has changed hands in between.
void CVQCombatServer::HoldCapture(int province, int captor, int capturer, int controller) {
    SHeldArrival held;
    held.kind = SHeldArrival::EKind::kCapture;
    held.province = province;
    held.captor = captor;
    held.capturer = capturer;
    held.controller = controller;
    Hold(held);
}

// Puts other work in the same queue as arrivals and captures, so that it keeps its place in their
// order. A null step is dropped here because the runner calls it without a test.
void CVQCombatServer::HoldStep(HeldStep run, int province, int value) {
    if (!run) return;
    SHeldArrival held;
    held.kind = SHeldArrival::EKind::kStep;
    held.province = province;
    held.step = run;
    held.stepValue = value;
    Hold(held);
}

// Held entries name countries by number, so a country that changes its number must be renamed here
// too. With old 5 and new 9, an entry with captor 5 and capturer 7 becomes captor 9 and capturer
// 7.
void CVQCombatServer::RetagHeld(int oldId, int newId) {
    for (SHeldArrival& check : m_heldArrivals)
        for (int* country : {&check.captor, &check.capturer, &check.controller})
            if (*country == oldId) *country = newId;
}

// Captures in favour of the annexed country are dropped. Those for another captor stay, with the
// annexed number replaced by kAnnexed where it stood as capturer or controller, so RunHeldCapture
// no longer asks or compares with that country.
void CVQCombatServer::CancelHeldOfAnnexed(int annexedId) {
    std::erase_if(m_heldArrivals, [annexedId](const SHeldArrival& held) {
        return held.kind == SHeldArrival::EKind::kCapture && held.captor == annexedId;
    });
    for (SHeldArrival& held : m_heldArrivals)
        if (held.kind == SHeldArrival::EKind::kCapture)
            for (int* country : {&held.capturer, &held.controller})
                if (*country == annexedId) *country = SHeldArrival::kAnnexed;
}

// Entries run in the order they were held, so a capture sees the result of the captures before it.
// The list is emptied first; anything held during the run therefore finds it empty and posts a new
// hour event.
void CVQCombatServer::RunHeldArrivalChecks() {
    // Checks held while these run wait for the next turn.
    const std::vector<SHeldArrival> held = std::exchange(m_heldArrivals, {});
    for (const SHeldArrival& check : held) {
        switch (check.kind) {
            case SHeldArrival::EKind::kStep: check.step(check.province, check.stepValue); break;
            case SHeldArrival::EKind::kCapture: RunHeldCapture(check); break;
            case SHeldArrival::EKind::kArrivalCheck: {
                CVQUnit* unit = CVQUnit::Find(check.unit);
                // A unit that has stepped on since fights from its new place, checked when it
                // entered it; one whose path no longer leads into the province ahead does not
                // attack it.
                if (!unit || unit->m_deleted || unit->GetLocation() != check.from) break;
                // Only a check of the province ahead needs the path: a check where the unit stands
                // has province equal to from and goes straight on.
                if (check.province != check.from && unit->GetNextPathProvince() != check.province) break;
                CheckUnitArrival(unit, check.province);
                break;
            }
        }
    }
}

void CVQCombatServer::RunHeldCapture(const SHeldArrival& check) {
    CProvince* province = GetProvince(check.province);
    if (!province) return;
    // A capture held before this one may have handed the province on: the army's country is
    // asked again, as its arrival would have been asked after that capture at once (an ally's
    // army then takes nothing from its ally).
    // An army whose country has been annexed since cannot be asked: it takes nothing.
    CVQCountry* captor = GetCountry(check.captor);
    // Suppose the province was held by 3 when the capture was queued. If 3 still holds it, the
    // stored captor stands; if 4 holds it now, the captor is worked out anew from the capturer. A
    // capturer of -1 means there is no country to ask, and the stored captor is kept.
    if (province->GetControllerId() != check.controller && check.capturer != -1)
        captor = province->GetCaptor(GetCountry(check.capturer));
    province->ResolveCaptureNow(captor);
}

// Goes through the battles twice, newest first: first those where the unit's country already
// fights, then the others, so a unit helps its own side before entering a fight new to its
// country. Returns the type of the battle joined, 0 for none.
int CVQCombatServer::JoinBattleInProvince(CProvince* province, CVQUnit* unit) {
    if (!province || !unit || MissionType(unit) == kMissionRebase) return 0;
    const std::vector<CVQCombat*> battles = NewestFirst(province);
    for (CVQCombat* battle : battles) {
        const int type = battle->GetType();
        if ((type >= 4 && type <= 6) || type == 10 || type == 11) continue;
        const bool ownSide = battle->GetAttackers().HoldsCountry(unit->m_owner) ||
                             battle->GetDefenders().HoldsCountry(unit->m_owner);
        // CanUnitJoin does more than answer: it is also what puts the unit into the battle. It
        // must stay the last condition, or units would join battles that the other tests rule out.
        if (ownSide && battle->CanUnitJoin(unit)) return type;
    }
    for (CVQCombat* battle : battles) {
        const int type = battle->GetType();
        // Type 9 is left out here but not in the first pass, so such a battle is open only to
        // units whose country is already in it.
        if ((type >= 4 && type <= 6) || (type >= 9 && type <= 11)) continue;
        if (battle->CanUnitJoin(unit)) return type;
    }
    return 0;
}

// Starts at most one battle, against the first enemy that the unit can engage, and returns its
// type. 0 means no battle, which includes an air unit that failed its draw.
int CVQCombatServer::StartBattleWithEnemies(CProvince* province, CVQUnit* unit) {
    if (!province || !unit) return 0;
    const int mission = MissionType(unit);
    if (mission == kMissionRebase) return 0;
    // Aircraft look for a fight only on air superiority, and not within two hours of a strike:
    // after one at hour 100 they are refused at 101 and may try at 102.
    if (unit->IsAir() && (mission != kMissionAirSuperiority || HoursSince(unit->m_lastStrike) < 2)) return 0;
    if (unit->HasBattleIn(province->GetIndex())) return 0;

    for (CVQUnit* enemy : UnitsOf(province->GetUnitList())) {
        if (!unit->CanEngage(enemy)) continue;
        int type = province->IsWater() ? kBattleNaval : kBattleLand;
        if (unit->IsAir()) {
            const int n = unit->GetDivisionCount();
            const int m = enemy->GetDivisionCount();
            const bool night = CProvince::GetNightState(province, GetCurrentDate());
            // Percent chance of interception. With 4 divisions against 3 it is 4 * 10 + 35 + 3 =
            // 78 by day and 4 * 5 + 3 = 23 by night.
            double chance = (night ? n * 5 : n * 10 + 35) + m;
            const bool baseIdle = unit->IsAtBaseAndIdle();
            // Aircraft idle at base outside their mission's hours keep a tenth, cut to a whole
            // number: 78 becomes 7. The radar bonuses come afterwards and are not reduced.
            if (baseIdle && !(unit->m_mission && unit->m_mission->IsActiveNow(*unit))) chance = static_cast<int>(chance) / 10;
            const CVQCountry* provinceOwner = province->GetOwner();
            const float radar = RadarLevel(*province);
            // Radar helps the country that controls the province, but its efficiency is the
            // owner's. A station of size 2 at efficiency 1 adds 20.
            if (radar > 0 && province->GetControllerId() == unit->m_owner)
                chance += radar * 10 * (provinceOwner ? provinceOwner->radar_eff : 1.0f);
            for (int i = 0; i < province->GetNeighbourCount(); ++i) {
                const CProvince* neighbour = GetProvince(province->GetNeighbourId(i));
                if (!neighbour || RadarLevel(*neighbour) <= 0 || neighbour->GetControllerId() != unit->m_owner) continue;
                const CVQCountry* owner = neighbour->GetOwner();
                // A neighbour's radar counts a quarter as much as one on the spot: size 2 at
                // efficiency 1 adds 5. Several neighbours add up.
                chance += RadarLevel(*neighbour) * 2.5 * (owner ? owner->radar_eff : 1.0f);
            }
            // A small night flight can fall to 0 in the division by ten, as 1 against 1 does with
            // 6 / 10. The floor keeps a slight chance.
            if (baseIdle) chance = std::max(chance, 1.0);
            const int draw = VQRand() % 100;
            // The draw runs from 0 to 99 and equality passes, so a chance of 78 succeeds on 79
            // draws and one of 99 or more cannot fail. A failure ends the whole search; the
            // remaining enemies get no draw of their own.
            if (draw > chance) return 0;
            type = kBattleAir;
        }
        CreateBattle(province, type, NewBattleIdentity(), unit, enemy);
        return type;
    }
    return 0;
}

// The order matters: the battle is created by event, the two leading units take their sides, the
// others present are offered a place, and only then is the start published, with the sides filled.
// A null defender makes an attack on the province itself.
void CVQCombatServer::CreateBattle(CProvince* province, int type, const CVQID& id, CVQUnit* attacker,
                                   CVQUnit* defender) {
    if (!province || !attacker) return;
    PublishCombatEvent(_CVQEVT_COMBAT_CREATE_, province->GetID(), type, id);
    CVQCombat* battle = CVQCombat::Find(id);
    if (!battle) return;
    battle->JoinAsAttacker(attacker);
    if (defender) battle->JoinAsDefender(defender);
    // Aircraft in a kBattleSea battle face the ships in port, so those are offered a place instead
    // of the units in the province; without a port nobody else is.
    const bool portShips = attacker->IsAir() && type == kBattleSea;
    for (CVQUnit* other : UnitsOf(portShips ? PortShips(*province) : province->GetUnitList())) {
        if (other == attacker || other == defender || MissionType(other) == kMissionConvoyRaid) continue;
        // Called for its effect of taking the unit in; whether it joined makes no difference here.
        battle->CanUnitJoin(other);
    }
    PublishCombatEvent(_CVQEVT_COMBAT_STARTED_, battle->GetID(), type, id);
}

int CVQCombatServer::JoinBombardment(CProvince* province, CVQUnit* unit) {
    if (!province || !unit || !MissionRunsNow(unit)) return 0;
    const int mission = MissionType(unit);
    // Guns need at least a quarter of their supply stock: a ratio of 0.24 is refused, 0.25 is
    // enough. StartBombardment applies the same limit.
    if (mission == kMissionArtillery && unit->GetSupplyStockRatio() < 0.25f) return 0;
    const bool strategic = IsStrategicAirMission(unit);
    const std::vector<CVQCombat*> battles = NewestFirst(province);
    for (CVQCombat* battle : battles) {
        const int type = battle->GetType();
        if (IsBombardmentGroup(type)) {
            // Strategic flights match only strategic battles and artillery only artillery battles;
            // a mismatch in either respect rules the battle out.
            if ((type == kBattleStrategic) != strategic || (type == kBattleArtillery) != (mission == kMissionArtillery))
                continue;
            bool taken = false;
            if (unit->IsAir() && type != kBattleArtillery) {
                // Aircraft come in against the defenders' country, other units against the
                // attackers'. Artillery that was not taken gets a second try below, against the
                // defenders, so that guns can add to a barrage already under way.
                if (IsAtWar(unit, battle->GetDefenders().GetCountry())) taken = battle->CanUnitJoin(unit);
            } else if (!unit->IsAir()) {
                if (IsAtWar(unit, battle->GetAttackers().GetCountry())) taken = battle->CanUnitJoin(unit);
            }
            if (!taken && mission == kMissionArtillery && IsAtWar(unit, battle->GetDefenders().GetCountry()))
                taken = battle->CanUnitJoin(unit);
            if (taken) return type;
        } else if (type == kBattlePortStrike || type == kBattleAirBaseStrike) {
            // Into a strike on a port or air base only aircraft come this way, and only where
            // their own country is among the defenders.
            if (unit->IsAir() && battle->GetDefenders().HoldsCountry(unit->m_owner) && battle->CanUnitJoin(unit))
                return type;
        }
    }
    if (!strategic) {
        for (CVQCombat* battle : battles) {
            if (!IsBombardmentGroup(battle->GetType()) || !battle->CanUnitJoin(unit)) continue;
            if (!battle->GetAttackers().HoldsCountry(unit->m_owner) && !battle->GetDefenders().HoldsCountry(unit->m_owner))
                return battle->GetType();
        }
    }
    return 0;
}

// Picks the units that the mission can hit, chooses a target and the kind of battle from them, and
// creates it. Without a target some missions strike the province itself. A unit that already has a
// bombardment starts no other.
void CVQCombatServer::StartBombardment(CProvince* province, CVQUnit* unit) {
    if (!province || !unit || !unit->m_bombardments.IsEmpty() || !MissionRunsNow(unit)) return;
    const int mission = MissionType(unit);
    if (mission == kMissionArtillery && unit->GetSupplyStockRatio() < 0.25f) return;
    const bool strategic = IsStrategicAirMission(unit);

    std::vector<CVQUnit*> candidates;
    // A port strike looks only at ships in port. In a province without a port it falls through to
    // the last branch and looks at the units there.
    if (((unit->IsAir() && mission == kMissionPortStrike) || (unit->IsFleet() && mission == kMissionNavalPortStrike)) &&
        province->HasPort()) {
        candidates = UnitsOf(PortShips(*province));
    } else if (mission == kMissionRunwayCratering || mission == kMissionNavalAirBaseStrike) {
        for (CVQUnit* other : UnitsOf(province->GetUnitList()))
            if (other->IsAir()) candidates.push_back(other);
    } else {
        candidates = UnitsOf(province->GetUnitList());
    }

    // Artillery and the other bombardments are separate groups: troops under artillery fire can
    // still be bombed from the air, and the other way round.
    const bool artilleryGroup = mission == kMissionArtillery;
    auto underSameGroup = [&](const CVQUnit* x) {
        for (auto* node = x->m_bombardments.GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value) continue;
            if ((node->value->GetType() == kBattleArtillery) == artilleryGroup) return true;
        }
        return false;
    };

    int type = 0;
    CVQUnit* target = nullptr;
    // The loop does not stop at a match, so the last suitable candidate sets both target and type.
    for (CVQUnit* x : candidates) {
        if (underSameGroup(x)) continue;
        if (unit->IsHostileTo(x) && ((!unit->IsFleet() && !x->IsAir()) || (unit->IsFleet() && x->IsAir()))) {
            // The kind of bombardment follows the bomber, not the target.
            if (unit->IsArmy() && province->IsLand())
                type = kBattleArtillery;
            else if (province->IsWater() || x->IsFleet())
                type = kBattleSea;
            else if (unit->IsFleet())
                type = (mission == kMissionRunwayCratering || mission == kMissionNavalAirBaseStrike) ? kBattleAirBaseStrike : type;
            else
                type = strategic ? kBattleStrategic : kBattleTactical;
            target = x;
        } else if (unit->IsFleet() && mission == kMissionNavalPortStrike && x->IsFleet() && unit->IsHostileTo(x)) {
            type = kBattlePortStrike;
            target = x;
        } else if (unit->IsAir() && mission == kMissionRunwayCratering && x->IsAir() && unit->IsHostileTo(x)) {
            type = kBattleRunway;
            target = x;
        }
    }

    CVQUnit* attacker = unit;
    if (type == kBattleSea && target) {
        // Over water the aircraft is made the attacker even when the fleet began the action; the
        // search below relies on that order.
        if (target->IsAir()) std::swap(attacker, target);
        const int targetMission = MissionType(target);
        // Only aircraft on naval strike have to find their target, and only a fleet that is not
        // fighting and not on one of these three missions. Other targets are hit without a draw.
        if (attacker->IsAir() && MissionType(attacker) == kMissionNavalStrike && target->IsFleet() && !target->IsInCombat() &&
            targetMission != kMissionAmphibious && targetMission != kMissionSeaTransport &&
            targetMission != kMissionNavalPortStrike) {
            // The search values of the attacker's divisions add up, then each target division
            // draws against that sum plus its own sighting. With 30 + 20 and a sighting of 100,
            // draws 0 to 149 find it: 15 percent per division, about 28 percent for two.
            float search = 0.0f;
            for (const auto& division : attacker->m_divisions) search += division->m_navalSearch;
            bool found = false;
            for (const auto& division : target->m_divisions) {
                const int draw = VQRand() % 1000;  // one draw per division, also once found
                if (draw < search + division->m_sighting) found = true;
            }
            if (!found) {
                // Back to the state without a target, with the original unit as attacker.
                type = 0;
                target = nullptr;
                attacker = unit;
            }
        }
    }
    if (type != 0 && target) {
        // Aircraft attacked by a unit that does not fly become the attacker, except in a fleet's
        // air base strike, where the fleet keeps that side.
        if (target->IsAir() && !attacker->IsAir() && MissionType(unit) != kMissionNavalAirBaseStrike)
            std::swap(attacker, target);
        // A strategic battle gets no defending unit, even though a unit was found: that unit only
        // settled the type.
        CreateBattle(province, type, NewBattleIdentity(), attacker, type == kBattleStrategic ? nullptr : target);
        return;
    }
    // A province without an owner cannot be struck for its own sake.
    if (province->GetOwnerId() == kNoCountry) return;
    int provinceStrike = 0;
    // With no unit to hit, a port strike or runway cratering from the air turns into a strategic
    // attack on the province. Missions not named here start nothing.
    if (unit->IsAir() && (strategic || mission == kMissionPortStrike || mission == kMissionRunwayCratering))
        provinceStrike = kBattleStrategic;
    else if (unit->IsFleet() && mission == kMissionNavalAirBaseStrike)
        provinceStrike = kBattleAirBaseStrike;
    else if (unit->IsFleet() && mission == kMissionNavalPortStrike)
        provinceStrike = kBattlePortStrike;
    if (provinceStrike) CreateBattle(province, provinceStrike, NewBattleIdentity(), unit, nullptr);
}

void CVQCombatServer::ReleaseUnitFromCombat(CVQCombat* battle, CVQUnit* unit) {
    if (!battle || !unit) return;
    PostCombatRemoveUnit(battle, unit, battle->GetAttackers().Holds(unit) ? 1 : 0);
}

// Works in two stages: battles of the country's units that lack a side are decided, then its free
// units are checked where they stand, since an ended battle may leave them able to fight or
// capture.
void CVQCombatServer::RemoveInvalidCombats(CVQCountry* country) {
    if (!country || !IsAuthoritative()) return;
    // Collected first, and once each, because deciding a battle can change the lists being walked.
    CVQCombatList invalid;
    for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        for (auto* b = node->value->m_battles.GetHeadNode(); b; b = b->next)
            if (!b->removed && b->value && !b->value->HasBothSides() && !invalid.Contains(b->value))
                invalid.AddTail(b->value);
    }
    // Asked again because deciding an earlier battle may have changed this one.
    for (auto* node = invalid.GetHeadNode(); node; node = node->next)
        if (!node->value->HasBothSides()) node->value->DecideWinner();  // trace: invalid combat
    CList<CVQUnit*>& units = country->GetUnitList();
    // A locked list is already being walked by a caller. Going on would unlock it at the end,
    // under that walk.
    if (units.IsLocked()) return;
    units.Lock();
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->value;
        if (node->removed || !unit || unit->m_deleted || unit->IsInCombat() || unit->m_retreating) continue;
        // A country checks its units inside the hour's work too (every country does when one
        // annexes itself at the start of its hour): a network host checks where the others hear.
        if (IsNetworkHost())
            HoldArrivalCheck(unit, unit->GetLocation());
        else
            CheckUnitArrival(unit, unit->GetLocation());
    }
    units.Unlock();
}

void PostCombatRemoveUnit(CVQCombat* battle, CVQUnit* unit, uint8_t side) {
    if (!battle || !unit) return;
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQCombatUnitEvent>(
        _CVQEVT_COMBAT_REMOVE_UNIT_, battle->GetID(), battle->GetID(), unit->GetID(), side));
}

// The first entry is taken each time (each event removes it); at most count + 1 times, should a
// battle not let the unit go at once.
void RemoveUnitFromCombats(CVQUnit* unit) {
    if (!unit) return;
    for (CList<CVQCombat*>* list : {&unit->m_battles, &unit->m_bombardments}) {
        for (int left = list->GetCount() + 1; left > 0 && !list->IsEmpty(); --left) {
            CVQCombat* battle = list->GetHead();
            if (!battle) break;
            PostCombatRemoveUnit(battle, unit, battle->GetAttackers().Holds(unit) ? 1 : 0);
        }
    }
}

// Brings A into the wars of B. At the top level A first leaves wars that stand in the way, and
// afterwards the members of B's alliance are brought into A's wars. Nothing happens if either
// country is missing.
void BringIntoAlliesWars(int a, int b, bool topLevel) {
    CVQCountry* countryA = GetCountry(a);
    CVQCountry* countryB = GetCountry(b);
    if (!countryA || !countryB) return;
    std::vector<int> enemies;  // at war with B, not with A
    for (int c = 0; c < kCountryCount; ++c)
        if (countryB->GetRelation(c).war && !countryA->GetRelation(c).war) enemies.push_back(c);
    auto holdsEnemy = [&](const CVQAlliance& side) {
        return std::any_of(enemies.begin(), enemies.end(), [&](int c) { return side.IsMember(c); });
    };
    std::vector<CVQWar*> wars;
    // A snapshot of the wars with members on both sides, taken before the leave events run; both
    // loops below use it.
    for (auto* node = g_global ? g_global->wars.GetHeadNode() : nullptr; node; node = node->next)
        if (!node->removed && node->value && node->value->GetAttackers().GetMemberCount() > 0 &&
            node->value->GetDefenders().GetMemberCount() > 0)
            wars.push_back(node->value);

    if (topLevel) {
        for (CVQWar* war : wars) {
            for (int s = 0; s < 2; ++s) {
                const CVQAlliance& side = s == 0 ? war->GetAttackers() : war->GetDefenders();
                const CVQAlliance& other = s == 0 ? war->GetDefenders() : war->GetAttackers();
                // A leaves a war when B is not beside it and the other side holds a country that B
                // fights but A does not.
                if (side.IsMember(a) && !side.IsMember(b) && holdsEnemy(other)) {
                    auto leave = std::make_unique<CVQRecordEvent>(_CVQEVT_LEAVE_WAR_, countryA->GetID());
                    leave->SetID(Rec::kLeaveWarWar, war->GetID());
                    // Run at once, so that the loop below already sees A outside the war and may
                    // let it join B's side.
                    CVQEvent::ProcessBroadcastNow(std::move(leave));
                    break;
                }
            }
        }
    }
    auto atWarWithSide = [&](const CVQAlliance& side) {
        for (auto* node = side.GetMembers().GetHeadNode(); node; node = node->next)
            if (!node->removed && countryA->IsAtWarWith(node->value)) return true;
        return false;
    };
    for (CVQWar* war : wars) {
        for (int s = 0; s < 2; ++s) {
            CVQAlliance& side = s == 0 ? war->GetAttackers() : war->GetDefenders();
            CVQAlliance& other = s == 0 ? war->GetDefenders() : war->GetAttackers();
            if (!side.IsMember(b) || side.IsMember(a) || other.IsMember(a)) continue;
            // A stays out if it is at war with a member of either side: it would fight beside an
            // enemy, or is already in conflict with the opposing side.
            if (atWarWithSide(side) || atWarWithSide(other)) continue;
            auto join = std::make_unique<CVQRecordEvent>(_CVQEVT_JOIN_WAR_, countryA->GetID());
            join->SetID(Rec::kWarFirst, war->GetID())
                .SetID(Rec::kWarSecond, side.GetID())
                .SetID(Rec::kWarThird, CVQID())
                .SetI32(Rec::kWarAttacker, a)
                .SetI32(Rec::kWarDefender, other.GetLeader())
                .SetU8(Rec::kWarFlag, 0);
            CVQEvent::PostBroadcast(std::move(join));
            break;
        }
    }
    if (topLevel && countryB->alliance) {
        std::vector<int> members;
        // A is skipped but B is not: with B's alliance holding A, B and C, both B and C are
        // brought into A's wars. The list is copied before the calls run events.
        for (auto* node = countryB->alliance->GetMembers().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value != a) members.push_back(node->value);
        // With topLevel false the call neither makes a country leave a war nor goes on to further
        // allies, so the recursion ends after one level.
        for (int t : members) BringIntoAlliesWars(t, a, false);
    }
}

// Setting a unit's mission: the scope rule, the names, the order that runs the mission event and
// moves the unit, and the rules of which unit may take which mission where.
#include "core/GameClock.h"
#include "core/Text.h"
#include "country/Country.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <string>

namespace {

// Types for which IsMissionScopeAllowed accepts scopes 0 to 2; the others take scope 0 alone. The
// gaps matter: 17 and 19 are wide, 18 between them is not.
bool IsWideMission(int type) {
    return (type >= 9 && type <= 17) || type == 19 || (type >= 23 && type <= 25) || type == 29;
}

// Types whose order moves the unit to the target at once.
bool MovesToTarget(int type) { return type == 1 || type == 2 || type == 20 || type == 28 || type > 29; }

// The move travels as an event that is processed before this returns, so code after the call sees
// its effects. The province is narrowed to 16 bits and must fit in them.
void OrderMove(const CVQUnit& unit, int province, bool replace, const CGameDate& earliest) {
    CVQEvent::ProcessRequestNow(std::make_unique<CVQUnitMoveAddDestEvent>(
        unit.GetID(), static_cast<uint16_t>(province), static_cast<uint8_t>(replace ? 1 : 0), earliest));
}

// The facts each row of the validity table reads, gathered once.
struct SMissionCase {
    // Held by reference, next to raw pointers, so a case must not outlive the call that built it.
    const CVQUnit& unit;
    int province;                  // 0: none given
    const CProvince* target;       // null when none given or off the map
    const CVQCountry* owner;

    // A nonzero province that is not on the map would also read as not given. IsMissionValid
    // refuses that before the table runs, so in the rows "not given" means province 0.
    bool Given() const { return target != nullptr; }
    // Compares plain ids, so it is also true when no province is given and the unit itself stands
    // at 0, as an army aboard a fleet does.
    bool IsOwnProvince() const { return province == unit.GetLocation(); }
    // False for the unit's own province, and for a unit that stands in no province.
    bool IsNeighbour() const {
        const CProvince* here = unit.GetProvince();
        return Given() && !IsOwnProvince() && here && here->FindNeighbour(province);
    }
    bool Enemy() const { return unit.IsEnemyProvince(province); }
    // The target's owner lets the unit's owner in.
    bool GrantsEntry() const {
        // An unowned target gives false here, so rows that accept unowned land must test for it
        // themselves.
        return Given() && target->owner && owner && owner->MayEnterTerritoryOf(target->GetOwnerId());
    }
    // No target counts as in range, and armies have no range limit. The type matters for fleets,
    // because IsInRangeOfBase allows a longer range for sea transport.
    bool InRange(int type) const {
        if (!Given()) return true;
        if (unit.IsAir()) return unit.IsInAirRange(province);
        if (unit.IsFleet()) return unit.IsInRangeOfBase(province, type);
        return true;
    }
    // An army free to take a land order where it stands.
    bool ArmyAtHand(bool refuseGarrison) const {
        // Location 0 is what LoadUnit gives a carried army, so that test keeps armies aboard a
        // fleet from taking land orders.
        return unit.IsArmy() && !unit.m_retreating && !unit.IsInCombat() && !unit.HasLockedDivision() &&
               unit.GetLocation() != 0 && !(refuseGarrison && unit.HasGarrisonDivision());
    }
    // Units with a nuke are turned away here; type 22 is the row that asks for one.
    bool AirFlyable() const { return unit.IsAir() && !unit.HasNuke() && !unit.HasDivisionOutOfFuel(); }
    bool GivenLand() const { return Given() && target->IsLand(); }
    bool GivenSea() const { return Given() && target->IsSea(); }
    // The member pointer chooses which division value is asked about, so one helper serves the
    // attack, detection and transport tests.
    bool Can(float CDivision::*value) const { return unit.HasCapability(value); }
};

// Looks into the carried armies, not the fleet's own divisions. A single garrison division aboard
// is enough to bar type 27.
bool CarriesGarrison(const CVQUnit& unit) {
    return std::any_of(unit.m_carried.begin(), unit.m_carried.end(),
                       [](const CVQUnit* u) { return u->IsArmy() && u->HasGarrisonDivision(); });
}

// Rebase targets: a base of the right kind (a naval base for a fleet, not merely a harbour) whose
// owner lets the unit's owner in, or that it may use.
bool MayBaseAt(const SMissionCase& c, bool naval) {
    // With no target the question is only whether the unit could take the mission at all, so the
    // base test is skipped.
    if (!c.Given()) return true;
    const bool hasBase = c.target->HasBuilding(naval ? kBuildingTypeNavalBase : kBuildingTypeAirBase);
    return hasBase && (c.GrantsEntry() || (c.owner && c.owner->CanUseProvince(c.target)));
}

// One row per mission type from 1 to 31. With no target most rows judge the unit alone; with one
// they also judge owner, terrain and range. CanAssign and IsMissionValid have already checked the
// type's bounds and the country's allowed missions.
bool IsValidByType(const SMissionCase& c, int type) {
    const CVQUnit& u = c.unit;
    switch (type) {
        case 1:
            // A unit at location 0 with no target also stops here, because both ids are 0.
            if (c.IsOwnProvince() || u.IsAir() || u.HasGarrisonDivision() || u.HasLockedDivision()) return false;
            // Entry and range are tested for fleets alone; an army passes with whatever target it
            // was given.
            return !u.IsFleet() || !c.Given() || (u.MayEnterProvince(c.province) && c.InRange(type));
        case 2: {
            if (u.IsArmy() || u.HasOnlyMissileDivisions()) return false;
            if (u.IsAir()) {
                // One division with organisation below zero stops the whole group from rebasing;
                // exactly zero still passes.
                const bool organised = std::none_of(u.m_divisions.begin(), u.m_divisions.end(),
                                                    [](const auto& d) { return d->m_organisation < 0.0f; });
                return MayBaseAt(c, false) && u.CountCarriedArmies() == 0 && organised;
            }
            // Rebasing a fleet to the base it already has is refused.
            if (!MayBaseAt(c, true) || (c.Given() && c.province == u.m_base)) return false;
            // A fleet with armies aboard is measured with the sea transport range, which is three
            // times the normal one. An empty fleet is not range-checked in this row.
            return !c.Given() || u.CountCarriedArmies() == 0 || u.IsInRangeOfBase(c.province, kMissionSeaTransport);
        }
        case 3: {
            // This row needs a target, where the others accept none.
            if (!c.Given() || c.IsOwnProvince()) return false;
            const bool missiles = u.HasOnlyMissileDivisions();
            // Besides armies, only units made up wholly of missiles get past this line.
            if (!u.IsArmy() && !missiles) return false;
            if (u.m_retreating || u.IsInCombat() || u.HasLockedDivision() || u.GetLocation() == 0 ||
                u.HasDivisionOutOfStock() || c.target->IsSea())
                return false;
            const CProvince* here = u.GetProvince();
            if (u.IsArmy() && here && here->CountNeighbourUnitsOf(c.owner) > 0) return false;
            // Flying missiles need an air base that belongs to their own country; one owned by an
            // ally is not enough.
            if (missiles && u.IsAir())
                return c.target->HasBuilding(kBuildingTypeAirBase) && c.target->GetOwnerId() == u.m_owner;
            return true;
        }
        case 4:
        // With no target, any army at hand without a garrison division passes; a given target must
        // border the province it stands in.
        case 5: return (!c.Given() || c.IsNeighbour()) && c.ArmyAtHand(true);
        case 6: return (c.province == 0 || c.IsOwnProvince()) && c.ArmyAtHand(true);
        // Same as type 6, except that garrison divisions are accepted.
        case 7: return (c.province == 0 || c.IsOwnProvince()) && c.ArmyAtHand(false);
        case 8: {
            if (c.Given()) {
                int index = 0;
                const CProvince* here = u.GetProvince();
                // The neighbour is looked up again because IsNeighbour gives only yes or no, while
                // the next line needs its index to read the kind of border.
                if (!c.IsNeighbour() || !here || !here->FindNeighbour(c.province, &index)) return false;
                if (here->GetNeighbour(index).kind == 2) return false;
            }
            // One division able to bombard qualifies the whole army.
            const bool bombards = std::any_of(u.m_divisions.begin(), u.m_divisions.end(),
                                              [](const auto& d) { return d->CanBombard(); });
            return c.ArmyAtHand(true) && bombards && !u.HasDivisionOutOfStock();
        }
        case 9:
            // The air attack must be above 2, so a division with exactly 2.0 does not qualify. One
            // that exceeds it is enough.
            return c.AirFlyable() && !u.HasMissileDivision() && c.InRange(type) &&
                   std::any_of(u.m_divisions.begin(), u.m_divisions.end(), [](const auto& d) { return d->m_airAttack > 2.0f; });
        case 10:
        case 11:
            // Land of a country that lets the owner in is accepted as well as enemy land.
            if (c.Given() && !(c.target->IsLand() && (c.Enemy() || c.GrantsEntry()))) return false;
            return c.AirFlyable() && c.InRange(type) && (c.Can(&CDivision::m_softAttack) || c.Can(&CDivision::m_hardAttack));
        case 12:
        case 13:
        case 14:
        case 15:
        case 16: {
            if (!c.AirFlyable()) return false;
            if (c.Given() && !(c.target->IsLand() && c.Enemy() && c.InRange(type))) return false;
            // Of these five types, 12 alone may be flown by a group with missile divisions.
            if (type != 12 && u.HasMissileDivision()) return false;
            // Type 15 is satisfied by any one of four attack values; the other types in this group
            // need strategic attack.
            if (type == 15)
                return c.Can(&CDivision::m_airAttack) || c.Can(&CDivision::m_strategicAttack) ||
                       c.Can(&CDivision::m_softAttack) || c.Can(&CDivision::m_hardAttack);
            return c.Can(&CDivision::m_strategicAttack);
        }
        case 17:
        case 19:
            if (c.Given() && !c.GivenSea()) return false;
            return c.AirFlyable() && c.InRange(type) && c.Can(&CDivision::m_navalAttack);
        // The target must have a port and be unowned or enemy. Unowned is tested separately so
        // that it passes without relying on the enemy test.
        case 18:
            if (c.Given() && !(c.target->IsLand() && c.target->HasPort() && (!c.target->owner || c.Enemy())))
                return false;
            return c.AirFlyable() && c.InRange(type) && c.Can(&CDivision::m_navalAttack);
        case 20:
            if (c.Given() && !(c.target->IsLand() && c.GrantsEntry())) return false;
            return c.AirFlyable() && c.InRange(type) && c.Can(&CDivision::m_transportCapability);
        // Needs armies aboard and organised transports. The const_cast only serves to reach AsAir;
        // the unit is just read here.
        case 21: {
            if (c.Given() && !c.GivenLand()) return false;
            const CVQAirUnit* air = const_cast<CVQUnit&>(u).AsAir();
            return air && !u.HasNuke() && u.CountCarriedArmies() > 0 && air->AreTransportsOrganised() &&
                   !u.HasMissileDivision() && c.InRange(type);
        }
        // The counterpart of AirFlyable: here a nuke is required instead of refused, while the
        // fuel rule stays the same.
        case 22:
            if (c.Given() && !(c.target->IsLand() && c.Enemy() && c.InRange(type))) return false;
            return u.IsAir() && u.HasNuke() && !u.HasDivisionOutOfFuel();
        case 23:
            if (!u.IsFleet() || (c.Given() && !(c.target->IsSea() && c.InRange(type)))) return false;
            // Tied to the owner's war summary being nonzero, so the mission is refused when it is
            // 0, even without a target.
            return c.owner && c.owner->GetWarSummary() != 0 && c.Can(&CDivision::m_surfaceDetection);
        case 24:
        case 25:
        case 29:
            if (!u.IsFleet() || (c.Given() && !(c.target->IsSea() && c.InRange(type)))) return false;
            // Type 24 needs submarine attack, types 25 and 29 need sea attack.
            return c.Can(type == 24 ? &CDivision::m_subAttack : &CDivision::m_seaAttack);
        // An unowned or enemy coast, or no target, passes once the fleet has range and shore
        // bombardment.
        case 26: {
            if (!u.IsFleet() || !c.InRange(type) || !c.Can(&CDivision::m_shoreBombardment)) return false;
            // A friendly coast is bombarded only at the request of an ally.
            if (c.Given() && c.target->owner && !c.Enemy())
                return c.target->owner->GetRelation(u.m_owner).allied != 0;
            return true;
        }
        case 27: {
            if (!u.IsFleet() || u.CountCarriedArmies() == 0 || CarriesGarrison(u)) return false;
            if (!c.Given()) return true;
            // The target needs a sea zone next to it, because SendSetMission sends the fleet there
            // and not to the land province; 0 means there is none.
            if (!c.target->IsLand() || GetCoastalSeaProvince(c.province) == 0 || !c.Enemy() || !c.InRange(type))
                return false;
            const CProvince* base = GetProvince(u.m_base);
            // If the fleet's base has a port, that port's owner must be at war with the target's
            // owner, and an unowned port fails. A base without a port skips this rule.
            if (base && base->HasPort()) {
                const CVQCountry* portOwner = base->owner;
                return portOwner && portOwner->IsAtWarWith(c.target->GetOwnerId());
            }
            return true;
        }
        case 28:
            if (!u.IsFleet() || u.CountCarriedArmies() == 0) return false;
            // The peaceful counterpart of type 27: the land must not be enemy and the fleet must
            // be allowed to enter it.
            return !c.Given() ||
                   (c.target->IsLand() && !c.Enemy() && u.MayEnterProvince(c.province) && c.InRange(type));
        case 30:
        case 31:
            // Only a carrier that has its air brigade counts, so a carrier without one does not
            // qualify the fleet.
            if (!u.IsFleet() || !u.HasCarrierWithCag()) return false;
            return !c.Given() || (c.target->IsLand() && (!c.target->owner || c.Enemy()) && c.InRange(type));
        // Reached by type 0 and by types above 31, which have no rule of their own.
        default: return true;
    }
}

}  // namespace

// Type 9 with scope 2 passes and with scope 3 fails; type 1 passes with scope 0 alone. The type is
// checked first, so an unknown one is refused whatever the scope.
bool IsMissionScopeAllowed(int type, int scope) {
    if (type < 0 || type >= kMissionTypeCount) return false;
    return IsWideMission(type) ? scope >= 0 && scope <= 2 : scope == 0;
}

// The "none" mission is handled before the key lookup, and a type without a key gives an empty
// name.
std::string GetMissionName(int type) {
    if (type == kMissionNone) return g_text.Lookup("MISSION_NONE");
    const char* key = GetMissionTextKey(type);
    return key ? g_text.Lookup(key) : std::string();
}

std::string GetMissionDescription(int type, bool naval) {
    const char* key = GetMissionTextKey(type);
    if (!key) return std::string();
    if (type == kMissionRebase && naval) return g_text.Lookup("MISSION_DESC_REBASE_NAVAL");
    // The first eight characters, the length of "MISSION_", are replaced by "MISSION_DESC_". A key
    // must therefore be at least eight characters long, or substr throws.
    const std::string name = key;
    return g_text.Lookup(("MISSION_DESC_" + name.substr(8)).c_str());
}

// Returns 0 for a sea province, an unknown id or land without a sea neighbour, so callers must
// treat 0 as "no coast".
int GetCoastalSeaProvince(int province) {
    const CProvince* land = GetProvince(province);
    if (!land || !land->IsLand()) return 0;
    // The port's own sea zone comes first. Without a valid one, the first sea neighbour in list
    // order is taken, so that order decides when several seas touch the province.
    if (const CProvince* zone = GetProvince(land->portSeaZone); zone && land->portSeaZone > 0 && zone->IsSea())
        return land->portSeaZone;
    for (int i = 0; i < land->GetNeighbourCount(); ++i) {
        const CProvince* next = GetProvince(land->GetNeighbourId(i));
        if (next && next->IsSea()) return next->GetIndex();
    }
    return 0;
}

// Night comes before day here, while SendSetMission takes day before night. Both are bool, so the
// compiler will not notice a swap.
void CMission::Assign(int type, int target, int scope, float percentage, bool night, bool day, const CGameDate& start,
                      const CGameDate& end) {
    m_type = type;
    m_target = target;
    m_scope = scope;
    m_percentage = percentage;
    m_night = night;
    m_day = day;
    m_start = start;
    m_end = end;
    // Any running subtask ends with a new mission, and its target falls back to the mission's
    // target.
    m_task = 0;
    m_taskTarget = target;
}

// Broadcasts the mission first and then orders the movement it implies. It does not check
// validity, so callers need CanAssign or IsMissionValid beforehand.
void CMission::SendSetMission(CVQUnit& unit, int type, int target, int scope, float percentage, bool day, bool night,
                              bool addDestination, const CGameDate& start, const CGameDate& end) {
    // Read before the broadcast, because processing it may already overwrite this mission, and the
    // last branch below compares with the old one.
    const int oldType = m_type;
    const int oldTarget = m_target;
    const bool busy = unit.IsStepDue();
    // If the waiting step starts at hour 120 and the new attack asks for hour 100, the attack
    // begins at 120.
    CGameDate begin = start;
    // A new attack does not start before the step the unit is already waiting for.
    if (!busy && !addDestination && oldType == 1 && type == 1 && unit.HasPath() &&
        begin.GetTotalHours() < unit.m_stepStart.GetTotalHours())
        begin = unit.m_stepStart;
    SMissionOrder order;
    order.type = type;
    order.target = target;
    order.scope = scope;
    order.unit = unit.GetID();
    order.percentage = percentage;
    order.day = day;
    order.night = night;
    order.start = begin;
    order.end = end;
    CVQEvent::ProcessBroadcastNow(MakeMissionEvent(unit.GetID(), order));
    if (MovesToTarget(type)) {
        OrderMove(unit, target, addDestination, begin);
    } else if (type == kMissionAmphibious) {
        // The target is land, so the fleet is sent to the sea beside it.
        OrderMove(unit, GetCoastalSeaProvince(target), addDestination, begin);
    } else if (unit.IsMoving() && (type == kMissionNone || type != oldType || target != oldTarget)) {
        // Ordering the unit to where it stands ends a movement that belonged to another mission.
        // Repeating the same type and target skips this, so the unit keeps its path.
        OrderMove(unit, unit.GetLocation(), true, CGameDate());
    }
}

void CMission::SendCancelMission(CVQUnit& unit) {
    SendSetMission(unit, kMissionNone, unit.GetLocation(), 0, 0.0f, true, true, true, CGameDate(), CGameDate());
}

// Adds rules about the target's owner and position, then hands over to IsMissionValid. Province 0
// skips the added rules.
bool CMission::CanAssign(const CVQUnit& unit, int type, int province) {
    const CVQCountry* owner = GetCountry(unit.m_owner);
    // The bounds are tested before the type is used as an index into allowedMissions.
    if (!owner || type < 0 || type >= kMissionTypeCount || !owner->allowedMissions[type]) return false;
    const CProvince* target = GetProvince(province);
    switch (type) {
        case kMissionRebase:
            if (province != 0 && (!target || !target->owner || !unit.MayEnterProvince(province) ||
                                  owner->IsAtWarWith(target->GetOwnerId())))
                return false;
            break;
        case 4:
        case 5:
            if (province != 0 && province == unit.GetLocation()) return false;
            break;
        case 6:
        case 7:
            if (province != 0 && province != unit.GetLocation()) return false;
            break;
        case kMissionStrategic:
        case kMissionIndustrial:
            // The target must have an owner, and not the unit's own country.
            if (province != 0 && (!target || !target->owner || target->GetOwnerId() == unit.m_owner)) return false;
            break;
        default: break;
    }
    return IsMissionValid(unit, type, province);
}

bool CMission::IsMissionValid(const CVQUnit& unit, int type, int province) {
    const CVQCountry* owner = GetCountry(unit.m_owner);
    if (!owner || type < 0 || type >= kMissionTypeCount || !owner->allowedMissions[type]) return false;
    const int current = unit.m_mission ? unit.m_mission->m_type : kMissionNone;
    // A unit with missiles can be given a new mission only when it has none or its current one is
    // 9 to 22. With current mission 3 any new order is refused; with 12 it is considered.
    if (unit.HasMissileDivision() && current != kMissionNone && !(current >= 9 && current <= 22)) return false;
    const SMissionCase facts{unit, province, province != 0 ? GetProvince(province) : nullptr, owner};
    // An id off the map must fail here, or the rows would take it for "no target" and skip their
    // target rules.
    if (province != 0 && !facts.target) return false;
    return IsValidByType(facts, type);
}

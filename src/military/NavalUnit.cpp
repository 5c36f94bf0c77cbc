// Fleets: the ship mix, the dominant ship type and whom a fleet attacks, its range from its base,
// and the armies it carries.
#include "combat/Combat.h"
#include "country/ComputerRun.h"
#include "country/Country.h"
#include "events/servers/Servers.h"
#include "persistence/Game.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "world/Province.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kBattleship = 21, kLightCruiser = 22, kHeavyCruiser = 23, kBattlecruiser = 24, kDestroyer = 25,
              kCarrier = 26, kEscortCarrier = 27, kSubmarine = 28, kNuclearSubmarine = 29;
constexpr int kCagBrigade = 14;
// Used both for "no dominant type" and, in HasFleetMix, for "no ship added".
constexpr int kNavalNoType = 31;
// Country id whose units fight and can be fought without a declared war.
constexpr int kNavalRebels = 443;
// Starting point for the minimum in GetNavalRange; a fleet without ships keeps it and gets 100000
// / 100 = 1000.
constexpr float kNoShipRange = 100000.0f;
constexpr float kAIPeaceRange = 3000.0f;

bool IsCapital(int type) { return type == kBattleship || type == kBattlecruiser; }
bool IsCruiser(int type) { return type == kLightCruiser || type == kHeavyCruiser; }
bool IsCarrierType(int type) { return type == kCarrier || type == kEscortCarrier; }
bool IsSubmarineType(int type) { return type == kSubmarine || type == kNuclearSubmarine; }

// Destroyers, submarines and transports fall in none of the three groups, so they do not affect
// the shares.
struct SFleetMix {
    int capital = 0, cruisers = 0, carriers = 0;
    void Count(int type) {
        capital += IsCapital(type) ? 1 : 0;
        cruisers += IsCruiser(type) ? 1 : 0;
        carriers += IsCarrierType(type) ? 1 : 0;
    }
};

// The sea zone a province's ships sail from: the sea itself, or a land province's port zone.
const CProvince* SeaZoneOf(const CProvince* province) {
    if (!province) return nullptr;
    if (province->IsSea()) return province;
    const CProvince* zone = province->portSeaZone > 0 ? GetProvince(province->portSeaZone) : nullptr;
    // Null when the port zone is missing or not sea; for a target IsInRangeOfBase then answers
    // false.
    return zone && zone->IsSea() ? zone : nullptr;
}

template <class Pred>
int CountShips(const CVQUnit& unit, Pred pred) {
    return static_cast<int>(
        std::count_if(unit.m_divisions.begin(), unit.m_divisions.end(), [&](const auto& d) { return pred(d->m_type); }));
}

}  // namespace

// Judges the fleet as it would be with one ship added, one removed, or both, so a change can be
// tested before it is made.
bool CVQNavalUnit::HasFleetMix(int addedType, const CDivision* removed) const {
    // Counts all ships, also those outside the mix, for the command limit. The removed ship must
    // belong to this fleet, since one is subtracted without looking for it.
    const int size = static_cast<int>(m_divisions.size()) + (addedType != kNavalNoType ? 1 : 0) - (removed ? 1 : 0);
    if (size <= 0 || GetCommander().GetCommandLimit() < size) return false;
    SFleetMix mix;
    for (const auto& ship : m_divisions)
        if (ship.get() != removed) mix.Count(ship->m_type);
    if (addedType != kNavalNoType) mix.Count(addedType);
    const int counted = mix.capital + mix.cruisers + mix.carriers;
    // Without ships of the three groups the shares below would divide by zero.
    if (counted == 0) return false;
    const double carriers = static_cast<double>(mix.carriers) / counted;
    const double cruisers = static_cast<double>(mix.cruisers) / counted;
    const double capital = static_cast<double>(mix.capital) / counted;
    // Two carriers, three cruisers and two capital ships give about 0.29, 0.43 and 0.29 and pass.
    // One of each also passes, because a third is just above 0.332.
    return carriers >= 0.2 && carriers <= 0.4 && cruisers > 0.332 && cruisers <= 0.6 && capital >= 0.2 &&
           capital <= 0.4;
}

// The tests run in order and the first match wins: half destroyers and half cruisers counts as a
// destroyer fleet.
int CVQNavalUnit::GetDominantDivisionType() const {
    if (m_divisions.empty()) return kNavalNoType;
    const double all = static_cast<double>(m_divisions.size());
    const int ships = CountShips(*this, [](int t) { return t >= kBattleship && t <= kDivisionTransport; });
    if (CountShips(*this, [](int t) { return t == kDivisionTransport; }) / all >= 0.75) return kDivisionTransport;
    // Carriers and submarines must make up the whole fleet. Three carriers with one destroyer have
    // no dominant type, as the destroyer is only a quarter.
    if (CountShips(*this, IsCarrierType) == ships && ships == static_cast<int>(all)) return kCarrier;
    if (CountShips(*this, IsSubmarineType) == ships && ships == static_cast<int>(all)) return kSubmarine;
    if (CountShips(*this, [](int t) { return t == kDestroyer; }) / all >= 0.5) return kDestroyer;
    if (CountShips(*this, [](int t) { return t >= kBattleship && t <= kBattlecruiser; }) / all >= 0.5) return kBattleship;
    return kNavalNoType;
}

// First decides whether the two owners may fight, then weighs dominant types and, for some pairs,
// division counts. This fleet's count is m, the other's is n.
bool CVQNavalUnit::CanAttackUnit(const CVQUnit* unit) const {
    if (!unit || unit->m_owner == m_owner) return false;
    if (unit->m_owner != kNavalRebels && m_owner != kNavalRebels) {
        const CVQCountry* other = GetCountry(unit->m_owner);
        if (!other || !other->IsAtWarWith(m_owner)) return false;
    }
    const int mine = GetDominantDivisionType();
    const int theirs = unit->GetDominantDivisionType();
    const int m = GetDivisionCount();
    const int n = unit->GetDivisionCount();
    const bool easyPrey = theirs == kDivisionTransport || theirs == kCarrier;
    switch (mine) {
        // Against destroyers half the number is enough: 3 ships attack 6 but not 7.
        case kBattleship: return easyPrey || (theirs == kDestroyer && 2 * m >= n);
        // A mixed fleet looks at numbers alone and ignores the other side's type.
        case kNavalNoType: return m >= n;
        case kDestroyer: return easyPrey || theirs == kSubmarine || (theirs == kDestroyer && m >= n);
        case kSubmarine:
        case kNuclearSubmarine: return easyPrey || (theirs == kSubmarine && m >= n);
        // Fleets dominated by carriers or transports do not start attacks.
        default: return false;
    }
}

// A fleet without ships also answers true, as all_of does for an empty range.
bool CVQNavalUnit::IsSubmarineFleet() const {
    return std::all_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return IsSubmarineType(d->m_type); });
}

bool CVQNavalUnit::IsAttackDelayOver() const {
    // Works on a copy, so adding the delay does not shift the stored date. Fractions of an hour
    // are cut off.
    CGameDate ready = m_attackDelayDate;
    ready.AddHours(static_cast<int>(MiscCombat(44)));
    return GetCurrentDate().GetTotalHours() >= ready.GetTotalHours();
}

// One transport holds one division. The result is negative when more divisions are aboard than
// transports remain, and CanLoad then refuses.
int CVQNavalUnit::GetFreeTransportCapacity() const { return CountTransports() - CountCarriedDivisions(); }

// The army may stand in the fleet's own province or in one next to it, but must not be fighting.
bool CVQNavalUnit::CanLoad(const CVQUnit& army) const {
    const CProvince* here = GetProvince(GetLocation());
    const bool near = army.GetLocation() == GetLocation() || (here && here->FindNeighbour(army.GetLocation()));
    return near && !army.IsInCombat() && GetFreeTransportCapacity() >= army.GetDivisionCount();
}

bool CVQNavalUnit::CanUnloadAt(int province) const {
    const CProvince* here = GetProvince(GetLocation());
    const CProvince* target = GetProvince(province);
    if (!here || !target || target->IsWater() || !HasTransportedArmies()) return false;
    if (!here->FindNeighbour(province)) return false;
    // Unowned land needs no beach; enemy land does.
    if (!target->owner) return true;
    return !IsEnemyProvince(province) || target->beach != 0;
}

// ---- Ship queries of every unit (answer for fleets; nothing for the other kinds).

int CVQUnit::CountTransports() const { return CountShips(*this, [](int t) { return t == kDivisionTransport; }); }

bool CVQUnit::HasCarrier() const { return CountShips(*this, IsCarrierType) > 0; }

// Escort carriers do not count here, although HasCarrier includes them.
bool CVQUnit::HasCarrierWithCag() const {
    return std::any_of(m_divisions.begin(), m_divisions.end(),
                       [](const auto& d) { return d->m_type == kCarrier && d->HasBrigadeOfType(kCagBrigade); });
}

// A ship that has travelled exactly its range is still within it.
bool CVQUnit::HasOverTravelledShip() const {
    return std::any_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->m_travelled > d->m_range; });
}

int CVQUnit::CountCarriedArmies() const {
    return static_cast<int>(std::count_if(m_carried.begin(), m_carried.end(), [](const CVQUnit* u) { return u->IsArmy(); }));
}

// Counts the divisions inside the carried armies: two armies of three divisions give 6 here and 2
// in CountCarriedArmies.
int CVQUnit::CountCarriedDivisions() const {
    int divisions = 0;
    for (const CVQUnit* carried : m_carried)
        if (carried->IsArmy()) divisions += carried->GetDivisionCount();
    return divisions;
}

// The ship with the shortest range limits the fleet. Ranges of 6000 and 4500 give 45 after the
// division by 100, or 135 for sea transport.
float CVQUnit::GetNavalRange(int missionType) const {
    float range = kNoShipRange;
    for (const auto& ship : m_divisions) range = std::min(range, ship->m_range);
    const CVQCountry* owner = GetCountry(m_owner);
    // At peace a computer-run country gets this fixed range in place of its ships' own, even if
    // theirs is shorter. That gives 30, or 90 for sea transport.
    if (owner && IsComputerRun(*owner) && owner->GetWarSummary() == 0) range = kAIPeaceRange;
    if (missionType == kMissionSeaTransport) range *= 3.0f;
    return range / 100.0f;
}

// Measures from the sea zone of the base to that of the target, then asks whether the owner can
// sail there. A target without a sea zone is out of range.
bool CVQUnit::IsInRangeOfBase(int province, int missionType) const {
    const CProvince* target = GetProvince(province);
    const CProvince* zone = SeaZoneOf(target);
    if (!zone) return false;
    const CProvince* base = GetProvince(m_base);
    const CProvince* baseZone = SeaZoneOf(base);
    // Without a zone for the base the distance is 0 and the range test passes; a base that has a
    // port is still refused by the last line.
    float distance = baseZone ? baseZone->GetNavalDistanceTo(*zone) : 0.0f;
    const CProvince* here = GetProvince(GetLocation());
    // A fleet in battle may be ordered to a neighbouring province however far its base is.
    if (IsInCombat() && missionType == 1 && here && here->FindNeighbour(province)) distance = 0.0f;
    if (distance > GetNavalRange(missionType)) return false;
    if (!base || !base->HasPort()) return true;
    return baseZone && baseZone->CanSailTo(m_owner, zone->GetIndex());
}

// Keeps both sides of the link in step, the fleet's list and the army's carrier. An army already
// aboard is left untouched. Room and distance are not checked here; CanLoad does that.
bool CVQNavalUnit::LoadUnit(CVQUnit& army) {
    if (std::find(m_carried.begin(), m_carried.end(), &army) != m_carried.end()) return true;
    // Must come before the new entry, or the army would stand in two fleets' lists.
    if (army.m_carrier) std::erase(army.m_carrier->m_carried, &army);
    m_carried.push_back(&army);
    army.m_carrier = this;
    army.m_prevprov = 0;
    army.SetLocation(0);
    army.ClearRetreating();
    army.m_digIn = 0;
    // Clears the army's mission with the fleet's province as target, a 0.02 loss limit, and day
    // without night.
    army.GetMission().Assign(kMissionNone, GetLocation(), 0, 0.02f, false, true, CGameDate(), CGameDate());
    // The battles are left once, where they are decided; the removal is sent to every peer.
    if (army.IsInCombat() && IsAuthoritative()) {
        // Gathered first, so that posting removals cannot disturb the walk through the list.
        std::vector<CVQCombat*> battles;
        for (auto* node = army.m_battles.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) battles.push_back(node->value);
        for (CVQCombat* battle : battles)
            PostCombatRemoveUnit(battle, &army, battle->GetAttackers().HoldsCountry(army.m_owner) ? 1 : 0);
    }
    return true;
}

// Undoes the link but sets no location: an army put aboard by LoadUnit still has 0 until it is
// placed elsewhere.
void CVQNavalUnit::UnloadUnit(CVQUnit& army) {
    army.m_carrier = nullptr;
    army.m_prevprov = 0;
    std::erase(m_carried, &army);
}

// Works like LoadUnit but also bases the group at the fleet's current province. Mission and
// battles are left as they are.
bool CVQNavalUnit::LoadAirUnit(CVQUnit& air) {
    if (std::find(m_carried.begin(), m_carried.end(), &air) != m_carried.end()) return true;
    if (air.m_carrier) std::erase(air.m_carrier->m_carried, &air);
    m_carried.push_back(&air);
    air.SetBase(GetLocation());
    air.m_carrier = this;
    // Air units keep the carrier's id besides the pointer, and the two must change together.
    if (CVQAirUnit* group = air.AsAir()) group->m_carrierId = GetID();
    air.m_prevprov = 0;
    air.SetLocation(0);
    air.ClearRetreating();
    return true;
}

// Clears both the pointer and the id. The base set on loading stays, and the group's location has
// to be set elsewhere.
void CVQNavalUnit::UnloadAirUnit(CVQUnit& air) {
    air.m_carrier = nullptr;
    if (CVQAirUnit* group = air.AsAir()) group->m_carrierId = CVQID();
    air.m_prevprov = 0;
    std::erase(m_carried, &air);
}

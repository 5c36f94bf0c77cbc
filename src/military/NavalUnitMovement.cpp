// Fleets at sea and in port: the raid tick, entering a province, sighting other fleets, the way
// out of a battle, the stack factor, speed, the counter picture and the home port's list.
#include "combat/Combat.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/ConvoyRoutes.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "military/UnitBases.h"
#include "rules/Modifiers.h"
#include "world/Building.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMissionAntiSubmarine = 24;
constexpr int kModifierFleetDetection = 18;
constexpr float kNoShipSpeed = 200.0f;
constexpr int kMaxRetreatCandidates = 50;
constexpr size_t kLoadedUnit = 26;
constexpr size_t kNextRaidHours = 26;

// A null province answers false, so callers can pass the result of GetProvince unchecked.
bool HasNavalBaseAt(const CProvince* province) {
    return province && province->HasBuilding(kBuildingTypeNavalBase);
}

CNavalBase* NavalBaseAt(int id) { return FindBaseBuilding<CNavalBase>(id, kBuildingTypeNavalBase); }

// Two countries outside any alliance both hold an empty alliance field; testing it first keeps
// them from passing as allies.
bool NavalSameAlliance(const CVQCountry* a, const CVQCountry* b) { return a && b && a->alliance && a->alliance == b->alliance; }

// The products are formed in 64 bits so that large map offsets cannot overflow them. No root is
// taken, because callers only compare distances.
int64_t SquaredDistance(const CProvince& a, const CProvince& b) {
    const int64_t dx = a.unitPosition.x - b.unitPosition.x;
    const int64_t dy = a.unitPosition.y - b.unitPosition.y;
    return dx * dx + dy * dy;
}

// The rows of the fleet counter by the representative ship, first present wins.
struct SShipRow {
    int type;
    int row;
};
// The order is the priority, not the type number: a fleet holding types 21 and 24 stops at the
// second entry and shows row 20, although 24 has a row of its own further on.
constexpr SShipRow kShipRows[] = {
    {26, 25}, {21, 20}, {27, 30}, {24, 22}, {23, 21}, {22, 23}, {25, 24}, {29, 29}, {28, 26},
};
// The row used when no type in the table is present in the fleet.
constexpr int kTransportRow = 27;
// The row a new fleet starts with, and the last fallback when no better picture exists.
constexpr int kFleetRow = 24;

// Missions that never sight a fleet.
bool IsBlindMission(int type) {
    return type == kMissionRebase || type == kMissionConvoyRaid || type == kMissionAmphibious ||
           type == kMissionSeaTransport;
}

}  // namespace

// ---- Shared parts of the fleet and the air group.

CNavalBase* CVQUnit::GetBasePort() const { return NavalBaseAt(m_base); }

// Anything but a fleet, and a fleet that retreats or fights, is accepted by everyone. A quiet
// fleet needs its owner to have entry to the country's territory, or to share an alliance with it.
// CanDetectUnit takes a true answer as sighted without a roll.
bool CVQUnit::IsAcceptedBy(int country) const {
    if (!IsFleet() || m_retreating || IsInCombat() || IsInBombardment()) return true;
    const CVQCountry* owner = GetCountry(m_owner);
    const CVQCountry* other = GetCountry(country);
    if (owner && owner->MayEnterTerritoryOf(country)) return true;
    return NavalSameAlliance(owner, other);
}

// ---- Construction and the tick.

CVQNavalUnit::CVQNavalUnit(int owner) : CVQUnit(kUnitNaval, owner) {
    m_counterPicture.colour = owner;
    m_counterPicture.row = kFleetRow;
}

CVQNavalUnit::~CVQNavalUnit() {
    // Out of its port's list first: the port shows empty once the last fleet is gone.
    SetLocation(0);
    // The fleet owns what it carries: armies first, then the air groups. Each one's own
    // destructor takes it off the fleet's list and its country's.
    for (int pass = 0; pass < 2; ++pass) {
        // Deleting a unit erases it from m_carried, so the loop walks a copy. The copy is taken
        // afresh in each pass; one copy for both would leave the second pass reading the armies
        // freed in the first.
        const std::vector<CVQUnit*> aboard = m_carried;
        for (CVQUnit* unit : aboard)
            if (unit && unit->IsArmy() == (pass == 0)) delete unit;
    }
    m_carried.clear();
}

// Most cases do the fleet's own part and then fall through to the base handler. Only the raid date
// and the tick of an empty fleet return early. A deleted fleet skips its own part, but the event
// still reaches the base.
int CVQNavalUnit::HandleEvent(CVQEvent* event) {
    if (event && !m_deleted) {
        switch (event->GetType()) {
            case _CVQEVT_TIMER_TICK_LOOP_:
                if (m_divisions.empty()) return kEventNotHandled;
                // The interval is rolled on the authoritative machine alone; the others receive
                // the result through the raid date event.
                if (IsAuthoritative()) RunRaidTick();
                break;
            case _CVQEVT_SET_NEXT_RAID_:
                // Hours from the wire: the date holds them within its calendar.
                m_nextRaidDate.SetFromHours(FieldI32(*event, kNextRaidHours));
                return kEventConsumed;
            case _CVQEVT_UNIT_UNLOADONARRIVAL_:
                m_remainOnBoard = false;
                break;
            case _CVQEVT_UNIT_REMAINONBOARD_:
                m_remainOnBoard = true;
                break;
            case _CVQEVT_LOAD_ON_SHIP_:
                // The unit's own handling finds the army aboard already and leaves it.
                if (CVQUnit* army = Find(FieldID(*event, kLoadedUnit)); army && army != this && army->IsArmy())
                    LoadUnit(*army);
                break;
            default:
                break;
        }
    }
    return CVQUnit::HandleEvent(event);
}

// The early returns leave the raid date alone, so a fleet that is fighting, in port or on another
// mission can raid on the first tick after those conditions end, if the date has passed.
void CVQNavalUnit::RunRaidTick() {
    if (IsInCombat() || IsInBombardment() || !g_game || !g_game->HasStarted()) return;
    const CProvince* here = GetProvince(GetLocation());
    if (!here || here->IsLand()) return;
    const CGameDate now = GetCurrentDate();
    // The comparison is strict: a raid stored for hour 100 runs at hour 101 at the earliest.
    if (now.GetTotalHours() <= m_nextRaidDate.GetTotalHours()) return;
    const int mission = m_mission ? m_mission->m_type : kMissionNone;
    if (mission != kMissionConvoyRaid && mission != kMissionNavalPatrol) return;
    // One division that is not a transport is enough to raid.
    const bool warship = std::any_of(m_divisions.begin(), m_divisions.end(),
                                     [](const auto& d) { return d->m_type != kDivisionTransport; });
    if (!warship) return;
    const int skill = m_leader ? m_leader->m_skill : GetDefaultLeader().m_skill;
    CGameDate next = now;
    // The wait is a day plus a roll of up to 4 hours, less the leader's skill. With a roll of 2
    // and a skill of 3 it is 24 + 2 - 3 = 23 hours.
    next.AddHours(24 + VQRand() % 5 - skill);
    // The date the host drew goes to every machine, whose saves carry it.
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQIntEvent>(_CVQEVT_SET_NEXT_RAID_, GetID(), next.GetTotalHours()));
    RaidConvoyInItsTurn(GetID());
}

// The base must store the new owner first, since the counter takes its colour from m_owner.
void CVQNavalUnit::SetOwner(int country) {
    CVQUnit::SetOwner(country);
    UpdateCounterSprite();
}

// ---- Moving.

bool CVQNavalUnit::CanMoveToInBattle(int province) const {
    const CProvince* here = GetProvince(GetLocation());
    const CProvince* target = GetProvince(province);
    if (!here || !target || !here->FindNeighbour(province)) return false;
    // Answers true for a strait closed to the country.
    if (target->IsStraitClosedFor(m_owner)) return false;
    if (!MayEnterProvince(province)) return false;
    // At sea the checks above are enough. A land province must also hold a naval base and belong
    // to a country that lets the owner in.
    if (!target->IsLand()) return true;
    const CVQCountry* owner = GetCountry(m_owner);
    return HasNavalBaseAt(target) && owner && target->GetOwnerId() != kNoCountry &&
           owner->MayEnterTerritoryOf(target->GetOwnerId());
}

// Works in three steps: gather the neighbours the fleet may enter, choose a home port to head for,
// then take the gathered neighbour closest to that port. Returns 0 when there is nowhere to go,
// and also on a machine that is not authoritative. The argument has no effect.
int CVQNavalUnit::FindRetreatProvince(bool /*forced*/) {
    if (!IsAuthoritative()) return 0;
    const CProvince* here = GetProvince(GetLocation());
    if (!here) return 0;
    std::vector<int> candidates;
    for (int i = 0; i < here->GetNeighbourCount() && static_cast<int>(candidates.size()) < kMaxRetreatCandidates; ++i)
        if (CanMoveToInBattle(here->GetNeighbourId(i))) candidates.push_back(here->GetNeighbourId(i));
    if (candidates.empty()) return 0;
    // The home port nearest by the squared map distance, a larger base counting as nearer.
    const CProvince* port = nullptr;
    double best = std::numeric_limits<double>::max();
    // Starts at 1 because 0 stands for no province.
    for (int id = 1; id < GetProvinceCount(); ++id) {
        const CProvince* province = GetProvince(id);
        if (!HasNavalBaseAt(province) || province->GetOwnerId() != m_owner) continue;
        // Dividing by the base size plus 2 lets a large base win over a closer small one: squared
        // distance 1200 with size 10 scores 100, while 900 with size 1 scores 300. The added 2
        // also keeps the divisor above zero for a base of size 0.
        const double score = static_cast<double>(SquaredDistance(*province, *here)) /
                             (province->GetBuilding(kBuildingTypeNavalBase).size + 2.0);
        if (score < best) {
            best = score;
            port = province;
        }
    }
    // Without a home port no direction is better than another, so any open neighbour is drawn.
    if (!port) return candidates[static_cast<size_t>(VQRand()) % candidates.size()];
    int answer = 0;
    int64_t nearest = std::numeric_limits<int64_t>::max();
    // Base size plays no part here; the port is fixed and plain distance decides. On a tie the
    // earlier neighbour stays.
    for (int id : candidates) {
        const int64_t distance = SquaredDistance(*GetProvince(id), *port);
        if (distance < nearest) {
            nearest = distance;
            answer = id;
        }
    }
    return answer;
}

// Gives 0.01 only to a fleet with a path, in a province without a naval base and with no neighbour
// controlled by its own country. Every other case gives zero.
float CVQNavalUnit::GetStackFactorIn(int province) const {
    const CProvince* target = GetProvince(province);
    if (!target || m_divisions.empty() || HasNavalBaseAt(target)) return 0.0f;
    for (int i = 0; i < target->GetNeighbourCount(); ++i) {
        const CProvince* next = GetProvince(target->GetNeighbourId(i));
        // Tests who controls the neighbour now, not who owns it, and an ally's control does not
        // count.
        if (next && next->GetControllerId() == m_owner) return 0.0f;
    }
    return HasPath() ? 0.01f : 0.0f;
}

// Scales with the number of ships: a factor of 0.01 and five divisions give 0.05.
float CVQNavalUnit::GetTotalStackFactor() const {
    const float factor = GetStackFactor();
    return factor > 0.0f ? factor * static_cast<float>(GetDivisionCount()) : 0.0f;
}

// The fleet moves at the pace of its slowest ship, and the province has no influence. Without
// ships the default of 200 is scaled instead.
float CVQNavalUnit::GetSpeedInProvince(int /*province*/) const {
    float speed = kNoShipSpeed;
    bool any = false;
    for (const auto& ship : m_divisions) {
        float shipSpeed = ship->GetMaxSpeed();
        // A ship that has travelled beyond its range loses about a tenth of its speed, for example
        // 22 becomes 20.
        if (ship->m_travelled > ship->m_range) shipSpeed /= 1.1f;
        // The first ship replaces the default outright, so the 200 never acts as a cap on faster
        // ships.
        speed = any ? std::min(speed, shipSpeed) : shipSpeed;
        any = true;
    }
    return ScaleKindSpeed(speed, m_owner);
}

// The order matters: carried units are dealt with while the fleet still stands in the old
// province, then the base class moves it, and only after that are the battles left behind given
// up.
void CVQNavalUnit::EnterProvince(int province) {
    CProvince* target = GetProvince(province);
    // A fleet cannot enter land without a naval base; nothing has been changed at this point.
    if (!target || (target->IsLand() && !HasNavalBaseAt(target))) return;
    const int before = GetLocation();
    for (CVQUnit* unit : std::vector<CVQUnit*>(m_carried))
        if (unit && unit->IsAir()) unit->SetBase(province);
    m_shownInPort = HasNavalBaseAt(target);
    const int mission = m_mission ? m_mission->m_type : kMissionNone;
    // Armies land only at the end of the path, in a newly entered port, and on a transport or
    // rebase mission. A port passed on the way keeps them aboard.
    if (m_path.empty() && HasNavalBaseAt(target) && province != before &&
        (mission == kMissionSeaTransport || mission == kMissionRebase)) {
        // Walks a copy, so an army leaving m_carried during the loop cannot upset the iteration.
        for (CVQUnit* unit : std::vector<CVQUnit*>(m_carried))
            if (unit && unit->IsArmy() && unit->AsLand()) unit->AsLand()->DisembarkArmy(province, this);
    }
    CVQUnit::EnterProvince(province);
    // If the base class left the fleet where it was, it stays in its battles.
    if (GetLocation() == before) return;
    // The battles are collected first, so that removing the fleet from one cannot disturb the walk
    // over m_battles.
    std::vector<CVQCombat*> leaving;
    for (auto* node = m_battles.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetProvince() == before) leaving.push_back(node->value);
    for (CVQCombat* battle : leaving) battle->RemoveUnit(this, battle->GetAttackers().HoldsCountry(m_owner));
}

// Stopping in a port also puts the armies ashore there, whatever the mission; at sea they stay
// aboard.
void CVQNavalUnit::CancelAllMovement() {
    if (HasNavalBaseAt(GetProvince(GetLocation()))) {
        for (CVQUnit* unit : std::vector<CVQUnit*>(m_carried))
            if (unit && unit->IsArmy() && unit->AsLand()) unit->AsLand()->DisembarkArmy(GetLocation(), this);
    }
    CVQUnit::CancelAllMovement();
}

// On land with a port this is the port's own fleet list, otherwise the province's unit list. It is
// null when the fleet has no valid location.
CVQUnitList* CVQNavalUnit::GetContainingList() const {
    CProvince* here = GetProvince(GetLocation());
    if (!here) return nullptr;
    if (here->IsWater() || !here->port) return &here->GetUnitList();
    return &here->port->GetFleets();
}

// Keeps the base's list of unit identities in step with m_base. The old entry goes first, and the
// Contains test prevents a second entry. The province is stored even if it has no naval base.
void CVQNavalUnit::SetBase(int province) {
    if (CNavalBase* old = NavalBaseAt(m_base)) old->basedUnits.Remove(GetID());
    m_base = province;
    if (CNavalBase* base = NavalBaseAt(province); base && !base->basedUnits.Contains(GetID())) base->basedUnits.AddTail(GetID());
}

// ---- Sighting.

bool CVQNavalUnit::CanDetectUnit(const CVQUnit* unit) const {
    if (!unit) return false;
    if (unit->IsAcceptedBy(m_owner)) return true;
    if (unit->m_divisions.empty() || m_divisions.empty()) return false;
    // A fleet without a mission is judged by the default values of a mission, which saves null
    // checks below.
    static const CMission kNoMission;
    const CMission& mission = m_mission ? *m_mission : kNoMission;
    if (mission.m_type > 1 && mission.IsUnitWorn(*this)) return false;
    if (IsBlindMission(mission.m_type)) return false;
    const int theirMission = unit->m_mission ? unit->m_mission->m_type : kMissionNone;
    const bool hunting = mission.m_type == kMissionAntiSubmarine;
    const bool raider = theirMission == kMissionConvoyRaid && unit->IsSubmarineFleet();
    // A submarine hunter ignores everything except submarine fleets on convoy raids.
    if (hunting && !raider) return false;
    // 1. The mission's hours of the day.
    const CProvince* here = GetProvince(GetLocation());
    const bool dark = here && here->IsNightNow();
    // A fleet without a valid province counts as being in daylight.
    if ((!mission.m_day && !dark) || (!mission.m_night && dark)) return false;
    const CVQCountry* owner = GetCountry(m_owner);
    const CVQCountry* other = GetCountry(unit->m_owner);
    // 2. A submarine hunter's edge against a raider that struck lately.
    float a = 1.0f, b = 1.0f, c = 0.0f;
    if (hunting) {
        b = 1.0f + (owner ? owner->antiSubmarineFactor : 0.0f);
        // Since each pair of ships rolls, a large hunting group would gain from numbers alone;
        // this ratio scales it back. Two raiders against eight hunters give 0.25, and it never
        // exceeds 1.
        a = std::min(1.0f, static_cast<float>(unit->m_divisions.size()) / static_cast<float>(m_divisions.size()));
        const int d = GetCurrentDate().GetTotalHours() - unit->m_lastStrike.GetTotalHours();
        // The bonus fades by 50 an hour: 200 two hours after the strike, 50 after five, and none
        // from the sixth hour on.
        c = d < 6 ? 300.0f - 50.0f * static_cast<float>(d) : 0.0f;
    }
    // 3. Surprise.
    const float s = (other ? other->naval_surprise : 0.0f) + (owner ? owner->land_surprise : 0.0f);
    // Surprise counts only above 120: a sum of 170 gives a factor of 1.5.
    const float f = s > 120.0f ? 1.0f + (s - 120.0f) / 100.0f : 1.0f;
    const float modifiers = 1.0f + SumModifiersForUnit(m_owner, kModifierFleetDetection);
    // 4. Every pair of their ship and ours rolls until one sights.
    for (const auto& v : unit->m_divisions) {
        for (const auto& w : m_divisions) {
            float h = v->IsSubmarine() ? std::round(w->m_subDetection * v->m_visibility * (hunting ? f : 1.0f))
                                       : std::round(w->m_surfaceDetection * (w->IsSubmarine() ? 1.0f : f) * v->m_visibility);
            h *= a;
            // A fleet under way keeps a third of the value, one without a path keeps half, so
            // moving makes it harder to sight.
            h = unit->HasPath() ? h / 3.0f : h * 0.5f;
            if (other && theirMission == kMissionSeaTransport && other->seaTransportStealth > 0.0f)
                h /= other->seaTransportStealth;
            if (other && theirMission == kMissionRebase && other->rebaseStealth > 0.0f) h /= other->rebaseStealth;
            h = std::round(h * modifiers);
            // The chance is out of 10000 for each pair. A value of 40 with no hunter's edge gives
            // 20; with b at 1.5 and c at 200 it gives 230. The minimum of 1 leaves every pair a
            // small chance.
            if (std::max(1.0f, h * 0.5f * b + c) > static_cast<float>(VQRand() % 10000)) return true;
        }
    }
    return false;
}

// ---- The counter.

void CVQNavalUnit::UpdateCounterSprite() {
    SCounterPicture picture;
    picture.colour = m_owner;
    picture.row = kTransportRow;
    picture.strip = kDivisionTransport;
    int shown = kDivisionTransport;
    for (const SShipRow& entry : kShipRows) {
        if (CountDivisionsOfType(entry.type) == 0) continue;
        shown = entry.type;
        picture.row = entry.row;
        picture.strip = entry.type;
        break;
    }
    // Levels count from 1 and models from 0, so the highest model of the shown type, say 2, gives
    // level 3. A transport picture stays at level 1.
    picture.level = 1;
    if (shown != kDivisionTransport)
        for (const auto& ship : m_divisions)
            if (ship->m_type == shown) picture.level = std::max(picture.level, ship->m_model + 1);
    // The fallbacks build on each other: first the basic level, then the neutral colour, then the
    // general fleet row. The last choice is not tested again.
    if (!HasCounterPicture(picture.colour, picture.row, picture.level)) picture.level = 1;
    if (!HasCounterPicture(picture.colour, picture.row, picture.level)) picture.colour = SCounterPicture::kNeutralColour;
    if (!HasCounterPicture(picture.colour, picture.row, picture.level)) picture.row = kFleetRow;
    m_counterPicture = picture;
}

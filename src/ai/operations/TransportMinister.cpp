// The transport minister's holdings and the operations its tock uses: intake and release of
// armies and fleets, arrivals, fleet splits and merges, home ports, the stops where fleets and
// armies meet. Host or single player only.
#include "ai/operations/TransportMinister.h"

#include "ai/AIKing.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/ListWalks.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "military/Unit.h"
#include "persistence/ScenarioInformation.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>

namespace {

constexpr int kLightCruiser = 22;
constexpr int kDestroyer = 25;
constexpr int kRepairLossPercent = 33;
constexpr int kSeaAreaLake = 1;  // the area index of lakes and rivers

bool InPort(const CVQUnit& fleet) {
    const CProvince* at = fleet.GetProvince();
    return at && at->IsLand();
}

bool IsTransportWater(int province) {
    const CProvince* p = GetProvince(province);
    return p && p->IsWater();
}

// A ship with strength 66 of 100 has lost 34 percent and passes the repair limit, which callers
// test with a strict greater-than; at 67 it has lost exactly 33 and does not. A division whose
// maximum is zero counts as undamaged, which also avoids dividing by zero.
float DivisionLossPercent(const CDivision& division) {
    return division.m_maxStrength > 0.0f ? (division.m_maxStrength - division.m_strength) * 100.0f / division.m_maxStrength
                                         : 0.0f;
}

}  // namespace

CAITransportMinister::~CAITransportMinister() {
    m_contested.clear();
    m_fleets.RemoveAll();
    m_escorts.RemoveAll();
    m_armies.RemoveAll();
    m_staging.clear();
    m_stops.clear();
}

// A minister without a country counts as human-controlled, so the arrival handlers and the
// merging, which return early on true, do nothing for it.
bool CAITransportMinister::UnderHumanControl() const {
    if (!m_country) return true;
    const auto [controller, notComputer] = m_country->GetMilitaryController();
    return controller < kCountryCount && notComputer;
}

bool CAITransportMinister::UnderForeignControl() const {
    return !m_country || m_country->GetMilitaryController().first < kCountryCount;
}

// The release comes before the king's receipt because it ends the mission and clears the marks; in
// the reverse order it could wipe orders the king had just given. Without a king the army is
// merely released.
void CAITransportMinister::HandToKing(CVQUnit* army) {
    if (!army || !CVQUnit::IsLiveUnit(army)) return;
    ReleaseArmy(army);
    if (m_king) m_king->ReceiveArmy(army);
}

void CAITransportMinister::Start() {
    m_startDate = GetCurrentDate();
    m_active = true;
    m_priority = 50.0f;
    AITrace("AITransportMinister #%d: (%s) Started!", GetID().id, GetCountryId());
    ScheduleTickInHours(1, 0);
}

void CAITransportMinister::Stop() {
    for (CVQUnit* escort : LiveEntries(m_escorts))
        if (m_king) m_king->ReceiveFleet(escort);
    m_escorts.RemoveAll();
    m_stops.clear();
    m_staging.clear();
    CAIAgent::Stop();
}

void CAITransportMinister::NotifyTick(int) {
    AITrace(" tick for 'transport' in %s.\n", GetCountryId());
    AITrace("AITransportMinister #%d: (%s) Tick!", GetID().id, GetCountryId());
    Tock();
    // Start books the first tick and each tick books the next one here, so leaving out this call
    // would end the minister's periodic work.
    ScheduleTickInHours(g_scenarioInformation && g_scenarioInformation->combat ? 2 : 4, 0);
}

bool CAITransportMinister::ReceiveArmy(CVQUnit* unit) {
    if (!unit || !IsActive() || unit->m_deleted) return false;
    // An army handed over as a loaded game starts keeps the orders the save holds.
    const bool resuming = GetKing() && GetKing()->IsResuming();
    if (!resuming && unit->m_mission && unit->m_mission->m_type != kMissionNone) unit->GetMission().SendCancelMission(*unit);
    TakeUnit(unit);
    return true;
}

void CAITransportMinister::ReleaseArmy(CVQUnit* unit) {
    if (!unit) return;
    m_armies.Remove(unit);
    // An army let go as a loaded game starts keeps the orders and marks the save holds.
    if (GetKing() && GetKing()->IsResuming()) return;
    if (unit->m_mission && unit->m_mission->m_type != kMissionNone && unit->GetLocation() > 0)
        unit->GetMission().SendSetMission(*unit, kMissionNone, unit->GetLocation(), 1, 1.0f, true, true, false,
                                          GetCurrentDate(), CGameDate());
    MarkArmy(unit, 0, 0, false);
}

// The three marks travel as a set: if one differs, all are sent together. Repeating the current
// values broadcasts nothing, so callers need not compare first.
void CAITransportMinister::MarkArmy(CVQUnit* army, int target, int staging, bool invasion) {
    if (!army || (army->m_invasionTarget == target && army->m_stagingProvince == staging && army->m_invasion == invasion))
        return;
    // An army on its way out is saved by no machine: only this computer player reads its marks.
    if (!CVQUnit::IsLiveUnit(army) || army->m_deleted) {
        army->m_invasionTarget = target;
        army->m_stagingProvince = staging;
        army->m_invasion = invasion;
        return;
    }
    CVQInvasionMarksEventData record;
    record.header = CommandHeader(_CVQEVT_SET_INVASION_MARKS_, army->GetID());
    record.target = target;
    record.staging = staging;
    record.invasion = invasion ? 1 : 0;
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQInvasionMarksEvent>(std::move(record)));
}

bool CAITransportMinister::ReceiveFleet(CVQUnit* unit) {
    if (!unit || !IsActive()) return false;
    // A fleet handed over as a loaded game starts is the one the save holds: its orders and its
    // ships stand (the warships left it when it was first taken).
    if (GetKing() && GetKing()->IsResuming()) {
        TakeUnit(unit);
        return true;
    }
    if (unit->m_mission && unit->m_mission->m_type != kMissionNone) unit->GetMission().SendCancelMission(*unit);
    // Adding one before halving rounds up: 5 transports keep (5 + 1) / 2 = 3 escorts, 4 keep 2,
    // and a fleet without transports keeps none, so all its ships are marked to leave.
    int escortsKept = (unit->CountTransports() + 1) / 2;
    std::vector<CDivision*> leaving;
    // The surplus ships are gathered in a list first, so the walk over m_divisions has ended
    // before one of them is posted to another fleet. The first light cruisers and destroyers found
    // are the ones that stay, whatever their condition.
    for (const auto& ship : unit->m_divisions) {
        if (ship->m_type == kDivisionTransport) continue;
        if ((ship->m_type == kLightCruiser || ship->m_type == kDestroyer) && escortsKept > 0) {
            --escortsKept;
            continue;
        }
        leaving.push_back(ship.get());
    }
    if (!leaving.empty())
        if (CVQUnit* rest = CreateFleet(unit->GetLocation())) AddDivisionsTo(rest, leaving);
    TakeUnit(unit);
    return true;
}

void CAITransportMinister::ReleaseFleet(CVQUnit* unit) {
    m_fleets.Remove(unit);
    m_escorts.Remove(unit);
}

// The first match in neighbour order wins, so a province on two seas gives that one and not the
// nearer. Callers also read a result of 0 as a stop that cannot be reached by sea.
int CAITransportMinister::FindAdjacentSeaZone(int province) {
    const CProvince* p = GetProvince(province);
    if (!p || p->IsWater()) return 0;
    for (int i = 0; i < p->GetNeighbourCount(); ++i) {
        const CProvince* next = GetProvince(p->GetNeighbourId(i));
        if (next && next->IsSea() && next->GetAreaRecordIndex() != kSeaAreaLake) return next->GetIndex();
    }
    return 0;
}

// For an army with staging province 40 and target 90 the answer is 40 while it stands at 12, and
// 90 once it stands at 40. Without a staging province it is 90 from the start; with no marks it is
// 0, which callers take as nowhere to go.
int CAITransportMinister::GetNextStop(const CVQUnit& army) {
    return army.m_stagingProvince > 0 && army.m_stagingProvince != army.GetLocation() ? army.m_stagingProvince
                                                                                       : army.m_invasionTarget;
}

CTransportStop* CAITransportMinister::FindTransportStop(int province) {
    for (CTransportStop& stop : m_stops)
        if (stop.province == province) return &stop;
    return nullptr;
}

int CAITransportMinister::GetStopTransports(int province) const {
    for (const CTransportStop& stop : m_stops)
        if (stop.province == province) return stop.transports;
    return 0;
}

// Counts for one province add up in a single entry, which lets FindTransportStop return the first
// match. A new entry can move the vector's storage, so a pointer from FindTransportStop must not
// be kept across this call.
void CAITransportMinister::AddStopTransports(int province, int transports) {
    if (CTransportStop* stop = FindTransportStop(province))
        stop->transports += transports;
    else
        m_stops.push_back({province, transports, 0});
}

bool CAITransportMinister::IsStagingProvince(int province) const {
    return std::any_of(m_staging.begin(), m_staging.end(), [&](const CStagingProv& s) { return s.province == province; });
}

void CAITransportMinister::OnArmyEntered(CVQUnit* army) {
    if (!army || UnderHumanControl() || !IsActive()) return;
    if (army->HasPath()) {
        AITrace("AITransportMinister #%d: Army #%d (%s) moved to %s!", GetID().id, army->GetID().id, army->GetName(),
                army->GetLocation());
        return;
    }
    AITrace("AITransportMinister #%d: Army #%d (%s) has arrived at %s!", GetID().id, army->GetID().id,
            army->GetName(), army->GetLocation());
    const int stop = GetNextStop(*army);
    const int sea = FindAdjacentSeaZone(stop);
    // Three cases end the minister's work on an army: it has no next stop, the stop has no sea
    // beside it, or the army already stands on its target.
    if (stop <= 0 || sea <= 0 || army->GetLocation() == army->m_invasionTarget) {
        HandToKing(army);
        return;
    }
    CVQUnit* fleet = army->m_carrier;
    if (!fleet || fleet->GetLocation() == sea || HasMovingArmyAboard(*fleet)) return;
    // Armies aboard must be at rest before the fleet sails. HasMovingArmyAboard answers false
    // outside transport water, so this loop covers a fleet in port.
    for (CVQUnit* carried : fleet->m_carried)
        if (carried && carried->HasPath()) return;
    // With 8 transports and 5 divisions aboard, 3 transports are spare and are split off so that
    // they do not sail along. The split has to come before the move, because the new fleet is
    // created where the old one stands.
    const int spare = fleet->CountTransports() - fleet->CountCarriedDivisions();
    if (spare > 0) SplitFleet(fleet, spare);
    MoveFleetTo(fleet, sea);
}

void CAITransportMinister::OnFleetEntered(CVQUnit* fleet) {
    if (!fleet || UnderHumanControl()) return;
    if (fleet->HasPath()) {
        AITrace("AITransportMinister #%d: Fleet #%d (%s) moved to %s!", GetID().id, fleet->GetID().id,
                fleet->GetName(), fleet->GetLocation());
        return;
    }
    AITrace("AITransportMinister #%d: Fleet #%d (%s) has arrived at %s!", GetID().id, fleet->GetID().id,
            fleet->GetName(), fleet->GetLocation());
    if (InPort(*fleet)) {
        if (fleet->m_mission && fleet->m_mission->m_type != kMissionNone) fleet->GetMission().SendCancelMission(*fleet);
        // Ships past the repair limit go into a fleet of their own, so that the others need not
        // wait for them. If all are damaged the fleet stays whole, since a split would only empty
        // it.
        if (fleet->m_divisions.size() > 1) {
            std::vector<CDivision*> damaged;
            for (const auto& ship : fleet->m_divisions)
                if (DivisionLossPercent(*ship) > kRepairLossPercent) damaged.push_back(ship.get());
            if (!damaged.empty() && damaged.size() < fleet->m_divisions.size())
                if (CVQUnit* repair = CreateFleet(fleet->GetLocation())) AddDivisionsTo(repair, damaged);
        }
    }
    MergeFleetsAt(fleet);
}

void CAITransportMinister::MergeFleetsAt(CVQUnit* fleet) {
    if (!fleet || UnderHumanControl() || NeedsRepair(*fleet) || fleet->HasPath()) return;
    const CProvince* at = fleet->GetProvince();
    if (!at || at->HasActiveCombat() || m_escorts.Contains(fleet)) return;
    CVQUnitList merging;
    for (CVQUnit* other : LiveEntries(m_fleets)) {
        if (other == fleet || other->GetLocation() != fleet->GetLocation() || other->HasPath() || NeedsRepair(*other) ||
            m_escorts.Contains(other))
            continue;
        // Two loaded fleets are not paired, so this fleet takes in a loaded one only when it
        // carries nothing itself.
        if (!fleet->m_carried.empty() && !other->m_carried.empty()) continue;
        merging.AddTail(other);
    }
    if (merging.IsEmpty()) return;
    // The others leave m_fleets before the merge, while LiveEntries still yields them; afterwards
    // they may no longer be live units.
    for (CVQUnit* other : LiveEntries(merging)) m_fleets.Remove(other);
    MergeListedUnitsInto(fleet, &merging);
}

// The tests are ordered and the first that applies decides: supply, work left to do, cargo, armies
// on their way, then the ships' condition and the coast. The call can change state, since a
// worn-out invasion army is handed to the king here.
bool CAITransportMinister::ShouldReturnToBase(CVQUnit* fleet) {
    if (!fleet || !m_country) return false;
    const CProvince* at = fleet->GetProvince();
    if (at && at->IsLand() && !at->IsSuppliedFor(m_country)) return false;
    if (m_armies.IsEmpty()) return true;
    if (fleet->m_carried.empty() && !IsArmyComingAboard(*fleet)) {
        // An empty fleet that no army is heading for has nothing left to fetch once every live
        // army has a carrier.
        bool allAboard = true;
        ForEachLiveEntry(m_armies, [&](CVQUnit* army) { allAboard = allAboard && army->m_carrier; });
        if (allAboard) return true;
    }
    if (!fleet->m_carried.empty()) {
        // A moving or fighting army holds the fleet where it is, so all armies aboard are checked
        // before the next loop hands one over.
        for (CVQUnit* army : fleet->m_carried)
            if (army && (army->IsInCombat() || army->HasPath())) return false;
        for (CVQUnit* army : std::vector<CVQUnit*>(fleet->m_carried)) {
            if (!army) continue;
            if (army->m_agent != this) return true;
            const int stop = GetNextStop(*army);
            if (stop <= 0 || FindAdjacentSeaZone(stop) <= 0) return true;
            // Below an average organisation of 15 the invasion is given up: the army goes to the
            // king and the fleet is told to return. An army without the invasion mark is carried
            // on at any organisation.
            if (army->m_invasion && army->GetAverageOrganisation() < 15.0f) {
                HandToKing(army);
                return true;
            }
        }
        return false;
    }
    // An empty transport fleet at sea waits for an army already marching to it, even with damaged
    // or tired ships, because this answer comes before the condition checks.
    if (fleet->CountTransports() > 0 && at && at->IsWater()) {
        bool awaited = false;
        ForEachLiveEntry(m_armies, [&](CVQUnit* army) {
            if (army->HasPath() && army->GetDestination() == fleet->GetLocation()) awaited = true;
        });
        if (awaited) return false;
    }
    const bool inPort = at && at->IsLand();
    for (const auto& ship : fleet->m_divisions) {
        if (DivisionLossPercent(*ship) > kRepairLossPercent) return true;
        // The bar is higher in port, so a fleet does not leave half rested: a ship with 70 of 100
        // may stay at sea, where 66 is enough, but in port the answer stays true until it has 90.
        if (ship->m_organisation < (inPort ? 0.9f : 0.66f) * ship->m_maxOrganisation) return true;
    }
    if (at && at->IsSea()) {
        bool enemyCoast = false, friendlyCoast = false;
        for (int i = 0; i < at->GetNeighbourCount(); ++i) {
            const CProvince* land = GetProvince(at->GetNeighbourId(i));
            const CVQCountry* controller = land && land->IsLand() ? land->GetController() : nullptr;
            if (!controller) continue;
            if (controller != m_country && m_country->GetRelation(controller->GetIndex()).war) enemyCoast = true;
            // The country's own land counts as friendly too, since its alliance equals itself, so
            // one own province on this sea is enough to let the fleet stay beside an enemy coast.
            if (controller->alliance == m_country->alliance) friendlyCoast = true;
        }
        return enemyCoast && !friendlyCoast;
    }
    return false;
}

// False can also mean that no staging entry names this province. Of 30 assigned divisions 29 are
// enough, since 0.9 * 30 + 1 = 28 must be exceeded; of 5 all must be present, since the bar is
// 5.5.
bool CAITransportMinister::InStagingProv(const CVQUnit& fleet) const {
    for (const CStagingProv& staging : m_staging)
        if (staging.province == fleet.GetLocation()) return staging.IsGathered();
    return false;
}

bool CAITransportMinister::IsArmyComingAboard(const CVQUnit& fleet) const {
    if (!IsTransportWater(fleet.GetLocation())) return false;
    bool coming = false;
    ForEachLiveEntry(m_armies, [&](CVQUnit* army) {
        if (army->HasPath() && army->GetDestination() == fleet.GetLocation()) coming = true;
    });
    return coming;
}

bool CAITransportMinister::HasMovingArmyAboard(const CVQUnit& fleet) {
    if (!IsTransportWater(fleet.GetLocation())) return false;
    return std::any_of(fleet.m_carried.begin(), fleet.m_carried.end(),
                       [](const CVQUnit* army) { return army && army->HasPath(); });
}

bool CAITransportMinister::NeedsRepair(const CVQUnit& fleet) {
    return InPort(fleet) && fleet.GetStrengthLossPercent() > static_cast<float>(kRepairLossPercent);
}

int CAITransportMinister::FindHomePort(const CVQUnit& fleet) const {
    if (!m_country) return 0;
    const CProvince* capital = GetProvince(m_country->GetCapitalProvince());
    // The main province of the capital's area is the fallback when the search finds no port, so
    // the result need not have a naval base. It is 0 when there is no capital area either.
    int best = capital && capital->GetArea() ? capital->GetArea()->GetMainProvince() : 0;
    const CProvince* at = fleet.GetProvince();
    if (!at) return best;
    int start = at->GetIndex();
    if (at->IsLand()) {
        // A fleet in own or allied land is at home already and gets its own province back; from
        // other land the search starts at the sea beside it.
        const CVQCountry* controller = at->GetController();
        if (controller && (controller == m_country || m_country->GetRelation(controller->GetIndex()).allied))
            return at->GetIndex();
        start = FindAdjacentSeaZone(at->GetIndex());
    }
    const CProvince* from = GetProvince(start);
    if (!from || !from->IsWater()) return best;
    const int own = m_country->GetIndex();
    int bestDistance = 99999999;
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* candidate = g_countries[id];
        if (!candidate || (id != own && !m_country->GetRelation(id).sameSide)) continue;
        for (int portId : candidate->controlledprovinces) {
            const CProvince* port = GetProvince(portId);
            if (!port || !port->HasPort() || !port->hasNavalBase || !port->IsSuppliedFor(m_country)) continue;
            // This country never bases in that region.
            if (own == 6 && port->GetRegion() == 30) continue;
            const CProvince* sea = GetProvince(FindAdjacentSeaZone(portId));
            // Passage is asked for from both ends, and the port is passed over if either of them
            // refuses it.
            if (!sea || !sea->IsWater() || !sea->CanSailBetweenRegions(own, start) ||
                !from->CanSailBetweenRegions(own, sea->GetIndex()))
                continue;
            const int distance = static_cast<int>(port->GetNavalDistanceTo(*from));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = portId;
            }
        }
    }
    return best;
}

int CAITransportMinister::FindTransportFleetLocation() const {
    const CVQUnit* best = nullptr;
    int bestValue = -1;
    ForEachLiveEntry(m_fleets, [&](CVQUnit* fleet) {
        const int transports = fleet->CountTransports();
        if (transports <= 0 || fleet->HasPath()) return;
        // Integer division gives 1 for a fleet of transports alone and 0 for a mixed one: 6 of 6
        // is 1, 6 of 9 is 0. Starting from -1 lets a mixed fleet win when there is no other, and
        // among equals the first in the list stays.
        const int value = transports / std::max(1, DivisionsOf(*fleet));
        if (value > bestValue) {
            bestValue = value;
            best = fleet;
        }
    });
    return best ? best->GetLocation() : 0;
}

bool CAITransportMinister::HasEnemyArmy(int province) const {
    const CProvince* p = GetProvince(province);
    if (!p || !m_country) return false;
    const int own = m_country->GetIndex();
    bool found = false;
    ForEachLiveEntry(p->GetUnitList(), [&](CVQUnit* unit) {
        // Rebels are enemies of every other country and the reverse, with no state of war needed.
        if (unit->IsArmy() && unit->m_owner != own &&
            (unit->m_owner == kRebelCountry || own == kRebelCountry || m_country->IsAtWarWith(unit->m_owner)))
            found = true;
    });
    return found;
}

int CAITransportMinister::MoveFleetTo(CVQUnit* fleet, int province) {
    if (!fleet) return 3;
    if (HasMovingArmyAboard(*fleet)) return 3;
    const int result = MoveUnitSafe(fleet, province);
    // The fleet cannot go, so its armies would be stuck aboard under this minister. The loop runs
    // over a copy because handing an army over may change m_carried.
    if (result != 0 && CVQUnit::IsLiveUnit(fleet))
        for (CVQUnit* army : std::vector<CVQUnit*>(fleet->m_carried)) HandToKing(army);
    return result;
}

CVQUnit* CAITransportMinister::CreateFleet(int province) {
    if (!m_country) return nullptr;
    // The identity is drawn before the fleet is posted, so that the new fleet can be looked up by
    // it afterwards. Callers must test for null, the result when no such unit came into being.
    const CVQID id = CVQCountry::DrawIdentity();
    m_country->PostCreateFleet(province, id, CVQID(), "");
    return CVQUnit::Find(id);
}

CVQUnit* CAITransportMinister::SplitFleet(CVQUnit* fleet, int transports) {
    const int held = fleet ? fleet->CountTransports() : 0;
    // A fleet without transports has no share to give.
    if (!fleet || held <= 0 || transports <= 0) return nullptr;
    CVQUnit* split = CreateFleet(fleet->GetLocation());
    if (!split) return nullptr;
    // Escorts go in proportion, rounded down: from 6 transports and 3 other ships, a split of 2
    // transports takes 3 * 2 / 6 = 1 escort. The multiplication must come first, as 2 / 6 alone
    // would give 0. The check above keeps the divisor from being zero.
    const int escorts = static_cast<int>(DivisionsOf(*fleet) - held) * transports / held;
    int escortsLeft = escorts, transportsLeft = transports;
    std::vector<CDivision*> moving;
    for (const auto& ship : fleet->m_divisions) {
        if (ship->m_type == kDivisionTransport ? transportsLeft-- > 0 : escortsLeft-- > 0) moving.push_back(ship.get());
    }
    AddDivisionsTo(split, moving);
    // The ships must be in the new fleet before ReceiveFleet sees it, because that counts the
    // transports to decide how many escorts may stay.
    if (CVQUnit* made = CVQUnit::Find(split->GetID())) ReceiveFleet(made);
    return split;
}

CVQUnit* CAITransportMinister::CreateArmy(int province, int originalOwner) {
    return CreateHeldArmy(*this, province, originalOwner);
}

void CAITransportMinister::AddDivisionsTo(CVQUnit* unit, const std::vector<CDivision*>& divisions) {
    if (!unit || !m_country) return;
    for (CDivision* division : divisions) m_country->PostAddDivision(division, unit->GetID());
}

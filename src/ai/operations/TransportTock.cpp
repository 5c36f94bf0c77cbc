// The transport minister's tock: staging provinces and stops rebuilt from what it holds, each
// invasion waited for, launched or given up, fleets sent where armies wait, armies embarked,
// landed or handed back, idle fleets sent home; and the launch of one invasion.
#include "ai/operations/TransportMinister.h"

#include "ai/AIKing.h"
#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "ai/TickSampler.h"
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/CommandEvents.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "events/EventCatalogue.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>

namespace {

// RunArmies passes this as the mission type when an embarked army has to fight its way ashore.
constexpr int kTransportMissionAttack = 1;
constexpr int kTransportImpassable = 4;
constexpr int kMaxLandings = 5;
// Checked before an army is added to a landing, not after, so a landing can end above five: with 4
// divisions sent, an army of 5 still joins and makes 9.
constexpr int kDivisionsPerLanding = 5;
// Sixteen days of 24 hours, the span of the escort's bombardment mission.
constexpr int kEscortHours = 384;

// An unknown province counts as not being water.
bool IsWaterAt(int province) {
    const CProvince* p = GetProvince(province);
    return p && p->IsWater();
}

// A fleet's position: its sea province, or the sea its port opens on.
int FleetPosition(const CVQUnit& fleet) {
    const CProvince* at = fleet.GetProvince();
    // Zero stands for no position; CanSail refuses it as a destination because it demands a zone
    // above 0.
    if (!at) return 0;
    return at->IsLand() ? CAITransportMinister::FindAdjacentSeaZone(at->GetIndex()) : at->GetIndex();
}

// Lets callers pass a stop that may be sea or land: a sea province is its own zone, a land
// province gives the sea it borders.
int SeaZoneOf(int province) { return IsWaterAt(province) ? province : CAITransportMinister::FindAdjacentSeaZone(province); }

// A zone of 0 or less means no sea was found and is unreachable. Staying in the same zone counts
// as reachable without asking the province, so a fleet already in place passes.
bool CanSail(int country, int from, int to) {
    const CProvince* p = GetProvince(from);
    return p && to > 0 && (from == to || p->CanSailTo(country, to));
}

// The neighbour index is filled in because FindNeighbour wants somewhere to put it; only the yes
// or no matters here.
bool IsNextTo(const CVQUnit& unit, int province) {
    const CProvince* at = unit.GetProvince();
    int index = 0;
    return at && at->FindNeighbour(province, &index);
}

// Counts armies of whatever owner, so the result says how crowded a province is, not how hostile.
int TransportLandDivisionsIn(const CProvince& province) {
    int divisions = 0;
    ForEachLiveEntry(province.GetUnitList(), [&](CVQUnit* unit) {
        if (unit->IsArmy()) divisions += DivisionsOf(*unit);
    });
    return divisions;
}

}  // namespace

// The order matters. OpenTock empties the lists, CountStagingArmies fills the staging list that
// AttachEscorts and DecideStaging work on, ReportFleets enters ships at the stops and RunArmies
// the divisions waiting there. Only then can ServeStops compare the two, EmbarkArmies load, and
// SendIdleFleetsHome tell which ships are left over.
void CAITransportMinister::Tock() {
    if (!OpenTock()) return;
    // Fleets: rebasing done or bound for open sea ends the rebase; fleets lying together merge.
    for (CVQUnit* fleet : LiveEntries(m_fleets))
        if (fleet->m_mission && fleet->m_mission->m_type == kMissionRebase &&
            (!fleet->HasPath() || IsWaterAt(fleet->GetDestination())))
            fleet->GetMission().SendCancelMission(*fleet);
    // A merge can take away a fleet that comes later in the same walk, so each one is checked for
    // being live and still held before it is used.
    for (CVQUnit* fleet : LiveEntries(m_fleets))
        if (CVQUnit::IsLiveUnit(fleet) && m_fleets.Contains(fleet)) MergeFleetsAt(fleet);
    CheckFleetRoutes();
    CountStagingArmies();
    AttachEscorts();
    DecideStaging();
    ReportFleets();
    RunArmies();
    ServeStops();
    EmbarkArmies();
    SendIdleFleetsHome();
}

// Returns false when the tock should stop. A minister without fleets can carry nobody, so it gives
// its armies back first. The working lists are cleared before the activity test, so an inactive
// minister keeps no stops or staging entries from an earlier tock.
bool CAITransportMinister::OpenTock() {
    if (UnderForeignControl()) return false;
    if (m_fleets.IsEmpty()) {
        for (CVQUnit* army : LiveEntries(m_armies)) HandToKing(army);
        return false;
    }
    m_stops.clear();
    m_staging.clear();
    m_contested.clear();
    if (!IsActive()) return false;
    AITrace("AITransportMinister #%d: (%s) Tock!", GetID().id, GetCountryId());
    return true;
}

// Works in two steps per fleet: a loaded fleet lying idle in port is put to sea, then the way to
// its goal is tested. If the goal can no longer be reached, the fleet is stopped and its cargo
// goes back to the king.
void CAITransportMinister::CheckFleetRoutes() {
    const int own = GetCountryId();
    for (CVQUnit* fleet : LiveEntries(m_fleets)) {
        if (!CVQUnit::IsLiveUnit(fleet)) continue;
        const CProvince* at = fleet->GetProvince();
        if (at && at->IsLand() && !fleet->m_carried.empty() && !fleet->HasPath()) {
            MoveFleetTo(fleet, FindAdjacentSeaZone(at->GetIndex()));
            // An army aboard without a next stop would give the fleet no goal, so it is marked for
            // the fleet's home and keeps its staging province and invasion flag.
            for (CVQUnit* army : fleet->m_carried)
                if (army && GetNextStop(*army) <= 0) {
                    // The fleet's saved home is every machine's; this look leaves it as it is.
                    const int home = fleet->m_home > 0 ? fleet->m_home : fleet->FindHomeProvince();
                    MarkArmy(army, home, army->m_stagingProvince, army->m_invasion);
                }
        }
        if (!CVQUnit::IsLiveUnit(fleet)) continue;
        // The goal is the end of the fleet's path or, for a fleet at rest, the sea of the first
        // carried army that has a next stop. A fleet with neither has no route to test.
        int h = 0;
        if (fleet->HasPath()) {
            h = fleet->GetDestination();
        } else {
            for (CVQUnit* army : fleet->m_carried)
                if (army && (h = SeaZoneOf(GetNextStop(*army))) > 0) break;
            if (h <= 0) continue;
        }
        const int position = FleetPosition(*fleet);
        // The goal may be a port, so it is turned into its sea zone before the sailing test.
        if (position != h && !CanSail(own, position, SeaZoneOf(h))) {
            // Stopped by an order to where it is, so every machine stops it alike.
            if (!fleet->m_retreating) CVQEvent::ProcessRequestNow(MakeMoveOrder(*fleet, fleet->GetLocation(), true));
            if (!CVQUnit::IsLiveUnit(fleet)) continue;
            // Walks a copy, because handing an army over may change the list of carried units.
            for (CVQUnit* army : std::vector<CVQUnit*>(fleet->m_carried)) HandToKing(army);
        }
    }
}

// Builds one staging entry per staging province from the marks on the armies. Armies without a
// target, or already standing on it, have nothing left to be carried for and go back to the king.
void CAITransportMinister::CountStagingArmies() {
    for (CVQUnit* army : LiveEntries(m_armies)) {
        if (army->m_invasionTarget <= 0 || army->GetLocation() == army->m_invasionTarget) {
            HandToKing(army);
            continue;
        }
        // Zero or less means the army is not gathering for an invasion; RunArmies and EmbarkArmies
        // deal with it.
        if (army->m_stagingProvince <= 0) continue;
        auto it = std::find_if(m_staging.begin(), m_staging.end(),
                               [&](const CStagingProv& s) { return s.province == army->m_stagingProvince; });
        if (it == m_staging.end()) {
            // The first army met sets the entry's target. Later armies with the same staging
            // province add to its counts, and their own targets are not compared.
            m_staging.push_back({army->m_stagingProvince, 0, 0, 0, 0, army->m_invasionTarget, nullptr});
            it = m_staging.end() - 1;
        }
        // Assigned divisions include those still walking, present ones only those that have
        // arrived. Armies of 3 and 4 divisions, with only the first in place, give 7 assigned and
        // 3 present.
        it->divisionsAssigned += DivisionsOf(*army);
        if (army->GetLocation() == army->m_stagingProvince) it->divisionsPresent += DivisionsOf(*army);
    }
}

// Ties each escort to the staging province it lies in or is heading for. If two escorts match the
// same entry, the later one in the list takes the place.
void CAITransportMinister::AttachEscorts() {
    for (CVQUnit* escort : LiveEntries(m_escorts)) {
        CStagingProv* attached = nullptr;
        for (CStagingProv& staging : m_staging)
            if (escort->GetLocation() == staging.province || (escort->HasPath() && escort->GetDestination() == staging.province))
                attached = &staging;
        if (attached) {
            attached->escort = escort;
            continue;
        }
        // An escort without a staging entry stays held while a mission is still running, such as
        // the bombardment set by LaunchInvasion. Once it has no mission or an expired one, it
        // leaves the list and goes back to the king.
        if (!escort->m_mission || escort->m_mission->m_type == kMissionNone || escort->m_mission->IsExpired()) {
            if (escort->m_mission && escort->m_mission->m_type != kMissionNone) escort->GetMission().SendCancelMission(*escort);
            m_escorts.Remove(escort);
            if (m_king) m_king->ReceiveFleet(escort);
        }
    }
}

// Goes through the staging provinces and for each one aborts, keeps waiting, calls up an escort
// and more ships, or launches. Finished entries are only noted during the walk, because e refers
// into the vector and erasing there would break it.
void CAITransportMinister::DecideStaging() {
    const int own = GetCountryId();
    std::vector<int> decided;
    for (size_t i = 0; i < m_staging.size(); ++i) {
        CStagingProv& e = m_staging[i];
        const CProvince* target = GetProvince(e.target);
        const int stagingSea = FindAdjacentSeaZone(e.province);
        const CVQCountry* holder = target ? target->GetController() : nullptr;
        // Aborts when the target is unknown, has no controller, cannot be reached by sea or is not
        // held by an enemy, and when the defence estimate is over twice the assigned divisions.
        // With 7 divisions assigned, an estimate of 14 still passes and anything above it aborts.
        const bool blocked = !target || !CanSail(own, stagingSea, FindAdjacentSeaZone(e.target)) || !holder ||
                             !m_country->IsAtWarWith(holder->GetIndex()) ||
                             (m_king && m_king->EstimateDefenceNeed(target) > 2 * e.divisionsAssigned);
        const CProvince* stagingProvince = GetProvince(e.province);
        const std::string stagingName = stagingProvince ? stagingProvince->GetName() : "";
        if (blocked) {
            for (CVQUnit* army : LiveEntries(m_armies))
                if (army->m_stagingProvince == e.province) HandToKing(army);
            WriteInvasionLog(FormatText("%s aborting invasion with %i divisions from %s",
                                        m_country->GetName(), e.divisionsPresent, stagingName));
            decided.push_back(e.province);
            continue;
        }
        // Ships are neither counted nor summoned until the entry is gathered and at least one
        // division stands in the province.
        if (e.divisionsPresent < 1 || !e.IsGathered()) continue;
        if (!e.escort && m_king && m_king->GetAdmiral())
            if (CVQUnit* escort = m_king->GetAdmiral()->FindEscortFleet(stagingSea)) {
                TakeUnit(escort);
                // The escort is kept in its own list, so the loops over m_fleets do not count it
                // as transport or send it to a stop.
                m_fleets.Remove(escort);
                m_escorts.AddTail(escort);
                e.escort = escort;
                if (escort->m_mission && escort->m_mission->m_type != kMissionNone) escort->GetMission().SendCancelMission(*escort);
                MoveUnitSafe(escort, e.province);
            }
        // Ships lying in the province count both as present and as present or coming; ships under
        // way there count only as the latter. Fleets in need of repair count as neither.
        for (CVQUnit* fleet : LiveEntries(m_fleets)) {
            if (NeedsRepair(*fleet)) continue;
            if (fleet->GetLocation() == e.province && !fleet->HasPath()) {
                e.transportsPresent += fleet->CountTransports();
                e.transportsPresentOrComing += fleet->CountTransports();
            } else if (fleet->HasPath() && fleet->GetDestination() == e.province) {
                e.transportsPresentOrComing += fleet->CountTransports();
            }
        }
        int allShips = 0;
        ForEachLiveEntry(m_fleets, [&](CVQUnit* fleet) { allShips += fleet->CountTransports(); });
        // Asks for one ship per division present, capped at about four fifths of the ships held
        // plus one. With 12 ships the cap is 9.6 + 1, cut to 10: 14 divisions want 10 ships, 6
        // divisions want 6.
        const int wanted = std::min(static_cast<int>(0.8f * static_cast<float>(allShips) + 1.0f), e.divisionsPresent);
        int missing = wanted - e.transportsPresentOrComing;
        int unusable = 0;
        // Each pass sends the nearest free fleet, so there are at most as many passes as fleets
        // held at the start. The unusable count starts afresh each pass, since a fleet sent off
        // changes what remains.
        for (int pass = 0, passes = m_fleets.GetCount(); missing >= 1 && pass < passes; ++pass) {
            unusable = 0;
            CVQUnit* nearest = nullptr;
            float nearestDistance = 10000000.0f;
            for (CVQUnit* fleet : LiveEntries(m_fleets)) {
                const bool reachable = CanSail(own, stagingSea, FleetPosition(*fleet));
                // Ships that cannot reach the staging sea, or are tied to a staging province, are
                // counted as unusable. The test after the loop then does not wait for them.
                if (!reachable || InStagingProv(*fleet)) {
                    unusable += fleet->CountTransports();
                    continue;
                }
                // Busy fleets are passed over without being counted as unusable, so a shortage
                // they might still cover keeps the invasion waiting.
                if (fleet->HasPath() || IsArmyComingAboard(*fleet) || !fleet->m_carried.empty()) continue;
                const float d = stagingProvince && fleet->GetProvince()
                                    ? fleet->GetProvince()->GetNavalDistanceTo(*stagingProvince)
                                    : 0.0f;
                if (d < nearestDistance) {
                    nearestDistance = d;
                    nearest = fleet;
                }
            }
            if (!nearest || nearest->HasPath()) break;
            const int take = std::min(DivisionsOf(*nearest), missing);
            // Only what is needed is sent: with 3 ships missing, a fleet of 8 transports has 5
            // split off and sails with 3. The counts below are read again after the split.
            if (take < nearest->CountTransports()) SplitFleet(nearest, nearest->CountTransports() - take);
            e.transportsPresentOrComing += nearest->CountTransports();
            missing -= nearest->CountTransports();
            MoveFleetTo(nearest, e.province);
        }
        // A decision is due once the shortage is no larger than the unusable ships. With 3 missing
        // and 4 unusable it is made now; with 3 missing and 1 unusable the entry waits for another
        // tock.
        if (missing - unusable < 1) {
            // Ships for roughly a third of the divisions are enough to start: 7 divisions need 7 /
            // 3 + 1 = 3 ships.
            if (e.transportsPresent >= e.divisionsPresent / 3 + 1) {
                WriteInvasionLog(FormatText("%s launching invasion with %i (%i) divisions from %s",
                                            m_country->GetName(), e.divisionsPresent, e.transportsPresent, stagingName));
                LaunchInvasion(e);
                decided.push_back(e.province);
            } else if (e.transportsPresent == e.transportsPresentOrComing) {
                // Too few ships are in place and none are on the way, so waiting would not help
                // and the armies go back. If some are still coming, neither branch runs and the
                // entry is kept.
                for (CVQUnit* army : LiveEntries(m_armies))
                    if (army->m_stagingProvince == e.province) HandToKing(army);
                WriteInvasionLog(FormatText("%s aborting invasion with %i (%i) divisions from %s",
                                            m_country->GetName(), e.divisionsPresent, e.transportsPresent, stagingName));
                decided.push_back(e.province);
            }
        }
    }
    // Later steps of this tock then see only the staging provinces that are still waiting.
    std::erase_if(m_staging, [&](const CStagingProv& s) {
        return std::find(decided.begin(), decided.end(), s.province) != decided.end();
    });
}

// Enters each usable fleet's transports under the province where they can be counted on, which
// ServeStops later sets against the divisions waiting.
void CAITransportMinister::ReportFleets() {
    for (CVQUnit* fleet : LiveEntries(m_fleets)) {
        if (!CVQUnit::IsLiveUnit(fleet) || fleet->IsInCombat()) continue;
        // A moving fleet is credited to its destination, so ServeStops does not send more ships
        // for a need that is already being met.
        if (fleet->HasPath()) {
            AddStopTransports(fleet->GetDestination(), fleet->CountTransports());
            continue;
        }
        // A fleet without transports can carry nobody; it is sent to the transport fleet location
        // and entered at no stop.
        if (fleet->CountTransports() == 0) {
            MoveFleetTo(fleet, FindTransportFleetLocation());
            continue;
        }
        AITrace("%s: Fleet Report: %s", GetCountryId(), fleet->GetName());
        const CProvince* at = fleet->GetProvince();
        if (at && at->IsLand()) {
            // These fleets stay where they are and are not entered, as their ships are not free
            // for ordinary stops.
            if (ShouldReturnToBase(fleet) || InStagingProv(*fleet) || !fleet->m_carried.empty()) continue;
            const int sea = FindAdjacentSeaZone(at->GetIndex());
            if (sea <= 0) continue;
            bool sent = false;
            for (const CTransportStop& stop : std::vector<CTransportStop>(m_stops))
                if (stop.province == sea && stop.divisionsWaiting < stop.transports && !sent) {
                    MoveFleetTo(fleet, sea);
                    sent = true;
                }
            if (sent) {
                AddStopTransports(sea, fleet->CountTransports());
                continue;
            }
        } else if (ShouldReturnToBase(fleet)) {
            // A fleet at sea that is due back gets a rebase mission and is not entered, so its
            // ships do not appear available at that sea.
            fleet->GetMission().SendSetMission(*fleet, kMissionRebase, FindHomePort(*fleet), 1, 1.0f, true, true, true,
                                               GetCurrentDate(), CGameDate());
            continue;
        }
        // A fleet at rest is entered where it lies, in port or at sea. ServeStops needs that entry
        // to see that the fleet has ships to spare.
        AddStopTransports(fleet->GetLocation(), fleet->CountTransports());
    }
}

// Moves each army one step on. An army aboard is sailed on, landed, sent to attack or given up; an
// army ashore is walked to a coast and entered as waiting at the sea beside it.
void CAITransportMinister::RunArmies() {
    const int own = GetCountryId();
    for (CVQUnit* army : LiveEntries(m_armies)) {
        // Handling an earlier army may have ended this one or taken it from the list.
        if (!CVQUnit::IsLiveUnit(army) || !m_armies.Contains(army)) continue;
        const int stop = GetNextStop(*army);
        if (HasEnemyArmy(stop) && std::find(m_contested.begin(), m_contested.end(), stop) == m_contested.end())
            m_contested.push_back(stop);
        const CProvince* target = GetProvince(army->m_invasionTarget);
        const CVQCountry* holder = target ? target->GetController() : nullptr;
        // The target now belongs to an ally, so the army sails on only if the garrisons there need
        // it. An army of 4 divisions goes back when the king's figure is -4 or lower and carries
        // on at -3.
        if (holder && holder != m_country && m_country->GetRelation(holder->GetIndex()).allied && m_king &&
            DivisionsOf(*army) + m_king->GetGarrisonShortfall(target->GetArea()) < 1) {
            HandToKing(army);
            continue;
        }
        if (CVQUnit* fleet = army->m_carrier) {
            const int sea = FindAdjacentSeaZone(stop);
            // Nothing is decided while the army fights, or while it or its fleet is moving; a
            // later tock looks again.
            if (army->IsInCombat() || army->HasPath() || fleet->HasPath() || sea <= 0) continue;
            if (fleet->GetLocation() != sea) {
                // The fleet waits while an army aboard is still moving or while it belongs to a
                // staging province. Otherwise it sails to the sea beside the next stop.
                if (!HasMovingArmyAboard(*fleet) && !InStagingProv(*fleet)) MoveFleetTo(fleet, sea);
                continue;
            }
            const CProvince* landing = GetProvince(stop);
            const CVQNavalUnit* naval = fleet->AsNaval();
            if (!naval || !naval->CanUnloadAt(stop)) {
                HandToKing(army);
                continue;
            }
            const CVQCountry* controller = landing ? landing->GetController() : nullptr;
            // Without an enemy controller the army can simply walk ashore. Past this point a
            // controller was found, so the landing province is known to exist.
            if (!controller || !m_country->IsAtWarWith(controller->GetIndex())) {
                CVQEvent::ProcessRequestNow(MakeMoveOrder(*army, stop, true));
                continue;
            }
            float enemy = 0.0f;
            ForEachLiveEntry(landing->GetUnitList(), [&](CVQUnit* unit) {
                if (unit->IsArmy() && m_country->IsAtWarWith(unit->m_owner)) enemy += static_cast<float>(DivisionsOf(*unit));
            });
            // A coastal fort adds a tenth per level: 4 enemy divisions behind a level 5 fort count
            // as 4 x 1.5 = 6.
            enemy *= 1.0f + landing->GetBuilding(kBuildingTypeCoastalFort).currentSize / 10.0f;
            int ownDivisions = DivisionsOf(*army);
            // Armies of one invasion that share a target are weighed together, whichever fleets
            // carry them. Only those already aboard count.
            if (army->m_invasion)
                ForEachLiveEntry(m_armies, [&](CVQUnit* other) {
                    if (other != army && other->m_carrier && other->m_invasionTarget == army->m_invasionTarget)
                        ownDivisions += DivisionsOf(*other);
                });
            // A tie is not enough: against a strength of 6 the attack needs 7 divisions, and 6 go
            // back to the king.
            if (static_cast<float>(ownDivisions) <= enemy)
                HandToKing(army);
            else
                army->GetMission().SendSetMission(*army, kTransportMissionAttack, stop, 1, 1.0f, true, true, true, GetCurrentDate(),
                                                  CGameDate());
            continue;
        }
        if (army->m_retreating) {
            HandToKing(army);
            continue;
        }
        // Armies in their staging province are left to DecideStaging and must not be entered at an
        // ordinary stop.
        if (army->m_stagingProvince > 0 && army->GetLocation() == army->m_stagingProvince) continue;
        const int z = FindAdjacentSeaZone(stop);
        const CProvince* at = army->GetProvince();
        const CProvince* stopProvince = GetProvince(stop);
        // A stop in the same area can be reached on foot. If the move gives the army a path, the
        // next test looks at where that path ends.
        if (at && !army->HasPath() && stopProvince && at->GetArea() == stopProvince->GetArea())
            MoveUnitSafe(army, stop);
        int embark = 0;
        if (army->HasPath()) {
            const int destination = army->GetDestination();
            // An army heading into a sea is already boarding, and one heading inland has no coast
            // to be fetched from yet; neither asks for ships.
            if (IsWaterAt(destination) || FindAdjacentSeaZone(destination) <= 0) continue;
            embark = destination;
        } else if (z == 0) {
            embark = army->GetLocation();
        } else if (at && CanSail(own, z, FindAdjacentSeaZone(at->GetIndex()))) {
            // The sea beside the army already connects with the sea of its stop, so it can wait
            // where it stands.
            embark = at->GetIndex();
        } else if (army->HasGarrisonDivision() || !at) {
            HandToKing(army);
            continue;
        } else {
            // Searches for another coast only when the present one does not connect. If the search
            // finds none, the army falls back on its own province, and without a sea there it goes
            // back to the king.
            embark = FindEmbarkation(*army, z);
            if (embark > 0 && embark != at->GetIndex() && MoveUnitSafe(army, embark) != 0) {
                HandToKing(army);
                continue;
            }
            if (embark <= 0) embark = at->GetIndex();
        }
        const int sea = FindAdjacentSeaZone(embark);
        if (embark <= 0 || sea <= 0) {
            HandToKing(army);
            continue;
        }
        // Adds to the entry ReportFleets may have made for this sea, so ships and waiting
        // divisions end up side by side.
        if (CTransportStop* waiting = FindTransportStop(sea))
            waiting->divisionsWaiting += DivisionsOf(*army);
        else
            m_stops.push_back({sea, 0, DivisionsOf(*army)});
    }
}

// Looks for the nearest coastal province from which the given sea can be reached, in the army's
// own area and the neighbouring land areas. Returns 0 when there is none.
int CAITransportMinister::FindEmbarkation(const CVQUnit& army, int sea) const {
    const CProvince* at = army.GetProvince();
    if (!at || !at->GetArea() || !m_country) return 0;
    const int own = GetCountryId();
    static const CVQInvasionPrefs kDefaults;
    const CVQInvasionPrefs& prefs = m_country->ai ? m_country->ai->invasion : kDefaults;
    std::vector<CVQOwnerArea*> areas{at->GetArea()};
    for (auto* node = at->GetArea()->GetNeighbors().GetHeadNode(); node; node = node->next) {
        CVQOwnerArea* next = node->removed || !node->value ? nullptr : node->value->area;
        // One province stands for the whole area: a neighbouring area is searched if the army may
        // enter its first province.
        const CProvince* first = next && next->kind == kOwnerAreaLand ? next->GetFirstProvince() : nullptr;
        if (first && army.MayEnterProvince(first->GetIndex())) areas.push_back(next);
    }
    int best = 0;
    float bestRating = 100000.0f;
    for (CVQOwnerArea* area : areas)
        for (CProvince* p : LiveEntries(area->GetProvinces())) {
            const int pSea = FindAdjacentSeaZone(p->GetIndex());
            if (pSea <= 0 || !CanSail(own, sea, pSea)) continue;
            float rating = ProvinceDistance(at->GetIndex(), p->GetIndex());
            // A preferred staging province counts as 5 nearer: at distance 12 it rates 7 and beats
            // an ordinary one at 8. The lowest rating wins, and a tie keeps the province found
            // first.
            if (std::find(prefs.staging_province.begin(), prefs.staging_province.end(), p->GetIndex()) !=
                prefs.staging_province.end())
                rating -= 5.0f;
            if (rating < bestRating) {
                bestRating = rating;
                best = p->GetIndex();
            }
        }
    return best;
}

// Sends at most one fleet per tock to each stop with more divisions waiting than ships. Ships are
// drawn only from places with a surplus, so one stop is not emptied to serve another.
void CAITransportMinister::ServeStops() {
    const int own = GetCountryId();
    for (size_t i = 0; i < m_stops.size(); ++i) {
        const int deficit = m_stops[i].divisionsWaiting - m_stops[i].transports;
        if (deficit <= 0) continue;
        const int stopProvince = m_stops[i].province;
        const CProvince* stop = GetProvince(stopProvince);
        CVQUnit* nearest = nullptr;
        float nearestDistance = 10000000.0f, loadedDistance = 10000000.0f;
        int nearestSpare = 0;
        for (CVQUnit* fleet : LiveEntries(m_fleets)) {
            // An empty fleet under way is already promised elsewhere. A loaded one under way
            // passes this test, because its distance is still wanted below.
            if (fleet->GetLocation() == stopProvince || (fleet->HasPath() && fleet->m_carried.empty()) ||
                IsArmyComingAboard(*fleet) || InStagingProv(*fleet))
                continue;
            int spare = 1;
            if (fleet->m_carried.empty()) {
                spare = 0;
                // An empty fleet can spare only its own stop's surplus: 6 ships there with 4
                // divisions waiting leave 2.
                for (const CTransportStop& own_stop : m_stops)
                    if (own_stop.province == fleet->GetLocation()) spare = own_stop.transports - own_stop.divisionsWaiting;
                if (spare < 1) continue;
            }
            if (ShouldReturnToBase(fleet) || !CanSail(own, stopProvince, FleetPosition(*fleet))) continue;
            const float d = stop && fleet->GetProvince() ? fleet->GetProvince()->GetNavalDistanceTo(*stop) : 0.0f;
            // A loaded fleet is not chosen; its distance is noted because it may come free close
            // by.
            if (!fleet->m_carried.empty()) {
                loadedDistance = std::min(loadedDistance, d);
            } else if (d < nearestDistance) {
                nearestDistance = d;
                nearest = fleet;
                nearestSpare = spare;
            }
        }
        // Waits for a loaded fleet if the nearest free one is more than twice as far away. With a
        // loaded fleet at 200, a free one at 500 stays put (250 > 200), while one at 300 is sent
        // (150).
        if (!nearest || nearestDistance / 2.0f > loadedDistance) continue;
        const int take = std::min(nearestSpare, deficit);
        if (nearest->CountTransports() > take) SplitFleet(nearest, nearest->CountTransports() - take);
        // Read before the move order. The ships are then shifted from the old stop's count to the
        // new one, so stops served later in this walk do not spend the same surplus again.
        const int from = nearest->GetLocation();
        m_stops[i].transports += nearest->CountTransports();
        if (CTransportStop* home = FindTransportStop(from)) home->transports -= nearest->CountTransports();
        MoveFleetTo(nearest, stopProvince);
    }
}

// Puts idle armies ashore onto fleets in the neighbouring sea. Armies that have arrived, have no
// sea beside them or are too disorganised for their staging march go back to the king.
void CAITransportMinister::EmbarkArmies() {
    for (CVQUnit* army : LiveEntries(m_armies)) {
        if (!CVQUnit::IsLiveUnit(army) || !m_armies.Contains(army) || army->HasPath() || army->m_carrier ||
            army->IsInCombat() || army->IsInBombardment() || army->m_retreating)
            continue;
        if (army->GetLocation() == army->m_invasionTarget) {
            HandToKing(army);
            continue;
        }
        if (army->m_stagingProvince > 0) {
            // These board through LaunchInvasion, not here.
            if (army->GetLocation() == army->m_stagingProvince) continue;
            if (army->GetAverageOrganisation() < 15.0f) {
                HandToKing(army);
                continue;
            }
        }
        const int sea = FindAdjacentSeaZone(army->GetLocation());
        if (army->GetLocation() <= 0 || sea <= 0) {
            HandToKing(army);
            continue;
        }
        const int t = GetStopTransports(sea);
        // Splits an army that is too big for the ships: with 7 divisions and 4 ships, 3 go to a
        // new army with the same orders and 4 can board.
        if (t >= 1 && DivisionsOf(*army) > t) {
            if (CVQUnit* split = CreateArmy(army->GetLocation(), army->GetControllingCountryId())) {
                MarkArmy(split, army->m_invasionTarget, army->m_stagingProvince, army->m_invasion);
                while (DivisionsOf(*army) > t) {
                    const size_t before = army->m_divisions.size();
                    m_country->PostAddDivision(army->GetLastDivision(), split->GetID());
                    // If the command moved no division, the army would never shrink and the loop
                    // would not end.
                    if (army->m_divisions.size() == before) break;
                }
            }
        }
        if (t < 1 || DivisionsOf(*army) > t) continue;
        for (CVQUnit* fleet : LiveEntries(m_fleets)) {
            if (fleet->HasPath() || fleet->GetLocation() != sea || !IsNextTo(*army, sea)) continue;
            bool conflict = false;
            // A fleet makes for one stop at a time, so armies with different next stops must not
            // share it. Those aboard count, and so do those already walking to this sea.
            ForEachLiveEntry(m_armies, [&](CVQUnit* other) {
                if (other != army && (other->m_carrier == fleet || (other->HasPath() && other->GetDestination() == sea)) &&
                    GetNextStop(*other) != GetNextStop(*army))
                    conflict = true;
            });
            if (conflict) continue;
            // Boarding is a move into the sea zone where the fleet lies; one suitable fleet is
            // enough.
            MoveUnitSafe(army, sea);
            break;
        }
    }
}

// Sends home empty resting fleets at stops that have more ships than waiting divisions. It runs
// last, once ServeStops and EmbarkArmies have had their choice of the ships.
void CAITransportMinister::SendIdleFleetsHome() {
    for (CVQUnit* fleet : LiveEntries(m_fleets)) {
        if (!CVQUnit::IsLiveUnit(fleet) || fleet->IsInCombat() || fleet->HasPath() || IsArmyComingAboard(*fleet) ||
            HasMovingArmyAboard(*fleet) || !fleet->m_carried.empty())
            continue;
        const CTransportStop* stop = FindTransportStop(fleet->GetLocation());
        if (!stop || stop->transports - stop->divisionsWaiting < 1 || ShouldReturnToBase(fleet)) continue;
        MoveUnitSafe(fleet, FindHomePort(*fleet));
    }
    // Fleets a transport minister holds that fell out of both lists come back here.
    if (!m_country) return;
    ForEachLiveEntry(m_country->GetUnitList(), [&](CVQUnit* fleet) {
        // The agent is checked for being live before it is asked what it is.
        if (fleet->IsFleet() && fleet->m_agent && IsLiveAgent(fleet->m_agent) && fleet->m_agent->IsTransportMinister() &&
            !m_fleets.Contains(fleet) && !m_escorts.Contains(fleet))
            m_fleets.AddTail(fleet);
    });
    AITrace("%s: Transport AI Debug Report", GetCountryId());
}

// Gathers the armies in the staging province, evens out their size, loads them onto fleets there
// and sends them to the chosen landings. If at least one army is loaded, those left ashore are
// marked to follow; if none is, they go back to the king.
void CAITransportMinister::LaunchInvasion(CStagingProv& e) {
    if (UnderHumanControl() || !m_country) return;
    std::vector<PrioUnit> listed;
    int target = 0;
    for (CVQUnit* army : LiveEntries(m_armies)) {
        if (army->m_stagingProvince != e.province) continue;
        if (army->GetLocation() != e.province) {
            HandToKing(army);
            continue;
        }
        // No modifier weighs landings from the sea, so every army ranks alike, in list order.
        const PrioUnit entry{0.0f, army};
        auto at = std::find_if(listed.begin(), listed.end(), [&](const PrioUnit& p) { return p.priority > entry.priority; });
        listed.insert(at, entry);
        // The last army listed decides the target from which the landings are chosen.
        target = army->m_invasionTarget;
    }
    // Landing waves of at most five divisions: big armies give divisions away or split.
    for (const PrioUnit& entry : listed) {
        CVQUnit* army = entry.army;
        if (!CVQUnit::IsLiveUnit(army) || DivisionsOf(*army) < 6) continue;
        for (CVQUnit* other : LiveEntries(m_armies)) {
            if (DivisionsOf(*army) < 6) break;
            if (other == army || other->GetLocation() != army->GetLocation() ||
                other->GetControllingCountryId() != army->GetControllingCountryId())
                continue;
            // Fills smaller armies in the same province first. An army of 8 beside one of 3 gives
            // two divisions, leaving 6 and 5; the split below then takes one more off.
            while (DivisionsOf(*army) >= 6 && DivisionsOf(*other) < 5) {
                const size_t before = army->m_divisions.size();
                m_country->PostAddDivisionToUnit(other, army->GetLastDivision());
                if (army->m_divisions.size() == before) break;
            }
        }
        // Cuts off new armies of up to five until the old one has five or fewer: 12 divisions
        // become 5, 5 and 2. An empty new army means nothing could be moved, so the loop stops.
        while (DivisionsOf(*army) >= 6) {
            CVQUnit* split = CreateArmy(army->GetLocation(), army->GetControllingCountryId());
            if (!split) break;
            MarkArmy(split, army->m_invasionTarget, army->m_stagingProvince, army->m_invasion);
            while (DivisionsOf(*split) < 5 && DivisionsOf(*army) >= 6) {
                const size_t before = army->m_divisions.size();
                m_country->PostAddDivision(army->GetLastDivision(), split->GetID());
                if (army->m_divisions.size() == before) break;
            }
            if (DivisionsOf(*split) == 0) break;
        }
    }
    // No more landings than armies, and five at most.
    const std::vector<int> landings = ChooseLandings(target, e.province, std::min<int>(listed.size(), kMaxLandings));

    int inland = 0, first = 0, travel = 0;
    std::vector<int> used;
    bool loaded = false;
    for (int landing : landings) {
        const CProvince* l = GetProvince(landing);
        if (!l) continue;
        // Looks for a land province behind the beach, not on the coast and under the same
        // controller, as a drop zone for paratroops. The first one found serves the whole
        // invasion.
        if (inland == 0)
            for (int i = 0; i < l->GetNeighbourCount() && inland == 0; ++i) {
                const CProvince* n = GetProvince(l->GetNeighbourId(i));
                if (l->GetNeighbour(i).kind != kTransportImpassable && n && n->IsLand() && !n->IsCoastal() &&
                    n->GetController() == l->GetController())
                    inland = n->GetIndex();
            }
        int sent = 0;
        for (const PrioUnit& entry : listed) {
            if (sent >= kDivisionsPerLanding) break;
            CVQUnit* army = entry.army;
            // Armies loaded for an earlier landing are passed over, and those with a headquarters
            // division do not sail in this wave.
            if (!CVQUnit::IsLiveUnit(army) || army->m_carrier || army->HasHQDivision()) continue;
            CVQUnit* fleet = nullptr;
            // Takes the first fleet that fits, not the smallest. It must lie empty and at rest
            // beside the army, need no repair and have a ship for each division.
            for (CVQUnit* candidate : LiveEntries(m_fleets))
                if (candidate->GetLocation() == army->GetLocation() && !candidate->HasPath() &&
                    candidate->m_carried.empty() && !NeedsRepair(*candidate) &&
                    candidate->CountTransports() >= DivisionsOf(*army)) {
                    fleet = candidate;
                    break;
                }
            if (!fleet) continue;
            // The surplus ships stay behind: 5 transports for 3 divisions leave 2.
            if (fleet->CountTransports() > DivisionsOf(*army))
                SplitFleet(fleet, fleet->CountTransports() - DivisionsOf(*army));
            CVQParatroopEventData record;
            record.header = CommandHeader(_CVQEVT_LOAD_ON_SHIP_, kUnitServerID);
            record.first = army->GetID();
            record.second = fleet->GetID();
            CVQCountry::PostCommand(std::make_unique<CVQParatroopEvent>(std::move(record)),
                                    CVQCountry::EPosting::kRequestNow);
            // The landing becomes the army's target and the staging mark is cleared.
            // CountStagingArmies then ignores it, and RunArmies weighs it together with the others
            // bound for the same beach.
            MarkArmy(army, landing, 0, true);
            if (std::find(used.begin(), used.end(), landing) == used.end()) used.push_back(landing);
            if (first == 0) first = landing;
            if (HasEnemyArmy(landing) && std::find(m_contested.begin(), m_contested.end(), landing) == m_contested.end())
                m_contested.push_back(landing);
            const int sea = FindAdjacentSeaZone(landing);
            // Measured for the first loaded fleet only, and before its move order, while it still
            // lies in the staging province.
            if (!loaded) travel = CVQUnitServer::ComputeMoveTime(fleet, fleet->GetLocation(), sea);
            loaded = true;
            MoveFleetTo(fleet, sea);
            sent += DivisionsOf(*army);
        }
    }
    if (loaded) {
        if (m_king && m_king->GetAirMarshal()) {
            CGameDate when = GetCurrentDate();
            // Times the drop for two hours after the first fleet's sailing time: 30 hours at sea
            // give 32.
            when.AddHours(travel + 2);
            m_king->GetAirMarshal()->AddParadropWish(inland > 0 ? inland : first, when);
        }
        if (CVQUnit* escort = e.escort; escort && CVQUnit::IsLiveUnit(escort)) {
            // Both are read before the old mission is cancelled and replaced, as they describe
            // what the escort was doing until now.
            const bool wasMoving = escort->HasPath();
            const bool bombarding = escort->m_mission && escort->m_mission->m_type == kMissionShoreBombardment;
            if (escort->m_mission && escort->m_mission->m_type != kMissionNone) escort->GetMission().SendCancelMission(*escort);
            CGameDate until = GetCurrentDate();
            until.AddHours(kEscortHours);
            escort->GetMission().SendSetMission(*escort, kMissionShoreBombardment, first, 1, 0.2f, true, true, false,
                                                GetCurrentDate(), until);
            // An escort still on its way for something other than bombardment is halted by an
            // order to where it is.
            if (wasMoving && !bombarding) CVQEvent::ProcessRequestNow(MakeMoveOrder(*escort, escort->GetLocation(), true));
        }
        for (const PrioUnit& entry : listed) {
            CVQUnit* army = entry.army;
            // Armies left ashore get a random landing from those in use. With the staging mark
            // cleared, RunArmies and EmbarkArmies carry them over as ordinary passengers. The test
            // for an empty list also keeps the remainder below from dividing by zero.
            if (!CVQUnit::IsLiveUnit(army) || army->m_carrier || used.empty()) continue;
            MarkArmy(army, used[static_cast<size_t>(AIRand() % static_cast<int>(used.size()))], 0, true);
        }
        return;
    }
    // No fleet could take an army, so the invasion is off.
    for (const PrioUnit& entry : listed)
        if (CVQUnit::IsLiveUnit(entry.army) && !entry.army->m_carrier) HandToKing(entry.army);
    const CProvince* staging = GetProvince(e.province);
    WriteInvasionLog(FormatText("%s aborting launchinvasion from %s",
                                m_country->GetName(), staging ? staging->GetName() : ""));
}

// Picks beaches in the target's area one at a time, because each choice raises the score of its
// neighbours for the next round. The result may hold fewer than count, or none, in which case
// LaunchInvasion loads nobody.
std::vector<int> CAITransportMinister::ChooseLandings(int target, int staging, int count) const {
    std::vector<int> chosen;
    const CProvince* t = GetProvince(target);
    if (!t || !t->GetArea() || !m_country) return chosen;
    const int own = GetCountryId();
    static const CVQInvasionPrefs kDefaults;
    const CVQInvasionPrefs& prefs = m_country->ai ? m_country->ai->invasion : kDefaults;
    const int stagingSea = FindAdjacentSeaZone(staging);
    auto neighbours = [](const CProvince& a, int b) {
        int index = 0;
        return a.FindNeighbour(b, &index);
    };
    while (static_cast<int>(chosen.size()) < count) {
        int best = 0;
        float bestScore = -100000.0f;
        for (CProvince* p : LiveEntries(t->GetArea()->GetProvinces())) {
            const int sea = FindAdjacentSeaZone(p->GetIndex());
            // A beach must be coastal, have a beach frame and a sea the staging sea connects with,
            // and not be chosen yet. A negative preference value rules a province out altogether.
            if (!p->IsCoastal() || p->beachFrame == 0 || sea <= 0 ||
                std::find(chosen.begin(), chosen.end(), p->GetIndex()) != chosen.end() ||
                prefs.GetTargetValue(p->GetIndex()) < 0 || !CanSail(own, stagingSea, sea))
                continue;
            // The target itself starts at 100, its neighbours at 50, neighbours of a beach already
            // chosen at 25 and the rest of the area at 0.
            float score = 0.0f;
            if (p == t)
                score = 100.0f;
            else if (neighbours(*t, p->GetIndex()))
                score = 50.0f;
            else if (std::any_of(chosen.begin(), chosen.end(), [&](int c) { return neighbours(*p, c); }))
                score = 25.0f;
            // Two or more divisions lower the score by 1.5 times their attack values. A total of
            // 20 leaves the target at 70, ahead of an empty neighbour at 50; a total of 40 leaves
            // it at 40, behind it. A lone division costs nothing.
            if (TransportLandDivisionsIn(*p) >= 2)
                ForEachLiveEntry(p->GetUnitList(), [&](CVQUnit* unit) {
                    if (!unit->IsArmy()) return;
                    for (const auto& division : unit->m_divisions)
                        score -= 1.5f * division->GetAttackValue(false, false, p->GetIndex(), false);
                });
            if (score > bestScore) {
                bestScore = score;
                best = p->GetIndex();
            }
        }
        // No beach is left that qualifies. Scores may be negative and still win, since the search
        // starts far below zero.
        if (best == 0) break;
        chosen.push_back(best);
    }
    return chosen;
}

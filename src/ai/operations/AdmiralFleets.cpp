// The admiral's organisation: ships move between fleets lying in one port, new fleets come out of
// the base fleets, surplus attack fleets dissolve into them, and damaged, overextended or idle
// fleets are called home. Every transfer and creation is an event run at once, so each later
// step of the same tick sees the new arrangement.
#include "ai/operations/Admiral.h"

#include "ai/AIKing.h"
#include "ai/operations/ListWalks.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/NewIdentity.h"
#include "country/CountryKinds.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "world/Province.h"

#include <algorithm>
#include <cfloat>

namespace {

// Cap on voyages for reinforcement: an attack fleet with this many ships or more does not sail to
// a distant donor in OrganiseAttackFleets.
constexpr int kMaxShipsForReinforcement = 30;
// OrganiseSubmarineFleets works towards this size from both sides: larger packs are split, smaller
// ones are filled from a base fleet in the same province.
constexpr int kWolfpackSize = 3;

// The ships of the fleet now, so a walk survives the ships it moves away.
std::vector<CDivision*> ShipsOf(const CVQUnit& fleet) {
    std::vector<CDivision*> ships;
    for (const auto& ship : fleet.m_divisions) ships.push_back(ship.get());
    return ships;
}

int ShipCount(const CVQUnit& fleet) { return DivisionsOf(fleet); }

// Keeps the running counts in step with a transfer, so the next PickShip call in a loop sees the
// new balance without recounting the fleet. The delta is 1 for a ship that joins and -1 for one
// that leaves; a submarine changes neither count.
void CountOut(const CDivision& ship, int& capitals, int& screens, int delta) {
    if (IsScreenShip(ship.m_type))
        screens += delta;
    else if (!IsSubmarineShip(ship.m_type))
        capitals += delta;
}

}  // namespace

// ---- Orders.

CVQUnit* CAIAdmiral::CreateFleet(int province) {
    if (!m_country) return nullptr;
    // The identity is taken before the event is posted because the event hands nothing back; the
    // lookup by that identity is the only link to the new fleet. It relies on the event having run
    // by the time Find is called. The fleet is in no role list yet, so each caller must file it.
    const CVQID id = TakeNewIdentity();
    m_country->PostCreateFleet(province, id, CVQID(), "");
    CVQUnit* fleet = CVQUnit::Find(id);
    return fleet && fleet->IsFleet() ? fleet : nullptr;
}

void CAIAdmiral::TransferShip(CDivision* ship, CVQUnit* to) {
    // A refusal is not reported. Callers that loop until a size is reached must compare the ship's
    // m_unit, or the fleet's last ship, after the call, or they would ask for the same ship
    // forever.
    if (m_country && ship && to) m_country->PostAddDivisionToUnit(to, ship);
}

int CAIAdmiral::Move(CVQUnit* fleet, int province) {
    // A province of 0 or less gives 2 and no order, so callers can pass on a search result without
    // testing it first.
    if (!fleet || province <= 0) return 2;
    return MoveUnitSafe(fleet, province);
}

void CAIAdmiral::SetMission(CVQUnit& fleet, int type, int target, int scope, bool night, const CGameDate& start) {
    SMissionOrder order;
    order.type = type;
    order.target = target;
    order.scope = scope;
    order.unit = fleet.GetID();
    order.percentage = 0.2f;
    // Day is fixed on for every mission set here; only night is the caller's choice. The end lies
    // so far off that the mission does not lapse by date in normal play.
    order.day = true;
    order.night = night;
    order.start = start;
    order.end = CGameDate(0, 0, 0, 9999);
    CVQEvent::ProcessBroadcastNow(MakeMissionEvent(fleet.GetID(), order));
}

void CAIAdmiral::StopWhereItStands(CVQUnit& fleet) {
    // The halt is an ordinary move order whose destination is the province the fleet is already
    // in. The location is narrowed to 16 bits, so province ids must fit in that range.
    CVQEvent::ProcessRequestNow(std::make_unique<CVQUnitMoveAddDestEvent>(
        fleet.GetID(), static_cast<uint16_t>(fleet.GetLocation()), static_cast<uint8_t>(1), CGameDate()));
}

// ---- Special fleets.

void CAIAdmiral::OrganiseSpecialFleets() {
    // Must come first, since the sums below dereference every entry. It is repeated between the
    // steps because each step can empty or dissolve fleets that the next would walk over.
    PruneRoleLists();
    spareShips = 0;
    // Ships above the desired size count as spare, and a fleet below it counts as 0 rather than
    // cancelling another's surplus. With a desired size of 6, attack fleets of 8 and 4 and a base
    // fleet of 5 give 2 + 0 + 5 = 7. The figure is not updated by the steps that follow.
    for (const CVQUnit* fleet : m_attackFleets) spareShips += std::max(0, ShipCount(*fleet) - desiredFleetSize);
    for (const CVQUnit* fleet : m_baseFleets) spareShips += ShipCount(*fleet);
    OrganiseTransportFleets();
    PruneRoleLists();
    OrganiseASWFleets();
    PruneRoleLists();
    OrganiseSubmarineFleets();
    PruneRoleLists();
}

void CAIAdmiral::OrganiseTransportFleets() {
    for (CVQUnit* fleet : std::vector<CVQUnit*>(m_transportFleets)) {
        // A fleet that carries units is left as it is, so its ships are not reshuffled while
        // loaded.
        if (!CVQUnit::IsLiveUnit(fleet) || !fleet->m_carried.empty()) continue;
        int screens = 0, transports = 0, others = 0;
        for (const auto& ship : fleet->m_divisions) {
            if (IsScreenShip(ship->m_type)) ++screens;
            else if (ship->m_type == kShipTransport) ++transports;
            else ++others;
        }
        const int province = fleet->GetLocation();
        // The aim is transports with at most one screen each and nothing else. With 3 transports,
        // 5 screens and a battleship, the battleship and two screens leave: the screen count falls
        // from 5 to 3, and from then on the loop skips the remaining screens.
        if (others > 0 || screens > transports) {
            CVQUnit* receiver = FindBaseFleetAt(province);
            bool created = false;
            if (!receiver) {
                AITrace("NAVAL: %s -  Constructing a new empty fleet in %s for transport purposes.", m_country->GetName(),
                        province);
                receiver = CreateFleet(province);
                created = receiver != nullptr;
            }
            if (receiver && receiver != fleet) {
                for (CDivision* ship : ShipsOf(*fleet)) {
                    const bool screen = IsScreenShip(ship->m_type);
                    if (ship->m_type == kShipTransport || (screen && screens <= transports)) continue;
                    if (screen) --screens;
                    AITrace("NAVAL: %s transfers %s from transportfleet(%s) to other-fleet(%s).", m_country->GetName(),
                            ship->GetName(), fleet->GetName(), receiver->GetName());
                    TransferShip(ship, receiver);
                }
                // Only a fleet made here is handed over, as an existing base fleet already has its
                // role. The call follows the transfers so that ReceiveFleet sees the fleet with
                // its ships, not empty.
                if (created) ReceiveFleet(receiver);
            }
        }
        if (transports <= screens) continue;
        // Asked again instead of reusing the receiver, because the step above may have brought a
        // new fleet into this province.
        CVQUnit* baseFleet = FindBaseFleetAt(province);
        if (baseFleet && baseFleet != fleet) {
            for (CDivision* ship : ShipsOf(*baseFleet)) {
                if (!IsScreenShip(ship->m_type)) continue;
                AITrace("NAVAL: %s transfers %s from other-fleet(%s) to transportfleet(%s).", m_country->GetName(),
                        ship->GetName(), baseFleet->GetName(), fleet->GetName());
                TransferShip(ship, fleet);
            }
        } else if (!fleet->IsMoving()) {
            // With no base fleet here to draw screens from, the fleet heads for an own port. One
            // already under way keeps its path.
            MoveUnitSafe(fleet, FindBestOwnPortFor(province));
        }
    }
}

void CAIAdmiral::OrganiseASWFleets() {
    // Without spare ships the whole step is skipped, including the resizing of existing fleets
    // further down.
    if (spareShips <= 0) return;
    if (static_cast<int>(m_aswFleets.size()) < wantedASWFleets) {
        for (CVQUnit* baseFleet : std::vector<CVQUnit*>(m_baseFleets)) {
            if (!CVQUnit::IsLiveUnit(baseFleet)) continue;
            const int destroyers = baseFleet->CountDivisionsOfType(kShipDestroyer);
            if (destroyers <= 0) continue;
            CDivision* leader = nullptr;
            // Two walks give the order of preference: a heavy cruiser or escort carrier wins even
            // if a light cruiser stands earlier in the list. Within each walk the first match is
            // kept.
            for (const auto& ship : baseFleet->m_divisions)
                if (!leader && (ship->m_type == kShipHeavyCruiser || ship->m_type == kShipEscortCarrier)) leader = ship.get();
            for (const auto& ship : baseFleet->m_divisions)
                if (!leader && ship->m_type == kShipLightCruiser) leader = ship.get();
            // A leader goes along only with a full pair of destroyers. Five destroyers and a heavy
            // cruiser yield a fleet of three; a single destroyer sails alone, and the sizing loop
            // below may then add to it.
            const int taken = std::min(destroyers, 2);
            // The ships are gathered before any is moved, since a transfer changes the very
            // m_divisions list being walked.
            std::vector<CDivision*> chosen;
            if (taken == 2 && leader) chosen.push_back(leader);
            int picked = 0;
            for (const auto& ship : baseFleet->m_divisions)
                if (ship->m_type == kShipDestroyer && picked < taken) {
                    chosen.push_back(ship.get());
                    ++picked;
                }
            AITrace("NAVAL: %s -  Constructing a new ASW_FLEET in %s", m_country->GetName(), baseFleet->GetLocation());
            CVQUnit* fleet = CreateFleet(baseFleet->GetLocation());
            // Nothing has been moved at this point, so a failed creation leaves the base fleet
            // whole.
            if (!fleet) continue;
            for (CDivision* ship : chosen) TransferShip(ship, fleet);
            // The role is fixed here by filing the fleet directly, without going through
            // ReceiveFleet as the other steps do.
            TakeUnit(fleet);
            m_aswFleets.push_back(fleet);
        }
    }
    for (CVQUnit* fleet : std::vector<CVQUnit*>(m_aswFleets)) {
        if (!CVQUnit::IsLiveUnit(fleet)) continue;
        CVQUnit* baseFleet = FindBaseFleetAt(FindNearestBase(*fleet, false));
        if (!baseFleet) continue;
        // Sizes from 2 to 4 are accepted. The count is taken afresh on each call, so the loop
        // below stops as soon as a transfer brings the fleet into the range.
        auto outOfSize = [&] { return ShipCount(*fleet) < 2 || ShipCount(*fleet) > 4; };
        if (fleet->GetLocation() != baseFleet->GetLocation()) {
            // Ships change fleets only within one port, so a fleet of the wrong size must first
            // sail to the base fleet. One of acceptable size stays where it is.
            if (outOfSize() && IsIdleFleet(*fleet)) Move(fleet, baseFleet->GetLocation());
            continue;
        }
        while (outOfSize() && !baseFleet->m_divisions.empty()) {
            // Inside the loop the size is either below 2 or above 4, so this test only tells the
            // two apart. Six ships shrink to 4 and stop; one ship grows to 2 and stops.
            if (ShipCount(*fleet) > 3) {
                CDivision* ship = PickShip(*fleet, true, false, false);
                if (!ship) break;
                AITrace("NAVAL: %s transfers %s from defendfleet(%s) to basefleet(%s).", m_country->GetName(),
                        ship->GetName(), fleet->GetName(), baseFleet->GetName());
                TransferShip(ship, baseFleet);
                if (ship->m_unit != baseFleet) break;  // refused: no endless loop
            } else {
                CDivision* ship = PickShip(*baseFleet, false, true, true);
                if (!ship) break;
                AITrace("NAVAL: %s transfers %s from basefleet(%s) to ASWfleet(%s).", m_country->GetName(),
                        ship->GetName(), baseFleet->GetName(), fleet->GetName());
                TransferShip(ship, fleet);
                if (ship->m_unit != fleet) break;  // refused: no endless loop
            }
        }
    }
}

void CAIAdmiral::OrganiseSubmarineFleets() {
    for (CVQUnit* pack : std::vector<CVQUnit*>(m_submarineFleets)) {
        if (!CVQUnit::IsLiveUnit(pack) || pack->m_deleted) continue;
        const int province = pack->GetLocation();
        // Looked up once for the whole pass over this pack. A fleet that moveOut creates does not
        // take its place, so weak ships may go to a second new fleet, and the filling step below
        // draws only on a base fleet that was here at the start.
        CVQUnit* baseFleet = FindBaseFleetAt(province);
        // Moves the ships that pass the test to the base fleet, or to a new fleet given a role.
        auto moveOut = [&](const std::vector<CDivision*>& ships, const char* creationTrace) {
            CVQUnit* receiver = baseFleet;
            const bool created = receiver == nullptr;
            if (created) {
                AITrace(creationTrace, m_country->GetName(), province);
                receiver = CreateFleet(province);
            }
            if (!receiver || receiver == pack) return;
            for (CDivision* ship : ships) {
                AITrace("NAVAL: %s transfers %s from wolfpack (%s) to other-fleet(%s).", m_country->GetName(),
                        ship->GetName(), pack->GetName(), receiver->GetName());
                TransferShip(ship, receiver);
            }
            if (created) ReceiveFleet(receiver);
        };
        // Surface ships go first, so that the weakness test and the size count below deal with
        // what is left of the pack.
        std::vector<CDivision*> surface;
        for (CDivision* ship : ShipsOf(*pack))
            if (!IsSubmarineShip(ship->m_type)) surface.push_back(ship);
        if (!surface.empty())
            moveOut(surface, "NAVAL: %s -  Constructing a new empty fleet in %s to remove non-submarines.");
        std::vector<CDivision*> weak;
        for (CDivision* ship : ShipsOf(*pack))
            if (IsWeakShip(*ship)) weak.push_back(ship);
        // A pack in which every boat is weak stays together, since moving them all would only
        // shift the problem to another fleet. With one weak boat out of three, that one leaves.
        if (!weak.empty() && weak.size() < pack->m_divisions.size())
            moveOut(weak, "NAVAL: %s -  Constructing a new fleet to remove weak ships");
        const int ships = ShipCount(*pack);
        if (ships > kWolfpackSize) {
            AITrace("NAVAL: %s -  Constructing a new fleet from %s to keep stacks of %u.", m_country->GetName(),
                    pack->GetName(), kWolfpackSize);
            // All boats above three go into one new fleet: a pack of 8 keeps 3 and the new fleet
            // gets 5. The outer walk runs over a copy made at the start, so the new fleet is not
            // looked at again before a later pass.
            CVQUnit* split = CreateFleet(province);
            if (!split) continue;
            while (ShipCount(*pack) > kWolfpackSize) {
                CDivision* ship = pack->GetLastDivision();
                AITrace("NAVAL: %s transfers %s from wolfpack (%s) to new fleet (%s).", m_country->GetName(),
                        ship->GetName(), pack->GetName(), split->GetName());
                TransferShip(ship, split);
                // The last ship is still the same one, so the transfer did not happen and the
                // count would never fall.
                if (pack->GetLastDivision() == ship) break;  // refused: no endless loop
            }
            ReceiveFleet(split);
        } else if (ships < kWolfpackSize && baseFleet && !baseFleet->m_divisions.empty()) {
            // Chosen first and moved afterwards, because transfers would invalidate the reverse
            // iterators. A pack of one takes at most two submarines, starting from the end of the
            // base fleet's list.
            std::vector<CDivision*> chosen;
            for (auto it = baseFleet->m_divisions.rbegin();
                 it != baseFleet->m_divisions.rend() && static_cast<int>(chosen.size()) < kWolfpackSize - ships; ++it)
                if (IsSubmarineShip((*it)->m_type)) {
                    AITrace("NAVAL: %s transfers %s from base fleet (%s) to wolfpack (%s).", m_country->GetName(),
                            (*it)->GetName(), baseFleet->GetName(), pack->GetName());
                    chosen.push_back(it->get());
                }
            for (CDivision* ship : chosen) TransferShip(ship, pack);
        }
    }
}

// ---- Attack fleets.

void CAIAdmiral::OrganiseAttackFleets() {
    PruneRoleLists();
    // Handles one fleet retired on an earlier pass. Those retired further down wait for the next
    // call, which gives them time to sail home.
    RetireAttackFleet();
    PruneRoleLists();
    // While there are too many attack fleets and too few anti-submarine ones, a suitable fleet
    // changes role as a whole instead of being dissolved. Each round moves one fleet, so the loop
    // ends when either target is met or no fleet qualifies.
    while (static_cast<int>(m_attackFleets.size()) > attackFleetCount &&
           static_cast<int>(m_aswFleets.size()) < wantedASWFleets) {
        CVQUnit* chosen = nullptr;
        int fewest = 0;
        for (auto it = m_attackFleets.rbegin(); it != m_attackFleets.rend(); ++it) {
            CVQUnit* fleet = *it;
            const bool hunters = std::all_of(fleet->m_divisions.begin(), fleet->m_divisions.end(),
                                             [](const auto& ship) { return ship->m_subAttack >= 1.0f; });
            if (!fleet->IsFleet() || !hunters) continue;
            // The strict comparison on a walk from the back means that among equally small fleets
            // the one nearest the end of the list is taken.
            if (!chosen || ShipCount(*fleet) < fewest) {
                chosen = fleet;
                fewest = ShipCount(*fleet);
            }
        }
        if (!chosen) break;
        AITrace("NAVAL: %s moves (%s - %d ships) from ATTACKFLEET to ASW_FLEET", m_country->GetName(), chosen->GetName(),
                fewest);
        std::erase(m_attackFleets, chosen);
        m_aswFleets.push_back(chosen);
    }
    const int surplus = static_cast<int>(m_attackFleets.size()) - attackFleetCount;
    if (surplus > 0) {
        const int count = static_cast<int>(m_attackFleets.size());
        // A partial selection sort that gathers the weakest fleets at the end. Strengths 5, 2, 9,
        // 3 with two fleets wanted become 5, 3, 9, 2 after the first round and 5, 9, 3, 2 after
        // the second; the last two are then retired. The order of the fleets kept can change.
        for (int i = 0; i < surplus; ++i) {
            const int last = count - 1 - i;
            int weakest = -1;
            float lowest = FLT_MAX;
            for (int j = 0; j <= last; ++j)
                if (const float e = GetEffectiveStrength(*m_attackFleets[static_cast<size_t>(j)]); e < lowest) {
                    lowest = e;
                    weakest = j;
                }
            if (weakest >= 0) std::swap(m_attackFleets[static_cast<size_t>(weakest)], m_attackFleets[static_cast<size_t>(last)]);
        }
        // The tail must be copied before the resize below drops it. From here on RetireAttackFleet
        // brings these fleets home and dissolves them one by one.
        m_retiredFleets.insert(m_retiredFleets.end(), m_attackFleets.end() - surplus, m_attackFleets.end());
        m_attackFleets.resize(static_cast<size_t>(count - surplus));
    }
    for (CVQUnit* fleet : std::vector<CVQUnit*>(m_attackFleets)) {
        if (!CVQUnit::IsLiveUnit(fleet)) continue;
        CVQUnit* baseFleet = FindBaseFleetAt(FindNearestBase(*fleet, false));
        if (!baseFleet) continue;
        const int controller = fleet->m_controller;
        // A fleet whose controller is another existing country is left alone; one with no
        // controller, or this country as controller, is reshaped.
        if (controller != CVQUnit::kNoController && ::GetCountry(controller) && controller != GetCountryId()) continue;
        // This also skips the search for a donor at the end of the loop, so only a fleet lying
        // beside its base fleet is sent on to another one.
        if (fleet->GetLocation() != baseFleet->GetLocation()) continue;
        int capitals = 0, screens = 0;
        CountCapitalsAndScreens(*fleet, capitals, screens);
        if (ShipCount(*fleet) < desiredFleetSize)
            while (!baseFleet->m_divisions.empty()) {
                // Once capitals are level with or above screens, only a screen will do: at 2 and 2
                // the next ship must be a screen, at 2 and 3 other surface ships are allowed too.
                CDivision* ship = PickShip(*baseFleet, false, capitals >= screens, false);
                if (!ship) break;
                CountOut(*ship, capitals, screens, 1);
                AITrace("NAVAL: %s transfers %s from basefleet(%s) to attackfleet(%s).", m_country->GetName(),
                        ship->GetName(), baseFleet->GetName(), fleet->GetName());
                TransferShip(ship, fleet);
                if (ship->m_unit != fleet) break;  // refused: no endless loop
                if (ShipCount(*fleet) >= desiredFleetSize) break;
            }
        // Caps the fleet at one screen more than its capitals, however large the desired size.
        // With 2 capitals, 6 screens and a desired size of 10 the limit is 5, so three screens go
        // back to the base fleet. Carriers are excluded from the ships handed back here.
        const int limit = std::min(desiredFleetSize, 2 * capitals + 1);
        while (ShipCount(*fleet) > limit) {
            CDivision* ship = PickShip(*fleet, true, capitals < screens, true);
            if (!ship) break;
            CountOut(*ship, capitals, screens, -1);
            AITrace("NAVAL: %s transfers %s TO basefleet(%s) from attackfleet(%s).", m_country->GetName(),
                    ship->GetName(), baseFleet->GetName(), fleet->GetName());
            TransferShip(ship, baseFleet);
            if (ship->m_unit == fleet) break;  // refused: no endless loop
        }
        const float strength = GetEffectiveStrength(*fleet);
        if (ShipCount(*fleet) >= kMaxShipsForReinforcement || static_cast<float>(desiredFleetSize) <= strength ||
            NeedsReturn(*fleet))
            continue;
        CVQUnit* donor = FindReinforcingBaseFleet(*fleet, capitals >= screens);
        if (!donor) continue;
        const float distance = ProvinceDistance(fleet->GetLocation(), donor->GetLocation());
        // In war the reach shrinks as the fleet nears its desired strength: strength 4 of 10 gives
        // (0.9 - 0.4) * 6 = 3, compared below as 9. In peace it is 25, compared as 625. The test
        // above has already let through only fleets whose strength is below desiredFleetSize, so a
        // strength of 0 or more rules out a division by zero.
        const float reach = IsAtWar() ? (0.9f - strength / static_cast<float>(desiredFleetSize)) * 6.0f : 25.0f;
        if (reach * reach > distance) Move(fleet, donor->GetLocation());
    }
}

void CAIAdmiral::RetireAttackFleet() {
    if (m_retiredFleets.empty()) return;
    // Dereferenced without a check, so PruneRoleLists must have run just before, as
    // OrganiseAttackFleets does. The queue is strict: a fleet still on its way home holds up those
    // behind it.
    CVQUnit* fleet = m_retiredFleets.front();
    if (!IsAtBase(*fleet)) {
        Move(fleet, FindNearestBase(*fleet, false));
        return;
    }
    std::erase(m_attackFleets, fleet);
    m_retiredFleets.erase(m_retiredFleets.begin());
    CVQUnit* baseFleet = FindBaseFleetAt(fleet->GetLocation());
    if (!baseFleet) {
        AITrace("NAVAL: %s changes (%s - %d ships) from ATTACKFLEET to Base", m_country->GetName(), fleet->GetName(),
                ShipCount(*fleet));
        // With no base fleet in this port there is nothing to merge into, so the retired fleet
        // becomes the base fleet here.
        m_baseFleets.push_back(fleet);
        return;
    }
    AITrace("NAVAL: %s merges (%s - %d ships) from ATTACKFLEET into Base", m_country->GetName(), fleet->GetName(),
            ShipCount(*fleet));
    // The admiral lets go of the fleet before the merge, so that m_fleets does not keep an entry
    // for a fleet the merge may dissolve.
    m_fleets.Remove(fleet);
    fleet->m_agent = nullptr;
    CVQUnitList merged;
    merged.AddTail(fleet);
    // After a refused merge the fleet joins the back of the queue, behind any others waiting.
    if (!MergeListedUnitsInto(baseFleet, &merged)) m_retiredFleets.push_back(fleet);
    merged.RemoveAll();
}

CVQUnit* CAIAdmiral::FindReinforcingBaseFleet(const CVQUnit& fleet, bool wantsScreens) const {
    CVQUnit* chosen = nullptr;
    float best = FLT_MAX;
    for (CVQUnit* baseFleet : m_baseFleets) {
        // A donor must hold at least one ship of the kind asked for, and a transport passes when
        // screens are not wanted. Of two donors at equal distance the earlier in the list is kept;
        // null means that none qualifies.
        const bool holds = std::any_of(baseFleet->m_divisions.begin(), baseFleet->m_divisions.end(), [&](const auto& s) {
            return wantsScreens ? IsScreenShip(s->m_type) : IsCapitalShip(s->m_type) || s->m_type == kShipTransport;
        });
        if (!holds) continue;
        if (const float d = ProvinceDistance(fleet.GetLocation(), baseFleet->GetLocation()); d < best) {
            best = d;
            chosen = baseFleet;
        }
    }
    return chosen;
}

void CAIAdmiral::ReinforceFromBaseFleet(CVQUnit* fleet, CVQUnit* baseFleet) {
    if (!fleet || !baseFleet) return;
    int capitals = 0, screens = 0;
    CountCapitalsAndScreens(*fleet, capitals, screens);
    // Balances capitals and screens as OrganiseAttackFleets does, but does not stop at
    // desiredFleetSize: it draws until the base fleet is empty or has no fitting ship, and the
    // trim below returns the excess. Locations are not compared here, so the caller must see to it
    // that both fleets lie together.
    while (!baseFleet->m_divisions.empty()) {
        CDivision* ship = PickShip(*baseFleet, false, capitals >= screens, false);
        if (!ship) break;
        CountOut(*ship, capitals, screens, 1);
        AITrace("NAVAL: %s transfers %s from basefleet(%s) to attackfleet(%s).", m_country->GetName(), ship->GetName(),
                baseFleet->GetName(), fleet->GetName());
        TransferShip(ship, fleet);
        if (ship->m_unit != fleet) break;  // refused: no endless loop
    }
    // Worked out after the filling, so capitals that have just joined raise the limit. One capital
    // allows 3 ships and three allow 7, if desiredFleetSize is no lower.
    const int limit = std::min(desiredFleetSize, 2 * capitals + 1);
    while (ShipCount(*fleet) > limit) {
        CDivision* ship = PickShip(*fleet, true, capitals < screens, false);
        if (!ship) break;
        CountOut(*ship, capitals, screens, -1);
        AITrace("NAVAL: %s transfers %s TO basefleet(%s) from attackfleet(%s).", m_country->GetName(), ship->GetName(),
                baseFleet->GetName(), fleet->GetName());
        TransferShip(ship, baseFleet);
        if (ship->m_unit == fleet) break;
    }
}

// ---- Calling fleets home.

void CAIAdmiral::ReturnFleetsToPort() {
    if (!HasHomeNavalBase()) return;
    for (CVQUnit* fleet : LiveEntries(m_fleets)) {
        if (!IsIdleFleet(*fleet) || !IsAtSea(*fleet)) continue;
        float strength = 0.0f;
        for (const auto& ship : fleet->m_divisions) strength += ship->m_strength;
        const int here = fleet->GetLocation();
        // The order of the cases decides the destination. Fleets in need of return go to a base
        // even if they also match the next case, where overtravelled or worn fleets make for the
        // nearest own province.
        if (NeedsReturn(*fleet))
            Move(fleet, FindNearestBase(*fleet, false));
        else if (fleet->HasOverTravelledShip() || 80.0f * static_cast<float>(ShipCount(*fleet)) > strength)
            Move(fleet, FindNearestOwnProvince(here, false));
        else if (HasTransportShip(*fleet) || fleet->CountCarriedArmies() > 0)
            Move(fleet, FindNearestBase(*fleet, false));
    }
}

void CAIAdmiral::ReturnIdleASWFleets() {
    PruneRoleLists();
    // The walk needs a copy because the body erases from m_aswFleets.
    for (CVQUnit* fleet : std::vector<CVQUnit*>(m_aswFleets)) {
        if (!CVQUnit::IsLiveUnit(fleet)) continue;
        const CMission& mission = fleet->GetMission();
        const bool running = mission.m_type != kMissionNone && !mission.IsExpired();
        if (IsAtBase(*fleet) && !running) {
            // The size is read afresh each time, so the last fleet is spared: of three idle fleets
            // at base two are given up, and the third stays in its role.
            if (m_aswFleets.size() == 1) continue;
            if (CVQUnit* baseFleet = FindBaseFleetAt(FindNearestBase(*fleet, false))) {
                fleet->m_agent = nullptr;
                AITrace("NAVAL: %s merges %s in %s with the basefleet %s", m_country->GetName(), fleet->GetName(),
                        fleet->GetLocation(), baseFleet->GetName());
                CVQUnitList merged;
                merged.AddTail(fleet);
                MergeListedUnitsInto(baseFleet, &merged);
                merged.RemoveAll();
            } else {
                m_baseFleets.push_back(fleet);
                AITrace("NAVAL: %s makes %s in %s a basefleet", m_country->GetName(), fleet->GetName(),
                        fleet->GetLocation());
            }
            std::erase(m_aswFleets, fleet);
            m_fleets.Remove(fleet);
        } else if (IsIdleFleet(*fleet)) {
            AITrace("NAVAL: %s sends %s to base in %s for merging to basefleet", m_country->GetName(), fleet->GetName(),
                    FindNearestBase(*fleet, false));
            // The merge itself waits for a later call, once the fleet has reached the base.
            Move(fleet, FindNearestBase(*fleet, false));
        } else if (fleet->m_divisions.empty()) {
            m_country->PostDisbandUnit(fleet);
        }
    }
}

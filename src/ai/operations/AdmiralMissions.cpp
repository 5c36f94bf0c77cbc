// The admiral's surface fleets at work: the mission step of the attack fleets (reinforce, call
// home, bombard, strike ports, attack, hunt, patrol), the answer to an enemy fleet off the coast,
// the scramble to a threatened sea province, the air cover asked of the air marshal and the
// escort chosen for the transport minister.
#include "ai/operations/Admiral.h"

#include "ai/AIKing.h"
#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "ai/operations/ListWalks.h"
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "world/BattleProvinces.h"
#include "world/Building.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Reinforcement stops at this many divisions: a fleet of 30 or more looks for no donor, however
// far it lies below the desired strength.
constexpr int kMissionMaxShipsForReinforcement = 30;
// The three reaches are exclusive upper limits: each search starts its best distance here or tests
// against it with a strict less-than, so a target at exactly the limit is refused.
constexpr float kHuntReach = 60.0f;
constexpr float kBombardReach = 40.0f;
constexpr float kPortStrikeReach = 40.0f;
// Air cover is asked for from 48 hours before the fleet arrives, though not earlier than now,
// until 240 hours after it.
constexpr int kCoverLeadHours = 48;
constexpr int kCoverHoldHours = 240;

// The rebel test comes first, so rebels count as hostile without a look at the war relations.
// Otherwise a country is not hostile to itself.
bool IsHostileCountry(const CVQCountry& country, int other) {
    return other == kRebelCountry || (other != country.GetIndex() && country.IsAtWarWith(other));
}

// The divisions of the units whose countries are at war with the country; the rebels always.
int CountHostileDivisions(const CVQUnitList& units, const CVQCountry& country) {
    int divisions = 0;
    ForEachLiveEntry(units, [&](CVQUnit* unit) {
        if (IsHostileCountry(country, unit->m_owner)) divisions += DivisionsOf(*unit);
    });
    return divisions;
}

// One fleet of any owner is enough to open the count, which then takes in the hostile units of
// every kind in the list. Without a fleet the result is 0, however many hostile units stand there.
int CountHostileDivisionsAtSea(const CVQUnitList& units, const CVQCountry& country) {
    bool naval = false;
    ForEachLiveEntry(units, [&](CVQUnit* unit) { naval = naval || unit->IsFleet(); });
    return naval ? CountHostileDivisions(units, country) : 0;
}

// Some neighbour that is not impassable belongs to the country.
bool IsAdjacentToOwner(const CProvince& province, const CVQCountry& country) {
    for (int i = 0; i < province.GetNeighbourCount(); ++i) {
        const SNeighbour& next = province.GetNeighbour(i);
        const CProvince* p = GetProvince(next.id);
        if (next.kind != kAdjacencyImpassable && p && p->GetOwner() == &country) return true;
    }
    return false;
}

int MissionShipCount(const CVQUnit& fleet) { return DivisionsOf(fleet); }

// A core fleet acts only in the waters of the core list.
bool IsCoreFleet(const CVQUnit& fleet) {
    // AsNaval is not const, hence the cast; nothing is changed through it. A unit that is not
    // naval gives null and so is no core fleet.
    const CVQNavalUnit* naval = const_cast<CVQUnit&>(fleet).AsNaval();
    return naval && naval->m_coreFleet != 0;
}

}  // namespace

// Tests the range against the distance from the nearest usable port and remembers refusals in
// m_unreachable. That list is shared by the fleets, so a refusal made for a short range also
// affects a fleet with a longer one until a recheck succeeds. The call changes state: moving it
// within a caller's tests changes both the list and the use of random numbers.
bool CAIAdmiral::IsWithinRange(CProvince* province, float range) {
    const auto known = std::find(m_unreachable.begin(), m_unreachable.end(), province);
    // Rolls 11 to 99 refuse a remembered province without measuring; rolls 0 to 10, about one in
    // nine, measure it again. The roll is made only for a remembered province.
    if (known != m_unreachable.end() && AIRand() % 100 > 10) return false;
    const float distance = m_country ? NearestUsablePortDistance(province->GetIndex()) : 0.0f;
    if (distance > range) {
        if (known == m_unreachable.end()) m_unreachable.push_back(province);
        return false;
    }
    // The iterator is still valid here, as the only insertion is on the path that has already
    // returned.
    if (known != m_unreachable.end()) m_unreachable.erase(known);
    return true;
}

// Opens a scope in which port distances are kept. Passes can nest: only the outermost one sets up
// and clears the cache, so an inner pass ending early does not take it away from the outer.
CAIAdmiral::CFleetPass::CFleetPass(CAIAdmiral& admiral) : m_admiral(admiral), m_outer(!admiral.m_inFleetPass) {
    if (!m_outer) return;
    m_admiral.m_inFleetPass = true;
    m_admiral.m_passBasesMade = false;
    const auto provinces = static_cast<size_t>(std::max(0, g_provinceCount));
    // NaN marks a distance not yet asked for. The array is refilled only when the province count
    // changes; otherwise the previous pass has already put back the entries it used.
    if (m_admiral.m_passPortDistances.size() != provinces)
        m_admiral.m_passPortDistances.assign(provinces, std::numeric_limits<float>::quiet_NaN());
}

CAIAdmiral::CFleetPass::~CFleetPass() {
    if (!m_outer) return;
    m_admiral.m_inFleetPass = false;
    // Resets just the entries that were filled, so closing a pass costs as much as the questions
    // asked, not as much as the map. The indices fit, since only the outermost pass resizes the
    // array and it does so before any are recorded.
    for (int province : m_admiral.m_passPortAsked)
        m_admiral.m_passPortDistances[static_cast<size_t>(province)] = std::numeric_limits<float>::quiet_NaN();
    m_admiral.m_passPortAsked.clear();
}

float CAIAdmiral::NearestUsablePortDistance(int province) {
    if (!m_country) return 0.0f;
    // Outside a pass, or for an id the array does not cover, the country is asked directly and
    // nothing is stored.
    if (!m_inFleetPass || province < 0 || static_cast<size_t>(province) >= m_passPortDistances.size())
        return m_country->GetNearestUsablePortDistance(province);
    // The reference stays valid across the call below because PassPortDistance does not touch this
    // array. Anything that resized it there would leave the reference dangling.
    float& known = m_passPortDistances[static_cast<size_t>(province)];
    if (std::isnan(known)) {
        known = PassPortDistance(province);
        m_passPortAsked.push_back(province);
    }
    return known;
}

// The country's search, its tests of each base (which do not depend on the target) made once a
// pass: the same bases in the same order give the same answer.
float CAIAdmiral::PassPortDistance(int province) {
    constexpr float kNoDistance = 1000000000.0f;
    // The list of bases is made at the first question of a pass and then frozen: a base won or
    // lost during the pass is noticed only in the next one.
    if (!m_passBasesMade) {
        m_passBases.clear();
        for (int id : MapPorts()) {
            const CProvince& base = g_provinces[id];
            if (!base.hasNavalBase || !m_country->CanUseProvince(&base)) continue;
            m_passBases.push_back(id);
        }
        m_passBasesMade = true;
    }
    const CProvince* target = GetProvince(province);
    if (!target) return 0.0f;
    // Whatever its name suggests, GetNavalBaseLevel is used here as the id of a sea province: it
    // is handed to GetProvince and to CanSailTo as the zone to reach.
    const int seaZone = target->GetNavalBaseLevel();
    // The target stands in for the base until one is found, so with no base able to sail there the
    // result is the target's distance to itself.
    const CProvince* chosen = target;
    float best = kNoDistance;
    for (int id : m_passBases) {
        const CProvince& base = g_provinces[id];
        // GetProvince needs no null check, because MapPorts lists only provinces whose sea zone
        // exists.
        if (!GetProvince(base.GetNavalBaseLevel())->CanSailTo(m_country->GetIndex(), seaZone)) continue;
        const float distance = base.GetNavalDistanceTo(*target);
        // The strict comparison keeps the first of equally distant bases, which is the one with
        // the lowest id, as MapPorts runs in id order.
        if (distance < best) {
            best = distance;
            chosen = &base;
        }
    }
    if (chosen->GetIndex() == 0) return 0.0f;
    // The factor of 100 brings the distance to the scale of the ranges it is compared with: a
    // distance of 12.5 becomes 1250, which a GetNavalRange result of 13, passed as 1300, covers.
    return chosen->GetNavalDistanceTo(*target) * 100.0f;
}

const std::vector<int>& CAIAdmiral::MapPorts() {
    // The list is rebuilt only when the province array or its count changes. A sea zone altered
    // within the same array would not be seen.
    if (m_portsMap == g_provinces && m_portsCount == g_provinceCount) return m_ports;
    m_ports.clear();
    for (int id = 0; id < g_provinceCount; ++id)
        if (const int sea = g_provinces[id].GetNavalBaseLevel(); sea >= 1 && GetProvince(sea)) m_ports.push_back(id);
    m_portsMap = g_provinces;
    m_portsCount = g_provinceCount;
    return m_ports;
}

// ---- The attack fleets' step.

void CAIAdmiral::RunAttackFleets() {
    // Each idle fleet goes down a fixed list of choices and the first that applies ends its turn,
    // so the order of the blocks is their priority: reinforcement, return, a running mission,
    // attack, and patrol last.
    if (IsUnderHumanControl() || !m_country) return;
    // What the pass asks again and again is kept for the pass alone.
    const CFleetPass pass(*this);
    PruneRoleLists();
    // Holds where the attack fleets are bound. SendAgainst and HuntEnemyFleet add to it during the
    // pass, and the hunt reads it to limit how many fleets chase the same province.
    m_fleetDestinations.clear();
    for (CVQUnit* fleet : m_attackFleets) {
        m_fleetDestinations.push_back(fleet->GetDestination());
        // The cores are counted anew for each fleet because the previous turn may have made one.
        // With a minimum of 2 and none marked, the first two naval fleets become core and the
        // third finds the quota met.
        const auto cores = std::count_if(m_attackFleets.begin(), m_attackFleets.end(),
                                         [](const CVQUnit* f) { return IsCoreFleet(*f); });
        if (cores < Prefs().min_core_attack_fleets)
            if (CVQNavalUnit* naval = fleet->AsNaval()) naval->m_coreFleet = 1;
    }
    // Works on a copy, since orders given in the loop may change the list or end a fleet; for the
    // same reason each pointer is tested for life before it is used.
    for (CVQUnit* fleet : std::vector<CVQUnit*>(m_attackFleets)) {
        if (!CVQUnit::IsLiveUnit(fleet) || fleet->m_deleted || !IsIdleFleet(*fleet)) continue;
        const bool core = IsCoreFleet(*fleet);
        int capitals = 0, screens = 0;
        CountCapitalsAndScreens(*fleet, capitals, screens);
        const float strength = GetEffectiveStrength(*fleet);
        const float desired = static_cast<float>(desiredFleetSize);
        // Reinforcement is sought below 80 percent of the desired size: with 20 desired, at a
        // strength under 16. The test also keeps a desired size of zero from reaching the division
        // below, as strength is not negative.
        if (desired * 0.8f > strength && MissionShipCount(*fleet) < kMissionMaxShipsForReinforcement)
            if (CVQUnit* donor = FindReinforcingBaseFleet(*fleet, capitals >= screens)) {
                const float distance = ProvinceDistance(fleet->GetLocation(), donor->GetLocation());
                // In war the reach grows with the need. At strength 10 of 20 it is (0.9 - 0.5) * 6
                // = 2.4, and its square, 5.76, is the limit on the distance. In peace the limit is
                // 25 squared, or 625.
                const float reach = IsAtWar() ? (0.9f - strength / desired) * 6.0f : 25.0f;
                if (reach * reach > distance) {
                    // Taking ships needs both fleets in one province. A distant fleet is only sent
                    // on its way and takes them in a later pass; one already there takes them now
                    // and goes on to the choices below.
                    if (fleet->GetLocation() != donor->GetLocation()) {
                        AITrace("NAVAL: %s sends %s to base in %s for get ships from basefleet", m_country->GetName(),
                                fleet->GetName(), donor->GetLocation());
                        Move(fleet, donor->GetLocation());
                        continue;
                    }
                    ReinforceFromBaseFleet(fleet, donor);
                }
            }
        // A fleet that must return is done for this pass even in port, so it stays there instead
        // of being sent out again by the choices below.
        if (NeedsReturn(*fleet)) {
            if (IsAtSea(*fleet)) Move(fleet, FindNearestBase(*fleet, core));
            continue;
        }
        if (fleet->GetAverageOrganisation() <= 25.0f) {
            if (IsAtSea(*fleet)) Move(fleet, FindNearestOwnProvince(fleet->GetLocation(), core));
            continue;
        }
        // A running bombardment or port strike is only re-examined by its own method. The result
        // is ignored, so a fleet whose mission has just ended gets no new task until a later pass.
        const int mission = fleet->GetMission().m_type;
        if (mission == kMissionShoreBombardment || mission == kMissionNavalPortStrike) {
            if (mission == kMissionShoreBombardment)
                ShoreBombard(fleet);
            else
                StrikePort(fleet);
            continue;
        }
        // The fleets close by are looked at in about half of the passes, on rolls 0 to 49.
        // Otherwise, or when neither search finds a target, the wider hunt follows.
        if (AIRand() % 100 < 50 && (AttackAdjacentFleet(fleet) || AttackNearbyFleet(fleet))) continue;
        if (HuntEnemyFleet(fleet) || ShoreBombard(fleet) || (fleet->HasCarrier() && StrikePort(fleet))) continue;
        // Patrol.
        int target = 0;
        if (!IsAtWar()) {
            target = FindNearestBase(*fleet, core);
        } else {
            // Lower is better. The first core area scores 500 and a target area 500 less its
            // value, so a value of 120 scores 380 and wins. Without a core area the bar is 700,
            // which lets in values above -200.
            int best = 700;
            const CVQAdmiralPrefs& prefs = Prefs();
            if (!prefs.core.empty()) {
                target = prefs.core.front();
                best = 500;
            }
            // A core fleet leaves out the target list and patrols the first core area, or goes to
            // the nearest base if there is none.
            if (!core)
                for (const QAVProvinceValue& entry : prefs.target)
                    if (500 - entry.value < best) {
                        best = 500 - entry.value;
                        target = entry.id;
                    }
            if (target == 0) target = FindNearestBase(*fleet, core);
        }
        if (target == fleet->GetLocation()) {
            AITrace("NAVAL: %s is already patrolling %s with (%s -%d ships).", m_country->GetName(), target,
                    fleet->GetName(), MissionShipCount(*fleet));
        } else {
            Move(fleet, target);
            AITrace("NAVAL: %s sends (%s -%d ships) to %s to hunt.", m_country->GetName(), fleet->GetName(),
                    MissionShipCount(*fleet), target);
        }
    }
}

bool CAIAdmiral::SendAgainst(CVQUnit* fleet, const CVQUnitList& units) {
    const std::vector<CVQUnit*> targets = LiveEntries(units);
    // Only an enemy is worth the trip: a province of own or friendly ships (the fleet's own
    // among them) is no target, though every unit there weighs in the comparison.
    const bool enemy = std::any_of(targets.begin(), targets.end(),
                                   [&](const CVQUnit* unit) { return IsHostileCountry(*m_country, unit->m_owner); });
    if (!enemy) return false;
    // The fleet needs more than half the power of all units there: against 100 it goes with 51 but
    // not with 50.
    if (!(GetNavalPower(fleet) > GetNavalPower(targets) * 0.5f)) return false;
    // The list cannot be empty here, since an enemy was found in it.
    const int province = targets.front()->GetLocation();
    m_fleetDestinations.push_back(province);
    // The move comes before the request for cover, which reads the destination and arrival date
    // from the fleet.
    MoveUnitSafe(fleet, province);
    RequestAirCover(fleet);
    return true;
}

bool CAIAdmiral::AttackAdjacentFleet(CVQUnit* fleet) {
    const CProvince* here = fleet->GetProvince();
    if (!here) return false;
    const bool core = IsCoreFleet(*fleet);
    float range = 100000.0f;
    // The ship with the shortest range sets the limit for the whole fleet.
    for (const auto& ship : fleet->m_divisions) range = std::min(range, ship->m_range);
    // For an AI country whose military controller index lies outside the country table, a flat
    // 3000 replaces the range worked out from the ships.
    if (m_country->IsAI() && m_country->GetMilitaryController().first >= kCountryCount) range = 3000.0f;
    for (int i = 0; i < here->GetNeighbourCount(); ++i) {
        CProvince* p = GetProvince(here->GetNeighbourId(i));
        // The range is tested before the water, so land neighbours too can be entered in the list
        // of unreachable provinces.
        if (!p || !IsWithinRange(p, range / 100.0f * 100.0f)) continue;
        if (!p->IsWater() || Prefs().ignore.count(SeaAreaOf(p->GetIndex())) != 0) continue;
        if (core && !IsCoreArea(p->GetIndex())) continue;
        if (SendAgainst(fleet, p->GetUnitList())) {
            AITrace("NAVAL: %s noticed an enemy fleet to tackle in %s and sends (%s -%d ships) there.",
                    m_country->GetName(), p->GetIndex(), fleet->GetName(), MissionShipCount(*fleet));
            return true;
        }
    }
    return false;
}

// Looks two steps out, through a neighbouring water province that holds no hostile divisions, so
// the fleet is not led through one enemy to reach another. The first acceptable target is taken,
// not the nearest or weakest.
bool CAIAdmiral::AttackNearbyFleet(CVQUnit* fleet) {
    const CProvince* here = fleet->GetProvince();
    if (!here) return false;
    const bool core = IsCoreFleet(*fleet);
    const float range = fleet->GetNavalRange(1) * 100.0f;
    for (int i = 0; i < here->GetNeighbourCount(); ++i) {
        const CProvince* next = GetProvince(here->GetNeighbourId(i));
        if (!next || !next->IsWater() || CountHostileDivisions(next->GetUnitList(), *m_country) >= 1) continue;
        for (int j = 0; j < next->GetNeighbourCount(); ++j) {
            CProvince* p = GetProvince(next->GetNeighbourId(j));
            if (!p || !p->IsWater() || Prefs().ignore.count(SeaAreaOf(p->GetIndex())) != 0) continue;
            if (core && !IsCoreArea(p->GetIndex())) continue;
            // Comes after the cheaper tests, so only water that is otherwise allowed is measured
            // and remembered as unreachable.
            if (!IsWithinRange(p, range)) continue;
            if (SendAgainst(fleet, p->GetUnitList())) {
                AITrace("NAVAL: %s has noticed enemy fleets close to %s,  and sends (%s -%d ships) there.",
                        m_country->GetName(), p->GetIndex(), fleet->GetName(), MissionShipCount(*fleet));
                return true;
            }
        }
    }
    return false;
}

// Picks the nearest prey the fleet can face, not the weakest, and judges the prey by that unit
// alone, without others in its province.
bool CAIAdmiral::HuntEnemyFleet(CVQUnit* fleet) {
    const float power = GetNavalPower(fleet);
    float best = kHuntReach;
    CVQUnit* prey = nullptr;
    const bool core = IsCoreFleet(*fleet);
    const float range = fleet->GetNavalRange(1) * 100.0f;
    const int self = GetCountryId();
    for (int k = 0; k < kCountryCount; ++k) {
        const CVQCountry* enemy = g_countries[k];
        // Only the fleets of countries at war with this one and not run by the AI are hunted.
        if (!enemy || k == self || enemy->GetRelation(self).war == 0 || enemy->IsAI()) continue;
        for (CVQUnit* unit : LiveEntries(enemy->GetUnitList())) {
            if (!unit->IsFleet() || !IsAtSea(*unit) || unit->GetMission().m_type == kMissionConvoyRaid) continue;
            const int province = unit->GetLocation();
            if (Prefs().ignore.count(SeaAreaOf(province)) != 0 || (core && !IsCoreArea(province))) continue;
            if (!IsWithinRange(unit->GetProvince(), range)) continue;
            // At most two fleets go for one province. If one is already bound there, this fleet
            // counts at half its power, so a second hunter must be much stronger.
            const auto hunters = std::count(m_fleetDestinations.begin(), m_fleetDestinations.end(), province);
            if (hunters >= 2) continue;
            const float share = hunters == 1 ? power * 0.5f : power;
            const float distance = ProvinceDistance(fleet->GetLocation(), province);
            // With a power of 100 a lone hunter accepts prey below about 131; as the second one it
            // counts as 50 and accepts prey below about 65.
            if (share > GetNavalPower(unit) * 0.76f && distance < best) {
                prey = unit;
                best = distance;
            }
        }
    }
    if (!prey) return false;
    const int province = prey->GetLocation();
    MoveUnitSafe(fleet, province);
    // The move can cost the fleet its life. The turn is then spent, so the answer is still true,
    // but the pointer must not be used again.
    if (!CVQUnit::IsLiveUnit(fleet)) return true;
    RequestAirCover(fleet);
    m_fleetDestinations.push_back(province);
    AITrace("NAVAL: %s is hunting down an enemy fleet to tackle in %s and sends (%s -%d ships) there.",
            m_country->GetName(), province, fleet->GetName(), MissionShipCount(*fleet));
    return true;
}

// True means the fleet is occupied and the caller should give it nothing else. The method both
// chooses a new target and checks the target of a running mission, ending the mission when it no
// longer qualifies.
bool CAIAdmiral::ShoreBombard(CVQUnit* fleet) {
    if (fleet->IsInCombat() && fleet->IsInBombardment()) return true;
    CMission& mission = fleet->GetMission();
    const bool onMission = mission.m_type == kMissionShoreBombardment;
    const bool core = IsCoreFleet(*fleet);
    const CProvince* here = fleet->GetProvince();
    const int self = GetCountryId();
    float best = kBombardReach;
    int target = 0;
    // Takes coastal land only.
    auto consider = [&](const CProvince& p) {
        const CVQCombatList* battles = p.GetCombatList();
        // A province qualifies only while a battle is listed there, and rebel-held land is passed
        // over.
        if (!battles || battles->IsEmpty() || !p.GetController() || p.GetControllerId() == kRebelCountry) return;
        if (Prefs().ignore.count(SeaAreaOf(p.portSeaZone)) != 0) return;
        if (core && !IsCoreArea(p.portSeaZone)) return;
        const CVQCountry& holder = *p.GetController();
        // Two cases are wanted: the holder has entry rights with regard to this country, which
        // helps a defender, or the holder is hostile and a side in a battle there has those
        // rights. Air attacks do not count for the second.
        bool wanted = holder.MayEnterTerritoryOf(self);
        if (!wanted && IsHostileCountry(*m_country, holder.GetIndex()))
            ForEachLiveEntry(*battles, [&](CVQCombat* battle) {
                if (battle->IsAirAttack()) return;
                for (bool attacker : {true, false}) {
                    const CVQCountry* side = ::GetCountry(battle->GetSide(attacker).GetCountry());
                    if (side && side->MayEnterTerritoryOf(self)) wanted = true;
                }
            });
        if (!wanted) return;
        if (const float distance = p.GetNavalDistanceTo(*here); distance < best) {
            best = distance;
            target = p.GetIndex();
        }
    };
    // A fleet on the mission has only its present target examined, so it does not swing to a
    // nearer battle; it must first lose this one.
    if (here && onMission) {
        if (const CProvince* p = GetProvince(mission.m_target); p && p->IsLand() && p->IsCoastal()) consider(*p);
    } else if (here) {
        // Only a province with a list of battles can pass: the map's index of them, in id order.
        for (const int id : ProvincesWithBattleLists())
            if (id > 0 && g_provinces[id].IsLand() && g_provinces[id].IsCoastal()) consider(g_provinces[id]);
    }
    if (target == 0) {
        // Clears the mission but keeps its percentage.
        if (onMission)
            mission.SendSetMission(*fleet, kMissionNone, fleet->GetLocation(), 0, mission.m_percentage, true, false,
                                   false, GetCurrentDate(), CGameDate());
        return false;
    }
    // An unchanged target is not ordered again and the fleet sails on. With a new target a moving
    // fleet is halted, so that its old course does not carry on under the new mission.
    const bool already = onMission && mission.m_target == target;
    if (!already) SetMission(*fleet, kMissionShoreBombardment, target, 0, true, GetCurrentDate());
    if (fleet->IsMoving() && !already) StopWhereItStands(*fleet);
    return true;
}

bool CAIAdmiral::StrikePort(CVQUnit* fleet) {
    if (fleet->IsInCombat() && fleet->IsInBombardment()) return true;
    CMission& mission = fleet->GetMission();
    if (mission.m_type == kMissionNavalPortStrike) {
        // A fleet at sea on a strike is left to it: the mission stays, and false only says that no
        // new order was given.
        if (IsAtSea(*fleet)) return false;
        const CProvince* target = GetProvince(mission.m_target);
        // A target without fleets in port cancels the mission, and the same call goes on to look
        // for another port.
        if (!target || !target->port || target->port->GetFleets().IsEmpty()) mission.SendCancelMission(*fleet);
    }
    float power = 0.0f;
    // Each ship's sea defence is scaled by its strength: 10 at strength 80 adds 8.
    for (const auto& ship : fleet->m_divisions) power += ship->m_seaDefence * ship->m_strength * 0.01f;
    const bool core = IsCoreFleet(*fleet);
    const CProvince* here = fleet->GetProvince();
    const float range = fleet->GetNavalRange(1) * 100.0f;
    const int self = GetCountryId();
    int mostShips = 0;
    int target = 0;
    // Starts at 1 because 0 stands for no target. A fleet without a province skips the search.
    for (int id = 1; id < g_provinceCount && here; ++id) {
        CProvince& p = g_provinces[id];
        if (!p.HasBuilding(kBuildingTypeNavalBase) || !p.port || p.port->GetFleets().IsEmpty()) continue;
        const CVQCountry* holder = p.GetController();
        if (!holder || holder->GetIndex() == self) continue;
        const CVQDipRelation& relation = holder->GetRelation(self);
        // A war with a cancellation set no longer makes the holder an enemy; rebels on either side
        // are enemies regardless.
        const bool enemy = holder->GetIndex() == kRebelCountry || self == kRebelCountry ||
                           (relation.war != 0 && relation.warCancel == 0);
        if (!enemy || Prefs().ignore.count(SeaAreaOf(p.portSeaZone)) != 0) continue;
        if (core && !IsCoreArea(p.portSeaZone)) continue;
        if (!IsWithinRange(&p, range) || !(p.GetNavalDistanceTo(*here) < kPortStrikeReach)) continue;
        // The defence is 20 for each size step of anti-air, counted only if the province has an
        // owner, plus 5 for each air division there. Size 3 with 4 divisions gives 80, which the
        // fleet's power must exceed.
        float defence = p.GetOwner() ? p.GetBuilding(kBuildingTypeAntiAir).currentSize * 20.0f : 0.0f;
        ForEachLiveEntry(p.GetUnitList(), [&](CVQUnit* unit) {
            if (unit->IsAir()) defence += 5.0f * static_cast<float>(DivisionsOf(*unit));
        });
        int based = 0;
        ForEachLiveEntry(p.port->GetFleets(), [&](CVQUnit* unit) { based += DivisionsOf(*unit); });
        // The port with the most ships wins, and between equals the one with the lowest id, as the
        // ids run upwards.
        if (power > defence && based > mostShips) {
            mostShips = based;
            target = id;
        }
    }
    if (target != 0) {
        mission.SendSetMission(*fleet, kMissionNavalPortStrike, target, 0, 0.2f, true, false, true, GetCurrentDate(),
                               CGameDate());
        return true;
    }
    if (mission.m_type == kMissionNavalPortStrike)
        mission.SendSetMission(*fleet, kMissionNone, fleet->GetLocation(), 0, mission.m_percentage, true, false, false,
                               GetCurrentDate(), CGameDate());
    return false;
}

void CAIAdmiral::RequestAirCover(CVQUnit* fleet) {
    CAIAirMarshal* marshal = GetKing() ? GetKing()->GetAirMarshal() : nullptr;
    if (!marshal || !fleet) return;
    const bool moving = fleet->IsMoving();
    const int destination = fleet->GetDestination();
    // A fleet that is not moving counts as arrived, so its cover begins at once.
    const CGameDate arrival = moving ? fleet->GetArrivalDate() : GetCurrentDate();
    CGameDate start;
    // An arrival 100 hours ahead gives a window from hour 52 to hour 340; one 30 hours ahead would
    // start in the past and is cut to now.
    start.SetFromHours(std::max<int64_t>(static_cast<int64_t>(arrival.GetTotalHours()) - kCoverLeadHours,
                                         GetCurrentDate().GetTotalHours()));
    CGameDate end;
    end.SetFromHours(static_cast<int64_t>(arrival.GetTotalHours()) + kCoverHoldHours);
    const CProvince* p = GetProvince(destination);
    const float weight = p && p->IsSea() && p->IsCoastal() ? 10.0f : 1.0f;
    const float ships = static_cast<float>(MissionShipCount(*fleet));
    auto request = [&](float addend) {
        // The request is allocated here and handed to the marshal as a raw pointer; this method
        // neither keeps nor deletes it.
        auto* made = new SMissionModifierRequest;
        made->province = destination;
        made->start = start;
        made->end = end;
        made->factor = 1.0f;
        made->addend = addend;
        return made;
    };
    // Coastal sea raises only the air superiority request tenfold. For 8 ships there it asks
    // 40,000,000, while the naval strike request stays at 7,200,000.
    marshal->AppendModifierRequest(CAIAirMarshal::EModifierList::AirSuperiority, request(ships * 500000.0f * weight));
    marshal->AppendModifierRequest(CAIAirMarshal::EModifierList::NavalStrike, request(ships * 900000.0f));
}

// ---- Answers to enemy fleets.

void CAIAdmiral::OnFleetEntered(CVQUnit* enemy) {
    if (IsUnderHumanControl() || !m_active || !enemy || !m_country) return;
    const CProvince* province = enemy->GetProvince();
    // Reacts only to a fleet at war with the country and next to a province it owns.
    if (!province || !m_country->IsAtWarWith(enemy->m_owner) || !IsAdjacentToOwner(*province, *m_country)) return;
    const int target = province->GetIndex();
    // The scramble can lead to the enemy's end, so the unit is looked up again by id afterwards.
    // If it is gone, the need falls to 1.
    const CVQID enemyId = enemy->GetID();
    // Armies aboard call for the stronger answer: the attack fleets and the base fleets are
    // scrambled before neighbouring fleets are sent.
    if (enemy->CountCarriedArmies() > 0) ScrambleToDefend(target, true);
    enemy = CVQUnit::Find(enemyId);
    const int needed = (enemy ? MissionShipCount(*enemy) : 0) + 1;
    int sent = 0;
    for (int i = 0; i < province->GetNeighbourCount() && sent < needed; ++i) {
        const CProvince* next = GetProvince(province->GetNeighbourId(i));
        if (!next) continue;
        for (CVQUnit* unit : LiveEntries(next->GetUnitList())) {
            if (sent >= needed) break;
            if (!CVQUnit::IsLiveUnit(unit) || !unit->IsFleet() || unit->m_owner != GetCountryId()) continue;
            if (!IsIdleFleet(*unit) || unit->m_retreating) continue;
            // Fleets in the hands of the transport minister are left alone, so that an escort is
            // not pulled from its task.
            if (unit->m_agent && IsLiveAgent(unit->m_agent) && unit->m_agent->IsTransportMinister()) continue;
            // Whole fleets are sent, so the total may pass the need: with 5 needed and 4 sent, a
            // fleet of 6 still goes.
            sent += MissionShipCount(*unit);
            MoveUnitSafe(unit, target);
            AITrace("NAVAL: %s sends %s to attack enemy fleets at %s.", m_country->GetName(), unit->GetName(), target);
        }
    }
}

void CAIAdmiral::ScrambleToDefend(int province, bool useBaseFleets) {
    CProvince* target = GetProvince(province);
    if (IsUnderHumanControl() || !target || !m_country) return;
    const float enemyPower = GetNavalPower(target->GetUnitList());
    const int hostileHere = CountHostileDivisionsAtSea(target->GetUnitList(), *m_country);
    // Counts the hostile divisions of all kinds, plus one to outnumber them. Each fleet sent
    // lowers the need by its ships, and the search ends at zero or below.
    int needed = CountHostileDivisions(target->GetUnitList(), *m_country) + 1;
    for (CVQUnit* fleet : std::vector<CVQUnit*>(m_attackFleets)) {
        if (needed <= 0) break;
        if (!CVQUnit::IsLiveUnit(fleet) || fleet->IsInCombat()) continue;
        if (fleet->IsMoving()) {
            const CProvince* bound = GetProvince(fleet->GetDestination());
            // A fleet already heading for more hostile divisions at sea than are found here keeps
            // its course.
            if (bound && CountHostileDivisionsAtSea(bound->GetUnitList(), *m_country) > hostileHere) continue;
        }
        if (fleet->GetAverageOrganisation() < 20.0f) continue;
        // The cast drops the fraction, so 20.9 still passes here, while for the base fleets below
        // 9.9 passes and 10.0 does not.
        if (static_cast<int>(ProvinceDistance(fleet->GetLocation(), province)) > 20) continue;
        if (!IsWithinRange(target, fleet->GetNavalRange(1) * 100.0f)) continue;
        if (IsCoreFleet(*fleet) && !IsCoreArea(province)) continue;
        if (enemyPower * 0.7f > GetNavalPower(fleet)) continue;
        AITrace("NAVAL: %s scrambles %s to defend %d.", m_country->GetName(), fleet->GetName(), province);
        needed -= MissionShipCount(*fleet);
        Move(fleet, province);
    }
    if (!useBaseFleets) return;
    for (CVQUnit* baseFleet : std::vector<CVQUnit*>(m_baseFleets)) {
        if (needed <= 0) break;
        if (!CVQUnit::IsLiveUnit(baseFleet) || baseFleet->m_divisions.empty()) continue;
        // Base fleets face stricter terms than attack fleets: organisation of 30 instead of 20,
        // and 90 percent of the enemy's power instead of 70.
        if (baseFleet->GetAverageOrganisation() < 30.0f || enemyPower * 0.9f > GetNavalPower(baseFleet)) continue;
        if (static_cast<int>(ProvinceDistance(baseFleet->GetLocation(), province)) >= 10) continue;
        if (baseFleet->GetLocation() == province) continue;
        AITrace("NAVAL: %s scrambles base fleet %s to defend %d.", m_country->GetName(), baseFleet->GetName(), province);
        AITrace("NAVAL: %s -  Constructing a new fleet in %s to scramble out to attack with.", m_country->GetName(),
                baseFleet->GetLocation());
        CVQUnit* scramble = CreateFleet(baseFleet->GetLocation());
        if (!scramble || scramble == baseFleet) continue;
        // The ships are collected first because a transfer takes them out of the list being
        // walked.
        std::vector<CDivision*> warships;
        // Relies on the order of the ship types: those from battleship to escort carrier go, and
        // the rest stay in the base fleet.
        for (const auto& ship : baseFleet->m_divisions)
            if (ship->m_type >= kShipBattleship && ship->m_type <= kShipEscortCarrier) warships.push_back(ship.get());
        for (CDivision* ship : warships) {
            AITrace("NAVAL: %s transfers %s from basefleet(%s) to scramble-fleet(%s).", m_country->GetName(),
                    ship->GetName(), baseFleet->GetName(), scramble->GetName());
            TransferShip(ship, scramble);
        }
        needed -= MissionShipCount(*scramble);
        // The new fleet may not survive its move, so it is found again by id and taken into the
        // admiral's care only if it still exists.
        const CVQID id = scramble->GetID();
        Move(scramble, province);
        if (CVQUnit* still = CVQUnit::Find(id)) ReceiveFleet(still);
    }
}

// Returns null if no attack fleet fits. It does not ask whether a fleet is idle, so the one chosen
// may be under other orders.
CVQUnit* CAIAdmiral::FindEscortFleet(int province) const {
    const CProvince* target = GetProvince(province);
    if (!target) return nullptr;
    const bool coreWaters = IsCoreArea(province);
    CVQUnit* chosen = nullptr;
    float best = FLT_MAX;
    for (CVQUnit* fleet : m_attackFleets) {
        if (!CVQUnit::IsLiveUnit(fleet) || fleet->m_deleted) continue;
        if (IsCoreFleet(*fleet) && !coreWaters) continue;
        const CProvince* here = fleet->GetProvince();
        // The lowest score wins, and five ships outweigh one unit of distance: 10 ships at
        // distance 6 score 4, while 30 ships at distance 9 score 3 and are preferred. A fleet due
        // to return is put back by 10 but can still be chosen.
        float score = (here ? target->GetNavalDistanceTo(*here) : 0.0f) - static_cast<float>(MissionShipCount(*fleet)) / 5.0f;
        if (NeedsReturn(*fleet)) score += 10.0f;
        if (score < best) {
            best = score;
            chosen = fleet;
        }
    }
    return chosen;
}

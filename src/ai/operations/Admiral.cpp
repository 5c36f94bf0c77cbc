// The admiral's structure: its two tick chains, the fleet roles, the base provinces, the fleet
// size targets and the operations its organisation, missions and plans share.
#include "ai/operations/Admiral.h"

#include "ai/AIKing.h"
#include "ai/AIPlan.h"
#include "ai/Preferences.h"
#include "ai/TickSampler.h"
#include "ai/operations/ListWalks.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace {

// Sorts a country's fleets into role lists and drives them through two chains of ticks, one for
// organisation and one for missions, each of which books its own next tick. Both first deal with
// human control and lost ports, then choose the bases anew. The base list steers later steps:
// which fleet becomes a base fleet, where stranded fleets go and whether organisation runs at all.
// The role lists hold plain pointers, so a fleet has to pass through ReleaseFleet() before it is
// disbanded. The fleet targets depend on the threatened areas and must be computed after them.
constexpr int kOrganisationTick = 0;
constexpr int kMissionTick = 1;
constexpr int kMaxFleetSize = 30;
constexpr int kMinFleetSize = 5;

// Countries that keep a battle fleet at sea whatever their wars.
constexpr std::array<int, 10> kNavalPowers = {1, 2, 3, 4, 6, 11, 44, 45, 46, 49};

// The home bases of the great fleets, when the preferences name none.
struct SBuiltInBases {
    int country;
    std::array<int, 4> provinces;  // 0 ends the list
};
constexpr std::array<SBuiltInBases, 3> kBuiltInBases = {{
    {1, {5, 21, 906, 1353}},
    {2, {32, 365, 0, 0}},
    {49, {633, 765, 663, 0}},
}};

const CVQAdmiralPrefs& DefaultAdmiralPrefs() {
    static const CVQAdmiralPrefs prefs;
    return prefs;
}

bool HasNavalBase(const CProvince& province) { return province.HasBuilding(kBuildingTypeNavalBase); }

// The ships of the fleets lying in the province's port.
int ShipsBasedAt(const CProvince& province) {
    if (!province.port) return 0;
    int ships = 0;
    ForEachLiveEntry(province.port->GetFleets(), [&](CVQUnit* fleet) { ships += DivisionsOf(*fleet); });
    return ships;
}

// The main province of the area of the country's capital (its fallback while it holds no capital).
int CapitalAreaMainProvince(const CVQCountry& country) {
    const CProvince* capital = GetProvince(country.GetCapitalProvince());
    const CVQOwnerArea* area = capital ? capital->GetArea() : nullptr;
    return area ? area->GetMainProvince() : 0;
}

// Goes by ownership, not control: a port held by an enemy still counts here, though ChooseBases()
// will not take it as a base.
bool OwnsPort(const CVQCountry& country) {
    return std::any_of(country.ownedprovinces.begin(), country.ownedprovinces.end(), [](int id) {
        const CProvince* p = GetProvince(id);
        return p && p->HasPort();
    });
}

// Whether the country owns a port with a naval base in its capital's area or on its continent;
// the first one found answers.
bool OwnsHomeNavalBase(const CVQCountry& country) {
    const CProvince* capital = GetProvince(country.GetCapitalProvince());
    if (!capital) return false;
    for (int id : country.ownedprovinces) {
        const CProvince* p = GetProvince(id);
        if (p && p->HasPort() && HasNavalBase(*p) &&
            ((p->GetArea() && p->GetArea() == capital->GetArea()) || p->continent == capital->continent))
            return true;
    }
    return false;
}

bool Controls(const CVQCountry& country, const CProvince& province) { return province.GetController() == &country; }

void EraseFleet(std::vector<CVQUnit*>& list, const CVQUnit* fleet) { std::erase(list, fleet); }

}  // namespace

void CountCapitalsAndScreens(const CVQUnit& fleet, int& capitals, int& screens) {
    capitals = screens = 0;
    for (const auto& ship : fleet.m_divisions) {
        if (IsScreenShip(ship->m_type)) ++screens;
        else if (IsCapitalShip(ship->m_type)) ++capitals;
    }
}

bool IsAtSea(const CVQUnit& fleet) {
    const CProvince* p = fleet.GetProvince();
    return p && p->IsWater();
}

bool IsIdleFleet(const CVQUnit& fleet) { return !fleet.HasPath() && !fleet.IsInCombat(); }

int SeaAreaOf(int province) {
    const CProvince* p = GetProvince(province);
    if (!p) return 0;
    // A port is answered with the area of the sea zone it opens to, so a docked fleet and ships
    // off that port share an area; without a known sea zone the province's own area is used.
    if (p->HasPort())
        if (const CProvince* sea = GetProvince(p->portSeaZone)) return sea->GetAreaRecordIndex();
    return p->GetAreaRecordIndex();
}

CAIAdmiral::CAIAdmiral(CAIKing* king) : CAIMinister(king ? king->GetCountry() : nullptr, king) {}

CAIAdmiral::~CAIAdmiral() {
    m_fleets.RemoveAll();
    m_attackFleets.clear();
    m_baseFleets.clear();
    m_aswFleets.clear();
    m_transportFleets.clear();
    m_submarineFleets.clear();
    m_retiredFleets.clear();
    m_threatenedAreas.clear();
    m_unreachable.clear();
}

const CVQAdmiralPrefs& CAIAdmiral::Prefs() const {
    return m_country && m_country->ai ? m_country->ai->admiral : DefaultAdmiralPrefs();
}

bool CAIAdmiral::IsUnderHumanControl() const {
    if (!m_country) return false;
    const auto [controller, human] = m_country->GetMilitaryController();
    return controller < kCountryCount && human;
}

bool CAIAdmiral::HasHomeNavalBase() const { return m_country && OwnsHomeNavalBase(*m_country); }

bool CAIAdmiral::IsAtWar() const { return m_country && m_country->GetWarSummary() != 0; }

// ---- Life cycle and ticks.

void CAIAdmiral::Start() {
    m_active = true;
    desiredFleetSize = 1;
    spareShips = attackFleetCount = wantedASWFleets = 0;
    m_retiredFleets.clear();
    ChooseBases();
    // The scan comes before the targets because wantedASWFleets is worked out from the number of
    // threatened areas.
    ScanThreatenedAreas();
    UpdateFleetTargets();
    Subscribe(AIN_FLEET_ENTERED);
    Subscribe(AIN_CONVOY_LOSSES);
    ScheduleTickInHours(1, kOrganisationTick);
    ScheduleTickInHours(1, kMissionTick);
}

void CAIAdmiral::Stop() {
    Unsubscribe(AIN_FLEET_ENTERED);
    Unsubscribe(AIN_CONVOY_LOSSES);
    m_unreachable.clear();
    CAIAgent::Stop();
}

namespace {
// The admiral's tick is counted by the console's "astart"/"astop" sampler on every way out.
struct SSampledTick {
    CAITickSample sample;
    ~SSampledTick() { sample.Record(GetAdmiralSampler()); }
};
}  // namespace

// The argument names the chain, and each way past the first guard books exactly one next tick for
// it: 24 to 71 hours under human control, 48 to 247 without a port, otherwise inside the chain's
// own method. Returning without a booking, as the first guard does, ends the chain.
void CAIAdmiral::NotifyTick(int argument) {
    const SSampledTick sampled{CAITickSample(229, "No unit", m_country ? m_country->GetName() : "")};
    if (!m_active || !m_country) return;
    AITrace(" tick for 'admiral' in %s.\n", m_country->GetName());
    if (IsUnderHumanControl()) {
        for (CAIAgent* peon : LiveEntries(GetPeons()))
            if (IsLiveAgent(peon) && peon->IsPlan()) peon->Cancel();
        ScheduleTickInHours(AIRand() % 48 + 24, argument);
        return;
    }
    if (!OwnsPort(*m_country)) {
        // Each chain keeps its own argument, so organisation comes back once ports are regained.
        ScheduleTickInHours(AIRand() % 200 + 48, argument);
    } else {
        ChooseBases();
        // With no bases FindNearestBase() answers 1, which would be taken for a province here, so
        // the walk needs a base.
        if (!m_baseProvinces.empty())
            for (CVQUnit* fleet : LiveEntries(m_fleets)) {
                const CProvince* p = fleet->GetProvince();
                // Looks for fleets lying still on a land province they may no longer enter, such
                // as a port whose controller has changed; moving fleets and those at sea are left
                // alone.
                if (fleet->IsMoving() || !p || !p->IsLand() || !p->GetController()) continue;
                if (fleet->MayEnterProvince(p->GetIndex())) continue;
                if (const int base = FindNearestBase(*fleet, false); base != 0) Move(fleet, base);
            }
        if (argument != kOrganisationTick)
            RunMissionTick();
        else
            RunOrganisationTick();
    }
    DisbandEmptyFleets();
    AITrace("_Admiral::NotifyTick for _%s used _%d ticks.", m_country->GetName(), 0);
}

void CAIAdmiral::RunMissionTick() {
    AssignWolfpacks();
    StartASWPlans();
    RunAttackFleets();
    // A naval power or a country at war looks again in 1 to 2 hours, the others after 48 to 247.
    if (IsNavalPower() || IsAtWar())
        ScheduleTickInHours(AIRand() % 2 + 1, kMissionTick);
    else
        ScheduleTickInHours(AIRand() % 200 + 48, kMissionTick);
}

void CAIAdmiral::RunOrganisationTick() {
    // Without bases the whole pass is skipped, but the next tick is still booked below, so
    // organisation resumes once a base is found.
    if (!m_baseProvinces.empty()) {
        ScanThreatenedAreas();
        UpdateFleetTargets();
        OrganiseSpecialFleets();
        AssignWolfpacks();
        StartASWPlans();
        ReturnIdleASWFleets();
        OrganiseAttackFleets();
        RunAttackFleets();
        ReturnFleetsToPort();
    }
    ScheduleTickInDays(IsNavalPower() ? AIRand() % 2 + 1 : AIRand() % 6 + 3, kOrganisationTick);
}

void CAIAdmiral::DisbandEmptyFleets() {
    // The empty fleets are gathered first because ReleaseFleet() removes them from m_fleets, the
    // list being walked.
    std::vector<CVQUnit*> empty;
    ForEachLiveEntry(m_fleets, [&](CVQUnit* fleet) {
        if (fleet->m_divisions.empty()) empty.push_back(fleet);
    });
    for (CVQUnit* fleet : empty) {
        // Release comes before disbanding so that no role list is left with a pointer to the
        // fleet.
        ReleaseFleet(fleet);
        m_country->PostDisbandUnit(fleet);
    }
}

// ---- Roles.

bool CAIAdmiral::ReceiveArmy(CVQUnit* unit) { return GetKing() && GetKing()->ReceiveArmy(unit); }

bool CAIAdmiral::ReceiveFleet(CVQUnit* fleet) {
    if (!m_active || !fleet || fleet->m_divisions.empty()) return false;
    TakeUnit(fleet);
    if (fleet->m_agent != this) return false;
    // A fleet holds one role at a time, also when it is offered again.
    const CVQUnit* self = fleet;
    for (auto* list : {&m_attackFleets, &m_baseFleets, &m_aswFleets, &m_transportFleets, &m_submarineFleets})
        EraseFleet(*list, self);
    // The order of the tests decides: submarines first, then one base fleet per base, then
    // anything not on ASW duty as an attack fleet, so only ASW fleets reach the transport test. As
    // the fleet was just taken off m_baseFleets, FindBaseFleetAt() can only find another one, and
    // a base fleet offered again keeps its role.
    if (fleet->IsSubmarineFleet())
        SetRole(fleet, m_submarineFleets, "NAVAL: %s sets (%s - %d ships) as SUBFLEET");
    else if (IsAtBase(*fleet) && !FindBaseFleetAt(fleet->GetLocation()))
        SetRole(fleet, m_baseFleets, "NAVAL: %s sets (%s - %d ships) as BASEFLEET");
    else if (fleet->GetMission().m_type != kMissionASW)
        SetRole(fleet, m_attackFleets, "NAVAL: %s sets (%s - %d ships) as ATTACKFLEET");
    else if (HasTransportShip(*fleet))
        SetRole(fleet, m_transportFleets, "NAVAL: %s sets (%s - %d ships) as TRANSPORTFLEET");
    else
        SetRole(fleet, m_aswFleets, "NAVAL: %s sets (%s - %d ships) as ASW_FLEET");
    return true;
}

void CAIAdmiral::SetRole(CVQUnit* fleet, std::vector<CVQUnit*>& list, const char* roleTrace) {
    AITrace(roleTrace, m_country->GetName(), fleet->GetName(), DivisionsOf(*fleet));
    list.push_back(fleet);
}

void CAIAdmiral::ReleaseFleet(CVQUnit* fleet) {
    m_fleets.Remove(fleet);
    for (auto* list : {&m_attackFleets, &m_baseFleets, &m_retiredFleets, &m_submarineFleets, &m_aswFleets,
                       &m_transportFleets})
        EraseFleet(*list, fleet);
}

void CAIAdmiral::PruneRoleLists() {
    // The liveness test stands first because m_deleted can be read only from a unit that still
    // exists. m_fleets is not pruned here.
    auto gone = [](const CVQUnit* fleet) { return !CVQUnit::IsLiveUnit(fleet) || fleet->m_deleted; };
    for (auto* list : {&m_attackFleets, &m_baseFleets, &m_retiredFleets, &m_submarineFleets, &m_aswFleets,
                       &m_transportFleets})
        std::erase_if(*list, gone);
}

// ---- Shared operations.

bool CAIAdmiral::IsNavalPower() const {
    return std::find(kNavalPowers.begin(), kNavalPowers.end(), GetCountryId()) != kNavalPowers.end();
}

CVQUnit* CAIAdmiral::FindBaseFleetAt(int province) const {
    for (CVQUnit* fleet : m_baseFleets)
        if (fleet->GetLocation() == province) return fleet;
    return nullptr;
}

bool CAIAdmiral::IsAtBase(const CVQUnit& fleet) const {
    return std::find(m_baseProvinces.begin(), m_baseProvinces.end(), fleet.GetLocation()) != m_baseProvinces.end();
}

bool CAIAdmiral::HasTransportShip(const CVQUnit& fleet) { return fleet.CountDivisionsOfType(kShipTransport) > 0; }

bool CAIAdmiral::IsWeakShip(const CDivision& ship) const {
    const CVQAdmiralPrefs& prefs = Prefs();
    // Guards the division: a ship with a maximum of 0 is not counted as disorganised. With
    // return_org at 40, 30 of 80 is 0.375, below 0.4, and weak.
    const bool disorganised =
        ship.m_maxOrganisation > 0.0f && ship.m_organisation / ship.m_maxOrganisation < prefs.return_org / 100.0f;
    return disorganised || ship.m_outOfFuel || ship.m_strength < ship.m_maxStrength * prefs.return_dmg / 100.0f;
}

bool CAIAdmiral::NeedsReturn(const CVQUnit& fleet) const {
    return std::any_of(fleet.m_divisions.begin(), fleet.m_divisions.end(),
                       [&](const auto& ship) { return IsWeakShip(*ship); });
}

float CAIAdmiral::GetNavalPower(const std::vector<CVQUnit*>& units) {
    float power = 0.0f;
    for (const CVQUnit* unit : units) {
        if (!unit || !unit->IsFleet() || !IsAtSea(*unit)) continue;
        for (const auto& ship : unit->m_divisions) {
            // Attack plus defence is scaled by organisation and strength, so a ship at 0 in either
            // is worth nothing; 8 * 50 * 10 gives 4000, or 24000 for a carrier.
            float value = (ship->m_seaDefence + ship->m_seaAttack) * ship->m_organisation * ship->m_strength;
            if (ship->IsCarrier()) value *= 6.0f;
            power += value;
        }
    }
    return power;
}

float CAIAdmiral::GetNavalPower(const CVQUnitList& units) { return GetNavalPower(LiveEntries(units)); }

float CAIAdmiral::GetEffectiveStrength(const CVQUnit& fleet) {
    int c = 0, s = 0;
    CountCapitalsAndScreens(fleet, c, s);
    // A fleet lacking either kind is worth 0, which also keeps the ratios below from dividing by
    // zero.
    if (c == 0 || s == 0) return 0.0f;
    // Full value holds from as many screens as capitals up to two more. 4 capitals with 2 screens
    // give 2/4, so 6 ships count as 3; 2 capitals with 8 screens give 4/8, so 10 ships count as 5.
    float balance = 1.0f;
    if (c >= s)
        balance = static_cast<float>(s) / static_cast<float>(c);
    else if (s >= c + 2)
        balance = static_cast<float>(c + 2) / static_cast<float>(s);
    return static_cast<float>(DivisionsOf(fleet)) * balance;
}

bool CAIAdmiral::IsCoreArea(int province) const {
    const std::vector<int>& core = Prefs().core;
    if (std::find(core.begin(), core.end(), province) != core.end()) return true;
    const CProvince* p = GetProvince(province);
    if (!p) return false;
    for (int i = 0; i < p->GetNeighbourCount(); ++i)
        if (std::find(core.begin(), core.end(), p->GetNeighbourId(i)) != core.end()) return true;
    return false;
}

int CAIAdmiral::FindNearestBase(const CVQUnit& fleet, bool coreOnly) const {
    // Two answers skip the search: 1 without bases, so callers should check for that first, and a
    // sole base is returned whatever coreOnly asks. With several bases, 0 means that none is core.
    if (m_baseProvinces.empty()) return 1;
    if (m_baseProvinces.size() == 1) return m_baseProvinces.front();
    int best = 999999;
    int chosen = 0;
    for (int base : m_baseProvinces) {
        const CProvince* p = GetProvince(base);
        if (coreOnly && (!p || !IsCoreArea(p->portSeaZone))) continue;
        const int distance = static_cast<int>(ProvinceDistance(fleet.GetLocation(), base));
        if (distance < best) {
            best = distance;
            chosen = base;
        }
    }
    return chosen;
}

int CAIAdmiral::FindNearestOwnProvince(int province, bool coreOnly) const {
    if (!m_country) return 0;
    float best = 1.0e9f;
    int chosen = 0;
    for (int id : m_country->controlledprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p || (coreOnly && !IsCoreArea(p->portSeaZone))) continue;
        const float distance = ProvinceDistance(id, province);
        if (distance < best) {
            best = distance;
            chosen = id;
        }
    }
    return chosen != 0 ? chosen : CapitalAreaMainProvince(*m_country);
}

std::vector<CAIAdmiral::SOwnPort> CAIAdmiral::OwnPorts() const {
    std::vector<SOwnPort> ports;
    if (!m_country) return ports;
    // Goes by control, so occupied ports of others are included; the ship counts are a snapshot
    // that a caller may reuse while no fleet moves.
    for (int id : m_country->controlledprovinces)
        if (const CProvince* p = GetProvince(id); p && HasNavalBase(*p) && p->HasPort())
            ports.push_back({id, ShipsBasedAt(*p)});
    return ports;
}

int CAIAdmiral::FindBestOwnPortFor(int province) const { return FindBestOwnPortFor(province, OwnPorts()); }

int CAIAdmiral::FindBestOwnPortFor(int province, const std::vector<SOwnPort>& ports) const {
    if (!m_country) return 0;
    // A controlled province is returned at once, even one without a port, so callers that need a
    // base must test the answer.
    if (const CProvince* p = GetProvince(province); p && Controls(*m_country, *p)) return province;
    int best = 99999999;
    int chosen = 0;
    for (const SOwnPort& port : ports) {
        // Ships already based there make a port seem nearer: 20 ships halve the distance, so a
        // port 300 away with 20 ships counts as 150 and beats an empty one at 200.
        const float value = ProvinceDistance(province, port.id) / (1.0f + 0.05f * static_cast<float>(port.ships));
        if (value < static_cast<float>(best)) {
            best = static_cast<int>(value);
            chosen = port.id;
        }
    }
    return chosen != 0 ? chosen : CapitalAreaMainProvince(*m_country);
}

CDivision* CAIAdmiral::PickShip(const CVQUnit& fleet, bool allowSubmarine, bool screensOnly, bool noCarrier) {
    auto first = [&](auto test) -> CDivision* {
        for (const auto& ship : fleet.m_divisions)
            if (test(ship->m_type)) return ship.get();
        return nullptr;
    };
    // The wishes are tried in turn, not together: a submarine goes first when allowed, then a
    // destroyer or escort carrier when carriers are unwanted. screensOnly binds only the last
    // pass, and null means nothing fitted.
    if (allowSubmarine)
        if (CDivision* ship = first(IsSubmarineShip)) return ship;
    if (noCarrier)
        if (CDivision* ship = first([](int t) { return t == kShipDestroyer || t == kShipEscortCarrier; })) return ship;
    const bool carriesArmies = fleet.CountCarriedArmies() > 0;
    return first([&](int t) {
        if (screensOnly && !IsScreenShip(t)) return false;
        if (noCarrier && t == kShipCarrier) return false;
        if (t == kShipTransport && !carriesArmies) return false;
        return allowSubmarine || !IsSubmarineShip(t);
    });
}

void CAIAdmiral::ChooseBases() {
    // Leaves before the clear, so the bases from an earlier call stay while no home naval base is
    // owned.
    if (!HasHomeNavalBase()) return;
    m_baseProvinces.clear();
    const int id = GetCountryId();
    const int wanted = id == 1 || id == 49 ? 3 : id == 2 ? 2 : 1;
    // A listed or built-in base counts only while it is a port of the country's: one lost in
    // war, or an id of another map, is passed over.
    auto usable = [&](int province) {
        const CProvince* p = GetProvince(province);
        return p && p->HasPort() && HasNavalBase(*p) && Controls(*m_country, *p);
    };
    // A preference list replaces the built-in one entirely, even if none of its provinces is
    // usable.
    const std::vector<int>& preferred = Prefs().base;
    if (!preferred.empty()) {
        for (int province : preferred)
            if (usable(province)) m_baseProvinces.push_back(province);
    } else {
        for (const SBuiltInBases& entry : kBuiltInBases) {
            if (entry.country != id) continue;
            // Nothing here changes the ports or the ships based in them: they are looked at once.
            const std::vector<SOwnPort> ports = OwnPorts();
            for (int province : entry.provinces) {
                if (province == 0 || !GetProvince(province)) continue;
                // The entry itself is taken if controlled, otherwise the best port near it. The
                // answer is tested again because it may have no port or naval base.
                if (const int port = FindBestOwnPortFor(province, ports); usable(port)) m_baseProvinces.push_back(port);
            }
        }
    }
    // Countries that want two or more bases get no substitute; the rest pick the best port in the
    // capital's area if nothing was found so far.
    if (wanted >= 2 || !m_baseProvinces.empty()) return;
    const CProvince* capital = GetProvince(m_country->GetCapitalProvince());
    CVQOwnerArea* area = capital ? capital->GetArea() : nullptr;
    if (!area) return;
    int best = 0;
    int chosen = 0;
    ForEachLiveEntry(area->GetProvinces(), [&](CProvince* p) {
        if (!HasNavalBase(*p) || !p->HasPort()) return;
        // The naval base dominates: size 4 gives 400, industry 7.5 adds 7, 12 ships add 12, and
        // anti-air at 2 adds 20, in all 439. A score of 0 or less is never chosen.
        const int s1 = static_cast<int>(p->GetBuilding(kBuildingTypeNavalBase).size * 100.0f +
                                        std::trunc(p->GetBuilding(kBuildingTypeIndustry).size));
        const int s2 = s1 + ShipsBasedAt(*p);
        const float antiAir = p->GetOwner() ? p->GetBuilding(kBuildingTypeAntiAir).currentSize * 10.0f : 0.0f;
        const int score = static_cast<int>(static_cast<float>(s2) + antiAir);
        if (score > best) {
            best = score;
            chosen = p->GetIndex();
        }
    });
    if (chosen != 0) m_baseProvinces.push_back(chosen);
}

void CAIAdmiral::UpdateFleetTargets() {
    const int id = GetCountryId();
    attackFleetCount = Prefs().num_attack_fleets;
    if (attackFleetCount == 0) attackFleetCount = id == 1 || id == 49 ? 3 : id == 11 ? 2 : 1;
    // Integer division: one ASW fleet is wanted even with no threatened area, and 5 areas give 5 /
    // 2 + 1 = 3.
    wantedASWFleets = static_cast<int>(m_threatenedAreas.size()) / 2 + 1;
    // This floor is raised from two sides, by the own heavy ships and by the largest enemy fleet.
    // 40 heavy ships over 3 attack fleets give 13 each, above 5, so the size becomes 26; 17 ships
    // give 5 and the floor stays.
    desiredFleetSize = kMinFleetSize;
    int heavyShips = 0;
    ForEachLiveEntry(m_fleets, [&](CVQUnit* fleet) {
        for (const auto& ship : fleet->m_divisions)
            if (!IsScreenShip(ship->m_type) && !IsSubmarineShip(ship->m_type)) ++heavyShips;
    });
    // A count of 0 or less from the preferences would divide by zero: the size stays at its floor.
    if (attackFleetCount > 0 && kMinFleetSize < heavyShips / attackFleetCount)
        desiredFleetSize = 2 * (heavyShips / attackFleetCount);
    for (int k = 0; k < kCountryCount; ++k) {
        const CVQCountry* enemy = g_countries[k];
        if (!enemy || k == id || enemy->GetRelation(id).war == 0) continue;
        ForEachLiveEntry(enemy->GetUnitList(), [&](CVQUnit* unit) {
            if (unit->IsFleet()) desiredFleetSize = std::max(desiredFleetSize, DivisionsOf(*unit));
        });
    }
    // The limit comes last so that it holds for both sources: an enemy fleet of 45 still gives 30.
    desiredFleetSize = std::min(desiredFleetSize, kMaxFleetSize);
}

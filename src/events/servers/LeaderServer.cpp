// The leader server {2, 4}: on the host it makes new leaders with a random name from their
// country's list, finds the unit an arriving leader takes over (making one when needed) and
// publishes the leader events every peer runs. The random leader names are read at start-up.
#include "ai/AISubscriber.h"
#include "core/ExcelParse.h"
#include "rules/TechnologyTeam.h"
#include "military/Leader.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "core/NewIdentity.h"
#include "core/TokenStream.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "world/MapSize.h"
#include "world/Province.h"

#include <cmath>
#include <cstring>

// One list of names per country index. LoadRandomLeaderNames fills the lists, and
// PickRandomLeaderName copes with an empty one.
std::vector<std::string> g_randomLeaderNames[444];

namespace {

constexpr int kNewLeaderRank = 25;
// A name of the table is held to what a saved game's text holds (511 characters): the leaders
// and ministers named from it must come back from a save as they were.
constexpr size_t kCellSize = CToken::kTextSize;
// A starting value for the search for the nearest province; the first real distance below it
// replaces it.
constexpr double kNoDistance = 12345678.0;


// The country whose random names the country uses: the name-source column of its tag record.
int NameSourceOf(int countryId) { return GetLeaderNameCountry(countryId); }

double Distance(const CProvince& a, const CProvince& b) {
    double dx = std::abs(a.centrePosition.x - b.centrePosition.x);
    // The map joins at its left and right edges. Two points 100 from either edge differ by the
    // map's width less 200, which this turns into 200. Only the horizontal distance wraps.
    if (dx > kMapWidth / 2) dx = kMapWidth - dx;  // the short way round
    const double dy = a.centrePosition.y - b.centrePosition.y;
    return std::sqrt(dx * dx + dy * dy);
}

int CapitalOrActing(const CVQCountry& country) {
    const CProvince* capital = GetProvince(country.capital);
    // A capital held by another country is no use for raising a unit, so the fallback capital
    // takes its place.
    return capital && capital->GetOwnerId() == country.GetIndex() ? country.capital : country.capitalFallback;
}

// The province where a new unit for a leader of the country is raised.
int BaseProvinceFor(const CVQLeader& leader, const CVQCountry& country) {
    const int own = country.GetIndex();
    const CProvince* at = GetProvince(leader.m_province);
    if (!at || leader.m_province == 0) return CapitalOrActing(country);
    // The leader's own position is used when it is at sea or on the country's own land. Failing
    // that, the search widens to the neighbours, then to the area, and at last to all owned
    // provinces.
    if (at->IsWater() || at->GetOwnerId() == own) return leader.m_province;
    for (int i = 0; i < at->GetNeighbourCount(); ++i)
        if (const CProvince* p = GetProvince(at->GetNeighbourId(i)); p && p->GetOwnerId() == own) return p->GetIndex();
    for (const CProvince* p : at->GetAreaProvinces())
        if (p->GetOwnerId() == own) return p->GetIndex();
    if (country.ownedprovinces.empty()) return CapitalOrActing(country);
    int nearest = 0;
    double best = kNoDistance;
    for (int id : country.ownedprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p) continue;
        const double d = Distance(*at, *p);
        // The strict comparison keeps the first of several equally near provinces. If none of the
        // owned ids can be looked up, the result stays 0.
        if (d < best) {
            best = d;
            nearest = id;
        }
    }
    return nearest;
}

// The fleet, air and army events share one record layout, so only the type differs. The unit's
// identity comes from the caller, who needs it again to activate the leader.
void PublishBuild(uint16_t type, const CVQCountry& country, const CVQID& unit, int province, const CVQLeader& leader) {
    auto build = std::make_unique<CVQRecordEvent>(type, country.GetID());
    build->SetID(Rec::kBuildUnit, unit)
        .SetI32(Rec::kBuildProvince, province)
        .SetID(Rec::kBuildLeader, leader.GetID())
        .SetText(Rec::kBuildName, Rec::kBuildNameField, "");
    CVQEvent::ProcessBroadcastNow(std::move(build));
}

}  // namespace

std::string PickRandomLeaderName(int countryId, int index) {
    const CVQCountry* country = GetCountry(countryId);
    const int source = NameSourceOf(countryId);
    // A source outside 0 to 443 falls back to list 0 and does not read past the array.
    const std::vector<std::string>& names = g_randomLeaderNames[source >= 0 && source < 444 ? source : 0];
    // This check also protects the remainder below, as dividing by a count of zero is undefined.
    if (names.empty()) return country ? country->GetName() : std::string();
    const size_t count = names.size();
    // Index 0 draws at random, while any other index gives the same name each time. With five
    // names, 7 and -7 both give the name at position 2.
    const size_t at = index == 0 ? static_cast<size_t>(VQRand()) % count : static_cast<size_t>(std::abs(index)) % count;
    return names[at];
}

void LoadRandomLeaderNames() {
    // The lists are emptied first, so a second call does not double the names. If the table can't
    // be opened they stay empty, and countries lend their own names.
    FreeRandomLeaderNames();
    CExcelParse table("db\\randomleaders.csv");
    if (!table.IsOpen()) return;
    char tag[kCellSize];
    char name[kCellSize];
    for (int rows = table.CountLines(); rows > 0; --rows) {
        if (!table.ReadCell(tag) && tag[0] == '\0') break;
        if (std::strcmp(tag, "EOF") == 0) break;
        if (table.GetLastCellEnd() != CExcelParse::ECellEnd::Separator) continue;  // a row of one cell
        table.ReadCell(name);
        // The rest of a longer row is skipped so that the next tag is read from the start of a
        // row. This has to come before the test for '#', or a comment row with more cells would
        // put the reading out of step.
        if (table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator) table.SkipLines(1);
        if (tag[0] == '#') continue;
        g_randomLeaderNames[CountryIdFromTag(tag)].emplace_back(name);
    }
}

void FreeRandomLeaderNames() {
    for (auto& list : g_randomLeaderNames) list.clear();
}

int CVQLeaderServer::HandleEvent(CVQEvent* event) {
    if (!event || !IsAuthoritative()) return kEventNotHandled;
    switch (event->GetType()) {
        case _CVQEVT_REQUEST_REPLACEMENT_LEADER_: {
            const auto request = DecodeEvent<CVQRequestReplacementLeaderEventData>(*event);
            CVQLeader* leader = FindLeader(request.leader);
            if (!leader) break;
            // Only the death of the old leader is published in this case; no new leader is made
            // here.
            auto kill = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_LEADER_,
                                                         CVQID(kIdTypeCountry, request.country));
            kill->SetID(Rec::kLeaderEventLeader, leader->GetID());
            CVQEvent::ProcessBroadcastNow(std::move(kill));
            break;
        }
        case _CVQEVT_REQUEST_NEW_LEADER_: {
            const CVQID unitId = FieldID(*event, Rec::kRequestUnit);
            if (!CVQUnit::Find(unitId)) break;
            // The leader is created and sent before the activation, which refers to it only by
            // identity.
            CVQLeader* leader = CreateLeaderForUnit(FieldI32(*event, Rec::kRequestCountry), unitId);
            if (leader) PostActivateLeader(leader, unitId);
            break;
        }
        case _CVQEVT_ARRIVE_LEADER_: {
            CVQLeader* leader = FindLeader(FieldID(*event, Rec::kLeaderEventLeader));
            CVQCountry* country = leader ? GetCountry(leader->m_countryId) : nullptr;
            if (!leader || leader->m_dead || !country) break;
            leader->m_countryId = country->GetIndex();
            leader->m_country = country;
            const CVQID unit = FindUnitForLeader(leader);
            // A null identity means no unit could be found or raised. The arrival is still
            // reported below.
            if (!unit.IsNull()) PostActivateLeader(leader, unit);
            NotifyLeaderArrived(country, leader->m_skill);
            break;
        }
        default:
            break;
    }
    return kEventNotHandled;
}

// Makes a leader on the host, tells the peers about it and returns a pointer that g_leaders owns.
// Returns null when the country does not exist.
CVQLeader* CVQLeaderServer::CreateLeaderForUnit(int countryId, const CVQID& unitId) {
    CVQCountry* country = GetCountry(countryId);
    if (!country) return nullptr;
    auto leader = std::make_unique<CVQLeader>();
    leader->m_name = PickRandomLeaderName(countryId, 0);
    leader->AssignNewId();
    const CVQUnit* unit = CVQUnit::Find(unitId);
    // Kind 1 is for fleets; a leader made for any other unit gets kind 0.
    leader->m_kind = unit && unit->IsFleet() ? 1 : 0;
    leader->m_rank = kNewLeaderRank;
    leader->m_countryId = countryId;
    leader->m_country = country;
    leader->m_changed = true;

    // The peers make the same leader; here it exists already.
    auto create = std::make_unique<CVQRecordEvent>(_CVQEVT_CREATE_LEADER_, country->GetID());
    create->SetI32(Rec::kLeaderRank, leader->m_rank)
        .SetI32(Rec::kLeaderKind, leader->m_kind)
        .SetID(Rec::kLeaderID, leader->GetID())
        .SetText(Rec::kLeaderName, Rec::kLeaderNameField, leader->m_name);
    CVQEvent::SendNow(std::move(create));
    // The record is filled before this move, after which leader is empty. The returned pointer
    // survives growth of the list, because only the owning pointers are moved and not the leader
    // itself.
    g_leaders.push_back(std::move(leader));
    return g_leaders.back().get();
}

// Returns an existing air unit or the identity of a unit it has just had built, and a null
// identity when neither is possible.
CVQID CVQLeaderServer::FindUnitForLeader(CVQLeader* leader) {
    CVQCountry* country = leader ? GetCountry(leader->m_countryId) : nullptr;
    if (!country) return CVQID();
    int base = BaseProvinceFor(*leader, *country);

    // Every kind of leader is given the country's largest air unit when it has one.
    const CVQUnit* largestAir = nullptr;
    for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->value;
        if (node->removed || !unit || !unit->IsAir() || unit->GetDivisionCount() < 1) continue;
        // Of several air units with equally many divisions, the first in the list wins.
        if (!largestAir || unit->GetDivisionCount() > largestAir->GetDivisionCount()) largestAir = unit;
    }
    if (largestAir) return largestAir->GetID();

    if (leader->m_kind == 1) {
        const CProvince* at = GetProvince(base);
        // A fleet needs a port, so a base without one is exchanged for the country's capital
        // province. If that has no port and is not water either, no fleet is raised.
        if (base == country->capital || !at || !at->HasPort()) base = country->GetCapitalProvinceOwnerIndex();
        at = GetProvince(base);
        if (base < 1 || !at || (!at->HasPort() && !at->IsWater())) return CVQID();
    }
    const CVQID id = TakeNewIdentity();
    // Kind 1 gets a fleet, kind 2 an air unit and all others an army.
    const uint16_t type = leader->m_kind == 1 ? _CVQEVT_CREATE_FLEET_ : leader->m_kind == 2 ? _CVQEVT_CREATE_AIR_ : _CVQEVT_CREATE_ARMY_;
    PublishBuild(type, *country, id, base, *leader);
    // The identity was taken before the build event went out, so the caller can name the new unit
    // at once without searching for it.
    return id;
}

// Sends the leader and the unit as identities to the leader's country, so both must already be
// known to the peers when this is called.
void CVQLeaderServer::PostActivateLeader(CVQLeader* leader, const CVQID& unit) {
    if (!leader) return;
    auto activate = std::make_unique<CVQRecordEvent>(_CVQEVT_ACTIVATE_LEADER_, CVQID(kIdTypeCountry, leader->m_countryId));
    activate->SetID(Rec::kActivateUnit, unit).SetID(Rec::kActivateLeader, leader->GetID());
    CVQEvent::ProcessBroadcastNow(std::move(activate));
}

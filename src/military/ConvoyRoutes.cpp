// The hourly check of every country's convoys against the changing map: the convoy markers of
// provinces and areas are rebuilt, and trade convoys whose ports or path no longer serve are
// re-routed or their agreement cancelled. The markers are rebuilt on every peer; the re-routing
// is decided on the host and reaches the peers as events.
#include "military/ConvoyRoutes.h"

#include "country/Country.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/Convoy.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "world/AreaConvoyMarks.h"
#include "world/AreaGraph.h"
#include "world/Province.h"
#include "world/ProvinceArrayGeneration.h"
#include "world/Building.h"
#include "events/net/Network.h"

#include <vector>

namespace {

int s_checks = 0;
constexpr int kActionCancelTradeAgreement = 22;
constexpr int kStatusAccepted = 2;

bool RouteAtWar(int country, int other) {
    if (country == other) return false;
    if (country == kRebelCountry || other == kRebelCountry) return true;
    const CVQCountry* first = GetCountry(country);
    return first && first->IsAtWarWith(other);
}

int RouteCapitalOf(int country) {
    const CVQCountry* record = GetCountry(country);
    return record ? record->GetCapitalProvince() : 0;
}

// The provinces marked since the last clear, on the province array they were marked on: only
// they hold marks, so only they are cleared; another array, or a changed size, is walked whole.
struct SMarkedProvinces {
    int generation = -1;
    int count = -1;
    std::vector<int> ids;
};
SMarkedProvinces s_marked;

void ClearProvinceMarkers(CProvince& province) {
    province.convoyCountries.clear();
    province.convoys.clear();
}

// Each province that may hold marks: the marked ones, or every province of another array.
template <typename Visit>
void ForEachMarkedProvince(Visit visit) {
    if (s_marked.generation == GetProvinceArrayGeneration() && s_marked.count == GetProvinceCount()) {
        for (int id : s_marked.ids)
            if (CProvince* province = GetProvince(id)) visit(*province);
    } else {
        for (int id = 0; id < GetProvinceCount(); ++id)
            if (CProvince* province = GetProvince(id)) visit(*province);
    }
}

void ClearMarkers() {
    ForEachMarkedProvince(ClearProvinceMarkers);
    s_marked.generation = GetProvinceArrayGeneration();
    s_marked.count = GetProvinceCount();
    s_marked.ids.clear();
    ClearAreaConvoyMarks();
}

void MarkConvoy(CConvoy& convoy) {
    if (CProvince* start = convoy.GetStartProvince(); start && start->GetArea())
        MarkAreaConvoy(*start->GetArea(), 0, &convoy);
    if (CProvince* end = convoy.GetEndProvince(); end && end->GetArea()) MarkAreaConvoy(*end->GetArea(), 1, &convoy);
    for (int id : convoy.m_path) {
        CProvince* province = GetProvince(id);
        if (!province) continue;
        // Each province once: the clear that follows reaches every marked one.
        if (province->convoys.empty()) s_marked.ids.push_back(id);
        province->convoyCountries.push_back(convoy.m_owner);
        province->convoys.push_back(&convoy);
    }
}

void RequestPath(const CConvoy& convoy) {
    auto request = std::make_unique<CVQRecordEvent>(_CVQEVT_CONVOY_REQ_PATH_, g_allServersID);
    request->SetID(Rec::kIdentityObject, convoy.GetID()).SetI32(Rec::kIdentityValue, 1);
    // The host rule: a client sends it, the host runs it.
    const bool client = IsNetworkClient();
    request->SetSend(client);
    request->SetRunLocally(!client);
    g_scheduler.Push(std::move(request), false);
}

// Set when a port was moved: its event ran at once, so the countries' convoy lists may have
// changed since they were read.
bool s_portsMoved = false;

// The host moves a convoy's ports: every machine hears the new port before the path is asked.
void MovePort(const CConvoy& convoy, uint16_t type, int province) {
    s_portsMoved = true;
    auto event = std::make_unique<CVQRecordEvent>(type, convoy.GetID());
    event->SetID(Rec::kIdentityObject, convoy.GetID()).SetI32(Rec::kIdentityValue, province);
    CVQEvent::ProcessBroadcastNow(std::move(event));
}

void CancelAgreement(const CConvoy& convoy, int exporter, int addressee) {
    CVQDiplomaticEventData record;
    record.header.type = _CVQEVT_DIPLOMATIC_EVENT_;
    record.header.addressee = CVQID(kIdTypeCountry, addressee);
    record.action = kActionCancelTradeAgreement;
    record.status = kStatusAccepted;
    record.actor = exporter;
    record.target = addressee;
    record.answer = 0;
    record.created = convoy.m_treatyId;
    auto event = std::make_unique<CVQDiplomaticEvent>(record);
    event->SetSend(true);
    event->SetRunLocally(true);
    g_scheduler.Push(std::move(event), false);
}

void CheckTradeConvoy(CConvoy& convoy) {
    const auto* treaty = dynamic_cast<const CVQTreaty*>(LookupDynamicObject(convoy.m_treatyId));
    CProvince* start = convoy.GetStartProvince();
    CProvince* end = convoy.GetEndProvince();
    if (!treaty || !start || !end) return;
    const int e = convoy.m_owner;
    const int i = treaty->m_country1 == e ? treaty->m_country2 : treaty->m_country1;
    const int s = start->GetOwnerId();
    const int t = end->GetOwnerId();
    const bool valid = (t == i || !RouteAtWar(t, i)) && (t == e || !RouteAtWar(t, e)) && s == e;
    if (valid) {
        if (!convoy.IsDestPortSafe()) {
            const CVQOwnerArea* area = end->GetArea();
            const int port = area ? area->FindNearestSafePort(start->GetControllerId(), end->GetIndex()) : 0;
            if (port) {
                // A trade convoy ends in the importer's port, never its owner's, so its port never
                // counts as safe here: the port it already ends at is not sent again every hour.
                if (port != convoy.m_end) MovePort(convoy, _CVQEVT_CONVOY_SET_END_, port);
                RequestPath(convoy);
            } else {
                CancelAgreement(convoy, e, i);
            }
            return;
        }
    } else {
        const CVQCountry* importer = GetCountry(i);
        const CVQCountry* exporter = GetCountry(e);
        const int importing = importer ? importer->FindConvoyPort(RouteCapitalOf(i), e) : 0;
        const int exporting = exporter ? exporter->FindConvoyPort(RouteCapitalOf(e), i) : 0;
        if (importing && exporting) {
            MovePort(convoy, _CVQEVT_CONVOY_SET_START_, exporting);
            MovePort(convoy, _CVQEVT_CONVOY_SET_END_, importing);
            RequestPath(convoy);
        }
    }
    if (convoy.m_path.size() > 2 && convoy.IsPathBlocked()) {
        const CVQCountry* owner = GetCountry(convoy.m_owner);
        const int port = owner ? owner->FindConvoyPort(RouteCapitalOf(convoy.m_owner), start->GetControllerId()) : 0;
        if (port) {
            MovePort(convoy, _CVQEVT_CONVOY_SET_START_, port);
            RequestPath(convoy);
        } else {
            CancelAgreement(convoy, e, start->GetControllerId());
        }
    }
}

template <class F>
void ForEachConvoy(F&& visit) {
    for (int id = 0; id < kCountryCount; ++id) {
        CVQCountry* country = GetCountry(id);
        if (!country) continue;
        for (auto* node = country->convoys.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) visit(*node->value);
    }
}

// The convoys the last walk of the countries' lists met, in its order; kept between hours so
// filling it allocates nothing.
std::vector<CConvoy*> s_convoys;

bool IsNetworkGame() { return g_network && g_network->IsNetworkGame(); }

// The host's held work goes out as its decisions do: behind this machine's own after-hour work,
// which the other machines run before what they receive, and in the order the host runs it. The
// copies the others get find no server to act on them.
void HoldConvoyWork(int kind) {
    CVQEvent::PostAfterDated(
        std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_HOUR_, kTradeConvoyCheckAddress, GetCurrentDate().GetTotalHours(), kind),
        true);
}

}  // namespace

void CheckConvoyRoutes() {
    ++s_checks;
    ClearMarkers();
    s_convoys.clear();
    s_portsMoved = false;
    // Each peer would cancel the same agreement again: the host decides alone. A network host
    // decides after the hour's work, where the other machines run what it decides: moved there
    // and then, a port would part the markers, ports and paths of this hour between machines.
    const bool decidesNow = IsAuthoritative() && !IsNetworkGame();
    if (decidesNow)
        ForEachConvoy([](CConvoy& convoy) {
            s_convoys.push_back(&convoy);
            if (convoy.m_trade) CheckTradeConvoy(convoy);
        });
    // Unless a moved port ran its event, the lists are still as the host's walk met them.
    if (!decidesNow || s_portsMoved) {
        s_convoys.clear();
        ForEachConvoy([](CConvoy& convoy) { s_convoys.push_back(&convoy); });
    }
    for (CConvoy* convoy : s_convoys) MarkConvoy(*convoy);
    if (IsAuthoritative() && IsNetworkGame()) HoldConvoyWork(kHeldTradeConvoyCheck);
}

void RemoveConvoyMarks(CConvoy& convoy) {
    // A path that passes a province twice marks it twice. The owners' list runs beside the
    // convoys' and loses the same entries, so a removed convoy's owner is listed no more.
    ForEachMarkedProvince([&](CProvince& province) {
        std::vector<CConvoy*>& convoys = province.convoys;
        std::vector<int>& owners = province.convoyCountries;
        size_t kept = 0;
        for (size_t k = 0; k < convoys.size(); ++k) {
            if (convoys[k] == &convoy) continue;
            if (k < owners.size()) owners[kept] = owners[k];
            convoys[kept++] = convoys[k];
        }
        if (kept == convoys.size()) return;
        convoys.resize(kept);
        if (owners.size() > kept) owners.resize(kept);
    });
    RemoveAreaConvoyMarks(&convoy);
}

void CheckTradeConvoyRoutes() {
    if (!IsAuthoritative()) return;
    ForEachConvoy([](CConvoy& convoy) {
        if (convoy.m_trade) CheckTradeConvoy(convoy);
    });
}

namespace {

// Units whose work a network host holds to the end of the hour they were held in: a list left
// from a schedule that was emptied (a game ended) is stale at any later hour.
struct SHeldUnits {
    int32_t hour = -1;
    std::vector<CVQID> units;

    void Hold(const CVQID& id, int kind) {
        const int32_t now = GetCurrentDate().GetTotalHours();
        if (hour != now) {
            hour = now;
            units.clear();
            HoldConvoyWork(kind);
        }
        units.push_back(id);
    }

    std::vector<CVQID> Take() {
        std::vector<CVQID> taken;
        taken.swap(units);
        hour = -1;
        return taken;
    }
};
SHeldUnits s_heldRaids;

}  // namespace

void RaidConvoyInItsTurn(const CVQID& fleet) {
    CVQUnit* unit = CVQUnit::Find(fleet);
    if (!unit) return;
    if (!IsAuthoritative() || !IsNetworkGame()) {
        unit->RaidConvoy();
        return;
    }
    s_heldRaids.Hold(fleet, kHeldConvoyRaids);
}

void RunHeldConvoyRaids() {
    // A fleet that was sunk, or drawn into a battle, since it was held raids no more.
    for (const CVQID& id : s_heldRaids.Take())
        if (CVQUnit* fleet = CVQUnit::Find(id); fleet && !fleet->m_deleted && !fleet->IsInCombat() && !fleet->IsInBombardment())
            fleet->RaidConvoy();
}

namespace {

SHeldUnits s_heldMissionSteps;

}  // namespace

bool IsMissionStepDue(const CVQUnit& unit) {
    return IsAuthoritative() && !unit.m_deleted && unit.m_mission && !unit.IsInCombat() && !unit.IsInBombardment() &&
           !unit.m_retreating && (!unit.HasPath() || unit.m_mission->m_type == kMissionSupportAttack);
}

void RunMissionStepInItsTurn(const CVQID& id) {
    CVQUnit* unit = CVQUnit::Find(id);
    if (!unit || !unit->m_mission) return;
    if (!IsNetworkGame()) {
        unit->m_mission->Run(*unit);
        return;
    }
    s_heldMissionSteps.Hold(id, kHeldMissionSteps);
}

void RunHeldMissionSteps() {
    // The hour's work may have drawn a unit into a battle, sent it off or ended it since.
    for (const CVQID& id : s_heldMissionSteps.Take())
        if (CVQUnit* unit = CVQUnit::Find(id); unit && IsMissionStepDue(*unit)) unit->m_mission->Run(*unit);
}

namespace {

SHeldUnits s_heldBorderStops;

}  // namespace

void StopAtBorderInItsTurn(const CVQID& id) {
    CVQUnit* army = CVQUnit::Find(id);
    if (!army) return;
    if (!IsNetworkGame()) {
        StopArmyAtBorderNow(*army);
        return;
    }
    s_heldBorderStops.Hold(id, kHeldBorderStops);
}

void RunHeldBorderStops() {
    // The hour's work may have moved the army on, ended its path or destroyed it since.
    for (const CVQID& id : s_heldBorderStops.Take())
        if (CVQUnit* army = CVQUnit::Find(id); army && !army->m_deleted && army->IsArmy() && army->HasPath())
            StopArmyAtBorderNow(*army);
}

void RunHeldConvoyWork(int kind) {
    if (kind == kHeldConvoyRaids)
        RunHeldConvoyRaids();
    else if (kind == kHeldTradeConvoyCheck)
        CheckTradeConvoyRoutes();
    else if (kind == kHeldMissionSteps)
        RunHeldMissionSteps();
    else if (kind == kHeldBorderStops)
        RunHeldBorderStops();
}

int GetConvoyRouteCheckCount() {
    return s_checks;
}

// The dispatcher {2, 1} with the unit-organisation and espionage handlers it runs itself, and
// the servers' lifetime with the game session.
#include "events/servers/Servers.h"
#include "events/servers/OpenOffers.h"

#include "core/GameClock.h"
#include "country/Country.h"
#include "events/Client.h"
#include "events/EventCatalogue.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/ServerRequestAuthority.h"
#include "military/ConvoyRoutes.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "world/Construction.h"
#include "world/Path.h"
#include "world/Province.h"

CVQServer* g_server = nullptr;
CVQCombatServer* g_combatServer = nullptr;
CVQUnitServer* g_unitServer = nullptr;
CVQLeaderServer* g_leaderServer = nullptr;
CVQProductionServer* g_productionServer = nullptr;
CVQDiplomacyServer* g_diplomacyServer = nullptr;

namespace {

// Spy results: types 480 to 493 except 490, the send-date event itself.
constexpr bool IsSpyResult(uint16_t type) { return type >= 480 && type <= 493 && type != 490; }
constexpr uint16_t kSpyPriority = 478;
constexpr uint16_t kSpyMission = 479;
constexpr uint16_t kSpyGatherIntelligence = 480;
constexpr uint16_t kSpyCounterEspionage = 485;
constexpr uint16_t kAllowedToSendDate = 490;
constexpr int kEspionageWaitHours = 168 + 24;

// Whether a spy result changes what the hour's work on every machine reads or changes: the
// actor's money (a float sum the day steps add to), the relation of a detected spy (it drifts in
// the day steps), the target's dissent, belligerence, production, research, ministers, bombs and
// regime, the unrest of an area, the spy mode. A recruit nobody noticed and a caught spy change
// only spy counts, which only the host's own espionage and computer players read: those still
// count for the rest of the host's day, as played alone.
bool ChangesTheHoursWork(const CVQEvent& result) {
    switch (result.GetType()) {
        case kSpyCounterEspionage: return false;
        case kSpyGatherIntelligence: return FieldU8(result, Rec::kTwoCountryBytes + 1) == 0;
        default: return true;
    }
}

CConvoy* FindConvoy(const CVQID& id) { return dynamic_cast<CConvoy*>(LookupDynamicObject(id)); }

void PublishConvoyEvent(uint16_t type, const CVQID& addressee, const CVQID& convoy, int32_t value) {
    auto event = std::make_unique<CVQRecordEvent>(type, addressee);
    event->SetID(Rec::kIdentityObject, convoy).SetI32(Rec::kIdentityValue, value);
    CVQEvent::ProcessBroadcastNow(std::move(event));
}

bool IsConvoyCommand(uint16_t type) {
    return (type >= _CVQEVT_ADD_ESCORTS_ && type <= _CVQEVT_CONVOY_REM_WAYPOINT_) ||
           (type >= _CVQEVT_CONVOY_TOGGLE_OIL_ && type <= _CVQEVT_CONVOY_TOGGLE_SUPPLIES_);
}

void PublishUnitEvent(uint16_t type, const CVQID& addressee, const CVQID& unit) {
    auto event = std::make_unique<CVQRecordEvent>(type, addressee);
    event->SetID(Rec::kUnitObject, unit).SetU8(Rec::kUnitFirst, 1).SetU8(Rec::kUnitSecond, 0);
    CVQEvent::ProcessBroadcastNow(std::move(event));
}

int MergeUnits(CVQEvent& event) {
    CVQUnit* keep = CVQUnit::Find(FieldID(event, Rec::kMergeKeep));
    CVQUnit* merged = CVQUnit::Find(FieldID(event, Rec::kMergeMerged));
    if (!keep || !merged || keep == merged || keep->IsInCombat() || merged->IsInCombat()) return kEventNotHandled;
    if (keep->m_owner != merged->m_owner) return kEventNotHandled;
    if (keep->m_deleted || merged->m_deleted) return kEventConsumed;
    CVQCountry* owner = GetCountry(merged->m_owner);
    if (!owner) return kEventNotHandled;
    // Last division first; never more moves than Y had divisions, should one not arrive.
    for (size_t moves = merged->m_divisions.size(); moves > 0 && !merged->m_divisions.empty(); --moves)
        owner->PostAddDivisionToUnit(keep, merged->m_divisions.back().get());
    for (uint16_t type : {_CVQEVT_TRANSFER_ALL_LEADERS_, _CVQEVT_TRANSFER_ALL_ARMIES_}) {
        auto transfer = std::make_unique<CVQRecordEvent>(type, owner->GetID());
        transfer->SetID(Rec::kTransferSource, merged->GetID()).SetID(Rec::kTransferTarget, keep->GetID());
        CVQEvent::ProcessBroadcastNow(std::move(transfer));
    }
    PublishUnitEvent(_CVQEVT_DISBAND_UNIT_, owner->GetID(), merged->GetID());
    return kEventNotHandled;
}

}  // namespace

bool ConvoyRequestPasses(uint16_t type, const CConvoy& convoy, int32_t value) {
    const CVQCountry* owner = GetCountry(convoy.m_owner);
    // A count below 0 would turn an addition into a removal past every check, and back.
    if (type >= _CVQEVT_ADD_ESCORTS_ && type <= _CVQEVT_REM_TRANSPORTS_ && value < 0) return false;
    switch (type) {
        case _CVQEVT_ADD_ESCORTS_: return owner && static_cast<int>(owner->escorts) >= value;
        case _CVQEVT_ADD_TRANSPORTS_: return owner && static_cast<int>(owner->transports) >= value;
        case _CVQEVT_REM_ESCORTS_: return convoy.m_escorts >= value;
        case _CVQEVT_REM_TRANSPORTS_: return convoy.m_transports >= value;
        default: return true;
    }
}

int CVQServer::HandleEvent(CVQEvent* event) {
    if (!event || !IsAuthoritative()) return kEventNotHandled;
    const int server = event->GetAddressee().id;
    if (server == -1) {
        HandleUnitRequests(event);
        if (g_combatServer) g_combatServer->HandleEvent(event);
        if (g_unitServer) g_unitServer->HandleEvent(event);
        if (g_leaderServer) g_leaderServer->HandleEvent(event);
        HandleProductionServerEvent(event);
        HandleDiplomacyServerEvent(event);
        HandleEspionageRequests(event);
        return kEventNotHandled;
    }
    switch (server) {
        case kServerUnitOrganisation: return HandleUnitRequests(event);
        case kServerCombat: return g_combatServer ? g_combatServer->HandleEvent(event) : kEventNotHandled;
        case kServerUnits: return g_unitServer ? g_unitServer->HandleEvent(event) : kEventNotHandled;
        case kServerLeaders: return g_leaderServer ? g_leaderServer->HandleEvent(event) : kEventNotHandled;
        case kServerProduction: return HandleProductionServerEvent(event);
        case kServerDiplomacy: return HandleDiplomacyServerEvent(event);
        case kServerEspionage: return HandleEspionageRequests(event);
        default: return kEventNotHandled;
    }
}

int CVQServer::HandleUnitRequests(CVQEvent* event) {
    if (!event || !IsAuthoritative()) return kEventNotHandled;
    const uint16_t type = event->GetType();
    const CVQID object = FieldID(*event, Rec::kIdentityObject);
    const int32_t value = FieldI32(*event, Rec::kIdentityValue);
    if (type == _CVQEVT_REQUEST_DISBAND_UNIT_) {
        CVQUnit* unit = CVQUnit::Find(object);
        if (unit && !unit->IsInCombat())
            PublishUnitEvent(_CVQEVT_DISBAND_UNIT_, CVQID(kIdTypeCountry, unit->m_owner), unit->GetID());
        return kEventNotHandled;
    }
    if (type == _CVQEVT_REQUEST_MERGE_) return MergeUnits(*event);
    if (type == _CVQEVT_TIMER_HOUR_) {
        // The hour's convoy work, held for the end of the hour's work.
        if (event->GetAddressee() == kTradeConvoyCheckAddress) {
            CVQTimeData record;
            if (DecodeRecord(event->GetData(), record)) RunHeldConvoyWork(record.randomValue);
        }
        return kEventNotHandled;
    }
    if (IsConvoyCommand(type)) {
        const CConvoy* convoy = FindConvoy(object);
        if (convoy && ConvoyRequestPasses(type, *convoy, value)) PublishConvoyEvent(type, convoy->GetID(), convoy->GetID(), value);
        return kEventNotHandled;
    }
    if (type == _CVQEVT_CONVOY_REQ_PATH_) {
        const CConvoy* convoy = FindConvoy(object);
        if (!convoy) return kEventNotHandled;
        CVQConvoyPath search;
        search.country = convoy->m_owner;
        if (!search.Find(nullptr, convoy->m_start, convoy->m_end)) return kEventNotHandled;
        CVQUnitMovePathEventData record;
        record.header.type = _CVQEVT_CONVOY_PATH_;
        record.header.addressee = convoy->GetID();
        record.moveKind = 1;
        record.provinces.push_back(static_cast<uint16_t>(convoy->m_start));
        for (int p : search.GetPath()) record.provinces.push_back(static_cast<uint16_t>(p));
        if (std::optional<EventBlock> block = EncodeRecord(record))
            CVQEvent::ProcessBroadcastNow(std::make_unique<CVQEvent>(std::move(*block)));
        return kEventNotHandled;
    }
    if (type == _CVQEVT_REQUEST_CANCEL_CONSTRUCTION_) {
        const auto* construction = dynamic_cast<CVQConstruction*>(LookupDynamicObject(object));
        if (construction)
            PublishConvoyEvent(_CVQEVT_CANCEL_CONSTRUCTION_, CVQID(kIdTypeCountry, construction->country),
                               construction->GetID(), 0);
        return kEventNotHandled;
    }
    if (type == _CVQEVT_CONVOY_CANCEL_) {
        if (const CConvoy* convoy = FindConvoy(object))
            PublishConvoyEvent(type, CVQID(kIdTypeCountry, convoy->m_owner), object, value);
        return kEventNotHandled;
    }
    return kEventNotHandled;  // 93 and all others: no effect
}

int CVQServer::HandleEspionageRequests(CVQEvent* event) {
    if (!event || !IsAuthoritative()) return kEventNotHandled;
    const uint16_t type = event->GetType();
    if (type != kSpyPriority && type != kSpyMission && !IsSpyResult(type)) return kEventNotHandled;
    // Spy results come from the host's own daily espionage step, never from a client.
    if (IsSpyResult(type) && !IsRequestFromHost()) return kEventNotHandled;
    CGameDate allowed = GetCurrentDate();
    allowed.AddHours(kEspionageWaitHours);
    const CVQCountry* first = GetCountry(FieldI32(*event, Rec::kFirstCountry));
    if (!first) return kEventNotHandled;
    const int second = FieldI32(*event, Rec::kSecondCountry);

    auto relay = std::make_unique<CVQRecordEvent>(type, first->GetID(), event->GetData());
    relay->SetI32(Rec::kFirstCountry, first->GetIndex());
    // The results come from the day's espionage, inside the hour's work; every other machine
    // runs the copy after that work. Run at once, a network host would run the hour's battle
    // rounds and the later countries' day steps (their production, research, relations, money)
    // on a world of its own. Such a result waits behind the hour's work as the host's other
    // decisions do; the draws are made.
    if (IsSpyResult(type) && ChangesTheHoursWork(*event) && IsNetworkHost())
        CVQEvent::PostBroadcast(std::move(relay));
    else
        CVQEvent::ProcessBroadcastNow(std::move(relay));

    if (type == kSpyPriority || type == 493) return kEventNotHandled;
    const bool ownId = type == 485 && FieldU8(*event, Rec::kTwoCountryBytes + 2) == 0;
    auto sendDate = std::make_unique<CVQRecordEvent>(kAllowedToSendDate, CVQID(kIdTypeCountry, second));
    sendDate->SetI32(Rec::kSendDateTarget, ownId ? second : first->GetIndex()).SetDate(Rec::kSendDateDate, allowed);
    CVQEvent::PostBroadcast(std::move(sendDate));
    return kEventNotHandled;
}

void CreateSessionServers() {
    DeleteSessionServers();
    g_server = new CVQServer();
    // Each game has its own client object: it runs the game's date steps and keeps its end.
    delete g_client;
    g_client = new CVQClient();
    g_combatServer = new CVQCombatServer();
    g_unitServer = new CVQUnitServer();
    g_productionServer = new CVQProductionServer();
    g_leaderServer = new CVQLeaderServer();
    g_diplomacyServer = new CVQDiplomacyServer();
}

void DeleteSessionServers() {
    ClearOpenOffers();
    ClearConvoyShipCredits();
    delete g_diplomacyServer;
    g_diplomacyServer = nullptr;
    delete g_unitServer;
    g_unitServer = nullptr;
    delete g_productionServer;
    g_productionServer = nullptr;
    delete g_combatServer;
    g_combatServer = nullptr;
    delete g_server;
    g_server = nullptr;
    delete g_client;
    g_client = nullptr;
    delete g_leaderServer;
    g_leaderServer = nullptr;
}

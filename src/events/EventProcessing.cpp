// Posting and processing of events: the posting operations decide the send and run-locally flags
// and hand the event over; Process makes the network copy and delivers the event by its
// addressee.
#include "events/VQEvent.h"

#include "ai/AIAgent.h"
#include "combat/Combat.h"
#include "core/BudgetShares.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/Client.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/servers/ServerRequestAuthority.h"
#include "events/servers/Servers.h"
#include "frontend/FrontEnd.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/OptMain.h"
#include "shell/Player.h"
#include "world/GameMap.h"

#include <algorithm>

namespace {

// An answer of the game-wide chain, and whether it ended processing at once.
struct SChainAnswer {
    int answer = 0;
    bool early = false;
};

void MarkPlayersReady(const CVQBootUpEventData& record) {
    if (!g_peer) return;
    for (SPlayerSlot& slot : g_peer->m_slots) {
        if (slot.playerNumber != record.playerNumber) continue;
        slot.ready = 1;
        slot.checkValue = static_cast<uint32_t>(record.value);
    }
}

// The host starts the game timer once every player still present has started.
void MarkPlayerStarted(const CVQBootUpEventData& record) {
    if (!g_peer || record.playerNumber < 0 || record.playerNumber >= kMaxPlayers) return;
    g_peer->m_slots[record.playerNumber].started = 1;
    // Started once: a later report must not start the clock again on every machine.
    if (!g_peer->m_host || g_peer->m_gameTimerStarted) return;
    const int players = std::clamp(g_peer->m_playerCount, 0, kMaxPlayers);
    int started = 0;
    int present = 0;
    for (int i = 0; i < players; ++i) {
        if (g_peer->m_slots[i].started) ++started;
        if (!g_peer->m_slots[i].left) ++present;
    }
    if (started < present) return;
    g_peer->m_gameTimerStarted = 1;
    CVQEvent::PostBroadcast(std::make_unique<CVQGenericEvent>(_CVQEVT_START_GAME_TIMER_, g_everyoneID));
}

// Mouse, keys and animation ticks belong to this machine's windows. Every other game-wide event
// is the game's own: every machine runs it whole, whatever a window here answers (a menu closing
// itself on the event must not cost this machine's countries an hour).
bool IsLocalInputType(uint16_t type) {
    return (type >= _CVQEVT_MOUSEWHEEL_ && type <= _CVQEVT_MOUSELBDOUBLECLICK_) || type == _CVQEVT_KEYUP_ ||
           type == _CVQEVT_TICK_ANIMATIONS_;
}

// The receivers of a running game; the answer of the interface, else of the countries.
int OfferToRunningGame(CVQEvent& event, uint16_t type) {
    if (g_gameMap) g_gameMap->HandleEvent(&event);
    if (g_global) g_global->HandleEvent(&event);
    const int answer = g_interface ? g_interface->HandleFrontEndEvent(&event) : kEventNotHandled;
    if (!g_countryObjects || (answer != kEventNotHandled && IsLocalInputType(type))) return answer;
    const int countries = g_countryObjects->DispatchEvent(&event);
    return answer != kEventNotHandled ? answer : countries;
}

SChainAnswer DispatchGameWide(CVQEvent& event, uint16_t type) {
    // The open options menu takes every game-wide event first; it keeps input from the rest, never
    // the game's own events.
    int menuAnswer = kEventNotHandled;
    if (g_optMain) {
        menuAnswer = OfferToOptionsMenu(&event);
        if (menuAnswer != kEventNotHandled && IsLocalInputType(type)) return {menuAnswer, true};
    }
    if (type == _CVQEVT_GAME_WINNER_) return {g_player ? g_player->HandleEvent(&event) : kEventNotHandled, true};

    if (!g_sessionReady || IsFrontEndActive()) {
        const int answer = g_frontEnd ? g_frontEnd->HandleEvent(&event) : kEventNotHandled;
        return {answer, answer != kEventNotHandled};
    }

    if (g_game) g_game->HandleEvent(&event);
    if (g_server) g_server->HandleEvent(&event);
    if (type == _CVQEVT_BOOTUP_READY_ || type == _CVQEVT_PLAYER_START_) {
        CVQBootUpEventData record;
        DecodeRecord(event.GetData(), record);
        if (type == _CVQEVT_BOOTUP_READY_)
            MarkPlayersReady(record);
        else
            MarkPlayerStarted(record);
        return {kEventConsumed, false};
    }

    int answer = menuAnswer;
    if (g_game && g_game->HasStarted())
        if (const int running = OfferToRunningGame(event, type)) answer = running;
    if (type == _CVQEVT_START_GAME_TIMER_ && g_gameClock && g_gameClock->GetTimerId() != 0) {
        if (g_game) g_game->m_waitForStart = 0;
        if (g_peer) g_peer->m_gameTimerStarted = 1;
        g_gameClock->TryStart();
        return {kEventConsumed, false};
    }
    return {answer, false};
}

// Dynamic objects first, then the registered identities; the kill event deletes a dynamic object
// it finds.
int DeliverToRunTimeObject(CVQEvent& event, const CVQID& addressee, uint16_t type) {
    const bool kill = type == _CVQEVT_KILL_;
    if (CVQDynamicObject* object = LookupDynamicObject(addressee)) {
        if (!kill) return event.DeliverToDynamic(object);
        delete object;
        return kEventConsumed;
    }
    // A registered object decides what a kill addressed to it deletes: an AI agent deletes the
    // agent its payload names, anything else nothing.
    if (CIdentity* object = LookupIdentity(addressee)) return event.DeliverToObject(object);
    return kEventNotHandled;
}

// The budget share of an event's receiver, asked only while a benchmark records the shares:
// units and their servers, battles and the combat server, the computer players' agents; -1
// leaves the event to the share that runs it.
int ReceiverShare(const CVQID& addressee) {
    if (addressee.type == kIdTypeAIAgent) return kShareAI;
    if (addressee.type == kIdTypeServer) {
        if (addressee.id == kServerUnits || addressee.id == kServerUnitOrganisation) return kShareUnits;
        return addressee.id == kServerCombat ? kShareBattles : -1;
    }
    if (addressee.type < kIdTypeFirstDynamic || addressee.type > kIdTypeLastDynamic) return -1;
    CVQDynamicObject* object = LookupDynamicObject(addressee);
    if (dynamic_cast<CVQUnit*>(object)) return kShareUnits;
    if (dynamic_cast<CVQCombat*>(object)) return kShareBattles;
    return -1;
}

SChainAnswer Deliver(CVQEvent& event, const CVQID& addressee, uint16_t type) {
    const CBudgetShareScope share(g_budgetShares ? ReceiverShare(addressee) : -1);
    if (addressee == g_everyoneID) return DispatchGameWide(event, type);
    if (addressee.type >= kIdTypeFirstDynamic) return {DeliverToRunTimeObject(event, addressee, type)};
    // {2, 6} is the server number of the scripted-event checks, which the client object runs.
    if (addressee.type == kIdTypeClient || addressee == CVQID(kIdTypeServer, 6))
        return {g_client ? event.DeliverToObject(g_client) : kEventNotHandled};
    switch (addressee.type) {
        case kIdTypeProvince: {
            CIdentity* province = LookupIdentity(addressee);
            return {province ? event.DeliverToObject(province) : kEventNotHandled};
        }
        case kIdTypeScriptedEvent: {
            CIdentity* scripted = LookupIdentity(addressee);
            return {scripted ? scripted->HandleEvent(&event) : kEventNotHandled};
        }
        case kIdTypeServer:
            return {g_server ? event.DeliverToOwner(g_server) : kEventNotHandled};
        case kIdTypeCountry: {
            CVQCountry* country = GetCountry(addressee.id);
            return {country ? event.DeliverToOwner(country) : kEventNotHandled};
        }
        default:
            return {};
    }
}

// Counts an event of the host's word while it runs, also when a receiver throws.
class CHostWordScope {
public:
    explicit CHostWordScope(bool hostWord) : m_count(hostWord ? 1 : 0) { g_hostWordDepth += m_count; }
    ~CHostWordScope() { g_hostWordDepth -= m_count; }
    CHostWordScope(const CHostWordScope&) = delete;
    CHostWordScope& operator=(const CHostWordScope&) = delete;

private:
    int m_count;
};

// After a game has started: the relation flags, and the AI hears of every war in progress.
void AnnounceWarsAtStart() {
    RecomputeRelationFlags();
    if (!IsAuthoritative() || !g_global) return;
    for (auto* war = g_global->wars.GetHeadNode(); war; war = war->next) {
        if (war->removed || !war->value) continue;
        const CList<int>& attackers = war->value->GetAttackers().GetMembers();
        const CList<int>& defenders = war->value->GetDefenders().GetMembers();
        for (auto* a = attackers.GetHeadNode(); a; a = a->next)
            for (auto* b = defenders.GetHeadNode(); b; b = b->next)
                NotifyAISubscribers2(AIN_WAR, &CAIAgent::OnWar, GetCountry(a->value), GetCountry(b->value));
    }
}

}  // namespace

int CVQEvent::Process() {
    // Only the addressee and the type are read (the date is the scheduler's); a block too short
    // for a header has the null addressee.
    const CVQID addressee = ReadEventAddressee(GetData());
    if (addressee.IsNull()) return kEventNotHandled;
    const uint16_t type = GetType();
    if (type == _CVQEVT_TIMER_TICK_LOOP_ && g_interface) {
        // Widgets act on at most one click, and take their hover frame once, per tick.
        g_interface->m_clickPermit = 1;
        g_interface->m_hoverToken = 1;
    }
    // A client's order for its own country, or its pause request, goes to the host alone: the
    // host runs it in its hour and sends it to every machine, this one included, so all run it at
    // the same point.
    if (IsSend() && IsRunLocally() && IsNetworkClient() && IsRunOnTheHostsWord(type)) SetRunLocally(false);
    if (IsSend()) g_scheduler.AddOutgoing(std::make_unique<CVQNetEvent>(*this));
    if (!IsRunLocally()) return kEventNotHandled;
    // The servers check whose request they run: the host's own, or a client's packet.
    const CRequestSenderScope sender(IsLocal() ? kHostRequest : GetSenderPlayer());
    const CHostWordScope hostWord(IsSend() || !IsLocal());
    const SChainAnswer delivered = Deliver(*this, addressee, type);
    if (delivered.early) return delivered.answer;
    if (type == _CVQEVT_GAME_STARTED_) AnnounceWarsAtStart();
    return delivered.answer;
}

void CVQEvent::PostRequest(std::unique_ptr<CVQEvent> event) {
    if (!event) return;
    const bool client = IsNetworkClient();
    event->SetSend(client);
    event->SetRunLocally(!client);
    g_scheduler.Push(std::move(event), true);
}

void CVQEvent::PostBroadcast(std::unique_ptr<CVQEvent> event) {
    if (!event) return;
    event->SetSend(true);
    event->SetRunLocally(true);
    g_scheduler.Push(std::move(event), true);
}

void CVQEvent::PostAt(std::unique_ptr<CVQEvent> event, const CGameDate& date) {
    if (!event) return;
    event->SetSend(true);
    event->SetRunLocally(true);
    event->StampDate(date);
    g_scheduler.Push(std::move(event), false);
}

void CVQEvent::PostAfterDated(std::unique_ptr<CVQEvent> event, bool send) {
    if (!event) return;
    event->SetSend(send);
    event->SetRunLocally(true);
    g_scheduler.PushAfterDated(std::move(event));
}

void CVQEvent::PostLocalAt(std::unique_ptr<CVQEvent> event, const CGameDate& date) {
    if (!event) return;
    event->SetSend(false);
    event->SetRunLocally(true);
    event->StampDate(date);
    g_scheduler.Push(std::move(event), false);
}

int CVQEvent::ProcessNow(std::unique_ptr<CVQEvent> event) { return event ? event->Process() : kEventNotHandled; }

int CVQEvent::ProcessBroadcastNow(std::unique_ptr<CVQEvent> event) {
    if (!event) return kEventNotHandled;
    event->SetSend(true);
    event->SetRunLocally(true);
    return event->Process();
}

int CVQEvent::ProcessRequestNow(std::unique_ptr<CVQEvent> event) {
    if (!event) return kEventNotHandled;
    if (IsNetworkClient()) {
        event->SetSend(true);
        event->SetRunLocally(false);
    } else {
        event->SetRunLocally(true);
    }
    return event->Process();
}

void CVQEvent::SendNow(std::unique_ptr<CVQEvent> event) {
    if (!event) return;
    event->SetSend(true);
    event->SetRunLocally(false);
    event->Process();
}

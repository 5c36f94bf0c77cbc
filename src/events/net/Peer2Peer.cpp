#include "events/net/Peer2Peer.h"

#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/CountryTagTable.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/NetAuthority.h"
#include "events/servers/ServerRequestAuthority.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "platform/NetTransport.h"
#include "shell/Interface.h"
#include "shell/QuestionBox.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>

CPeer2Peer* g_peer = nullptr;

namespace {

constexpr size_t kReceiveBufferSize = 4096;
// Messages handled per pump, so that a flood cannot hold a frame; the rest wait for the next.
constexpr int kMaxMessagesPerPump = 4096;
constexpr const char* kHostDropQuestion = "HOST_DROP_MSG_CLIENT";

void WriteBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t ReadBigEndian32(std::span<const uint8_t> bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | bytes[at + i];
    return value;
}

uint32_t LowHalf(uint64_t guid) { return static_cast<uint32_t>(guid); }

// A session runs: its world is set up and the front end is not shown.
bool IsSessionRunning() { return g_sessionReady && !IsFrontEndActive(); }

void NetLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NetLine(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    CNetlogLock lock;
    LogNet("%s", text);
}

// A system line (sender -1, to every player, audience 0) run here at once.
void PostSystemChatLine(const std::string& text) {
    CVQChatEventData record;
    record.header.type = APPMSG_CHATSTRING;
    record.header.addressee = g_everyoneID;
    record.sender = -1;
    record.addressedPlayer = -1;
    record.audience = 0;
    record.text = text;
    g_scheduler.Push(std::make_unique<CVQChatEvent>(record), true);
}

void OpenHostDropQuestion() { OpenQuestionBox(kHostDropQuestion); }

int ClampedPlayerCount(const CPeer2Peer& peer) { return std::clamp(peer.m_playerCount, 0, kMaxPlayers); }

// The host's word that a player left, run in turn with the events that came before it. In the
// lobby those are the host's player records, which wait in the queue while the pump goes on: a
// departure taken on arrival would come before the record that made its slot, and the slot would
// stay.
class CVQPlayerLeftInTurn final : public CVQGenericEvent {
public:
    CVQPlayerLeftInTurn(int player, uint32_t value)
        : CVQGenericEvent(_CVQEVT_PLAYER_REMOVE_, g_everyoneID), m_player(player), m_value(value) {}
    int Process() override {
        if (g_peer) g_peer->PlayerLeft(m_player, m_value);
        return kEventConsumed;
    }

private:
    int m_player;
    uint32_t m_value;
};

// A client's packet waits on the host in arrival order and is judged where it runs, against the
// state the host's earlier work has left: an order made possible by the sender's own earlier
// orders (a path for the convoy it has just made) is taken, one the state no longer allows (the
// pool that an earlier order emptied) is refused.
class CVQClientPacketEvent final : public CVQEvent {
public:
    CVQClientPacketEvent(std::unique_ptr<CVQEvent> event, std::span<const uint8_t> packet, uint64_t sender)
        : CVQEvent(EventBlock(event->GetData().begin(), event->GetData().end())),
          m_event(std::move(event)),
          m_packet(packet.begin(), packet.end()),
          m_sender(sender) {
        SetSenderPlayer(m_event->GetSenderPlayer());
    }
    int Process() override {
        if (!Take()) return kEventNotHandled;
        // An order the host sends on to every machine runs with its work as the host's own do.
        return g_scheduler.ProcessEvent(*m_event);
    }
    bool Take() {
        FollowQueuedBlock();
        return g_peer && g_peer->TakeFromClient(*m_event, m_packet, m_sender);
    }

private:
    // What rewrites queued events in place (a country taking another tag) reaches the block the
    // queue holds; the event that runs and the packet that is judged and relayed follow it.
    void FollowQueuedBlock() {
        const std::span<const uint8_t> queued = GetData();
        const std::span<uint8_t> event = m_event->GetData();
        std::copy_n(queued.begin(), std::min(queued.size(), event.size()), event.begin());
        if (m_packet.size() > 2)
            std::copy_n(queued.begin(), std::min(queued.size(), m_packet.size() - 2), m_packet.begin() + 2);
    }

    std::unique_ptr<CVQEvent> m_event;
    std::vector<uint8_t> m_packet;  // as it came, its length field included
    uint64_t m_sender;
};

}  // namespace

// ---- Version record on the wire --------------------------------------------------------------------------

std::vector<uint8_t> EncodeVersionMessage(const SVersionRecord& record) {
    const std::array<uint8_t, SVersionRecord::kSize> bytes = record.ToBytes();
    std::vector<uint8_t> message;
    message.reserve(1 + bytes.size());
    message.push_back(kNetMessageVersion);
    message.insert(message.end(), bytes.rbegin(), bytes.rend());
    return message;
}

bool DecodeVersionMessage(std::span<const uint8_t> body, SVersionRecord& record) {
    if (body.size() < SVersionRecord::kSize) return false;
    std::array<uint8_t, SVersionRecord::kSize> bytes{};
    std::reverse_copy(body.begin(), body.begin() + SVersionRecord::kSize, bytes.begin());
    record = SVersionRecord::FromBytes(bytes);
    return true;
}

// ---- The peer --------------------------------------------------------------------------------------------

CPeer2Peer::CPeer2Peer()
    : m_transportFactory(CreateEnetTransport),
      m_clock([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }),
      m_receiveBuffer(kReceiveBufferSize, 0) {}

CPeer2Peer::~CPeer2Peer() { ShutdownTransport(); }

void CPeer2Peer::ShutdownTransport() {
    if (!m_transport) return;
    m_transport->Shutdown(kShutdownBlockMs);
    m_transport.reset();
}

bool CPeer2Peer::StartHost(const std::string& playerName, uint16_t port, const char* bindAddress) {
    ResetPlayerSlots();
    ShutdownTransport();
    m_transport = m_transportFactory();
    if (!m_transport || !m_transport->StartHost(port, kMaxPlayers, bindAddress)) {
        m_transport.reset();
        return false;
    }
    m_guidMap.clear();
    const uint64_t ownGuid = m_transport->GetOwnGuid();
    SPlayerSlot& slot = m_slots[0];
    slot = SPlayerSlot();
    slot.playerNumber = 0;
    slot.name = playerName.substr(0, kMaxPlayerNameLength);
    slot.hasName = true;
    slot.guid = ownGuid;
    m_playerCount = 1;
    m_joined = 1;
    m_ownPlayerNumber = 0;
    m_ownSlot = 0;
    m_host = 1;
    m_networkGame = 1;
    m_lobbyClosed = 0;
    m_gameTimerStarted = 0;
    m_versionReceived = 0;
    NetLine("I AM HOST!!!! %llu\n", static_cast<unsigned long long>(ownGuid));
    return true;
}

void CPeer2Peer::SendHello(const std::string& playerName) {
    if (!m_transport) return;
    std::vector<uint8_t> message{kNetMessageHello};
    message.insert(message.end(), playerName.begin(), playerName.end());
    SendMessage(m_transport->GetHostConnection(), message);
}

void CPeer2Peer::LeaveNetworkGame() {
    ShutdownTransport();
    m_guidMap.clear();
    m_awaitingHello.clear();
    m_host = 0;
    m_networkGame = 0;
    m_lobbyClosed = 0;
    m_gameTimerStarted = 0;
}

void CPeer2Peer::CloseLobby() {
    m_lobbyClosed = 1;
    while (!m_awaitingHello.empty()) {
        const uint64_t connection = m_awaitingHello.begin()->first;
        NetLine("Closed connection %llu: the game started before its hello\n", static_cast<unsigned long long>(connection));
        RefuseConnection(connection);
    }
}

bool CPeer2Peer::IsLobbyClosed() const { return m_lobbyClosed || g_sessionReady; }

void CPeer2Peer::RefuseConnection(uint64_t connection) {
    m_awaitingHello.erase(connection);
    if (m_transport) m_transport->Reset(connection);
}

void CPeer2Peer::ResetPlayerSlots() {
    for (SPlayerSlot& slot : m_slots) {
        slot.name.clear();
        slot.hasName = false;
        slot.country = -1;
        slot.left = 0;
        slot.ready = 0;
        slot.checkValue = 0;
        slot.started = 0;
    }
    m_playerCount = m_networkGame ? 0 : 1;
}

void CPeer2Peer::PumpNetwork() {
    size_t bytes = 0;
    for (int handled = 0; m_transport && handled < kMaxMessagesPerPump && bytes < kMaxBytesPerPump; ++handled) {
        std::optional<SNetPacket> packet = m_transport->Receive();
        if (!packet) break;
        bytes += packet->data.size();
        HandleMessage(packet->data, packet->sender);
    }
    DropSilentConnections();
}

void CPeer2Peer::DropSilentConnections() {
    if (!m_host || !m_transport) {
        m_awaitingHello.clear();
        return;
    }
    const int64_t now = m_clock();
    for (auto entry = m_awaitingHello.begin(); entry != m_awaitingHello.end();) {
        if (now - entry->second < kHelloTimeoutMs) {
            ++entry;
            continue;
        }
        NetLine("Closed connection %llu: no hello within %d s\n", static_cast<unsigned long long>(entry->first),
                static_cast<int>(kHelloTimeoutMs / 1000));
        // At once: a graceful close would keep the place until the silent side answered.
        m_transport->Reset(entry->first);
        entry = m_awaitingHello.erase(entry);
    }
}

void CPeer2Peer::HandleMessage(const std::vector<uint8_t>& message, uint64_t sender) {
    if (message.empty()) return;
    const std::span<const uint8_t> body = std::span<const uint8_t>(message).subspan(1);
    switch (message[0]) {
        case kNetNewIncomingConnection:
            OnConnected(sender);
            break;
        case kNetConnectionFlooded:
            NetLine("Closed connection %llu: more than %d bytes waited to be handled\n",
                    static_cast<unsigned long long>(sender), static_cast<int>(kMaxQueuedBytesPerConnection));
            OnDisconnected(sender);
            break;
        case kNetDisconnectionNotification:
        case kNetConnectionLost:
            OnDisconnected(sender);
            break;
        case kNetMessageVersion:
            OnVersionRecord(body, sender);
            break;
        case kNetMessageEvent:
            OnEventPacket(body, sender);
            break;
        case kNetMessageHello:
            OnHello(body, sender);
            break;
        case kNetMessageOwnNumber:
            OnOwnNumber(body, sender);
            break;
        case kNetMessagePlayerLeft:
            OnPlayerLeftMessage(body, sender);
            break;
        default:
            break;
    }
}

void CPeer2Peer::OnConnected(uint64_t sender) {
    std::printf("A remote system has successfully connected.\n");
    // A machine that was not in the lobby has no part in the game, nor in its events.
    if (m_host && IsLobbyClosed()) {
        NetLine("Refused connection %llu: the game has started\n", static_cast<unsigned long long>(sender));
        RefuseConnection(sender);
        return;
    }
    if (m_host) m_awaitingHello[sender] = m_clock();
    SendMessage(sender, EncodeVersionMessage(GetVersionRecord()));
}

void CPeer2Peer::OnDisconnected(uint64_t sender) {
    m_awaitingHello.erase(sender);
    int player = FindPlayerOfGuid(sender);
    if (m_host) {
        // A connection that never said hello has no slot: its going changes nothing.
        if (player < 0) {
            NetLine("Ignored the departure of connection %llu, which has no player\n",
                    static_cast<unsigned long long>(sender));
            return;
        }
    } else {
        // A client's only connection is the one to the host.
        if (m_transport && sender != m_transport->GetHostConnection()) return;
        if (player < 0) player = 0;
    }
    PlayerLeft(player, LowHalf(sender));
    BroadcastPlayerLeft(player, LowHalf(sender));
}

bool CPeer2Peer::IsFromHost(uint8_t id, uint64_t sender) const {
    if (m_host) {
        NetLine("Ignored message %d from connection %llu: only the host sends it\n", id,
                static_cast<unsigned long long>(sender));
        return false;
    }
    if (!m_transport || sender != m_transport->GetHostConnection()) {
        NetLine("Ignored message %d from connection %llu, which is not the host\n", id,
                static_cast<unsigned long long>(sender));
        return false;
    }
    return true;
}

void CPeer2Peer::OnVersionRecord(std::span<const uint8_t> body, uint64_t sender) {
    if (!IsFromHost(kNetMessageVersion, sender)) return;
    if (!DecodeVersionMessage(body, m_remoteVersion)) {
        // An empty record matches no build: the lobby refuses the host.
        NetLine("Version record of %d bytes is too short\n", static_cast<int>(body.size()));
        m_remoteVersion = SVersionRecord();
    }
    // Set either way, so that the lobby compares (and refuses) instead of waiting.
    m_versionReceived = 1;
}

bool CPeer2Peer::AcceptFromClient(std::span<const uint8_t> data, uint64_t sender, int& senderSlot) {
    senderSlot = FindPlayerOfGuid(sender);
    const int type = EventBytes::ReadU16(data, 0);
    if (senderSlot < 0) {
        NetLine("Refused event %d from connection %llu, which has no player\n", type,
                static_cast<unsigned long long>(sender));
        return false;
    }
    const EBlockCheck form = CheckReceivedBlock(data);
    if (form != EBlockCheck::kAccepted) {
        NetLine("Refused event %d from player %d: a malformed or unsupported block\n", type, senderSlot);
        return false;
    }
    // Once the game is under way a player is its country: a slot without one has no say.
    if (IsLobbyClosed() && m_slots[senderSlot].country <= 0) {
        NetLine("Refused event %d (%s) from player %d: it plays no country\n", type, EventTypeName(type).c_str(),
                senderSlot);
        return false;
    }
    // Countries are chosen in the lobby; once the session is set up the choice is made.
    if (type == APPMSG_COUNTRY && g_sessionReady) {
        NetLine("Refused event %d (%s) from player %d: the game has started\n", type, EventTypeName(type).c_str(),
                senderSlot);
        return false;
    }
    return true;
}

bool CPeer2Peer::MayClientSend(std::span<const uint8_t> data, int senderSlot) {
    const int type = EventBytes::ReadU16(data, 0);
    if (senderSlot < 0 || senderSlot >= kMaxPlayers) return false;
    const char* detail = nullptr;
    const ENetAuthority authority = CheckNetAuthority(data, senderSlot, m_slots[senderSlot], &detail);
    if (authority == ENetAuthority::kNotAllowed) {
        NetLine("Refused event %d (%s) from player %d: %s: %s\n", type, EventTypeName(type).c_str(), senderSlot,
                NetAuthorityText(authority), detail ? detail : "");
        return false;
    }
    if (authority != ENetAuthority::kAccepted) {
        NetLine("Refused event %d (%s) from player %d: %s\n", type, EventTypeName(type).c_str(), senderSlot,
                NetAuthorityText(authority));
        return false;
    }
    // An answer is taken once: the offer it answers is used up as it is relayed.
    TakeClientRequest(static_cast<uint16_t>(type), data);
    return true;
}

void CPeer2Peer::OnEventPacket(std::span<const uint8_t> body, uint64_t sender) {
    if (!m_host && !IsFromHost(kNetMessageEvent, sender)) return;
    if (body.size() < 2) {
        NetLine("Dropped an event message without its length\n");
        return;
    }
    const size_t length = EventBytes::ReadU16(body, 0);
    if (length < kMinEventPacketLength || length > body.size()) {
        NetLine("Dropped an event message of %d bytes whose length field says %d\n", static_cast<int>(body.size()),
                static_cast<int>(length));
        return;
    }
    // One buffer serves every packet; it grows to the longest and never shrinks.
    if (length > m_receiveBuffer.size()) m_receiveBuffer.resize(length);
    std::fill(m_receiveBuffer.begin(), m_receiveBuffer.end(), 0);
    std::copy_n(body.begin(), length, m_receiveBuffer.begin());
    const std::span<const uint8_t> packet(m_receiveBuffer.data(), length);

    int senderSlot = 0;
    if (m_host && !AcceptFromClient(packet.subspan(2), sender, senderSlot)) return;
    std::unique_ptr<CVQNetEvent> netEvent = CVQNetEvent::FromPacket(packet);
    std::unique_ptr<CVQEvent> event = netEvent ? netEvent->CreateEvent(!m_host) : nullptr;
    if (!event) return;
    // The sender is the number the player was given, which its slot keeps after a departure.
    event->SetSenderPlayer(m_host ? m_slots[senderSlot].playerNumber : senderSlot);
    if (m_host) event = std::make_unique<CVQClientPacketEvent>(std::move(event), packet, sender);
    g_scheduler.PushReceived(std::move(event));
}

bool TakeClientPacket(CVQEvent& queued) {
    auto* packet = dynamic_cast<CVQClientPacketEvent*>(&queued);
    return packet && packet->Take();
}

bool CPeer2Peer::TakeFromClient(CVQEvent& event, std::span<const uint8_t> packet, uint64_t sender) {
    // The slots may have moved down since the packet arrived (a departure in the lobby): it is
    // judged against its sender's slot as it is now, and what a departed player left is dropped.
    const int slot = FindPlayerOfGuid(sender);
    if (slot < 0) {
        NetLine("Dropped event %d from connection %llu, which has left\n", EventBytes::ReadU16(packet, 2),
                static_cast<unsigned long long>(sender));
        return false;
    }
    if (!MayClientSend(packet.subspan(2), slot)) return false;
    LogReceivedEvent(EventBytes::ReadU16(packet, 2));
    // A country choice is a request: the host's answer, not the request, reaches the others.
    // A country's order and a pause request go out with the host's own work as they run here.
    const uint16_t type = EventBytes::ReadU16(packet, 2);
    if (IsRunOnTheHostsWord(type)) {
        event.SetSend(true);
    } else if (type != APPMSG_COUNTRY && m_transport) {
        std::vector<uint8_t> relay{kNetMessageEvent};
        relay.insert(relay.end(), packet.begin(), packet.end());
        m_transport->Broadcast(relay, sender);
    }
    return true;
}

void CPeer2Peer::OnHello(std::span<const uint8_t> body, uint64_t sender) {
    if (!m_host) {
        NetLine("Ignored a hello: only the host takes players in\n");
        return;
    }
    if (FindPlayerOfGuid(sender) >= 0) {
        NetLine("Ignored a second hello from connection %llu\n", static_cast<unsigned long long>(sender));
        return;
    }
    if (IsLobbyClosed()) {
        NetLine("Refused a hello from connection %llu: the game has started\n", static_cast<unsigned long long>(sender));
        RefuseConnection(sender);
        return;
    }
    if (m_playerCount < 0 || m_playerCount >= kMaxPlayers) {
        NetLine("Refused a player: all %d slots are in use\n", kMaxPlayers);
        RefuseConnection(sender);
        return;
    }
    m_awaitingHello.erase(sender);
    const int number = m_playerCount;
    m_guidMap[sender] = number;
    std::vector<uint8_t> answer{kNetMessageOwnNumber};
    WriteBigEndian32(answer, static_cast<uint32_t>(number));
    SendMessage(sender, answer);

    // The name ends at a zero byte, if any, shows as plain characters and is cut to what a slot
    // holds.
    std::string name(body.begin(), body.end());
    name = PlainPeerText(name.substr(0, name.find('\0'))).substr(0, kMaxPlayerNameLength);
    SPlayerSlot& slot = m_slots[number];
    slot = SPlayerSlot();
    slot.playerNumber = number;
    slot.name = std::move(name);
    slot.hasName = true;
    slot.guid = sender;
    ++m_playerCount;
    ++m_joined;
    for (int i = 0; i < m_playerCount; ++i) SendPlayerData(i);
    m_playerListChanged = 1;
}

void CPeer2Peer::OnOwnNumber(std::span<const uint8_t> body, uint64_t sender) {
    if (!IsFromHost(kNetMessageOwnNumber, sender)) return;
    if (body.size() < 4) {
        NetLine("Ignored an own number message of %d bytes\n", static_cast<int>(body.size()));
        return;
    }
    m_ownPlayerNumber = static_cast<int32_t>(ReadBigEndian32(body, 0));
}

void CPeer2Peer::OnPlayerLeftMessage(std::span<const uint8_t> body, uint64_t sender) {
    if (body.size() < 8) {
        NetLine("Ignored a player left message of %d bytes\n", static_cast<int>(body.size()));
        return;
    }
    const int player = static_cast<int32_t>(ReadBigEndian32(body, 0));
    const uint32_t value = ReadBigEndian32(body, 4);
    if (!m_host) {
        if (IsFromHost(kNetMessagePlayerLeft, sender))
            g_scheduler.PushReceived(std::make_unique<CVQPlayerLeftInTurn>(player, value));
        return;
    }
    // On the host a client can only announce its own going, which then is its departure.
    const int senderSlot = FindPlayerOfGuid(sender);
    if (senderSlot < 0 || senderSlot != player) {
        NetLine("Ignored player left %d from connection %llu\n", player, static_cast<unsigned long long>(sender));
        return;
    }
    PlayerLeft(senderSlot, LowHalf(sender));
    BroadcastPlayerLeft(senderSlot, LowHalf(sender));
    if (m_transport) m_transport->Disconnect(sender);
}

void CPeer2Peer::PlayerLeft(int playerNumber, uint32_t) {
    const bool inSlots = playerNumber >= 0 && playerNumber < ClampedPlayerCount(*this);
    if (IsSessionRunning()) {
        if (playerNumber == 0) {
            PostSystemChatLine(g_text.Lookup("HOSTLEFT"));
            OpenHostDropQuestion();
            return;
        }
        if (!inSlots) {
            NetLine("Ignored the departure of player %d, who has no slot\n", playerNumber);
            return;
        }
        SPlayerSlot& slot = m_slots[playerNumber];
        PostSystemChatLine(FormatText(g_text.Lookup("CLIENTLEFT"), slot.name, g_text.Lookup(CountryTagFromId(slot.country))));
        slot.left = 1;
        slot.ready = 0;
        if (playerNumber == m_ownSlot) OpenHostDropQuestion();
        return;
    }
    if (!inSlots) {
        NetLine("Ignored the departure of player %d, who has no slot\n", playerNumber);
        return;
    }
    if (IsFrontEndActive()) PostSystemChatLine(FormatText(g_text.Lookup("LEFTMPGAME"), m_slots[playerNumber].name));
    if (!m_host) {
        RemovePlayerSlot(playerNumber);
        m_playerListChanged = 1;
    }
}

void CPeer2Peer::RemovePlayerSlot(int index) {
    const int count = ClampedPlayerCount(*this);
    if (index < 0 || index >= count) return;
    SPlayerSlot& departed = m_slots[index];
    // The departed machine's GUID goes too: a later notice for it must not name another player.
    const auto entry = m_guidMap.find(departed.guid);
    if (entry != m_guidMap.end() && entry->second == index) m_guidMap.erase(entry);
    if (departed.hasName) {
        departed.name.clear();
        departed.hasName = false;
        departed.playerNumber = 0;
        departed.country = -1;
    }
    --m_playerCount;
    // In the lobby the players' numbers follow their slots; in a game every machine goes on
    // sending the number it was given, so the moved slots keep theirs.
    const bool renumber = !IsSessionRunning();
    for (int from = index + 1; from < kMaxPlayers; ++from) {
        const int to = from - 1;
        m_slots[to] = std::move(m_slots[from]);
        if (m_ownPlayerNumber == from) m_ownPlayerNumber = to;
        // Slots past the old count are empty and have no GUID to map.
        if (from >= count) continue;
        m_guidMap[m_slots[to].guid] = to;
        // The player's number follows its slot as the machine's own number does; a number left
        // behind in the lobby would name no slot, and that player's ready event would never count.
        if (renumber && m_slots[to].playerNumber == from) m_slots[to].playerNumber = to;
    }
    m_slots[kMaxPlayers - 1] = SPlayerSlot();
    if (m_host)
        for (int i = 0; i < m_playerCount; ++i) SendPlayerData(i);
}

int CPeer2Peer::FindOwnSlot() {
    const int count = ClampedPlayerCount(*this);
    for (int i = 0; i < count; ++i) {
        if (m_slots[i].playerNumber == m_ownPlayerNumber) {
            m_ownSlot = i;
            return i;
        }
    }
    return m_playerCount;
}

void CPeer2Peer::SendCountryChoice() {
    if (!m_networkGame) return;
    const int own = std::clamp(m_ownSlot, 0, kMaxPlayers - 1);
    auto event = std::make_unique<CVQSetCountryEvent>(m_slots[own].playerNumber, m_slots[own].country, m_host);
    event->SetSend(true);
    event->SetRunLocally(false);
    CVQEvent::ProcessNow(std::move(event));
}

void CPeer2Peer::StartGame() {
    auto event = std::make_unique<CVQGenericEvent>(_CVQEVT_GAME_STARTED_, g_everyoneID);
    event->SetSend(true);
    event->SetRunLocally(true);
    g_scheduler.Push(std::move(event), true);
    m_bootUp = 0;
}

void CPeer2Peer::SendMessage(uint64_t connection, std::span<const uint8_t> message) {
    if (m_transport) m_transport->Send(connection, message);
}

void CPeer2Peer::Broadcast(const uint8_t* packet, int length) {
    if (!m_transport || !packet || length <= 0) return;
    std::vector<uint8_t> message{kNetMessageEvent};
    message.insert(message.end(), packet, packet + length);
    m_transport->Broadcast(message);
}

void CPeer2Peer::SendToPlayer(const uint8_t* packet, int length, int slot) {
    if (!m_transport || !packet || length <= 0 || slot < 0 || slot >= kMaxPlayers) return;
    std::vector<uint8_t> message{kNetMessageEvent};
    message.insert(message.end(), packet, packet + length);
    // The slots' GUIDs are the host's names for its connections; a client's one connection
    // goes to the host, the player of slot 0.
    if (m_host)
        SendMessage(m_slots[slot].guid, message);
    else if (slot == 0)
        SendMessage(m_transport->GetHostConnection(), message);
}

int CPeer2Peer::FindPlayerOfGuid(uint64_t guid) const {
    const auto found = m_guidMap.find(guid);
    return found != m_guidMap.end() ? found->second : -1;
}

// ---- Free functions on g_peer ------------------------------------------------------------------------------

std::unique_ptr<CPeer2Peer> CreatePeer2Peer() {
    auto peer = std::make_unique<CPeer2Peer>();
    g_peer = peer.get();
    return peer;
}

void ConnectToHost(const char* address, uint16_t port) {
    if (!g_peer) return;
    g_peer->ResetPlayerSlots();
    if (!address) return;
    g_peer->ShutdownTransport();
    g_peer->m_guidMap.clear();
    // The record of an earlier join must not stand in for this host's.
    g_peer->m_remoteVersion = SVersionRecord();
    g_peer->m_versionReceived = 0;
    g_peer->m_joined = 1;
    g_peer->m_transport = g_peer->m_transportFactory();
    if (!g_peer->m_transport) return;
    g_peer->m_transport->Connect(address, port, kConnectAttempts, kConnectAttemptDelayMs);
    NetLine("I AM CLIENT!!!! %llu\n", static_cast<unsigned long long>(g_peer->m_transport->GetOwnGuid()));
}

void BroadcastPlayerLeft(int playerNumber, uint32_t value) {
    if (!g_peer) return;
    std::vector<uint8_t> message{kNetMessagePlayerLeft};
    WriteBigEndian32(message, static_cast<uint32_t>(playerNumber));
    WriteBigEndian32(message, value);
    if (g_peer->m_transport) g_peer->m_transport->Broadcast(message);
    // In a running game the slot stays, marked left: numbers index the slots on every machine.
    if (g_peer->m_host && !IsSessionRunning()) g_peer->RemovePlayerSlot(playerNumber);
}

void SendPlayerData(int slot) {
    if (!g_peer || slot < 0 || slot >= kMaxPlayers || !g_peer->m_slots[slot].hasName) return;
    const SPlayerSlot& source = g_peer->m_slots[slot];
    CVQSendPlayerEventData record;
    record.header.type = _CVQEVT_PLAYER_DATA_;
    record.header.addressee = g_everyoneID;
    record.slot = slot;
    record.playerNumber = source.playerNumber;
    record.firstValue = source.firstValue;
    record.name = source.name;  // the record keeps 63 characters
    record.secondValue = source.secondValue;
    record.country = source.country;
    record.guid = source.guid;
    record.playerCount = g_peer->m_playerCount;
    NetLine("Sending %d (%s) %d %llu\n", static_cast<int>(_CVQEVT_PLAYER_DATA_),
            EventTypeName(_CVQEVT_PLAYER_DATA_).c_str(), slot, static_cast<unsigned long long>(source.guid));
    auto event = std::make_unique<CVQSendPlayerEvent>(record);
    event->SetSend(true);
    event->SetRunLocally(false);
    CVQEvent::ProcessNow(std::move(event));
}

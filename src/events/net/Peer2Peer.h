// CPeer2Peer g_peer, this machine's network peer: the player slots of the session, the
// transport under it, and the protocol of a star of one host and up to 31 clients. The pump
// turns received messages into game actions and events; the send operations put event packets
// on the wire. Main thread only (the transport works on its own thread).
//
// Messages (the first byte of every message is its id; integers big-endian):
//   135 version record  host -> a new connection   the 520 bytes of the record, reversed
//   136 event packet    any direction              u16 length (little-endian) and the data
//   137 hello           client -> host             the player's name, no terminator
//   139 own number      host -> the new client     int32 player number
//   140 player left     to every peer              int32 player number, uint32 low half of the GUID
// The host checks every packet a client sends (NetAuthority.h) before relaying and running it.
// A pump takes a bounded number of messages and bytes; the host closes a connection that has not
// said hello within kHelloTimeoutMs, and the transport one whose backlog passes its bound.
#pragma once

#include "persistence/VersionRecord.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class INetTransport;

constexpr int kMaxPlayers = 32;
constexpr uint16_t kGamePort = 7768;
constexpr int kConnectAttempts = 12;
constexpr int kConnectAttemptDelayMs = 500;
constexpr int kShutdownBlockMs = 1000;
// A slot's name holds at most this many characters; the player data carries 63.
constexpr size_t kMaxPlayerNameLength = 511;
// A player silent for this long (ms) shows in the lag window.
constexpr int32_t kLagLimitMs = 10000;
// A connection that has not said hello this long (ms) after it was made is closed, so that idle
// connections cannot hold the host's places.
constexpr int64_t kHelloTimeoutMs = 10000;
// Received bytes handled per pump: together with the message count it keeps a flood from
// holding a frame or multiplying into the relays. The rest waits for the next pump.
constexpr size_t kMaxBytesPerPump = 512 * 1024;

constexpr uint8_t kNetMessageVersion = 135;
constexpr uint8_t kNetMessageEvent = 136;
constexpr uint8_t kNetMessageHello = 137;
constexpr uint8_t kNetMessageOwnNumber = 139;
constexpr uint8_t kNetMessagePlayerLeft = 140;

struct SPlayerSlot {
    int32_t playerNumber = 0;
    int32_t firstValue = 0;
    std::string name;
    bool hasName = false;  // a released slot has none
    int32_t secondValue = 0;
    int32_t country = -1;  // -1: none chosen
    uint8_t left = 0;      // the player left during a game
    uint8_t ready = 0;     // its _CVQEVT_BOOTUP_READY_ arrived
    uint32_t checkValue = 0;
    uint8_t started = 0;  // its _CVQEVT_PLAYER_START_ arrived
    uint8_t filled = 0;   // the host's player data for the slot arrived
    int32_t lag = 0;      // ms since the player's last ping
    uint64_t guid = 0;
};

// The 520-byte version record as message 135 carries it: all its bytes reversed.
std::vector<uint8_t> EncodeVersionMessage(const SVersionRecord& record);
// False when the body (after the id) is shorter than the record.
bool DecodeVersionMessage(std::span<const uint8_t> body, SVersionRecord& record);

class CVQEvent;

class CPeer2Peer {
public:
    using TransportFactory = std::function<std::unique_ptr<INetTransport>()>;
    // Milliseconds of a steady clock; tests give their own.
    using Clock = std::function<int64_t()>;

    // The single-player state: no transport, one slot in use, every slot empty.
    CPeer2Peer();
    // Shuts the transport down (waiting up to a second for the notices to go out).
    virtual ~CPeer2Peer();
    CPeer2Peer(const CPeer2Peer&) = delete;
    CPeer2Peer& operator=(const CPeer2Peer&) = delete;

    // Where new transports come from (ENet unless a test gives its own).
    void SetTransportFactory(TransportFactory factory) { m_transportFactory = std::move(factory); }
    INetTransport* GetTransport() const { return m_transport.get(); }
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // The lobby's hosting: listens on the port for 32 connections and takes slot 0 for this
    // machine's player. False when the port cannot be taken.
    bool StartHost(const std::string& playerName, uint16_t port = kGamePort, const char* bindAddress = nullptr);
    // The lobby's joining, after the host's version record was found good: the hello.
    void SendHello(const std::string& playerName);
    // The lobby's leaving: shuts the transport down and clears the host and network-game flags.
    void LeaveNetworkGame();
    // The host's lobby has sent the load order: from now on no machine joins, and the
    // connections that have not said hello are closed at once.
    void CloseLobby();
    // The host takes no newcomer: its lobby has sent the load order, or a game runs.
    bool IsLobbyClosed() const;

    // Clears all 32 slots; the player count becomes 0 in a network game, else 1.
    void ResetPlayerSlots();
    // Handles every message the transport has received.
    void PumpNetwork();
    // Reacts to a player's departure (the value is carried, not used).
    void PlayerLeft(int playerNumber, uint32_t value = 0);
    void RemovePlayerSlot(int index);
    // The index of the slot holding the own player number, recorded as the own slot; the player
    // count when none does (the own slot then stays).
    int FindOwnSlot();
    void SendCountryChoice();
    // Posts _CVQEVT_GAME_STARTED_ to everyone and ends the boot-up phase.
    void StartGame();

    // An event packet (its length field included) as message 136 to every connected system.
    virtual void Broadcast(const uint8_t* packet, int length);
    // ... to the machine of one slot. A client reaches only the host (slot 0).
    virtual void SendToPlayer(const uint8_t* packet, int length, int slot);

    // The remote version record of message 135 and whether one arrived.
    const SVersionRecord& GetRemoteVersion() const { return m_remoteVersion; }
    bool HasRemoteVersion() const { return m_versionReceived != 0; }
    // On the host, where a client's packet runs: checks it against the game state that the host's
    // earlier work has left and against the slot its sender holds now (logging a refusal); when it
    // is taken, relays a request or answer to the other clients, or marks an order to be sent with
    // the host's own work.
    bool TakeFromClient(CVQEvent& event, std::span<const uint8_t> packet, uint64_t sender);
    // The player slot that the GUID (a connection on the host) belongs to; -1 when none.
    int FindPlayerOfGuid(uint64_t guid) const;
    const std::map<uint64_t, int>& GetGuidMap() const { return m_guidMap; }

    uint8_t m_bootUp = 0;
    uint8_t m_host = 0;         // this machine hosts the game
    uint8_t m_networkGame = 0;  // a network game (lobby or game) runs
    int32_t m_ownPlayerNumber = 0;
    int32_t m_ownSlot = 0;
    SPlayerSlot m_slots[kMaxPlayers];
    int32_t m_joined = 1;
    int32_t m_playerCount = 1;  // used slots
    uint8_t m_playerListChanged = 0;
    uint8_t m_lobbyClosed = 0;  // the host's lobby has sent the load order
    // The game's start-up is over: the start of its timer ran here or, on the host, was posted.
    uint8_t m_gameTimerStarted = 0;
    // From the load order to the start of the game's timer: when players report ready and started.
    bool IsStartingUp() const { return IsLobbyClosed() && !m_gameTimerStarted; }

private:
    friend void ConnectToHost(const char* address, uint16_t port);
    friend void BroadcastPlayerLeft(int playerNumber, uint32_t value);
    friend void SendPlayerData(int slot);

    void HandleMessage(const std::vector<uint8_t>& message, uint64_t sender);
    void OnConnected(uint64_t sender);
    void OnDisconnected(uint64_t sender);
    void OnVersionRecord(std::span<const uint8_t> body, uint64_t sender);
    void OnEventPacket(std::span<const uint8_t> body, uint64_t sender);
    void OnHello(std::span<const uint8_t> body, uint64_t sender);
    void OnOwnNumber(std::span<const uint8_t> body, uint64_t sender);
    void OnPlayerLeftMessage(std::span<const uint8_t> body, uint64_t sender);
    // On the host: the sender said hello and its packet has a sound form. Logs a refusal.
    bool AcceptFromClient(std::span<const uint8_t> data, uint64_t sender, int& senderSlot);
    // On the host: the slot's player may send the block now. Logs a refusal.
    bool MayClientSend(std::span<const uint8_t> data, int senderSlot);
    // On a client: the message came from the host. Logs a refusal.
    bool IsFromHost(uint8_t id, uint64_t sender) const;
    void SendMessage(uint64_t connection, std::span<const uint8_t> message);
    void ShutdownTransport();
    // On the host: closes the connections that did not say hello in time.
    void DropSilentConnections();
    // On the host: closes a connection at once, before it has a player.
    void RefuseConnection(uint64_t connection);

    std::unique_ptr<INetTransport> m_transport;
    TransportFactory m_transportFactory;
    std::map<uint64_t, int> m_guidMap;  // GUID (on the host: connection) -> slot
    std::map<uint64_t, int64_t> m_awaitingHello;  // on the host: connection -> when it was made
    Clock m_clock;
    std::vector<uint8_t> m_receiveBuffer;
    SVersionRecord m_remoteVersion;
    int32_t m_versionReceived = 0;
};

extern CPeer2Peer* g_peer;

// The host's judgement of a queued client packet (`CPeer2Peer::TakeFromClient`) without running
// it; false for any other event.
bool TakeClientPacket(CVQEvent& queued);
// Makes the peer and installs it as g_peer.
std::unique_ptr<CPeer2Peer> CreatePeer2Peer();
// Starts this machine as a client of the host at the address; a null address only clears the
// slots.
void ConnectToHost(const char* address, uint16_t port = kGamePort);
// Sends message 140 to every connected system; on the host also removes the slot.
void BroadcastPlayerLeft(int playerNumber, uint32_t value);
// The host's announcement of one slot to every peer.
void SendPlayerData(int slot);

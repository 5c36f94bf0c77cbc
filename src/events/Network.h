// The network front g_network and the machine's peer g_peer: whether a network game runs,
// whether this machine hosts it, and the player slots of the session. A null g_network or
// g_peer means a single-player game.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxPlayers = 32;

struct SPlayerSlot {
    int32_t playerNumber = 0;
    int32_t firstValue = 0;
    std::string name;
    int32_t secondValue = 0;
    int32_t country = -1;  // -1: none chosen
    uint8_t left = 0;      // the player left during a game
    uint8_t ready = 0;     // its _CVQEVT_BOOTUP_READY_ arrived
    uint32_t checkValue = 0;
    uint8_t started = 0;  // its _CVQEVT_PLAYER_START_ arrived
    uint8_t filled = 0;
    int32_t lag = 0;  // ms since the player's last ping
    uint64_t guid = 0;
};

class CPeer2Peer {
public:
    CPeer2Peer() = default;
    virtual ~CPeer2Peer() = default;
    CPeer2Peer(const CPeer2Peer&) = delete;
    CPeer2Peer& operator=(const CPeer2Peer&) = delete;

    // Sends an event packet (its length field included) to every connected system.
    virtual void Broadcast(const uint8_t* packet, int length);
    // Handles every packet that has arrived; the main loop calls it on every pass.
    virtual void PumpNetwork();

    uint8_t m_bootUp = 0;
    uint8_t m_host = 0;         // this machine hosts the game
    uint8_t m_networkGame = 0;  // a network game (lobby or game) runs
    int32_t m_ownPlayerNumber = 0;
    int32_t m_ownSlot = 0;
    SPlayerSlot m_slots[kMaxPlayers];
    int32_t m_joined = 1;
    int32_t m_playerCount = 1;  // used slots
    uint8_t m_playerListChanged = 0;
};

class CNetwork {
public:
    CNetwork() = default;
    virtual ~CNetwork() = default;

    // A peer exists and its network-game flag is set.
    bool IsNetworkGame() const;
    // This machine hosts the network game.
    bool IsHost() const;
    // 1 or less: a single-player game.
    int GetPlayerCount() const;
    int GetLocalPlayerNumber() const;
    SPlayerSlot* GetPlayerSlots() const;
    // Pumps the peer (every main-loop pass).
    void Pump();
    // The boot-up step of a network game waiting to start (twice in every game frame).
    void StartBootUp();
};

extern CNetwork* g_network;
extern CPeer2Peer* g_peer;

// A network game runs and this machine does not host it: it sends its requests to the host.
bool IsNetworkClient();

class CVQNetEvent;
// Sends one wrapped event to the player of the slot.
void SendEventToPlayer(CVQNetEvent& event, int slot);
// Adds the time from one raw tick count to another to the lag of every other present player;
// true when one of them now lags.
bool AccumulatePlayerLag(int from, int to);

// The network front g_network and the machine's peer g_peer: whether a network game runs,
// whether this machine hosts it, and the player slots of the session. A null g_network or
// g_peer means a single-player game.
#pragma once

#include "events/net/Peer2Peer.h"

#include <cstdint>
#include <memory>

class CVQNetEvent;

class CNetwork {
public:
    // Makes the peer (CreatePeer2Peer) unless noPeer is set or a peer exists already.
    explicit CNetwork(bool noPeer = true);
    virtual ~CNetwork();
    CNetwork(const CNetwork&) = delete;
    CNetwork& operator=(const CNetwork&) = delete;

    // Deletes the peer this object made (program shutdown).
    void DeletePeer();

    // A peer exists and its network-game flag is set.
    bool IsNetworkGame() const;
    // This machine hosts the network game.
    bool IsHost() const;
    // 1 or less: a single-player game.
    int GetPlayerCount() const;
    // The own slot, which is the own player number while the slots are in step.
    int GetLocalPlayerNumber() const;
    SPlayerSlot* GetPlayerSlots() const;
    // Handles the received messages.
    void Pump();
    // The boot-up step, twice per game frame: reports this player ready and, on the host, starts
    // the game once every present player is.
    void StartBootUp();

private:
    std::unique_ptr<CPeer2Peer> m_peer;
};

extern CNetwork* g_network;

// A network game runs and this machine does not host it: it sends its requests to the host.
bool IsNetworkClient();
// A network game runs and this machine hosts it: what it decides reaches the others as events.
bool IsNetworkHost();
// Sends one wrapped event to the machine of one slot, logged and counted.
void SendEventToPlayer(CVQNetEvent& event, int slot);
// Adds the elapsed ms to the lag of every other present player; true when one has reached
// kLagLimitMs.
bool AccumulatePlayerLag(int32_t from, int32_t to);

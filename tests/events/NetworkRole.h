// The machine's part in a test game: single player, or host or client of a network game,
// set through the test's own network objects.
#pragma once

#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"

enum class ERole { kSinglePlayer, kHost, kClient };

inline const char* RoleName(ERole role) {
    switch (role) {
        case ERole::kSinglePlayer: return "single";
        case ERole::kHost: return "host";
        case ERole::kClient: return "client";
    }
    return "?";
}

// A network game has `players` players; single player leaves no network object.
inline void SetNetworkRole(ERole role, CNetwork& network, CPeer2Peer& peer, int players = 2) {
    if (role == ERole::kSinglePlayer) {
        g_network = nullptr;
        g_peer = nullptr;
        return;
    }
    g_network = &network;
    g_peer = &peer;
    peer.m_networkGame = 1;
    peer.m_host = role == ERole::kHost ? 1 : 0;
    peer.m_playerCount = players;
}

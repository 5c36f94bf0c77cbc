// A network game's stack for one test case: `g_network` and `g_peer` point at it while it stands
// (unless the case plays alone), and are reset with the scheduler emptied however the case ends,
// so a failed assertion leaves later tests no pointer to a destroyed stack.
#pragma once

#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"

// This machine's seat in the case's game; alone, nothing is installed and the game is
// single-player.
enum class ENetworkSeat { kAlone, kHost, kClient };

struct SNetworkStack {
    CNetwork network;
    CPeer2Peer peer;

    explicit SNetworkStack(ENetworkSeat seat = ENetworkSeat::kHost, int players = 1) {
        peer.m_networkGame = 1;
        peer.m_host = seat == ENetworkSeat::kHost ? 1 : 0;
        peer.m_playerCount = players;
        if (seat == ENetworkSeat::kAlone) return;
        g_network = &network;
        g_peer = &peer;
    }
    ~SNetworkStack() {
        g_network = nullptr;
        g_peer = nullptr;
        g_scheduler.RemoveAll();
    }
    SNetworkStack(const SNetworkStack&) = delete;
    SNetworkStack& operator=(const SNetworkStack&) = delete;
};

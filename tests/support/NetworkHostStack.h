// A network host's stack for one test case: `g_network` and `g_peer` point at it while it stands
// (when installed), and are reset with the scheduler emptied however the case ends, so a failed
// assertion leaves later tests no pointer to a destroyed stack.
#pragma once

#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"

struct SNetworkHostStack {
    CNetwork network;
    CPeer2Peer peer;

    explicit SNetworkHostStack(bool installed = true) {
        peer.m_networkGame = 1;
        peer.m_host = 1;
        if (!installed) return;
        g_network = &network;
        g_peer = &peer;
    }
    ~SNetworkHostStack() {
        g_network = nullptr;
        g_peer = nullptr;
        g_scheduler.RemoveAll();
    }
    SNetworkHostStack(const SNetworkHostStack&) = delete;
    SNetworkHostStack& operator=(const SNetworkHostStack&) = delete;
};

/*
 * Session queries read g_peer afresh on each call and fall back to single-player answers while it
 * is null.
 */
#include "events/Network.h"

CNetwork* g_network = nullptr;
CPeer2Peer* g_peer = nullptr;

void CPeer2Peer::Broadcast(const uint8_t*, int) {}

void CPeer2Peer::PumpNetwork() {}

void CNetwork::Pump() {
    if (g_peer) g_peer->PumpNetwork();
}

void CNetwork::StartBootUp() {}

void SendEventToPlayer(CVQNetEvent&, int) {}

bool AccumulatePlayerLag(int, int) { return false; }

bool CNetwork::IsNetworkGame() const { return g_peer && g_peer->m_networkGame; }

bool CNetwork::IsHost() const { return g_peer && g_peer->m_host; }

int CNetwork::GetPlayerCount() const { return g_peer ? g_peer->m_playerCount : 1; }

int CNetwork::GetLocalPlayerNumber() const { return g_peer ? g_peer->m_ownSlot : 0; }

// Points into the peer's own array, so it dies with the peer; null without one.
SPlayerSlot* CNetwork::GetPlayerSlots() const { return g_peer ? g_peer->m_slots : nullptr; }

// False on the host and in single-player; g_network is tested before its methods are called.
bool IsNetworkClient() { return g_network && g_network->IsNetworkGame() && !g_network->IsHost(); }

#include "events/Network.h"

CNetwork* g_network = nullptr;
CPeer2Peer* g_peer = nullptr;

void CPeer2Peer::Broadcast(const uint8_t*, int) {}

bool CNetwork::IsNetworkGame() const { return g_peer && g_peer->m_networkGame; }

bool CNetwork::IsHost() const { return g_peer && g_peer->m_host; }

int CNetwork::GetPlayerCount() const { return g_peer ? g_peer->m_playerCount : 1; }

int CNetwork::GetLocalPlayerNumber() const { return g_peer ? g_peer->m_ownSlot : 0; }

SPlayerSlot* CNetwork::GetPlayerSlots() const { return g_peer ? g_peer->m_slots : nullptr; }

bool IsNetworkClient() { return g_network && g_network->IsNetworkGame() && !g_network->IsHost(); }

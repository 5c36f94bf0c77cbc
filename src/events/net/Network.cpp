/*
 * Gives the rest of the game one place to ask about the network session, and answers from g_peer,
 * falling back to single-player values when there is none. CNetwork may own that peer. StartBootUp
 * announces this machine as ready and lets the host start the game, SendEventToPlayer sends to one
 * slot, and AccumulatePlayerLag tracks how long the others have been silent.
 */
#include "events/net/Network.h"

#include "core/Diagnostics.h"
#include "core/GameDate.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "persistence/Game.h"

#include <algorithm>
#include <limits>

CNetwork* g_network = nullptr;

// A peer that already exists is used through g_peer but not owned: m_peer stays empty, and
// DeletePeer then leaves that peer alone.
CNetwork::CNetwork(bool noPeer) {
    if (!noPeer && !g_peer) m_peer = CreatePeer2Peer();
}

CNetwork::~CNetwork() { DeletePeer(); }

void CNetwork::DeletePeer() {
    if (!m_peer) return;
    // Cleared before the peer is destroyed, so g_peer does not point at a dead object.
    if (g_peer == m_peer.get()) g_peer = nullptr;
    m_peer.reset();
}

bool CNetwork::IsNetworkGame() const { return g_peer && g_peer->m_networkGame; }

bool CNetwork::IsHost() const { return g_peer && g_peer->m_host; }

int CNetwork::GetPlayerCount() const { return g_peer ? g_peer->m_playerCount : 1; }

// This is the slot index, not m_ownPlayerNumber, which StartBootUp sends.
int CNetwork::GetLocalPlayerNumber() const { return g_peer ? g_peer->m_ownSlot : 0; }

// Null without a peer, so test it before indexing.
SPlayerSlot* CNetwork::GetPlayerSlots() const { return g_peer ? g_peer->m_slots : nullptr; }

void CNetwork::Pump() {
    if (g_peer) g_peer->PumpNetwork();
}

void CNetwork::StartBootUp() {
    if (!g_peer || !g_peer->m_bootUp || !g_peer->m_networkGame) return;
    const uint32_t checkValue = g_game ? g_game->m_checkValue : 0;
    auto ready = std::make_unique<CVQBootUpEvent>(_CVQEVT_BOOTUP_READY_, g_peer->m_ownPlayerNumber,
                                                  static_cast<int32_t>(checkValue));
    ready->SetSend(true);
    ready->SetRunLocally(true);
    g_scheduler.Push(std::move(ready), true);
    // A client announces itself once; the host waits for everyone still present.
    if (!g_peer->m_host) {
        // Makes the guard at the top return on the next call.
        g_peer->m_bootUp = 0;
        return;
    }
    // Keeps the loop within kMaxPlayers slots whatever the count says.
    const int count = std::clamp(g_peer->m_playerCount, 0, kMaxPlayers);
    int present = 0;
    int readyPlayers = 0;
    for (int i = 0; i < count; ++i) {
        if (!g_peer->m_slots[i].left) ++present;
        if (g_peer->m_slots[i].ready) ++readyPlayers;
    }
    if (readyPlayers >= present) g_peer->StartGame();
}

// False outside a network game too, so a false answer does not mean this machine is the host.
bool IsNetworkClient() { return g_network && g_network->IsNetworkGame() && !g_network->IsHost(); }

bool IsNetworkHost() { return g_network && g_network->IsNetworkGame() && g_network->IsHost(); }

// Unlike BroadcastPacket, it logs and counts nothing without a peer, and it does not write the
// traffic table.
void SendEventToPlayer(CVQNetEvent& event, int slot) {
    if (!g_peer) return;
    CNetlogLock lock;
    const int type = event.GetType();
    const std::string name = EventTypeName(type);
    if (IsGameWorldShown()) {
        const CGameDate& date = GetCurrentDate();
        LogNet("%d-%02d-%02d-%0d : Sending %d (%s)\n", date.GetYear(), date.GetMonth(), date.GetDay(), date.GetHour(),
               type, name.c_str());
    } else {
        LogNet("Sending %d (%s) %d\n", type, name.c_str(), slot);
    }
    const std::span<const uint8_t> packet = event.GetPacket();
    g_peer->SendToPlayer(packet.data(), static_cast<int>(packet.size()), slot);
    CountTraffic(type, event.GetPacketLength());
}

bool AccumulatePlayerLag(int32_t from, int32_t to) {
    if (!g_peer) return false;
    // Subtracted in 64 bits, since two int32 times can lie further apart than int32 holds.
    const int64_t elapsed = static_cast<int64_t>(to) - from;
    const int count = std::clamp(g_peer->m_playerCount, 0, kMaxPlayers);
    bool lagging = false;
    for (int i = 0; i < count; ++i) {
        SPlayerSlot& slot = g_peer->m_slots[i];
        if (i == g_peer->m_ownSlot || slot.left) continue;
        // A player never heard from stays at the top instead of wrapping round.
        slot.lag = static_cast<int32_t>(std::clamp<int64_t>(slot.lag + elapsed, std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max()));
        // No early return here: the remaining slots must still get their elapsed time.
        if (slot.lag >= kLagLimitMs) lagging = true;
    }
    return lagging;
}

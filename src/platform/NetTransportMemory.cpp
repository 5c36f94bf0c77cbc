/*
 * Connects transports by plain pointers. A connection is a pair of entries, one in each side's
 * m_links, that name the other transport and the identifier used there; Send follows its entry and
 * puts the bytes straight into the other side's queue, where Receive finds them. Both entries are
 * made and removed together, and Shutdown, which the destructor calls, removes the rest, so no
 * link points to a destroyed transport. There is no thread or lock: a delayed join moves on only
 * when Connect or Receive calls PollJoin.
 */
#include "platform/NetTransportMemory.h"

#include <algorithm>

std::unique_ptr<CMemoryTransport> CMemoryNetwork::MakeTransport() { return std::make_unique<CMemoryTransport>(*this); }

CMemoryTransport::CMemoryTransport(CMemoryNetwork& network) : m_network(network), m_ownGuid(network.NextId()) {}

CMemoryTransport::~CMemoryTransport() { Shutdown(0); }

bool CMemoryTransport::StartHost(uint16_t port, int maxConnections, const char*) {
    if (m_listening || maxConnections <= 0) return false;
    // The counter is raised before use, so the first host of a network that asks for 0 gets 40001.
    // If that port is already taken, the call fails and does not try the next one.
    if (port == 0) port = ++m_network.m_lastPort;
    if (m_network.m_hosts.contains(port)) return false;
    m_network.m_hosts[port] = this;
    m_listening = true;
    m_port = port;
    m_maxConnections = maxConnections;
    return true;
}

bool CMemoryTransport::Connect(const char* host, uint16_t port, int attempts, int delayMs) {
    if (m_listening || !host || attempts <= 0) return false;
    if (m_network.m_connectDelayMs > 0 && m_network.m_clock) {
        m_joinPort = port;
        m_attemptStarts.clear();
        m_join.Start(attempts, delayMs, m_network.m_clock());
        PollJoin();
        return true;
    }
    // A failed join still returns true, as the interface has it: the outcome comes as a notice.
    // The attempt count and delay play no part on this path.
    if (!Establish(port)) Deliver(kNetConnectionAttemptFailed, 0);
    return true;
}

bool CMemoryTransport::Establish(uint16_t port) {
    const auto found = m_network.m_hosts.find(port);
    CMemoryTransport* server = found != m_network.m_hosts.end() ? found->second : nullptr;
    if (!server || static_cast<int>(server->m_links.size()) >= server->m_maxConnections) return false;
    // On a fresh network two transports take 0x1001 and 0x1002, so their connection is 0x1003 on
    // the client and 0x1004 on the host. Each side stores the other's number as remoteId.
    const uint64_t here = m_network.NextId();
    const uint64_t there = m_network.NextId();
    m_links[here] = {server, there};
    server->m_links[there] = {this, here};
    m_hostConnection = here;
    server->Deliver(kNetNewIncomingConnection, there);
    Deliver(kNetConnectionAccepted, here);
    return true;
}

void CMemoryTransport::PollJoin() {
    if (!m_join.IsActive()) return;
    const int64_t now = m_network.m_clock();
    const int64_t delay = m_network.m_connectDelayMs;
    // An attempt whose answer is due succeeds, or fails when the host is not there to answer.
    while (!m_attemptStarts.empty() && m_attemptStarts.front() + delay <= now) {
        m_attemptStarts.erase(m_attemptStarts.begin());
        if (Establish(m_joinPort)) {
            m_join.Stop();
            m_attemptStarts.clear();
            return;
        }
    }
    // Checked after the due answers, so one that falls due exactly at the end still counts. With 3
    // attempts 100 ms apart and a connect delay of 300 ms, the first attempt succeeds at 300, just
    // as the window closes.
    if (m_join.IsWindowOver(now)) {
        m_join.Stop();
        m_attemptStarts.clear();
        Deliver(kNetConnectionAttemptFailed, 0);
        return;
    }
    if (m_join.TakeDueAttempt(now)) m_attemptStarts.push_back(now);
}

bool CMemoryTransport::Send(uint64_t connection, std::span<const uint8_t> message) {
    const auto found = m_links.find(connection);
    if (found == m_links.end() || message.empty()) return false;
    // The other side drops what would pass for a notice, as a real transport does.
    if (message[0] < kNetFirstRemoteMessage) return true;
    found->second.remote->Arrive(message, found->second.remoteId);
    return true;
}

// Runs on the receiving transport, and `connection` is this side's identifier for the link.
void CMemoryTransport::Arrive(std::span<const uint8_t> message, uint64_t connection) {
    if (message.size() > kMaxNetMessageSize) return;
    size_t& queued = m_queuedBytes[connection];
    queued += message.size();
    if (queued <= kMaxQueuedBytesPerConnection) {
        m_received.push_back({{message.begin(), message.end()}, connection});
        return;
    }
    std::erase_if(m_received, [connection](const SNetPacket& packet) { return packet.sender == connection; });
    m_queuedBytes.erase(connection);
    const auto found = m_links.find(connection);
    if (found == m_links.end()) return;
    const SLink link = found->second;
    m_links.erase(found);
    link.remote->m_links.erase(link.remoteId);
    // The sender hears an ordinary disconnection; only the side that was flooded gets the flood
    // notice.
    link.remote->Deliver(kNetDisconnectionNotification, link.remoteId);
    Deliver(kNetConnectionFlooded, connection);
}

void CMemoryTransport::Broadcast(std::span<const uint8_t> message, uint64_t except) {
    for (const auto& [id, link] : m_links)
        if (id != except) Send(id, message);
}

std::optional<SNetPacket> CMemoryTransport::Receive() {
    PollJoin();
    if (m_received.empty()) return std::nullopt;
    SNetPacket packet = std::move(m_received.front());
    m_received.pop_front();
    const auto queued = m_queuedBytes.find(packet.sender);
    if (queued != m_queuedBytes.end()) queued->second -= std::min(queued->second, packet.data.size());
    return packet;
}

void CMemoryTransport::Disconnect(uint64_t connection) {
    if (!m_links.contains(connection)) return;
    std::erase_if(m_received, [connection](const SNetPacket& packet) { return packet.sender == connection; });
    m_queuedBytes.erase(connection);
    Close(connection, kNetDisconnectionNotification, false);
}

// Unlike Disconnect, this leaves waiting messages in the queue, so they are still taken before the
// notice of the loss.
void CMemoryTransport::LoseConnection(uint64_t connection) { Close(connection, kNetConnectionLost, true); }

void CMemoryTransport::Close(uint64_t connection, uint8_t remoteNotice, bool noticeHere) {
    const auto found = m_links.find(connection);
    if (found == m_links.end()) return;
    // Copied, because the erase on the next line destroys the entry while the other side must
    // still be told.
    const SLink link = found->second;
    m_links.erase(found);
    link.remote->m_links.erase(link.remoteId);
    link.remote->Deliver(remoteNotice, link.remoteId);
    if (noticeHere) Deliver(remoteNotice, connection);
}

// Each Disconnect removes the first link, so the loop asks for the beginning again instead of
// stepping an iterator that the erase has made invalid.
void CMemoryTransport::Shutdown(int) {
    while (!m_links.empty()) Disconnect(m_links.begin()->first);
    // Frees the port for another host and stops Establish from finding this transport.
    if (m_listening) m_network.m_hosts.erase(m_port);
    m_listening = false;
    m_received.clear();
    m_queuedBytes.clear();
}

std::vector<uint64_t> CMemoryTransport::GetConnections() const {
    std::vector<uint64_t> ids;
    for (const auto& [id, link] : m_links) ids.push_back(id);
    return ids;
}

void CMemoryTransport::Deliver(uint8_t id, uint64_t sender) { m_received.push_back({{id}, sender}); }

// The transport over ENet. ENet is not thread-safe, so one mutex guards the ENet host and
// everything this transport keeps; a service thread receives, acknowledges and resends in the
// background (connections stay alive while the game is busy elsewhere), and queues what arrives
// for the game's Receive on the main thread.
#include "platform/NetTransport.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The data of a disconnect that the other side asked for; a timeout carries 0.
constexpr enet_uint32 kGracefulDisconnect = 1;
// How long the service thread waits for the socket before it looks at its timers again.
constexpr enet_uint32 kServiceWaitMs = 5;
// Events taken per service pass, so a flood cannot keep the lock from the game.
constexpr int kMaxEventsPerPass = 256;

// ENet's global setup runs once, on the first call, and its result is kept, so after a failure
// later calls return false without another try. The teardown is registered only after success and
// runs at process exit.
bool InitialiseEnet() {
    static const bool initialised = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return initialised;
}

// Two maps describe the open connections and must change together: m_connections finds the peer
// for an identifier, m_ids the identifier for a peer. A peer missing from m_ids counts as closed
// on this side even while ENet still talks to it, and what it sends is dropped. Calls from the
// game and events on the service thread meet in m_received, which Receive empties.
class CEnetTransport : public INetTransport {
public:
    CEnetTransport() : m_ownGuid(MakeRandomGuid()) {}
    ~CEnetTransport() override { Shutdown(0); }
    CEnetTransport(const CEnetTransport&) = delete;
    CEnetTransport& operator=(const CEnetTransport&) = delete;

    bool StartHost(uint16_t port, int maxConnections, const char* bindAddress) override {
        // A non-null m_host means the transport is already running, as host or client, so a second
        // start is refused.
        if (!InitialiseEnet() || m_host || maxConnections <= 0) return false;
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        address.port = port;
        if (bindAddress && enet_address_set_host_ip(&address, bindAddress) != 0) return false;
        // The single channel keeps all messages of a connection in one order; the two zeros set no
        // bandwidth limit.
        m_host = enet_host_create(&address, static_cast<size_t>(maxConnections), 1, 0, 0);
        if (!m_host) return false;
        m_host->maximumPacketSize = kMaxNetMessageSize;
        m_isHost = true;
        StartService();
        return true;
    }

    bool Connect(const char* host, uint16_t port, int attempts, int delayMs) override {
        if (!InitialiseEnet() || m_host || !host || attempts <= 0) return false;
        if (enet_address_set_host(&m_hostAddress, host) != 0) return false;
        m_hostAddress.port = port;
        // Room for every attempt at once: an attempt stays pending while the later ones start.
        m_host = enet_host_create(nullptr, static_cast<size_t>(attempts), 1, 0, 0);
        if (!m_host) return false;
        m_host->maximumPacketSize = kMaxNetMessageSize;
        // Held until Connect returns, so the service thread started below cannot make its first
        // pass before the join state is complete.
        std::lock_guard lock(m_mutex);
        // With 3 attempts 500 ms apart, tries fall due at 0, 500 and 1,000 ms, and the window
        // closes at 1,500 ms.
        m_join.Start(attempts, delayMs, NowMs());
        m_connecting = true;
        StartDueAttempt();
        StartService();
        return true;
    }

    bool Send(uint64_t connection, std::span<const uint8_t> message) override {
        std::lock_guard lock(m_mutex);
        const auto found = m_connections.find(connection);
        if (!m_host || found == m_connections.end() || message.empty()) return false;
        ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
        if (!packet) return false;
        // ENet takes over the packet only when the send succeeds; after a failure it must be freed
        // here.
        if (enet_peer_send(found->second, 0, packet) != 0) {
            enet_packet_destroy(packet);
            return false;
        }
        // Sends the message now instead of leaving it for the service thread's next pass.
        enet_host_flush(m_host);
        return true;
    }

    // All receivers share one packet, whose references ENet counts, so the message is copied once
    // however many connections there are.
    void Broadcast(std::span<const uint8_t> message, uint64_t except) override {
        std::lock_guard lock(m_mutex);
        if (!m_host || message.empty()) return;
        ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
        if (!packet) return;
        for (const auto& [id, peer] : m_connections)
            if (id != except) enet_peer_send(peer, 0, packet);
        // A packet no peer took is still ours.
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        enet_host_flush(m_host);
    }

    std::optional<SNetPacket> Receive() override {
        std::lock_guard lock(m_mutex);
        if (m_received.empty()) return std::nullopt;
        SNetPacket packet = std::move(m_received.front());
        m_received.pop_front();
        const auto queued = m_queuedBytes.find(packet.sender);
        // Notices are never added to this count, yet taking one subtracts its single byte. With a
        // notice and a 100-byte message waiting, the count goes from 100 to 99, and the message
        // then takes only 99. The min keeps the unsigned count from wrapping.
        if (queued != m_queuedBytes.end()) queued->second -= std::min(queued->second, packet.data.size());
        return packet;
    }

    void Disconnect(uint64_t connection) override { Close(connection, false); }

    void Reset(uint64_t connection) override { Close(connection, true); }

    // The order matters: ask every peer to disconnect, let the service thread collect the answers,
    // join that thread, and only then destroy the ENet host, which ServiceLoop also uses outside
    // the mutex. A repeated call, such as the destructor's after an explicit Shutdown, finds
    // m_host null and returns.
    void Shutdown(int blockMs) override {
        if (!m_host) return;
        {
            std::lock_guard lock(m_mutex);
            m_closing.clear();
            for (const auto& [id, peer] : m_connections) {
                enet_peer_disconnect(peer, kGracefulDisconnect);
                m_closing[peer] = id;
            }
            m_connections.clear();
            // Without these entries, messages still arriving from the closing peers are dropped,
            // and OnDisconnect takes the peers out of m_closing without queueing a notice.
            m_ids.clear();
            m_received.clear();
            enet_host_flush(m_host);
        }
        // The service thread takes the other sides' acknowledgements meanwhile.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(blockMs > 0 ? blockMs : 0);
        // With blockMs 0 the deadline has already passed and the loop is skipped. Otherwise the
        // mutex is let go between looks, so that ServicePass can run and empty m_closing.
        while (Clock::now() < deadline) {
            {
                std::lock_guard lock(m_mutex);
                if (m_closing.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Must run without the mutex: the service thread may need it to finish its pass, and
        // joining while holding it would deadlock.
        StopService();
        std::lock_guard lock(m_mutex);
        // Peers that did not acknowledge in time get a last notice that is not waited for.
        for (const auto& [peer, id] : m_closing) enet_peer_disconnect_now(peer, kGracefulDisconnect);
        m_closing.clear();
        m_connecting = false;
        m_pending.clear();
        m_server = nullptr;
        m_hostConnection = 0;
        enet_host_destroy(m_host);
        m_host = nullptr;
    }

    uint64_t GetOwnGuid() const override { return m_ownGuid; }

    uint64_t GetHostConnection() const override {
        std::lock_guard lock(m_mutex);
        return m_hostConnection;
    }

    uint16_t GetPort() const override {
        std::lock_guard lock(m_mutex);
        return m_host ? m_host->address.port : 0;
    }

private:
    void StartService() {
        m_stop = false;
        m_thread = std::thread([this] { ServiceLoop(); });
    }

    void StopService() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

    // The socket wait happens outside the mutex, so it does not hold up Send or Receive, and it
    // ends early when data arrives. Its time limit also bounds how long a stop request or a due
    // join attempt goes unseen.
    void ServiceLoop() {
        while (!m_stop) {
            {
                std::lock_guard lock(m_mutex);
                ServicePass();
            }
            enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
            enet_socket_wait(m_host->socket, &condition, kServiceWaitMs);
        }
    }

    // Called with the mutex held.
    void ServicePass() {
        ENetEvent event;
        // The timeout of 0 makes ENet return at once when nothing is there, so the mutex is not
        // held while waiting.
        for (int i = 0; i < kMaxEventsPerPass && enet_host_service(m_host, &event, 0) > 0; ++i) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    OnConnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    OnReceive(event.peer, event.packet);
                    // OnReceive copies what it keeps, so the packet is freed here whether the
                    // message was queued or dropped.
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    OnDisconnect(event.peer, event.data);
                    break;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
        // Events come first: a connection that got through in this very pass has already cleared
        // m_connecting and is not reported as failed, even if the window has just ended.
        if (!m_connecting) return;
        if (m_join.IsWindowOver(NowMs())) {
            // No attempt got through while the window was open.
            for (ENetPeer* pending : m_pending) enet_peer_reset(pending);
            m_pending.clear();
            m_connecting = false;
            m_join.Stop();
            Queue(kNetConnectionAttemptFailed, 0);
        } else {
            StartDueAttempt();
        }
    }

    void OnConnect(ENetPeer* peer) {
        if (!m_isHost) {
            // A client talks to its host only; anything else that reaches it is turned away.
            const auto pending = std::find(m_pending.begin(), m_pending.end(), peer);
            if (pending == m_pending.end() || m_hostConnection) {
                enet_peer_reset(peer);
                return;
            }
            // The first attempt through is the connection; the others are dropped.
            m_pending.erase(pending);
            // A reset raises no disconnect event on this side, so the dropped attempts produce no
            // notices.
            for (ENetPeer* other : m_pending) enet_peer_reset(other);
            m_pending.clear();
            m_server = peer;
            m_connecting = false;
            m_join.Stop();
            m_hostConnection = NewConnectionId();
            Remember(peer, m_hostConnection);
            Queue(kNetConnectionAccepted, m_hostConnection);
            return;
        }
        const uint64_t id = NewConnectionId();
        Remember(peer, id);
        Queue(kNetNewIncomingConnection, id);
    }

    void OnReceive(ENetPeer* peer, const ENetPacket* packet) {
        const auto found = m_ids.find(peer);
        // The length test has to stand before the read of the first byte, since an empty packet
        // has none.
        if (found == m_ids.end() || packet->dataLength == 0 || packet->data[0] < kNetFirstRemoteMessage) return;
        const uint64_t id = found->second;
        if (packet->dataLength > kMaxNetMessageSize) return;
        size_t& queued = m_queuedBytes[id];
        // The new message counts towards the limit: exactly 8,388,608 waiting bytes are accepted,
        // and one more closes the connection.
        queued += packet->dataLength;
        if (queued > kMaxQueuedBytesPerConnection) {
            // The game cannot keep up with this connection: close it rather than grow without end.
            std::erase_if(m_received, [id](const SNetPacket& waiting) { return waiting.sender == id; });
            enet_peer_disconnect_now(peer, kGracefulDisconnect);
            // This erases the count that `queued` refers to, so the reference must not be used
            // from here on.
            Forget(peer);
            if (peer == m_server) m_server = nullptr;
            // Queued after the purge above, which would otherwise remove it along with the
            // messages of the same sender. ENet raises no event for a disconnect made this way, so
            // this is the only notice.
            Queue(kNetConnectionFlooded, id);
            return;
        }
        SNetPacket received;
        received.data.assign(packet->data, packet->data + packet->dataLength);
        received.sender = id;
        m_received.push_back(std::move(received));
    }

    void OnDisconnect(ENetPeer* peer, enet_uint32 data) {
        m_closing.erase(peer);
        // One failed attempt does not end the join; the other attempts and the window decide that.
        if (m_connecting && std::erase(m_pending, peer) > 0) return;  // a failed attempt
        const auto found = m_ids.find(peer);
        // A peer closed by this side was forgotten at that moment, so its late acknowledgement
        // ends here without a notice.
        if (found == m_ids.end()) return;
        const uint64_t id = found->second;
        Forget(peer);
        if (peer == m_server) m_server = nullptr;
        Queue(data == kGracefulDisconnect ? kNetDisconnectionNotification : kNetConnectionLost, id);
    }

    // A steady clock, so setting the system time does not stretch or cut the join window.
    static int64_t NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }

    void Close(uint64_t connection, bool now) {
        std::lock_guard lock(m_mutex);
        const auto found = m_connections.find(connection);
        if (found == m_connections.end()) return;
        ENetPeer* peer = found->second;
        // A graceful close keeps the peer's place until the other side acknowledges it.
        if (now)
            enet_peer_disconnect_now(peer, kGracefulDisconnect);
        else
            enet_peer_disconnect(peer, kGracefulDisconnect);
        // Forgotten at once even when the close is graceful: Send refuses the identifier from here
        // on, although ENet is still waiting for the acknowledgement.
        Forget(peer);
        if (peer == m_server) m_server = nullptr;
        std::erase_if(m_received, [connection](const SNetPacket& waiting) { return waiting.sender == connection; });
        if (m_host) enet_host_flush(m_host);
    }

    // One more attempt when one is due; the earlier ones stay pending.
    void StartDueAttempt() {
        if (!m_join.TakeDueAttempt(NowMs())) return;
        // The try was already counted by TakeDueAttempt, so it is used up even when ENet has no
        // peer to give.
        if (ENetPeer* peer = enet_host_connect(m_host, &m_hostAddress, 1, 0)) m_pending.push_back(peer);
    }

    // Reads m_connections, so the caller must hold the mutex.
    uint64_t NewConnectionId() const {
        for (;;) {
            const uint64_t id = MakeRandomGuid();
            if (id != m_ownGuid && !m_connections.contains(id)) return id;
        }
    }

    void Remember(ENetPeer* peer, uint64_t id) {
        m_connections[id] = peer;
        m_ids[peer] = id;
    }

    void Forget(ENetPeer* peer) {
        const auto found = m_ids.find(peer);
        if (found == m_ids.end()) return;
        m_queuedBytes.erase(found->second);
        m_connections.erase(found->second);
        // Erased last, because the two lines above still read the identifier through this
        // iterator.
        m_ids.erase(found);
    }

    // Notices share the queue with messages, so the game hears of a connection before its first
    // message and of its loss after its last. They do not count towards the byte limit.
    void Queue(uint8_t id, uint64_t sender) {
        SNetPacket notice;
        notice.data.push_back(id);
        notice.sender = sender;
        m_received.push_back(std::move(notice));
    }

    const uint64_t m_ownGuid;
    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    ENetHost* m_host = nullptr;
    bool m_isHost = false;
    std::map<uint64_t, ENetPeer*> m_connections;
    std::map<ENetPeer*, uint64_t> m_ids;
    // Filled by Shutdown alone; OnDisconnect removes each peer as its disconnect completes.
    std::map<ENetPeer*, uint64_t> m_closing;
    std::deque<SNetPacket> m_received;
    std::map<uint64_t, size_t> m_queuedBytes;  // by connection

    // A client's way to its host.
    ENetAddress m_hostAddress{};
    // Null again once the connection closes, while m_hostConnection keeps the identifier.
    ENetPeer* m_server = nullptr;
    std::vector<ENetPeer*> m_pending;  // attempts under way
    uint64_t m_hostConnection = 0;
    bool m_connecting = false;
    CJoinSchedule m_join;

    // Atomic because StopService sets it without the mutex while the service thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

std::unique_ptr<INetTransport> CreateEnetTransport() { return std::make_unique<CEnetTransport>(); }

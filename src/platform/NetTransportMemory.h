// An in-memory transport for tests: transports made by one CMemoryNetwork reach each other by
// port without any socket. Delivery is immediate and in order, identifiers are handed out in
// sequence, so a run is the same every time. The network must outlive its transports.
#pragma once

#include "platform/NetTransport.h"

#include <deque>
#include <functional>
#include <map>

class CMemoryTransport;

class CMemoryNetwork {
public:
    CMemoryNetwork() = default;
    CMemoryNetwork(const CMemoryNetwork&) = delete;
    CMemoryNetwork& operator=(const CMemoryNetwork&) = delete;

    std::unique_ptr<CMemoryTransport> MakeTransport();
    // From now on a connection is made `ms` after the attempt that makes it starts, by the
    // clock given (milliseconds); 0, the default, makes it at once.
    void SetConnectDelay(int ms, std::function<int64_t()> clock) {
        m_connectDelayMs = ms;
        m_clock = std::move(clock);
    }

private:
    friend class CMemoryTransport;
    uint64_t NextId() { return ++m_lastId; }

    std::map<uint16_t, CMemoryTransport*> m_hosts;  // by listening port
    uint64_t m_lastId = 0x1000;
    uint16_t m_lastPort = 40000;  // ports handed out for a host that asks for 0
    int m_connectDelayMs = 0;
    std::function<int64_t()> m_clock;
};

class CMemoryTransport : public INetTransport {
public:
    explicit CMemoryTransport(CMemoryNetwork& network);
    ~CMemoryTransport() override;
    CMemoryTransport(const CMemoryTransport&) = delete;
    CMemoryTransport& operator=(const CMemoryTransport&) = delete;

    bool StartHost(uint16_t port, int maxConnections, const char* bindAddress = nullptr) override;
    // Without a connect delay it succeeds or fails at once: the host must be listening on the
    // port and have room. With one, attempts are made on the join schedule as Receive is called.
    bool Connect(const char* host, uint16_t port, int attempts, int delayMs) override;
    bool Send(uint64_t connection, std::span<const uint8_t> message) override;
    void Broadcast(std::span<const uint8_t> message, uint64_t except = 0) override;
    std::optional<SNetPacket> Receive() override;
    void Disconnect(uint64_t connection) override;
    void Reset(uint64_t connection) override { Disconnect(connection); }
    void Shutdown(int blockMs) override;
    uint64_t GetOwnGuid() const override { return m_ownGuid; }
    uint64_t GetHostConnection() const override { return m_hostConnection; }
    uint16_t GetPort() const override { return m_port; }

    // The connection breaks without a goodbye: both sides hear that it was lost.
    void LoseConnection(uint64_t connection);
    // The identifiers of the open connections, in order.
    std::vector<uint64_t> GetConnections() const;
    // What the transport has received and the game has not taken yet.
    size_t GetPendingCount() const { return m_received.size(); }

private:
    struct SLink {
        CMemoryTransport* remote = nullptr;
        uint64_t remoteId = 0;  // the identifier the other side gives this connection
    };

    void Deliver(uint8_t id, uint64_t sender);
    // Makes the connection to the host on the port; false when it is not there or has no room.
    bool Establish(uint16_t port);
    // Goes on with a delayed join.
    void PollJoin();
    // A message from the connection; a connection with too much waiting is closed.
    void Arrive(std::span<const uint8_t> message, uint64_t connection);
    void Close(uint64_t connection, uint8_t remoteNotice, bool noticeHere);

    CMemoryNetwork& m_network;
    const uint64_t m_ownGuid;
    bool m_listening = false;
    uint16_t m_port = 0;
    int m_maxConnections = 0;
    uint64_t m_hostConnection = 0;
    std::map<uint64_t, SLink> m_links;
    std::deque<SNetPacket> m_received;
    std::map<uint64_t, size_t> m_queuedBytes;  // by connection
    // A delayed join: its schedule, the host's port and when each pending attempt started.
    CJoinSchedule m_join;
    uint16_t m_joinPort = 0;
    std::vector<int64_t> m_attemptStarts;
};

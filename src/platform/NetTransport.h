// The network transport under the game's peer: a star of one host and its clients over
// reliable, ordered connections. Every received packet is a byte string whose first byte is its
// message id; the transport's own notices (a connection made or gone) arrive the same way, with
// no body. Each connection is known by a 64-bit identifier that this machine gives it when it is
// made, so the same remote machine may have different identifiers on different machines.
// CreateEnetTransport is the game's transport (ENet over UDP); NetTransportMemory.h holds an
// in-memory one for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// Notices the transport makes itself. The game's messages start at 135.
constexpr uint8_t kNetConnectionAccepted = 16;     // a client's own connection to the host is up
constexpr uint8_t kNetConnectionAttemptFailed = 17;  // every attempt to reach the host failed
constexpr uint8_t kNetNewIncomingConnection = 19;  // the host accepted a new connection
constexpr uint8_t kNetDisconnectionNotification = 21;  // the other side closed the connection
constexpr uint8_t kNetConnectionLost = 22;             // the other side stopped answering
constexpr uint8_t kNetConnectionFlooded = 23;  // closed here: it sent more than the game took in time
// Messages from the other side start here. Received data whose first byte is lower would pass
// for one of the notices above, so the transport drops it.
constexpr uint8_t kNetFirstRemoteMessage = 135;

// The largest message: its id, then an event packet of the largest event (its 16-bit length
// field counts itself). Anything larger is no message of the game and is refused on arrival.
constexpr size_t kMaxNetMessageSize = 1 + 65535;
// Bytes one connection may have waiting to be taken by the game; past it the connection is
// closed and the game hears kNetConnectionFlooded.
constexpr size_t kMaxQueuedBytesPerConnection = 8u * 1024 * 1024;

struct SNetPacket {
    std::vector<uint8_t> data;  // the message id, then the body
    uint64_t sender = 0;        // the connection it came through
};

class INetTransport {
public:
    virtual ~INetTransport() = default;

    // Listens on the port for up to maxConnections clients; the bind address is any interface
    // when null. False when the port cannot be taken.
    virtual bool StartHost(uint16_t port, int maxConnections, const char* bindAddress = nullptr) = 0;
    // Starts as a client and reaches for the host: up to `attempts` tries, delayMs apart. Returns
    // at once; the outcome arrives as kNetConnectionAccepted or kNetConnectionAttemptFailed.
    virtual bool Connect(const char* host, uint16_t port, int attempts, int delayMs) = 0;

    // Reliable and ordered; false when no such connection is open.
    virtual bool Send(uint64_t connection, std::span<const uint8_t> message) = 0;
    // To every open connection except `except` (0: none excepted).
    virtual void Broadcast(std::span<const uint8_t> message, uint64_t except = 0) = 0;
    // The next received packet or notice, oldest first.
    virtual std::optional<SNetPacket> Receive() = 0;

    // Closes one connection; the other side is told, this side gets no notice. What came through
    // it and was not taken yet is dropped: a closed connection speaks no more.
    virtual void Disconnect(uint64_t connection) = 0;
    // Closes one connection at once, as Disconnect does, but without waiting for the other side
    // to take the notice: its place is free again at once, where one that never answers would
    // hold it until the transport gave it up.
    virtual void Reset(uint64_t connection) = 0;
    // Closes every connection, waiting at most blockMs for the other sides to take the notice,
    // and stops. Nothing is sent or received after it.
    virtual void Shutdown(int blockMs) = 0;

    // This machine's own identifier, made at random when the transport is made.
    virtual uint64_t GetOwnGuid() const = 0;
    // On a client, the connection to the host once it was made (kept after it closes, so its
    // notice can be told from others); 0 before and on a host.
    virtual uint64_t GetHostConnection() const = 0;
    // The port the host listens on (the one chosen when 0 was asked).
    virtual uint16_t GetPort() const = 0;
};

// A client's attempts to reach its host: `attempts` tries, `delayMs` apart. An attempt is not
// given up when the next one starts: every attempt stays pending until the join window
// (attempts x delay from the first) ends, so a host whose answer takes longer than the delay is
// still reached. Times are milliseconds of the transport's clock.
class CJoinSchedule {
public:
    // Starts the window; the first attempt is due at once.
    void Start(int attempts, int delayMs, int64_t now) {
        m_attemptsLeft = attempts;
        m_delayMs = delayMs > 0 ? delayMs : 1;
        m_nextAttempt = now;
        m_windowEnd = now + int64_t{m_delayMs} * attempts;
        m_active = attempts > 0;
    }
    // Whether an attempt is due now; counts it when so.
    bool TakeDueAttempt(int64_t now) {
        if (!m_active || m_attemptsLeft <= 0 || now < m_nextAttempt || now >= m_windowEnd) return false;
        --m_attemptsLeft;
        m_nextAttempt = now + m_delayMs;
        return true;
    }
    bool IsActive() const { return m_active; }
    bool IsWindowOver(int64_t now) const { return now >= m_windowEnd; }
    void Stop() { m_active = false; }

private:
    int m_attemptsLeft = 0;
    int m_delayMs = 1;
    int64_t m_nextAttempt = 0;
    int64_t m_windowEnd = 0;
    bool m_active = false;
};

// The game's transport over ENet.
std::unique_ptr<INetTransport> CreateEnetTransport();
// A random identifier that is never 0.
uint64_t MakeRandomGuid();

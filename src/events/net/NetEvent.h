// CVQNetEvent, the network form of an event: a packet of a 16-bit length (data size + 2,
// little-endian) followed by the event's data block byte for byte. Processing a network event
// sends it; it never runs locally. A received packet becomes a network event again, and its
// factory (CreateEvent) rebuilds the event of the class the catalogue gives for its type.
// Sends, receipts and the traffic counters are written to "netlog.txt" and "traffic.csv" under
// "Netlog Mutex".
#pragma once

#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "platform/NamedMutex.h"

#include <array>
#include <memory>

constexpr const char kNetlogMutexName[] = "Netlog Mutex";
// A packet carries at least an event header: a length field below this is refused.
constexpr size_t kMinEventPacketLength = 2 + kEventHeaderSize;

class CVQNetEvent : public CVQEvent {
public:
    // A network event holding a copy of the source's data; the source is left unchanged.
    explicit CVQNetEvent(const CVQEvent& source);
    // A received packet: its length field, then at least that many bytes in all. Null when the
    // length field is below kMinEventPacketLength or larger than the bytes that arrived; bytes
    // beyond the length are not taken.
    static std::unique_ptr<CVQNetEvent> FromPacket(std::span<const uint8_t> packet);

    // Builds the packet from the source: the length, then the source's data size bytes.
    bool Wrap(const CVQEvent& source);

    // Broadcasts the packet while a network game runs; answers 0.
    int Process() override;

    // The event factory: the event of the packet's class over a copy of its data, run locally
    // and never sent on; null (with a line in "netlog.txt") when the packet is refused.
    // `logReceived` clear: the arrival is logged later, when the host takes the packet.
    std::unique_ptr<CVQEvent> CreateEvent(bool logReceived = true) const;

    // The packet, from its length field on.
    std::span<uint8_t> GetPacket() { return m_packet; }
    std::span<const uint8_t> GetPacket() const { return m_packet; }
    uint16_t GetPacketLength() const;

private:
    CVQNetEvent(EventBlock buffer, size_t packetLength);

    std::span<uint8_t> m_packet;
};

// Sends the packet to every connected peer, logs it and counts it.
void BroadcastPacket(CVQNetEvent& event);
// The "Recieved" line of a packet of the type, written when the host takes a client's packet.
void LogReceivedEvent(int type);

// Holds "Netlog Mutex" (made when start-up has not made it) for its lifetime.
class CNetlogLock {
public:
    CNetlogLock();
    ~CNetlogLock();
    CNetlogLock(const CNetlogLock&) = delete;
    CNetlogLock& operator=(const CNetlogLock&) = delete;

private:
    NamedMutexHandle m_mutex;
};

// A game world is shown: a session is set up and no front-end page is active. The network log
// lines carry the game date then.
bool IsGameWorldShown();

// The traffic of this run: packet bytes (length field included) and packets sent, in all and per
// event type. Kept from start to exit.
struct STrafficCounters {
    int64_t totalBytes = 0;
    std::array<int64_t, kEventTypeCount> bytes{};
    std::array<int64_t, kEventTypeCount> packets{};
    bool tableWritten = false;
};
const STrafficCounters& GetTrafficCounters();
// Adds one sent packet of the type; the caller holds "Netlog Mutex".
void CountTraffic(int type, int packetBytes);
// For tests only: the game never resets its counters.
void ResetTrafficCounters();
// Once the total has passed this many bytes, "traffic.csv" is written (once per run).
constexpr int64_t kTrafficTableThreshold = 1000000;

// CVQNetEvent, the network form of an event: a packet of a 16-bit length (data size + 2) followed
// by the event's data block byte for byte. Processing a network event sends it; it never runs
// locally.
#pragma once

#include "events/VQEvent.h"

class CVQNetEvent : public CVQEvent {
public:
    // A network event holding a copy of the source's data; the source is left unchanged.
    explicit CVQNetEvent(const CVQEvent& source);

    // Builds the packet from the source: the length, then the source's data size bytes.
    bool Wrap(const CVQEvent& source);

    // Broadcasts the packet while a network game runs; answers 0.
    int Process() override;

    // The packet, from its length field on.
    std::span<uint8_t> GetPacket() { return m_packet; }
    std::span<const uint8_t> GetPacket() const { return m_packet; }
    uint16_t GetPacketLength() const;

private:
    std::span<uint8_t> m_packet;
};

// Sends the packet to every connected peer.
void BroadcastPacket(CVQNetEvent& event);

#include "events/NetEvent.h"

#include "events/EventBytes.h"
#include "events/Network.h"

#include <algorithm>

CVQNetEvent::CVQNetEvent(const CVQEvent& source) : CVQEvent(EventBlock()) { Wrap(source); }

bool CVQNetEvent::Wrap(const CVQEvent& source) {
    const std::span<const uint8_t> data = source.GetData();
    // The class's size, but never more bytes than the source holds or a packet can count.
    const size_t size = std::min({static_cast<size_t>(std::max(source.GetDataSize(), 0)), data.size(),
                                  kMaxEventDataSize});
    const size_t length = size + 2;
    // The buffer is the length rounded up to a multiple of 4, plus 4.
    EventBlock buffer(((length + 3) & ~size_t{3}) + 4, 0);
    EventBytes::WriteU16(buffer, 0, static_cast<uint16_t>(length));
    std::copy_n(data.begin(), size, buffer.begin() + 2);
    ReplaceBlock(std::move(buffer), 2, size);
    m_packet = std::span<uint8_t>(GetData().data() - 2, length);
    return true;
}

int CVQNetEvent::Process() {
    if (g_network && g_network->IsNetworkGame()) BroadcastPacket(*this);
    return 0;
}

uint16_t CVQNetEvent::GetPacketLength() const { return EventBytes::ReadU16(m_packet, 0); }

void BroadcastPacket(CVQNetEvent& event) {
    if (!g_peer) return;
    const std::span<const uint8_t> packet = event.GetPacket();
    g_peer->Broadcast(packet.data(), static_cast<int>(packet.size()));
}

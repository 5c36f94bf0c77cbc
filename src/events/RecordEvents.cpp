#include "events/RecordEvents.h"

#include "core/Identity.h"
#include "events/EventCatalogue.h"

CVQSetCountryEvent::CVQSetCountryEvent(int32_t playerNumber, int32_t country, uint8_t hostFlag)
    : CVQEventTemplate(CVQSetCountryEventData{{APPMSG_COUNTRY, {}, g_everyoneID}, playerNumber, country, hostFlag}) {}

CVQRawEvent::CVQRawEvent(EEventClass eventClass, EventBlock block)
    : CVQEvent(std::move(block)), m_eventClass(eventClass) {}

CVQRawEvent::CVQRawEvent(SFromPacket, EEventClass eventClass, std::span<const uint8_t> data)
    : CVQEvent(PadReceivedBlock(data)), m_eventClass(eventClass), m_fromPacket(1) {}

int CVQRawEvent::GetDataSize() const {
    const std::optional<size_t> length = EventDataLength(GetData());
    return static_cast<int>(length && *length <= GetData().size() ? *length : GetData().size());
}

CVQID CVQRawEvent::GetSecondID() const { return ReadSecondIdentity(GetData()); }

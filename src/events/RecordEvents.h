// The event classes over the payload records whose layouts EventRecords.h knows, the classes of
// variable length (a count inside the block says how long it is), and CVQRawEvent, which stands in
// for every class whose layout is not known yet by keeping its bytes as they came. The event
// factory rebuilds received packets as these; senders build them from their records.
#pragma once

#include "events/EventClasses.h"
#include "events/VQEvent.h"

#include <optional>

class CVQPauseEvent : public CVQEventTemplate<CVQPauseEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQFloatEvent : public CVQEventTemplate<CVQFloatEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQIntFloatEvent : public CVQEventTemplate<CVQIntFloatEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

// An identity and a value: the object the event concerns (a convoy, a research team, a leader ...).
class CVQIdentityEvent : public CVQEventTemplate<CVQIdentityEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQConvoyEvent : public CVQEventTemplate<CVQConvoyEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQGiveTeamEvent : public CVQEventTemplate<CVQGiveTeamEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQGiveLeaderEvent : public CVQEventTemplate<CVQGiveLeaderEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQRevealLeaderLoyaltyEvent : public CVQEventTemplate<CVQIdentityEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQRevealMinisterLoyaltyEvent : public CVQEventTemplate<CVQIdentityEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

// The end of a construction, run at its end date by the province that holds it.
class CVQConstructionSpriteEvent : public CVQEventTemplate<CVQConstructionSpriteEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQVpEvent : public CVQEventTemplate<CVQVpEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQUnitEvent : public CVQEventTemplate<CVQUnitEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQUnitFinishedEvent : public CVQEventTemplate<CVQUnitFinishedEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQActivateLeaderEvent : public CVQEventTemplate<CVQActivateLeaderEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQReplaceLeaderEvent : public CVQEventTemplate<CVQReplaceLeaderEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CVQDiplomaticEvent : public CVQEventTemplate<CVQDiplomaticEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

class CTeamPictureEvent : public CVQEventTemplate<CTeamPictureEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

// APPMSG_COUNTRY (3): a player's country choice, to the game-wide chain.
class CVQSetCountryEvent : public CVQEventTemplate<CVQSetCountryEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQSetCountryEvent(int32_t playerNumber, int32_t country, uint8_t hostFlag);
};

// _CVQEVT_PLAYER_DATA_ (9): the host's announcement of one player slot.
class CVQSendPlayerEvent : public CVQEventTemplate<CVQSendPlayerEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
};

// A class whose block holds a count of entries: its data size is the base length plus the
// entries the count names.
template <class T>
class CVQCountedEventTemplate : public CVQEvent {
public:
    // A block made by EncodeRecord.
    explicit CVQCountedEventTemplate(EventBlock block) : CVQEvent(std::move(block)) {}
    // The data of a received packet whose count was checked (CheckReceivedBlock).
    CVQCountedEventTemplate(SFromPacket, std::span<const uint8_t> data)
        : CVQEvent(PadReceivedBlock(data)), m_fromPacket(1) {}

    int GetDataSize() const override {
        const std::optional<size_t> length = EventDataLength(GetData());
        return static_cast<int>(length && *length <= GetData().size() ? *length : GetData().size());
    }
    CVQID GetSecondID() const override { return ReadSecondIdentity(GetData()); }
    bool IsFromPacket() const { return m_fromPacket != 0; }
    // False when the block does not hold its record.
    bool GetRecord(T& record) const { return DecodeRecord(GetData(), record); }

private:
    uint8_t m_fromPacket = 0;
};

// A chat line (0), to the game-wide chain. A system line has sender -1, addressed player -1
// and audience 0.
class CVQChatEvent : public CVQCountedEventTemplate<CVQChatEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
    explicit CVQChatEvent(const CVQChatEventData& record) : CVQCountedEventTemplate(EncodeRecord(record)) {}
};

class CVQUnitMovePathEvent : public CVQCountedEventTemplate<CVQUnitMovePathEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
};

class CVQConvoyPathEvent : public CVQCountedEventTemplate<CVQConvoyPathEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
};

class CVQOptionsEvent : public CVQCountedEventTemplate<CVQOptionsEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
};

class CVQCreatePeaceOfferEvent : public CVQCountedEventTemplate<CVQCreatePeaceOfferEventData> {
public:
    using CVQCountedEventTemplate::CVQCountedEventTemplate;
};

// An event of a class whose record layout is not known here: its bytes, as long as the
// catalogue says the class is (longer when more arrived), and nothing read from them but the
// header, the count and the second identity the class table names.
class CVQRawEvent : public CVQEvent {
public:
    // A block built by the sender.
    CVQRawEvent(EEventClass eventClass, EventBlock block);
    // The data of a received packet, zero-padded up to the class's length.
    CVQRawEvent(SFromPacket, EEventClass eventClass, std::span<const uint8_t> data);

    int GetDataSize() const override;
    CVQID GetSecondID() const override;
    EEventClass GetEventClass() const { return m_eventClass; }
    bool IsFromPacket() const { return m_fromPacket != 0; }

private:
    EEventClass m_eventClass;
    uint8_t m_fromPacket = 0;
};

// A division's creation (112). Besides its block it carries an identity of its own, which its
// sender and the factory both leave at {0, 0}.
class CVQDivisionEvent : public CVQRawEvent {
public:
    explicit CVQDivisionEvent(EventBlock block) : CVQRawEvent(EEventClass::CVQDivisionEvent, std::move(block)) {}
    CVQDivisionEvent(SFromPacket tag, std::span<const uint8_t> data)
        : CVQRawEvent(tag, EEventClass::CVQDivisionEvent, data) {}

    const CVQID& GetOwnID() const { return m_ownID; }
    void SetOwnID(const CVQID& id) { m_ownID = id; }

private:
    CVQID m_ownID;
};

// CVQEvent, the carrier of every change of game state, input and clock beat: an object that owns
// a data block (the 26-byte header of type, date stamp and addressee, then the payload of its
// class) and three flags that say what processing does with it. The posting operations decide
// the flags once and hand the event to the scheduler or run it at once; Process carries the
// decision out (EventProcessing.cpp). The event classes below are built on CVQEventTemplate<T>
// over the payload records of EventRecords.h; their blocks are written and read field by field
// through those codecs.
#pragma once

#include "core/GameDate.h"
#include "core/VQID.h"
#include "events/EventBytes.h"
#include "events/EventRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class CIdentity;
class CVQDynamicObject;
class CVQStaticObject;

class CVQEvent {
public:
    // A new event: send clear, run locally set, delayed clear.
    explicit CVQEvent(EventBlock block);
    virtual ~CVQEvent() = default;
    CVQEvent(const CVQEvent&) = delete;
    CVQEvent& operator=(const CVQEvent&) = delete;

    // The size of the data block, header included.
    virtual int GetDataSize() const;
    // A second identity the event concerns; null unless the class names one.
    virtual CVQID GetSecondID() const;
    // The three ways to hand the event to a receiver found by identity; each answers the
    // receiver's HandleEvent.
    virtual int DeliverToDynamic(CVQDynamicObject* target);
    virtual int DeliverToOwner(CVQStaticObject* target);
    virtual int DeliverToObject(CIdentity* target);
    // Runs the event; never deletes it.
    virtual int Process();

    std::span<uint8_t> GetData() { return {m_block.data() + m_offset, m_size}; }
    std::span<const uint8_t> GetData() const { return {m_block.data() + m_offset, m_size}; }
    // The header's first field; a block too short for it reads as 0. Inline: every receiver on an
    // event's way reads it.
    uint16_t GetType() const { return EventBytes::ReadU16(GetData(), 0); }
    CVQID GetAddressee() const;
    // Readdressing a queued event to the null identity cancels it.
    void SetAddressee(const CVQID& addressee);
    CGameDate GetDate() const;
    // Copies the date's fields and totals into the header as they are.
    void StampDate(const CGameDate& date);
    int32_t GetTotalHours() const;
    int32_t GetTotalDays() const;
    // The hour the scheduler orders the event by: its stamp's total hours when it was pushed.
    // A queued event keeps its stamp, so the copy stays right; the heap reads it without going
    // to the data block.
    int32_t GetScheduledHours() const { return m_scheduledHours; }

    bool IsSend() const { return m_send != 0; }
    bool IsRunLocally() const { return m_runLocally != 0; }
    bool IsDelayed() const { return m_delayed != 0; }
    void SetSend(bool send) { m_send = send ? 1 : 0; }
    void SetRunLocally(bool runLocally) { m_runLocally = runLocally ? 1 : 0; }
    // A delayed scripted event, written into saved games.
    void SetDelayed(bool delayed) { m_delayed = delayed ? 1 : 0; }

    // Who made the event: kLocalSender for this machine, else the slot of the player whose
    // packet it came in (on a client, the host's slot 0). Not part of the data block.
    static constexpr int kLocalSender = -1;
    int GetSenderPlayer() const { return m_senderPlayer; }
    void SetSenderPlayer(int player) { m_senderPlayer = player; }
    bool IsLocal() const { return m_senderPlayer == kLocalSender; }

    // Posting. The push operations hand the event to the scheduler, which owns it from then on;
    // the process operations run it at once and delete it. A client (a network game that this
    // machine does not host) only sends its requests; the host and a single player run them.
    static void PostRequest(std::unique_ptr<CVQEvent> event);
    static void PostBroadcast(std::unique_ptr<CVQEvent> event);
    static void PostAt(std::unique_ptr<CVQEvent> event, const CGameDate& date);
    static void PostLocalAt(std::unique_ptr<CVQEvent> event, const CGameDate& date);
    // Runs after the hour's dated work, where the other machines receive what the host sends;
    // sent to them too when `send` is set.
    static void PostAfterDated(std::unique_ptr<CVQEvent> event, bool send);
    static int ProcessNow(std::unique_ptr<CVQEvent> event);
    static int ProcessBroadcastNow(std::unique_ptr<CVQEvent> event);
    static int ProcessRequestNow(std::unique_ptr<CVQEvent> event);
    static void SendNow(std::unique_ptr<CVQEvent> event);

protected:
    // A block of which the event's data are the size bytes from the offset on.
    CVQEvent(EventBlock block, size_t offset, size_t size);
    void ReplaceBlock(EventBlock block, size_t offset, size_t size);

private:
    friend class CScheduler;

    EventBlock m_block;
    size_t m_offset = 0;
    size_t m_size = 0;
    int32_t m_scheduledHours = 0;
    int m_senderPlayer = kLocalSender;
    uint8_t m_send = 0;
    uint8_t m_runLocally = 1;
    uint8_t m_delayed = 0;
};

// Selects the construction of an event from the data of a received packet.
struct SFromPacket {};

template <class T>
class CVQEventTemplate : public CVQEvent {
public:
    // An undated event of the type for the addressee, its payload zero.
    CVQEventTemplate(uint16_t type, const CVQID& addressee) : CVQEvent(NewBlock(type, addressee)) {}
    // The record's header type and addressee and its payload; the date stamp is cleared.
    explicit CVQEventTemplate(T record) : CVQEvent(EncodeUndated(std::move(record))) {}
    // The data of a received packet, zero-padded up to the class's length.
    CVQEventTemplate(SFromPacket, std::span<const uint8_t> data)
        : CVQEvent(PadToRecord(data)), m_fromPacket(1) {}

    int GetDataSize() const override { return static_cast<int>(T::kDataLength); }
    // The block was made from a received packet.
    bool IsFromPacket() const { return m_fromPacket != 0; }
    T GetRecord() const {
        T record;
        DecodeRecord(GetData(), record);
        return record;
    }

private:
    static EventBlock NewBlock(uint16_t type, const CVQID& addressee) {
        T record;
        record.header.type = type;
        record.header.addressee = addressee;
        return EncodeRecord(record);
    }
    static EventBlock PadToRecord(std::span<const uint8_t> data) {
        EventBlock block = PadReceivedBlock(data);
        if (block.size() < T::kDataLength) block.resize(T::kDataLength, 0);
        return block;
    }
    static EventBlock EncodeUndated(T record) {
        record.header.date = SDateStamp();
        return EncodeRecord(record);
    }

    uint8_t m_fromPacket = 0;
};

// The record of an event's block, whatever class carries it (a received block, a locally made one).
// Fields a short block lacks read as zero.
template <class T>
T DecodeEvent(const CVQEvent& event) {
    T record;
    DecodeRecord(event.GetData(), record);
    return record;
}

class CVQGenericEvent : public CVQEventTemplate<CVQEventData> {
public:
    CVQGenericEvent(uint16_t type, const CVQID& addressee) : CVQEventTemplate(type, addressee) {}
    CVQGenericEvent(SFromPacket tag, std::span<const uint8_t> data) : CVQEventTemplate(tag, data) {}
};

class CVQIntEvent : public CVQEventTemplate<CVQIntData> {
public:
    CVQIntEvent(uint16_t type, const CVQID& addressee, int32_t value);
    CVQIntEvent(SFromPacket tag, std::span<const uint8_t> data) : CVQEventTemplate(tag, data) {}
    int32_t GetValue() const { return GetRecord().value; }
};

// Mouse and key input, always to the game-wide chain {-1, -1}; processed by the interface.
class CVQInputEvent : public CVQEventTemplate<CVQInputEventData> {
public:
    CVQInputEvent(uint16_t type, int32_t first, int32_t second, int32_t third, int32_t fourth);
    int32_t GetValue(int index) const { return index >= 0 && index < 4 ? GetRecord().values[index] : 0; }
    // The interface's input routing.
    int Process() override;
};

// The animation tick (29): raw timer ticks since the last frame, for the drawables of the
// display list.
class CVQAnimTickEvent : public CVQEventTemplate<CVQAnimTickEventData> {
public:
    explicit CVQAnimTickEvent(int32_t ticks);
    int32_t GetTicks() const { return GetRecord().value; }
    // The display list's tick walk; 0 while none is installed.
    int Process() override;
};

// The display list installs its tick walk here; answers the previous one.
using AnimationTickHandler = int (*)(CVQAnimTickEvent& event);
AnimationTickHandler SetAnimationTickHandler(AnimationTickHandler handler);

// The date step (318: hours to advance, random value) and the hour event (24: the hours of its
// step and its random value).
class CVQTimeEvent : public CVQEventTemplate<CVQTimeData> {
public:
    CVQTimeEvent(uint16_t type, const CVQID& addressee, int32_t hours, int32_t randomValue);
    CVQTimeEvent(SFromPacket tag, std::span<const uint8_t> data) : CVQEventTemplate(tag, data) {}
    int32_t GetHours() const { return GetRecord().hours; }
    int32_t GetRandomValue() const { return GetRecord().randomValue; }
};

// The day, month and year events with the new date, to the game-wide chain.
class CVQTimerEvent : public CVQEventTemplate<CVQTimerEventData> {
public:
    CVQTimerEvent(uint16_t type, const CGameDate& date);
    CVQTimerEvent(SFromPacket tag, std::span<const uint8_t> data) : CVQEventTemplate(tag, data) {}
    CGameDate GetNewDate() const { return CGameDate::FromStamp(GetRecord().date); }
};

// A scripted event's firing: the scripted event {7, id}, the country {3, id} and the seed every
// peer draws its numbers from.
class CVQGameEventEvent : public CVQEventTemplate<CVQGameEventEventData> {
public:
    CVQGameEventEvent(uint16_t type, const CVQID& addressee, const CVQID& scriptedEvent, const CVQID& country,
                      int32_t seed);
    CVQGameEventEvent(SFromPacket tag, std::span<const uint8_t> data) : CVQEventTemplate(tag, data) {}
};

// _CVQEVT_GAME_WINNER_ (85) for the winning country, to the game-wide chain.
class CVQWinnerEvent : public CVQEventTemplate<CVQWinnerEventData> {
public:
    explicit CVQWinnerEvent(int32_t winner);
    CVQWinnerEvent(SFromPacket tag, std::span<const uint8_t> data) : CVQEventTemplate(tag, data) {}
};

// _CVQEVT_BOOTUP_READY_ (12) and _CVQEVT_PLAYER_START_ (312), to the game-wide chain.
class CVQBootUpEvent : public CVQEventTemplate<CVQBootUpEventData> {
public:
    CVQBootUpEvent(uint16_t type, int32_t playerNumber, int32_t value);
    CVQBootUpEvent(SFromPacket tag, std::span<const uint8_t> data) : CVQEventTemplate(tag, data) {}
};

// _CVQEVT_WE_HAVE_A_WINNER_ (313) to the client object; the first identity is not stored.
class CVQVictoryEvent : public CVQEventTemplate<CVQVictoryEventData> {
public:
    CVQVictoryEvent(const CVQID& unused, int32_t firstValue, int32_t secondValue, const CVQID& winner);
    CVQVictoryEvent(SFromPacket tag, std::span<const uint8_t> data) : CVQEventTemplate(tag, data) {}
};

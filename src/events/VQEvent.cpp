/*
 * Carries out the common work on an event's data block: a header of type, date stamp and
 * addressee, then the payload of the concrete class. The constructors below fill a record that the
 * class template encodes into the block; later calls read or patch the header in place. The hour
 * and day totals written by stamping are the ones the two total getters read back, so both sides
 * must agree on the offsets. Input and animation events replace the processing step and go
 * straight to the interface or the display list.
 */
#include "events/VQEvent.h"

#include "engine/draw/DisplayList.h"

#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "shell/Interface.h"

#include <bit>
#include <cstring>

namespace {

// The stamp follows the two-byte type, so the totals lie at 2 + 8 = 10 and 2 + 12 = 14, the same
// places StampDate writes them.
constexpr size_t kDateOffset = 2;
constexpr size_t kTotalHoursOffset = kDateOffset + 8;
constexpr size_t kTotalDaysOffset = kDateOffset + 12;

AnimationTickHandler g_animationTickHandler = nullptr;

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// A field of the header, which the block is known to hold: copied as it lies on a little-endian
// machine, where the block's order is the machine's own.
template <class T>
void PutField(uint8_t* at, T value) {
    // Offsets such as 10 and 14 need not be aligned for a 32-bit value, so the bytes are copied
    // instead of stored through a cast pointer.
    std::memcpy(at, &value, sizeof value);
}

int32_t ReadHeaderI32(std::span<const uint8_t> data, size_t at) {
    // The length test keeps the copy inside the block; short blocks and big-endian machines take
    // the codec below.
    if (kLittleEndian && at + 4 <= data.size()) {
        int32_t value;
        std::memcpy(&value, data.data() + at, sizeof value);
        return value;
    }
    return EventBytes::ReadI32(data, at);
}

}  // namespace

// The size is read from the member, which is declared first and so already holds the block; the
// parameter has been moved from.
CVQEvent::CVQEvent(EventBlock block) : m_block(std::move(block)), m_size(m_block.size()) {}

CVQEvent::CVQEvent(EventBlock block, size_t offset, size_t size) { ReplaceBlock(std::move(block), offset, size); }

void CVQEvent::ReplaceBlock(EventBlock block, size_t offset, size_t size) {
    m_block = std::move(block);
    // The offset is clamped first, so the subtraction below cannot wrap. With a 30-byte block,
    // offset 26 and size 10 leave 4 bytes; offset 40 becomes 30 and leaves none.
    m_offset = offset <= m_block.size() ? offset : m_block.size();
    m_size = size <= m_block.size() - m_offset ? size : m_block.size() - m_offset;
}

int CVQEvent::GetDataSize() const { return static_cast<int>(m_size); }

CVQID CVQEvent::GetSecondID() const { return CVQID(); }

int CVQEvent::DeliverToDynamic(CVQDynamicObject* target) { return target ? target->HandleEvent(this) : 0; }

int CVQEvent::DeliverToOwner(CVQStaticObject* target) { return target ? target->HandleEvent(this) : 0; }

int CVQEvent::DeliverToObject(CIdentity* target) { return target ? target->HandleEvent(this) : 0; }

CVQID CVQEvent::GetAddressee() const { return ReadEventAddressee(GetData()); }

// Rewrites the whole header with its type and date kept; an unreadable header is left alone. The
// heap's key is not touched, so a queued event keeps its place until the scheduler rekeys.
void CVQEvent::SetAddressee(const CVQID& addressee) {
    SEventHeader header;
    if (!ReadEventHeader(GetData(), header)) return;
    header.addressee = addressee;
    WriteEventHeader(GetData(), header);
}

CGameDate CVQEvent::GetDate() const {
    if (m_size < kEventHeaderSize) return CGameDate();
    return CGameDate::FromStamp(ReadDateStamp(GetData(), kDateOffset));
}

void CVQEvent::StampDate(const CGameDate& date) {
    // A block without a full header stays unstamped, and the caller is not told.
    if (m_size < kEventHeaderSize) return;
    const SDateStamp stamp = date.ToStamp();
    if constexpr (!kLittleEndian) {
        WriteDateStamp(GetData(), kDateOffset, stamp);
        return;
    }
    // WriteDateStamp's layout, written field by field: every dated post stamps its event.
    uint8_t* at = GetData().data() + kDateOffset;
    at[0] = stamp.hour;
    at[1] = stamp.day;
    at[2] = stamp.month;
    at[3] = stamp.reserved;
    PutField(at + 4, stamp.year);
    PutField(at + 6, stamp.reserved2);
    PutField(at + 8, stamp.totalHours);
    PutField(at + 12, stamp.totalDays);
}

// Read straight from the header: the scheduler reads these on every push.
int32_t CVQEvent::GetTotalHours() const { return ReadHeaderI32(GetData(), kTotalHoursOffset); }

int32_t CVQEvent::GetTotalDays() const { return ReadHeaderI32(GetData(), kTotalDaysOffset); }

CVQIntEvent::CVQIntEvent(uint16_t type, const CVQID& addressee, int32_t value)
    : CVQEventTemplate(CVQIntData{{type, {}, addressee}, value}) {}

CVQInputEvent::CVQInputEvent(uint16_t type, int32_t first, int32_t second, int32_t third, int32_t fourth)
    : CVQEventTemplate(CVQInputEventData{{type, {}, g_everyoneID}, {first, second, third, fourth}}) {}

int CVQInputEvent::Process() { return g_interface ? g_interface->DispatchInput(this) : 0; }

CVQAnimTickEvent::CVQAnimTickEvent(int32_t ticks)
    : CVQEventTemplate(CVQAnimTickEventData{{_CVQEVT_TICK_ANIMATIONS_, {}, g_everyoneID}, ticks}) {}

// The display list hands the tick to its entries from the highest depth down; tests may
// install a handler of their own instead.
int CVQAnimTickEvent::Process() {
    if (g_animationTickHandler) return g_animationTickHandler(*this);
    return g_displayList ? g_displayList->DispatchEvent(this) : 0;
}

// Passing null gives the ticks back to the display list; keep the answer to restore an earlier
// handler.
AnimationTickHandler SetAnimationTickHandler(AnimationTickHandler handler) {
    AnimationTickHandler previous = g_animationTickHandler;
    g_animationTickHandler = handler;
    return previous;
}

CVQTimeEvent::CVQTimeEvent(uint16_t type, const CVQID& addressee, int32_t hours, int32_t randomValue)
    : CVQEventTemplate(CVQTimeData{{type, {}, addressee}, hours, randomValue}) {}

// The new date goes into the payload, because the template clears the header's stamp.
CVQTimerEvent::CVQTimerEvent(uint16_t type, const CGameDate& date)
    : CVQEventTemplate(CVQTimerEventData{{type, {}, g_everyoneID}, date.ToStamp()}) {}

CVQGameEventEvent::CVQGameEventEvent(uint16_t type, const CVQID& addressee, const CVQID& scriptedEvent,
                                     const CVQID& country, int32_t seed)
    : CVQEventTemplate(CVQGameEventEventData{{type, {}, addressee}, scriptedEvent, country, seed}) {}

CVQWinnerEvent::CVQWinnerEvent(int32_t winner)
    : CVQEventTemplate(CVQWinnerEventData{{_CVQEVT_GAME_WINNER_, {}, g_everyoneID}, winner}) {}

CVQBootUpEvent::CVQBootUpEvent(uint16_t type, int32_t playerNumber, int32_t value)
    : CVQEventTemplate(CVQBootUpEventData{{type, {}, g_everyoneID}, playerNumber, value}) {}

// The record is filled by position, so the two values must stay ahead of the winner.
CVQVictoryEvent::CVQVictoryEvent(const CVQID&, int32_t firstValue, int32_t secondValue, const CVQID& winner)
    : CVQEventTemplate(CVQVictoryEventData{{_CVQEVT_WE_HAVE_A_WINNER_, {}, g_clientID}, firstValue, secondValue,
                                           winner}) {}

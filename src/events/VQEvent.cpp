#include "events/VQEvent.h"

#include "engine/draw/DisplayList.h"

#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "shell/Interface.h"

namespace {

constexpr size_t kDateOffset = 2;
constexpr size_t kTotalHoursOffset = kDateOffset + 8;
constexpr size_t kTotalDaysOffset = kDateOffset + 12;

AnimationTickHandler g_animationTickHandler = nullptr;

}  // namespace

CVQEvent::CVQEvent(EventBlock block) : m_block(std::move(block)), m_size(m_block.size()) {}

CVQEvent::CVQEvent(EventBlock block, size_t offset, size_t size) { ReplaceBlock(std::move(block), offset, size); }

void CVQEvent::ReplaceBlock(EventBlock block, size_t offset, size_t size) {
    m_block = std::move(block);
    m_offset = offset <= m_block.size() ? offset : m_block.size();
    m_size = size <= m_block.size() - m_offset ? size : m_block.size() - m_offset;
}

int CVQEvent::GetDataSize() const { return static_cast<int>(m_size); }

CVQID CVQEvent::GetSecondID() const { return CVQID(); }

int CVQEvent::DeliverToDynamic(CVQDynamicObject* target) { return target ? target->HandleEvent(this) : 0; }

int CVQEvent::DeliverToOwner(CVQStaticObject* target) { return target ? target->HandleEvent(this) : 0; }

int CVQEvent::DeliverToObject(CIdentity* target) { return target ? target->HandleEvent(this) : 0; }

CVQID CVQEvent::GetAddressee() const { return ReadEventAddressee(GetData()); }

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
    if (m_size < kEventHeaderSize) return;
    WriteDateStamp(GetData(), kDateOffset, date.ToStamp());
}

// Read straight from the header: the heap compares these on every push and pop.
int32_t CVQEvent::GetTotalHours() const { return EventBytes::ReadI32(GetData(), kTotalHoursOffset); }

int32_t CVQEvent::GetTotalDays() const { return EventBytes::ReadI32(GetData(), kTotalDaysOffset); }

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

AnimationTickHandler SetAnimationTickHandler(AnimationTickHandler handler) {
    AnimationTickHandler previous = g_animationTickHandler;
    g_animationTickHandler = handler;
    return previous;
}

CVQTimeEvent::CVQTimeEvent(uint16_t type, const CVQID& addressee, int32_t hours, int32_t randomValue)
    : CVQEventTemplate(CVQTimeData{{type, {}, addressee}, hours, randomValue}) {}

CVQTimerEvent::CVQTimerEvent(uint16_t type, const CGameDate& date)
    : CVQEventTemplate(CVQTimerEventData{{type, {}, g_everyoneID}, date.ToStamp()}) {}

CVQGameEventEvent::CVQGameEventEvent(uint16_t type, const CVQID& addressee, const CVQID& scriptedEvent,
                                     const CVQID& country, int32_t seed)
    : CVQEventTemplate(CVQGameEventEventData{{type, {}, addressee}, scriptedEvent, country, seed}) {}

CVQWinnerEvent::CVQWinnerEvent(int32_t winner)
    : CVQEventTemplate(CVQWinnerEventData{{_CVQEVT_GAME_WINNER_, {}, g_everyoneID}, winner}) {}

CVQBootUpEvent::CVQBootUpEvent(uint16_t type, int32_t playerNumber, int32_t value)
    : CVQEventTemplate(CVQBootUpEventData{{type, {}, g_everyoneID}, playerNumber, value}) {}

CVQVictoryEvent::CVQVictoryEvent(const CVQID&, int32_t firstValue, int32_t secondValue, const CVQID& winner)
    : CVQEventTemplate(CVQVictoryEventData{{_CVQEVT_WE_HAVE_A_WINNER_, {}, g_clientID}, firstValue, secondValue,
                                           winner}) {}

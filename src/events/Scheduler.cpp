#include "events/Scheduler.h"

#include "core/Identity.h"
#include "core/Random.h"
#include "core/ScriptTree.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "persistence/ScriptReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// What the host decided and sends: every other machine runs its copy as it arrives.
bool IsHostDecision(const CVQEvent& event) { return event.IsSend() && event.IsRunLocally(); }

// Set while a sent event's own work runs: the pops take from the immediate queue only.
bool g_poppingOwnWork = false;

// Keyword ids of the "delayed_events" block.
constexpr int32_t kKeywordCountry = 247;
constexpr int32_t kKeywordEvent = 545;
constexpr int32_t kKeywordDelay = 1166;
constexpr int32_t kKeywordHour = 265;
constexpr int32_t kKeywordRandom = 1000;

// Reads past a block whose opening brace has been read, up to and including its closing brace;
// stops at the end of the file.
void SkipBlock(CScriptReader& reader) {
    CTokenStream& stream = reader.GetStream();
    for (int depth = 1; depth > 0;) {
        if (stream.Next() == 0) return;
        const CToken& token = stream.GetCurrent();
        if (token.Is(kTokenOpenBrace)) ++depth;
        if (token.Is(kTokenCloseBrace)) --depth;
    }
}

bool ValueOpensBlock(const CScriptReader& reader) { return reader.GetValue().Is(kTokenOpenBrace); }

// The addressee's place in the header (its type; its id four bytes on).
constexpr size_t kAddresseeOffset = 18;

std::span<const uint8_t> PayloadOf(std::span<const uint8_t> data) {
    // The header is left out: its date and addressee are compared before, and a queued event may
    // be readdressed.
    return data.size() > kEventHeaderSize ? data.subspan(kEventHeaderSize) : std::span<const uint8_t>();
}

// The first eight bytes, the first one highest; zeros where the payload has ended.
uint64_t FirstBytesHighFirst(std::span<const uint8_t> payload) {
    if (std::endian::native == std::endian::little && payload.size() >= 8) {
        uint64_t word;
        std::memcpy(&word, payload.data(), sizeof word);
        return __builtin_bswap64(word);
    }
    uint64_t word = 0;
    size_t i = 0;
    // Most payloads are a single value of four bytes.
    if (std::endian::native == std::endian::little && payload.size() >= 4) {
        uint32_t high;
        std::memcpy(&high, payload.data(), sizeof high);
        word = uint64_t{__builtin_bswap32(high)} << 32;
        i = 4;
    }
    for (; i < payload.size() && i < 8; ++i) word |= uint64_t{payload[i]} << (56 - 8 * i);
    return word;
}

void SetPayload(SEventOrder& order, std::span<const uint8_t> payload) {
    const uint64_t first = FirstBytesHighFirst(payload);
    order.minor = (order.minor & 0xFFFFFFFF00000000u) | first >> 32;
    order.more = static_cast<uint32_t>(first);
    order.payloadSize = static_cast<uint32_t>(std::min<size_t>(payload.size(), UINT32_MAX));
}

}  // namespace

SEventOrder SEventOrder::Of(const CVQEvent& event) {
    const std::span<const uint8_t> data = event.GetData();
    SEventOrder order;
    order.event = &event;
    uint16_t type = 0;
    CVQID addressee;
    if (data.size() >= kEventHeaderSize) {
        // The header's type and addressee read where they lie: every dated post is keyed.
        type = EventBytes::ReadU16(data, 0);
        addressee = CVQID(EventBytes::ReadU16(data, kAddresseeOffset), EventBytes::ReadI32(data, kAddresseeOffset + 4));
    } else {
        // A shorter block has neither addressee nor payload.
        type = event.GetType();
    }
    order.major = uint64_t{static_cast<uint32_t>(event.GetScheduledHours()) ^ 0x80000000u} << 32 |
                  uint32_t{type} << 16 | addressee.type;
    order.minor = uint64_t{static_cast<uint32_t>(addressee.id) ^ 0x80000000u} << 32;
    SetPayload(order, PayloadOf(data));
    return order;
}

void SEventOrder::TakePayload(const CVQEvent& from) { SetPayload(*this, PayloadOf(from.GetData())); }

bool SEventOrder::PayloadBefore(const SEventOrder& other) const {
    if (!event || !other.event) return event < other.event;
    const std::span<const uint8_t> a = PayloadOf(event->GetData()), b = PayloadOf(other.event->GetData());
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

CList<CVQInputEvent*> g_inputQueue;
CScheduler g_scheduler;

CScheduler::CScheduler() : m_mutex(CreateNamedMutex(kSchedulerMutexName)) {}

CScheduler::~CScheduler() {
    RemoveAll();
    for (auto* node = g_inputQueue.GetHeadNode(); node; node = node->next) delete node->value;
    g_inputQueue.RemoveAll();
    m_delayed.RemoveAll();
    m_mutex.reset();
    CloseNamedMutex(kSchedulerMutexName);
}

void CScheduler::Push(std::unique_ptr<CVQEvent> event, bool immediate) {
    if (!event) return;
    if (immediate || event->GetTotalDays() < 1) {
        // Full, and at least half of it already run: drop those slots instead of growing. Each
        // slot dropped is paid for by the half of the room it frees, and a queue that never
        // empties still takes no more than four times its longest length.
        if (m_immediate.size() == m_immediate.capacity() && 2 * m_immediateFront >= m_immediate.size()) {
            m_immediate.erase(m_immediate.begin(),
                              m_immediate.begin() + static_cast<ptrdiff_t>(m_immediateFront));
            m_immediateFront = 0;
        }
        m_immediate.push_back(std::move(event));
        return;
    }
    event->m_scheduledHours = event->GetTotalHours();
    m_dated.Push(event.release());
}

void CScheduler::PushReceived(std::unique_ptr<CVQEvent> event) {
    if (event) m_received.push_back(std::move(event));
}

void CScheduler::PushAfterDated(std::unique_ptr<CVQEvent> event) {
    if (!event) return;
    // On the host the work of this machine's own comes before the decisions waiting there, as on
    // the other machines, where those decisions arrive after the hour's work.
    if (!IsHostDecision(*event) && IsNetworkHost()) {
        const auto decision = std::find_if(m_afterDated.begin(), m_afterDated.end(),
                                           [](const auto& waiting) { return IsHostDecision(*waiting); });
        m_afterDated.insert(decision, std::move(event));
        return;
    }
    m_afterDated.push_back(std::move(event));
}

std::unique_ptr<CVQEvent> CScheduler::Pop() {
    const bool host = IsNetworkHost();
    while (!IsImmediateEmpty()) {
        std::unique_ptr<CVQEvent> event = std::move(m_immediate[m_immediateFront++]);
        if (IsImmediateEmpty()) {
            m_immediate.clear();
            m_immediateFront = 0;
        }
        // A decision the host sends while the hour's work is still to run (its date step's
        // decisions, a battle round's) waits behind that work: every other machine runs the hour's
        // dated work before the copies it receives, and the host must decide on the same world.
        // So it does behind the work queued after it by the step that queued it, which every other
        // machine runs before the copy too (a sent event's own frame keeps its order instead).
        // Asked only of a host's decision: the walk over the queue is no cost of every pop.
        const auto workWaits = [this] {
            return !m_afterDated.empty() ||
                   (!m_dated.IsEmpty() && m_dated.TopKey().GetHours() <= GetCurrentDate().GetTotalHours()) ||
                   (!g_poppingOwnWork &&
                    std::any_of(m_immediate.begin() + static_cast<ptrdiff_t>(m_immediateFront), m_immediate.end(),
                                [](const auto& queued) { return !IsHostDecision(*queued); }));
        };
        if (host && IsHostDecision(*event) && workWaits()) {
            m_afterDated.push_back(std::move(event));
            continue;
        }
        return event;
    }
    if (g_poppingOwnWork) return nullptr;
    if (m_dated.IsEmpty() || m_dated.TopKey().GetHours() > GetCurrentDate().GetTotalHours()) {
        if (!m_afterDated.empty()) {
            std::unique_ptr<CVQEvent> event = std::move(m_afterDated.front());
            m_afterDated.pop_front();
            return event;
        }
        if (m_received.empty()) return nullptr;
        std::unique_ptr<CVQEvent> event = std::move(m_received.front());
        m_received.pop_front();
        return event;
    }
    std::unique_ptr<CVQEvent> event(m_dated.Pop());
    // The next root is most likely the next event to run: fetch it while this one runs.
    if (const CVQEvent* next = m_dated.Top()) __builtin_prefetch(next);
    return event;
}

void CScheduler::Rekey() {
    // The payloads are taken again where they lie before the heap is emptied, so it empties in the
    // order it would if they had been read from the events all along.
    m_dated.UpdateKeys([](SEventOrder& key, const CVQEvent& event) { key.TakePayload(event); });
    std::vector<CVQEvent*> events;
    events.reserve(m_dated.GetCount());
    while (CVQEvent* event = m_dated.Pop()) events.push_back(event);
    for (CVQEvent* event : events) m_dated.Push(event);
}

CVQEvent* CScheduler::Peek() const {
    if (!IsImmediateEmpty()) return m_immediate[m_immediateFront].get();
    const bool datedDue = !m_dated.IsEmpty() && m_dated.TopKey().GetHours() <= GetCurrentDate().GetTotalHours();
    if (!datedDue && !m_afterDated.empty()) return m_afterDated.front().get();
    if (!datedDue && !m_received.empty()) return m_received.front().get();
    return m_dated.Top();
}

void CScheduler::RemoveAll() {
    m_immediate.clear();
    m_immediateFront = 0;
    m_afterDated.clear();
    m_received.clear();
    m_delayed.RemoveAll();
    while (CVQEvent* event = m_dated.RemoveLast()) delete event;
    for (auto* node = m_outgoing.GetHeadNode(); node; node = node->next) delete node->value;
    m_outgoing.RemoveAll();
}

void CScheduler::Run(std::unique_ptr<CVQEvent> event) { ProcessEvent(*event); }

int CScheduler::ProcessEvent(CVQEvent& event) {
    return event.IsSend() && event.IsRunLocally() ? ProcessWithItsWork(event) : event.Process();
}

int CScheduler::ProcessWithItsWork(CVQEvent& event) {
    // Another machine runs its copy of this event and then, before the next copy, the work the
    // event queues there; copies of the events sent meanwhile follow in the order they ran here.
    // So here too what was queued before waits, and what this event queues runs first: its own
    // work, then each event it sent with that one's work. The events set aside stay in reach of
    // ForEach, which readdresses and cancels queued events.
    SSetAside frame;
    if (!IsImmediateEmpty()) {
        frame.waiting.swap(m_immediate);
        std::swap(frame.front, m_immediateFront);
    }
    m_setAside.push_back(&frame);
    struct SRestore {
        CScheduler& scheduler;
        SSetAside& frame;
        ~SRestore() {
            scheduler.m_setAside.pop_back();
            // Normally only what waited is left. After a throw, the work not yet run goes first,
            // then the sent events not yet run, then what waited.
            std::vector<std::unique_ptr<CVQEvent>> left;
            for (size_t i = scheduler.m_immediateFront; i < scheduler.m_immediate.size(); ++i)
                left.push_back(std::move(scheduler.m_immediate[i]));
            for (size_t i = frame.sentNext; i < frame.sent.size(); ++i)
                if (frame.sent[i]) left.push_back(std::move(frame.sent[i]));
            for (size_t i = frame.front; i < frame.waiting.size(); ++i) left.push_back(std::move(frame.waiting[i]));
            if (left.empty()) return;
            scheduler.m_immediate.swap(left);
            scheduler.m_immediateFront = 0;
        }
    } restore{*this, frame};
    const int answer = event.Process();
    while (!IsImmediateEmpty()) {
        const bool outer = std::exchange(g_poppingOwnWork, true);
        std::unique_ptr<CVQEvent> next = Pop();
        g_poppingOwnWork = outer;
        if (!next) break;  // what was left waits behind the hour's work
        if (next->IsSend() && next->IsRunLocally())
            frame.sent.push_back(std::move(next));
        else
            next->Process();
    }
    for (; frame.sentNext < frame.sent.size(); ++frame.sentNext) {
        const std::unique_ptr<CVQEvent> next = std::move(frame.sent[frame.sentNext]);
        ProcessWithItsWork(*next);
    }
    return answer;
}

void CScheduler::RunAllDue() {
    while (std::unique_ptr<CVQEvent> event = Pop()) Run(std::move(event));
}

bool CScheduler::RunOneDue() {
    std::unique_ptr<CVQEvent> event = Pop();
    if (!event) return false;
    Run(std::move(event));
    return true;
}

void CScheduler::AddOutgoing(std::unique_ptr<CVQNetEvent> copy) {
    if (copy) m_outgoing.AddTail(copy.release());
}

void CScheduler::FlushOutgoing() {
    const bool networkGame = g_network && g_network->IsNetworkGame();
    while (!m_outgoing.IsEmpty()) {
        std::unique_ptr<CVQNetEvent> copy(m_outgoing.GetHead());
        m_outgoing.RemoveHead();
        if (networkGame) {
            copy->StampDate(GetCurrentDate());
            BroadcastPacket(*copy);
        }
    }
}

void CScheduler::QueueInputEvent(std::unique_ptr<CVQInputEvent> event) {
    if (event) g_inputQueue.AddTail(event.release());
}

void CScheduler::ProcessInputEvents() {
    // Taken from the head one at a time, so an input event queued while another is processed
    // runs in the same pass and nothing is lost.
    while (!g_inputQueue.IsEmpty()) {
        std::unique_ptr<CVQInputEvent> event(g_inputQueue.GetHead());
        g_inputQueue.RemoveHead();
        event->Process();
    }
}

CLSList* CScheduler::WriteDelayedEvents() {
    m_delayed.RemoveAll();
    // In date order, then by event and country: the heap's own order depends on how it was
    // filled, and a game saved, loaded and saved again must write the same list.
    struct SDelayed {
        int32_t hours;
        CVQGameEventEventData record;
        const CVQEvent* event;
    };
    std::vector<SDelayed> delayed;
    m_dated.ForEachDo([this, &delayed](CVQEvent* event) {
        if (!event->IsDelayed()) return;
        m_delayed.AddTail(event);
        SDelayed entry{event->GetScheduledHours(), {}, event};
        DecodeRecord(event->GetData(), entry.record);
        delayed.push_back(entry);
    });
    std::stable_sort(delayed.begin(), delayed.end(), [](const SDelayed& a, const SDelayed& b) {
        if (a.hours != b.hours) return a.hours < b.hours;
        if (a.record.scriptedEvent.id != b.record.scriptedEvent.id)
            return a.record.scriptedEvent.id < b.record.scriptedEvent.id;
        return a.record.country.id < b.record.country.id;
    });
    CLSList* list = new CLSList();
    const int32_t today = GetCurrentDate().GetTotalDays();
    for (const SDelayed& entry : delayed) {
        const CVQEvent* event = entry.event;
        const CVQGameEventEventData& record = entry.record;
        CLSList* block = new CLSList();
        block->Add(new CLSymbol(kKeywordId, new CLInteger(record.scriptedEvent.id)));
        block->Add(new CLSymbol(kKeywordCountry, new CLInteger(record.country.id)));
        block->Add(new CLSymbol(kKeywordDelay, new CLInteger(event->GetTotalDays() - today)));
        // The hour of its day and the value drawn for it, so that a loaded game fires it as this
        // one would.
        block->Add(new CLSymbol(kKeywordHour, new CLInteger(entry.hours % CGameDate::kHoursPerDay)));
        block->Add(new CLSymbol(kKeywordRandom, new CLInteger(record.seed)));
        list->Add(new CLSymbol(kKeywordEvent, block));
    }
    return list;
}

void ReadDelayedEvents(CScriptReader& reader) {
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result == -1) return;  // the file ended inside the block
        if (result == 0) {
            reader.GetStream().Next();  // the closing brace
            return;
        }
        if (result != 1) continue;
        if (reader.GetKey().Is(kKeywordEvent)) {
            if (!ValueOpensBlock(reader)) reader.Fail("No left curly");
            ReadDelayedEvent(reader);
        } else if (ValueOpensBlock(reader)) {
            SkipBlock(reader);
        }
    }
}

void ReadDelayedEvent(CScriptReader& reader) {
    std::optional<int32_t> id;
    std::optional<int32_t> country;
    std::optional<int64_t> delayDays;
    std::optional<int32_t> hour;
    std::optional<int32_t> seed;
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result == -1) return;  // an entry cut off by the end of the file is not scheduled
        if (result == 0) {
            reader.GetStream().Next();
            break;
        }
        if (result != 1) continue;
        if (ValueOpensBlock(reader)) {
            SkipBlock(reader);
            continue;
        }
        const int32_t value = ParseScriptInt(reader.GetValue().GetText());
        if (reader.GetKey().Is(kKeywordId)) id = value;
        if (reader.GetKey().Is(kKeywordCountry)) country = value;
        if (reader.GetKey().Is(kKeywordDelay)) delayDays = value;
        if (reader.GetKey().Is(kKeywordHour) && value >= 0 && value < CGameDate::kHoursPerDay) hour = value;
        if (reader.GetKey().Is(kKeywordRandom)) seed = value;
    }
    // Without both there is nothing to fire: scripted event 0 for country 0 is not a guess to make.
    if (!id || !country) return;

    CGameDate date;
    // SetFromHours keeps a delay too large for the hours counter at the last representable hour.
    if (delayDays) {
        const int64_t day = hour ? GetCurrentDate().GetTotalDays() : 0;
        const int64_t from = hour ? day * CGameDate::kHoursPerDay + *hour : GetCurrentDate().GetTotalHours();
        date.SetFromHours(from + *delayDays * CGameDate::kHoursPerDay);
    }
    auto event = std::make_unique<CVQGameEventEvent>(_CVQEVT_EXECUTE_EVENT_, CVQID(kIdTypeServer, 6),
                                                     CVQID(kIdTypeScriptedEvent, *id),
                                                     CVQID(kIdTypeCountry, *country), seed ? *seed : VQRand());
    event->SetRunLocally(true);
    event->SetDelayed(true);
    event->SetSend(false);
    event->StampDate(date);
    g_scheduler.Push(std::move(event), false);
}

// CScheduler g_scheduler, the one event queue: events to run as soon as possible wait in a
// first-in-first-out queue, events for a game hour in a min-heap by that hour (and, within the hour, by what they carry). It owns every
// event pushed into it until the event has run, the network copies waiting to be sent at the end
// of the frame, and the input events waiting for the start of the next frame. Main thread only.
// The "delayed_events" block of saved games (the scripted events still waiting) is read and
// written here too.
#pragma once

#include "core/DynamicHeap.h"
#include "core/List.h"
#include "events/VQEvent.h"
#include "platform/NamedMutex.h"

#include <deque>
#include <memory>
#include <vector>

class CLSList;
class CScriptReader;
class CVQInputEvent;
class CVQNetEvent;

// The place of a dated event in the heap: its hour, then its type, its addressee and its
// payload. The heap alone leaves events of one hour in an order its shape decides, and that
// shape holds this machine's own events too (computer players' ticks, scripted checks): two
// machines would run the same hour's shared events in different orders and part. Ordered by what
// they carry, they run alike on every machine and after a load as before it. The addressee is
// taken when the event enters (a cancelled event is readdressed while queued).
//
// The fields are packed so that comparing the words in turn, as unsigned numbers, gives that
// order: signed values are offset by 2^31, and the payload's first eight bytes are kept with the
// first byte highest and zeros after a shorter payload. Words that differ decide as the bytes
// would; a payload of at most eight bytes is then told from an equal-looking one by its length (the
// shorter is the other's start); only longer payloads that agree in those bytes are read in full.
struct SEventOrder {
    uint64_t major = 0;  // the hour, the type, the addressee's type
    uint64_t minor = 0;  // the addressee's id, the payload's bytes 0-3
    uint32_t more = 0;   // the payload's bytes 4-7
    uint32_t payloadSize = 0;
    const CVQEvent* event = nullptr;

    static SEventOrder Of(const CVQEvent& event);
    // Takes the payload's bytes and length again (the other fields stay as they were taken).
    void TakePayload(const CVQEvent& from);
    int32_t GetHours() const { return static_cast<int32_t>(static_cast<uint32_t>(major >> 32) ^ 0x80000000u); }

    bool operator<(const SEventOrder& other) const {
        if (major != other.major) return major < other.major;
        if (minor != other.minor) return minor < other.minor;
        if (more != other.more) return more < other.more;
        if (payloadSize <= 8 && other.payloadSize <= 8) return payloadSize < other.payloadSize;
        return PayloadBefore(other);
    }
    // The payloads compared byte by byte, read from the events.
    bool PayloadBefore(const SEventOrder& other) const;
};

template <>
struct CHeapKey<CVQEvent> {
    static SEventOrder Get(const CVQEvent& event) { return SEventOrder::Of(event); }
};

constexpr const char kSchedulerMutexName[] = "Scheduler mutex";
// The saved game's top-level key of the block of delayed scripted events.
constexpr int32_t kKeywordDelayedEvents = 977;

class CScheduler {
public:
    CScheduler();
    ~CScheduler();
    CScheduler(const CScheduler&) = delete;
    CScheduler& operator=(const CScheduler&) = delete;

    // Takes the event. The immediate flag, or a date stamp with total days below 1 (the cleared
    // date of a new event), puts it at the back of the immediate queue; any other event goes into
    // the heap by its total hours.
    void Push(std::unique_ptr<CVQEvent> event, bool immediate);
    // Takes an event that came from a peer. Received events run in arrival order, after this
    // machine's own dated work of the hour: a host's batch carries its date step and then what the
    // host decided in that hour, and every machine must fight that hour's rounds before applying
    // those decisions, as the host did.
    void PushReceived(std::unique_ptr<CVQEvent> event);
    // Takes what the host decided in its own date step for this hour (what its day step
    // delivers): it runs after the hour's dated work, before any peer's event, and the hour does
    // not end while it waits, so the host applies it where every other machine receives it.
    void PushAfterDated(std::unique_ptr<CVQEvent> event);
    // Whether such an event still waits; the game clock holds the hour meanwhile.
    bool HasAfterDated() const { return !m_afterDated.empty(); }
    // The next event to run: the front of the immediate queue, else the earliest heap event when
    // its hour has come (an event dated in the past is due at once), else the first event after
    // the dated work, else the first received event; null when nothing is due.
    std::unique_ptr<CVQEvent> Pop();

    // The heap's earliest event, due or not; null when the heap is empty.
    CVQEvent* Top() const { return m_dated.Top(); }
    // What Pop would consider next, due or not, without removing it.
    CVQEvent* Peek() const;
    int GetCount() const { return static_cast<int>(m_dated.GetCount()); }
    bool IsEmpty() const { return m_dated.IsEmpty(); }
    // Heap, immediate and received queues together; the outgoing and input lists are not counted.
    int GetQueuedCount() const {
        return GetCount() + static_cast<int>(GetImmediateCount() + m_afterDated.size() + m_received.size());
    }
    bool IsIdle() const { return IsEmpty() && IsImmediateEmpty() && m_afterDated.empty() && m_received.empty(); }
    bool IsImmediateEmpty() const { return m_immediateFront == m_immediate.size(); }
    // Every queued event: the immediate queue front to back, the events set aside while a sent
    // event's work runs, the heap in preorder, then the received events.
    template <class F>
    void ForEach(F&& function) const {
        for (size_t i = m_immediateFront; i < m_immediate.size(); ++i) function(m_immediate[i].get());
        for (const SSetAside* frame : m_setAside) {
            for (size_t i = frame->sentNext; i < frame->sent.size(); ++i)
                if (frame->sent[i]) function(frame->sent[i].get());
            for (size_t i = frame->front; i < frame->waiting.size(); ++i) function(frame->waiting[i].get());
        }
        m_dated.ForEachDo(function);
        for (const auto& event : m_afterDated) function(event.get());
        for (const auto& event : m_received) function(event.get());
    }
    // Deletes the events of the queues and the heap and the waiting network copies.
    void RemoveAll();
    // Orders the heap anew after its events were changed in place (readdressed, payload
    // rewritten): keys are taken when an event enters, so they are taken again.
    void Rekey();

    // Processes an event that is sent to other machines and run here, then the work it queued
    // (events queued before wait behind it): its own events first, then each event it sent with
    // that one's work. Answers the event's answer.
    int ProcessWithItsWork(CVQEvent& event);
    // Processes an event: one sent to other machines and run here through ProcessWithItsWork.
    int ProcessEvent(CVQEvent& event);

    // Pops, processes and deletes events until none is due.
    void RunAllDue();
    // Pops, processes and deletes one event; false when none was due.
    bool RunOneDue();

    // Appends a network copy; it is sent by the next FlushOutgoing.
    void AddOutgoing(std::unique_ptr<CVQNetEvent> copy);
    const CList<CVQNetEvent*>& GetOutgoing() const { return m_outgoing; }
    // In a network game stamps each copy with the current date and broadcasts it; then deletes
    // every copy, sent or not.
    void FlushOutgoing();

    // Input events wait here for the start of the next frame.
    void QueueInputEvent(std::unique_ptr<CVQInputEvent> event);
    // Processes the input events first to last (also those queued meanwhile) and deletes them.
    void ProcessInputEvents();

    // A new list of "event" blocks, one for each delayed scripted event in the heap.
    CLSList* WriteDelayedEvents();

private:
    // Processes a popped event; one sent to other machines goes through ProcessWithItsWork.
    void Run(std::unique_ptr<CVQEvent> event);

    // While a sent event's work runs: the immediate events queued before it, and the events it
    // sent that run after its own work.
    struct SSetAside {
        std::vector<std::unique_ptr<CVQEvent>> waiting;
        size_t front = 0;
        std::vector<std::unique_ptr<CVQEvent>> sent;
        size_t sentNext = 0;
    };
    std::vector<const SSetAside*> m_setAside;  // innermost last; owns nothing
    size_t GetImmediateCount() const { return m_immediate.size() - m_immediateFront; }

    CDynamicHeap<CVQEvent> m_dated;  // owns its events
    // The immediate queue is m_immediate from m_immediateFront on. Its room is reused rather than
    // given back, so queueing an event allocates nothing once the queue has grown to its load.
    std::vector<std::unique_ptr<CVQEvent>> m_immediate;
    size_t m_immediateFront = 0;
    std::deque<std::unique_ptr<CVQEvent>> m_afterDated;  // the host's own, after the hour's dated work
    std::deque<std::unique_ptr<CVQEvent>> m_received;    // from peers, in arrival order
    CList<CVQNetEvent*> m_outgoing;  // owns its copies
    CList<CVQEvent*> m_delayed;      // scratch list of heap events; owns nothing
    NamedMutexHandle m_mutex;
};

// The input events of the scheduler, owned by it.
extern CList<CVQInputEvent*> g_inputQueue;
extern CScheduler g_scheduler;

// Reads the "delayed_events" block after its key and opening brace, up to and including its
// closing brace (or the end of the file), and schedules every entry.
void ReadDelayedEvents(CScriptReader& reader);
// Reads one "event" block after its opening brace and schedules its scripted event.
void ReadDelayedEvent(CScriptReader& reader);

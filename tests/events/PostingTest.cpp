// Each posting operation on each kind of machine: the flags it sets, where the event waits, whether
// a network copy is made and whether the event runs here.
#include "EventWorld.h"

#include "events/EventBytes.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

enum class EOperation {
    kPostRequest,
    kPostBroadcast,
    kPostAt,
    kPostLocalAt,
    kProcessNow,
    kProcessBroadcastNow,
    kProcessRequestNow,
    kSendNow,
};

// Names the operation in failure messages; the question mark is reached just for a value outside
// the enumerators.
const char* OperationName(EOperation operation) {
    switch (operation) {
        case EOperation::kPostRequest: return "PostRequest";
        case EOperation::kPostBroadcast: return "PostBroadcast";
        case EOperation::kPostAt: return "PostAt";
        case EOperation::kPostLocalAt: return "PostLocalAt";
        case EOperation::kProcessNow: return "ProcessNow";
        case EOperation::kProcessBroadcastNow: return "ProcessBroadcastNow";
        case EOperation::kProcessRequestNow: return "ProcessRequestNow";
        case EOperation::kSendNow: return "SendNow";
    }
    return "?";
}

// Where the event sits after the posting call and before the scheduler runs: already handled, in
// the immediate queue, or in the dated heap.
enum class EWaits { kNowhere, kImmediate, kHeap };

struct Case {
    EOperation operation;
    ERole role;
    int send;  // -1: not observable (the event has run and is gone)
    // Like send, this is compared while the event is still waiting; rows whose event is gone carry
    // -1.
    int runLocally;
    EWaits waits;
    int copies;  // network copies made once the event has run
    // Whether the country's handler has logged the event on this machine by the time everything
    // due has run.
    bool delivered;
};

constexpr ERole S = ERole::kSinglePlayer;
constexpr ERole H = ERole::kHost;
constexpr ERole C = ERole::kClient;

// A request is handled here by a single player or host, while a client just sends it: one copy, no
// delivery. Broadcasts do both on each machine. Copies are made in single player too and are
// dropped at the flush, which is why those rows can show 1.
const Case kCases[] = {
    {EOperation::kPostRequest, S, 0, 1, EWaits::kImmediate, 0, true},
    {EOperation::kPostRequest, H, 0, 1, EWaits::kImmediate, 0, true},
    {EOperation::kPostRequest, C, 1, 0, EWaits::kImmediate, 1, false},
    {EOperation::kPostBroadcast, S, 1, 1, EWaits::kImmediate, 1, true},
    {EOperation::kPostBroadcast, H, 1, 1, EWaits::kImmediate, 1, true},
    {EOperation::kPostBroadcast, C, 1, 1, EWaits::kImmediate, 1, true},
    {EOperation::kPostAt, S, 1, 1, EWaits::kHeap, 1, true},
    {EOperation::kPostAt, H, 1, 1, EWaits::kHeap, 1, true},
    {EOperation::kPostAt, C, 1, 1, EWaits::kHeap, 1, true},
    {EOperation::kPostLocalAt, S, 0, 1, EWaits::kHeap, 0, true},
    {EOperation::kPostLocalAt, H, 0, 1, EWaits::kHeap, 0, true},
    {EOperation::kPostLocalAt, C, 0, 1, EWaits::kHeap, 0, true},
    {EOperation::kProcessNow, S, -1, -1, EWaits::kNowhere, 0, true},
    {EOperation::kProcessNow, C, -1, -1, EWaits::kNowhere, 0, true},
    {EOperation::kProcessBroadcastNow, S, -1, -1, EWaits::kNowhere, 1, true},
    {EOperation::kProcessBroadcastNow, H, -1, -1, EWaits::kNowhere, 1, true},
    {EOperation::kProcessBroadcastNow, C, -1, -1, EWaits::kNowhere, 1, true},
    {EOperation::kProcessRequestNow, S, -1, -1, EWaits::kNowhere, 0, true},
    {EOperation::kProcessRequestNow, H, -1, -1, EWaits::kNowhere, 0, true},
    {EOperation::kProcessRequestNow, C, -1, -1, EWaits::kNowhere, 1, false},
    {EOperation::kSendNow, S, -1, -1, EWaits::kNowhere, 1, false},
    {EOperation::kSendNow, H, -1, -1, EWaits::kNowhere, 1, false},
    {EOperation::kSendNow, C, -1, -1, EWaits::kNowhere, 1, false},
};

class PostingTest : public CEventWorldTest {};

TEST_F(PostingTest, EachOperationOnEachMachine) {
    for (const Case& c : kCases) {
        const std::string label = std::string(OperationName(c.operation)) + " / " + RoleName(c.role);
        // SetUp runs once for the whole test, not once per row, so each row has to clear the
        // queues and the log itself.
        g_scheduler.RemoveAll();
        EventLog().clear();
        SetRole(c.role);
        StartManualClock(CGameDate(0, 10, 3, 1938));
        CRecordingCountry country(5);
        // The array holds a bare pointer to an object local to this pass of the loop, so the entry
        // is cleared again before the pass ends.
        g_countries[5] = &country;

        auto event = std::make_unique<CVQIntEvent>(100, CVQID(kIdTypeCountry, 5), 1);
        // Dated posts are given the current hour, so they land in the heap and are nevertheless
        // due when RunAllDue is called below.
        const CGameDate now = GetCurrentDate();
        switch (c.operation) {
            case EOperation::kPostRequest: CVQEvent::PostRequest(std::move(event)); break;
            case EOperation::kPostBroadcast: CVQEvent::PostBroadcast(std::move(event)); break;
            case EOperation::kPostAt: CVQEvent::PostAt(std::move(event), now); break;
            case EOperation::kPostLocalAt: CVQEvent::PostLocalAt(std::move(event), now); break;
            case EOperation::kProcessNow: CVQEvent::ProcessNow(std::move(event)); break;
            case EOperation::kProcessBroadcastNow: CVQEvent::ProcessBroadcastNow(std::move(event)); break;
            case EOperation::kProcessRequestNow: CVQEvent::ProcessRequestNow(std::move(event)); break;
            case EOperation::kSendNow: CVQEvent::SendNow(std::move(event)); break;
        }

        // These checks must come before RunAllDue, which empties both places. A heap row expects a
        // count of 1 and an empty immediate queue; an immediate row expects the opposite.
        EXPECT_EQ(!g_scheduler.IsImmediateEmpty(), c.waits == EWaits::kImmediate) << label;
        EXPECT_EQ(g_scheduler.GetCount(), c.waits == EWaits::kHeap ? 1 : 0) << label;
        // Peek gives null when nothing waits, which skips the flag checks for the rows marked -1.
        if (const CVQEvent* waiting = g_scheduler.Peek()) {
            EXPECT_EQ(waiting->IsSend(), c.send == 1) << label;
            EXPECT_EQ(waiting->IsRunLocally(), c.runLocally == 1) << label;
            if (c.waits == EWaits::kHeap) {
                EXPECT_EQ(waiting->GetTotalHours(), now.GetTotalHours()) << label;
            }
        }

        // Also run for the operations that handle the event at once: the log size below would then
        // show a second delivery.
        g_scheduler.RunAllDue();
        EXPECT_TRUE(g_scheduler.IsIdle()) << label;
        // Counted before the flush, which empties the outgoing list whether or not it sends.
        EXPECT_EQ(g_scheduler.GetOutgoing().GetCount(), c.copies) << label;
        EXPECT_EQ(EventLog().size(), c.delivered ? 1u : 0u) << label;

        g_scheduler.FlushOutgoing();
        // Only a network game sends; the copies are gone either way.
        EXPECT_EQ(m_peer.m_sent.size(), c.role == ERole::kSinglePlayer ? 0u : static_cast<size_t>(c.copies)) << label;
        EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty()) << label;
        // The peer belongs to the fixture and outlives the row, so its packets would otherwise be
        // added to the next row's count.
        m_peer.m_sent.clear();
        g_countries[5] = nullptr;
        // Each row starts a clock of its own, so this one is stopped first.
        CGameClock::Stop();
    }
}

// The count of total days decides, not the hour: the second date has hour 23 but 0 total days, so
// it is treated as undated just like the default date.
TEST_F(PostingTest, DatedPostWithClearedDateWaitsInTheImmediateQueue) {
    StartManualClock();
    CVQEvent::PostAt(std::make_unique<CVQGenericEvent>(100, CVQID(3, 1)), CGameDate());
    CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(101, CVQID(3, 1)), CGameDate(23, 0, 0, 0));
    // GetCount covers the heap alone, while GetQueuedCount takes in the immediate queue as well: 0
    // and 2 together place both events there.
    EXPECT_EQ(g_scheduler.GetCount(), 0);
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 2);
}

TEST_F(PostingTest, DatedPostTakesTheGivenTotalsAsTheyAre) {
    StartManualClock();
    // Totals that do not match the fields are copied, not recomputed.
    SDateStamp stamp = CGameDate(0, 0, 0, 1937).ToStamp();
    // The date fields say 1937 while the total says five hours into 1936. The event must keep both
    // as given: the hours read back from the total, the year from the fields.
    stamp.totalHours = CGameDate(0, 0, 0, 1936).GetTotalHours() + 5;
    CVQEvent::PostAt(std::make_unique<CVQGenericEvent>(100, CVQID(3, 1)), CGameDate::FromStamp(stamp));
    // An assertion rather than an expectation, since the lines below dereference the result.
    ASSERT_NE(g_scheduler.Top(), nullptr);
    EXPECT_EQ(g_scheduler.Top()->GetTotalHours(), stamp.totalHours);
    EXPECT_EQ(g_scheduler.Top()->GetDate().GetYear(), 1937);
}

// The stamp an event takes is the header's stamp byte for byte, and its totals read back as
// stamped; a block too short for the header is left alone and its totals read what it holds.
TEST(EventStampTest, StampedBytesAreTheHeadersAndTheTotalsReadBack) {
    // Builds a regular stamp and then overwrites its totals, so a case can hold totals that don't
    // agree with its date fields.
    const auto stampOf = [](int hour, int day, int month, int year, int32_t totalHours, int32_t totalDays) {
        SDateStamp stamp = CGameDate(hour, day, month, year).ToStamp();
        stamp.totalHours = totalHours;
        stamp.totalDays = totalDays;
        return stamp;
    };
    // The sizes matter: 30 bytes leave a payload behind the header, 26 are exactly the header, and
    // 12 end two bytes into the total hours, which start at offset 10.
    const struct {
        const char* label;
        size_t blockSize;
        SDateStamp stamp;
    } kCases[] = {
        {"an ordinary date", 30, stampOf(5, 3, 2, 1938, 0, 0)},
        {"every byte of the totals set", 30, stampOf(23, 29, 11, 1947, 0x7F6E5D4C, 0x0A1B2C3D)},
        {"negative totals", 26, stampOf(0, 0, 0, 1936, -1, -0x12345678)},
        {"a block cut inside the totals", 12, stampOf(7, 1, 1, 1939, 0x01020304, 0x05060708)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EventBlock before(c.blockSize);
        // Each byte gets a different value, 0xA0 up to 0xBD in a block of 30, so a byte written
        // outside the stamp or shifted within it shows in the comparison.
        for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(0xA0 + i);
        CVQEvent event(before);
        event.StampDate(CGameDate::FromStamp(c.stamp));
        EventBlock expected = before;
        // The stamp starts at offset 2, behind the two-byte type. The 12-byte block skips this, so
        // its expected bytes are the untouched pattern.
        if (expected.size() >= kEventHeaderSize) WriteDateStamp(expected, 2, c.stamp);
        const std::span<const uint8_t> data = std::as_const(event).GetData();
        EXPECT_EQ(EventBlock(data.begin(), data.end()), expected);
        // Total hours lie at offset 10 and total days at 14. In the 12-byte block just 0xAA and
        // 0xAB remain of the hours and nothing of the days, so the getters are held to whatever
        // ReadI32 answers for such a block.
        EXPECT_EQ(event.GetTotalHours(), EventBytes::ReadI32(expected, 10));
        EXPECT_EQ(event.GetTotalDays(), EventBytes::ReadI32(expected, 14));
        if (expected.size() >= kEventHeaderSize) {
            // Compares with the stamp itself as well, so an error shared by the getters and
            // ReadI32 can't hide; -1 hours, for example, must come back as -1.
            EXPECT_EQ(event.GetTotalHours(), c.stamp.totalHours);
            EXPECT_EQ(event.GetTotalDays(), c.stamp.totalDays);
        }
    }
}

}  // namespace

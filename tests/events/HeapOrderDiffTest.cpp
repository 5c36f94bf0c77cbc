// The scheduler's heap against a plain heap keyed by the hour, type and addressee taken on entry
// and the payload read from the event at each comparison, driven by one random sequence of
// pushes, pops, readdressing, rewrites in place and rekeying: both hold the same event at every
// place after every step, so ties and walks come out alike too.
#include "core/DynamicHeap.h"
#include "events/EventBytes.h"
#include "events/Scheduler.h"

#include "EventWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A wrapper of its own lets this test give CHeapKey a separate specialization. It doesn't own the
// event; the scheduler does while the event is queued.
struct SRef {
    CVQEvent* event;
};

// The header fields are copies, so later changes to the event don't move it, while the payload is
// reached through the pointer and is seen as it stands at each comparison.
struct SRefOrder {
    int32_t hours = 0;
    uint16_t type = 0;
    uint16_t addresseeType = 0;
    int32_t addresseeId = 0;
    const CVQEvent* event = nullptr;

    bool operator<(const SRefOrder& other) const {
        if (hours != other.hours) return hours < other.hours;
        if (type != other.type) return type < other.type;
        if (addresseeType != other.addresseeType) return addresseeType < other.addresseeType;
        if (addresseeId != other.addresseeId) return addresseeId < other.addresseeId;
        // Blocks shorter than a header count as having an empty payload; calling subspan past
        // their end would be undefined.
        const auto payload = [](std::span<const uint8_t> data) {
            return data.size() > kEventHeaderSize ? data.subspan(kEventHeaderSize) : std::span<const uint8_t>();
        };
        const std::span<const uint8_t> a = payload(event->GetData()), b = payload(other.event->GetData());
        // Bytes compare as unsigned and a prefix comes first: {0x7F} sorts before {0x80}, and {1}
        // before {1, 0}.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
};

}  // namespace

// Has to stand at global scope beside the primary template and ahead of the first
// CDynamicHeap<SRef>, hence the break in the unnamed namespace.
template <>
struct CHeapKey<SRef> {
    static SRefOrder Get(const SRef& ref) {
        const CVQID addressee = ref.event->GetAddressee();
        return {ref.event->GetScheduledHours(), ref.event->GetType(), addressee.type, addressee.id, ref.event};
    }
};

namespace {

class HeapOrderDiffTest : public CEventWorldTest {
protected:
    // The base must run first, since it empties the scheduler. The clock then fixes the current
    // hour that decides what is due.
    void SetUp() override {
        CEventWorldTest::SetUp();
        StartManualClock(CGameDate(0, 10, 3, 1938));
    }
};

TEST_F(HeapOrderDiffTest, SameOrderAsTheEarlierKeyingUnderRandomSteps) {
    const int32_t now = GetCurrentDate().GetTotalHours();
    // No hour lies after now, so every queued event is due and Pop can't hold one back. The
    // extremes would expose a comparison done by subtraction, which overflows.
    const int32_t kHours[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, now - 1, now};
    // Type is compared before id, so {4713, INT32_MIN} belongs after each 4712 entry despite its
    // tiny id.
    const CVQID kAddressees[] = {{4712, -1}, {4712, 0}, {4712, 1}, {4713, INT32_MIN}, {0, 0}, {4712, INT32_MAX}};
    // A handful of values makes ties and shared prefixes frequent, and 0x7F beside 0x80 shows up a
    // signed comparison.
    const uint8_t kBytes[] = {0, 1, 0x7F, 0x80, 0xFF};
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        // The seed alone determines the steps, so the seed in a failure's trace is enough to
        // replay it.
        std::mt19937 random(seed);
        const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
        g_scheduler.RemoveAll();
        CDynamicHeap<SRef> reference;
        // Keeps the wrappers alive for the whole seed, because the reference heap stores bare
        // pointers. The list after it holds the events still queued, for picking one to change.
        std::vector<std::unique_ptr<SRef>> refs;
        std::vector<CVQEvent*> live;
        const auto make = [&]() {
            EventBlock block;
            if (pick(8) == 0) {
                // Gives 18 to 25 bytes: the totals at offsets 10 to 17 fit, but the identity
                // starting at 18 is left unwritten.
                block.resize(18 + pick(8));  // shorter than a header, its totals still there
            } else {
                block.resize(kEventHeaderSize + pick(13));
                WriteIdentity(block, 18, kAddressees[pick(std::size(kAddressees))]);
                for (size_t i = kEventHeaderSize; i < block.size(); ++i) block[i] = kBytes[pick(std::size(kBytes))];
            }
            EventBytes::WriteU16(block, 0, static_cast<uint16_t>(pick(3) == 0 ? 0xFFFF : 40 + pick(2)));
            EventBytes::WriteI32(block, 10, kHours[pick(std::size(kHours))]);
            // Total days stay between 1 and 3, because an event with 0 days would go to the
            // immediate queue and miss the heap under test.
            EventBytes::WriteI32(block, 14, 1 + static_cast<int32_t>(pick(3)));
            return std::make_unique<CVQEvent>(std::move(block));
        };
        // Compares the two walks pointer by pointer, which is stricter than comparing pop order:
        // the same event must sit at the same place in both heaps.
        const auto check = [&]() {
            std::vector<const CVQEvent*> mine, theirs;
            g_scheduler.ForEach([&mine](CVQEvent* event) { mine.push_back(event); });
            reference.ForEachDo([&theirs](SRef* ref) { theirs.push_back(ref->event); });
            return mine == theirs;
        };
        for (int step = 0; step < 200; ++step) {
            // Of ten values, 0 to 4 push, 5 and 6 pop, 7 readdresses, and 8 and 9 rewrite and
            // rekey. With nothing queued each value pushes.
            const size_t what = pick(10);
            if (what < 5 || live.empty()) {
                std::unique_ptr<CVQEvent> event = make();
                CVQEvent* raw = event.get();
                g_scheduler.Push(std::move(event), false);
                // The scheduler already holds the new event and the reference doesn't yet, hence
                // the one extra.
                ASSERT_EQ(g_scheduler.GetCount(), static_cast<int>(reference.GetCount()) + 1);
                refs.push_back(std::make_unique<SRef>(SRef{raw}));
                reference.Push(refs.back().get());
                live.push_back(raw);
            } else if (what < 7) {
                std::unique_ptr<CVQEvent> mine = g_scheduler.Pop();
                SRef* theirs = reference.Pop();
                ASSERT_TRUE(mine && theirs);
                ASSERT_EQ(mine.get(), theirs->event) << "pop at step " << step;
                // The popped event is freed at the end of this branch, so it must leave the list
                // or a later step would write to dead memory.
                std::erase(live, mine.get());
            } else if (what < 8) {
                // Readdressed while queued, no rekeying.
                CVQEvent* event = live[pick(live.size())];
                // Neither heap is told of the change. The check after the step passes only if the
                // scheduler also goes on using the addressee it took on entry.
                event->SetAddressee(pick(2) ? CVQID() : kAddressees[pick(std::size(kAddressees))]);
            } else {
                // Rewritten in place (payload bytes, sometimes the type and addressee), then rekeyed.
                for (CVQEvent* event : live) {
                    if (pick(2)) continue;
                    std::span<uint8_t> data = event->GetData();
                    for (size_t i = kEventHeaderSize; i < data.size(); ++i)
                        if (pick(3) == 0) data[i] = kBytes[pick(std::size(kBytes))];
                    if (pick(4) == 0) EventBytes::WriteU16(data, 0, static_cast<uint16_t>(40 + pick(2)));
                    if (pick(4) == 0) event->SetAddressee(kAddressees[pick(std::size(kAddressees))]);
                }
                // The reference imitates this by popping everything and pushing it back in that
                // order, which reads the header fields anew. Both must end in the same layout,
                // ties included.
                g_scheduler.Rekey();
                std::vector<SRef*> all;
                while (SRef* ref = reference.Pop()) all.push_back(ref);
                for (SRef* ref : all) reference.Push(ref);
            }
            ASSERT_TRUE(check()) << "after step " << step << " (" << what << ")";
        }
        while (std::unique_ptr<CVQEvent> mine = g_scheduler.Pop()) {
            SRef* theirs = reference.Pop();
            ASSERT_TRUE(theirs);
            ASSERT_EQ(mine.get(), theirs->event);
        }
        // The loop ends when the scheduler runs dry, so this catches events left over in the
        // reference alone.
        EXPECT_TRUE(reference.IsEmpty());
    }
    g_scheduler.RemoveAll();
}

}  // namespace

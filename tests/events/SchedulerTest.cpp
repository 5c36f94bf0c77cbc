#include "events/Scheduler.h"

#include "EventWorld.h"
#include "core/ScriptTree.h"
#include "events/EventBytes.h"
#include "events/net/NetEvent.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

const CGameDate kNow(0, 10, 3, 1938);

// A dated event named by its value, to the country 1.
std::unique_ptr<CVQEvent> Named(int name, const CGameDate& date) {
    auto event = std::make_unique<CVQIntEvent>(100, CVQID(3, 1), name);
    event->StampDate(date);
    return event;
}

CGameDate HoursFromNow(int hours) {
    CGameDate date = kNow;
    date.AddHours(hours);
    return date;
}

// Pops everything that is due and answers the names in order.
std::vector<int> PopAll() {
    std::vector<int> names;
    while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop())
        names.push_back(EventBytes::ReadI32(event->GetData(), 26));
    return names;
}

class SchedulerTest : public CEventWorldTest {
protected:
    void SetUp() override {
        CEventWorldTest::SetUp();
        BuildKeywordMap();
        StartManualClock(kNow);
    }
    void TearDown() override {
        CScriptReader::SetFailHandler(nullptr);
        CEventWorldTest::TearDown();
    }
};

TEST_F(SchedulerTest, OrderOfPopping) {
    struct Push {
        int name;
        int hoursFromNow;  // ignored for an immediate push
        bool immediate;
    };
    const struct {
        const char* label;
        std::vector<Push> pushes;
        std::vector<int> order;
    } kCases[] = {
        {"immediate before dated", {{1, 0, false}, {2, 0, true}, {3, -5, false}, {4, 0, true}}, {2, 4, 3, 1}},
        {"past-dated is due at once", {{1, -1, false}}, {1}},
        {"future waits", {{1, 1, false}, {2, 0, false}}, {2}},
        {"earliest first", {{1, -1, false}, {2, -3, false}, {3, -2, false}}, {2, 3, 1}},
        {"equal hours come out by what they carry, not as pushed", {{3, 0, false}, {1, 0, false}, {2, 0, false}},
         {1, 2, 3}},
    };
    for (const auto& c : kCases) {
        g_scheduler.RemoveAll();
        for (const Push& p : c.pushes) g_scheduler.Push(Named(p.name, HoursFromNow(p.hoursFromNow)), p.immediate);
        EXPECT_EQ(PopAll(), c.order) << c.label;
    }
}

// Two machines hold the same shared events of an hour beside events of their own (the host's
// computer players' ticks, its scripted checks): the shared ones still run in one order on both,
// by type, then addressee, then payload.
TEST_F(SchedulerTest, AnHoursSharedEventsRunInOneOrderWhateverElseIsQueued) {
    struct SSchedulerShared {
        uint16_t type;
        CVQID addressee;
        int value;
    };
    const SSchedulerShared shared[] = {
        {425, CVQID(4712, 9), 0}, {40, CVQID(4712, 30), 2}, {40, CVQID(4712, 12), 5},
        {425, CVQID(4712, 3), 0}, {40, CVQID(4712, 12), 1},
    };
    const auto make = [](uint16_t type, const CVQID& addressee, int value, int hours) {
        auto event = std::make_unique<CVQIntEvent>(type, addressee, value);
        event->StampDate(HoursFromNow(hours));
        return event;
    };
    const auto run = [&](int ownEvents, bool reversed) {
        g_scheduler.RemoveAll();
        std::vector<int> order(std::size(shared));
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(reversed ? order.size() - 1 - i : i);
        for (int i = 0; i < ownEvents; ++i) g_scheduler.Push(make(191, CVQID(4712, 500 + i), i, -(i % 3)), false);
        for (int i : order) g_scheduler.Push(make(shared[i].type, shared[i].addressee, shared[i].value, 0), false);
        std::vector<std::string> seen;
        while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop())
            if (event->GetType() != 191)
                seen.push_back(std::to_string(event->GetType()) + "/" + std::to_string(event->GetAddressee().id) +
                               "/" + std::to_string(EventBytes::ReadI32(event->GetData(), 26)));
        return seen;
    };
    const std::vector<std::string> expected = {"40/12/1", "40/12/5", "40/30/2", "425/3/0", "425/9/0"};
    for (int ownEvents : {0, 1, 6, 13})
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::to_string(ownEvents) + (reversed ? " reversed" : ""));
            EXPECT_EQ(run(ownEvents, reversed), expected);
        }
}

// Events of one hour, type and addressee come out by their payloads compared byte by byte as
// unsigned values, a payload that is the start of another first, whatever their lengths and the
// order they were pushed in; addressees by their signed ids.
TEST_F(SchedulerTest, AnHoursEventsComeOutByAddresseeThenPayloadBytes) {
    using Bytes = std::vector<uint8_t>;
    const auto make = [](const CVQID& addressee, const Bytes& payload) {
        EventBlock block(kEventHeaderSize + payload.size());
        WriteEventHeader(block, {40, {}, addressee});
        std::copy(payload.begin(), payload.end(), block.begin() + kEventHeaderSize);
        auto event = std::make_unique<CVQEvent>(std::move(block));
        event->StampDate(HoursFromNow(0));
        return event;
    };
    const struct {
        const char* label;
        std::vector<Bytes> payloads;  // in the order they must come out
    } kCases[] = {
        {"short payloads: length decides between equal-looking ones",
         {{}, {0}, {0, 0}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1}, {1}}},
        {"high bytes are large", {{0x7F, 0xFF}, {0x80}, {0x80, 0}, {0xFF}}},
        {"the fifth to eighth bytes", {{1, 2, 3, 4}, {1, 2, 3, 4, 0}, {1, 2, 3, 4, 0, 0, 0, 1}, {1, 2, 3, 4, 0x90}}},
        {"long payloads alike in their first eight bytes",
         {{9, 9, 9, 9, 9, 9, 9, 9},
          {9, 9, 9, 9, 9, 9, 9, 9, 0},
          {9, 9, 9, 9, 9, 9, 9, 9, 0, 5},
          {9, 9, 9, 9, 9, 9, 9, 9, 1},
          {9, 9, 9, 9, 9, 9, 9, 9, 0xF0, 0, 0, 0}}},
        {"short against long", {{3, 3, 3}, {3, 3, 3, 0, 0, 0, 0, 0, 0, 0}, {3, 3, 3, 1}, {3, 3, 4, 0, 0, 0, 0, 0, 7}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        const size_t n = c.payloads.size();
        // Forward, backward and interleaved, so the heap's shape differs.
        std::vector<std::vector<size_t>> pushOrders(3);
        for (size_t i = 0; i < n; ++i) {
            pushOrders[0].push_back(i);
            pushOrders[1].push_back(n - 1 - i);
            pushOrders[2].push_back(i % 2 ? n - 1 - i / 2 : i / 2);
        }
        for (const std::vector<size_t>& order : pushOrders) {
            g_scheduler.RemoveAll();
            for (size_t i : order) g_scheduler.Push(make(CVQID(4712, 12), c.payloads[i]), false);
            std::vector<Bytes> seen;
            while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) {
                const std::span<const uint8_t> data = std::as_const(*event).GetData();
                seen.emplace_back(data.begin() + kEventHeaderSize, data.end());
            }
            EXPECT_EQ(seen, c.payloads);
        }
    }
    g_scheduler.RemoveAll();
    for (int32_t id : {70000, -1, 0, -70000, 3})
        g_scheduler.Push(make(CVQID(4712, id), {static_cast<uint8_t>(id & 0xFF)}), false);
    std::vector<int32_t> ids;
    while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) ids.push_back(event->GetAddressee().id);
    EXPECT_EQ(ids, (std::vector<int32_t>{-70000, -1, 0, 3, 70000}));
}

// Events changed in place while queued (a country's new tag written into them) are ordered by
// what they now hold once the heap is keyed again.
TEST_F(SchedulerTest, RekeyingOrdersEventsChangedInPlace) {
    g_scheduler.RemoveAll();
    std::vector<CVQIntEvent*> held;
    for (int value : {7, 3, 5, 1, 9, 2}) {
        auto event = std::make_unique<CVQIntEvent>(40, CVQID(4712, 12), value);
        event->StampDate(HoursFromNow(0));
        held.push_back(event.get());
        g_scheduler.Push(std::move(event), false);
    }
    // Rewritten in place: the largest value becomes the smallest and the other way round.
    for (CVQIntEvent* event : held) EventBytes::WriteI32(event->GetData(), 26, 10 - EventBytes::ReadI32(event->GetData(), 26));
    g_scheduler.Rekey();
    std::vector<int> seen;
    while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) seen.push_back(EventBytes::ReadI32(event->GetData(), 26));
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 5, 7, 8, 9}));
}

// What the host's date step decided runs after the hour's dated work and before any peer's event.
TEST_F(SchedulerTest, TheHostsOwnDecisionsRunBetweenTheHoursDatedWorkAndThePeersEvents) {
    g_scheduler.RemoveAll();
    const auto make = [](int value, int hours) {
        auto event = std::make_unique<CVQIntEvent>(40, CVQID(4712, 1), value);
        event->StampDate(HoursFromNow(hours));
        return event;
    };
    g_scheduler.PushReceived(make(4, 0));
    g_scheduler.PushAfterDated(make(3, 0));
    g_scheduler.Push(make(2, 0), false);
    g_scheduler.Push(make(9, 1), false);  // the next hour's: not due
    g_scheduler.Push(make(1, 0), true);
    EXPECT_TRUE(g_scheduler.HasAfterDated());
    std::vector<int> seen;
    while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) seen.push_back(EventBytes::ReadI32(event->GetData(), 26));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(g_scheduler.HasAfterDated());
    g_scheduler.RemoveAll();
}

TEST_F(SchedulerTest, ClearedDateGoesToTheImmediateQueue) {
    g_scheduler.Push(Named(1, CGameDate()), false);
    g_scheduler.Push(Named(2, CGameDate(23, 0, 0, 0)), false);  // total days still 0
    g_scheduler.Push(Named(3, HoursFromNow(5)), false);
    EXPECT_EQ(g_scheduler.GetCount(), 1);
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 3);
    EXPECT_FALSE(g_scheduler.IsImmediateEmpty());
    EXPECT_FALSE(g_scheduler.IsIdle());
    EXPECT_EQ(PopAll(), (std::vector<int>{1, 2}));
}

TEST_F(SchedulerTest, FutureEventWaitsForItsHour) {
    g_scheduler.Push(Named(1, HoursFromNow(1)), false);
    EXPECT_FALSE(g_scheduler.RunOneDue());
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 1);
    EXPECT_NE(g_scheduler.Peek(), nullptr);  // Peek shows it all the same
    g_gameClock->SetDate(HoursFromNow(1));
    EXPECT_TRUE(g_scheduler.RunOneDue());
    EXPECT_TRUE(g_scheduler.IsIdle());
}

TEST_F(SchedulerTest, EventsPostedWhileRunningRunBeforeLaterHeapEvents) {
    // The country answers the first dated event by posting an undated one.
    class CPostingCountry : public CRecordingCountry {
    public:
        using CRecordingCountry::CRecordingCountry;
        int HandleEvent(CVQEvent* event) override {
            CRecordingCountry::HandleEvent(event);
            if (event->GetType() == 100) CVQEvent::PostBroadcast(std::make_unique<CVQGenericEvent>(101, CVQID(3, 1)));
            return 0;
        }
    };
    CPostingCountry country(1);
    g_countries[1] = &country;
    g_scheduler.Push(Named(1, HoursFromNow(-2)), false);
    g_scheduler.Push(Named(2, HoursFromNow(-1)), false);
    g_scheduler.RunAllDue();
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"country1:100", "country1:101", "country1:100", "country1:101"}));
    EXPECT_TRUE(g_scheduler.IsIdle());
}

// A sent event (100 or 110) first sends another (+3), then queues work for this machine alone
// (+2).
class CSendingCountry : public CRecordingCountry {
public:
    using CRecordingCountry::CRecordingCountry;
    int HandleEvent(CVQEvent* event) override {
        CRecordingCountry::HandleEvent(event);
        const int type = event->GetType();
        if (type != 100 && type != 110) return 0;
        CVQEvent::PostBroadcast(std::make_unique<CVQGenericEvent>(type + 3, CVQID(3, 1)));
        g_scheduler.Push(std::make_unique<CVQGenericEvent>(type + 2, CVQID(3, 1)), true);
        return 0;
    }
};

std::vector<int> OutgoingTypes() {
    std::vector<int> sent;
    for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
        sent.push_back(node->value->GetType());
    return sent;
}

TEST_F(SchedulerTest, ASentEventsOwnWorkRunsBeforeWhatWasQueuedEarlier) {
    // Another machine runs each copy it receives and that copy's own work before the next copy,
    // and receives the copies in the order they ran here: so here the local work comes first,
    // then the event it sent, and only then what was queued before.
    CSendingCountry country(1);
    g_countries[1] = &country;
    const auto queue = [](int type) {
        g_scheduler.Push(std::make_unique<CVQGenericEvent>(type, CVQID(3, 1)), true);
    };
    const auto queueSent = [](int type) {
        CVQEvent::PostBroadcast(std::make_unique<CVQGenericEvent>(type, CVQID(3, 1)));
    };
    const auto expected = std::vector<std::string>{"country1:90",  "country1:100", "country1:102", "country1:103",
                                                   "country1:105", "country1:110", "country1:112", "country1:113"};
    for (const bool oneAtATime : {false, true}) {
        SCOPED_TRACE(oneAtATime ? "one at a time" : "all due");
        g_scheduler.RemoveAll();
        EventLog().clear();
        queue(90);  // local, queued first: runs first
        queueSent(100);
        queue(105);  // local, queued after the first sent event: waits for that one's work
        queueSent(110);
        if (oneAtATime)
            while (g_scheduler.RunOneDue()) {}
        else
            g_scheduler.RunAllDue();
        EXPECT_EQ(EventLog(), expected);
        EXPECT_TRUE(g_scheduler.IsIdle());
        EXPECT_EQ(OutgoingTypes(), (std::vector<int>{100, 103, 110, 113}));
    }
    g_scheduler.RemoveAll();
}

// A network host's decision sent while the hour's work is due (by its date step, by a battle
// round) waits behind that work and the host's own work after it, as every other machine runs its
// copy only then; a single-player game keeps the queue's order. Here a sent event (100) runs with
// a round of the hour (2) due and a local after-hour step (3) waiting.
TEST_F(SchedulerTest, AHostsDecisionWaitsBehindTheHoursWorkAsOnEveryOtherMachine) {
    CSendingCountry country(1);
    g_countries[1] = &country;
    const struct {
        ERole role;
        std::vector<std::string> order;
    } kCases[] = {
        {ERole::kSinglePlayer, {"country1:100", "country1:102", "country1:103", "country1:2", "country1:3"}},
        {ERole::kHost, {"country1:2", "country1:3", "country1:100", "country1:102", "country1:103"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(RoleName(c.role));
        g_scheduler.RemoveAll();
        EventLog().clear();
        SetRole(c.role);
        auto round = std::make_unique<CVQGenericEvent>(2, CVQID(3, 1));
        round->StampDate(HoursFromNow(0));
        g_scheduler.Push(std::move(round), false);
        g_scheduler.PushAfterDated(std::make_unique<CVQGenericEvent>(3, CVQID(3, 1)));
        CVQEvent::PostBroadcast(std::make_unique<CVQGenericEvent>(100, CVQID(3, 1)));
        g_scheduler.RunAllDue();
        EXPECT_EQ(EventLog(), c.order);
        EXPECT_TRUE(g_scheduler.IsIdle());
    }
    SetRole(ERole::kSinglePlayer);
    g_scheduler.RemoveAll();
}

// A step every machine runs (120), with nothing of the hour due, has the host decide (121, sent)
// and then queues work of its own (122). Every other machine runs its 122 before the copy of 121
// arrives, so the host too runs 122 first; a single-player game keeps the queue's order.
TEST_F(SchedulerTest, AHostsDecisionWaitsForTheWorkQueuedAfterItByAStepEveryMachineRuns) {
    class CDecidingCountry : public CRecordingCountry {
    public:
        using CRecordingCountry::CRecordingCountry;
        int HandleEvent(CVQEvent* event) override {
            CRecordingCountry::HandleEvent(event);
            if (event->GetType() != 120) return 0;
            if (!IsNetworkClient()) CVQEvent::PostBroadcast(std::make_unique<CVQGenericEvent>(121, CVQID(3, 1)));
            g_scheduler.Push(std::make_unique<CVQGenericEvent>(122, CVQID(3, 1)), true);
            return 0;
        }
    };
    CDecidingCountry country(1);
    g_countries[1] = &country;
    const struct {
        ERole role;
        std::vector<std::string> order;
    } kCases[] = {
        {ERole::kSinglePlayer, {"country1:120", "country1:121", "country1:122"}},
        {ERole::kHost, {"country1:120", "country1:122", "country1:121"}},
        {ERole::kClient, {"country1:120", "country1:122", "country1:121"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(RoleName(c.role));
        g_scheduler.RemoveAll();
        EventLog().clear();
        SetRole(c.role);
        // The next hour's work is queued; none of this hour's is left.
        g_scheduler.Push(Named(9, HoursFromNow(1)), false);
        g_scheduler.Push(std::make_unique<CVQGenericEvent>(120, CVQID(3, 1)), true);
        g_scheduler.RunAllDue();
        // The host's copy reaches the client after its own work.
        if (c.role == ERole::kClient) g_scheduler.PushReceived(std::make_unique<CVQGenericEvent>(121, CVQID(3, 1)));
        g_scheduler.RunAllDue();
        EXPECT_EQ(EventLog(), c.order);
    }
    SetRole(ERole::kSinglePlayer);
    g_scheduler.RemoveAll();
    g_countries[1] = nullptr;
}

// While the sent event 100's own work (102) runs, the events it sent (103) and those queued before
// it (105) are still queued events: ForEach reaches them, and a throw leaves them queued.
TEST_F(SchedulerTest, EventsSetAsideForASentEventsWorkStayQueued) {
    class CLookingCountry : public CSendingCountry {
    public:
        using CSendingCountry::CSendingCountry;
        int HandleEvent(CVQEvent* event) override {
            CSendingCountry::HandleEvent(event);
            if (event->GetType() != 102) return 0;
            g_scheduler.ForEach([this](const CVQEvent* queued) { seen.push_back(queued->GetType()); });
            if (fail) throw std::runtime_error("fails");
            return 0;
        }
        std::vector<int> seen;
        bool fail = false;
    };
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the work throws" : "the work runs");
        CLookingCountry country(1);
        country.fail = fail;
        g_countries[1] = &country;
        g_scheduler.RemoveAll();
        CVQEvent::PostBroadcast(std::make_unique<CVQGenericEvent>(100, CVQID(3, 1)));
        g_scheduler.Push(std::make_unique<CVQGenericEvent>(105, CVQID(3, 1)), true);
        if (fail)
            EXPECT_THROW(g_scheduler.RunAllDue(), std::runtime_error);
        else
            g_scheduler.RunAllDue();
        EXPECT_EQ(country.seen, (std::vector<int>{103, 105}));
        std::vector<int> left;
        g_scheduler.ForEach([&left](const CVQEvent* queued) { left.push_back(queued->GetType()); });
        EXPECT_EQ(left, fail ? (std::vector<int>{103, 105}) : (std::vector<int>{}));
        g_scheduler.RemoveAll();
        g_countries[1] = nullptr;
    }
}

TEST_F(SchedulerTest, CountsLeaveOutOutgoingAndInputLists) {
    g_scheduler.Push(Named(1, HoursFromNow(3)), false);
    g_scheduler.Push(Named(2, CGameDate()), false);
    CVQIntEvent source(100, CVQID(3, 1), 0);
    g_scheduler.AddOutgoing(std::make_unique<CVQNetEvent>(source));
    g_scheduler.QueueInputEvent(std::make_unique<CVQInputEvent>(14, 1, 1, 0, 0));
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 2);
    EXPECT_EQ(g_scheduler.GetCount(), 1);
    int visited = 0;
    g_scheduler.ForEach([&](CVQEvent*) { ++visited; });
    EXPECT_EQ(visited, 2);
    g_scheduler.RemoveAll();
    EXPECT_TRUE(g_scheduler.IsIdle());
    EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty());
    EXPECT_EQ(g_inputQueue.GetCount(), 1);  // the input list is not the scheduler's queue
    g_scheduler.ProcessInputEvents();
}

// The immediate queue reuses its room: whatever mix of pushes and pops, events come out first in
// first out, and ForEach and the counts see exactly the events still waiting, with a heap event
// behind them.
TEST_F(SchedulerTest, ImmediateQueueStaysFirstInFirstOutWhileItsRoomIsReused) {
    const struct {
        const char* label;
        int prefill;
        int steps;
        int pushPercent;
    } kCases[] = {
        {"growing", 0, 3000, 70},
        {"near empty", 0, 3000, 50},
        {"long queue kept level", 700, 3000, 50},
        {"draining", 2000, 3000, 30},
    };
    std::mt19937 rng(77);
    for (const auto& c : kCases) {
        g_scheduler.RemoveAll();
        g_scheduler.Push(Named(-1, HoursFromNow(5)), false);  // waits in the heap throughout
        std::deque<int> model;
        int next = 0;
        auto push = [&] {
            g_scheduler.Push(Named(next, HoursFromNow(-1)), true);
            model.push_back(next++);
        };
        for (int i = 0; i < c.prefill; ++i) push();
        for (int step = 0; step < c.steps; ++step) {
            if (static_cast<int>(rng() % 100) < c.pushPercent) {
                push();
            } else if (!model.empty()) {
                std::unique_ptr<CVQEvent> event = g_scheduler.Pop();
                ASSERT_NE(event, nullptr) << c.label;
                ASSERT_EQ(EventBytes::ReadI32(event->GetData(), 26), model.front())
                    << c.label << " step " << step;
                model.pop_front();
            }
            ASSERT_EQ(g_scheduler.GetQueuedCount(), static_cast<int>(model.size()) + 1) << c.label;
            ASSERT_EQ(g_scheduler.IsImmediateEmpty(), model.empty()) << c.label;
            if (step % 97 == 0) {
                std::vector<int> seen;
                g_scheduler.ForEach(
                    [&](CVQEvent* e) { seen.push_back(EventBytes::ReadI32(e->GetData(), 26)); });
                std::vector<int> expected(model.begin(), model.end());
                expected.push_back(-1);
                ASSERT_EQ(seen, expected) << c.label << " step " << step;
            }
        }
        // The heap event is not due: only the immediate queue comes out.
        EXPECT_EQ(PopAll(), std::vector<int>(model.begin(), model.end())) << c.label;
        EXPECT_EQ(g_scheduler.GetQueuedCount(), 1) << c.label;
    }
}

TEST_F(SchedulerTest, FlushSendsOnlyInANetworkGameWithTheCurrentDate) {
    const struct {
        const char* label;
        bool peer;
        bool networkGame;
        size_t sent;
    } kCases[] = {
        {"single player", false, false, 0},
        {"peer outside a network game", true, false, 0},
        {"network game", true, true, 2},
    };
    for (const auto& c : kCases) {
        m_peer.m_sent.clear();
        g_network = &m_network;
        g_peer = c.peer ? &m_peer : nullptr;
        m_peer.m_networkGame = c.networkGame ? 1 : 0;
        CVQIntEvent first(319, g_clientID, 3);
        CVQTimeEvent second(318, g_clientID, 1, 9);
        second.StampDate(HoursFromNow(-30));
        g_scheduler.AddOutgoing(std::make_unique<CVQNetEvent>(first));
        g_scheduler.AddOutgoing(std::make_unique<CVQNetEvent>(second));
        g_scheduler.FlushOutgoing();
        EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty()) << c.label;
        ASSERT_EQ(m_peer.m_sent.size(), c.sent) << c.label;
        for (size_t i = 0; i < m_peer.m_sent.size(); ++i) {
            const std::vector<uint8_t>& packet = m_peer.m_sent[i];
            const std::span<const uint8_t> data(packet.data() + 2, packet.size() - 2);
            EXPECT_EQ(EventBytes::ReadU16(packet, 0), packet.size()) << c.label;
            EXPECT_EQ(EventBytes::ReadU16(data, 0), i == 0 ? 319 : 318) << c.label;
            EXPECT_EQ(ReadDateStamp(data, 2), kNow.ToStamp()) << c.label;
        }
    }
}

// A flush stamps each packet with its sender's date at the end of the frame, not with the date
// its event ran at, so a peer's packets carry dates ahead of this machine's clock, behind it or
// equal to it. None of that decides anything here: what arrives runs in arrival order after this
// machine's own dated work of the hour, and is never held back for its date.
TEST_F(SchedulerTest, WhatArrivesRunsInArrivalOrderWhateverDateItsPacketCarries) {
    g_scheduler.RemoveAll();
    g_scheduler.Push(Named(9, HoursFromNow(0)), false);  // this machine's work of the hour
    g_scheduler.Push(Named(8, HoursFromNow(1)), false);  // and of the next
    for (const auto& [name, hours] : {std::pair{1, 24}, std::pair{2, -3}, std::pair{3, 0}}) {
        CVQIntEvent sent(319, g_clientID, name);
        sent.StampDate(HoursFromNow(hours));
        const CVQNetEvent packet(sent);
        const std::unique_ptr<CVQNetEvent> received = CVQNetEvent::FromPacket(packet.GetPacket());
        ASSERT_NE(received, nullptr);
        std::unique_ptr<CVQEvent> event = received->CreateEvent();
        ASSERT_NE(event, nullptr);
        g_scheduler.PushReceived(std::move(event));
    }
    EXPECT_EQ(PopAll(), (std::vector<int>{9, 1, 2, 3}));
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 1) << "only the next hour's own work waits";
    g_scheduler.RemoveAll();
}

TEST_F(SchedulerTest, InputEventsRunInOrderIncludingThoseQueuedMeanwhile) {
    class CQueueingInterface : public CRecordingInterface {
    public:
        int DispatchInput(CVQEvent* event) override {
            CRecordingInterface::DispatchInput(event);
            if (event->GetType() == 18) g_scheduler.QueueInputEvent(std::make_unique<CVQInputEvent>(21, 0, 0, 0, 0));
            return 0;
        }
    };
    CQueueingInterface input;
    g_interface = &input;
    g_scheduler.QueueInputEvent(std::make_unique<CVQInputEvent>(14, 0, 0, 0, 0));
    g_scheduler.QueueInputEvent(std::make_unique<CVQInputEvent>(18, 0, 0, 0, 0));
    g_scheduler.ProcessInputEvents();
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"input:14", "input:18", "input:21"}));
    EXPECT_TRUE(g_inputQueue.IsEmpty());
}

// ---- "delayed_events" ------------------------------------------------------------------------

struct SReadBack {
    int32_t scriptedEvent;
    int32_t country;
    int32_t totalHours;
    bool immediate;
};

std::vector<SReadBack> QueuedFirings() {
    std::vector<SReadBack> found;
    g_scheduler.ForEach([&](CVQEvent* event) {
        CVQGameEventEventData record;
        DecodeRecord(event->GetData(), record);
        found.push_back({record.scriptedEvent.id, record.country.id, event->GetTotalHours(),
                         event->GetTotalDays() < 1});
    });
    return found;
}

// Reads the key and brace of the block as the saved-game reader does, then the block.
void ReadBlock(const std::string& text) {
    CScriptReader reader;
    reader.OpenText(text, "save.vqg");
    ASSERT_EQ(reader.ReadAssignment(), 1);
    ASSERT_TRUE(reader.GetKey().Is(kKeywordDelayedEvents));
    ASSERT_TRUE(reader.GetValue().Is(kTokenOpenBrace));
    ReadDelayedEvents(reader);
}

TEST_F(SchedulerTest, DelayedEventsRoundTripThroughASavedGame) {
    // Due in 3 days and 5 hours at hour 0: written as 3 days and hour 5, read back due at hour 5
    // three days after the reading's day.
    auto delayed = std::make_unique<CVQGameEventEvent>(179, CVQID(2, 6), CVQID(7, 1201), CVQID(3, 17), 5);
    delayed->SetDelayed(true);
    delayed->StampDate(HoursFromNow(3 * 24 + 5));
    g_scheduler.Push(std::move(delayed), false);
    auto notDelayed = std::make_unique<CVQGameEventEvent>(179, CVQID(2, 6), CVQID(7, 9), CVQID(3, 1), 5);
    notDelayed->StampDate(HoursFromNow(10));
    g_scheduler.Push(std::move(notDelayed), false);
    auto immediate = std::make_unique<CVQGameEventEvent>(179, CVQID(2, 6), CVQID(7, 8), CVQID(3, 1), 5);
    immediate->SetDelayed(true);
    g_scheduler.Push(std::move(immediate), true);  // only heap events are written

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vq_delayed_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    SetDataRoot(folder);
    CScriptWriter writer;
    ASSERT_TRUE(writer.Open("save.vqg"));
    ASSERT_EQ(writer.WriteTopLevelObject(kKeywordDelayedEvents, g_scheduler.WriteDelayedEvents()), 0);
    ASSERT_TRUE(writer.Close());
    std::stringstream saved;
    saved << std::ifstream(folder / "save.vqg", std::ios::binary).rdbuf();
    SetDataRoot({});
    std::filesystem::remove_all(folder);
    const std::string text = saved.str();
    // Only the delayed heap event, in whole days with the hour of its day and its drawn value.
    EXPECT_EQ(text,
              "delayed_events = { event = { \r\n\t\tid = 1201 \r\n\t\tcountry = 17 \r\n\t\tdelay = 3 "
              "\r\n\t\thour = 5 \r\n\t\trandom = 5 \r\n\t\t} } ");

    g_scheduler.RemoveAll();
    g_gameClock->SetDate(HoursFromNow(7));  // the game is loaded at another hour
    ReadBlock(text);
    const std::vector<SReadBack> read = QueuedFirings();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].scriptedEvent, 1201);
    EXPECT_EQ(read[0].country, 17);
    // Loaded later the same day, it still fires at its own hour.
    EXPECT_EQ(read[0].totalHours, HoursFromNow(3 * 24 + 5).GetTotalHours());
    const CVQEvent* event = g_scheduler.Top();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetType(), _CVQEVT_EXECUTE_EVENT_);
    EXPECT_EQ(event->GetAddressee(), CVQID(2, 6));
    EXPECT_TRUE(event->IsDelayed());
    EXPECT_TRUE(event->IsRunLocally());
    EXPECT_FALSE(event->IsSend());
}

TEST_F(SchedulerTest, DelayedEventsFromHostileFiles) {
    const int32_t now = kNow.GetTotalHours();
    const struct {
        const char* label;
        std::string text;
        std::vector<SReadBack> queued;
        const char* nextToken;  // where reading stopped; null at the end of the input
    } kCases[] = {
        {"plain", "delayed_events = { event = { id = 5 country = 3 delay = 2 } } next", {{5, 3, now + 48, false}},
         "next"},
        {"without delay: at once", "delayed_events = { event = { id = 5 country = 3 } }", {{5, 3, 0, true}}, nullptr},
        {"without id", "delayed_events = { event = { country = 3 delay = 2 } } next", {}, "next"},
        {"without country", "delayed_events = { event = { id = 5 delay = 2 } } next", {}, "next"},
        {"end of file inside an entry", "delayed_events = { event = { id = 5 country = 3 delay = 2", {}, nullptr},
        {"end of file inside the block", "delayed_events = { event = { id = 5 country = 3 } ", {{5, 3, 0, true}},
         nullptr},
        {"delay beyond the hours counter", "delayed_events = { event = { id = 5 country = 3 delay = 99999999999 } }",
         {{5, 3, CGameDate::kMaxTotalHours, false}}, nullptr},
        {"negative delay: at once", "delayed_events = { event = { id = 5 country = 3 delay = -99999999999 } }",
         {{5, 3, 0, true}}, nullptr},
        {"blocks of other keys are skipped",
         "delayed_events = { other = { event = { id = 1 country = 1 } } event = { id = 5 country = 3 "
         "note = { id = 7 } } } next",
         {{5, 3, 0, true}}, "next"},
        {"two entries", "delayed_events = { event = { id = 5 country = 3 delay = 1 } event = { id = 6 country = 4 } }",
         {{6, 4, 0, true}, {5, 3, now + 24, false}}, nullptr},
    };
    for (const auto& c : kCases) {
        g_scheduler.RemoveAll();
        CScriptReader reader;
        reader.OpenText(c.text, "save.vqg");
        ASSERT_EQ(reader.ReadAssignment(), 1) << c.label;
        ReadDelayedEvents(reader);
        const std::vector<SReadBack> queued = QueuedFirings();
        ASSERT_EQ(queued.size(), c.queued.size()) << c.label;
        for (size_t i = 0; i < queued.size(); ++i) {
            EXPECT_EQ(queued[i].scriptedEvent, c.queued[i].scriptedEvent) << c.label;
            EXPECT_EQ(queued[i].country, c.queued[i].country) << c.label;
            EXPECT_EQ(queued[i].immediate, c.queued[i].immediate) << c.label;
            if (!c.queued[i].immediate) {
                EXPECT_EQ(queued[i].totalHours, c.queued[i].totalHours) << c.label;
            }
        }
        const CToken& next = reader.GetStream().Peek();
        if (c.nextToken) {
            EXPECT_STREQ(next.GetText(), c.nextToken) << c.label;
        } else {
            EXPECT_TRUE(next.Is(kTokenEnd)) << c.label;
        }
    }
}

struct SFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void ThrowFailure(const std::string& report) { throw SFailure(report); }

TEST_F(SchedulerTest, EventEntryThatIsNoBlockIsFatal) {
    CScriptReader::SetFailHandler(ThrowFailure);
    CScriptReader reader;
    reader.OpenText("delayed_events = { event = 5 }", "save.vqg");
    ASSERT_EQ(reader.ReadAssignment(), 1);
    try {
        ReadDelayedEvents(reader);
        FAIL() << "no fatal error";
    } catch (const SFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("No left curly"), std::string::npos) << failure.what();
    }
}

}  // namespace

/*
 * Pins down the byte layout of game events and the points where processing one reaches a
 * replaceable global. An event here is one block: a 26-byte header ending in the addressee, then
 * the payload of its class, so the tests can compare getters with raw reads at fixed offsets. The
 * send and run-locally flags are not carried by that block, which is why a packet copy of a sent
 * event starts with fresh ones. The processing tests swap in an interface or tick handler and read
 * the result code it returns.
 */
#include "events/VQEvent.h"

#include "EventWorld.h"
#include "events/EventBytes.h"
#include "events/net/NetEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class VQEventTest : public CEventWorldTest {};

TEST_F(VQEventTest, NewEventsAreUndatedAndRunLocally) {
    const struct {
        const char* name;
        // A factory rather than a finished object, so one table can hold different event classes
        // behind the base pointer.
        std::function<std::unique_ptr<CVQEvent>()> make;
        uint16_t type;
        CVQID addressee;
        // Length of the whole block, header included. The int event adds one 4-byte value to 26
        // and gives 30, the input event adds four and gives 42, and the game event adds two 8-byte
        // identities and a 4-byte value and gives 46.
        int dataSize;
    } kCases[] = {
        {"generic", [] { return std::make_unique<CVQGenericEvent>(175, g_everyoneID); }, 175, g_everyoneID, 26},
        {"int", [] { return std::make_unique<CVQIntEvent>(319, CVQID(8, 1), 4); }, 319, CVQID(8, 1), 30},
        {"input", [] { return std::make_unique<CVQInputEvent>(23, 1, 2, 3, 4); }, 23, g_everyoneID, 42},
        {"anim tick", [] { return std::make_unique<CVQAnimTickEvent>(6); }, 29, g_everyoneID, 30},
        {"time", [] { return std::make_unique<CVQTimeEvent>(318, g_clientID, 1, 99); }, 318, g_clientID, 34},
        {"timer",
         [] { return std::make_unique<CVQTimerEvent>(25, CGameDate(0, 1, 0, 1936)); }, 25, g_everyoneID, 42},
        {"game event",
         [] { return std::make_unique<CVQGameEventEvent>(179, CVQID(2, 6), CVQID(7, 3), CVQID(3, 4), 5); }, 179,
         CVQID(2, 6), 46},
        {"winner", [] { return std::make_unique<CVQWinnerEvent>(12); }, 85, g_everyoneID, 30},
        {"boot-up", [] { return std::make_unique<CVQBootUpEvent>(312, 2, 0); }, 312, g_everyoneID, 34},
        {"victory",
         [] { return std::make_unique<CVQVictoryEvent>(CVQID(3, 1), 1, 3, CVQID(3, 7)); }, 313, g_clientID, 42},
    };
    for (const auto& c : kCases) {
        const std::unique_ptr<CVQEvent> event = c.make();
        EXPECT_FALSE(event->IsSend()) << c.name;
        EXPECT_TRUE(event->IsRunLocally()) << c.name;
        EXPECT_FALSE(event->IsDelayed()) << c.name;
        EXPECT_EQ(event->GetTotalDays(), 0) << c.name;
        EXPECT_EQ(event->GetTotalHours(), 0) << c.name;
        EXPECT_EQ(event->GetType(), c.type) << c.name;
        EXPECT_EQ(event->GetAddressee(), c.addressee) << c.name;
        EXPECT_EQ(event->GetDataSize(), c.dataSize) << c.name;
        EXPECT_EQ(static_cast<int>(event->GetData().size()), c.dataSize) << c.name;
        EXPECT_TRUE(event->GetSecondID().IsNull()) << c.name;
    }
}

TEST_F(VQEventTest, PayloadsAreWrittenAtTheirOffsets) {
    const CVQTimeEvent step(318, g_clientID, 3, -7);
    EXPECT_EQ(EventBytes::ReadI32(step.GetData(), 26), 3);
    EXPECT_EQ(EventBytes::ReadI32(step.GetData(), 30), -7);
    // The addressee closes the header, with a 16-bit type at 18 and a 32-bit number at 22.
    // Identities in a payload take 8 bytes as well, hence the steps from 26 to 34 to 42 in the
    // game event below.
    EXPECT_EQ(EventBytes::ReadU16(step.GetData(), 18), 8);
    EXPECT_EQ(EventBytes::ReadI32(step.GetData(), 22), 1);

    const CVQTimerEvent day(25, CGameDate(5, 2, 1, 1940));
    const CGameDate carried = CGameDate::FromStamp(ReadDateStamp(day.GetData(), 26));
    EXPECT_EQ(carried.GetTotalHours(), CGameDate(5, 2, 1, 1940).GetTotalHours());
    EXPECT_EQ(day.GetNewDate().GetDay(), 2);

    const CVQGameEventEvent firing(179, CVQID(2, 6), CVQID(7, 300), CVQID(3, 12), 4242);
    EXPECT_EQ(ReadIdentity(firing.GetData(), 26), CVQID(7, 300));
    EXPECT_EQ(ReadIdentity(firing.GetData(), 34), CVQID(3, 12));
    EXPECT_EQ(EventBytes::ReadI32(firing.GetData(), 42), 4242);
}

TEST_F(VQEventTest, StampAndAddresseeChangeOnlyTheHeader) {
    CVQIntEvent event(100, CVQID(3, 5), 77);
    const CGameDate date(7, 3, 2, 1941);
    event.StampDate(date);
    event.SetAddressee(CVQID());
    EXPECT_EQ(event.GetDate().GetTotalHours(), date.GetTotalHours());
    EXPECT_EQ(event.GetDate().GetTotalDays(), date.GetTotalDays());
    EXPECT_EQ(event.GetDate().GetMonth(), 2);
    EXPECT_TRUE(event.GetAddressee().IsNull());
    EXPECT_EQ(event.GetType(), 100);
    EXPECT_EQ(event.GetValue(), 77);
}

TEST_F(VQEventTest, EventFromAPacketKeepsItsBytesPaddedToTheClass) {
    // A date step whose random value was cut off on the way: the missing bytes read as zero.
    const CVQTimeEvent sent(318, g_clientID, 1, 55);
    // Cuts after the four bytes of the hours at 26, just where the random value begins, so the
    // padding up to 34 has to supply that whole value.
    const std::vector<uint8_t> shortBlock(sent.GetData().begin(), sent.GetData().begin() + 30);
    CVQTimeEvent received(SFromPacket{}, shortBlock);
    EXPECT_TRUE(received.IsFromPacket());
    EXPECT_FALSE(CVQTimeEvent(318, g_clientID, 1, 55).IsFromPacket());
    EXPECT_EQ(received.GetData().size(), 34u);
    EXPECT_EQ(received.GetHours(), 1);
    EXPECT_EQ(received.GetRandomValue(), 0);
    EXPECT_FALSE(received.IsSend());
    EXPECT_TRUE(received.IsRunLocally());
}

TEST_F(VQEventTest, InputEventsGoToTheInterfaceRouting) {
    CVQInputEvent key(23, 65, 0, 0, 0);
    EXPECT_EQ(key.Process(), 0);  // no interface yet
    g_interface = &m_interface;
    EXPECT_EQ(key.Process(), 7);
    EXPECT_EQ(EventLog(), std::vector<std::string>{"input:23"});
    EXPECT_EQ(key.GetValue(0), 65);
}

// Kept outside the handler, which receives nothing but the event. It outlives a test, so it is
// zeroed before use.
int g_ticksSeen = 0;
int RecordTicks(CVQAnimTickEvent& event) {
    g_ticksSeen += event.GetTicks();
    return 3;
}

TEST_F(VQEventTest, AnimationTicksGoToTheInstalledTickWalk) {
    CVQAnimTickEvent tick(6);
    EXPECT_EQ(tick.Process(), 0);
    const AnimationTickHandler previous = SetAnimationTickHandler(RecordTicks);
    g_ticksSeen = 0;
    EXPECT_EQ(tick.Process(), 3);
    EXPECT_EQ(g_ticksSeen, 6);
    // The handler is global, so the earlier one goes back for the tests that run later in the same
    // process.
    SetAnimationTickHandler(previous);
}

TEST_F(VQEventTest, NetworkCopyWrapsTheDataInAPacket) {
    const std::function<std::unique_ptr<CVQEvent>()> kSources[] = {
        [] { return std::make_unique<CVQGenericEvent>(311, g_everyoneID); },
        [] { return std::make_unique<CVQIntEvent>(319, g_clientID, 1); },
        [] { return std::make_unique<CVQTimeEvent>(318, g_clientID, 1, 2); },
    };
    for (const auto& make : kSources) {
        const std::unique_ptr<CVQEvent> source = make();
        // Set on the source so that the check below can tell a fresh flag from a copied one; an
        // unsent source would prove nothing.
        source->SetSend(true);
        CVQNetEvent copy(*source);
        const int size = source->GetDataSize();
        EXPECT_EQ(copy.GetPacketLength(), size + 2);
        EXPECT_EQ(copy.GetDataSize(), size);
        EXPECT_EQ(copy.GetType(), source->GetType());
        EXPECT_TRUE(std::equal(copy.GetData().begin(), copy.GetData().end(), source->GetData().begin()));
        // Compares addresses, not contents: the data lies inside the packet behind its 2 leading
        // bytes, so the 30 bytes of an int event make a packet of 32.
        EXPECT_EQ(copy.GetPacket().data() + 2, copy.GetData().data());
        EXPECT_FALSE(copy.IsSend());  // the copy starts as any new event
        EXPECT_TRUE(copy.IsRunLocally());
        EXPECT_EQ(copy.GetPacket().size(), static_cast<size_t>(size + 2));
    }
}

}  // namespace

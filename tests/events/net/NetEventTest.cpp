/*
 * Checks the way of a game event onto the wire and back: CVQNetEvent wraps an event in a packet,
 * FromPacket takes arrived bytes, and CreateEvent rebuilds the event or refuses it with a log
 * line. The helpers build blocks and packets by hand, so expected bytes do not come from the
 * wrapping under test. The fixture gives the tests a log folder and resets the global clock,
 * session, peer and traffic counters that they share. The last tests follow packets to a recording
 * peer and check the log lines, the byte counts and the traffic table.
 */
#include "events/net/NetEvent.h"

#include "events/CommandEvents.h"

#include "../core/WorkFolder.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"

#include "HexBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// A newline at the end of the text adds no empty last line, and an empty text gives no lines, so
// the size of the result is the number of lines logged.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}


// A block of the given length: the type, a cleared date, the addressee, the rest zero.
EventBlock PacketBlock(uint16_t type, size_t length, CVQID addressee = g_everyoneID) {
    // The zero fill matters: tests write only the fields they care about and count on the rest of
    // the payload being zero.
    EventBlock block(length, 0);
    WriteEventHeader(block, {type, {}, addressee});
    return block;
}

// The packet of a block: its length field (data + 2, little-endian), then the block.
std::vector<uint8_t> Packet(const EventBlock& block) {
    // The count includes its own two bytes: a 26-byte block gives 28, stored as 1C 00. The low
    // byte goes first, and sixteen bits limit the block to 65533 bytes.
    std::vector<uint8_t> packet{static_cast<uint8_t>((block.size() + 2) & 0xFF),
                                static_cast<uint8_t>((block.size() + 2) >> 8)};
    packet.insert(packet.end(), block.begin(), block.end());
    return packet;
}

// Spans have no equality operator, so both sides of a comparison are copied into vectors, which
// gtest can also print when they differ.
std::vector<uint8_t> Bytes(std::span<const uint8_t> span) { return {span.begin(), span.end()}; }

// A working folder for the logs, recorded boxes, clean counters and no game.
class NetEventTest : public ::testing::Test {
protected:
    // The counters are global, so they are cleared before the test as well as after it; an earlier
    // test that sent packets would otherwise shift the exact totals expected here.
    void SetUp() override { ResetTrafficCounters(); }
    // The globals may still point at peers, networks and front ends that were locals of the test
    // body and are gone by now. Clearing them keeps the next test from reaching a dead object, and
    // the clock is stopped only if a test started one.
    void TearDown() override {
        if (g_gameClock) CGameClock::Stop();
        g_sessionReady = 0;
        g_frontEnd = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
        ResetTrafficCounters();
    }
    std::vector<std::string> NetLog() const { return Lines(m_folder.Read("netlog.txt")); }
    // A game world at 5:00 on the second day of January 1936.
    void ShowGameWorld() {
        // The date can be set only once Start has provided g_gameClock. Day and month count from
        // zero, so day 1 of month 0 is the second of January, and the log prints it as
        // 1936-00-01-05.
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(5, 1, 0, 1936));
        g_sessionReady = 1;
    }

    // Members are destroyed in reverse order: the guard, which holds a pointer to the box policy,
    // goes before the policy itself.
    CWorkFolder m_folder;
    CScriptedMessageBoxPolicy m_boxes;
    CMessageBoxPolicyGuard m_guard{&m_boxes};
};

// Records every packet handed to the peer.
class CPacketPeer : public CPeer2Peer {
public:
    // The bytes are copied, since the caller's pointer need not outlive the call. The base class
    // is not called, so nothing is passed on to a transport.
    void Broadcast(const uint8_t* packet, int length) override { m_sent.emplace_back(packet, packet + length); }
    void SendToPlayer(const uint8_t* packet, int length, int slot) override {
        m_sent.emplace_back(packet, packet + length);
        // Grows only with sends to a single player, so its entries line up with m_sent only in a
        // test that makes no broadcast.
        m_slotsSentTo.push_back(slot);
    }
    std::vector<std::vector<uint8_t>> m_sent;
    std::vector<int> m_slotsSentTo;
};

// ---- Wrap and rebuild ----------------------------------------------------------------------------------

TEST_F(NetEventTest, WrapPutsTheLengthBeforeTheDataAndLeavesTheSource) {
    CVQGenericEvent source(_CVQEVT_GAME_STARTED_, g_everyoneID);
    CVQNetEvent net(source);
    // The packet length counts the two bytes of the length field and the data size does not: 28
    // against 26 for an event that is a bare header.
    EXPECT_EQ(net.GetPacketLength(), 28);
    EXPECT_EQ(net.GetDataSize(), 26);
    EXPECT_EQ(Bytes(net.GetPacket()), Packet(PacketBlock(_CVQEVT_GAME_STARTED_, 26)));
    EXPECT_TRUE(net.IsRunLocally());
    EXPECT_FALSE(net.IsSend());
    // The wrap must work on its own copy: the source still has its 26 bytes, with no length field
    // put in front of them.
    EXPECT_EQ(source.GetDataSize(), 26);
    EXPECT_EQ(Bytes(source.GetData()), Bytes(PacketBlock(_CVQEVT_GAME_STARTED_, 26)));
}

TEST_F(NetEventTest, PacketsOfTwoEventsHaveTheirGoldenBytes) {
    // 0x25 is 37: two length bytes, the 26-byte header, two 32-bit numbers and one single byte.
    // The number 0x1a2 appears as a2010000, which fixes the little-endian order.
    CVQSetCountryEvent choice(2, 0x1a2, 1);
    EXPECT_EQ(Bytes(CVQNetEvent(choice).GetPacket()),
              Hex("2500 0300 00000000000000000000000000000000 ffff0000ffffffff 02000000 a2010000 01"));
    // 0x30 is 48, a block of 46 bytes behind the length field. Three 32-bit fields follow the
    // header up to offset 38, then comes the text count 3, which includes the terminating zero,
    // then "hi" with its zero and three more zero bytes.
    CVQChatEventData chat;
    chat.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
    chat.sender = 1;
    chat.addressedPlayer = -1;
    chat.audience = 2;
    chat.text = "hi";
    EXPECT_EQ(Bytes(CVQNetEvent(CVQChatEvent(chat)).GetPacket()),
              Hex("3000 0000 00000000000000000000000000000000 ffff0000ffffffff 01000000 ffffffff 02000000 "
                  "0300 686900 000000"));
}

// Holds a factory instead of an event, so that each case is built when its turn comes; the label
// names the case in a failure.
struct SFamilyCase {
    const char* label;
    std::function<std::unique_ptr<CVQEvent>()> make;
};

template <class E, class R>
std::function<std::unique_ptr<CVQEvent>()> Fixed(R record) {
    // The record is captured by value, so the factory stays usable whatever happens to the
    // caller's variable. E has to be named at the call, while R follows from the argument.
    return [record] { return std::make_unique<E>(record); };
}

template <class E, class R>
std::function<std::unique_ptr<CVQEvent>()> Counted(R record) {
    // For records of variable length, which are encoded to a block before the event is made. The
    // encoded result is dereferenced straight away, so the record given must be one that can be
    // encoded.
    return [record] { return std::make_unique<E>(*EncodeRecord(record)); };
}

std::function<std::unique_ptr<CVQEvent>()> Raw(uint16_t type, EEventClass eventClass, size_t length) {
    return [=] {
        EventBlock block = PacketBlock(type, length, CVQID(2, 7));
        // Gives the payload bytes differing values, cut to eight bits: offset 26 holds 182 and
        // offset 37 holds 259 - 256 = 3. A shifted, lost or zeroed byte then shows up in the
        // comparison, which a zero payload would hide.
        for (size_t i = kEventHeaderSize; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
        return std::unique_ptr<CVQEvent>(new CVQRawEvent(eventClass, block));
    };
}

// Leaves the date cleared; the round-trip test stamps one on the finished event instead.
SEventHeader PacketHeader(uint16_t type, CVQID addressee = g_everyoneID) { return {type, {}, addressee}; }

// Every record family goes through the wire and comes back as the same class with the same
// bytes: what the sender's class reports as its data size is what the rebuilt one reports.
TEST_F(NetEventTest, EveryRecordFamilyComesBackAsItsClassWithItsBytes) {
    CVQDiplomaticEventData diplomatic;
    diplomatic.header = PacketHeader(144, CVQID(2, 7));
    diplomatic.action = 18;
    diplomatic.actor = 5;
    diplomatic.target = 9;
    // Entries inside the arrays get values other than zero, so that a copy that stops early or
    // misplaces them cannot pass as a record of zeros.
    diplomatic.terms[7][4] = 77;
    diplomatic.bytes[1] = 1;
    CVQSendPlayerEventData player;
    player.header = PacketHeader(_CVQEVT_PLAYER_DATA_);
    player.slot = 2;
    player.playerNumber = 2;
    player.name = "Second";
    player.country = 4;
    player.guid = 0x0102030405060708ull;
    player.playerCount = 3;
    CVQChatEventData chat;
    chat.header = PacketHeader(APPMSG_CHATSTRING);
    chat.sender = 1;
    chat.text = "hello there";
    CVQUnitMovePathEventData path;
    path.header = PacketHeader(_CVQEVT_UNITMOVEPATH_, CVQID(4713, 8));
    path.moveKind = 2;
    path.provinces = {10, 11, 12};
    // Both path events share one record layout, so only the header changes, and the type alone
    // must lead each back to its own class.
    CVQUnitMovePathEventData convoyPath = path;
    convoyPath.header = PacketHeader(_CVQEVT_CONVOY_PATH_, CVQID(4713, 9));
    CVQOptionsEventData options;
    options.header = PacketHeader(_CVQEVT_SET_OPTIONS_);
    options.options = {1, 0, 1, 1};
    CVQCreatePeaceOfferEventData peace;
    peace.header = PacketHeader(224, CVQID(2, 7));
    peace.proposer = 3;
    peace.pairs = {{1, 2}, {3, 4}};
    CTeamPictureEventData picture;
    picture.header = PacketHeader(CVQEVT_CHANGE_TEAM_PICTURE);
    picture.object = CVQID(4712, 3);
    picture.picture = "team7";

    const SFamilyCase kCases[] = {
        {"generic", [] { return std::make_unique<CVQGenericEvent>(APPMSG_LOADGAME, g_everyoneID); }},
        {"int", [] { return std::make_unique<CVQIntEvent>(_CVQEVT_PING_, g_clientID, 3); }},
        {"time", [] { return std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, 1234); }},
        {"timer", [] { return std::make_unique<CVQTimerEvent>(_CVQEVT_TIMER_DAY_, CGameDate(0, 3, 2, 1937)); }},
        {"scripted", [] {
             return std::make_unique<CVQGameEventEvent>(_CVQEVT_EXECUTE_EVENT_, CVQID(2, 6), CVQID(7, 5), CVQID(3, 2), 99);
         }},
        {"winner", [] { return std::make_unique<CVQWinnerEvent>(12); }},
        {"boot-up", [] { return std::make_unique<CVQBootUpEvent>(_CVQEVT_BOOTUP_READY_, 2, 0x5555); }},
        {"victory", [] { return std::make_unique<CVQVictoryEvent>(CVQID(), 1, 2, CVQID(3, 4)); }},
        {"pause", Fixed<CVQPauseEvent>(CVQPauseEventData{PacketHeader(_CVQEVT_PAUSE_), 2})},
        {"float", Fixed<CVQFloatEvent>(CVQFloatEventData{PacketHeader(120, CVQID(3, 4)), 2.5f})},
        {"int and float", Fixed<CVQIntFloatEvent>(CVQIntFloatEventData{PacketHeader(436, CVQID(3, 4)), 7, 0.25f})},
        {"identity", Fixed<CVQIdentityEvent>(CVQIdentityEventData{PacketHeader(_CVQEVT_KILL_, CVQID(4713, 2)), CVQID(4713, 2), 0})},
        {"construction expiry",
         Fixed<CVQConstructionSpriteEvent>(
             CVQConstructionSpriteEventData{PacketHeader(146, CVQID(4, 12)), CVQID(4713, 9), 12})},
        {"convoy", Fixed<CVQConvoyEvent>(CVQConvoyEventData{PacketHeader(251, CVQID(2, 1)), CVQID(4712, 6), 3})},
        {"give team", Fixed<CVQGiveTeamEvent>(CVQGiveTeamEventData{PacketHeader(475, CVQID(3, 1)), CVQID(4712, 6), 3})},
        {"give leader", Fixed<CVQGiveLeaderEvent>(CVQGiveLeaderEventData{PacketHeader(154, CVQID(3, 1)), CVQID(6, 60), 2})},
        {"leader loyalty", Fixed<CVQRevealLeaderLoyaltyEvent>(CVQIdentityEventData{PacketHeader(368, CVQID(3, 1)), CVQID(6, 1), 1})},
        {"minister loyalty",
         Fixed<CVQRevealMinisterLoyaltyEvent>(CVQIdentityEventData{PacketHeader(369, CVQID(3, 1)), CVQID(6, 1), 1})},
        {"unit", Fixed<CVQUnitEvent>(CVQUnitEventData{PacketHeader(70, CVQID(2, 1)), CVQID(4713, 4), 1, 0})},
        {"unit finished", Fixed<CVQUnitFinishedEvent>(CVQUnitFinishedEventData{PacketHeader(78, CVQID(3, 1)), 1})},
        {"activate leader",
         Fixed<CVQActivateLeaderEvent>(CVQActivateLeaderEventData{PacketHeader(149, CVQID(3, 1)), CVQID(6, 2), CVQID(4712, 9)})},
        {"replace leader",
         Fixed<CVQReplaceLeaderEvent>(CVQReplaceLeaderEventData{PacketHeader(283, CVQID(3, 1)), CVQID(6, 2), CVQID(6, 3), 1})},
        {"diplomatic", Fixed<CVQDiplomaticEvent>(diplomatic)},
        {"country choice", [] { return std::make_unique<CVQSetCountryEvent>(1, 5, 0); }},
        {"player data", Fixed<CVQSendPlayerEvent>(player)},
        {"team picture", Fixed<CTeamPictureEvent>(picture)},
        {"chat", [chat] { return std::make_unique<CVQChatEvent>(chat); }},
        {"move path", Counted<CVQUnitMovePathEvent>(path)},
        {"convoy path", Counted<CVQConvoyPathEvent>(convoyPath)},
        {"options", Counted<CVQOptionsEvent>(options)},
        {"peace offer", Counted<CVQCreatePeaceOfferEvent>(peace)},
        {"division", Fixed<CVQDivisionEvent>(CVQDivisionEventData{PacketHeader(_CVQEVT_CREATE_DIVISION_, CVQID(3, 2)),
                                                                  CVQID(4712, 9), 5, 0, 2, "Guards"})},
        {"alliance", Fixed<CVQAllianceEvent>(CVQAllianceEventData{PacketHeader(215, CVQID(2, 7)), 3, CVQID(4712, 4), 5, 0})},
        {"build (raw)", Raw(96, EEventClass::CVQBuildEvent, 38)},
        {"siege won (counted)", [] {
             // Built by hand: the count of 2 at offset 41 goes with the 8 bytes that follow the
             // first 50. A count that did not match the length could have the block refused
             // instead of rebuilt.
             EventBlock block = PacketBlock(_CVQEVT_PROVSIEGEWON_, 50 + 8, CVQID(3, 2));
             EventBytes::WriteU16(block, 41, 2);
             return std::unique_ptr<CVQEvent>(new CVQBattleWonEvent(block));
         }},
    };
    for (const SFamilyCase& c : kCases) {
        const std::unique_ptr<CVQEvent> original = c.make();
        // A cleared date would be all zeros and could be lost unnoticed. The stamp comes before
        // the wrap, so the packet carries it.
        original->StampDate(CGameDate(3, 4, 5, 1938));
        const CVQNetEvent net(*original);
        const std::vector<uint8_t> packet = Bytes(net.GetPacket());
        // Has to be an ASSERT: the next check skips the two length bytes with begin() + 2, which
        // needs a packet at least that long.
        ASSERT_EQ(packet.size(), static_cast<size_t>(original->GetDataSize()) + 2) << c.label;
        EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 2, packet.end()),
                  Bytes(original->GetData().first(static_cast<size_t>(original->GetDataSize()))))
            << c.label;

        const std::unique_ptr<CVQNetEvent> received = CVQNetEvent::FromPacket(packet);
        ASSERT_TRUE(received) << c.label;
        const std::unique_ptr<CVQEvent> rebuilt = received->CreateEvent();
        ASSERT_TRUE(rebuilt) << c.label;
        // Applied to a dereferenced polymorphic object, typeid gives its real class, not the
        // CVQEvent of the pointer.
        EXPECT_EQ(typeid(*rebuilt), typeid(*original)) << c.label;
        EXPECT_EQ(rebuilt->GetDataSize(), original->GetDataSize()) << c.label;
        // Wrapping the rebuilt event again must give the very same packet, length field included,
        // so an event can be passed on without changing.
        EXPECT_EQ(Bytes(CVQNetEvent(*rebuilt).GetPacket()), packet) << c.label;
        EXPECT_EQ(rebuilt->GetSecondID(), original->GetSecondID()) << c.label;
        EXPECT_TRUE(rebuilt->IsRunLocally()) << c.label;
        EXPECT_FALSE(rebuilt->IsSend()) << c.label;
        // Raw events of different kinds can share one C++ class, which typeid cannot tell apart.
        // For them the stored event class is checked as well, against the one the type number maps
        // to.
        if (const auto* raw = dynamic_cast<const CVQRawEvent*>(rebuilt.get())) {
            EXPECT_EQ(raw->GetEventClass(), NetworkClassOfType(original->GetType())) << c.label;
            EXPECT_TRUE(raw->IsFromPacket()) << c.label;
        }
    }
    EXPECT_TRUE(m_boxes.GetShown().empty());
}

TEST_F(NetEventTest, ShortFixedRecordIsZeroPaddedToItsClass) {
    // The unpause event also travels as a bare header.
    EventBlock bare = PacketBlock(_CVQEVT_UNPAUSE_, 26);
    const std::unique_ptr<CVQEvent> rebuilt = CVQNetEvent::FromPacket(Packet(bare))->CreateEvent();
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(dynamic_cast<CVQPauseEvent*>(rebuilt.get()), nullptr);
    // Resized only after the packet was made from the 26-byte form, so the block now serves as the
    // expected result: the same header followed by the four zero bytes of the missing field.
    bare.resize(30, 0);
    EXPECT_EQ(Bytes(rebuilt->GetData()), Bytes(bare));
    EXPECT_EQ(rebuilt->GetDataSize(), 30);
}

TEST_F(NetEventTest, PacketWhoseLengthFieldDoesNotFitIsNotTaken) {
    const std::vector<uint8_t> good = Packet(PacketBlock(APPMSG_LOADGAME, 26));
    // Replaces the low byte only. The high byte stays 0, so the field holds exactly the number
    // given and the bytes that arrived stay the same.
    const auto withLength = [&good](uint8_t length) {
        std::vector<uint8_t> bytes = good;
        bytes[0] = length;
        return bytes;
    };
    // The limits around the valid 28: a field of 27 leaves 25 data bytes, one short of the 26-byte
    // header, and 29 claims one byte more than arrived. With fewer than two bytes there is no
    // whole length field to read.
    const struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        bool taken;
    } kCases[] = {
        {"empty", {}, false},
        {"one byte", {28}, false},
        {"length alone", {28, 0}, false},
        {"length below a header", withLength(27), false},
        {"length zero", withLength(0), false},
        {"length one more than arrived", withLength(29), false},
        {"exact", good, true},
    };
    for (const Case& c : kCases) EXPECT_EQ(CVQNetEvent::FromPacket(c.bytes) != nullptr, c.taken) << c.label;

    // Bytes past the length field's count stay behind.
    std::vector<uint8_t> longer = good;
    // 31 bytes arrive and the field says 28, so the packet is taken and the last three bytes are
    // no part of it.
    longer.insert(longer.end(), {9, 9, 9});
    const std::unique_ptr<CVQNetEvent> net = CVQNetEvent::FromPacket(longer);
    ASSERT_TRUE(net);
    EXPECT_EQ(Bytes(net->GetPacket()), good);
    EXPECT_EQ(net->GetDataSize(), 26);
}

// ---- Refusals ------------------------------------------------------------------------------------------

TEST_F(NetEventTest, RefusedPacketsAreLoggedAndRaiseNoBox) {
    EventBlock longChat = PacketBlock(APPMSG_CHATSTRING, 46);
    EventBytes::WriteU16(longChat, 38, 40);  // 40 text bytes in a block that holds 6
    // The count 3 fits in the 6 bytes available, but the three counted bytes are a, b and c. The
    // zero at offset 43 lies outside the count and so does not end the text.
    EventBlock unterminated = PacketBlock(APPMSG_CHATSTRING, 46);
    EventBytes::WriteU16(unterminated, 38, 3);
    unterminated[40] = 'a';
    unterminated[41] = 'b';
    unterminated[42] = 'c';
    // The largest 16-bit count, far beyond the few bytes left after offset 36, must be refused by
    // its size before any province is read.
    EventBlock path = PacketBlock(_CVQEVT_UNITMOVEPATH_, 44);
    EventBytes::WriteU16(path, 36, 0xFFFF);
    // One byte remains after the 26-byte header, too little to hold the count itself.
    EventBlock countless = PacketBlock(_CVQEVT_SET_OPTIONS_, 27);
    struct Case {
        const char* label;
        EventBlock block;
        std::string line;
    } kCases[] = {
        {"above 502", PacketBlock(503, 26), "Recieved unsupported event 503, go blame someone else.."},
        {"7", PacketBlock(7, 26), "Recieved unsupported event 7, go blame someone else.."},
        {"412", PacketBlock(412, 26), "Recieved unsupported event 412, go blame someone else.."},
        {"key press", PacketBlock(_CVQEVT_KEYUP_, 42), "Event 23 has no network support! Needs fix"},
        {"question box", PacketBlock(_CVQEVT_QUESTIONBOX_CANCEL_, 26), "Event 316 has no network support! Needs fix"},
        {"chat text beyond the block", longChat, "Refused event 0 (APPMSG_CHATSTRING): its count does not fit in 46 bytes"},
        {"chat text without its zero", unterminated, "Refused event 0 (APPMSG_CHATSTRING): its text has no terminator"},
        {"path count beyond the block", path,
         "Refused event 57 (_CVQEVT_UNITMOVEPATH_): its count does not fit in 44 bytes"},
        {"options without their count", countless,
         "Refused event 326 (_CVQEVT_SET_OPTIONS_): its count does not fit in 27 bytes"},
    };
    for (const Case& c : kCases) {
        // The length field is right in these packets, so FromPacket takes them; the refusal comes
        // from CreateEvent, which looks at the type and the contents.
        const std::unique_ptr<CVQNetEvent> net = CVQNetEvent::FromPacket(Packet(c.block));
        ASSERT_TRUE(net) << c.label;
        EXPECT_EQ(net->CreateEvent(), nullptr) << c.label;
        // Calling back() on an empty vector is undefined, so a missing log line has to stop the
        // test here.
        ASSERT_FALSE(NetLog().empty()) << c.label;
        EXPECT_EQ(NetLog().back(), c.line) << c.label;
    }
    // One line for each case in all: a refused packet leaves its refusal in the log and no receipt
    // line besides.
    EXPECT_EQ(NetLog().size(), std::size(kCases));
    EXPECT_TRUE(m_boxes.GetShown().empty());
}

// ---- Log lines and traffic -----------------------------------------------------------------------------

TEST_F(NetEventTest, ReceiptIsLoggedWithTheGameDateOnlyWhileAWorldIsShown) {
    CNewFrontEnd frontEnd;
    g_frontEnd = &frontEnd;
    EventBlock chat = PacketBlock(APPMSG_CHATSTRING, 44 + 6);
    // The count is 7 for the six letters of "hello!" and their zero, and the copy below takes the
    // same seven bytes. They end at offset 47, and the block runs on to 50.
    EventBytes::WriteU16(chat, 38, 7);
    std::memcpy(chat.data() + 40, "hello!", 7);
    const std::vector<uint8_t> packet = Packet(chat);

    std::unique_ptr<CVQEvent> rebuilt = CVQNetEvent::FromPacket(packet)->CreateEvent();
    ASSERT_NE(dynamic_cast<CVQChatEvent*>(rebuilt.get()), nullptr);
    EXPECT_EQ(rebuilt->GetDataSize(), 50);
    EXPECT_EQ(rebuilt->GetData().size(), 50u);
    // The same packet is received three times: without a world, with a world, and with the front
    // end active over that world. Only the second receipt bears the date, so a running session is
    // not enough while the front end is active.
    ShowGameWorld();
    CVQNetEvent::FromPacket(packet)->CreateEvent();
    frontEnd.SetActive(true);
    CVQNetEvent::FromPacket(packet)->CreateEvent();
    EXPECT_EQ(NetLog(), (std::vector<std::string>{"Recieved 0 (APPMSG_CHATSTRING)",
                                                  "1936-00-01-05 : Recieved 0 (APPMSG_CHATSTRING)",
                                                  "Recieved 0 (APPMSG_CHATSTRING)"}));
}

TEST_F(NetEventTest, BroadcastHandsThePacketToThePeerLogsAndCountsIt) {
    CNetwork network;
    CPacketPeer peer;
    peer.m_networkGame = 1;
    g_network = &network;
    g_peer = &peer;
    CVQTimeEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID, 1, 0);  // 34 bytes: a 36-byte packet
    CVQNetEvent net(hour);
    // Process and BroadcastPacket are two ways to the same send. This first one happens before a
    // world is shown, which is why its log line has no date.
    EXPECT_EQ(net.Process(), 0);
    ShowGameWorld();
    BroadcastPacket(net);
    ASSERT_EQ(peer.m_sent.size(), 2u);
    EXPECT_EQ(peer.m_sent[0], Bytes(net.GetPacket()));
    const STrafficCounters& traffic = GetTrafficCounters();
    // Two packets of 36 bytes make 72; the length field counts as traffic too. Type 25 stays at
    // zero, which shows that the counts are kept by type.
    EXPECT_EQ(traffic.totalBytes, 72);
    EXPECT_EQ(traffic.bytes[24], 72);
    EXPECT_EQ(traffic.packets[24], 2);
    EXPECT_EQ(traffic.packets[25], 0);
    EXPECT_EQ(NetLog(), (std::vector<std::string>{"Sending 24 (_CVQEVT_TIMER_HOUR_)",
                                                  "1936-00-01-05 : Sending 24 (_CVQEVT_TIMER_HOUR_)"}));

    // Process looks at the network game flag on each call, so the same wrapped event that was sent
    // before now adds no third packet.
    peer.m_networkGame = 0;  // outside a network game processing sends nothing
    net.Process();
    EXPECT_EQ(peer.m_sent.size(), 2u);
}

TEST_F(NetEventTest, SendToOnePlayerIsLoggedWithItsSlotAndCounted) {
    CPacketPeer peer;
    g_peer = &peer;
    CVQIntEvent ping(_CVQEVT_PING_, g_clientID, 2);
    CVQNetEvent net(ping);
    // Sent once before and once after the world is shown, to two different slots, so that both
    // forms of the log line and the slot passed on can be checked.
    SendEventToPlayer(net, 0);
    ShowGameWorld();
    SendEventToPlayer(net, 3);
    EXPECT_EQ(peer.m_slotsSentTo, (std::vector<int>{0, 3}));
    EXPECT_EQ(peer.m_sent[1], Bytes(net.GetPacket()));
    // An event with one 32-bit field has 30 bytes and its packet 32, so two sends make 64.
    EXPECT_EQ(GetTrafficCounters().bytes[_CVQEVT_PING_], 64);
    EXPECT_EQ(GetTrafficCounters().packets[_CVQEVT_PING_], 2);
    EXPECT_EQ(NetLog(), (std::vector<std::string>{"Sending 319 (_CVQEVT_PING_) 0",
                                                  "1936-00-01-5 : Sending 319 (_CVQEVT_PING_)"}));
}

TEST_F(NetEventTest, TrafficTableIsWrittenOnceByTheBroadcastThatPassesAMillionBytes) {
    CPacketPeer peer;
    g_peer = &peer;
    CVQGenericEvent started(_CVQEVT_GAME_STARTED_, g_everyoneID);
    CVQNetEvent net(started);  // 28 bytes

    // Counts as one packet of 999,944 bytes, so that the broadcasts below meet the limit exactly:
    // the second reaches 1,000,000 and the third passes it.
    CountTraffic(_CVQEVT_GAME_STARTED_, 1000000 - 28 - 28);
    BroadcastPacket(net);  // 999,972
    BroadcastPacket(net);  // exactly 1,000,000: not above
    EXPECT_FALSE(m_folder.Exists("traffic.csv"));
    EXPECT_FALSE(GetTrafficCounters().tableWritten);

    BroadcastPacket(net);  // 1,000,028
    ASSERT_TRUE(m_folder.Exists("traffic.csv"));
    const std::vector<std::string> rows = Lines(m_folder.Read("traffic.csv"));
    // One row for each type from 0 to 502 and no heading, so a row's index is its type, with rows
    // for unnamed types too.
    ASSERT_EQ(rows.size(), 503u);
    EXPECT_EQ(rows[0], "APPMSG_CHATSTRING;0;0");
    EXPECT_EQ(rows[7], "Uknown event 7;0;0");
    // Bytes come before packets. The 4 is the prepared entry plus three broadcasts, and 999,944 +
    // 3 * 28 gives 1,000,028.
    EXPECT_EQ(rows[83], "_CVQEVT_GAME_STARTED_;1000028;4");
    EXPECT_EQ(rows[495], "Uknown event 495;0;0");

    // Puts a marker in place of the table. The total is still above the limit at the next
    // broadcast, so the marker survives only because tableWritten prevents a second writing.
    m_folder.Write("traffic.csv", "kept");
    BroadcastPacket(net);
    EXPECT_EQ(m_folder.Read("traffic.csv"), "kept");
    EXPECT_TRUE(GetTrafficCounters().tableWritten);
}

}  // namespace

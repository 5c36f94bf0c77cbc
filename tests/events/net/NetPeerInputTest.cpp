// Every message is outside input: the peer takes only what its sender may send, in the length it
// must have, and drops the rest with a line in "netlog.txt". Also the boot-up handshake and the
// lag watch, which work on the slots alone.
#include "events/net/Peer2Peer.h"

#include "../core/WorkFolder.h"
#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "platform/NetTransport.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <sstream>

namespace {

// Drives one peer by hand. Receive() queues raw bytes under a connection number, Pump() lets the
// peer read them, and the tests then look at its slots, the scheduler's queue, the recorded sends
// and the last log line. Reading and acting are separate steps: an event waits in g_scheduler
// after the pump, so a test that wants its effect must also run or judge the queue. The boot-up
// and lag tests skip the transport and write the slots directly. g_scheduler, g_network and g_peer
// are process-wide, so the fixture sets them before a test and clears them afterwards.
constexpr uint64_t kHostConnection = 0x77;
constexpr uint64_t kStranger = 0x99;
constexpr uint64_t kClientOne = 0x101;
constexpr uint64_t kClientTwo = 0x102;

// Hands the peer the messages a test queues and keeps what the peer sends.
class CScriptedTransport : public INetTransport {
public:
    // Starting and connecting report success at once and queue no notice, so a test begins with an
    // empty incoming queue and decides itself what arrives.
    bool StartHost(uint16_t, int, const char*) override { return true; }
    bool Connect(const char*, uint16_t, int, int) override { return true; }
    bool Send(uint64_t connection, std::span<const uint8_t> message) override {
        m_sent.push_back({{message.begin(), message.end()}, connection});
        return true;
    }
    void Broadcast(std::span<const uint8_t> message, uint64_t except) override {
        // The second member of SNetPacket holds the excluded connection here, not a sender. The
        // relay test reads it back through the field named sender.
        m_broadcast.push_back({{message.begin(), message.end()}, except});
    }
    std::optional<SNetPacket> Receive() override {
        // An empty optional is how the peer learns that nothing more is waiting.
        if (m_incoming.empty()) return std::nullopt;
        SNetPacket packet = std::move(m_incoming.front());
        m_incoming.pop_front();
        return packet;
    }
    // Closing is only recorded. No disconnection notice follows by itself, so a test that needs
    // one queues it with Receive().
    void Disconnect(uint64_t connection) override { m_disconnected.push_back(connection); }
    void Reset(uint64_t connection) override { m_reset.push_back(connection); }
    void Shutdown(int) override {}
    uint64_t GetOwnGuid() const override { return 0x55; }
    uint64_t GetHostConnection() const override { return kHostConnection; }
    uint16_t GetPort() const override { return 7768; }

    std::deque<SNetPacket> m_incoming;
    std::vector<SNetPacket> m_sent;       // data and the connection it went to
    std::vector<SNetPacket> m_broadcast;  // data and the connection left out
    std::vector<uint64_t> m_disconnected;
    std::vector<uint64_t> m_reset;
};

// The body is taken by value because the identifier is inserted in front of it.
// Message(kNetMessageOwnNumber, {0, 0, 0, 9}) gives five bytes, the number with its high byte
// first.
std::vector<uint8_t> Message(uint8_t id, std::vector<uint8_t> body = {}) {
    body.insert(body.begin(), id);
    return body;
}

// Message 136 around an event block.
std::vector<uint8_t> EventMessage(const EventBlock& block) {
    // The length field is little-endian and counts itself and the block, but not the identifier
    // before it. A block of 26 bytes gives 28, written as 28, 0, in a message of 29 bytes.
    std::vector<uint8_t> message{kNetMessageEvent, static_cast<uint8_t>((block.size() + 2) & 0xFF),
                                 static_cast<uint8_t>((block.size() + 2) >> 8)};
    message.insert(message.end(), block.begin(), block.end());
    return message;
}

// Builds a zero-filled block of exactly the given length, so tests can choose right and wrong
// lengths. An offset of 0 means no field is written; that loses nothing, since the header lies
// there and the fields used here start at 26 or later.
EventBlock SizedBlock(uint16_t type, size_t length, size_t offset = 0, int32_t field = 0) {
    EventBlock block(length, 0);
    WriteEventHeader(block, {type, {}, g_everyoneID});
    if (offset) EventBytes::WriteI32(block, offset, field);
    return block;
}

class NetPeerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_scheduler.RemoveAll();
        g_network = &m_network;
        g_peer = &m_peer;
        m_peer.SetTransportFactory([this] {
            auto transport = std::make_unique<CScriptedTransport>();
            // The peer owns the transport; the fixture keeps a plain pointer to script it. The
            // pointer stays null until the peer starts hosting or connects, so Receive() must come
            // after BecomeHost() or BecomeClient().
            m_transport = transport.get();
            return transport;
        });
    }
    // Clears the globals before the members they point to are destroyed. NetworkTest also depends
    // on this, since it requires g_peer to be null at its start.
    void TearDown() override {
        g_scheduler.RemoveAll();
        g_network = nullptr;
        g_peer = nullptr;
    }

    // A host with players One and Two on connections kClientOne and kClientTwo.
    void BecomeHost() {
        ASSERT_TRUE(m_peer.StartHost("Host"));
        Receive(kClientOne, Message(kNetMessageHello, {'O', 'n', 'e'}));
        Receive(kClientTwo, Message(kNetMessageHello, {'T', 'w', 'o'}));
        Pump();
        // Joining leaves events and answers behind. They are dropped here so that a test sees only
        // what its own messages cause; the slots filled by the two hellos stay.
        g_scheduler.RemoveAll();
        m_transport->m_sent.clear();
    }
    // A client of a host that has numbered it 1 among three players.
    void BecomeClient() {
        // Sets the network flag, connects so that a transport exists, then fills the slots by hand
        // instead of playing the join messages. Tests can therefore tell a changed number or count
        // from the starting values 1 and 3.
        m_peer.m_networkGame = 1;
        ConnectToHost("127.0.0.1");
        m_peer.m_playerCount = 3;
        m_peer.m_ownPlayerNumber = 1;
        m_peer.m_ownSlot = 1;
        for (int i = 0; i < 3; ++i) {
            m_peer.m_slots[i].playerNumber = i;
            m_peer.m_slots[i].hasName = true;
        }
    }
    void Receive(uint64_t sender, std::vector<uint8_t> data) { m_transport->m_incoming.push_back({std::move(data), sender}); }
    void Pump() { m_peer.PumpNetwork(); }
    // Lists the waiting events in queue order without running or removing them.
    std::vector<uint16_t> QueuedTypes() {
        std::vector<uint16_t> types;
        g_scheduler.ForEach([&types](CVQEvent* event) { types.push_back(event->GetType()); });
        return types;
    }
    // Reads the log afresh and returns its last line, or an empty string for an empty log. Only
    // the most recent message can be checked this way, so tests call it straight after the pump
    // that should have written it.
    std::string LastNetLine() const {
        std::istringstream in(m_folder.Read("netlog.txt"));
        std::string line, last;
        while (std::getline(in, line)) last = line;
        return last;
    }

    CWorkFolder m_folder;
    CNetwork m_network;
    CPeer2Peer m_peer;
    CScriptedTransport* m_transport = nullptr;
};

TEST_F(NetPeerInputTest, ClientTakesProtocolMessagesFromItsHostOnly) {
    BecomeClient();
    // Kept for comparison, because a refused version message must leave the stored record
    // untouched as well as the flag unset.
    const SVersionRecord before = m_peer.GetRemoteVersion();
    std::vector<uint8_t> version = EncodeVersionMessage(GetVersionRecord());
    Receive(kStranger, version);
    Receive(kStranger, Message(kNetMessageOwnNumber, {0, 0, 0, 9}));
    Receive(kStranger, Message(kNetMessagePlayerLeft, {0, 0, 0, 2, 0, 0, 0, 0}));
    Receive(kStranger, EventMessage(SizedBlock(_CVQEVT_GAME_STARTED_, 26)));
    Receive(kStranger, Message(kNetDisconnectionNotification));
    Pump();
    EXPECT_FALSE(m_peer.HasRemoteVersion());
    EXPECT_EQ(m_peer.GetRemoteVersion(), before);
    EXPECT_EQ(m_peer.m_ownPlayerNumber, 1);
    EXPECT_EQ(m_peer.m_playerCount, 3);
    EXPECT_TRUE(QueuedTypes().empty());

    // The same version and start messages, now from the connection that GetHostConnection() names,
    // are taken. This shows that the sender, not the content, caused the drops above.
    Receive(kHostConnection, version);
    Receive(kHostConnection, Message(kNetMessageOwnNumber, {0, 0, 0, 2}));
    Receive(kHostConnection, EventMessage(SizedBlock(_CVQEVT_GAME_STARTED_, 26)));
    Pump();
    EXPECT_TRUE(m_peer.HasRemoteVersion());
    EXPECT_EQ(m_peer.GetRemoteVersion(), GetVersionRecord());
    EXPECT_EQ(m_peer.m_ownPlayerNumber, 2);
    EXPECT_EQ(QueuedTypes(), std::vector<uint16_t>{_CVQEVT_GAME_STARTED_});
}

TEST_F(NetPeerInputTest, ClientIgnoresMessagesShorterThanTheirBody) {
    BecomeClient();
    std::vector<uint8_t> version = EncodeVersionMessage(GetVersionRecord());
    version.pop_back();
    struct Case {
        const char* label;
        std::vector<uint8_t> message;
        std::string line;
    } kCases[] = {
        {"own number without its integer", Message(kNetMessageOwnNumber, {0, 0, 7}),
         "Ignored an own number message of 3 bytes"},
        {"player left without its value", Message(kNetMessagePlayerLeft, {0, 0, 0, 2, 0, 0, 0}),
         "Ignored a player left message of 7 bytes"},
        {"event without its length", Message(kNetMessageEvent, {28}), "Dropped an event message without its length"},
        {"event length below a header", Message(kNetMessageEvent, {27, 0, 1, 0}),
         "Dropped an event message of 4 bytes whose length field says 27"},
        {"event length beyond what arrived", EventMessage(SizedBlock(1, 26)), "Dropped an event message of 28 bytes whose "
                                                                         "length field says 40"},
        {"version record cut short", version, "Version record of 519 bytes is too short"},
        {"a type above 502", EventMessage(SizedBlock(503, 26)), "Recieved unsupported event 503, go blame someone else.."},
        {"a type without a network form", EventMessage(SizedBlock(_CVQEVT_MOUSEMOVE_, 42)),
         "Event 14 has no network support! Needs fix"},
    };
    // EventMessage() writes a correct length, so the low byte is overwritten to claim 40 where 28
    // bytes follow the identifier. The index is tied to the order of the table: a case inserted
    // earlier moves it.
    kCases[4].message[1] = 40;
    for (const Case& c : kCases) {
        // The cases run in turn on one peer without a reset, so the checks after the loop cover
        // the sum of them all. The logged sizes leave out the identifier: a version message one
        // byte short is logged as 519, not 520.
        Receive(kHostConnection, c.message);
        Pump();
        EXPECT_EQ(LastNetLine(), c.line) << c.label;
    }
    EXPECT_EQ(m_peer.m_ownPlayerNumber, 1);
    EXPECT_EQ(m_peer.m_playerCount, 3);
    EXPECT_TRUE(QueuedTypes().empty());
    // The short record is no record: the flag is set with an empty one, which matches no build,
    // so the lobby compares and refuses instead of waiting.
    EXPECT_TRUE(m_peer.HasRemoteVersion());
    EXPECT_EQ(m_peer.GetRemoteVersion(), SVersionRecord());
}

TEST_F(NetPeerInputTest, PlayerLeftNamingNoSlotChangesNothing) {
    BecomeClient();
    // The values sit around the valid range of 0 to 2: a negative number, the first one past the
    // three players, the first past the 32 slots, and the largest positive integer.
    for (int32_t player : {-1, 3, 32, 0x7FFFFFFF}) {
        // Unsigned, so that the shifts below split -1 into four 0xFF bytes.
        const auto n = static_cast<uint32_t>(player);
        Receive(kHostConnection, Message(kNetMessagePlayerLeft, {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                                                 static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 0,
                                                                 0, 0, 0}));
        Pump();
        g_scheduler.RunAllDue();  // a departure takes its turn behind what came before it
        EXPECT_EQ(m_peer.m_playerCount, 3) << player;
    }
    Receive(kHostConnection, Message(kNetMessagePlayerLeft, {0, 0, 0, 2, 0, 0, 0, 0}));
    Pump();
    // The pump alone changes no slot on a client; the count drops to 2 only when the scheduler
    // runs the departure.
    EXPECT_EQ(m_peer.m_playerCount, 3);
    g_scheduler.RunAllDue();
    EXPECT_EQ(m_peer.m_playerCount, 2);
}

TEST_F(NetPeerInputTest, HostIgnoresTheHostsMessagesFromAClient) {
    BecomeHost();
    Receive(kClientOne, EncodeVersionMessage(GetVersionRecord()));
    Receive(kClientOne, Message(kNetMessageOwnNumber, {0, 0, 0, 5}));
    Pump();
    EXPECT_FALSE(m_peer.HasRemoteVersion());
    EXPECT_EQ(m_peer.m_ownPlayerNumber, 0);
    // The log names connections in decimal: 257 is kClientOne, 0x101.
    EXPECT_EQ(LastNetLine(), "Ignored message 139 from connection 257: only the host sends it");

    // Message 140 counts at most as the sender's own departure.
    Receive(kClientOne, Message(kNetMessagePlayerLeft, {0, 0, 0, 2, 0, 0, 0, 0}));
    Pump();
    EXPECT_EQ(m_peer.m_playerCount, 3);
    EXPECT_EQ(LastNetLine(), "Ignored player left 2 from connection 257");
    Receive(kClientOne, Message(kNetMessagePlayerLeft, {0, 0, 0, 1, 0, 0, 0, 0}));
    Pump();
    // Here the count falls during the pump itself, without a scheduler run. The later slot moves
    // down, so Two now stands in slot 1.
    EXPECT_EQ(m_peer.m_playerCount, 2);
    EXPECT_EQ(m_peer.m_slots[1].name, "Two");
    EXPECT_EQ(m_transport->m_disconnected, std::vector<uint64_t>{kClientOne});
    ASSERT_FALSE(m_transport->m_broadcast.empty());
    // The client sent zeros in the last four bytes. The host's own message carries the connection
    // there instead, high byte first: 0, 0, 1, 1 is 0x101.
    EXPECT_EQ(m_transport->m_broadcast[0].data, Message(kNetMessagePlayerLeft, {0, 0, 0, 1, 0, 0, 0x01, 0x01}));
    // Its connection is forgotten, so the notice that follows changes nothing more.
    Receive(kClientOne, Message(kNetDisconnectionNotification));
    Pump();
    EXPECT_EQ(m_peer.m_playerCount, 2);
}

TEST_F(NetPeerInputTest, HostRefusesClientPacketsBeforeRelayingThem) {
    BecomeHost();
    m_peer.m_slots[2].country = 12;
    // The load order is out and the game starts up: the players report ready.
    m_peer.m_lobbyClosed = 1;
    // A valid chat block from player 2: the sender is at 26, the text size at 38 and the text from
    // 40. The size of 3 covers 'o', 'k' and the zero at 42, so putting '!' there removes the
    // terminator without changing any length.
    EventBlock chat = SizedBlock(APPMSG_CHATSTRING, 46, 26, 2);
    EventBytes::WriteU16(chat, 38, 3);
    chat[40] = 'o';
    chat[41] = 'k';
    EventBlock unterminated = chat;
    unterminated[42] = '!';
    EventBlock nanFortress = SizedBlock(_CVQEVT_FORTRESS_DAMAGE_, 34);
    EventBytes::WriteF32(nanFortress, 26, std::numeric_limits<float>::quiet_NaN());
    struct Case {
        const char* label;
        uint64_t sender;
        EventBlock block;
        bool relayed;
    } kCases[] = {
        {"own chat", kClientTwo, chat, true},
        {"chat without a terminator", kClientTwo, unterminated, false},
        {"chat from a connection without a player", kStranger, chat, false},
        {"a type above 499", kClientTwo, SizedBlock(500, 26), false},
        {"412", kClientTwo, SizedBlock(412, 26), false},
        {"a type without a network form", kClientTwo, SizedBlock(_CVQEVT_KEYUP_, 42), false},
        {"the date step", kClientTwo, SizedBlock(_CVQEVT_TIMER_DATE_, 34, 26, 1), false},
        {"ready in its own name", kClientTwo, SizedBlock(_CVQEVT_BOOTUP_READY_, 34, 26, 2), true},
        {"ready in the host's name", kClientTwo, SizedBlock(_CVQEVT_BOOTUP_READY_, 34, 26, 0), false},
        // Battle results and their effects come from the host alone.
        {"fort damage", kClientTwo, SizedBlock(_CVQEVT_FORTRESS_DAMAGE_, 34), false},
        {"a battle won", kClientTwo, SizedBlock(_CVQEVT_PROVBATTLEWON_, 50), false},
        {"bombardment damage", kClientTwo, SizedBlock(_CVQEVT_BOMBARD_DAMAGE_, 195, 26, 12), false},
        {"division losses", kClientTwo, SizedBlock(_CVQEVT_DIVISION_LOSSES_, 42, 30, 12), false},
        {"fort damage that is not a number", kClientTwo, nanFortress, false},
    };
    for (const Case& c : kCases) {
        // Both stores are emptied so that the broadcast count and the queue belong to this case
        // alone.
        m_transport->m_broadcast.clear();
        g_scheduler.RemoveAll();
        Receive(c.sender, EventMessage(c.block));
        Pump();
        // What arrives whole waits to be judged where it runs; the judgement relays it.
        bool taken = false;
        // The call stands before the || on purpose: the other way round, an event already taken
        // would keep later ones from being judged.
        g_scheduler.ForEach([&taken](CVQEvent* event) { taken = TakeClientPacket(*event) || taken; });
        EXPECT_EQ(taken, c.relayed) << c.label;
        EXPECT_EQ(m_transport->m_broadcast.size(), c.relayed ? 1u : 0u) << c.label;
        if (!c.relayed) {
            EXPECT_EQ(LastNetLine().rfind("Refused event", 0), 0u) << c.label << ": " << LastNetLine();
            continue;
        }
        EXPECT_EQ(m_transport->m_broadcast[0].data, EventMessage(c.block)) << c.label;
        // The sender has run or will get the event by its own path, so the relay passes over its
        // connection.
        EXPECT_EQ(m_transport->m_broadcast[0].sender, kClientTwo) << c.label << ": the sender is left out";
        // Starts at a number no player has, so an empty queue fails the check instead of passing
        // by chance.
        int sender = -9;
        g_scheduler.ForEach([&sender](CVQEvent* event) { sender = event->GetSenderPlayer(); });
        EXPECT_EQ(sender, 2) << c.label;
    }
}

TEST_F(NetPeerInputTest, CountryChoiceIsSentOnlyInANetworkGame) {
    m_peer.m_ownSlot = 1;
    m_peer.m_slots[1].playerNumber = 1;
    m_peer.m_slots[1].country = 6;
    m_peer.SendCountryChoice();
    // The peer has its slot and country but the network flag is not set yet, so the first call
    // must queue nothing. The single record counted below therefore comes from the second call.
    EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty());
    m_peer.m_networkGame = 1;
    m_peer.SendCountryChoice();
    ASSERT_EQ(g_scheduler.GetOutgoing().GetCount(), 1);
    CVQSetCountryEventData record;
    ASSERT_TRUE(DecodeRecord(g_scheduler.GetOutgoing().GetHead()->GetData(), record));
    EXPECT_EQ(record.header.type, APPMSG_COUNTRY);
    EXPECT_EQ(record.playerNumber, 1);
    EXPECT_EQ(record.country, 6);
    EXPECT_EQ(record.hostFlag, 0);
    EXPECT_TRUE(QueuedTypes().empty()) << "sent, not run here";
}

// CNetwork(false) makes a peer when g_peer is null; the default constructor makes none, which is
// why the fixture can hold its own. Only the object that made the peer deletes it, so DeletePeer()
// on the second one leaves g_peer standing.
TEST(NetworkTest, NetworkObjectMakesThePeerUnlessOneExists) {
    ASSERT_EQ(g_peer, nullptr);
    {
        CNetwork network(false);
        ASSERT_NE(g_peer, nullptr);
        CPeer2Peer* made = g_peer;
        EXPECT_FALSE(network.IsNetworkGame());
        EXPECT_EQ(network.GetPlayerCount(), 1);
        CNetwork second(false);
        EXPECT_EQ(g_peer, made);
        second.DeletePeer();
        EXPECT_EQ(g_peer, made);
        network.DeletePeer();
        EXPECT_EQ(g_peer, nullptr);
    }
    CNetwork withoutPeer;
    EXPECT_EQ(g_peer, nullptr);
}

// ---- Boot-up and lag ------------------------------------------------------------------------------------

TEST_F(NetPeerInputTest, ClientAnnouncesItselfReadyOnce) {
    m_peer.m_networkGame = 1;
    m_peer.m_bootUp = 1;
    m_peer.m_ownPlayerNumber = 2;
    m_network.StartBootUp();
    // The first call cleared m_bootUp, so this one finds the phase over and queues no second ready
    // event.
    m_network.StartBootUp();
    EXPECT_EQ(QueuedTypes(), std::vector<uint16_t>{_CVQEVT_BOOTUP_READY_});
    EXPECT_EQ(m_peer.m_bootUp, 0);
    std::unique_ptr<CVQEvent> ready = g_scheduler.Pop();
    EXPECT_TRUE(ready->IsSend());
    EXPECT_TRUE(ready->IsRunLocally());
    // The player number follows the header, at 26. The event is both sent and run locally, so the
    // client's own slot learns of it too.
    EXPECT_EQ(EventBytes::ReadI32(ready->GetData(), 26), 2);
}

// A slot holds up the start only if it is neither left nor ready: with left {0, 1, 0} and ready
// {1, 0, 1} the game starts although slot 1 never reported. The ready event itself is queued in
// all four cases, and ahead of the start.
TEST_F(NetPeerInputTest, HostStartsOnceEveryPresentPlayerIsReady) {
    struct Case {
        const char* label;
        uint8_t left[3];
        uint8_t ready[3];
        bool starts;
    } kCases[] = {
        {"one of two present ready", {0, 0, 1}, {1, 0, 0}, false},
        {"both present ready, one left", {0, 1, 0}, {1, 0, 1}, true},
        {"all ready", {0, 0, 0}, {1, 1, 1}, true},
        {"nobody ready", {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : kCases) {
        g_scheduler.RemoveAll();
        m_peer.m_networkGame = 1;
        m_peer.m_host = 1;
        m_peer.m_bootUp = 1;
        m_peer.m_playerCount = 3;
        for (int i = 0; i < 3; ++i) {
            m_peer.m_slots[i].left = c.left[i];
            m_peer.m_slots[i].ready = c.ready[i];
        }
        m_network.StartBootUp();
        const std::vector<uint16_t> expected =
            c.starts ? std::vector<uint16_t>{_CVQEVT_BOOTUP_READY_, _CVQEVT_GAME_STARTED_}
                     : std::vector<uint16_t>{_CVQEVT_BOOTUP_READY_};
        EXPECT_EQ(QueuedTypes(), expected) << c.label;
        // The flag stays set while someone is missing, so a later call can check again; it is
        // cleared once the start is queued.
        EXPECT_EQ(m_peer.m_bootUp, c.starts ? 0 : 1) << c.label;
    }
    // Outside the boot-up phase the step does nothing.
    g_scheduler.RemoveAll();
    m_peer.m_bootUp = 0;
    m_network.StartBootUp();
    EXPECT_TRUE(QueuedTypes().empty());
}

TEST_F(NetPeerInputTest, LagCountsOtherPresentPlayersUpToTheLimit) {
    m_peer.m_playerCount = 4;
    m_peer.m_ownSlot = 1;
    m_peer.m_slots[3].left = 1;
    // The time between the two arguments is added to the slots that count. A lag of 9999 is still
    // below the limit.
    EXPECT_FALSE(AccumulatePlayerLag(0, 9999));
    EXPECT_EQ(m_peer.m_slots[0].lag, 9999);
    EXPECT_EQ(m_peer.m_slots[2].lag, 9999);
    EXPECT_EQ(m_peer.m_slots[1].lag, 0) << "the own slot";
    EXPECT_EQ(m_peer.m_slots[3].lag, 0) << "a player who left";
    m_peer.m_slots[2].lag = 0;  // its ping arrived
    // One more unit brings slot 0 to 10000 and the result turns true, although slot 2, reset just
    // before, stands at 1. A single player at the limit is enough.
    EXPECT_TRUE(AccumulatePlayerLag(9999, 10000));
    EXPECT_EQ(m_peer.m_slots[0].lag, 10000);
    EXPECT_EQ(m_peer.m_slots[2].lag, 1);
    // A player never heard from stops at the top.
    m_peer.m_slots[0].lag = 0x7FFFFF00;
    // Slot 0 has room for only 255 more, so a plain 32-bit addition would overflow. The sum is
    // held at 0x7FFFFFFF, which keeps the lag positive and the result true.
    EXPECT_TRUE(AccumulatePlayerLag(0, 0x7FFFFFFF));
    EXPECT_EQ(m_peer.m_slots[0].lag, 0x7FFFFFFF);
}

}  // namespace

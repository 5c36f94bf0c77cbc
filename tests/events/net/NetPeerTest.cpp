// The peer protocol between machines in one process over the in-memory transport.
#include "events/net/Peer2Peer.h"

#include "NetMachines.h"
#include "core/Identity.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/net/NetEvent.h"
#include "platform/NetTransportMemory.h"

#include <cstring>

namespace {

CMemoryTransport* Memory(const SMachine& m) { return static_cast<CMemoryTransport*>(m.peer.GetTransport()); }

class NetPeerTest : public CNetMachinesTest {
protected:
    void SetUp() override {
        CNetMachinesTest::SetUp();
        g_text.Store("HOSTLEFT", "The host has left.");
        g_text.Store("CLIENTLEFT", "%s (%s) has left.");
        g_text.Store("LEFTMPGAME", "%s left the lobby.");
        g_text.Store("ITA", "Italy");
    }
    void TearDown() override {
        CNetMachinesTest::TearDown();
        m_machines.clear();  // before the wire their transports run on
    }

    SMachine& AddMachine(int page) {
        SMachine& m = CNetMachinesTest::AddMachine(page);
        m.peer.SetTransportFactory([this] { return m_wire.MakeTransport(); });
        return m;
    }

    // Turns until nothing is on its way; bounded.
    void Settle() {
        for (int round = 0; round < 50; ++round) {
            for (auto& m : m_machines) Step(*m);
            bool quiet = true;
            for (auto& m : m_machines)
                if (Memory(*m) && Memory(*m)->GetPendingCount() > 0) quiet = false;
            if (quiet) return;
        }
        ADD_FAILURE() << "the machines never settled";
    }

    SMachine& Host(const char* name = "Host") {
        SMachine& host = AddMachine(CNewFrontEnd::kHostLobbyPage);
        Activate(host);
        EXPECT_TRUE(host.peer.StartHost(name, 0));
        m_port = Memory(host)->GetPort();
        return host;
    }

    // A client joins as the lobby does it: connect, wait for the version record, say hello.
    SMachine& Join(const std::string& name) {
        SMachine& client = AddMachine(CNewFrontEnd::kClientLobbyPage);
        Activate(client);
        client.peer.m_networkGame = 1;
        ConnectToHost("127.0.0.1", m_port);
        Settle();
        EXPECT_TRUE(client.peer.HasRemoteVersion());
        EXPECT_EQ(client.peer.GetRemoteVersion(), GetVersionRecord());
        Activate(client);
        client.peer.SendHello(name);
        Settle();
        return client;
    }

    // A connection driven by hand, to see and forge the bytes.
    std::unique_ptr<CMemoryTransport> RawClient() {
        auto raw = m_wire.MakeTransport();
        raw->Connect("127.0.0.1", m_port, 1, 0);
        Settle();
        return raw;
    }

    static std::vector<std::vector<uint8_t>> Drain(CMemoryTransport& transport) {
        std::vector<std::vector<uint8_t>> messages;
        while (auto packet = transport.Receive()) messages.push_back(packet->data);
        return messages;
    }

    CMemoryNetwork m_wire;
    uint16_t m_port = 0;
};

// ---- Joining --------------------------------------------------------------------------------------------

TEST_F(NetPeerTest, JoiningPlayersGetNumbersInTurnAndEveryoneLearnsEverySlot) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    EXPECT_EQ(one.peer.m_ownPlayerNumber, 1);
    EXPECT_EQ(one.peer.m_ownSlot, 1);
    EXPECT_EQ(one.ran, (RunLog{"9", "9"}));  // slots 0 and 1
    SMachine& two = Join("Two");
    EXPECT_EQ(two.peer.m_ownPlayerNumber, 2);
    EXPECT_EQ(one.ran, (RunLog{"9", "9", "9", "9", "9"}));  // then slots 0, 1 and 2
    EXPECT_EQ(two.ran, (RunLog{"9", "9", "9"}));

    for (SMachine* m : {&host, &one, &two}) {
        EXPECT_EQ(m->SlotNames(), (std::vector<std::string>{"Host", "One", "Two"}));
        EXPECT_EQ(m->peer.m_slots[0].guid, Memory(host)->GetOwnGuid());
    }
    EXPECT_EQ(two.peer.m_ownSlot, 2);
    EXPECT_EQ(host.peer.m_joined, 3);
    EXPECT_EQ(host.peer.m_playerListChanged, 1);
    // The host knows each client by the identifier it gave the connection.
    const std::vector<uint64_t> connections = Memory(host)->GetConnections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(host.peer.FindPlayerOfGuid(connections[0]), 1);
    EXPECT_EQ(host.peer.FindPlayerOfGuid(connections[1]), 2);
    EXPECT_EQ(two.peer.m_slots[1].guid, connections[0]);

    std::vector<std::string> slotLines;
    for (const std::string& line : NetLog())
        if (line.rfind("Sending 9 (_CVQEVT_PLAYER_DATA_) ", 0) == 0) slotLines.push_back(line.substr(33, 1));
    EXPECT_EQ(slotLines, (std::vector<std::string>{"0", "1", "0", "1", "2"}));
}

TEST_F(NetPeerTest, VersionRecordAndOwnNumberHaveTheirWireBytes) {
    Host();
    auto first = RawClient();
    auto second = RawClient();
    const uint8_t hello[] = {kNetMessageHello, 'A'};
    first->Send(first->GetHostConnection(), hello);
    Settle();
    const auto greeting = Drain(*second);  // the accepted notice, the version record, then slot news
    ASSERT_GE(greeting.size(), 2u);
    const std::vector<uint8_t>& version = greeting[1];
    ASSERT_EQ(version.size(), 521u);
    EXPECT_EQ(version[0], kNetMessageVersion);
    EXPECT_EQ(std::vector<uint8_t>(version.end() - 4, version.end()), (std::vector<uint8_t>{0x00, 0x00, 0xEB, 0xF5}));
    const SVersionRecord record = GetVersionRecord();
    const std::vector<uint8_t> checksum = {static_cast<uint8_t>(record.checksum >> 24),
                                           static_cast<uint8_t>(record.checksum >> 16),
                                           static_cast<uint8_t>(record.checksum >> 8),
                                           static_cast<uint8_t>(record.checksum)};
    EXPECT_EQ(std::vector<uint8_t>(version.end() - 8, version.end() - 4), checksum);
    // The text comes first, from its last byte to its first.
    const size_t textLength = std::strlen(record.text.data());
    EXPECT_EQ(version[513 - textLength], static_cast<uint8_t>(record.text[textLength - 1]));
    EXPECT_EQ(version[512], static_cast<uint8_t>(record.text[0]));

    second->Send(second->GetHostConnection(), hello);
    Settle();
    const auto answers = Drain(*second);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers[0], (std::vector<uint8_t>{139, 0, 0, 0, 2}));
}

TEST_F(NetPeerTest, VersionMessageRoundTripsAndRefusesAShortBody) {
    SVersionRecord record = GetVersionRecord();
    record.checksum = 0x01020304;
    const std::vector<uint8_t> message = EncodeVersionMessage(record);
    SVersionRecord read;
    ASSERT_TRUE(DecodeVersionMessage(std::span<const uint8_t>(message).subspan(1), read));
    EXPECT_EQ(read, record);
    EXPECT_FALSE(DecodeVersionMessage(std::span<const uint8_t>(message).subspan(1, 519), read));
}

TEST_F(NetPeerTest, LongNameIsCutForTheSlotAndAgainForThePlayerData) {
    Host();
    const std::string longName(600, 'n');
    SMachine& one = Join(longName);
    SMachine& host = *m_machines[0];
    EXPECT_EQ(host.peer.m_slots[1].name, longName.substr(0, 511));
    EXPECT_EQ(one.peer.m_slots[1].name, longName.substr(0, 63));

    auto raw = RawClient();
    const uint8_t hello[] = {kNetMessageHello, 'a', 'b', 0, 'c'};
    raw->Send(raw->GetHostConnection(), hello);
    Settle();
    EXPECT_EQ(host.peer.m_slots[2].name, "ab");
}

TEST_F(NetPeerTest, ThirtyThirdPlayerAndSecondHelloAreRefused) {
    SMachine& host = Host();
    std::vector<std::unique_ptr<CMemoryTransport>> clients;
    const uint8_t hello[] = {kNetMessageHello, 'p'};
    for (int i = 1; i < kMaxPlayers; ++i) {
        clients.push_back(RawClient());
        clients.back()->Send(clients.back()->GetHostConnection(), hello);
        Settle();
    }
    EXPECT_EQ(host.peer.m_playerCount, 32);
    // A second hello on the same connection takes no second slot.
    clients[0]->Send(clients[0]->GetHostConnection(), hello);
    Settle();
    EXPECT_EQ(host.peer.m_playerCount, 32);

    auto extra = RawClient();
    Drain(*extra);
    extra->Send(extra->GetHostConnection(), hello);
    Settle();
    EXPECT_EQ(host.peer.m_playerCount, 32);
    EXPECT_EQ(Drain(*extra), (std::vector<std::vector<uint8_t>>{{kNetDisconnectionNotification}}));
    EXPECT_EQ(Memory(host)->GetConnections().size(), 31u);
    EXPECT_EQ(NetLog().back(), "Refused a player: all 32 slots are in use");
}

// ---- Relaying -------------------------------------------------------------------------------------------

TEST_F(NetPeerTest, HostRunsAClientsEventAndRelaysItToTheOthersOnly) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    for (SMachine* m : {&host, &one, &two}) m->ran.clear();

    Activate(one);
    CVQChatEventData line;
    line.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
    line.sender = 1;
    line.addressedPlayer = -1;
    line.text = "hello all";
    CVQEvent::PostBroadcast(std::make_unique<CVQChatEvent>(line));
    Step(one);
    Settle();
    EXPECT_EQ(one.ran, (RunLog{"0:hello all"}));  // its own run, never an echo
    EXPECT_EQ(host.ran, (RunLog{"0:hello all"}));
    EXPECT_EQ(two.ran, (RunLog{"0:hello all"}));
}

TEST_F(NetPeerTest, ForgedRequestsAreDroppedAndLoggedBeforeTheRelay) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    host.peer.m_slots[1].country = 6;
    for (SMachine* m : {&host, &one, &two}) m->ran.clear();

    Activate(one);
    // A legitimate request for its own country passes and reaches the other client.
    CVQDiplomaticEventData own;
    own.header = {144, {}, CVQID(2, 7)};
    own.actor = 6;
    own.target = 9;
    CVQEvent::SendNow(std::make_unique<CVQDiplomaticEvent>(own));
    // Forged: a request for another country, a kill, a player's data, a chat in another's name.
    CVQDiplomaticEventData forged = own;
    forged.actor = 9;
    CVQEvent::SendNow(std::make_unique<CVQDiplomaticEvent>(forged));
    CVQEvent::SendNow(std::make_unique<CVQIdentityEvent>(CVQIdentityEventData{{_CVQEVT_KILL_, {}, CVQID(4712, 1)}, {}, 0}));
    CVQSendPlayerEventData slot;
    slot.header = {_CVQEVT_PLAYER_DATA_, {}, g_everyoneID};
    slot.slot = 0;
    slot.name = "Usurper";
    CVQEvent::SendNow(std::make_unique<CVQSendPlayerEvent>(slot));
    CVQChatEventData chat;
    chat.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
    chat.sender = 2;
    chat.text = "I am two";
    CVQEvent::SendNow(std::make_unique<CVQChatEvent>(chat));
    Step(one);
    Settle();

    EXPECT_EQ(host.ran, RunLog{});  // requests to the server do not reach the lobby page
    EXPECT_EQ(two.ran, RunLog{});
    EXPECT_EQ(two.SlotNames(), (std::vector<std::string>{"Host", "One", "Two"}));
    const std::vector<std::string> log = NetLog();
    std::vector<std::string> refusals;
    for (const std::string& line : log)
        if (line.rfind("Refused", 0) == 0) refusals.push_back(line);
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "Refused event 144 (_CVQEVT_DIPLOMATIC_EVENT_) from player 1: it acts for a country the "
                            "sender does not play",
                            "Refused event 192 (_CVQEVT_KILL_) from player 1: only the host sends it",
                            "Refused event 9 (_CVQEVT_PLAYER_DATA_) from player 1: only the host sends it",
                            "Refused event 0 (APPMSG_CHATSTRING) from player 1: it names another player",
                        }));
    // The legitimate request was received by the host and by client two.
    int received = 0;
    for (const std::string& line : log)
        if (line == "Recieved 144 (_CVQEVT_DIPLOMATIC_EVENT_)") ++received;
    EXPECT_EQ(received, 2);
}

// ---- Departures -----------------------------------------------------------------------------------------

TEST_F(NetPeerTest, LobbyDepartureMovesTheLaterSlotsDownEverywhere) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    const uint64_t oneConnection = Memory(host)->GetConnections()[0];
    const uint64_t twoConnection = Memory(host)->GetConnections()[1];
    for (SMachine* m : {&host, &one, &two}) m->ran.clear();

    Activate(one);
    one.peer.LeaveNetworkGame();
    Settle();
    for (SMachine* m : {&host, &two}) {
        EXPECT_EQ(m->SlotNames(), (std::vector<std::string>{"Host", "Two"}));
        EXPECT_EQ(m->peer.m_slots[1].playerNumber, 1);
        EXPECT_EQ(ChatLines(m->ran), (std::vector<std::string>{"One left the lobby."}));
    }
    EXPECT_EQ(host.peer.FindPlayerOfGuid(twoConnection), 1);
    EXPECT_EQ(host.peer.FindPlayerOfGuid(oneConnection), -1);
    EXPECT_EQ(two.peer.m_ownPlayerNumber, 1);
    EXPECT_EQ(two.peer.m_ownSlot, 1);
    EXPECT_EQ(Count(two.ran, "9"), 2u);  // the host announced slots 0 and 1 again

    // The game can still start: the moved player's ready event names its slot.
    for (SMachine* m : {&host, &two}) {
        m->frontEnd.SetActive(false);
        m->sessionReady = 1;
    }
    Activate(two);
    two.peer.m_bootUp = 1;
    g_network->StartBootUp();
    Step(two);
    Settle();
    EXPECT_EQ(host.peer.m_slots[1].ready, 1);
}

TEST_F(NetPeerTest, InGameDepartureFlagsTheSlotAndTheHostRemovesIt) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    for (SMachine* m : {&host, &one, &two}) {
        m->peer.m_slots[1].country = 6;
        m->frontEnd.SetActive(false);
        m->sessionReady = 1;
        m->ran.clear();
    }
    Memory(one)->LoseConnection(Memory(one)->GetHostConnection());
    Settle();
    EXPECT_EQ(ChatLines(host.ran), (std::vector<std::string>{"One (Italy) has left."}));
    EXPECT_EQ(ChatLines(two.ran), (std::vector<std::string>{"One (Italy) has left."}));
    EXPECT_EQ(two.peer.m_playerCount, 3);
    EXPECT_EQ(two.peer.m_slots[1].left, 1);
    EXPECT_EQ(two.peer.m_slots[1].ready, 0);
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "Two"}));
    EXPECT_TRUE(two.Questions().empty());
}

TEST_F(NetPeerTest, HostLeavingAGameAsksEveryClient) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    for (SMachine* m : {&host, &one}) {
        m->frontEnd.SetActive(false);
        m->sessionReady = 1;
        m->ran.clear();
    }
    Activate(host);
    host.peer.LeaveNetworkGame();
    Settle();
    EXPECT_EQ(ChatLines(one.ran), (std::vector<std::string>{"The host has left."}));
    const std::vector<CQuestionBox*> boxes = one.Questions();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetTextKey(), "HOST_DROP_MSG_CLIENT");
    EXPECT_EQ(one.peer.m_playerCount, 2);  // a client keeps the slots of a running game
}

TEST_F(NetPeerTest, ConnectionWithoutAPlayerLeavesTheSlotsAlone) {
    SMachine& host = Host();
    Join("One");
    auto stranger = RawClient();
    stranger->Shutdown(0);
    Settle();
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "One"}));
    EXPECT_TRUE(ChatLines(host.ran).empty());
    EXPECT_EQ(NetLog().back().rfind("Ignored the departure of connection", 0), 0u);
}

}  // namespace

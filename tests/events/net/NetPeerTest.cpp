// The peer protocol between machines in one process over the in-memory transport.
#include "events/net/Peer2Peer.h"

#include "NetMachines.h"
#include "core/Identity.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "country/CountryTagTable.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/net/NetEvent.h"
#include "platform/NetTransportMemory.h"

#include <cstddef>
#include <cstring>
#include <utility>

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

    // A message 136 carrying the block.
    static std::vector<uint8_t> EventMessage(std::span<const uint8_t> block) {
        const auto length = static_cast<uint16_t>(block.size() + 2);
        std::vector<uint8_t> message{kNetMessageEvent, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
        message.insert(message.end(), block.begin(), block.end());
        return message;
    }
    // A chat line of the player with `length` characters.
    static std::vector<uint8_t> ChatMessage(int player, size_t length) {
        CVQChatEventData line;
        line.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
        line.sender = player;
        line.addressedPlayer = -1;
        line.text.assign(length, 'x');
        return EventMessage(EncodeRecord(line));
    }
    // A block of the type's length with the player number at 26.
    static EventBlock PlayerBlock(uint16_t type, CVQID addressee, int player) {
        EventBlock block(FindEventType(type)->dataLength, 0);
        WriteEventHeader(block, {type, {}, addressee});
        EventBytes::WriteI32(block, 26, player);
        return block;
    }
    std::vector<std::string> Refusals() const {
        std::vector<std::string> refusals;
        for (const std::string& line : NetLog())
            if (line.rfind("Refused", 0) == 0) refusals.push_back(line);
        return refusals;
    }
    size_t LinesOf(const std::string& text) const {
        const std::vector<std::string> log = NetLog();
        return static_cast<size_t>(std::count(log.begin(), log.end(), text));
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

// Names come from other machines: they show as the characters they hold, without the bytes and
// signs the fonts read as line breaks and colours, on the host and on every client.
TEST_F(NetPeerTest, PlayersNamesShowAsPlainCharactersEverywhere) {
    Host();
    struct Case {
        std::string sent;
        std::string shown;
    };
    const Case cases[] = {
        {"Tw\x01o\n", "Two"},
        {"\xA7Rred%900", "Rred900"},
        {"back\\nslash", "backnslash"},
        // The texts' code page draws 0x80-0x9F as letters and quotes (the upper case of a
        // caron s is 0x8A): a name holding them keeps them.
        {"\x8Akoda \x93\x9Ar\x94", "\x8Akoda \x93\x9Ar\x94"},
    };
    std::vector<std::string> names = {"Host"};
    for (const Case& c : cases) {
        Join(c.sent);
        names.push_back(c.shown);
    }
    for (auto& m : m_machines) EXPECT_EQ(m->SlotNames(), names);
}

// A version record is compared for the host this join reached: one cut short matches no build,
// even after an earlier join that brought a good record.
TEST_F(NetPeerTest, AShortVersionRecordNeverPassesForAnEarlierOne) {
    SMachine& client = AddMachine(CNewFrontEnd::kClientLobbyPage);
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        auto host = m_wire.MakeTransport();
        ASSERT_TRUE(host->StartHost(0, 4));
        Activate(client);
        client.peer.m_networkGame = 1;
        ConnectToHost("127.0.0.1", host->GetPort());
        const std::optional<SNetPacket> incoming = host->Receive();
        ASSERT_TRUE(incoming);
        std::vector<uint8_t> version = EncodeVersionMessage(GetVersionRecord());
        if (!whole) version.resize(SVersionRecord::kSize / 2);
        host->Send(incoming->sender, version);
        Step(client);
        EXPECT_TRUE(client.peer.HasRemoteVersion());
        EXPECT_EQ(client.peer.GetRemoteVersion() == GetVersionRecord(), whole);
        client.peer.LeaveNetworkGame();
    }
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
    CVQEvent::SendNow(std::make_unique<CVQEvent>(PlayerBlock(_CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_,
                                                             CVQID(2, 5), 6)));
    // Forged: a request for another country, a kill, a player's data, a chat in another's name.
    CVQDiplomaticEventData forged;
    forged.header = {144, {}, CVQID(2, 7)};
    forged.actor = 9;
    forged.target = 6;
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
        if (line.ends_with("Recieved 163 (_CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_)")) ++received;
    EXPECT_EQ(received, 2);
}

// The production window's requests from a client: the budget, a new order and a cancel for the
// country it plays reach the host and the other client; the same for another country are refused
// and logged.
TEST_F(NetPeerTest, AClientsProductionRequestsPassForItsOwnCountryOnly) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    host.peer.m_slots[1].country = 6;
    CVQCountry own, other;
    own.SetID(CVQID(kIdTypeCountry, 6));
    other.SetID(CVQID(kIdTypeCountry, 9));
    CDivisionDevelopment ownItem, otherItem;
    ownItem.owner = &own;
    otherItem.owner = &other;
    ASSERT_TRUE(ownItem.SetID(CVQID(4713, 50)));
    ASSERT_TRUE(otherItem.SetID(CVQID(4712, 51)));
    // The host lets the client's order through only for a building its country may build.
    constexpr int kAntiAir = 4;
    own.allowed_buildings[kAntiAir] = true;
    CVQCountry* const savedSix = g_countries[6];
    g_countries[6] = &own;
    const CVQID savedCounter = g_nextDynamicId;

    Activate(one);
    g_nextDynamicId = CVQID(4713, 100);  // client one's own identities
    const float shares[6] = {0.3f, 0.3f, 0.2f, 0.1f, 0.05f, 0.05f};
    for (CVQCountry* country : {&own, &other}) {
        country->RequestInvestmentChange(shares);
        country->RequestStartProvinceBuilding(kAntiAir, 0, 1, 10, 1.0f, 0.5f, CVQCountry::DrawIdentity());
    }
    own.RequestCancelDevelopment(ownItem.GetID());
    other.RequestCancelDevelopment(otherItem.GetID());
    g_scheduler.RunAllDue();
    Step(one);
    Settle();
    g_nextDynamicId = savedCounter;
    g_countries[6] = savedSix;

    const std::vector<std::string> log = NetLog();
    std::vector<std::string> refusals;
    for (const std::string& line : log)
        if (line.rfind("Refused", 0) == 0) refusals.push_back(line);
    // The queued budget request leaves after the orders processed at once.
    std::sort(refusals.begin(), refusals.end());
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "Refused event 167 (_CVQEVT_REQUEST_INVESTMENT_CHANGE_) from player 1: it acts for a "
                            "country the sender does not play",
                            "Refused event 328 (_CVQEVT_START_DEVELOPMENT_) from player 1: it acts for a country the "
                            "sender does not play",
                            "Refused event 330 (_CVQEVT_CANCEL_DEVELOPMENT_) from player 1: it acts for a country "
                            "the sender does not play",
                        }));
    for (const char* type : {"167 (_CVQEVT_REQUEST_INVESTMENT_CHANGE_)", "328 (_CVQEVT_START_DEVELOPMENT_)",
                             "330 (_CVQEVT_CANCEL_DEVELOPMENT_)"}) {
        int received = 0;
        for (const std::string& line : log)
            if (line.ends_with(std::string("Recieved ") + type)) ++received;
        EXPECT_EQ(received, 2) << type << ": the host and client two";
    }
    (void)two;
}

// The trade automation panel's orders from a client: the export block request and the import
// weights of the country it plays reach the host and the other client (the weights, an order, also
// the client that gave them), and the weights are taken there; the same for another country are refused and logged, and its weights stay as they were.
TEST_F(NetPeerTest, AClientsTradeBlocksAndImportWeightsPassForItsOwnCountryOnly) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    host.peer.m_slots[1].country = 6;
    CVQCountry own, other;
    own.SetID(CVQID(kIdTypeCountry, 6));
    other.SetID(CVQID(kIdTypeCountry, 9));
    g_countries[6] = &own;
    g_countries[9] = &other;

    Activate(one);
    const float weights[4] = {10.0f, 20.0f, 30.0f, 40.0f};
    for (CVQCountry* country : {&own, &other}) {
        country->RequestExportBlock(2, 1);
        country->PostImportWeights(weights);
    }
    // What the client's own machine ran is not what is checked: the others' copies are.
    for (CVQCountry* country : {&own, &other})
        for (float& weight : country->FocusImportValue) weight = 0.0f;
    g_scheduler.RunAllDue();
    Step(one);
    Settle();
    g_countries[6] = nullptr;
    g_countries[9] = nullptr;

    std::vector<std::string> refusals = Refusals();
    std::sort(refusals.begin(), refusals.end());
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "Refused event 163 (_CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_) from player 1: it acts for "
                            "a country the sender does not play",
                            "Refused event 499 (_CVQEVT_SET_IMPORT_WEIGHTS_) from player 1: not addressed to its server",
                        }));
    // The request is relayed at once; the order is sent by the host when it runs it, to both
    // clients, the one that gave it included.
    const std::pair<const char*, int> receipts[] = {{"163 (_CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_)", 2},
                                                    {"499 (_CVQEVT_SET_IMPORT_WEIGHTS_)", 3}};
    for (const auto& [type, expected] : receipts) {
        int received = 0;
        for (const std::string& line : NetLog())
            if (line.ends_with(std::string("Recieved ") + type)) ++received;
        EXPECT_EQ(received, expected) << type;
    }
    // The host and client two ran the weights for the client's country alone.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(own.FocusImportValue[k], weights[k]) << k;
        EXPECT_EQ(other.FocusImportValue[k], 0.0f) << k;
    }
    (void)two;
}

// A country taking another tag rewrites the queued events that name it; a client's order waiting
// on the host is judged, run and sent as rewritten, not as it came.
TEST_F(NetPeerTest, AClientsWaitingOrderFollowsItsCountrysNewTag) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    host.peer.m_slots[1].country = 6;
    CVQCountry own;
    own.SetID(CVQID(kIdTypeCountry, 6));
    g_countries[6] = &own;

    Activate(one);
    const float weights[4] = {10.0f, 20.0f, 30.0f, 40.0f};
    own.PostImportWeights(weights);
    g_scheduler.RunAllDue();
    g_scheduler.FlushOutgoing();
    Activate(host);
    host.peer.PumpNetwork();
    // The tag change as the host runs it before the order's turn: the slot and the queue follow.
    const CVQID before(kIdTypeCountry, 6), after(kIdTypeCountry, 7);
    own.SetID(after);
    g_countries[7] = &own;
    g_countries[6] = nullptr;
    host.peer.m_slots[1].country = 7;
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (!event || event->GetType() != _CVQEVT_SET_IMPORT_WEIGHTS_) return;
        EXPECT_EQ(event->GetAddressee(), before);
        event->SetAddressee(after);
        EventBytes::WriteI32(event->GetData(), kEventHeaderSize, 7);
    });
    for (float& weight : own.FocusImportValue) weight = 0.0f;
    Settle();
    g_countries[7] = nullptr;

    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    // Every machine ran it for the country under its new tag (here one object stands for all).
    for (int k = 0; k < 4; ++k) EXPECT_EQ(own.FocusImportValue[k], weights[k]) << k;
    int received = 0;
    for (const std::string& line : NetLog())
        if (line.ends_with("Recieved 499 (_CVQEVT_SET_IMPORT_WEIGHTS_)")) ++received;
    EXPECT_EQ(received, 3);
    (void)two;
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
        m->peer.m_slots[1].country = 7;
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

// A client busy elsewhere takes the host's news in one pump: a player who joined and left
// meanwhile leaves no slot behind, whether the client's turn came after the join or only after
// the departure too.
TEST_F(NetPeerTest, APlayerWhoJoinedAndLeftWhileAClientWasBusyLeavesNoSlotThere) {
    for (const bool busyFromTheJoin : {true, false}) {
        SCOPED_TRACE(busyFromTheJoin ? "busy from the join" : "busy from the departure");
        m_machines.clear();
        SMachine& host = Host();
        SMachine& one = Join("One");
        // Every machine but One takes its turns until nothing is on its way to them.
        const auto settleWithoutOne = [&] {
            for (int round = 0; round < 50; ++round)
                for (auto& m : m_machines)
                    if (m.get() != &one) Step(*m);
        };
        SMachine& two = AddMachine(CNewFrontEnd::kClientLobbyPage);
        Activate(two);
        two.peer.m_networkGame = 1;
        ConnectToHost("127.0.0.1", m_port);
        settleWithoutOne();
        Activate(two);
        two.peer.SendHello("Two");
        if (busyFromTheJoin) settleWithoutOne(); else Settle();
        ASSERT_EQ(two.SlotNames(), (std::vector<std::string>{"Host", "One", "Two"}));
        Activate(two);
        two.peer.LeaveNetworkGame();
        settleWithoutOne();
        ASSERT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "One"}));
        ASSERT_GT(Memory(one)->GetPendingCount(), 1u);
        Step(one);
        EXPECT_EQ(one.SlotNames(), (std::vector<std::string>{"Host", "One"}));
        Settle();
        EXPECT_EQ(one.SlotNames(), (std::vector<std::string>{"Host", "One"}));
        EXPECT_EQ(one.peer.m_ownSlot, 1);
    }
}

// What a player had sent still waits on the host when it leaves the lobby and the later slots
// move down: its chat line and country choice are dropped, not taken as the words of the player
// who now holds its slot; a moved player's own earlier line names its old number and is refused.
TEST_F(NetPeerTest, WhatALeavingPlayerLeftWaitingCountsForNoOtherPlayer) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    for (SMachine* m : {&host, &one, &two}) m->ran.clear();
    Memory(two)->Send(Memory(two)->GetHostConnection(), ChatMessage(2, 3));
    Memory(one)->Send(Memory(one)->GetHostConnection(), ChatMessage(1, 5));
    const CVQSetCountryEvent choice(1, 6, 0);
    Memory(one)->Send(Memory(one)->GetHostConnection(), EventMessage(choice.GetData()));
    Activate(one);
    one.peer.LeaveNetworkGame();
    // The host reads the packets and the departure in one turn, then runs what waits.
    Step(host);
    Settle();
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "Two"}));
    EXPECT_EQ(ChatLines(host.ran), (std::vector<std::string>{"One left the lobby."}));
    EXPECT_EQ(ChatLines(two.ran), (std::vector<std::string>{"One left the lobby."}));
    EXPECT_EQ(Count(host.ran, "3"), 0u);
    for (SMachine* m : {&host, &two}) EXPECT_EQ(m->peer.m_slots[1].country, -1);
    const std::vector<std::string> log = NetLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.starts_with("Dropped event ") && line.ends_with(", which has left"); }),
              2);
    EXPECT_EQ(Refusals(), (std::vector<std::string>{"Refused event 0 (APPMSG_CHATSTRING) from player 1: it names another player"}));
}

TEST_F(NetPeerTest, InGameDepartureFlagsTheSlotOnEveryMachine) {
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
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "One", "Two"}));
    EXPECT_EQ(host.peer.m_slots[1].left, 1);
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

TEST_F(NetPeerTest, InGameDepartureKeepsTheOtherPlayersNumbers) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    SMachine& three = Join("Three");
    for (SMachine* m : {&host, &one, &two, &three}) {
        // Every player of a running game plays a country.
        for (int slot = 1; slot < 4; ++slot) m->peer.m_slots[slot].country = 5 + slot;
        m->frontEnd.SetActive(false);
        m->sessionReady = 1;
    }
    Memory(one)->LoseConnection(Memory(one)->GetHostConnection());
    Settle();
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "One", "Two", "Three"}));
    EXPECT_EQ(host.peer.m_slots[1].left, 1);
    EXPECT_EQ(host.peer.m_slots[2].playerNumber, 2);  // the number the player was given stays
    for (SMachine* m : {&host, &three}) m->ran.clear();

    // Player 2 goes on sending its number: a chat line, a ping and a pause.
    Activate(two);
    CVQChatEventData line;
    line.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
    line.sender = 2;
    line.addressedPlayer = -1;
    line.text = "still here";
    CVQEvent::SendNow(std::make_unique<CVQChatEvent>(line));
    CVQEvent::SendNow(std::make_unique<CVQEvent>(PlayerBlock(_CVQEVT_PING_, g_clientID, 2)));
    CVQEvent::SendNow(std::make_unique<CVQEvent>(PlayerBlock(_CVQEVT_PAUSE_, g_everyoneID, 2)));
    Step(two);
    Settle();
    EXPECT_EQ(Refusals(), std::vector<std::string>{});
    EXPECT_EQ(ChatLines(three.ran), (std::vector<std::string>{"still here"}));
    // The ping on the host and, relayed, on player 3's machine; the pause runs where the host
    // runs it, so the host sends it to every machine, player 2's own included (the lines carry
    // the game date).
    const std::pair<std::string, std::ptrdiff_t> heard[] = {{"Recieved 319 (_CVQEVT_PING_)", 2}, {"Recieved 193 (_CVQEVT_PAUSE_)", 3}};
    for (const auto& [end, machines] : heard) {
        const std::vector<std::string> log = NetLog();
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [&end](const std::string& line) { return line.ends_with(end); }),
                  machines)
            << end;
    }

    // Neither machine may speak as another player.
    auto received = [this](const std::string& end) {
        const std::vector<std::string> log = NetLog();
        return std::count_if(log.begin(), log.end(), [&end](const std::string& l) { return l.ends_with(end); });
    };
    struct Forged {
        SMachine* sender;
        EventBlock block;
        const char* refusal;
    };
    CVQChatEventData asOne = line;
    asOne.sender = 1;
    asOne.text = "as one";
    const Forged forged[] = {
        {&three, PlayerBlock(_CVQEVT_PING_, g_clientID, 2), "Refused event 319 (_CVQEVT_PING_) from player 3: it names another player"},
        {&three, PlayerBlock(_CVQEVT_PAUSE_, g_everyoneID, 2), "Refused event 193 (_CVQEVT_PAUSE_) from player 3: it names another player"},
        {&two, EncodeRecord(asOne), "Refused event 0 (APPMSG_CHATSTRING) from player 2: it names another player"},
    };
    const auto pausesBefore = received("Recieved 193 (_CVQEVT_PAUSE_)");
    for (const Forged& f : forged) {
        Memory(*f.sender)->Send(Memory(*f.sender)->GetHostConnection(), EventMessage(f.block));
        Settle();
        EXPECT_EQ(Refusals().back(), f.refusal);
    }
    EXPECT_EQ(received("Recieved 193 (_CVQEVT_PAUSE_)"), pausesBefore);
    EXPECT_EQ(ChatLines(three.ran), (std::vector<std::string>{"still here"}));
    // Player 3 names its own number and is heard on the host, and from the host by player 2 and
    // by itself.
    Memory(three)->Send(Memory(three)->GetHostConnection(), EventMessage(PlayerBlock(_CVQEVT_PAUSE_, g_everyoneID, 3)));
    Settle();
    EXPECT_EQ(Refusals().size(), 3u);
    EXPECT_EQ(received("Recieved 193 (_CVQEVT_PAUSE_)"), pausesBefore + 3);
}

TEST_F(NetPeerTest, CountryChoiceComesFromItsOwnSlotBeforeTheGame) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    Join("Two");
    const uint64_t oneConnection = Memory(host)->GetConnections()[0];
    auto choose = [&](int player, int country) {
        CVQSetCountryEvent choice(player, country, 0);
        Memory(one)->Send(Memory(one)->GetHostConnection(), EventMessage(choice.GetData()));
        Activate(host);
        host.peer.PumpNetwork();
        // Judged where it would run; nothing of it runs here.
        g_scheduler.ForEach([](CVQEvent* event) { TakeClientPacket(*event); });
        g_scheduler.RemoveAll();
    };
    choose(1, 6);
    choose(2, 7);
    EXPECT_EQ(host.peer.FindPlayerOfGuid(oneConnection), 1);
    host.peer.m_slots[1].country = 6;  // as the lobby granted it
    host.sessionReady = 1;
    g_sessionReady = 1;
    choose(1, 8);
    EXPECT_EQ(Refusals(), (std::vector<std::string>{
                              "Refused event 3 (APPMSG_COUNTRY) from player 1: it names another player",
                              "Refused event 3 (APPMSG_COUNTRY) from player 1: the game has started",
                          }));
}

// The lobby stays the host's: a client's country choice is a request the host alone answers, so
// it is not relayed, and one carrying the host's byte is refused; what only the host sends is
// neither run nor relayed.
TEST_F(NetPeerTest, AClientsLobbyRecordsAreRequestsTheHostKeeps) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    for (SMachine* m : {&host, &one, &two}) m->ran.clear();
    Activate(one);
    CVQEvent::SendNow(std::make_unique<CVQSetCountryEvent>(1, 6, 0));
    CVQEvent::SendNow(std::make_unique<CVQSetCountryEvent>(1, 7, 1));
    CVQEvent::SendNow(std::make_unique<CVQIntEvent>(_CVQEVT_I_WANT_SCENARIO_, g_everyoneID, 2));
    CVQEvent::SendNow(std::make_unique<CVQIntEvent>(_CVQEVT_PACKET_RECIVED_, g_everyoneID, 1));
    for (const uint16_t type : {APPMSG_LOADGAME, _CVQEVT_SESSION_REMOVED_})
        CVQEvent::SendNow(std::make_unique<CVQGenericEvent>(type, g_everyoneID));
    CVQEvent::SendNow(std::make_unique<CVQIntEvent>(_CVQEVT_KICKOUT_PLAYER_, g_everyoneID, 2));
    Step(one);
    Settle();
    EXPECT_EQ(host.ran, (RunLog{"3", "323"}));
    EXPECT_EQ(two.ran, (RunLog{"323"}));
    EXPECT_EQ(two.SlotNames(), (std::vector<std::string>{"Host", "One", "Two"}));
    EXPECT_EQ(Refusals(), (std::vector<std::string>{
                              "Refused event 3 (APPMSG_COUNTRY) from player 1: a value its sender never sends",
                              "Refused event 320 (_CVQEVT_I_WANT_SCENARIO_) from player 1: it names another player",
                              "Refused event 1 (APPMSG_LOADGAME) from player 1: only the host sends it",
                              "Refused event 11 (_CVQEVT_SESSION_REMOVED_) from player 1: only the host sends it",
                              "Refused event 317 (_CVQEVT_KICKOUT_PLAYER_) from player 1: only the host sends it",
                          }));
}

// ---- A game under way takes no newcomer ---------------------------------------------------------------

// Once the lobby has sent the load order, the connections that have not said hello are closed,
// and a machine that reaches the port is turned away before it hears anything of the game.
TEST_F(NetPeerTest, ALobbyThatSentTheLoadOrderTakesNoNewMachine) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    auto silent = RawClient();
    Drain(*silent);
    Activate(host);
    host.peer.CloseLobby();
    Settle();
    EXPECT_EQ(Drain(*silent), (std::vector<std::vector<uint8_t>>{{kNetDisconnectionNotification}}));
    auto late = RawClient();
    EXPECT_EQ(Drain(*late), (std::vector<std::vector<uint8_t>>{{kNetConnectionAccepted}, {kNetDisconnectionNotification}}));
    EXPECT_EQ(Memory(host)->GetConnections().size(), 1u);
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "One"}));
    EXPECT_EQ(one.SlotNames(), (std::vector<std::string>{"Host", "One"}));
    const std::vector<std::string> log = NetLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.starts_with("Closed connection ") && line.ends_with(": the game started before its hello");
                            }),
              1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.starts_with("Refused connection ") && line.ends_with(": the game has started");
                            }),
              1);
}

// In a running game a hello takes no slot, and a player whose slot has no country is refused
// every request: its chat, its pause and its start; a player of a country is heard.
TEST_F(NetPeerTest, ARunningGameRefusesAHelloAndAPlayerWithoutACountry) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    auto late = RawClient();
    Drain(*late);
    for (SMachine* m : {&host, &one, &two}) {
        m->peer.m_slots[1].country = 6;
        m->frontEnd.SetActive(false);
        m->sessionReady = 1;
        m->ran.clear();
    }
    const uint8_t hello[] = {kNetMessageHello, 'S'};
    late->Send(late->GetHostConnection(), hello);
    Settle();
    EXPECT_EQ(Drain(*late), (std::vector<std::vector<uint8_t>>{{kNetDisconnectionNotification}}));
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "One", "Two"}));
    EXPECT_TRUE(NetLog().back().starts_with("Refused a hello from connection ")) << NetLog().back();

    struct Case {
        SMachine* sender;
        std::vector<uint8_t> message;
        const char* refusal;  // none: heard
    };
    const Case cases[] = {
        {&two, ChatMessage(2, 5), "Refused event 0 (APPMSG_CHATSTRING) from player 2: it plays no country"},
        {&two, EventMessage(PlayerBlock(_CVQEVT_PAUSE_, g_everyoneID, 2)),
         "Refused event 193 (_CVQEVT_PAUSE_) from player 2: it plays no country"},
        {&two, EventMessage(PlayerBlock(_CVQEVT_PLAYER_START_, g_everyoneID, 2)),
         "Refused event 312 (_CVQEVT_PLAYER_START_) from player 2: it plays no country"},
        {&one, ChatMessage(1, 5), nullptr},
    };
    for (const Case& c : cases) {
        const size_t before = Refusals().size();
        host.ran.clear();
        Memory(*c.sender)->Send(Memory(*c.sender)->GetHostConnection(), c.message);
        Settle();
        if (c.refusal) {
            ASSERT_EQ(Refusals().size(), before + 1);
            EXPECT_EQ(Refusals().back(), c.refusal);
            EXPECT_TRUE(host.ran.empty());
        } else {
            EXPECT_EQ(Refusals().size(), before);
            EXPECT_EQ(host.ran, (RunLog{"0:xxxxx"}));
        }
    }
}

// What a connection had sent before the host closed it is never handled: a hello queued behind
// the player's own leaving makes no second player, who would never choose a nation.
TEST_F(NetPeerTest, WhatAClosedConnectionHadSentIsDropped) {
    SMachine& host = Host();
    auto raw = RawClient();
    const uint8_t hello[] = {kNetMessageHello, 'A'};
    const uint8_t left[] = {kNetMessagePlayerLeft, 0, 0, 0, 1, 0, 0, 0, 0};
    const uint8_t again[] = {kNetMessageHello, 'B'};
    for (std::span<const uint8_t> message : {std::span<const uint8_t>(hello), std::span<const uint8_t>(left),
                                             std::span<const uint8_t>(again)})
        raw->Send(raw->GetHostConnection(), message);
    Settle();
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host"}));
    EXPECT_TRUE(Memory(host)->GetConnections().empty());
}

// ---- Floods ---------------------------------------------------------------------------------------------

TEST_F(NetPeerTest, APumpHandlesABoundedNumberOfBytes) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    SMachine& two = Join("Two");
    while (Memory(two)->Receive()) {
    }
    const std::vector<uint8_t> chat = ChatMessage(1, 60000);
    for (int i = 0; i < 100; ++i) Memory(one)->Send(Memory(one)->GetHostConnection(), chat);
    Activate(host);
    host.peer.PumpNetwork();
    g_scheduler.RunAllDue();  // what the pump took is judged and relayed where it runs
    const size_t relayed = Memory(two)->GetPendingCount();
    EXPECT_GT(relayed, 0u);
    EXPECT_LE(relayed * chat.size(), kMaxBytesPerPump + chat.size());
    EXPECT_EQ(Memory(host)->GetPendingCount(), 100 - relayed);  // the rest waits for the next pumps
    g_scheduler.RemoveAll();
}

TEST_F(NetPeerTest, OverLongRecordsAndFloodingConnectionsAreRefused) {
    SMachine& host = Host();
    SMachine& one = Join("One");
    Join("Two");
    host.peer.m_slots[1].country = 6;
    // A request a byte longer than its record.
    CVQDiplomaticEventData request;
    request.header = {_CVQEVT_DIPLOMATIC_EVENT_, {}, CVQID(2, 7)};
    request.actor = 6;
    EventBlock block = EncodeRecord(request);
    block.push_back(0);
    Memory(one)->Send(Memory(one)->GetHostConnection(), EventMessage(block));
    // A message above the largest one of the game never arrives.
    std::vector<uint8_t> huge(kMaxNetMessageSize + 1, 0);
    huge[0] = kNetMessageEvent;
    Memory(one)->Send(Memory(one)->GetHostConnection(), huge);
    EXPECT_EQ(Memory(host)->GetPendingCount(), 1u);
    Activate(host);
    host.peer.PumpNetwork();
    g_scheduler.RunAllDue();
    EXPECT_EQ(Refusals(), (std::vector<std::string>{"Refused event 144 (_CVQEVT_DIPLOMATIC_EVENT_) from player 1: not "
                                                    "the length of its type"}));

    // More waiting than a connection may have closes it, and the player leaves.
    const std::vector<uint8_t> chat = ChatMessage(1, 60000);
    const uint64_t oneConnection = Memory(host)->GetConnections()[0];
    for (size_t sent = 0; sent <= kMaxQueuedBytesPerConnection; sent += chat.size())
        Memory(one)->Send(Memory(one)->GetHostConnection(), chat);
    EXPECT_EQ(Memory(one)->GetConnections().size(), 0u);
    Settle();
    EXPECT_EQ(LinesOf("Closed connection " + std::to_string(oneConnection) + ": more than " +
                      std::to_string(kMaxQueuedBytesPerConnection) + " bytes waited to be handled"),
              1u);
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "Two"}));
}

TEST_F(NetPeerTest, ConnectionsThatNeverSayHelloAreClosedAfterTenSeconds) {
    int64_t now = 1000;
    SMachine& host = Host();
    host.peer.SetClock([&now] { return now; });
    std::vector<std::unique_ptr<CMemoryTransport>> silent;
    for (int i = 0; i <= kMaxPlayers; ++i) silent.push_back(RawClient());  // the last finds no room
    EXPECT_EQ(Memory(host)->GetConnections().size(), static_cast<size_t>(kMaxPlayers));
    const uint64_t first = Memory(host)->GetConnections()[0];

    now += kHelloTimeoutMs - 1;
    Settle();
    EXPECT_EQ(Memory(host)->GetConnections().size(), static_cast<size_t>(kMaxPlayers));
    now += 1;
    Settle();
    EXPECT_TRUE(Memory(host)->GetConnections().empty());
    EXPECT_EQ(LinesOf("Closed connection " + std::to_string(first) + ": no hello within 10 s"), 1u);

    // A player who says hello keeps the place.
    SMachine& one = Join("One");
    EXPECT_EQ(one.peer.m_ownPlayerNumber, 1);
    now += 2 * kHelloTimeoutMs;
    Settle();
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "One"}));
    EXPECT_EQ(Memory(host)->GetConnections().size(), 1u);
}

TEST_F(NetPeerTest, AClientReachesAHostWhoseAnswerTakesLongerThanTheAttemptDelay) {
    int64_t now = 0;
    SMachine& host = Host();
    m_wire.SetConnectDelay(700, [&now] { return now; });
    SMachine& client = AddMachine(CNewFrontEnd::kClientLobbyPage);
    Activate(client);
    client.peer.m_networkGame = 1;
    ConnectToHost("127.0.0.1", m_port);
    for (int step = 0; step < 20 && !client.peer.HasRemoteVersion(); ++step) {
        now += 100;
        Settle();
    }
    ASSERT_TRUE(client.peer.HasRemoteVersion());
    EXPECT_LT(now, kConnectAttempts * kConnectAttemptDelayMs);
    Activate(client);
    client.peer.SendHello("Far");
    Settle();
    EXPECT_EQ(client.peer.m_ownPlayerNumber, 1);
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "Far"}));
}

TEST_F(NetPeerTest, AJoinFailsWhenTheWindowEndsWithNoAnswer) {
    int64_t now = 0;
    m_wire.SetConnectDelay(700, [&now] { return now; });
    auto lonely = m_wire.MakeTransport();
    lonely->Connect("127.0.0.1", 40999, kConnectAttempts, kConnectAttemptDelayMs);
    std::vector<std::vector<uint8_t>> notices;
    for (; now <= kConnectAttempts * kConnectAttemptDelayMs; now += 100) {
        const auto arrived = Drain(*lonely);
        notices.insert(notices.end(), arrived.begin(), arrived.end());
    }
    EXPECT_EQ(notices, (std::vector<std::vector<uint8_t>>{{kNetConnectionAttemptFailed}}));
}

}  // namespace

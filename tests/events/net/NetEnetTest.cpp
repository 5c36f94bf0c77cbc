// Three peers in one process over the real transport (ENet on 127.0.0.1, a port the system
// chooses): joining, an event relayed, a departure, and shutting down. Every wait is bounded.
#include "NetMachines.h"

#include "core/Identity.h"
#include "events/EventCatalogue.h"
#include "platform/NetTransportMemory.h"

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// How long a wait may take before it counts as failed: far beyond what the loopback needs, so that
// a loaded machine never reaches it while the awaited thing is on its way.
constexpr auto kPatience = std::chrono::seconds(30);
// A connection attempt's window, as generous: 40 attempts half a second apart.
constexpr int kJoinAttempts = 40;
constexpr int kJoinAttemptDelayMs = 500;

class NetEnetTest : public CNetMachinesTest {
protected:
    // Gives every machine its turn until the condition holds; false when it never does in time.
    bool WaitUntil(const std::function<bool()>& condition, Clock::duration patience = kPatience) {
        const Clock::time_point deadline = Clock::now() + patience;
        while (Clock::now() < deadline) {
            for (auto& m : m_machines) Step(*m);
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    SMachine& Join(const std::string& name, uint16_t port, int number) {
        SMachine& client = AddMachine(CNewFrontEnd::kClientLobbyPage);
        Activate(client);
        client.peer.m_networkGame = 1;
        ConnectToHost("127.0.0.1", port);
        EXPECT_TRUE(WaitUntil([&] { return client.peer.HasRemoteVersion(); })) << name << " got no version record";
        EXPECT_EQ(client.peer.GetRemoteVersion(), GetVersionRecord());
        Activate(client);
        client.peer.SendHello(name);
        EXPECT_TRUE(WaitUntil([&] {
            return client.peer.m_ownPlayerNumber == number && client.peer.m_playerCount == number + 1 &&
                   client.peer.m_slots[number].filled;
        })) << name << " was not numbered";
        return client;
    }
};

TEST_F(NetEnetTest, ThreePeersJoinRelayLeaveAndShutDown) {
    SMachine& host = AddMachine(CNewFrontEnd::kHostLobbyPage);
    Activate(host);
    ASSERT_TRUE(host.peer.StartHost("Host", 0, "127.0.0.1"));
    const uint16_t port = host.peer.GetTransport()->GetPort();
    ASSERT_NE(port, 0);

    SMachine& one = Join("One", port, 1);
    SMachine& two = Join("Two", port, 2);
    ASSERT_TRUE(WaitUntil([&] { return one.peer.m_playerCount == 3 && one.peer.m_slots[2].filled; }));
    for (SMachine* m : {&host, &one, &two}) {
        EXPECT_EQ(m->SlotNames(), (std::vector<std::string>{"Host", "One", "Two"}));
        m->ran.clear();
    }

    // One event from client one: the host runs it and relays it to client two, never back.
    Activate(one);
    CVQChatEventData line;
    line.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
    line.sender = 1;
    line.addressedPlayer = -1;
    line.text = "over the wire";
    CVQEvent::PostBroadcast(std::make_unique<CVQChatEvent>(line));
    Step(one);
    EXPECT_TRUE(WaitUntil([&] { return !host.ran.empty() && !two.ran.empty(); }));
    // Time for an echo to arrive, were there one.
    WaitUntil([] { return false; }, std::chrono::milliseconds(100));
    for (SMachine* m : {&host, &one, &two}) EXPECT_EQ(m->ran, (RunLog{"0:over the wire"}));

    // Client two leaves the lobby: the host and client one notice.
    Activate(two);
    two.peer.LeaveNetworkGame();
    EXPECT_TRUE(WaitUntil([&] { return host.peer.m_playerCount == 2 && one.peer.m_playerCount == 2; }));
    EXPECT_EQ(host.SlotNames(), (std::vector<std::string>{"Host", "One"}));
    EXPECT_EQ(one.SlotNames(), (std::vector<std::string>{"Host", "One"}));

    const Clock::time_point start = Clock::now();
    Activate(host);
    host.peer.LeaveNetworkGame();
    Activate(one);
    one.peer.LeaveNetworkGame();
    // Each leave waits at most its own block for the other side's answer, never for a timeout
    // of the connection (seconds), however busy the machine.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2 * kShutdownBlockMs + 1000));
}

TEST_F(NetEnetTest, JoiningAnAbsentHostEndsInAFailedConnection) {
    // A port nobody listens on: the host of this test binds it and goes away again.
    auto probe = CreateEnetTransport();
    ASSERT_TRUE(probe->StartHost(0, 1, "127.0.0.1"));
    const uint16_t port = probe->GetPort();
    probe->Shutdown(0);

    auto client = CreateEnetTransport();
    ASSERT_TRUE(client->Connect("127.0.0.1", port, 3, 50));
    std::optional<SNetPacket> notice;
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (!notice && Clock::now() < deadline) {
        notice = client->Receive();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->data, std::vector<uint8_t>{kNetConnectionAttemptFailed});
    EXPECT_EQ(client->GetHostConnection(), 0u);
}

TEST_F(NetEnetTest, TransportDeliversInOrderAndDropsDataPosingAsANotice) {
    auto host = CreateEnetTransport();
    ASSERT_TRUE(host->StartHost(0, 2, "127.0.0.1"));
    auto client = CreateEnetTransport();
    ASSERT_TRUE(client->Connect("127.0.0.1", host->GetPort(), kJoinAttempts, kJoinAttemptDelayMs));
    const auto next = [](INetTransport& transport) {
        const Clock::time_point deadline = Clock::now() + kPatience;
        for (;;) {
            if (auto packet = transport.Receive()) return packet;
            if (Clock::now() >= deadline) return std::optional<SNetPacket>();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    const std::optional<SNetPacket> accepted = next(*client);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->data, std::vector<uint8_t>{kNetConnectionAccepted});
    EXPECT_EQ(accepted->sender, client->GetHostConnection());
    const std::optional<SNetPacket> incoming = next(*host);
    ASSERT_TRUE(incoming);
    EXPECT_EQ(incoming->data, std::vector<uint8_t>{kNetNewIncomingConnection});

    const std::vector<uint8_t> first{kNetMessageHello, 'a'};
    const std::vector<uint8_t> forged{kNetDisconnectionNotification};
    const std::vector<uint8_t> second{kNetMessageEvent, 1, 2, 3};
    // The largest message of the game goes through; anything larger is no message of the game.
    const std::vector<uint8_t> largest = [] {
        std::vector<uint8_t> message(kMaxNetMessageSize, 7);
        message[0] = kNetMessageEvent;
        return message;
    }();
    std::vector<uint8_t> larger = largest;
    larger.push_back(7);
    for (const auto* message : {&first, &forged, &second, &largest})
        EXPECT_TRUE(client->Send(client->GetHostConnection(), *message));
    EXPECT_FALSE(client->Send(client->GetHostConnection(), larger));
    for (const auto* expected : {&first, &second, &largest}) {
        const std::optional<SNetPacket> packet = next(*host);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->data, *expected);
        EXPECT_EQ(packet->sender, incoming->sender);
    }
    client->Shutdown(1000);
    const std::optional<SNetPacket> gone = next(*host);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->data, std::vector<uint8_t>{kNetDisconnectionNotification});
    EXPECT_EQ(gone->sender, incoming->sender);
}

// The next packet or notice of the transport, waiting at most kPatience.
std::optional<SNetPacket> NextOf(INetTransport& transport) {
    const Clock::time_point deadline = Clock::now() + kPatience;
    for (;;) {
        if (auto packet = transport.Receive()) return packet;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A connection this side closes speaks no more: what it had sent and the game had not taken is
// dropped, whether it is closed gracefully or at once, on both transports.
TEST_F(NetEnetTest, WhatAConnectionClosedHereHadSentIsDropped) {
    CMemoryNetwork wire;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<INetTransport>()> make;
        bool reset;
    };
    const Case cases[] = {
        {"memory, graceful", [&wire] { return std::unique_ptr<INetTransport>(wire.MakeTransport()); }, false},
        {"memory, at once", [&wire] { return std::unique_ptr<INetTransport>(wire.MakeTransport()); }, true},
        {"ENet, graceful", CreateEnetTransport, false},
        {"ENet, at once", CreateEnetTransport, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<INetTransport> host = c.make();
        ASSERT_TRUE(host->StartHost(0, 2, "127.0.0.1"));
        std::unique_ptr<INetTransport> client = c.make();
        ASSERT_TRUE(client->Connect("127.0.0.1", host->GetPort(), kJoinAttempts, kJoinAttemptDelayMs));
        const std::optional<SNetPacket> incoming = NextOf(*host);
        ASSERT_TRUE(incoming);
        ASSERT_EQ(incoming->data, std::vector<uint8_t>{kNetNewIncomingConnection});
        ASSERT_TRUE(NextOf(*client));  // accepted
        for (const uint8_t letter : {'a', 'b', 'c'})
            EXPECT_TRUE(client->Send(client->GetHostConnection(), std::vector<uint8_t>{kNetMessageHello, letter}));
        const std::optional<SNetPacket> first = NextOf(*host);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->data, (std::vector<uint8_t>{kNetMessageHello, 'a'}));
        // The others travel with the first; one that comes later is dropped on arrival all the same.
        if (c.reset)
            host->Reset(incoming->sender);
        else
            host->Disconnect(incoming->sender);
        const std::optional<SNetPacket> gone = NextOf(*client);
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->data, std::vector<uint8_t>{kNetDisconnectionNotification});
        EXPECT_FALSE(host->Receive().has_value());
        client->Shutdown(0);
        host->Shutdown(0);
    }
}

// A host whose 32 places are held by connections that never say hello frees them when it closes
// them: a player reaches it at once, not after the silent sides' own time-out.
TEST_F(NetEnetTest, SilentConnectionsGiveTheirPlacesBackAtOnce) {
    SMachine& host = AddMachine(CNewFrontEnd::kHostLobbyPage);
    int64_t now = 0;
    host.peer.SetClock([&now] { return now; });
    Activate(host);
    ASSERT_TRUE(host.peer.StartHost("Host", 0, "127.0.0.1"));
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = host.peer.GetTransport()->GetPort();
    // The silent machines answer the host's transport (its pings) but never say hello, so that
    // however slowly they are all greeted none is timed out by the transport before the host
    // gives up on them; from then on they answer nothing.
    std::vector<ENetHost*> silent;
    const auto keepAlive = [&silent] {
        ENetEvent event;
        for (ENetHost* machine : silent)
            while (enet_host_service(machine, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    };
    for (int i = 0; i < kMaxPlayers; ++i) {
        ENetHost* machine = enet_host_create(nullptr, 1, 1, 0, 0);
        ASSERT_NE(machine, nullptr);
        ASSERT_NE(enet_host_connect(machine, &address, 1, 0), nullptr);
        bool greeted = false;
        ASSERT_TRUE(WaitUntil([&] {
            keepAlive();
            ENetEvent event;
            while (!greeted && enet_host_service(machine, &event, 0) > 0) {
                if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
                greeted = event.packet->dataLength > 0 && event.packet->data[0] == kNetMessageVersion;
                enet_packet_destroy(event.packet);
            }
            return greeted;
        })) << i;
        silent.push_back(machine);
    }
    keepAlive();
    now += kHelloTimeoutMs;
    const Clock::time_point givenUp = Clock::now();
    Step(host);
    const std::vector<std::string> log = NetLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.ends_with(": no hello within 10 s"); }),
              kMaxPlayers);

    // A player gets in before the host's own transport could have timed the silent sides out:
    // a graceful close, never answered, would hold each place until then. The attempts' window
    // is far longer, so that only that time-out, not a slow machine, fails the test.
    std::unique_ptr<INetTransport> player = CreateEnetTransport();
    ASSERT_TRUE(player->Connect("127.0.0.1", address.port, kJoinAttempts, kJoinAttemptDelayMs));
    std::optional<SNetPacket> outcome;
    ASSERT_TRUE(WaitUntil([&] { return (outcome = player->Receive()).has_value(); }));
    EXPECT_EQ(outcome->data, std::vector<uint8_t>{kNetConnectionAccepted});
    EXPECT_LT(Clock::now() - givenUp, std::chrono::milliseconds(ENET_PEER_TIMEOUT_MINIMUM))
        << "the places came back only when the host's transport timed the silent sides out";
    player->Shutdown(0);
    for (ENetHost* machine : silent) enet_host_destroy(machine);
}

}  // namespace

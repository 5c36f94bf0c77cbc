// Three peers in one process over the real transport (ENet on 127.0.0.1, a port the system
// chooses): joining, an event relayed, a departure, and shutting down. Every wait is bounded.
#include "NetMachines.h"

#include "core/Identity.h"
#include "events/EventCatalogue.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(5);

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
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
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
    ASSERT_TRUE(client->Connect("127.0.0.1", host->GetPort(), 3, 500));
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

}  // namespace

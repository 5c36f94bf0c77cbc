// Four machines of one network game on the sample world, each with its own peer over a real
// transport (the in-memory wire, or ENet on the loopback): in the lobby players join, one of
// another build is refused, one is removed by the host, one leaves and comes back; then the host
// plays game days while a client leaves and comes back too late, and every client that stayed
// replays, frame by frame, exactly what its own connection received. Their saves equal the
// host's but for what each machine keeps for itself (TwoMachineHarness.h).
#include "core/Identity.h"
#include "core/Text.h"
#include "events/RecordEvents.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndConnection.h"
#include "frontend/FrontEndPage.h"
#include "persistence/ScriptWriter.h"
#include "shell/Player.h"

#include "TwoMachineHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);
// The harness's own message, sent after a frame's last one on each connection: the frame ends
// here. Above the game's ids, so a peer that took it would ignore it.
constexpr uint8_t kFrameEnd = 250;
constexpr int kDays = 3;
constexpr int kChatFrame = 6;                  // each client says a line in game
constexpr int kDepartureFrame = 24 + 1;        // a client leaves after the first day
constexpr int kReturnFrame = 2 * 24 + 1;       // and tries to come back in the second
constexpr int kSpeedHour = 30;                 // the host plays faster from here
constexpr int kAutosaveHour = 40;              // and saves as its monthly autosave does

enum class EWire { kMemory, kEnet };
void PrintTo(EWire wire, std::ostream* out) { *out << (wire == EWire::kMemory ? "the in-memory wire" : "ENet"); }

// The inner transport's packets go through a queue of the harness first, so that it can wait
// until one it expects has come before the machine's pump takes them all.
class CHeldTransport : public INetTransport {
public:
    explicit CHeldTransport(std::unique_ptr<INetTransport> inner) : m_inner(std::move(inner)) {}

    // Takes from the inner transport until a packet that `expected` holds for is queued; false
    // when none came within the patience.
    bool WaitFor(const std::function<bool(const SNetPacket&)>& expected) {
        for (const SNetPacket& packet : m_held)
            if (expected(packet)) return true;
        const Clock::time_point deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            while (std::optional<SNetPacket> packet = m_inner->Receive()) {
                m_held.push_back(std::move(*packet));
                if (expected(m_held.back())) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // What is held, taken.
    std::deque<SNetPacket> TakeHeld() { return std::exchange(m_held, {}); }

    bool StartHost(uint16_t port, int connections, const char* address) override {
        return m_inner->StartHost(port, connections, address);
    }
    bool Connect(const char* host, uint16_t port, int attempts, int delayMs) override {
        return m_inner->Connect(host, port, attempts, delayMs);
    }
    bool Send(uint64_t connection, std::span<const uint8_t> message) override { return m_inner->Send(connection, message); }
    void Broadcast(std::span<const uint8_t> message, uint64_t except) override { m_inner->Broadcast(message, except); }
    std::optional<SNetPacket> Receive() override {
        if (m_held.empty()) return m_inner->Receive();
        SNetPacket packet = std::move(m_held.front());
        m_held.pop_front();
        return packet;
    }
    void Disconnect(uint64_t connection) override { m_inner->Disconnect(connection); }
    void Reset(uint64_t connection) override { m_inner->Reset(connection); }
    void Shutdown(int blockMs) override {
        m_held.clear();
        m_inner->Shutdown(blockMs);
    }
    uint64_t GetOwnGuid() const override { return m_inner->GetOwnGuid(); }
    uint64_t GetHostConnection() const override { return m_inner->GetHostConnection(); }
    uint16_t GetPort() const override { return m_inner->GetPort(); }

private:
    std::unique_ptr<INetTransport> m_inner;
    std::deque<SNetPacket> m_held;
};

// What a lobby does with the network layer's events: it fills the slots from the host's player
// records, shows the chat lines, and leaves when the host removes this player.
class CLobbyStandIn : public CFrontEndPageBase {
public:
    explicit CLobbyStandIn(std::vector<std::string>& chat) : CFrontEndPageBase(CNewFrontEnd::kClientLobbyPage), m_chat(chat) {}
    int HandleEvent(CVQEvent* event) override {
        if (!event) return kEventNotHandled;
        if (event->GetType() == APPMSG_CHATSTRING) {
            CVQChatEventData line;
            if (DecodeRecord(event->GetData(), line)) m_chat.push_back(line.text);
            return kEventConsumed;
        }
        if (event->GetType() == _CVQEVT_KICKOUT_PLAYER_) {
            CVQIntData removed;
            if (DecodeRecord(event->GetData(), removed) && g_peer && removed.value == g_peer->m_ownPlayerNumber)
                g_peer->LeaveNetworkGame();
            return kEventConsumed;
        }
        return HandlePlayerData(event);
    }

private:
    std::vector<std::string>& m_chat;
};

struct SNetMachine {
    explicit SNetMachine(std::string name) : name(std::move(name)) {
        frontEnd.SetActive(true);
        frontEnd.SetCurrentPage(std::make_unique<CLobbyStandIn>(chat));
    }
    CHeldTransport* Transport() const { return static_cast<CHeldTransport*>(peer.GetTransport()); }
    std::vector<std::string> SlotNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < peer.m_playerCount; ++i) names.push_back(peer.m_slots[i].name);
        return names;
    }
    std::vector<int> SlotCountries() const {
        std::vector<int> countries;
        for (int i = 0; i < peer.m_playerCount; ++i) countries.push_back(peer.m_slots[i].country);
        return countries;
    }

    std::string name;
    std::vector<std::string> chat;
    CNetwork network;
    CPeer2Peer peer;
    CNewFrontEnd frontEnd;
};

using WireFrames = std::vector<std::vector<std::vector<uint8_t>>>;  // per frame, the messages

class ManyMachineGameTest : public ::testing::TestWithParam<EWire> {
protected:
    void SetUp() override {
        m_world = std::make_unique<CTwoMachineHarness>("vq_many_machines_");
        g_scheduler.RemoveAll();
        g_text.Store("LEFTMPGAME", "%s left the lobby.");
        g_text.Store("CLIENTLEFT", "%s (%s) has left.");
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        m_machines.clear();
        m_stranger.reset();
        g_network = nullptr;
        g_peer = nullptr;
        g_frontEnd = nullptr;
        m_world.reset();
    }

    std::unique_ptr<INetTransport> MakeTransport() {
        if (GetParam() == EWire::kEnet) return CreateEnetTransport();
        return m_wire.MakeTransport();
    }

    SNetMachine& AddMachine(const std::string& name) {
        m_machines.push_back(std::make_unique<SNetMachine>(name));
        SNetMachine& m = *m_machines.back();
        m.peer.SetTransportFactory([this] { return std::make_unique<CHeldTransport>(MakeTransport()); });
        return m;
    }

    void Activate(SNetMachine& m) {
        g_network = &m.network;
        g_peer = &m.peer;
        g_frontEnd = &m.frontEnd;
    }
    void Step(SNetMachine& m) {
        Activate(m);
        m.peer.PumpNetwork();
        g_scheduler.RunAllDue();
        g_scheduler.FlushOutgoing();
    }
    // Every machine takes its turns until the condition holds; false when it never does.
    bool Settle(const std::function<bool()>& condition) {
        const Clock::time_point deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            for (auto& m : m_machines) Step(*m);
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // A machine reaches the host and answers its version record as the join page does: with a
    // hello when the host's data and build are its own, else by leaving.
    bool Join(SNetMachine& m, const SVersionRecord& own) {
        Activate(m);
        m.peer.m_networkGame = 1;
        ConnectToHost("127.0.0.1", m_port);
        if (!Settle([&] { return m.peer.HasRemoteVersion(); })) return false;
        if (!IsHostVersionAccepted(own, m.peer.GetRemoteVersion())) {
            m.peer.LeaveNetworkGame();
            return false;
        }
        Activate(m);
        m.peer.SendHello(m.name);
        const int count = Host().peer.m_playerCount + 1;
        return Settle([&] {
            return m.peer.m_ownPlayerNumber == count - 1 && m.peer.m_playerCount == count &&
                   m.peer.m_slots[count - 1].name == m.name;
        });
    }

    SNetMachine& Host() { return *m_machines[0]; }
    SNetMachine& Machine(const std::string& name) {
        for (auto& m : m_machines)
            if (m->name == name) return *m;
        throw std::runtime_error("no machine " + name);
    }
    uint64_t HostConnectionOf(const std::string& name) {
        for (int i = 0; i < Host().peer.m_playerCount; ++i)
            if (Host().peer.m_slots[i].name == name) return Host().peer.m_slots[i].guid;
        return 0;
    }

    // The lobby: A, B and C join, D is refused for its build, K is removed by the host, C leaves
    // and joins again; then the host gives each player its country and closes the lobby.
    void MeetInTheLobby() {
        SNetMachine& host = AddMachine("Host");
        Activate(host);
        ASSERT_TRUE(host.peer.StartHost("Host", 0, "127.0.0.1"));
        m_port = host.peer.GetTransport()->GetPort();
        const SVersionRecord own = GetVersionRecord();
        for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(Join(AddMachine(name), own)) << name;

        SVersionRecord otherBuild = own;
        otherBuild.build += 1;
        SNetMachine& other = AddMachine("D");
        EXPECT_FALSE(Join(other, otherBuild));
        EXPECT_EQ(other.peer.m_networkGame, 0);

        SNetMachine& removed = AddMachine("K");
        ASSERT_TRUE(Join(removed, own));
        Activate(host);
        CVQEvent::SendNow(std::make_unique<CVQIntEvent>(_CVQEVT_KICKOUT_PLAYER_, g_everyoneID, 4));
        ASSERT_TRUE(Settle([&] { return host.peer.m_playerCount == 4 && Machine("A").peer.m_playerCount == 4; }));
        EXPECT_EQ(removed.peer.m_networkGame, 0);

        SNetMachine& c = Machine("C");
        c.peer.LeaveNetworkGame();
        ASSERT_TRUE(Settle([&] { return host.peer.m_playerCount == 3 && Machine("B").peer.m_playerCount == 3; }));
        ASSERT_TRUE(Join(c, own));

        const std::vector<int> countries = {-1, CountryIdFromTag("ITA"), CountryIdFromTag("HOL"), CountryIdFromTag("ENG")};
        Activate(host);
        for (int slot = 1; slot < 4; ++slot) {
            host.peer.m_slots[slot].country = countries[static_cast<size_t>(slot)];
            SendPlayerData(slot);
        }
        host.peer.CloseLobby();
        ASSERT_TRUE(Settle([&] {
            for (const char* name : {"A", "B", "C"})
                if (Machine(name).SlotCountries() != countries) return false;
            return true;
        }));
        for (const char* name : {"Host", "A", "B", "C"})
            EXPECT_EQ(Machine(name).SlotNames(), (std::vector<std::string>{"Host", "A", "B", "C"})) << name;
        for (const char* name : {"Host", "A", "B"})
            EXPECT_EQ(Machine(name).chat, (std::vector<std::string>{"K left the lobby.", "C left the lobby."})) << name;
        // The machines out of the game close their ends.
        m_machines.erase(std::remove_if(m_machines.begin(), m_machines.end(),
                                        [](const auto& m) { return m->name == "D" || m->name == "K"; }),
                         m_machines.end());
    }

    // A client's line, as its chat box sends it.
    static std::vector<uint8_t> ChatMessage(int player, const std::string& text) {
        CVQChatEventData line;
        line.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
        line.sender = player;
        line.addressedPlayer = -1;
        line.text = text;
        const EventBlock block = EncodeRecord(line);
        const auto length = static_cast<uint16_t>(block.size() + 2);
        // Sized at once: GCC's -O2 takes an insert after a three-byte list for an overflow.
        std::vector<uint8_t> message(block.size() + 3);
        message[0] = kNetMessageEvent;
        message[1] = static_cast<uint8_t>(length);
        message[2] = static_cast<uint8_t>(length >> 8);
        std::copy(block.begin(), block.end(), message.begin() + 3);
        return message;
    }

    // Client work between the host's frames: the lines of every client, B's going and B's return.
    void ClientsAct(int frame) {
        CHeldTransport& host = *Host().Transport();
        if (frame == kChatFrame) {
            for (const char* name : {"A", "B", "C"}) {
                SNetMachine& m = Machine(name);
                const uint64_t to = m.Transport()->GetHostConnection();
                m.Transport()->Send(to, ChatMessage(m.peer.m_ownPlayerNumber, std::string(name) + " here"));
                m.Transport()->Send(to, std::vector<uint8_t>{kFrameEnd});
                const uint64_t from = HostConnectionOf(name);
                EXPECT_TRUE(host.WaitFor([from](const SNetPacket& p) { return p.sender == from && p.data[0] == kFrameEnd; }));
            }
        }
        if (frame == kDepartureFrame) {
            const uint64_t from = HostConnectionOf("B");
            Machine("B").peer.LeaveNetworkGame();
            EXPECT_TRUE(host.WaitFor([from](const SNetPacket& p) {
                return p.sender == from && p.data[0] == kNetDisconnectionNotification;
            }));
        }
        if (frame == kReturnFrame) {
            m_stranger = MakeTransport();
            m_stranger->Connect("127.0.0.1", m_port, 4, 500);
            EXPECT_TRUE(host.WaitFor([](const SNetPacket& p) { return p.data[0] == kNetNewIncomingConnection; }));
        }
    }

    // The host's game: what each client's connection received, frame by frame, and the save.
    struct SHostGame {
        std::map<std::string, WireFrames> received;
        std::string save;
    };
    SHostGame PlayHost() {
        SHostGame played;
        SNetMachine& host = Host();
        EXPECT_TRUE(BuildMachineWorld(m_world->Root()));
        Activate(host);
        g_frontEnd = nullptr;  // the game runs
        for (int slot = 1; slot < host.peer.m_playerCount; ++slot) g_humanPlayerFlags[host.peer.m_slots[slot].country] = 2;
        {
            CVQGame game("scenarios\\1936.vqg", kTwoMachineSeed);
            g_game = &game;
            EXPECT_TRUE(game.Init());
            SeedRandom(kTwoMachineSeed);
            g_gameClock->SetDate(g_global->GetStartDate());
            const auto frame = [&](int index) {
                ClientsAct(index);
                host.peer.PumpNetwork();
                g_scheduler.RunAllDue();
                CTwoMachineHarness::TakeBatch();
                CTwoMachineHarness::Tick();
                for (const char* name : {"A", "B", "C"}) {
                    SNetMachine& m = Machine(name);
                    if (!m.Transport()) continue;  // gone
                    host.Transport()->Send(HostConnectionOf(name), std::vector<uint8_t>{kFrameEnd});
                    EXPECT_TRUE(m.Transport()->WaitFor([](const SNetPacket& p) { return p.data[0] == kFrameEnd; })) << name;
                    std::vector<std::vector<uint8_t>>& messages = played.received[name].emplace_back();
                    for (SNetPacket& packet : m.Transport()->TakeHeld())
                        if (packet.data[0] != kFrameEnd) messages.push_back(std::move(packet.data));
                }
            };
            host.peer.StartGame();
            frame(0);
            for (int hour = 0; hour < kDays * 24; ++hour) {
                EXPECT_TRUE(DeclareTwoWarsAndAProject(hour));
                // What the host does for itself alone: its own speed, its own saves.
                if (hour == kSpeedHour) SetGameSpeedSetting(g_settings->GetGameSpeed() + 1);
                if (hour == kAutosaveHour) {
                    game.SetPath("scenarios\\save games\\autosave.vqg");
                    game.RequestSave();
                    game.ReloadThroughTempFile();
                }
                auto step = std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, VQRand());
                step->SetSend(true);
                step->SetRunLocally(true);
                g_scheduler.Push(std::move(step), true);
                frame(hour + 1);
            }
            played.save = SaveHere(game);
            game.Shutdown();
            g_game = nullptr;
        }
        ClearHumanFlags(host.peer);
        TearMachineWorldDown();
        g_scheduler.RemoveAll();
        return played;
    }

    // A client's game from what its connection received, on the slots its lobby left.
    std::string PlayClient(const SNetMachine& lobby, const WireFrames& received) {
        std::string save;
        EXPECT_TRUE(BuildMachineWorld(m_world->Root()));
        CNetwork network;
        CPeer2Peer peer;
        CMemoryNetwork wire;
        std::unique_ptr<CMemoryTransport> hostEnd = wire.MakeTransport();
        EXPECT_TRUE(hostEnd->StartHost(0, 1));
        g_network = &network;
        g_peer = &peer;
        g_frontEnd = nullptr;
        peer.SetTransportFactory([&wire] { return wire.MakeTransport(); });
        peer.m_networkGame = 1;
        ConnectToHost("127.0.0.1", hostEnd->GetPort());
        while (hostEnd->Receive()) {
        }
        peer.PumpNetwork();
        std::copy(std::begin(lobby.peer.m_slots), std::end(lobby.peer.m_slots), std::begin(peer.m_slots));
        peer.m_playerCount = lobby.peer.m_playerCount;
        peer.m_ownPlayerNumber = lobby.peer.m_ownPlayerNumber;
        peer.m_ownSlot = lobby.peer.m_ownSlot;
        for (int slot = 1; slot < peer.m_playerCount; ++slot)
            g_humanPlayerFlags[peer.m_slots[slot].country] = slot == peer.m_ownSlot ? 1 : 2;
        {
            CVQGame game("scenarios\\1936.vqg", kTwoMachineSeed);
            g_game = &game;
            EXPECT_TRUE(game.Init());
            SeedRandom(kTwoMachineSeed);
            g_gameClock->SetDate(g_global->GetStartDate());
            for (const std::vector<std::vector<uint8_t>>& frame : received) {
                for (const std::vector<uint8_t>& message : frame) hostEnd->Broadcast(message, 0);
                peer.PumpNetwork();
                g_scheduler.RunAllDue();
                CTwoMachineHarness::TakeBatch();
                CTwoMachineHarness::Tick();
            }
            save = SaveHere(game);
            game.Shutdown();
            g_game = nullptr;
        }
        ClearHumanFlags(peer);
        peer.LeaveNetworkGame();
        g_network = nullptr;
        g_peer = nullptr;
        TearMachineWorldDown();
        g_scheduler.RemoveAll();
        return save;
    }

    // Written as the console's "save" writes it, under the game's path as it stands.
    std::string SaveHere(CVQGame&) const {
        CScriptWriter writer;
        EXPECT_TRUE(writer.Open(kTwoMachineSave) && writer.WriteSavedGame() == 0 && writer.Close());
        std::ifstream in(m_world->Root() / "scenarios" / "save games" / "lockstep.vqg", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void ClearHumanFlags(const CPeer2Peer& peer) {
        for (int slot = 1; slot < peer.m_playerCount; ++slot)
            if (peer.m_slots[slot].country > 0) g_humanPlayerFlags[peer.m_slots[slot].country] = 0;
    }

    std::unique_ptr<CTwoMachineHarness> m_world;
    CMemoryNetwork m_wire;  // outlives every machine's transport
    std::vector<std::unique_ptr<SNetMachine>> m_machines;
    std::unique_ptr<INetTransport> m_stranger;
    uint16_t m_port = 0;
};

TEST_P(ManyMachineGameTest, FourMachinesMeetThreePlayOnAndTheirSavesAreOneGame) {
    MeetInTheLobby();
    if (HasFatalFailure()) return;
    const SHostGame host = PlayHost();

    // B left after the first day: everyone flags its slot and goes on; its return was turned away
    // before it heard anything of the game.
    EXPECT_EQ(Host().peer.m_slots[2].left, 1);
    EXPECT_EQ(Host().SlotNames(), (std::vector<std::string>{"Host", "A", "B", "C"}));
    ASSERT_NE(m_stranger, nullptr);
    std::vector<std::vector<uint8_t>> heard;
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && (heard.empty() || heard.back()[0] != kNetDisconnectionNotification)) {
        if (std::optional<SNetPacket> packet = m_stranger->Receive()) heard.push_back(packet->data);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(heard, (std::vector<std::vector<uint8_t>>{{kNetConnectionAccepted}, {kNetDisconnectionNotification}}));

    // Each client heard the others' lines, relayed by the host, and B's going.
    const auto count = [](const WireFrames& frames, const std::vector<uint8_t>& message) {
        size_t n = 0;
        for (const auto& frame : frames) n += static_cast<size_t>(std::count(frame.begin(), frame.end(), message));
        return n;
    };
    const std::vector<uint8_t> bLeft = {kNetMessagePlayerLeft, 0, 0, 0, 2};
    for (const char* name : {"A", "C"}) {
        const WireFrames& frames = host.received.at(name);
        ASSERT_EQ(frames.size(), static_cast<size_t>(kDays * 24 + 1)) << name;
        for (const auto& [sender, player] : {std::pair{"A", 1}, {"B", 2}, {"C", 3}})
            EXPECT_EQ(count(frames, ChatMessage(player, std::string(sender) + " here")), name == std::string(sender) ? 0u : 1u)
                << name << " from " << sender;
        size_t departures = 0;
        for (const auto& frame : frames)
            for (const auto& message : frame)
                departures += message.size() == 9 && std::equal(bLeft.begin(), bLeft.end(), message.begin());
        EXPECT_EQ(departures, 1u) << name;
    }

    // Each machine keeps its own keys, and what its own player was told. The host's speed and
    // the game path its autosave moved are among its own.
    for (const char* name : {"A", "C"}) {
        const std::string client = PlayClient(Machine(name), host.received.at(name));
        EXPECT_EQ(FirstSaveDifference(host.save, client, kPerMachineKeys), "") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Wires, ManyMachineGameTest, ::testing::Values(EWire::kMemory, EWire::kEnet),
                         [](const ::testing::TestParamInfo<EWire>& wire) {
                             return wire.param == EWire::kMemory ? std::string("InMemory") : std::string("OverENet");
                         });

}  // namespace

// The game-wide pause: alone, and on three machines of a network game over the in-memory
// transport, driven by a manual clock.
#include "shell/PauseHandler.h"

#include "../core/WorkFolder.h"
#include "../events/NetMachines.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "platform/DataPath.h"
#include "platform/NetTransportMemory.h"
#include "platform/Timer.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPauseButtonId = 56;
constexpr int kCountdownTicks = CVQPauseHandler::kCountdownUnits * CPlayerInfoTimer::kTicksPerUnit;

void StorePauseTexts() {
    g_text.Store("PAUSE", "Paused");
    g_text.Store("NOPAUSE", "Pause held");
    g_text.Store("PAUSEREMOVAL", "Others may resume in %d s");
    g_text.Store("PAUSETIMEOUT", "Pausing in %d s");
}

const std::string& PauseButtonText(CVQPlayer& player) {
    return GetInterfaceButton(*player.m_buttonTable, kPauseButtonId)->GetUpperText();
}

// A single-player game: the real player routes the events to its handler.
class PauseAloneTest : public ::testing::Test {
protected:
    PauseAloneTest() {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        StorePauseTexts();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_interface = &m_interface;
        g_sessionReady = 1;
        auto timer = std::make_unique<CManualTimer>();
        m_timer = timer.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        m_player = std::make_unique<CVQPlayer>(1);
        g_gameClock->TryStart();
    }
    ~PauseAloneTest() override {
        m_player.reset();
        CGameClock::Stop();
        g_scheduler.RemoveAll();
        g_sessionReady = 0;
        g_interface = nullptr;
        g_settings = nullptr;
        SetDataRoot({});
    }
    void Press() {
        m_player->PostPauseRequest();
        RunQueued();
    }
    // The scheduler's events go to the player, as the game-wide chain hands them.
    void RunQueued() {
        while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) m_player->HandleEvent(event.get());
    }

    CSettings m_settings;
    CInterface m_interface;
    CManualTimer* m_timer = nullptr;
    std::unique_ptr<CVQPlayer> m_player;
};

TEST_F(PauseAloneTest, EachPressTogglesThePauseAndTheClock) {
    CVQPauseHandler& pause = m_player->GetPauseHandler();
    Press();
    EXPECT_TRUE(pause.IsPaused());
    EXPECT_FALSE(g_gameClock->IsRunning());
    EXPECT_EQ(pause.GetText(), "Paused");
    EXPECT_EQ(pause.GetCountdown(), nullptr);
    // Ticks and clicks while paused pass on untouched.
    CVQGenericEvent tick(_CVQEVT_TICK_ANIMATIONS_, g_everyoneID);
    EXPECT_EQ(pause.HandleEvent(&tick), kEventNotHandled);
    g_gameClock->TryStart();
    EXPECT_FALSE(g_gameClock->IsRunning()) << "the pause holds the clock";
    Press();
    EXPECT_FALSE(pause.IsPaused());
    EXPECT_TRUE(g_gameClock->IsRunning());
    // An unpause that meets no pause, and a notice for another player, change nothing.
    EXPECT_EQ(pause.HandleEvent(MakePauseEvent(_CVQEVT_UNPAUSE_, 0).get()), kEventConsumed);
    EXPECT_EQ(pause.HandleEvent(MakePauseEvent(_CVQEVT_PAUSEADD_, 5).get()), kEventNotHandled);
    EXPECT_FALSE(pause.IsPaused());
    EXPECT_TRUE(g_gameClock->IsRunning());
}

// Three machines: the host (player 0), client one (1) and client two (2), each with its player.
class PauseNetworkTest : public CNetMachinesTest {
protected:
    struct SPauseMachine {
        SMachine* machine;
        std::unique_ptr<CVQPlayer> player;
    };
    // The running game's receivers end at the machine's pause handler.
    class CPauseInterface : public CMachineInterface {
    public:
        using CMachineInterface::CMachineInterface;
        int HandleFrontEndEvent(CVQEvent* event) override {
            CMachineInterface::HandleFrontEndEvent(event);
            return player ? player->GetPauseHandler().HandleEvent(event) : kEventNotHandled;
        }
        CVQPlayer* player = nullptr;
    };

    void SetUp() override {
        CNetMachinesTest::SetUp();
        // The sample world's folders, read through links: the machines' logs stay out of data/.
        m_folder = std::make_unique<CWorkFolder>();
        for (const auto& entry : std::filesystem::directory_iterator(VQ_DATA_DIR))
            if (entry.is_directory())
                std::filesystem::create_directory_symlink(entry.path(), m_folder->GetRoot() / entry.path().filename());
        SetDataRoot(m_folder->GetRoot());
        InvalidateDataPathCache();
        BuildKeywordMap();
        StorePauseTexts();
        g_settings = &m_settings;
        auto timer = std::make_unique<CManualTimer>();
        m_timer = timer.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        SMachine& host = AddMachine(CNewFrontEnd::kHostLobbyPage);
        Activate(host);
        ASSERT_TRUE(host.peer.StartHost("Host", 0));
        m_port = static_cast<CMemoryTransport*>(host.peer.GetTransport())->GetPort();
        for (const char* name : {"One", "Two"}) {
            SMachine& client = AddMachine(CNewFrontEnd::kClientLobbyPage);
            Activate(client);
            client.peer.m_networkGame = 1;
            ConnectToHost("127.0.0.1", m_port);
            Settle();
            Activate(client);
            client.peer.SendHello(name);
            Settle();
        }
        for (size_t i = 0; i < m_machines.size(); ++i) {
            SMachine& m = *m_machines[i];
            for (int slot = 0; slot < 3; ++slot) m.peer.m_slots[slot].country = 10 + slot;
            m.frontEnd.SetActive(false);
            m.sessionReady = 1;
            Activate(m);
            m_players.push_back(std::make_unique<CVQPlayer>(10 + static_cast<int>(i)));
            m_interfaces[i]->player = m_players.back().get();
        }
    }
    void TearDown() override {
        for (auto& face : m_interfaces) face->player = nullptr;
        for (size_t i = 0; i < m_players.size(); ++i) {
            Activate(*m_machines[i]);
            m_players[i].reset();
        }
        CGameClock::Stop();
        g_player = nullptr;
        g_settings = nullptr;
        CNetMachinesTest::TearDown();
        m_machines.clear();
        m_interfaces.clear();
        SetDataRoot({});
        m_folder.reset();
    }

    SMachine& AddMachine(int page) {
        m_machines.push_back(std::make_unique<SMachine>());
        SMachine& m = *m_machines.back();
        // The machine's interface forwards to its pause handler.
        m_interfaces.push_back(std::make_unique<CPauseInterface>(m.ran));
        m.frontEnd.SetActive(true);
        m.frontEnd.SetCurrentPage(std::make_unique<CMachinePage>(page, m.ran));
        m.peer.SetTransportFactory([this] { return m_wire.MakeTransport(); });
        return m;
    }

    void Activate(SMachine& m) {
        CNetMachinesTest::Activate(m);
        g_interface = m_interfaces[IndexOf(m)].get();
    }
    size_t IndexOf(const SMachine& m) const {
        for (size_t i = 0; i < m_machines.size(); ++i)
            if (m_machines[i].get() == &m) return i;
        return 0;
    }
    void StepMachine(SMachine& m) {
        Activate(m);
        g_player = PlayerOf(m);
        m.peer.PumpNetwork();
        g_scheduler.RunAllDue();
        g_scheduler.FlushOutgoing();
    }
    CVQPlayer* PlayerOf(const SMachine& m) {
        const size_t i = IndexOf(m);
        return i < m_players.size() ? m_players[i].get() : nullptr;
    }
    void Settle() {
        for (int round = 0; round < 20; ++round)
            for (auto& m : m_machines) StepMachine(*m);
    }
    // Player n presses the pause button on its machine.
    void Press(int n) {
        StepMachine(*m_machines[static_cast<size_t>(n)]);
        m_players[static_cast<size_t>(n)]->PostPauseRequest();
        StepMachine(*m_machines[static_cast<size_t>(n)]);
        Settle();
    }
    // Every machine handles one more event (a frame's tick).
    void TickAll() {
        for (size_t i = 0; i < m_machines.size(); ++i) {
            Activate(*m_machines[i]);
            CVQGenericEvent tick(_CVQEVT_TICK_ANIMATIONS_, g_everyoneID);
            m_players[i]->GetPauseHandler().HandleEvent(&tick);
        }
    }
    // Machine n handles one more event: its own frame.
    void TickMachine(size_t n) {
        Activate(*m_machines[n]);
        CVQGenericEvent tick(_CVQEVT_TICK_ANIMATIONS_, g_everyoneID);
        m_players[n]->GetPauseHandler().HandleEvent(&tick);
    }
    std::vector<bool> Paused() const {
        std::vector<bool> paused;
        for (const auto& player : m_players) paused.push_back(player->GetPauseHandler().IsPaused());
        return paused;
    }

    CMemoryNetwork m_wire;
    uint16_t m_port = 0;
    CSettings m_settings;
    CManualTimer* m_timer = nullptr;
    std::vector<std::unique_ptr<CVQPlayer>> m_players;
    std::vector<std::unique_ptr<CPauseInterface>> m_interfaces;
    std::unique_ptr<CWorkFolder> m_folder;
};

const std::vector<bool> kAllPaused{true, true, true};
const std::vector<bool> kNonePaused{false, false, false};

TEST_F(PauseNetworkTest, ThePauserLiftsAtOnceAndOthersOnlyAfterTheCountdown) {
    Press(1);
    EXPECT_EQ(Paused(), kAllPaused);
    for (auto& player : m_players) EXPECT_EQ(PauseButtonText(*player), "Pause held");
    TickAll();  // the first step of the pause starts the countdown everywhere
    for (auto& player : m_players) EXPECT_FALSE(player->GetPauseHandler().IsStarting());
    EXPECT_EQ(m_players[1]->GetPauseHandler().GetText(), "Paused") << "the pauser's machine";
    m_timer->FireTimes(140);
    TickAll();
    EXPECT_EQ(m_players[0]->GetPauseHandler().GetText(), "Others may resume in 28 s");

    // Another player's request during the countdown is consumed without effect.
    Press(2);
    EXPECT_EQ(Paused(), kAllPaused);
    // The pauser's own second request lifts the pause everywhere, countdown or not.
    Press(1);
    EXPECT_EQ(Paused(), kNonePaused);
    for (auto& player : m_players) EXPECT_EQ(PauseButtonText(*player), "Pause Available");

    // After the countdown anyone lifts it.
    Press(0);
    TickAll();
    m_timer->FireTimes(kCountdownTicks);
    TickAll();
    for (auto& player : m_players) {
        EXPECT_EQ(player->GetPauseHandler().GetCountdown(), nullptr);
        EXPECT_EQ(player->GetPauseHandler().GetText(), "Paused");
    }
    Press(2);
    EXPECT_EQ(Paused(), kNonePaused);
}

TEST_F(PauseNetworkTest, AnUnpauseFromAnotherMachineLiftsNothing) {
    Press(0);
    TickAll();
    // A client's unpause is refused by the host and never relayed.
    auto* clientWire = static_cast<CMemoryTransport*>(m_machines[1]->peer.GetTransport());
    CVQPauseEventData record;
    record.header.type = _CVQEVT_UNPAUSE_;
    record.header.addressee = g_everyoneID;
    record.value = 1;
    const std::vector<uint8_t> block = EncodeRecord(record);
    std::vector<uint8_t> message{kNetMessageEvent, static_cast<uint8_t>(block.size() + 2), 0};
    message.insert(message.end(), block.begin(), block.end());
    clientWire->Send(clientWire->GetHostConnection(), message);
    Settle();
    EXPECT_EQ(Paused(), kAllPaused);
    // One that arrived from another machine anyway is consumed without effect.
    for (size_t i = 0; i < m_players.size(); ++i) {
        Activate(*m_machines[i]);
        auto remote = MakePauseEvent(_CVQEVT_UNPAUSE_, 1);
        remote->SetSenderPlayer(1);
        EXPECT_EQ(m_players[i]->GetPauseHandler().HandleEvent(remote.get()), kEventConsumed);
    }
    EXPECT_EQ(Paused(), kAllPaused);
    // A stray pause notice while paused changes nothing either.
    Activate(*m_machines[0]);
    EXPECT_EQ(m_players[0]->GetPauseHandler().HandleEvent(MakePauseEvent(_CVQEVT_PAUSEADD_, 0).get()), kEventNotHandled);
    EXPECT_EQ(PauseButtonText(*m_players[0]), "Pause held");
    EXPECT_EQ(Paused(), kAllPaused);
}

// A client's request runs where the host runs it, on every machine alike: a press that crosses
// the host's word on the wire (its own press, or its unpause) leaves every machine paused, naming
// the same pausing player.
TEST_F(PauseNetworkTest, AClientsRequestCrossingTheHostsWordPausesEveryMachineAlike) {
    // Machine n's player presses, and the machine takes its turn: the press comes before what the
    // others sent meanwhile is heard there.
    const auto pressBeforeHearing = [this](size_t n) {
        Activate(*m_machines[n]);
        m_players[n]->PostPauseRequest();
        StepMachine(*m_machines[n]);
    };
    struct SCrossing {
        const char* name;
        std::function<void()> cross;
        int32_t pauser;
    };
    const SCrossing cases[] = {
        {"host and client press at once",
         [&] {
             pressBeforeHearing(1);
             pressBeforeHearing(0);
         },
         0},
        {"a client presses while the host's unpause travels",
         [&] {
             Press(0);
             TickAll();
             m_timer->FireTimes(kCountdownTicks);
             TickAll();
             // Client two lifts the pause once the countdown is over: the host unpauses and
             // sends its word; client one presses before it hears it.
             pressBeforeHearing(2);
             StepMachine(*m_machines[0]);
             EXPECT_FALSE(m_players[0]->GetPauseHandler().IsPaused());
             pressBeforeHearing(1);
         },
         1},
    };
    for (const SCrossing& c : cases) {
        SCOPED_TRACE(c.name);
        c.cross();
        Settle();
        EXPECT_EQ(Paused(), kAllPaused);
        for (auto& player : m_players) EXPECT_EQ(player->GetPauseHandler().m_pausingPlayer, c.pauser);
        // The pauser lifts it again, everywhere.
        Press(static_cast<int>(c.pauser));
        EXPECT_EQ(Paused(), kNonePaused);
    }
}

// Each machine starts its countdown at its own first frame of the pause, so the countdowns of two
// machines end a little apart. A request between the two ends is decided once, by the host's
// countdown, and every machine follows: no machine lifts a pause the others keep.
TEST_F(PauseNetworkTest, ARequestAsTheCountdownsEndIsDecidedByTheHostForEveryMachine) {
    constexpr int kLateTicks = 35;  // the late machine's countdown ends half a second after the others'
    struct SLateCountdown {
        const char* late;
        size_t machine;
        std::vector<bool> afterRequest;  // when the early machines' countdowns have ended
    };
    const SLateCountdown cases[] = {
        {"a client's", 1, kNonePaused},  // the host's has ended: the request lifts the pause
        {"the host's", 0, kAllPaused},   // the host's still runs: the request is ignored
    };
    for (const SLateCountdown& c : cases) {
        SCOPED_TRACE(std::string(c.late) + " countdown starts late");
        Press(0);
        for (size_t i = 0; i < m_machines.size(); ++i)
            if (i != c.machine) TickMachine(i);
        m_timer->FireTimes(kLateTicks);
        ASSERT_TRUE(m_players[c.machine]->GetPauseHandler().IsStarting());
        TickMachine(c.machine);
        m_timer->FireTimes(kCountdownTicks - kLateTicks);
        TickAll();
        EXPECT_EQ(m_players[c.machine]->GetPauseHandler().GetText(), "Others may resume in 0 s");
        Press(2);
        EXPECT_EQ(Paused(), c.afterRequest);
        // Once the host's countdown has ended too, the next request lifts the pause everywhere.
        m_timer->FireTimes(kLateTicks);
        TickAll();
        if (c.afterRequest == kAllPaused) Press(2);
        EXPECT_EQ(Paused(), kNonePaused);
        for (auto& player : m_players) EXPECT_EQ(PauseButtonText(*player), "Pause Available");
    }
}

}  // namespace

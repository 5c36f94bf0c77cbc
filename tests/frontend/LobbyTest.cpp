// The lobbies and the game-file transfer between machines in one process over the in-memory
// transport: each machine has its own data folder, peer, front end and interface; the host
// lobby and the client lobby are the real pages.
#include "frontend/FrontEndLobby.h"

#include "FreePort.h"
#include "FrontEndPanelFixture.h"
#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/TextFit.h"
#include "engine/draw/Video.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventBytes.h"
#include "events/EventClasses.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/NetAuthority.h"
#include "events/net/Network.h"
#include "frontend/FrontEndConnection.h"
#include "frontend/FrontEndRows.h"
#include "frontend/FrontFile.h"
#include "frontend/FrontendOptions.h"
#include "frontend/FrontendScenario.h"
#include "engine/widgets/Button.h"
#include "platform/DataPath.h"
#include "platform/NetTransportMemory.h"
#include "persistence/VersionRecord.h"
#include "rules/Global.h"
#include "shell/Interface.h"

#include <chrono>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

TEST(GameFileChecksumTest, SumsEveryByteAsSignedFromTheSeed) {
    CWorkFolder folder;
    WriteWhole(folder.GetRoot() / "scenarios" / "a.vqg", std::string("\x80\xFF\x01\x7F", 4));
    int32_t size = 0;
    EXPECT_EQ(GameFileChecksum("scenarios\\a.vqg", 10, &size), 10 - 128 - 1 + 1 + 127);
    EXPECT_EQ(size, 4);
    // The sum wraps in 32 bits instead of overflowing.
    EXPECT_EQ(GameFileChecksum("scenarios\\a.vqg", INT32_MAX), static_cast<int32_t>(0x7FFFFFFFu + static_cast<uint32_t>(-1)));
    EXPECT_FALSE(GameFileChecksum("scenarios\\missing.vqg", 0));
}

TEST(LobbyRecordsTest, GameFileRecordsKeepTheirOffsetsAndBounds) {
    CVQSetScenarioEventData scenario;
    scenario.header = {APPMSG_SCENARIO, {}, g_everyoneID};
    scenario.seed = 77;
    scenario.path = "scenarios\\1936";
    scenario.size = 2914;
    scenario.checksum = -5;
    EventBlock block = EncodeRecord(scenario);
    ASSERT_EQ(block.size(), 166u);
    EXPECT_EQ(EventBytes::ReadI32(block, 158), 2914);
    CVQSetScenarioEventData back;
    ASSERT_TRUE(DecodeRecord(block, back));
    EXPECT_EQ(back, scenario);
    // A path filling the whole field has no zero: it is marked, and read no further.
    std::fill(block.begin() + 30, block.begin() + 158, 'a');
    ASSERT_TRUE(DecodeRecord(block, back));
    EXPECT_FALSE(back.pathTerminated);
    EXPECT_EQ(back.path.size(), 127u);

    CVQPacketEventData chunk;
    chunk.header = {_CVQEVT_PACKET_, {}, g_everyoneID};
    chunk.chunk.assign(3000, 7);
    chunk.player = 2;
    block = EncodeRecord(chunk);
    ASSERT_EQ(block.size(), 2082u);
    EXPECT_EQ(EventBytes::ReadI32(block, 2078), 2048);
    EXPECT_EQ(EventBytes::ReadI32(block, 2074), 2);
    EventBytes::WriteI32(block, 2078, 40000);
    CVQPacketEventData read;
    ASSERT_TRUE(DecodeRecord(block, read));
    EXPECT_EQ(read.length, 40000);
    EXPECT_EQ(read.chunk.size(), 2048u);

    CVQSetOptionsEventData options;
    options.header = {APPSET_OPTIONS, {}, g_everyoneID};
    for (size_t i = 0; i < options.words.size(); ++i) options.words[i] = static_cast<int32_t>(i * 3);
    block = EncodeRecord(options);
    ASSERT_EQ(block.size(), 158u);
    CVQSetOptionsEventData optionsBack;
    ASSERT_TRUE(DecodeRecord(block, optionsBack));
    EXPECT_EQ(optionsBack, options);
}

TEST(LobbyRecordsTest, OnlyPathsInsideTheScenariosAreTaken) {
    struct Case {
        const char* path;
        bool taken;
    };
    const Case cases[] = {
        {"scenarios\\1936", true},         {"SCENARIOS/save games\\x", true}, {"scenarios", false},
        {"scenarios\\..\\config", false}, {"db\\country", false},             {"\\scenarios\\a", false},
        {"c:scenarios\\a", false},         {"scenarios\\a\nb", false},        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAnnounceableGamePath(c.path), c.taken) << c.path;
}

// ---- Authority of the lobby's records ---------------------------------------------------------------------

TEST(LobbyAuthorityTest, AClientMayOnlyAskAndAcknowledgeForItself) {
    SPlayerSlot slot;
    slot.playerNumber = 2;
    slot.country = -1;
    auto block = [](uint16_t type, int player, uint8_t hostByte = 0) {
        EventBlock data(FindEventType(type)->dataLength, 0);
        WriteEventHeader(data, {type, {}, g_everyoneID});
        EventBytes::WriteI32(data, 26, player);
        if (type == APPMSG_COUNTRY) data[34] = hostByte;
        return data;
    };
    struct Case {
        uint16_t type;
        int player;
        uint8_t hostByte;
        ENetAuthority answer;
    };
    const Case cases[] = {
        {APPMSG_COUNTRY, 2, 0, ENetAuthority::kAccepted},
        {APPMSG_COUNTRY, 2, 1, ENetAuthority::kWrongValue},  // only the host answers
        {APPMSG_COUNTRY, 1, 0, ENetAuthority::kNotSendersPlayer},
        {_CVQEVT_I_WANT_SCENARIO_, 2, 0, ENetAuthority::kAccepted},
        {_CVQEVT_I_WANT_SCENARIO_, 3, 0, ENetAuthority::kNotSendersPlayer},
        {_CVQEVT_PACKET_RECIVED_, 2, 0, ENetAuthority::kAccepted},
        {_CVQEVT_PACKET_RECIVED_, 0, 0, ENetAuthority::kNotSendersPlayer},
        {_CVQEVT_PACKET_RECIVED_, 2 | kTransferFailedFlag, 0, ENetAuthority::kAccepted},  // could not take it
        {_CVQEVT_PACKET_RECIVED_, 1 | kTransferFailedFlag, 0, ENetAuthority::kNotSendersPlayer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNetAuthority(block(c.type, c.player, c.hostByte), 2, slot), c.answer) << c.type;
    // Every other lobby record comes from the host alone.
    for (const uint16_t type : {1, 2, 6, 8, 9, 11, 22, 317, 321, 322, 326}) {
        EventBlock data(FindEventType(type)->dataLength, 0);
        WriteEventHeader(data, {type, {}, g_everyoneID});
        if (FindEventType(type)->bytesPerCount) data.resize(data.size() + 1);
        EXPECT_EQ(CheckNetAuthority(data, 2, slot), ENetAuthority::kHostOnly) << type;
    }
}

// ---- Machines in the lobby -----------------------------------------------------------------------------------

struct SLobbyMachine {
    explicit SLobbyMachine(fs::path root) : root(std::move(root)) { fs::create_directories(this->root); }
    fs::path root;
    CNetwork network;
    CPeer2Peer peer;
    CNewFrontEnd frontEnd;
    CInterface interface;
    CSettings settings;
};

class LobbyTest : public CFrontEndPanelFixture {
protected:
    LobbyTest() {
        g_text.Store("GER", "Germany");
        g_text.Store("ENG", "England");
        m_sample = ReadWhole(fs::path(VQ_DATA_DIR) / "scenarios" / "1936.vqg");
    }
    ~LobbyTest() override {
        g_scheduler.RemoveAll();
        m_machines.clear();
        g_network = nullptr;
        g_peer = nullptr;
        g_frontEnd = nullptr;
        g_interface = nullptr;
        g_settings = &m_settings;
        SetDataRoot(m_folder.GetRoot());
    }

    // A machine whose data folder holds the front end's pictures (from the fixture's folder).
    SLobbyMachine& AddMachine(const std::string& name) {
        m_machines.push_back(std::make_unique<SLobbyMachine>(m_folder.GetRoot() / name));
        SLobbyMachine& m = *m_machines.back();
        fs::copy(m_folder.GetRoot() / "gfx", m.root / "gfx",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        m.peer.SetTransportFactory([this] { return m_wire.MakeTransport(); });
        m.settings.SetPlayerName(name);
        m.frontEnd.SetActive(true);
        return m;
    }

    void Activate(SLobbyMachine& m) {
        CloseLogFiles();
        SetDataRoot(m.root);
        InvalidateDataPathCache();
        g_network = &m.network;
        g_peer = &m.peer;
        g_frontEnd = &m.frontEnd;
        g_interface = &m.interface;
        g_settings = &m.settings;
    }

    void Step(SLobbyMachine& m) {
        Activate(m);
        m.peer.PumpNetwork();
        g_scheduler.RunAllDue();
        g_scheduler.FlushOutgoing();
    }

    void Settle(int rounds = 20000) {
        for (int round = 0; round < rounds; ++round) {
            for (auto& m : m_machines) Step(*m);
            bool quiet = true;
            for (auto& m : m_machines) {
                auto* memory = static_cast<CMemoryTransport*>(m->peer.GetTransport());
                if (memory && memory->GetPendingCount() > 0) quiet = false;
            }
            if (quiet) return;
        }
        ADD_FAILURE() << "the machines never settled";
    }

    // The page is shown, its first events swallowed.
    template <class Page>
    Page& Show(SLobbyMachine& m) {
        Activate(m);
        m.frontEnd.SetCurrentPage(std::make_unique<Page>());
        auto& page = static_cast<Page&>(*m.frontEnd.GetCurrentPage());
        CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
        while (page.GetEventCountdown() > 0) page.HandleEvent(&tick);
        g_scheduler.RemoveAll();
        return page;
    }

    CFrontEndHost& Host() {
        SLobbyMachine& host = AddMachine("Host");
        WriteWhole(host.root / "scenarios" / "1936.vqg", m_sample);
        Activate(host);
        EXPECT_TRUE(host.peer.StartHost("Host", 0));
        m_port = static_cast<CMemoryTransport*>(host.peer.GetTransport())->GetPort();
        return Show<CFrontEndHost>(host);
    }

    CFrontEndClient& Join(const std::string& name) {
        SLobbyMachine& client = AddMachine(name);
        Activate(client);
        client.peer.m_networkGame = 1;
        ConnectToHost("127.0.0.1", m_port);
        Settle();
        // The lobby is shown as the hello leaves, before the host's answers arrive.
        CFrontEndClient& page = Show<CFrontEndClient>(client);
        client.peer.SendHello(name);
        Settle();
        return page;
    }

    SLobbyMachine& Machine(size_t i) { return *m_machines[i]; }
    CFrontEndHost& HostPage() { return static_cast<CFrontEndHost&>(*Machine(0).frontEnd.GetCurrentPage()); }

    // The host's scenario folder holds NAME with BYTES, and beside it a packed copy as new: the
    // host's list shows it.
    void OfferScenario(const std::string& name, const std::string& bytes) {
        WriteWhole(Machine(0).root / "scenarios" / (name + ".vqg"), bytes);
        WriteWhole(Machine(0).root / "scenarios" / (name + ".bz2"), bytes);
        Activate(Machine(0));
        InvalidateDataPathCache();
        HostPage().GetGameList().RemoveAll();
        FillScenarioList(HostPage().GetGameList(), "scenarios", false);
    }

    void ChooseFile(const std::string& name, bool settle = true) {
        Activate(Machine(0));
        for (auto* node = HostPage().GetGameList().GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CFrontEndEntry*>(node->value); row && row->GetRowName() == name)
                HostPage().ChooseGameFile(*row);
        g_scheduler.FlushOutgoing();
        if (settle) Settle();
    }

    // A client asks for a country as its nation panel does.
    void Ask(size_t machine, int country) {
        Activate(Machine(machine));
        g_peer->m_slots[g_peer->m_ownSlot].country = country;
        g_peer->SendCountryChoice();
        g_scheduler.FlushOutgoing();
        Settle();
    }

    std::vector<int> Countries(size_t machine) const {
        std::vector<int> countries;
        const CPeer2Peer& peer = m_machines[machine]->peer;
        for (int i = 0; i < peer.m_playerCount; ++i) countries.push_back(peer.m_slots[i].country);
        return countries;
    }

    std::string NetLog(size_t machine) const { return ReadWhole(m_machines[machine]->root / "netlog.txt"); }

    // The host selects the player's row and presses the ban button; false when there is no row.
    bool ClickBan(int slot) {
        Activate(Machine(0));
        CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
        HostPage().HandleEvent(&tick);
        // The rows take their places when the page is drawn; the ban button acts on the one clicked.
        HostPage().Draw(0);
        CPlayerEntry* row = nullptr;
        for (auto* node = HostPage().GetPlayerList().GetHeadNode(); node; node = node->next)
            if (auto* entry = dynamic_cast<CPlayerEntry*>(node->value); entry && entry->GetTag() == slot) row = entry;
        if (!row) return false;
        CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, row->GetX() + 2, row->GetY() + 2);
        CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, row->GetX() + 2, row->GetY() + 2);
        HostPage().HandleEvent(&down);
        HostPage().HandleEvent(&click);
        if (!HostPage().GetSelectedPlayer()) return false;
        const CPoint ban = HostPage().GetBanButton().GetPosition();
        CVQInputEvent banDown(_CVQEVT_MOUSELBDOWN_, 0, 0, ban.x + 5, ban.y + 5);
        CVQInputEvent banUp(_CVQEVT_MOUSELBUP_, 0, 0, ban.x + 5, ban.y + 5);
        HostPage().HandleEvent(&banDown);
        HostPage().HandleEvent(&banUp);
        return true;
    }

    // The host presses its start button; true when the game started there.
    bool PressStart() {
        Activate(Machine(0));
        // The button shows what the lobby allows after the page's last event.
        CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
        HostPage().HandleEvent(&tick);
        const CPoint start = HostPage().GetStartButton().GetPosition();
        CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, start.x + 5, start.y + 5);
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, start.x + 5, start.y + 5);
        Machine(0).frontEnd.HandleEvent(&press);
        Machine(0).frontEnd.HandleEvent(&release);
        g_scheduler.FlushOutgoing();
        return !Machine(0).frontEnd.IsActive();
    }

    CMemoryNetwork m_wire;
    uint16_t m_port = 0;
    std::string m_sample;
    std::vector<std::unique_ptr<SLobbyMachine>> m_machines;
};

TEST_F(LobbyTest, AClientLackingTheScenarioReceivesItAndTakesItOnTheNextAnnouncement) {
    Host();
    CFrontEndClient& client = Join("One");
    ChooseFile("1936");
    const fs::path received = Machine(1).root / "scenarios" / "1936.vqg";
    ASSERT_TRUE(fs::exists(received));
    EXPECT_EQ(ReadWhole(received), m_sample);
    EXPECT_FALSE(fs::exists(Machine(1).root / "scenarios" / "1936.bz2"));
    // The host compressed once, and the transfer is gone after the last acknowledgement.
    EXPECT_TRUE(fs::exists(Machine(0).root / "scenarios" / "1936.bz2"));
    EXPECT_EQ(HostPage().GetTransfer(1), nullptr);
    EXPECT_EQ(client.GetGameFile(), "scenarios\\1936");
    ASSERT_NE(client.GetScenarioPanel(), nullptr);
    EXPECT_EQ(client.GetScenarioPanel()->GetShieldCount(), HostPage().GetScenarioPanel()->GetShieldCount());
}

// One leaves while the file travels: the players after it are renumbered and still end with the
// host's file, and no transfer is left behind.
// Options accepted in the host's panel reach every client's settings, not only its rule options.
TEST_F(LobbyTest, OptionsAcceptedOnTheHostReachTheClients) {
    Host();
    Join("Anna");
    SLobbyMachine& host = Machine(0);
    Activate(host);
    const int before = Machine(1).settings.GetDifficultyLevel();
    const int chosen = before == 3 ? 1 : 3;
    host.settings.SetRecordInt(kSettingsDifficulty, chosen);
    CVQBtn accept("gfx\\interface\\frontend\\btn_frontend.bmp", 0);
    CVQBtn cancel("gfx\\interface\\frontend\\btn_frontend.bmp", 0);
    CFrontendOptions panel(&cancel, &accept);
    panel.BuildRows();
    const CPoint at = accept.GetPosition();
    EXPECT_EQ(Click(panel, at.x + 4, at.y + 4), kEventHandledDelete);
    ASSERT_EQ(host.settings.GetDifficultyLevel(), chosen);
    g_scheduler.FlushOutgoing();
    Settle();
    EXPECT_EQ(Machine(1).settings.GetDifficultyLevel(), chosen);
}

TEST_F(LobbyTest, ADepartureDuringTheTransferStartsItAgainUnderTheNewNumbers) {
    Host();
    Join("One");
    CFrontEndClient& two = Join("Two");
    CFrontEndClient& three = Join("Three");
    ChooseFile("1936", false);
    for (size_t machine = 0; machine < 4; ++machine) Step(Machine(machine));
    auto* one = static_cast<CMemoryTransport*>(Machine(1).peer.GetTransport());
    one->LoseConnection(one->GetHostConnection());
    Settle();
    EXPECT_EQ(Machine(2).peer.m_ownPlayerNumber, 1);
    EXPECT_EQ(Machine(3).peer.m_ownPlayerNumber, 2);
    for (size_t machine : {size_t{2}, size_t{3}}) {
        const fs::path received = Machine(machine).root / "scenarios" / "1936.vqg";
        ASSERT_TRUE(fs::exists(received)) << machine;
        EXPECT_EQ(ReadWhole(received), m_sample) << machine;
    }
    EXPECT_EQ(two.GetGameFile(), "scenarios\\1936");
    EXPECT_EQ(three.GetGameFile(), "scenarios\\1936");
    for (int player = 0; player < kMaxPlayers; ++player) EXPECT_EQ(HostPage().GetTransfer(player), nullptr) << player;
}

// While the game file travels to a client without a nation, its lobby shows the share received
// on a line of its own, clear of the players line under it.
TEST_F(LobbyTest, TheTransferProgressStandsClearOfThePlayersLine) {
    Host();
    CFrontEndClient& client = Join("One");
    // A file of many chunks, sent as it is (its copy beside it is as new).
    const std::string bytes = RandomBytes(20 * 2048, 7);
    OfferScenario("t", bytes);
    ChooseFile("t", false);
    CFrontFileClient& receiver = client.GetFileReceiver();
    auto underWay = [&] {
        return receiver.IsReceiving() && receiver.GetTransferred() > 0 && receiver.GetTransferred() < receiver.GetSize();
    };
    for (int round = 0; round < 200 && !underWay(); ++round)
        for (size_t machine = 0; machine < 2; ++machine) Step(Machine(machine));
    ASSERT_TRUE(underWay());
    Activate(Machine(1));
    g_backBuffer->Fill(CVideo::MapColour(0, 0, 0));
    SetTextChecks(true);
    NoteTextFrameShown();
    TakeOverlappingTexts();
    client.Draw(0);
    const std::vector<std::string> over = TakeOverlappingTexts();
    SetTextChecks(false);
    EXPECT_TRUE(over.empty()) << over.front();
    // The progress is there: white digits in the column of the players line, above it.
    const int cx = FrontEndCentreX();
    const int cy = FrontEndCentreY();
    int white = 0;
    for (int y = cy + 60; y < cy + 90; ++y)
        for (int x = cx - 410; x < cx - 350; ++x) white += g_backBuffer->GetPixel(x, y) == CVideo::MapColour(255, 255, 255);
    EXPECT_GT(white, 20);
}

// A player who joins after the game file was chosen is told it at the host's next pass (the
// frame's tick) and receives it.
TEST_F(LobbyTest, ALateArrivalIsToldTheGameFileAndReceivesIt) {
    Host();
    Join("One");
    ChooseFile("1936");
    CFrontEndClient& late = Join("Two");
    Activate(Machine(0));
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    HostPage().HandleEvent(&tick);
    g_scheduler.FlushOutgoing();
    Settle();
    const fs::path received = Machine(2).root / "scenarios" / "1936.vqg";
    ASSERT_TRUE(fs::exists(received));
    EXPECT_EQ(ReadWhole(received), m_sample);
    EXPECT_EQ(late.GetGameFile(), "scenarios\\1936");
}

TEST_F(LobbyTest, FilesOfEverySizeTravelInChunksOfAtMost2048Bytes) {
    // The host's copy beside the game file is newer, so it is sent without compressing, and the
    // receiver, finding no bzip2 stream, takes it as the game file itself.
    for (const size_t size : {size_t{1}, size_t{2048}, size_t{2049}, size_t{3 * 2048}, size_t{300000}}) {
        SCOPED_TRACE(size);
        m_machines.clear();
        fs::remove_all(m_folder.GetRoot() / "Host");
        fs::remove_all(m_folder.GetRoot() / "One");
        Host();
        Join("One");
        const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
        OfferScenario("t", bytes);
        ChooseFile("t");
        EXPECT_TRUE(ReadWhole(Machine(1).root / "scenarios" / "t.vqg") == bytes);
        EXPECT_FALSE(fs::exists(Machine(1).root / "scenarios" / "t.bz2"));
        const std::string log = NetLog(0);
        size_t chunks = 0;
        for (size_t at = log.find("Sending 322"); at != std::string::npos; at = log.find("Sending 322", at + 1)) ++chunks;
        EXPECT_EQ(chunks, (size + 2047) / 2048);
    }
}

TEST_F(LobbyTest, BadAnnouncementsAndChunksAreIgnored) {
    Host();
    CFrontEndClient& client = Join("One");
    Activate(Machine(1));
    fs::create_directories(Machine(1).root / "scenarios");
    CFrontFileClient& receiver = client.GetFileReceiver();
    auto chunk = [](int player, int32_t length) {
        CVQPacketEventData record;
        record.header = {_CVQEVT_PACKET_, {}, g_everyoneID};
        record.player = player;
        record.chunk.assign(static_cast<size_t>(std::clamp(length, 0, 2048)), 'x');
        EventBlock block = EncodeRecord(record);
        EventBytes::WriteI32(block, 2078, length);
        return CVQRawEvent(EEventClass::CVQPacketEvent, block);
    };
    auto announce = [](int player, int32_t size) {
        CVQInitPacketEventData record;
        record.header = {_CVQEVT_INIT_PACKET_, {}, g_everyoneID};
        record.player = player;
        record.size = size;
        return CVQRawEvent(EEventClass::CVQInitPacketEvent, EncodeRecord(record));
    };
    // Before any announcement for this player no chunk counts.
    auto early = chunk(1, 10);
    EXPECT_EQ(receiver.HandleEvent(&early), 3);
    EXPECT_FALSE(receiver.IsReceiving());
    for (const int32_t size : {-1, 1 << 30}) {
        auto bad = announce(1, size);
        g_frontEnd->SetGameName("scenarios\\x.vqg");
        EXPECT_EQ(receiver.HandleEvent(&bad), 3);
        EXPECT_FALSE(receiver.IsReceiving()) << size;
    }
    auto other = announce(2, 100);
    EXPECT_EQ(receiver.HandleEvent(&other), 3);
    EXPECT_FALSE(receiver.IsReceiving());
    auto good = announce(1, 100);
    EXPECT_EQ(receiver.HandleEvent(&good), 3);
    ASSERT_TRUE(receiver.IsReceiving());
    for (const auto& [player, length] : {std::pair{1, 0}, {1, 2049}, {1, 101}, {2, 10}}) {
        auto bad = chunk(player, length);
        EXPECT_EQ(receiver.HandleEvent(&bad), 3);
        EXPECT_EQ(receiver.GetTransferred(), 0) << player << " " << length;
    }
    auto fits = chunk(1, 100);
    receiver.HandleEvent(&fits);
    EXPECT_EQ(receiver.GetTransferred(), 100);
    EXPECT_EQ(ReadWhole(Machine(1).root / "scenarios" / "x.vqg"), std::string(100, 'x'));
    g_scheduler.RemoveAll();
}

TEST_F(LobbyTest, TheHostArbitratesNationsAndEveryMachineEndsWithItsList) {
    Host();
    Join("One");
    Join("Two");
    ChooseFile("1936");
    CFrontendScenario* panel = HostPage().GetScenarioPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->GetShieldCount(), 2);
    const int first = panel->GetShield(0)->m_nation;
    const int second = panel->GetShield(1)->m_nation;
    const int absent = CountryIdFromTag("MIN");
    struct Case {
        int share;
        size_t machine;
        int country;
        std::vector<int> slots;  // everyone's view afterwards
    };
    const Case cases[] = {
        {0, 1, first, {-1, first, -1}},
        {0, 2, first, {-1, first, -1}},   // held by another: refused
        {0, 1, first, {-1, first, -1}},   // asked again: nothing changes
        {0, 2, absent, {-1, first, -1}},  // not a nation of the file
        {0, 2, second, {-1, first, second}},
        {1, 2, first, {-1, first, first}},  // shared
    };
    for (const Case& c : cases) {
        Machine(0).settings.SetRecordInt(kSettingsShareCountry, c.share);
        Ask(c.machine, c.country);
        for (size_t m = 0; m < 3; ++m) EXPECT_EQ(Countries(m), c.slots) << "machine " << m << " asked " << c.country;
    }
    // After the start every machine marks the same human countries, its own as 1.
    Activate(Machine(0));
    g_peer->m_slots[0].country = second;
    HostPage().GetStartButton().Enable();
    ClearHumanPlayerFlags();
    const CPoint start = HostPage().GetStartButton().GetPosition();
    CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, start.x + 5, start.y + 5);
    CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, start.x + 5, start.y + 5);
    HostPage().HandleEvent(&press);
    EXPECT_EQ(Machine(0).frontEnd.HandleEvent(&release), kEventConsumed);
    EXPECT_FALSE(Machine(0).frontEnd.IsActive());
    EXPECT_EQ(g_humanPlayerFlags[second], 1);
    EXPECT_EQ(g_humanPlayerFlags[first], 2);
    EXPECT_TRUE(Machine(0).peer.IsLobbyClosed()) << "no machine joins a started game";
    g_scheduler.FlushOutgoing();
    for (size_t m = 1; m < 3; ++m) {
        ClearHumanPlayerFlags();
        Step(Machine(m));
        EXPECT_FALSE(Machine(m).frontEnd.IsActive()) << m;
        EXPECT_EQ(Machine(m).frontEnd.GetGameName(), "scenarios\\1936");
        EXPECT_EQ(g_humanPlayerFlags[first], 1);
        EXPECT_EQ(g_humanPlayerFlags[second], 2);
        EXPECT_EQ(Countries(m), (std::vector<int>{second, first, first}));
    }
}

// The start button may still show enabled from before a player dropped its nation: pressing it
// starts nothing while a player has none.
TEST_F(LobbyTest, AGameDoesNotStartWhileAPlayerHasNoNation) {
    Host();
    Join("One");
    ChooseFile("1936");
    CFrontendScenario* panel = HostPage().GetScenarioPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->GetShieldCount(), 2);
    Ask(1, panel->GetShield(0)->m_nation);
    Activate(Machine(0));
    g_peer->m_slots[0].country = panel->GetShield(1)->m_nation;
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    HostPage().HandleEvent(&tick);
    ASSERT_FALSE(HostPage().GetStartButton().IsDisabled());
    Ask(1, -1);
    Activate(Machine(0));
    const CPoint start = HostPage().GetStartButton().GetPosition();
    CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, start.x + 5, start.y + 5);
    CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, start.x + 5, start.y + 5);
    Machine(0).frontEnd.HandleEvent(&press);
    Machine(0).frontEnd.HandleEvent(&release);
    g_scheduler.FlushOutgoing();
    Settle();
    EXPECT_TRUE(Machine(0).frontEnd.IsActive());
    EXPECT_EQ(Machine(0).frontEnd.GetCurrentPageId(), CNewFrontEnd::kHostLobbyPage);
    EXPECT_EQ(Machine(1).frontEnd.GetCurrentPageId(), CNewFrontEnd::kClientLobbyPage);
    EXPECT_FALSE(Machine(0).peer.IsLobbyClosed());
    EXPECT_EQ(NetLog(0).find("Sending 1 (APPMSG_LOADGAME)"), std::string::npos);
}

// Whatever name a line's text gives, it shows under its sender's slot name, in plain characters:
// no player speaks as another, or colours its line as the system's.
TEST_F(LobbyTest, AChatLineShowsItsSendersSlotNameInPlainCharacters) {
    Host();
    Join("One");
    Join("Two");
    Activate(Machine(1));
    CVQChatEventData line;
    line.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
    line.sender = 1;
    line.addressedPlayer = -1;
    line.text = "<Host> : \xA7Gfree %900land\x01\n";
    CVQEvent::PostBroadcast(std::make_unique<CVQChatEvent>(line));
    Step(Machine(1));
    Settle();
    for (size_t m = 0; m < 3; ++m) {
        auto& page = static_cast<CFrontEndLobby&>(*Machine(m).frontEnd.GetCurrentPage());
        auto* last = page.GetChatList().GetTailNode();
        ASSERT_NE(last, nullptr) << m;
        EXPECT_EQ(static_cast<CNewListBoxString*>(last->value)->GetFullText(), "<One> : Gfree 900land") << m;
    }
}

// Players keep their numbers when a later one leaves: their transfers go on, and only the
// departed player's transfer ends.
TEST_F(LobbyTest, ALaterPlayersDepartureLeavesTheEarlierTransfersGoing) {
    Host();
    Join("One");
    Join("Two");
    Join("Three");
    // Many chunks, sent as they are: the copy beside the file is the newer.
    const std::string bytes = RandomBytes(20 * kTransferChunkBytes, 20);
    OfferScenario("t", bytes);
    ChooseFile("t", false);
    for (int round = 0; round < 6; ++round)
        for (size_t machine = 0; machine < 4; ++machine) Step(Machine(machine));
    for (int player = 1; player <= 2; ++player) {
        ASSERT_NE(HostPage().GetTransfer(player), nullptr) << player;
        ASSERT_GT(HostPage().GetTransfer(player)->GetTransferred(), 0) << player;
    }
    auto* three = static_cast<CMemoryTransport*>(Machine(3).peer.GetTransport());
    three->LoseConnection(three->GetHostConnection());
    Settle();
    for (size_t machine : {size_t{1}, size_t{2}})
        EXPECT_TRUE(ReadWhole(Machine(machine).root / "scenarios" / "t.vqg") == bytes) << machine;
    const std::string log = NetLog(0);
    size_t announcements = 0;
    for (size_t at = log.find("Sending 321 "); at != std::string::npos; at = log.find("Sending 321 ", at + 1)) ++announcements;
    EXPECT_EQ(announcements, 3u) << "one transfer per player, none started again";
}

// A receiver that cannot write the file says so: the host ends its transfer, and the file travels
// when it is asked for again.
TEST_F(LobbyTest, AReceiverThatCannotWriteTheFileEndsItsTransferAndIsServedLater) {
    Host();
    CFrontEndClient& client = Join("One");
    // A file where the receiver's scenario folder should be: nothing can be written under it.
    WriteWhole(Machine(1).root / "scenarios", "not a folder");
    ChooseFile("1936");
    EXPECT_EQ(HostPage().GetTransfer(1), nullptr);
    EXPECT_NE(NetLog(0).find("Player 1 cannot take the game file"), std::string::npos);
    fs::remove(Machine(1).root / "scenarios");
    ChooseFile("1936");
    EXPECT_EQ(ReadWhole(Machine(1).root / "scenarios" / "1936.vqg"), m_sample);
    EXPECT_EQ(client.GetGameFile(), "scenarios\\1936");
}

TEST_F(LobbyTest, AKickedPlayerSeesTheBanBoxAndTheOthersLoseItsSlot) {
    Host();
    Join("One");
    Join("Two");
    const int boxes = g_openMessageBoxes;
    ASSERT_TRUE(ClickBan(1));
    Settle();
    EXPECT_FALSE(Machine(1).frontEnd.GetCurrentPage() && Machine(1).frontEnd.GetCurrentPageId() == 7);
    EXPECT_EQ(Machine(1).peer.m_networkGame, 0);
    EXPECT_EQ(g_openMessageBoxes, boxes + 1);
    EXPECT_EQ(Machine(0).peer.m_playerCount, 2);
    EXPECT_EQ(Machine(2).peer.m_playerCount, 2);
    EXPECT_EQ(Machine(2).frontEnd.GetCurrentPageId(), CNewFrontEnd::kClientLobbyPage);
}

// A removed player whose machine has not yet gone keeps its slot for a while: the host's start
// takes it into no game meanwhile, and works once its slot is gone.
TEST_F(LobbyTest, AKickedPlayerStillThereKeepsTheGameFromStarting) {
    Host();
    Join("One");
    Join("Two");
    ChooseFile("1936");
    CFrontendScenario* panel = HostPage().GetScenarioPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->GetShieldCount(), 2);
    const int first = panel->GetShield(0)->m_nation;
    const int second = panel->GetShield(1)->m_nation;
    Ask(1, first);
    Ask(2, second);
    Activate(Machine(0));
    g_peer->m_slots[0].country = first;
    ASSERT_TRUE(ClickBan(1));
    // One's machine is busy elsewhere and has not read its removal; the others take their turns.
    for (int round = 0; round < 20; ++round)
        for (size_t m : {size_t{0}, size_t{2}}) Step(Machine(m));
    ASSERT_EQ(Machine(0).peer.m_playerCount, 3);
    EXPECT_FALSE(PressStart());
    EXPECT_EQ(NetLog(0).find("Sending 1 (APPMSG_LOADGAME)"), std::string::npos);
    // One reads it and goes; then the game starts with the host and Two.
    Settle();
    ASSERT_EQ(Machine(0).peer.m_playerCount, 2);
    EXPECT_TRUE(PressStart());
    EXPECT_EQ(Countries(0), (std::vector<int>{first, second}));
}

TEST_F(LobbyTest, TheHostLeavingSendsEveryClientBack) {
    Host();
    Join("One");
    Join("Two");
    Activate(Machine(0));
    const CPoint back = HostPage().GetBackButton().GetPosition();
    CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, back.x + 5, back.y + 5);
    CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, back.x + 5, back.y + 5);
    HostPage().HandleEvent(&down);
    EXPECT_EQ(HostPage().HandleEvent(&up), kEventHandledDelete);
    EXPECT_EQ(Machine(0).peer.m_networkGame, 0);
    for (size_t m = 1; m < 3; ++m) {
        Step(Machine(m));
        EXPECT_NE(Machine(m).frontEnd.GetCurrentPageId(), CNewFrontEnd::kClientLobbyPage) << m;
    }
}

// A start that reaches a client before the game file did cannot load anything there: that client
// leaves with a box; one holding the file starts.
TEST_F(LobbyTest, AStartReachingAClientWithoutTheGameFileSendsItBack) {
    Host();
    Join("One");
    ChooseFile("1936");
    // The second client asks for the file, but the start overtakes it.
    Join("Two");
    Activate(Machine(0));
    const int boxes = g_openMessageBoxes;
    CVQEvent::SendNow(std::make_unique<CVQGenericEvent>(APPMSG_LOADGAME, g_everyoneID));
    g_scheduler.FlushOutgoing();
    Step(Machine(1));
    EXPECT_FALSE(Machine(1).frontEnd.IsActive()) << "the client holding the file starts";
    EXPECT_EQ(Machine(1).frontEnd.GetGameName(), "scenarios\\1936");
    EXPECT_EQ(g_openMessageBoxes, boxes);
    Step(Machine(2));
    EXPECT_TRUE(Machine(2).frontEnd.IsActive()) << "the client without it does not";
    EXPECT_NE(Machine(2).frontEnd.GetCurrentPageId(), CNewFrontEnd::kClientLobbyPage);
    EXPECT_EQ(Machine(2).peer.m_networkGame, 0);
    EXPECT_EQ(g_openMessageBoxes, boxes + 1);
    EXPECT_NE(NetLog(2).find("before the game file was here"), std::string::npos);
    g_scheduler.RemoveAll();
}

// A nation change travels from the host to every panel; a client's panel opens no change menu, so
// it never posts a change the host would refuse while its own panel took it.
TEST_F(LobbyTest, OnlyTheHostOpensTheNationChangeMenu) {
    Host();
    CFrontEndClient& client = Join("One");
    ChooseFile("1936");
    for (size_t machine : {size_t{0}, size_t{1}}) {
        Activate(Machine(machine));
        CFrontendScenario* panel = machine == 0 ? HostPage().GetScenarioPanel() : client.GetScenarioPanel();
        ASSERT_NE(panel, nullptr) << machine;
        const CPoint at = panel->GetShield(0)->GetPosition();
        CVQInputEvent down(_CVQEVT_MOUSERBDOWN_, 0, 0, at.x + 4, at.y + 4);
        CVQInputEvent up(_CVQEVT_MOUSERBUP_, 0, 0, at.x + 4, at.y + 4);
        panel->HandleEvent(&down);
        panel->HandleEvent(&up);
        EXPECT_EQ(panel->GetChangeMenu() != nullptr, machine == 0) << machine;
    }
}

TEST_F(LobbyTest, AChatLineReachesEveryLobby) {
    Host();
    CFrontEndClient& one = Join("One");
    Join("Two");
    Activate(Machine(1));
    one.GetChatBox().SetFocused(true);
    for (const char key : std::string("hello\r")) {
        CVQInputEvent typed(_CVQEVT_KEYUP_, key, 0, 0, 0);
        EXPECT_EQ(one.HandleEvent(&typed), kEventConsumed);
    }
    EXPECT_EQ(one.GetChatBox().GetText(), "");
    Step(Machine(1));
    Settle();
    for (size_t m = 0; m < 3; ++m) {
        auto& page = static_cast<CFrontEndLobby&>(*Machine(m).frontEnd.GetCurrentPage());
        auto* last = page.GetChatList().GetTailNode();
        ASSERT_NE(last, nullptr) << m;
        EXPECT_EQ(static_cast<CNewListBoxString*>(last->value)->GetFullText(), "<One> : hello") << m;
    }
}

// ---- Joining over the real transport ----------------------------------------------------------------------

TEST_F(LobbyTest, JoiningWhereNoHostAnswersFailsWithinTheWait) {
    CPeer2Peer peer;
    CNetwork network;
    CInterface interface;  // owns the failure box
    g_interface = &interface;
    g_peer = &peer;
    g_network = &network;
    g_lobbyPort = FreeLoopbackPort();
    m_settings.SetNetworkAddress("127.0.0.1");
    CFrontEndTcpIp page;
    const int boxes = g_openMessageBoxes;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(page.Join(), kEventConsumed);
    // The page gives up by its own wait (251 looks 10 ms apart), not when the transport's attempts
    // run out; the bound leaves a loaded machine room above the page's 2.5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(kConnectAttempts * kConnectAttemptDelayMs));
    EXPECT_EQ(g_openMessageBoxes, boxes + 1);
    EXPECT_EQ(peer.GetTransport(), nullptr);
    EXPECT_EQ(peer.m_networkGame, 0);
    g_lobbyPort = kGamePort;
    g_peer = nullptr;
    g_network = nullptr;
    g_interface = nullptr;
}

// ---- Joining over the real network layer ------------------------------------------------------------------

// A host over ENet in a child process, so that the joining page's wait, which pumps only its own
// peer, finds a host that answers. With other data its version record has another checksum; a
// host of another build is a bare transport that greets with its own record and notes a hello.
// The host writes a byte to the pipe `ready` once it listens, and serves until the test closes its
// end of the pipe `stop` (or, should the test never get there, for a minute). The child's exit code: 0 when the player "One" said hello (and took
// slot 1).
enum class EHostKind { kSame, kOtherData, kOtherBuild };

// True once the other end of the pipe is closed (or written to).
bool StopAsked(int stop) {
    pollfd asked{stop, POLLIN, 0};
    return poll(&asked, 1, 0) > 0;
}

pid_t ForkLobbyHost(uint16_t port, EHostKind kind, const int (&ready)[2], const int (&stop)[2]) {
    ComputeDataVersion();
    const pid_t child = fork();
    if (child != 0) return child;
    close(ready[0]);
    close(stop[1]);
    const auto listening = [&ready] {
        const char byte = 'r';
        if (write(ready[1], &byte, 1) != 1) _exit(2);
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // One more pass after the stop, for what arrived meanwhile.
    bool last = false;
    const auto serving = [&] {
        if (last || std::chrono::steady_clock::now() >= giveUp) return false;
        last = StopAsked(stop[0]);
        return true;
    };
    if (kind == EHostKind::kOtherBuild) {
        std::unique_ptr<INetTransport> host = CreateEnetTransport();
        if (!host->StartHost(port, kMaxPlayers, "127.0.0.1")) _exit(2);
        listening();
        SVersionRecord record = GetVersionRecord();
        record.build += 1;
        bool named = false;
        while (serving()) {
            while (std::optional<SNetPacket> packet = host->Receive()) {
                if (packet->data[0] == kNetNewIncomingConnection) host->Send(packet->sender, EncodeVersionMessage(record));
                named = named || packet->data[0] == kNetMessageHello;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        _exit(named ? 0 : 1);
    }
    if (kind == EHostKind::kOtherData) {
        // The child's own data folder, with one of the summed files.
        const fs::path root = GetDataRoot() / "other";
        WriteWhole(root / "db" / "building_costs.txt", "other data");
        SetDataRoot(root);
        ComputeDataVersion();
    }
    CNetwork network;
    CPeer2Peer host;
    g_network = &network;
    g_peer = &host;
    if (!host.StartHost("Host", port, "127.0.0.1")) _exit(2);
    listening();
    bool named = false;
    while (serving()) {
        host.PumpNetwork();
        g_scheduler.RemoveAll();
        named = named || (host.m_playerCount == 2 && host.m_slots[1].hasName && host.m_slots[1].name == "One");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _exit(named ? 0 : 1);
}

TEST_F(LobbyTest, JoiningOverENetTakesTheClientToItsLobbyOnlyWithTheHostsDataAndBuild) {
    struct Case {
        uint16_t port;
        EHostKind host;
        bool joined;
    };
    for (const Case& c : {Case{FreeLoopbackPort(), EHostKind::kSame, true},
                          Case{FreeLoopbackPort(), EHostKind::kOtherData, false},
                          Case{FreeLoopbackPort(), EHostKind::kOtherBuild, false}}) {
        SCOPED_TRACE(static_cast<int>(c.host));
        int ready[2];
        int stop[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(stop), 0);
        const pid_t host = ForkLobbyHost(c.port, c.host, ready, stop);
        close(ready[1]);
        close(stop[0]);
        ASSERT_GT(host, 0);
        // The page's own wait for the host's answer is short: the host listens before it starts.
        pollfd listening{ready[0], POLLIN, 0};
        ASSERT_EQ(poll(&listening, 1, 60000), 1) << "the host never listened";
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the host could not start";
        close(ready[0]);
        CPeer2Peer peer;
        CNetwork network;
        CInterface interface;  // owns the failure box
        g_interface = &interface;
        g_peer = &peer;
        g_network = &network;
        g_lobbyPort = c.port;
        m_settings.SetNetworkAddress("127.0.0.1");
        m_settings.SetPlayerName("One");
        const int boxes = g_openMessageBoxes;
        {
            CFrontEndTcpIp page;
            EXPECT_EQ(page.Join(), c.joined ? kEventHandledDelete : kEventConsumed);
            EXPECT_EQ(page.GetNextPage() == CNewFrontEnd::kClientLobbyPage, c.joined);
        }
        // A refused version shows the box and goes no further.
        EXPECT_EQ(g_openMessageBoxes, boxes + (c.joined ? 0 : 1));
        EXPECT_EQ(peer.m_networkGame, c.joined ? 1 : 0);
        EXPECT_EQ(peer.m_host, 0);
        if (c.joined) {
            // The host answers the hello with this player's number.
            for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                 peer.m_ownPlayerNumber != 1 && std::chrono::steady_clock::now() < giveUp;) {
                peer.PumpNetwork();
                g_scheduler.RemoveAll();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_EQ(peer.m_ownPlayerNumber, 1);
        }
        // The host has answered all it had to: it stops after one more look at what came in.
        close(stop[1]);
        int status = 0;
        ASSERT_EQ(waitpid(host, &status, 0), host);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.joined ? 0 : 1) << "the host saw the hello only after a good version";
        peer.LeaveNetworkGame();
        g_scheduler.RemoveAll();
        g_lobbyPort = kGamePort;
        g_peer = nullptr;
        g_network = nullptr;
        g_interface = nullptr;
    }
}

}  // namespace

// Two machines of a network game on the sample world: the host plays game days of a copy of data/
// and records what each of its frames flushed; the client plays the same scenario from its own
// copy, getting exactly those batches over the in-memory wire, frame by frame, as its main loop
// would. Both save, and the saves are compared with SaveDiff.h. Shared by the two-machine tests
// and the benchmarks, so it reports what went wrong as text rather than through a test framework.
#pragma once

#include "ProcessFolders.h"
#include "ai/TickSampler.h"
#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/NormalRandom.h"
#include "core/Random.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/NetTransportMemory.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "world/ProvinceDatabase.h"
#include "world/Weather.h"

#include "SampleWorld.h"
#include "SaveDiff.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using TwoMachinePacket = std::vector<uint8_t>;
using TwoMachineBatch = std::vector<TwoMachinePacket>;

inline constexpr int kTwoMachineSeed = 1936;
inline constexpr const char* kTwoMachineSave = "scenarios\\save games\\lockstep.vqg";

// What each machine keeps for itself: its own identity counter, and the scripted events' pending
// checks, which only the host runs (each machine schedules them for itself).
// The shared generator's state is each machine's own too: only the host draws from it. Only the
// host reads the AI files, so the countries' AI preferences are its own as well, and so is the
// running state of its computer players (their next ticks and their stream). The header's game
// speed is the machine's own setting (any player may change it; a client's clock runs on the
// host's date steps whatever it says), and its option file names the file beside the path this
// machine last saved under (the host's autosave moves it; a client never autosaves). The year
// report's history ("eyr") holds what this machine's player was told, which differs with the
// country each machine plays.
inline const std::vector<std::string> kPerMachineKeys = {"header/id",  "header/set_gamespeed", "header/optionfile",
                                                         "delayed_events", "globaldata/random", "country/ai",
                                                         "country/aistate", "eyr"};

// The world a machine builds before its game, on the copy of the sample world at root: the
// rules as the program's start-up reads them (the ministers' and ideas'
// modifiers, the unit modifiers, the revolt claims, the unit types), the map and province
// database, the map view and the clock. The view is the program's own: through it the provinces
// hear the game-wide events (their hours, days, battles). A naval table of the right stamp stands
// in for the slow build. False when the map would not load. The map makes the province array
// (at its full length), so no array is made before it: it would go again with the map, and with
// it what the rules had put in its provinces (the revolt claimants).
inline bool BuildMachineWorld(const std::filesystem::path& root) {
    CModifiers::Load();
    g_global = new CVQGlobal;
    g_global->Load();
    g_settings = new CSettings;
    if (InitMap() != 1) return false;
    ReadProvinceDatabase();
    // The texts and name lists the program reads before any game: new units take their names
    // from them.
    if (std::filesystem::exists(root / "config")) g_text.Load(g_language);
    LoadUnitNames();
    delete g_gameMap;
    g_gameMap = new CGameMap;
    if (!std::filesystem::exists(root / "map" / "navaldist.tbl")) WriteStandInNavalTable(root / "map" / "navaldist.tbl");
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    return true;
}

inline void TearMachineWorldDown() {
    FreeUnitNames();
    CGameClock::Stop();
    delete g_gameMap;
    g_gameMap = nullptr;
    ShutdownMap();
    delete g_settings;
    g_settings = nullptr;
    CModifiers::Unload();
    g_global->Unload();
    delete g_global;
    g_global = nullptr;
    FreeProvinceArray();
}

// What one machine did: the batches it flushed, frame by frame, and its save.
struct STwoMachineRun {
    std::vector<TwoMachineBatch> batches;
    std::vector<int> sentTypes;
    std::string save;
    std::vector<uint32_t> researchStream;
    std::vector<int> clientOrderTypes;  // the types of the packets the client's orders sent the host
    std::string state;                  // what the run's inspection wrote before the save
    std::vector<std::string> failures;  // what went wrong in setting the machine up or saving
};

// What a run adds: a country played by the client's human (the host sees it as a remote human,
// the client makes its player object), the settings every machine starts its game with, packets
// of that client that reach the host before the frame of the given index, work of the client
// after each frame it played, and an inspection of the world before the save.
struct STwoMachineExtras {
    int clientCountry = 0;
    std::function<void(CSettings&)> settings;
    std::vector<std::pair<size_t, TwoMachinePacket>> clientPackets;
    std::function<void(size_t frame)> afterClientFrame;
    // The client's player's orders for each game hour, given on the host's world as it stands
    // after the frame before, as the client gives them: what they send reaches the host as that
    // client's packets, through its checks of who may ask what, and runs in the host's next frame.
    // They must send at once (ProcessRequestNow and the like): here as on the client, they run
    // nothing themselves.
    std::function<void(int hour)> clientOrders;
    std::function<std::string()> inspect;
    // Frames each machine runs: the host in each game hour, the client for each frame of the
    // host it receives (the later ones receive nothing). Every frame ends with the frame's tick.
    int hostFramesPerHour = 1;
    int clientFramesPerHostFrame = 1;
    // Where the client's frames tick, as the main loop's event budget allows: after this many of
    // the frame's due events, the rest running after the tick (0: after all of them); and only in
    // every nth of its frames, the others ending without one.
    int clientEventsBeforeTick = 0;
    int clientTickEveryNthFrame = 1;
    // The game file is a save this machine plays on from: its generators draw on from where the
    // save left them, as a loaded game's do (a game's start seeds them afresh).
    bool playOnFromSave = false;
};

// The host's orders of the seven-day game, in its first hour: Germany declares war on France and
// the Soviet Union on Poland, and Germany starts a project, whose progress then depends on the
// research draws of every machine. False when a country is missing or Germany has nothing to
// research.
inline bool DeclareTwoWarsAndAProject(int hour) {
    if (hour != 0) return true;
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    CVQCountry* soviets = GetCountry(CountryIdFromTag("SOV"));
    if (!germany || !soviets) return false;
    germany->RequestDeclareWar(CountryIdFromTag("FRA"));
    soviets->RequestDeclareWar(CountryIdFromTag("POL"));
    if (germany->tech_team.IsEmpty()) return false;
    CTechnologyTeam* team = germany->tech_team.GetHead();
    for (const auto& area : g_technologies) {
        if (!area) continue;
        for (const auto& application : area->applications) {
            if (!germany->CanResearchApplication(*application)) continue;
            germany->RequestStartProject(application->GetID(), team->GetID());
            return true;
        }
    }
    return false;
}

// The two machines' copy of the sample world, in a folder of its own for as long as it lives.
class CTwoMachineHarness {
public:
    explicit CTwoMachineHarness(const std::string& name = "vq_two_machines_")
        : m_root(ProcessFolder(name)) {
        BuildKeywordMap();
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        CopySampleFolders(m_root, {"db", "scenarios", "gfx", "map", "ai", "config"});
        SetDataRoot(m_root);
        InvalidateDataPathCache();
        // The logs are opened again in this folder.
        CloseLogFiles();
    }
    ~CTwoMachineHarness() {
        CloseLogFiles();
        SetDataRoot({});
        std::filesystem::remove_all(m_root);
    }
    CTwoMachineHarness(const CTwoMachineHarness&) = delete;
    CTwoMachineHarness& operator=(const CTwoMachineHarness&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    // Replaces the first `from` in a file of this world's copy (a test's own variant of the
    // sample data); false when the file does not hold it.
    bool EditWorldFile(const std::filesystem::path& relative, const std::string& from, const std::string& to) const {
        const std::filesystem::path path = m_root / relative;
        std::string text;
        {
            std::ifstream in(path, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const size_t at = text.find(from);
        if (at == std::string::npos) return false;
        text.replace(at, from.size(), to);
        std::ofstream(path, std::ios::binary) << text;
        return true;
    }

    // The packets this machine's flush sends, in order; then flushed, sent to the peers only
    // when `send`.
    static TwoMachineBatch TakeBatch(bool send = true) {
        TwoMachineBatch batch;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
            node->value->StampDate(GetCurrentDate());
            const std::span<const uint8_t> packet = node->value->GetPacket();
            batch.emplace_back(packet.begin(), packet.end());
        }
        CNetwork* const network = g_network;
        if (!send) g_network = nullptr;
        g_scheduler.FlushOutgoing();
        g_network = network;
        return batch;
    }

    // The tick that ends each frame of the program's main loop: the machine's own, run at once.
    static void Tick() { CVQEvent::ProcessNow(std::make_unique<CVQGenericEvent>(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID)); }

    static std::vector<int> TypesOf(const TwoMachineBatch& batch) {
        std::vector<int> types;
        for (const TwoMachinePacket& packet : batch)
            if (packet.size() >= 4) types.push_back(packet[2] | (packet[3] << 8));
        return types;
    }

    // One machine's game. The host plays `days` game days and calls `orders` at the start of each
    // hour (its player's and AI's orders); the client plays the host's batches.
    STwoMachineRun Play(bool host, int days, const std::vector<TwoMachineBatch>& hostBatches,
                        const std::function<void(int hour)>& orders = {},
                        const std::string& gameFile = "scenarios\\1936.vqg", const STwoMachineExtras& extras = {}) {
        STwoMachineRun run;
        const auto expect = [&run](bool holds, const char* what) {
            if (!holds) run.failures.emplace_back(what);
        };
        expect(BuildMachineWorld(m_root), "the map loads");
        CNetwork network;
        CPeer2Peer peer;
        CMemoryNetwork wire;
        std::unique_ptr<CMemoryTransport> hostEnd;
        std::unique_ptr<CMemoryTransport> clientEnd;
        g_network = &network;
        g_peer = &peer;
        if (host && (!extras.clientPackets.empty() || extras.clientOrders)) {
            // The client's end of the wire: it joins as player 1, playing the client's country.
            peer.SetTransportFactory([&wire] { return wire.MakeTransport(); });
            expect(peer.StartHost("Host", 0), "the host starts");
            clientEnd = wire.MakeTransport();
            clientEnd->Connect("127.0.0.1", peer.GetTransport()->GetPort(), 1, 0);
            peer.PumpNetwork();
            const uint8_t hello[] = {kNetMessageHello, 'c'};
            clientEnd->Send(clientEnd->GetHostConnection(), hello);
            peer.PumpNetwork();
            peer.m_slots[1].country = extras.clientCountry;
        }
        if (extras.clientCountry) g_humanPlayerFlags[extras.clientCountry] = host ? 2 : 1;
        if (!host) {
            // The client's peer talks to a host end the run drives.
            hostEnd = wire.MakeTransport();
            expect(hostEnd->StartHost(0, 4), "the host end listens");
            peer.SetTransportFactory([&wire] { return wire.MakeTransport(); });
            ConnectToHost("127.0.0.1", hostEnd->GetPort());
            while (hostEnd->Receive()) {
            }
            peer.PumpNetwork();
        }
        if (extras.clientCountry) {
            // Every machine holds the host's table as its player data gives it, names included:
            // the saves name the players beside their nations.
            for (int32_t number : {0, 1}) {
                SPlayerSlot& slot = peer.m_slots[number];
                slot.playerNumber = number;
                slot.name = number == 0 ? "Host" : "c";
                slot.hasName = true;
            }
            peer.m_slots[1].country = extras.clientCountry;
        }
        peer.m_networkGame = 1;
        peer.m_host = host ? 1 : 0;
        peer.m_playerCount = 2;
        peer.m_ownSlot = host ? 0 : 1;
        {
            if (extras.settings && g_settings) extras.settings(*g_settings);
            CVQGame game(gameFile.c_str(), kTwoMachineSeed);
            g_game = &game;
            expect(game.Init(), "the game starts");
            if (!extras.playOnFromSave) SeedRandom(kTwoMachineSeed);
            g_gameClock->SetDate(g_global->GetStartDate());
            // The client's orders for the coming hour, given as the client: this peer plays the
            // client's part while they are given, and what they sent goes to the host's end.
            int nextHour = 0;
            const auto giveClientOrders = [&] {
                if (!host || !extras.clientOrders) return;
                const bool idle = g_scheduler.IsImmediateEmpty();
                peer.m_host = 0;
                peer.m_ownSlot = 1;
                extras.clientOrders(nextHour);
                peer.m_host = 1;
                peer.m_ownSlot = 0;
                expect(!idle || g_scheduler.IsImmediateEmpty(), "the client's orders queue nothing here");
                TwoMachineBatch orders = TakeBatch(false);
                for (const TwoMachinePacket& packet : orders) {
                    if (packet.size() >= 4) run.clientOrderTypes.push_back(packet[2] | (packet[3] << 8));
                    std::vector<uint8_t> message{kNetMessageEvent};
                    message.insert(message.end(), packet.begin(), packet.end());
                    clientEnd->Send(clientEnd->GetHostConnection(), message);
                }
                peer.PumpNetwork();
            };
            size_t clientFrames = 0;
            // The due events of a frame and its tick: the client's as its extras say.
            const auto runAndTick = [&](const std::function<void()>& beforeTick) {
                const bool ticks = host || clientFrames++ % static_cast<size_t>(std::max(1, extras.clientTickEveryNthFrame)) == 0;
                const bool midHour = !host && ticks && extras.clientEventsBeforeTick > 0;
                if (midHour) {
                    for (int i = 0; i < extras.clientEventsBeforeTick && g_scheduler.RunOneDue(); ++i) {
                    }
                    Tick();
                }
                g_scheduler.RunAllDue();
                beforeTick();
                if (ticks && !midHour) Tick();
            };
            const auto frame = [&](const TwoMachineBatch* received) {
                for (const auto& [at, packet] : extras.clientPackets) {
                    if (!host || at != run.batches.size()) continue;
                    std::vector<uint8_t> message{kNetMessageEvent};
                    message.insert(message.end(), packet.begin(), packet.end());
                    clientEnd->Send(clientEnd->GetHostConnection(), message);
                    peer.PumpNetwork();
                }
                if (received) {
                    for (const TwoMachinePacket& packet : *received) {
                        std::vector<uint8_t> message{kNetMessageEvent};
                        message.insert(message.end(), packet.begin(), packet.end());
                        hostEnd->Broadcast(message, 0);
                    }
                    peer.PumpNetwork();
                }
                runAndTick([&] {
                    if (!host && extras.afterClientFrame) {
                        extras.afterClientFrame(run.batches.size());
                        g_scheduler.RunAllDue();
                    }
                    TwoMachineBatch sent = TakeBatch();
                    for (int type : TypesOf(sent)) run.sentTypes.push_back(type);
                    run.batches.push_back(std::move(sent));
                    giveClientOrders();
                });
                TraceFrame(game, host, run.batches.size());
            };
            // A frame in which nothing arrives: what it sends goes with the frame before.
            const auto idleFrame = [&] {
                runAndTick([&] {
                    TwoMachineBatch sent = TakeBatch();
                    for (int type : TypesOf(sent)) run.sentTypes.push_back(type);
                    for (TwoMachinePacket& packet : sent) run.batches.back().push_back(std::move(packet));
                });
            };
            if (host) {
                peer.StartGame();
                frame(nullptr);
                for (int hour = 0; hour < days * 24; ++hour) {
                    nextHour = hour + 1;
                    if (orders) orders(hour);
                    // The host's clock turns an hour into its date step, sent to everyone.
                    auto step = std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, VQRand());
                    step->SetSend(true);
                    step->SetRunLocally(true);
                    g_scheduler.Push(std::move(step), true);
                    frame(nullptr);
                    for (int more = 1; more < extras.hostFramesPerHour; ++more) idleFrame();
                }
            } else {
                for (const TwoMachineBatch& batch : hostBatches) {
                    frame(&batch);
                    for (int more = 1; more < extras.clientFramesPerHostFrame; ++more) idleFrame();
                }
            }
            if (extras.inspect) run.state = extras.inspect();
            // One name on both machines: the save names its own option file.
            expect(game.Save(kTwoMachineSave), "the game saves");
            run.save = ReadSave();
            run.researchStream = g_researchRandom.GetState();
            game.Shutdown();
            g_game = nullptr;
        }
        if (extras.clientCountry) g_humanPlayerFlags[extras.clientCountry] = 0;
        peer.LeaveNetworkGame();
        clientEnd.reset();
        g_network = nullptr;
        g_peer = nullptr;
        g_weatherPatterns.clear();
        TearMachineWorldDown();
        g_scheduler.RemoveAll();
        return run;
    }

private:
    // The game this machine saved last.
    std::string ReadSave() const {
        std::ifstream in(m_root / "scenarios" / "save games" / "lockstep.vqg", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // A hunt for the first frame where the machines part, switched on by VQ_TWO_MACHINE_TRACE:
    // both save after every 24th frame, and after every frame from VQ_TWO_MACHINE_TRACE_FROM to
    // _TO; the host keeps its saves, the client compares its own with the host's of the same
    // frame and prints the first difference.
    void TraceFrame(CVQGame& game, bool host, size_t frame) {
        static std::map<size_t, std::string> hostSaves;
        if (!std::getenv("VQ_TWO_MACHINE_TRACE")) return;
        const auto number = [](const char* name) {
            const char* text = std::getenv(name);
            return text ? static_cast<size_t>(std::atol(text)) : size_t{0};
        };
        const bool dense = frame >= number("VQ_TWO_MACHINE_TRACE_FROM") && frame <= number("VQ_TWO_MACHINE_TRACE_TO");
        if ((frame % 24 != 0 && !dense) || !game.Save(kTwoMachineSave)) return;
        if (host) {
            hostSaves[frame] = ReadSave();
            return;
        }
        const auto kept = hostSaves.find(frame);
        if (kept == hostSaves.end()) return;
        const std::string difference = FirstSaveDifference(kept->second, ReadSave(), kPerMachineKeys);
        std::fprintf(stderr, "trace frame %zu (game hour %d): %s\n", frame,
                     static_cast<int>(GetCurrentDate().GetTotalHours()), difference.empty() ? "same" : difference.c_str());
        hostSaves.erase(kept);
    }

    std::filesystem::path m_root;
};

// While it lives, the working folder is a world copy's folder, where the computer players write
// their invasion log; the log is closed on the way in and out, so no run writes into another's.
class CInvasionLogFolder {
public:
    explicit CInvasionLogFolder(const std::filesystem::path& root)
        : m_root(root), m_previous(std::filesystem::current_path()) {
        CloseInvasionLog();
        std::filesystem::current_path(m_root);
    }
    ~CInvasionLogFolder() {
        CloseInvasionLog();
        std::filesystem::current_path(m_previous);
    }
    CInvasionLogFolder(const CInvasionLogFolder&) = delete;
    CInvasionLogFolder& operator=(const CInvasionLogFolder&) = delete;

    // The log as written so far.
    std::string Read() const {
        CloseInvasionLog();
        std::ifstream in(m_root / "invasions.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

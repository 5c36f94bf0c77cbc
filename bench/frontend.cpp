// The front end over full-size game files (2,600 provinces and 120 countries with their armies, as
// the saved-game bench builds them, padded to 5 MB; 32 selectable nations, the most a panel shows):
// listing 100 saved games, drawing the single-player page with 32 shields, the game file's checksum
// over 10 MB, and the lobby sending one saved game to 7 clients over ENet on the loopback, from the
// host's choice to the last client holding the file (the host's copy is compressed beforehand).
#include "core/Bzip.h"
#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "core/Identity.h"
#include "events/EventCatalogue.h"
#include "events/EventClasses.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndLobby.h"
#include "frontend/FrontEndRows.h"
#include "frontend/FrontEndSinglePlayer.h"
#include "frontend/FrontFile.h"
#include "frontend/FrontendScenario.h"
#include "persistence/ScenarioInformation.h"
#include "platform/DataPath.h"
#include "platform/NetTransport.h"
#include "shell/Interface.h"
#include "shell/Settings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Province ids run from 1 to kFrontProvinces - 1, here 1 to 2599: the loops in MakeFrontSavedGame
// neither write id 0 nor reach 2600.
constexpr int kFrontProvinces = 2600;
constexpr int kFrontCountries = 120;
constexpr int kFrontNations = 32;
constexpr size_t kFrontFileBytes = 5u << 20;

// Maps a zero-based index to a country id, starting at 1 and stepping over kCountryAliens. The
// index whose id would be kCountryAliens gets the next one, and later indices shift with it, so no
// two indices share an id.
int FrontCountryId(int index) { return index + 1 < kCountryAliens ? index + 1 : index + 2; }

// A saved game: the header with its nations and player lines, then the world, padded with
// province blocks to the size asked for.
std::string MakeFrontSavedGame(size_t bytes) {
    std::string text = "name = \"Bench\"\nheader = { name = \"Bench\" saved = yes\n";
    // The nations are the first 32 indices of the same mapping that numbers the 120 countries
    // below, so each nation in the header also has a country block in the world.
    for (int n = 0; n < kFrontNations; ++n)
        text += std::string(CountryTagFromId(FrontCountryId(n))) + " = { playername = \"" +
                CountryTagFromId(FrontCountryId(n)) + " : Player" + std::to_string(n) + "\" }\n";
    text += "}\nglobaldata = { }\n";
    // Integer division gives 2599 / 120 = 21 provinces a country. Country 0 holds 1 to 21, country
    // 1 holds 22 to 42, and the last holds 2500 to 2520; provinces 2521 to 2599 stay without an
    // owner.
    const int share = (kFrontProvinces - 1) / kFrontCountries;
    for (int c = 0; c < kFrontCountries; ++c) {
        text += std::string("country = { tag = ") + CountryTagFromId(FrontCountryId(c)) + " capital = " +
                std::to_string(1 + c * share) + " ownedprovinces = { ";
        for (int p = 1 + c * share; p < 1 + (c + 1) * share; ++p) text += std::to_string(p) + " ";
        text += "}\n";
        // The armies stand in the country's first five provinces, which needs a share of at least
        // 5 to keep them on their own land. Five armies of five divisions make 25 divisions a
        // country and 3,000 in the file.
        for (int a = 0; a < 5; ++a) {
            text += "  landunit = { name = \"Army\" location = " + std::to_string(1 + c * share + a) + "\n";
            for (int d = 0; d < 5; ++d)
                text += "    division = { name = \"Division\" type = infantry model = 0 strength = 90 }\n";
            text += "  }\n";
        }
        text += "}\n";
    }
    // Province blocks with the spread of values a played game has, so the file compresses as one.
    std::mt19937 random(1936);
    // Captured by reference, so each call advances the one generator. Its seed is a constant, so a
    // build writes the same file on every run and timings can be compared.
    auto value = [&random](unsigned range) { return std::to_string(random() % range); };
    // The size ends this loop, not the province count. After 2599 the id wraps to 2599 % 2599 + 1
    // = 1, so the same ids come round again with new values.
    for (int p = 1; text.size() < bytes; p = p % (kFrontProvinces - 1) + 1)
        text += "province = { id = " + std::to_string(p) + " ic = " + value(40) + "." + value(1000) + " infra = 0." +
                value(1000) + " manpower = " + value(20) + "." + value(100) + " oilpool = " + value(5000) +
                " supplypool = " + value(20000) + "." + value(100) + " }\n";
    // The loop overshoots by up to one block; cutting here makes the length exact, and the text
    // can therefore end in the middle of a province block.
    text.resize(bytes);
    return text;
}

// A data folder of its own: the sample world's pictures, fonts and texts linked, the game files
// written. Removed with the object.
struct SFrontFolder {
    fs::path root;

    // The random suffix keeps folders with the same name apart, between runs and between
    // processes. Making the folder does not direct the game to it: the caller still has to call
    // SetDataRoot and InvalidateDataPathCache.
    explicit SFrontFolder(const std::string& name)
        : root(fs::temp_directory_path() / ("vq_bench_" + name + "_" + std::to_string(std::random_device()()))) {
        fs::create_directories(root);
        for (const char* folder : {"gfx", "config"}) fs::create_directory_symlink(fs::path(VQ_DATA_DIR) / folder, root / folder);
    }
    // Log files are closed before the folder that may hold them goes. remove_all deletes the links
    // to gfx and config without following them, so the sample data stays, and the error_code form
    // keeps a failed removal from throwing out of a destructor.
    ~SFrontFolder() {
        CloseLogFiles();
        SetDataRoot({});
        std::error_code error;
        fs::remove_all(root, error);
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, and
    // callers can link or read it straight away. Binary mode keeps the byte count equal to the
    // string's size.
    void Write(const fs::path& relative, const std::string& bytes) const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
};

// One 5 MB saved game under 100 names (hard links: the disk holds it once).
void WriteHundredSavedGames(const SFrontFolder& folder, const fs::path& relativeFolder) {
    folder.Write(relativeFolder / "game000.vqg", MakeFrontSavedGame(kFrontFileBytes));
    for (int i = 1; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "game%03d.vqg", i);
        // A hard link needs an existing target on the same file system, so game000.vqg is written
        // first and the links sit beside it.
        fs::create_hard_link(folder.root / relativeFolder / "game000.vqg", folder.root / relativeFolder / name);
    }
}

void BM_FillScenarioListHundredSavedGames(benchmark::State& state) {
    const bool titles = state.range(0) != 0;
    SFrontFolder folder("frontlist");
    WriteHundredSavedGames(folder, "scenarios/save games");
    SetDataRoot(folder.root);
    InvalidateDataPathCache();
    BuildKeywordMap();
    CSettings settings;
    g_settings = &settings;
    for (auto _ : state) {
        // A fresh list for each pass keeps the count at 100 instead of growing; making and
        // destroying the list is part of the measured time.
        CFEListBox list(200, 214);
        if (!FillScenarioList(list, "scenarios\\save games", titles) || list.GetCount() != 100)
            state.SkipWithError("the saved games were not listed");
        benchmark::DoNotOptimize(list.GetCount());
    }
    // The global points at a local object, so it is cleared before the settings go out of scope.
    g_settings = nullptr;
    DeleteScenarioInformation();
}
// Without titles as the single-player page lists saved games; with them as it lists scenarios.
BENCHMARK(BM_FillScenarioListHundredSavedGames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SinglePlayerPageWith32Shields(benchmark::State& state) {
    SFrontFolder folder("frontpage");
    folder.Write("scenarios/save games/big.vqg", MakeFrontSavedGame(kFrontFileBytes));
    SetDataRoot(folder.root);
    InvalidateDataPathCache();
    BuildKeywordMap();
    CSettings settings;
    g_settings = &settings;
    g_video = new CVideo;
    // The video mode and the fonts are set up before the page is built, and the inner block below
    // destroys the page before the sprites and the video are released.
    g_video->SetVideoMode(1024, 768, 16, 1);
    LoadStartupFonts(0);
    {
        CFrontEndSinglePlayer page;
        // The folder holds a single saved game, so the first row is the one to pick. With an empty
        // list or a row of another type nothing is picked, and the shield check below is left to
        // report it.
        auto* node = page.GetSavedGameList().GetHeadNode();
        auto* row = node ? dynamic_cast<CFrontEndEntry*>(node->value) : nullptr;
        if (row) page.PickFile(*row);
        CFrontendScenario* panel = page.GetScenarioPanel();
        if (!panel || panel->GetShieldCount() != kFrontNations) {
            state.SkipWithError("the panel did not show 32 shields");
        } else {
            // A nation is selected before the loop, so the frames are drawn with that choice made;
            // loading the file and building the panel stay outside the measurement.
            panel->SelectNation(panel->GetShield(5)->m_nation);
            for (auto _ : state) page.Draw(0);
        }
    }
    FreeFrontEndSprites();
    DeleteScenarioInformation();
    ClearNationReplacements();
    CloseVideo();
    delete g_video;
    g_video = nullptr;
    g_settings = nullptr;
}
BENCHMARK(BM_SinglePlayerPageWith32Shields)->Unit(benchmark::kMillisecond);

void BM_GameFileChecksumTenMegabytes(benchmark::State& state) {
    SFrontFolder folder("frontsum");
    std::string bytes(10u << 20, '\0');
    std::mt19937 random(7);
    // Keeps the low 8 bits of each random number, so the content spans all byte values. The
    // constant seed makes it the same on every run.
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    folder.Write("scenarios/big.vqg", bytes);
    SetDataRoot(folder.root);
    InvalidateDataPathCache();
    for (auto _ : state) benchmark::DoNotOptimize(GameFileChecksum("scenarios\\big.vqg", 4711));
    // Lets the report show a throughput: each pass counts as 10,485,760 bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GameFileChecksumTenMegabytes)->Unit(benchmark::kMillisecond);

// ---- The lobby's transfer over ENet ---------------------------------------------------------------------

struct SFrontMachine {
    explicit SFrontMachine(const std::string& name) : folder(name) {}
    // Declared first and so destroyed last: the network, pages and settings of the machine are
    // gone before its folder is removed.
    SFrontFolder folder;
    CNetwork network;
    CPeer2Peer peer;
    CNewFrontEnd frontEnd;
    CInterface interface;
    CSettings settings;
};

// Plays all machines of a lobby in one process and one thread by pointing the game's globals at
// one machine at a time. Code that reads those globals must run after Activate for the right
// machine. The scheduler is not switched but shared by all.
class CFrontLobbyRun {
public:
    void Activate(SFrontMachine& m) {
        CloseLogFiles();
        SetDataRoot(m.folder.root);
        // The same relative path names a different file on each machine, so paths cached for the
        // previous one must not be reused.
        InvalidateDataPathCache();
        g_network = &m.network;
        g_peer = &m.peer;
        g_frontEnd = &m.frontEnd;
        g_interface = &m.interface;
        g_settings = &m.settings;
    }
    // One turn of a machine: take in what arrived, run the events now due, then send what they
    // produced. The flush comes before the next Activate, so outgoing messages leave while this
    // machine's network is still the current one.
    void Step(SFrontMachine& m) {
        Activate(m);
        m.peer.PumpNetwork();
        g_scheduler.RunAllDue();
        g_scheduler.FlushOutgoing();
    }
    // Every machine in turn until the condition holds; false after 60 s.
    template <class Condition>
    bool Until(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            // The condition is tested after a full round, so the last machine in the list is the
            // active one when Until returns. Callers that need another must activate it again.
            for (auto& m : machines) Step(*m);
            if (condition()) return true;
        }
        return false;
    }
    template <class Page>
    Page& Show(SFrontMachine& m) {
        Activate(m);
        m.frontEnd.SetActive(true);
        m.frontEnd.SetCurrentPage(std::make_unique<Page>());
        auto& page = static_cast<Page&>(*m.frontEnd.GetCurrentPage());
        // Timer ticks are fed in by hand until the page's countdown reaches zero, so it is ready
        // for use on return. The events queued meanwhile are then dropped from the shared
        // scheduler, whichever machine they belong to.
        CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
        while (page.GetEventCountdown() > 0) page.HandleEvent(&tick);
        g_scheduler.RemoveAll();
        return page;
    }
    // The cast is unchecked: it holds only while machine 0 shows the CFrontEndHost page that SetUp
    // gave it.
    CFrontEndHost& Host() { return static_cast<CFrontEndHost&>(*machines[0]->frontEnd.GetCurrentPage()); }

    // The host with the saved game, its compressed copy made, and the clients in its lobby.
    bool SetUp(int clients) {
        // The host must be entry 0, since Host and the benchmark look for it there. The entries
        // are held by pointer, so this reference and the globals stay valid as clients are added.
        machines.push_back(std::make_unique<SFrontMachine>("lobbyhost"));
        SFrontMachine& host = *machines[0];
        host.folder.Write("scenarios/save games/big.vqg", MakeFrontSavedGame(kFrontFileBytes));
        Activate(host);
        BuildKeywordMap();
        g_video = new CVideo;
        g_video->SetVideoMode(1024, 768, 16, 1);
        LoadStartupFonts(0);
        CBzip bzip;
        if (!CompressGameFile(bzip, "scenarios\\save games\\big.vqg", "scenarios\\save games\\big.bz2", 9)) return false;
        // The copy must count as newer than the game file.
        fs::last_write_time(host.folder.root / "scenarios/save games/big.bz2",
                            fs::last_write_time(host.folder.root / "scenarios/save games/big.vqg") + std::chrono::seconds(2));
        host.settings.SetPlayerName("Host");
        if (!host.peer.StartHost("Host", 0, "127.0.0.1")) return false;
        // StartHost was given port 0, so the port actually opened is read back from the transport
        // for the clients to connect to.
        const uint16_t port = host.peer.GetTransport()->GetPort();
        Show<CFrontEndHost>(host);
        for (int c = 1; c <= clients; ++c) {
            machines.push_back(std::make_unique<SFrontMachine>("lobbyclient" + std::to_string(c)));
            SFrontMachine& client = *machines.back();
            client.settings.SetPlayerName("Client" + std::to_string(c));
            Activate(client);
            client.peer.m_networkGame = 1;
            ConnectToHost("127.0.0.1", port);
            // The hello goes out only after the host's version has arrived and the client page is
            // up.
            if (!Until([&] { return client.peer.HasRemoteVersion(); })) return false;
            Show<CFrontEndClient>(client);
            client.peer.SendHello("Client" + std::to_string(c));
            // Clients join one at a time, so the client at index c gets player number c. For c = 3
            // the host must count 4 players, itself included, before the next one connects.
            if (!Until([&] { return client.peer.m_ownPlayerNumber == c && host.peer.m_playerCount == c + 1; })) return false;
        }
        return true;
    }
    // Also serves after a SetUp that stopped halfway. Each machine is activated to drop its page
    // and leave the game with its own globals in place; the scheduler is emptied before the
    // machines are destroyed, so no queued event outlives them.
    void TearDown() {
        for (auto& m : machines) {
            Activate(*m);
            m->frontEnd.SetCurrentPage(nullptr);
            m->peer.LeaveNetworkGame();
        }
        g_scheduler.RemoveAll();
        machines.clear();
        FreeFrontEndSprites();
        DeleteScenarioInformation();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
        g_frontEnd = nullptr;
        g_interface = nullptr;
        g_settings = nullptr;
    }

    std::vector<std::unique_ptr<SFrontMachine>> machines;
};

void BM_LobbySendsTheSavedGameToSevenClients(benchmark::State& state) {
    double seconds = 0;
    double chunks = 0;
    double compressed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CFrontLobbyRun run;
        if (!run.SetUp(7)) {
            state.SkipWithError("the lobby did not form");
            run.TearDown();
            break;
        }
        // SetUp leaves the last client active, and the host's list and file choice need the host's
        // globals.
        run.Activate(*run.machines[0]);
        CFrontEndEntry* row = nullptr;
        for (auto* node = run.Host().GetGameList().GetHeadNode(); node; node = node->next)
            if (auto* entry = dynamic_cast<CFrontEndEntry*>(node->value); entry && entry->GetRowName() == "big") row = entry;
        if (!row) {
            state.SkipWithError("the saved game is not in the host's list");
            run.TearDown();
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        run.Host().ChooseGameFile(*row);
        g_scheduler.FlushOutgoing();
        // A client counts as done once its page names a game file; a client showing another page
        // or none keeps the wait going.
        const bool done = run.Until([&] {
            for (size_t c = 1; c < run.machines.size(); ++c) {
                auto* page = dynamic_cast<CFrontEndClient*>(run.machines[c]->frontEnd.GetCurrentPage());
                if (!page || page->GetGameFile().empty()) return false;
            }
            return true;
        });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!done) state.SkipWithError("not every client took the file");
        // Read before TearDown, which deletes the host's folder along with the file.
        compressed = static_cast<double>(fs::file_size(run.machines[0]->folder.root / "scenarios/save games/big.bz2"));
        // Rounds up to whole chunks of 2048 bytes: 5,000 bytes give 7,047 / 2048 = 3 chunks. The
        // sum grows over the iterations, as the seconds do.
        chunks += static_cast<double>((static_cast<size_t>(compressed) + 2047) / 2048);
        run.TearDown();
        state.ResumeTiming();
    }
    // One chunk is in flight per receiver: the time per chunk is the round trip of a chunk and
    // its acknowledgement, with the other receivers' turns in between.
    state.counters["compressed_bytes"] = compressed;
    state.counters["chunks_per_client"] = chunks / static_cast<double>(state.iterations());
    // Both sums cover all iterations, so the quotient is an average: 6 s over 3 transfers of 1,000
    // chunks gives 6,000 / 3,000 = 2 ms. The seven clients are served side by side and their
    // chunks are not added up. Without a finished run it reports 0.
    state.counters["ms_per_chunk"] = chunks > 0 ? seconds * 1000.0 / chunks : 0;
}
// Wall-clock time is reported, so time spent waiting on the loopback counts too. The iteration
// count is fixed at 3, as each one forms a whole new lobby outside the timing.
BENCHMARK(BM_LobbySendsTheSavedGameToSevenClients)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

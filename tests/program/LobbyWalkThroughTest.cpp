// Two copies of the real program on this machine, joined over the loopback: the host goes from the
// main menu through the multiplayer pages to its lobby, picks the sample scenario and Germany; the
// client, whose copy of the world lacks the scenario, joins by typing the address, receives the
// file, picks France; the host starts, and both play one game on the host's hours. The host
// pauses every machine; each saves from its console, and the two saves are one game. Each program
// is driven by a walk script (src/engine/WalkScript.h) that waits for what the other one does.
#include "FreePort.h"
#include "ProgramFixture.h"
#include "SaveDiff.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace program_fixture;

class LobbyWalkThroughTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        LinkMapTables(m_root);
        m_host = m_root / "host";
        m_client = m_root / "client";
        // Each machine gets its own copy of the world (the map tables linked).
        for (const fs::path& machine : {m_host, m_client}) {
            fs::create_directories(machine);
            for (const fs::directory_entry& entry : fs::directory_iterator(m_root))
                if (entry.path() != m_host && entry.path() != m_client)
                    fs::copy(entry.path(), machine / entry.path().filename(),
                             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        }
        fs::remove(m_client / "scenarios" / "1936.vqg");
    }

    // Runs the program in one machine's folder driven by the walk script, its clock following the
    // passes; answers its exit code.
    static int RunIn(const fs::path& folder, const std::string& input, const std::string& script) {
        std::ofstream(folder / "walk.txt", std::ios::binary) << script;
        const std::string command = "cd '" + folder.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                    input + " VQ_WALK=walk.txt VQ_CLOCK_TICKS_PER_PASS=1" +
                                    " ASAN_OPTIONS=detect_leaks=1:${ASAN_OPTIONS:-} timeout " +
                                    std::to_string(kProgramTimeLimit) + " '" VQ_PROGRAM "' > stdout.txt 2> stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string ReadIn(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The game's minimap in the lower left corner: its sea and its land.
    static bool ShowsTheGame(const std::string& screenshot) {
        int width = 0;
        int height = 0;
        const std::vector<uint32_t> screen = ScreenPixels(screenshot, width, height);
        if (width != 1024 || height != 768) return false;
        int sea = 0;
        int land = 0;
        for (int y = height - 112; y < height; ++y)
            for (int x = 0; x < 260; ++x) {
                const uint32_t pixel = screen[static_cast<size_t>(y) * 1024u + static_cast<size_t>(x)];
                sea += pixel == 0x284682u;
                land += pixel == 0x6E9650u;
            }
        return sea > 2000 && land > 300;
    }

    fs::path m_host;
    fs::path m_client;
};

TEST_F(LobbyWalkThroughTest, TwoProgramsGoFromTheMenuThroughTheLobbiesIntoOneGame) {
    // Host: multiplayer, TCP/IP, host, the sample scenario, Germany; the start button once it is
    // lit (every slot holds a nation: the client has chosen), the start box's button. An hour in,
    // it pauses every machine and saves from its console, takes a picture, and stays until the
    // client has saved in the pause too.
    const std::string host = R"(
        wait page main
        click 512,425
        wait page connection
        click 512,366
        wait page tcpip
        click 512,366
        wait page host
        click 60,88
        wait not pixel 444,94 C4BAA0
        click 444,94
        wait 200000 pixel 910,712 B89A74
        click 934,718
        wait game
        wait window CStartupBox
        click 383,438
        wait date 1936 1 1 1
        type {Pause}
        wait paused
        type {F12}save together{Return}
        wait file scenarios/together.vqg
        type {F12}
        wait not window CConsole
        shot
        wait 200000 exists ../client/scenarios/together.vqg
    )";
    // Client: multiplayer, TCP/IP, the address typed into its box, join; a picture of its lobby
    // once the file is here and the host holds Germany, then France; the start box's button once
    // the game runs, and the save and a picture once the host's pause holds.
    const std::string client = R"(
        wait page main
        click 512,425
        wait page connection
        click 512,366
        wait page tcpip
        click 420,515
        type 127.0.0.1
        click 512,406
        wait 200000 exists scenarios/1936.vqg
        wait 200000 pixel 444,94 CC0000
        wait not pixel 372,94 C4BAA0
        shot
        click 372,94
        wait 200000 game
        wait window CStartupBox
        click 383,438
        wait 200000 paused
        type {F12}save together{Return}
        wait file scenarios/together.vqg
        type {F12}
        wait not window CConsole
        shot
    )";
    // A port of its own, so that a running game or another test run cannot meet this one.
    const std::string port = "VQ_NET_PORT=" + std::to_string(FreeLoopbackPort());
    auto hosting = std::async(std::launch::async, [&] { return RunIn(m_host, port, host); });
    // The client joins once the host listens (or gives up when the host has ended).
    bool listening = false;
    for (int wait = 0; wait < kProgramTimeLimit * 10 && !listening; ++wait) {
        if (hosting.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
        listening = ReadIn(m_host / "netlog.txt").find("I AM HOST") != std::string::npos;
    }
    EXPECT_TRUE(listening);
    const int clientExit = RunIn(m_client, port, client);
    const int hostExit = hosting.get();
    EXPECT_EQ(hostExit, 0) << ReadIn(m_host / "stderr.txt");
    EXPECT_EQ(clientExit, 0) << ReadIn(m_client / "stderr.txt");
    for (const fs::path& machine : {m_host, m_client}) EXPECT_EQ(ReadIn(machine / "Error.txt"), "") << machine;

    // The client received the host's game file.
    EXPECT_EQ(ReadIn(m_client / "scenarios" / "1936.vqg"), ReadIn(m_host / "scenarios" / "1936.vqg"));
    EXPECT_NE(ReadIn(m_host / "netlog.txt").find("Sending 2 (APPMSG_SCENARIO)"), std::string::npos);

    // The client's lobby with the file taken: the panel's shields, Germany's held by the host.
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> lobby = ScreenPixels(ReadIn(m_client / "ScreenSave0.bmp"), width, height);
    ASSERT_EQ(width, 1024);
    constexpr uint32_t kPageFace = 0xC4BAA0u;
    EXPECT_EQ(lobby[600u * 1024u + 1000u], kPageFace);  // beside the dark grounds of its texts
    EXPECT_EQ(lobby[94u * 1024u + 444u], 0xCC0000u) << "Germany's shield";
    EXPECT_NE(lobby[94u * 1024u + 372u], kPageFace) << "France's shield";

    // Both play: the map's minimap on each screen, the host's hours arriving at the client.
    EXPECT_TRUE(ShowsTheGame(ReadIn(m_host / "ScreenSave0.bmp")));
    EXPECT_TRUE(ShowsTheGame(ReadIn(m_client / "ScreenSave1.bmp")));
    EXPECT_NE(ReadIn(m_client / "netlog.txt").find("Recieved 318 (_CVQEVT_TIMER_DATE_)"), std::string::npos);

    // Saved in the pause at one hour (the client once the pause reached it), the two games agree but for what each machine keeps for
    // itself: its identity counter, its messages, and the host's own generator, computer players'
    // preferences and running state, and pending event checks.
    const std::string hostSave = ReadIn(m_host / "scenarios" / "together.vqg");
    const std::string clientSave = ReadIn(m_client / "scenarios" / "together.vqg");
    ASSERT_FALSE(hostSave.empty());
    ASSERT_FALSE(clientSave.empty());
    const std::vector<std::string> perMachine = {"header/id",         "eyr",       "history", "delayed_events",
                                                 "globaldata/random", "country/ai", "country/aistate"};
    EXPECT_EQ(FirstSaveDifference(hostSave, clientSave, perMachine), "");
    EXPECT_NE(FirstSaveDifference(hostSave, clientSave, {"header/id"}), "") << "the machines' own parts differ";
}

}  // namespace

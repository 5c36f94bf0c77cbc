// Two copies of the real program on this machine, joined over the loopback: the host goes from the
// main menu through the multiplayer pages to its lobby, picks the sample scenario and Germany; the
// client, whose copy of the world lacks the scenario, joins by typing the address, receives the
// file, picks France; the host starts, and both play one game on the host's hours. The host
// pauses every machine; each saves from its console, and the two saves are one game.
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

    // Runs the program in one machine's folder; answers its exit code.
    static int RunIn(const fs::path& folder, const std::string& input) {
        const std::string command = "cd '" + folder.string() +
                                    "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + input +
                                    " ASAN_OPTIONS=detect_leaks=1:${ASAN_OPTIONS:-} timeout 200 '" VQ_PROGRAM
                                    "' > stdout.txt 2> stderr.txt";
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
    // Host: multiplayer, TCP/IP, host, the sample scenario, Germany; then the start button and
    // the start box's button, again and again until the client has chosen (the start button
    // stays disabled until then; later clicks fall on the map).
    std::string host = "10:512,425;20:512,366;30:512,366;40:60,88;50:444,94";
    // Client: multiplayer, TCP/IP, the address box, join; France once the file is here; the
    // start box's button.
    std::string client = "10:512,425;20:512,366;40:420,515;150:512,406;700:372,94";
    // Not after the host's pause at 2000: a click there falls on the game's own buttons.
    for (int pass = 1000; pass <= 1750; pass += 250) {
        host += ";" + std::to_string(pass) + ":934,718;" + std::to_string(pass + 125) + ":383,438";
        client += ";" + std::to_string(pass + 125) + ":383,438";
    }
    // A port of its own, so that a running game or another test run cannot meet this one.
    const std::string port = "VQ_NET_PORT=" + std::to_string(FreeLoopbackPort()) + " ";
    auto hosting = std::async(std::launch::async, [&] {
        return RunIn(m_host, port + "VQ_CLICKS='" + host +
                                 "' VQ_TYPE_AFTER_FRAMES='2000:{Pause};2100:{F12}save together{Return};2104:{F12}' "
                                 "VQ_SCREENSHOT_AFTER_FRAMES=2400 VQ_QUIT_AFTER_FRAMES=3400");
    });
    // The client joins once the host listens.
    bool listening = false;
    for (int wait = 0; wait < 600 && !listening; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        listening = ReadIn(m_host / "netlog.txt").find("I AM HOST") != std::string::npos;
    }
    EXPECT_TRUE(listening);
    const int clientExit = RunIn(m_client, port + "VQ_CLICKS='" + client +
                                               "' VQ_TYPE_AFTER_FRAMES='60:127.0.0.1;2800:{F12}save together{Return};2804:{F12}' "
                                               "VQ_SCREENSHOT_AFTER_FRAMES=600,2400 VQ_QUIT_AFTER_FRAMES=2900");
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
    EXPECT_EQ(lobby[300u * 1024u + 1000u], kPageFace);
    EXPECT_EQ(lobby[94u * 1024u + 444u], 0xCC0000u) << "Germany's shield";
    EXPECT_NE(lobby[94u * 1024u + 372u], kPageFace) << "France's shield";

    // Both play: the map's minimap on each screen, the host's hours arriving at the client.
    EXPECT_TRUE(ShowsTheGame(ReadIn(m_host / "ScreenSave0.bmp")));
    EXPECT_TRUE(ShowsTheGame(ReadIn(m_client / "ScreenSave1.bmp")));
    EXPECT_NE(ReadIn(m_client / "netlog.txt").find("Recieved 318 (_CVQEVT_TIMER_DATE_)"), std::string::npos);

    // Saved in the pause at one hour (the client saves long after the host paused, whichever of
    // the two runs slower), the two games agree but for what each machine keeps for
    // itself: its identity counter, its messages, and the host's own generator, computer players'
    // preferences, pending event checks and transport marks.
    const std::string hostSave = ReadIn(m_host / "scenarios" / "together.vqg");
    const std::string clientSave = ReadIn(m_client / "scenarios" / "together.vqg");
    ASSERT_FALSE(hostSave.empty());
    ASSERT_FALSE(clientSave.empty());
    const std::vector<std::string> perMachine = {"header/id", "eyr", "history", "delayed_events", "globaldata/random",
                                                 "country/ai", "country/landunit/target",
                                                 "country/landunit/staging_province"};
    EXPECT_EQ(FirstSaveDifference(hostSave, clientSave, perMachine), "");
    EXPECT_NE(FirstSaveDifference(hostSave, clientSave, {"header/id"}), "") << "the machines' own parts differ";
}

}  // namespace

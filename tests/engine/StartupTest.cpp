// Start-up: the command line, "settings.cfg", the clock's failure report, and a start whose
// video fails (reported, torn down by Shutdown, ended with a non-zero code).
#include "engine/Startup.h"

#include "EngineTestSupport.h"
#include "core/GameClock.h"
#include "core/ModFolder.h"
#include "core/Text.h"
#include "engine/Input.h"
#include "engine/draw/Video.h"
#include "engine/sound/Song.h"
#include "engine/sound/Sound.h"
#include "events/net/Network.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// Puts the start-up values back to the defaults in force before the command line is read.
void ResetStartupValues() {
    g_windowed = 0;
    g_debugFlag = 0;
    // Goes through the setter, because the tests also expect g_modFolderPrefix to be empty again,
    // not just the folder's name.
    SetModFolder("");
    g_language = 0;
    g_musicOff = 0;
    g_introEnabled = 1;
    g_screenWidth = 1024;
    g_screenHeight = 768;
}

// The defaults here must match those in ResetStartupValues. A case then names only the fields it
// changes, and the comparison also catches a value that changed without being named.
struct SStartupValues {
    int windowed = 0;
    int debug = 0;
    std::string modFolder = "";
    int language = 0;
    int musicOff = 0;
    int introEnabled = 1;
    int width = 1024;
    int height = 768;
    friend bool operator==(const SStartupValues&, const SStartupValues&) = default;
    // Lets a failed EXPECT_EQ print the values in words; without it GoogleTest would show raw
    // bytes.
    friend std::ostream& operator<<(std::ostream& out, const SStartupValues& v) {
        return out << "windowed " << v.windowed << " debug " << v.debug << " mod '" << v.modFolder << "' language "
                   << v.language << " musicOff " << v.musicOff << " intro " << v.introEnabled << " " << v.width << "x"
                   << v.height;
    }
};

SStartupValues CurrentValues() {
    // The values are matched to the fields by position. Most are integers, so two in the wrong
    // order would still compile.
    return {g_windowed, g_debugFlag, g_modFolder, g_language, g_musicOff, g_introEnabled, g_screenWidth, g_screenHeight};
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStartupValues(); }
    void TearDown() override { ResetStartupValues(); }
};

TEST_F(StartupTest, CommandLineSetsWindowedDebugAndModFolder) {
    // Longer than the 99 characters that are read. Alone, the first 99 become the folder's name;
    // after "WINDOWED " nine are used up and 99 - 9 = 90 remain.
    const std::string longName(120, 'm');
    const struct {
        const char* name;
        std::string commandLine;
        // With a show state of 0 the argument is not taken as a mod folder.
        int showState;
        // "WINDOWED" counts only in capitals and at the start, while "debug" is taken in any case.
        // Whatever else stands as the argument becomes the mod folder.
        SStartupValues expected;
        std::string prefix;
    } kCases[] = {
        {"empty", "", kShowNormal, {}, ""},
        {"windowed alone", "WINDOWED", kShowNormal, {.windowed = 1}, ""},
        {"windowed and debug", "WINDOWED DEBUG", kShowNormal, {.windowed = 1, .debug = 1}, ""},
        {"any ninth character", "WINDOWEDxdebug", kShowNormal, {.windowed = 1, .debug = 1}, ""},
        {"lower case is a mod folder", "windowed", kShowNormal, {.modFolder = "windowed"}, "windowed\\"},
        {"debug in any case", "DeBuG", kShowNormal, {.debug = 1}, ""},
        {"windowed with a mod", "WINDOWED mymod", kShowNormal, {.windowed = 1, .modFolder = "mymod"}, "mymod\\"},
        {"no mod without a show state", "mymod", 0, {}, ""},
        {"99 characters are read", longName, kShowNormal, {.modFolder = longName.substr(0, 99)},
         longName.substr(0, 99) + "\\"},
        {"argument from the tenth of 99", "WINDOWED " + longName, kShowNormal,
         {.windowed = 1, .modFolder = longName.substr(0, 90)}, longName.substr(0, 90) + "\\"},
    };
    for (const auto& c : kCases) {
        ResetStartupValues();
        ParseCommandLine(c.commandLine.c_str(), c.showState);
        EXPECT_EQ(CurrentValues(), c.expected) << c.name;
        EXPECT_EQ(g_modFolderPrefix, c.prefix) << c.name;
    }
}

TEST_F(StartupTest, SettingsFileValuesStandOnTheOddReads) {
    // Longer than the line buffer, to show that the rest of a cut line is skipped and not read as
    // the next value.
    const std::string longLine(400, 'L');
    const struct {
        const char* name;
        // The values in order: language, music (0 switches it off), windowed (1), mod folder,
        // width, height, intro (1 skips it). The file "5" reads as 0 from the second value on, so
        // the music goes off while the intro stays. In the NUL case the length 6 is given because
        // the text contains NULs, and the literal is split because "\01" would be read as a single
        // character.
        std::optional<std::string> file;  // none: no settings.cfg
        SStartupValues expected;
    } kCases[] = {
        {"missing file keeps the defaults", std::nullopt, {}},
        {"seven values with CR LF", "3\r\n0\r\n1\r\nmods\r\n1280\r\n800\r\n1\r\n",
         {.windowed = 1, .modFolder = "mods", .language = 3, .musicOff = 1, .introEnabled = 0, .width = 1280,
          .height = 800}},
        // Bare line feeds: the music switch comes from the third line, the windowed switch from
        // the fifth, and lines 2, 4 and 6 are read and ignored.
        {"seven values with LF", "3\n0\n1\nmods\n1280\n800\n1\n", {.modFolder = "1", .language = 3}},
        {"thirteen lines with LF", "3\n\n0\n\n1\n\nmods\n\n1280\n\n800\n\n1\n",
         {.windowed = 1, .modFolder = "mods", .language = 3, .musicOff = 1, .introEnabled = 0, .width = 1280,
          .height = 800}},
        {"short file reads zeros", "5", {.language = 5, .musicOff = 1}},
        {"NUL ends a line", std::string("2\0\0" "1\r\n", 6), {.language = 2}},
        {"marker line is no mod folder", "0\r\n1\r\n0\r\nmy.ostrelnet.mod\r\n\r\n\r\n\r\n", {}},
        {"sizes below the least are ignored", "0\r\n1\r\n0\r\n\r\n1023\r\n767\r\n0\r\n", {}},
        {"least sizes are taken", "0\r\n1\r\n0\r\n\r\n1024\r\n768\r\n0\r\n", {}},
        {"large sizes are taken", "0\r\n1\r\n0\r\n\r\n5000\r\n4000\r\n0\r\n", {.width = 5000, .height = 4000}},
        {"language 10 is ignored", "10\r\n1\r\n", {}},
        {"negative language is ignored", "-1\r\n1\r\n", {}},
        {"windowed only for 1", "0\r\n1\r\n2\r\n", {}},
        // A line longer than the buffer is cut; the lines after it still read as they should.
        {"long line is cut", "0\r\n1\r\n0\r\n" + longLine + "\r\n1280\r\n\r\n\r\n",
         {.modFolder = longLine.substr(0, kModFolderNameLimit), .width = 1280}},
    };
    for (const auto& c : kCases) {
        // A new folder for each case, so the file of the one before is not there when a case has
        // none.
        CWorkFolder folder;
        ResetStartupValues();
        if (c.file) folder.Write("settings.cfg", *c.file);
        ReadStartupSettings();
        EXPECT_EQ(CurrentValues(), c.expected) << c.name;
    }
}

TEST_F(StartupTest, ModFolderOfTheCommandLineWinsAndHoldsTheSettingsFile) {
    CWorkFolder folder;
    folder.Write("settings.cfg", "1\r\n1\r\n0\r\nother\r\n\r\n\r\n\r\n");
    // The two files differ in language and window mode, so the result tells which was read:
    // language 4 and windowed can only come from the mod's own file. The "other" it names is
    // ignored, because the command line has already chosen a folder.
    folder.Write("mymod/settings.cfg", "4\r\n1\r\n1\r\nother\r\n\r\n\r\n\r\n");
    ParseCommandLine("mymod", kShowNormal);
    ReadStartupSettings();
    EXPECT_EQ(CurrentValues(), (SStartupValues{.windowed = 1, .modFolder = "mymod", .language = 4}));

    ResetStartupValues();
    // Without an argument the root's file is read, and the folder it names takes effect, prefix
    // included.
    ParseCommandLine("", kShowNormal);
    ReadStartupSettings();
    EXPECT_EQ(CurrentValues(), (SStartupValues{.modFolder = "other", .language = 1}));
    EXPECT_EQ(g_modFolderPrefix, "other\\");
}

TEST_F(StartupTest, ClockThatCannotStartIsReportedTwiceAndStartUpGoesOn) {
    CWorkFolder folder;
    CScriptedMessageBoxPolicy boxes;
    CMessageBoxPolicyGuard guard(&boxes);
    auto timer = std::make_unique<CManualTimer>();
    timer->SetUnavailable(true);
    StartGameClock(std::move(timer));
    ASSERT_EQ(boxes.GetShown().size(), 2u);
    for (const SMessageBox& box : boxes.GetShown()) EXPECT_NE(box.text.find(kTimerFailureMessage), std::string::npos);
    EXPECT_NE(g_gameClock, nullptr);  // the clock exists, without a running timer
    // Stopped even though its timer did not run, because the clock object exists and the second
    // half starts a new one.
    CGameClock::Stop();
    boxes.ClearShown();

    StartGameClock(std::make_unique<CManualTimer>());
    EXPECT_TRUE(boxes.GetShown().empty());
    CGameClock::Stop();
}

// SDL refuses a video driver it does not know: the start fails at the video mode.
class CFailingVideoDriver {
public:
    CFailingVideoDriver() {
        // Copied into a string, because the pointer from getenv may no longer hold after setenv.
        // The optional tells a variable that was not set from one that was set to nothing, so the
        // destructor can put back either state.
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) m_previous = driver;
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    }
    ~CFailingVideoDriver() {
        if (m_previous)
            setenv("SDL_VIDEODRIVER", m_previous->c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

private:
    std::optional<std::string> m_previous;
};

TEST_F(StartupTest, FailedVideoIsReportedShutsDownAndEndsWithAnError) {
    CWorkFolder folder;
    // Music off, windowed and no intro; the windowed switch is checked at the end to show that
    // this file was read.
    folder.Write("settings.cfg", "0\r\n0\r\n1\r\n\r\n\r\n\r\n1\r\n");
    // Writing a file is what makes the folder, and start-up puts its temp.txt into both folders.
    folder.Write("scenarios/save games/.keep", "");
    folder.Write("gfx/skins/vor/.keep", "");
    // The tables start-up reads before the video; without them each would be reported too.
    for (const char* name : {"country", "armynames", "navynames", "airnames", "unitnames", "randomleaders"}) {
        std::ifstream in(std::string(VQ_DATA_DIR) + "/db/" + name + ".csv", std::ios::binary);
        folder.Write(std::string("db/") + name + ".csv", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    {
        std::ifstream in(std::string(VQ_DATA_DIR) + "/map/terrain types.csv", std::ios::binary);
        folder.Write("map/terrain types.csv", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    CScriptedMessageBoxPolicy boxes;
    CMessageBoxPolicyGuard guard(&boxes);
    CFailingVideoDriver failing;

    const int exitCode = WinMain("", kShowNormal);

    EXPECT_NE(exitCode, 0);
    // Exactly one box: the video failure and no complaint about the tables copied above.
    ASSERT_EQ(boxes.GetShown().size(), 1u);
    EXPECT_EQ(boxes.GetShown()[0].title, "Critical error!");
    EXPECT_NE(boxes.GetShown()[0].text.find(kVideoFailureMessage), std::string::npos);
    // The logs are closed first, so that their text is in the file before it is read.
    CloseLogFiles();
    EXPECT_NE(folder.Read("Error.txt").find("Fatal error: Could not initialize Video!"), std::string::npos);
    // Start-up got as far as the window ...
    EXPECT_EQ(g_windowed, 1);
    EXPECT_TRUE(folder.Exists("scenarios/save games/temp.txt"));
    EXPECT_TRUE(folder.Exists("gfx/skins/vor/temp.txt"));
    // The heading alone means that the tables were read without a parsing error.
    EXPECT_EQ(folder.Read("ParsingErrors.csv"), "File\tLine\tMessage\tExpression\n");
    // ... and Shutdown took down what it had made.
    EXPECT_EQ(g_video, nullptr);
    EXPECT_EQ(g_input, nullptr);
    EXPECT_EQ(g_settings, nullptr);
    EXPECT_EQ(g_network, nullptr);
    EXPECT_EQ(g_sound, nullptr);
    EXPECT_EQ(g_song, nullptr);
    EXPECT_EQ(g_gameClock, nullptr);
    // The named mutexes must be gone too, not only the objects behind the globals.
    EXPECT_EQ(GetNamedMutex("Netlog Mutex"), nullptr);
}

TEST_F(StartupTest, ShutdownDeletesTheNetworkAndItsPeerOnce) {
    CWorkFolder folder;
    for (const bool ownPeer : {true, false}) {
        SCOPED_TRACE(ownPeer ? "the network object made the peer" : "a peer of its own");
        // release() lets go of the peer without deleting it, so g_peer is its only holder and
        // Shutdown has to delete it. In the other round the network object makes the peer, and the
        // two must not both delete it.
        if (!ownPeer) CreatePeer2Peer().release();  // held by g_peer alone
        g_network = new CNetwork(!ownPeer);
        ASSERT_NE(g_peer, nullptr);
        Shutdown();  // a double free would stop the sanitised test here
        EXPECT_EQ(g_peer, nullptr);
        EXPECT_EQ(g_network, nullptr);
    }
}

TEST_F(StartupTest, LastResortHandlersReportThroughTheCriticalErrorBox) {
    CWorkFolder folder;
    {
        // The scripted policy ends with this block. The death check below needs the report on
        // standard error, where its pattern is looked for.
        CScriptedMessageBoxPolicy boxes;
        CMessageBoxPolicyGuard guard(&boxes);
        OnUnexpectedException();
        ASSERT_EQ(boxes.GetShown().size(), 1u);
        EXPECT_NE(boxes.GetShown()[0].text.find("Unexpected exception"), std::string::npos);
    }
    // The terminate handler ends the program after its report (shown on standard error here).
    EXPECT_DEATH(OnTerminate(), "std::terminate was called\\.");
}

}  // namespace

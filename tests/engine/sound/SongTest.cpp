/*
 * Checks how the music player picks a song list, starts songs, passes over those it cannot play,
 * reads list files and turns volume settings into output levels. The tests write lists and dummy
 * songs into a work folder and give CSong a fake stream that notes its calls in a log. They stand
 * in for the passing of time by setting the log's finished flag and calling Update, which moves on
 * to the next song. The choice depends on the globals g_player, g_firstSong and g_musicOff, which
 * the fixture resets around each test.
 */
#include "engine/sound/Song.h"

#include "../core/WorkFolder.h"
#include "core/ModFolder.h"
#include "platform/MusicStream.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the fake stream was asked to do; the test keeps it while the player owns the stream.
struct SStreamLog {
    std::vector<std::string> calls;   // "load NAME", "unload", "run", "pause", "halt"
    std::vector<std::string> loaded;  // file names, in load order
    int volume = -1;
    int left = -1;
    int right = -1;
    bool finished = false;         // the next TakeFinished answers true
    std::string undecodable = "";  // a file name that does not load
    // Set by the last Load and cleared by Unload. Run answers it, so running a stream with no file
    // reports a failure.
    bool hasFile = false;

    // Compares the whole text of a call, so a load is counted for one file name only.
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

class CFakeMusicStream : public IMusicStream {
public:
    // Keeps a reference, so the log must outlive the stream and the player that owns it.
    explicit CFakeMusicStream(SStreamLog& log) : m_log(log) {}
    // Notes the call before it decides on the result. A file that does not decode thus shows up
    // among the calls but not among the loaded names.
    bool Load(const std::filesystem::path& file) override {
        const std::string name = file.filename().string();
        m_log.calls.push_back("load " + name);
        m_log.hasFile = name != m_log.undecodable;
        if (m_log.hasFile) m_log.loaded.push_back(name);
        return m_log.hasFile;
    }
    void Unload() override {
        m_log.calls.push_back("unload");
        m_log.hasFile = false;
    }
    bool Run() override {
        m_log.calls.push_back("run");
        return m_log.hasFile;
    }
    void Pause() override { m_log.calls.push_back("pause"); }
    void Halt() override { m_log.calls.push_back("halt"); }
    void SetVolume(int volume) override { m_log.volume = volume; }
    void SetChannelLevels(int left, int right) override {
        m_log.left = left;
        m_log.right = right;
    }
    // Reading the flag clears it, so the end of a song is reported a single time.
    bool TakeFinished() override { return std::exchange(m_log.finished, false); }

private:
    SStreamLog& m_log;
};

class SongTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_musicFolder = "music";
        g_musicOff = 0;
        // While this is 1 the next song is the head of its list. The first choice sets it to 0,
        // and from then on songs are drawn at random.
        g_firstSong = 1;
        g_player = nullptr;
        g_settings = nullptr;
    }
    void TearDown() override {
        // The global player owns a stream that writes to this fixture's log, so it has to go
        // before the log does.
        DeleteMusicPlayer();
        g_player = nullptr;
        g_settings = nullptr;
        g_firstSong = 1;
        g_musicOff = 0;
    }
    // A song list and an MP3 file (its bytes do not matter to the fake stream) for each name.
    void WriteList(const std::string& file, const std::vector<std::string>& songs) {
        std::string text;
        for (const auto& song : songs) {
            text += song + "\r\n";
            work.Write("music/" + song + ".mp3", "mp3");
        }
        work.Write("music/" + file, text);
    }
    // The seed sets the player's random choices. A test that passes its own seed can follow them
    // with a twin generator.
    std::unique_ptr<CSong> MakeSong(uint32_t seed = 1) {
        return std::make_unique<CSong>(std::make_unique<CFakeMusicStream>(log), seed);
    }
    // Writes the scenario list but does not load it, because a loaded scenario list would win over
    // the other three. Tests that want it load it themselves.
    void LoadStandardLists(CSong& song) {
        WriteList("lobby.txt", {"lobby1", "lobby2"});
        WriteList("war.txt", {"war1", "war2"});
        WriteList("peace.txt", {"peace1", "peace2"});
        WriteList("scen.txt", {"scen1", "scen2"});
        ASSERT_TRUE(song.LoadList(CSong::kLobbyList, "lobby.txt"));
        ASSERT_TRUE(song.LoadList(CSong::kWarList, "war.txt"));
        ASSERT_TRUE(song.LoadList(CSong::kPeaceList, "peace.txt"));
    }

    CWorkFolder work;
    SStreamLog log;
};

// ---------------------------------------------------------------------------------------------
// Choosing a song

TEST_F(SongTest, ListFollowsThePlayersWarAndTheScenario) {
    struct Case {
        const char* what;
        bool player;
        uint8_t atWar;
        bool scenario;
        int list;
        const char* song;
    };
    // A scenario list with songs comes before everything else. Without one, the absence of a
    // player means the lobby list, and otherwise the player's war summary decides between war and
    // peace.
    const Case kCases[] = {
        {"no game", false, 0, false, CSong::kLobbyList, "lobby1.mp3"},
        {"peace", true, 0, false, CSong::kPeaceList, "peace1.mp3"},
        {"war", true, 1, false, CSong::kWarList, "war1.mp3"},
        {"scenario over war", true, 1, true, CSong::kScenarioList, "scen1.mp3"},
        {"scenario over lobby", false, 0, true, CSong::kScenarioList, "scen1.mp3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        log = {};
        // The case before has used up the flag. Set again, it makes each case start with the head
        // of its list, so the expected name does not depend on a draw.
        g_firstSong = 1;
        CVQPlayer player(5);
        player.SetWarSummary(c.atWar);
        g_player = c.player ? &player : nullptr;
        auto song = MakeSong();
        LoadStandardLists(*song);
        if (c.scenario) {
            ASSERT_TRUE(song->LoadList(CSong::kScenarioList, "scen.txt"));
        }
        EXPECT_EQ(song->HasScenarioSongs(), c.scenario);
        EXPECT_EQ(song->ChooseList(), c.list);
        song->PlayNext();
        EXPECT_EQ(log.loaded, std::vector<std::string>{c.song});
        EXPECT_EQ(song->GetState(), CDXMediaPlayer::kPlaying);
        // The player lives for one round of the loop, so the global pointer must not outlast it.
        g_player = nullptr;
    }
}

TEST_F(SongTest, FirstSongIsTheHeadOfItsListAndLaterOnesAreDrawn) {
    WriteList("lobby.txt", {"song0", "song1", "song2", "song3", "song4"});
    auto song = MakeSong(99);
    ASSERT_TRUE(song->LoadList(CSong::kLobbyList, "lobby.txt"));
    CRandomGenerator twin(99);
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        // A number is drawn for the first song too, although its result is dropped in favour of
        // the head of the list. Leaving that draw out would put the twin one step behind.
        const int k = twin.Next() % 5;
        expected.push_back("song" + std::to_string(i == 0 ? 0 : k) + ".mp3");
        // In the first round nothing is playing and Update starts a song by itself. Later it does
        // so only because the current song is reported as ended.
        log.finished = i > 0;  // the song before has ended
        song->Update();
    }
    EXPECT_EQ(log.loaded, expected);
    EXPECT_EQ(g_firstSong, 0);
}

TEST_F(SongTest, ChangeBetweenWarAndPeaceWaitsForTheCurrentSong) {
    CVQPlayer player(5);
    g_player = &player;
    auto song = MakeSong();
    LoadStandardLists(*song);
    song->Update();
    ASSERT_EQ(log.loaded, std::vector<std::string>{"peace1.mp3"});
    player.SetWarSummary(1);
    // The war list is already the right one here, but Update does not look for another song while
    // one is playing.
    for (int i = 0; i < 5; ++i) song->Update();
    EXPECT_EQ(log.loaded.size(), 1u) << "the peace song was cut off";
    log.finished = true;
    song->Update();
    ASSERT_EQ(log.loaded.size(), 2u);
    // The second song is drawn, so it may be either of the two war songs; the prefix is enough to
    // tell the list.
    EXPECT_EQ(log.loaded[1].substr(0, 3), "war");
}

TEST_F(SongTest, MissingSongIsSkippedAndTriedAgainOnTheNextPump) {
    WriteList("lobby.txt", {"gone", "here"});
    std::filesystem::remove(work.GetRoot() / "music/gone.mp3");
    // Drops the remembered paths, so that the next lookup notices that the file is gone.
    InvalidateDataPathCache();
    auto song = MakeSong(5);
    ASSERT_TRUE(song->LoadList(CSong::kLobbyList, "lobby.txt"));

    song->Update();  // the first choice is the head of the list, which is missing
    // A missing file is found out before the stream is touched: there is not even a halt or an
    // unload.
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(song->GetState(), CDXMediaPlayer::kStopped);
    CRandomGenerator twin(5);
    // Skips the number drawn for the first choice. That choice also used up g_firstSong although
    // nothing started, so the later pumps draw instead of trying the missing head for ever.
    twin.Next();
    int pumps = 0;
    while (log.loaded.empty() && pumps < 100) {
        song->Update();
        ++pumps;
    }
    // An even draw picks the missing song and costs another pump; the first odd one picks the song
    // that exists. Two even draws and then an odd one would make three pumps.
    int expectedPumps = 1;
    while (twin.Next() % 2 == 0) ++expectedPumps;
    EXPECT_EQ(pumps, expectedPumps);
    EXPECT_EQ(log.loaded, std::vector<std::string>{"here.mp3"});
    EXPECT_EQ(song->GetState(), CDXMediaPlayer::kPlaying);
}

TEST_F(SongTest, UndecodableSongIsSkippedOnceItWouldHaveEnded) {
    WriteList("lobby.txt", {"broken", "fine"});
    log.undecodable = "broken.mp3";
    work.Write("music/broken.mp3", std::string(1600, 'x'));  // a tenth of a second at 128 kbit/s
    auto song = MakeSong(5);
    ASSERT_TRUE(song->LoadList(CSong::kLobbyList, "lobby.txt"));
    song->Update();
    EXPECT_EQ(log.Count("load broken.mp3"), 1);
    EXPECT_TRUE(log.loaded.empty());
    // A later draw may pick the broken song again and cost another tenth of a second, so the limit
    // is generous. It merely keeps a failing test from running for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (log.loaded.empty() && std::chrono::steady_clock::now() < deadline) song->Update();
    EXPECT_EQ(log.loaded, std::vector<std::string>{"fine.mp3"});
}

TEST_F(SongTest, UndecodableSongAloneInItsListIsRetriedOnlyWhenItWouldHaveEndedOrTheListChanges) {
    WriteList("lobby.txt", {"broken"});
    WriteList("peace.txt", {"peace1"});
    log.undecodable = "broken.mp3";
    enum EChange { kWaitOnly, kListReloaded, kPlayerJoins };
    struct Case {
        const char* what;
        size_t bytes;  // of the undecodable file; 16,000 bytes play a second
        EChange change;
        int reloads;  // of it, after the wait or change
    };
    // At 16,000 bytes a second the long file stands for 100 seconds, far more than the loop takes,
    // so only a change can end its silence. The short one stands for a tenth of a second, which
    // the sleep of 150 milliseconds covers.
    const Case kCases[] = {{"long file, its list reloaded", 1600000, kListReloaded, 1},
                           {"long file, the peace list chosen now", 1600000, kPlayerJoins, 0},
                           {"short file, after its time", 1600, kWaitOnly, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        log.calls.clear();
        log.loaded.clear();
        g_player = nullptr;
        g_firstSong = 1;
        work.Write("music/broken.mp3", std::string(c.bytes, 'x'));
        auto song = MakeSong();
        ASSERT_TRUE(song->LoadList(CSong::kLobbyList, "lobby.txt"));
        ASSERT_TRUE(song->LoadList(CSong::kPeaceList, "peace.txt"));
        song->Update();
        if (c.bytes < 10000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        } else {
            // Fifty pumps without a second load show that a broken song alone in its list is not
            // read again on every pump.
            for (int i = 0; i < 50; ++i) song->Update();
            EXPECT_EQ(log.Count("load broken.mp3"), 1) << "silent until it would have ended";
        }
        CVQPlayer player(1);
        g_player = nullptr;  // made as the human player; it joins the music only where the case says
        if (c.change == kListReloaded) {
            ASSERT_TRUE(song->LoadList(CSong::kLobbyList, "lobby.txt"));
        }
        if (c.change == kPlayerJoins) g_player = &player;
        song->Update();
        // Reloading the list makes the player try the broken song at once. When a player joins,
        // the peace list is chosen instead, so the broken song is left alone and peace1 is loaded.
        EXPECT_EQ(log.Count("load broken.mp3"), 1 + c.reloads);
        EXPECT_EQ(log.Count("load peace1.mp3"), g_player ? 1 : 0);
        g_player = nullptr;
    }
}

TEST_F(SongTest, NothingStartsWhileTheMusicIsOffOrTheListIsEmpty) {
    WriteList("lobby.txt", {"lobby1"});
    WriteList("peace.txt", {});
    struct Case {
        const char* what;
        uint8_t musicOff;
        bool player;
    };
    const Case kCases[] = {{"music off", 1, false}, {"empty peace list", 0, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        log = {};
        g_musicOff = c.musicOff;
        CVQPlayer player(1);
        g_player = c.player ? &player : nullptr;
        auto song = MakeSong();
        ASSERT_TRUE(song->LoadList(CSong::kLobbyList, "lobby.txt"));
        ASSERT_TRUE(song->LoadList(CSong::kPeaceList, "peace.txt"));
        // A list file that does not exist is no error: the call answers true and leaves the list
        // empty.
        ASSERT_TRUE(song->LoadList(CSong::kWarList, "no such list.txt"));
        EXPECT_TRUE(song->GetList(CSong::kWarList).empty());
        for (int i = 0; i < 3; ++i) song->Update();
        EXPECT_TRUE(log.calls.empty());
        EXPECT_EQ(song->GetState(), CDXMediaPlayer::kStopped);
        // Still 1, because no song was chosen. The first one to play later will be the head of its
        // list.
        EXPECT_EQ(g_firstSong, 1);
        g_player = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Song list files

TEST_F(SongTest, SongListLinesFollowTheLineRules) {
    // 255 characters is the longest name that is kept. A longer line is dropped whole, not cut,
    // and the line after it is read as usual.
    const std::string longest(255, 'n');
    const std::string tooLong(256, 'o');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    };
    // Names shorter than three characters are dropped, so "de" and the blank line disappear from
    // the first text. The text with the NUL is given its length, since a plain C string would stop
    // there; its "x" counts as a line of its own and is too short.
    const Case kCases[] = {
        {"CR LF and a last line without end", "abc\r\nde\r\n\r\nfghij", {"abc", "fghij"}},
        {"CR or LF alone", "one\rtwo\nthree\n", {"one", "two", "three"}},
        {"two characters are no song, three are", "ab\nabc\n", {"abc"}},
        {"NUL ends a line", std::string("x\0yyy\n", 6), {"yyy"}},
        {"names are kept as written", "Wide Song  \nA/B\n", {"Wide Song  ", "A/B"}},
        {"255 characters kept, longer skipped", longest + "\n" + tooLong + "\nnext\n", {longest, "next"}},
        {"empty file", "", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        work.Write("music/list.txt", c.text);
        auto song = MakeSong();
        ASSERT_TRUE(song->LoadList(CSong::kScenarioList, "list.txt"));
        EXPECT_EQ(song->GetList(CSong::kScenarioList), c.names);
    }
}

TEST_F(SongTest, ListsComeFromTheMusicFolderAndTheModFolderFirst) {
    work.Write("music/songs.txt", "plain\n");
    work.Write("tunes/songs.txt", "other folder\n");
    auto song = MakeSong();
    ASSERT_TRUE(song->LoadList(2, "songs.txt"));
    EXPECT_EQ(song->GetList(2), std::vector<std::string>{"plain"});
    // The folder is looked up at each load, so changing the global affects the next LoadList of an
    // existing player.
    g_musicFolder = "tunes";
    ASSERT_TRUE(song->LoadList(2, "songs.txt"));
    EXPECT_EQ(song->GetList(2), std::vector<std::string>{"other folder"});
    g_musicFolder = "music";
    work.Write("mymod/music/songs.txt", "modded\n");
    // The mod folder holds its own music folder, and a file found there hides the one of the same
    // name in the plain music folder.
    g_modFolder = "mymod";
    ASSERT_TRUE(song->LoadList(2, "songs.txt"));
    EXPECT_EQ(song->GetList(2), std::vector<std::string>{"modded"});
    // The fixture does not reset this global, so the test clears it before the loads that follow.
    g_modFolder.clear();

    // A reload replaces the names; a list that is gone empties them; ClearList empties too.
    ASSERT_TRUE(song->LoadList(2, "gone.txt"));
    EXPECT_TRUE(song->GetList(2).empty());
    ASSERT_TRUE(song->LoadList(3, "songs.txt"));
    song->ClearList(3);
    EXPECT_FALSE(song->HasScenarioSongs());
    // Just the list numbers 0 to 3 exist. Loading any other is refused, and asking for its names
    // gives an empty list.
    EXPECT_FALSE(song->LoadList(4, "songs.txt"));
    EXPECT_FALSE(song->LoadList(-1, "songs.txt"));
    EXPECT_TRUE(song->GetList(4).empty());
}

TEST_F(SongTest, EventSongListNamesStayInTheMusicFolder) {
    WriteList("war.txt", {"war1"});
    WriteList("scen.txt", {"scen1"});
    WriteList("event.txt", {"event1"});
    // This list and its song really exist outside the music folder. The rows that lead to it must
    // therefore be refused because of the name, not because the file is missing.
    work.Write("secret.txt", "secret1\n");
    work.Write("music/sub/list.txt", "sub1\n");
    work.Write("secret1.mp3", "mp3");
    work.Write("music/sub1.mp3", "mp3");
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
        std::vector<std::string> scenario;  // the scenario list afterwards
        const char* started;                // the song started, or null
    };
    // Both kinds of slash separate folders, and a sub folder is allowed. A parent step is refused
    // even where the path would end inside the music folder, as in "sub/../event.txt". The text
    // with a zero is 23 characters long, but the name is read only up to the zero and so becomes
    // "event.txt".
    const Case kCases[] = {
        {"plain name", "event.txt", true, {"event1"}, "event1.mp3"},
        {"name ends at its zero",
         std::string("event.txt\0../secret.txt", 23),
         true,
         {"event1"},
         "event1.mp3"},
        {"missing list empties it and plays by war", "none.txt", true, {}, "war1.mp3"},
        {"parent folder", "../secret.txt", false, {"scen1"}, nullptr},
        {"parent folder, backslash", "..\\secret.txt", false, {"scen1"}, nullptr},
        {"sub folder", "sub/list.txt", true, {"sub1"}, "sub1.mp3"},
        {"sub folder, backslash", "sub\\list.txt", true, {"sub1"}, "sub1.mp3"},
        {"sub folder, then parent", "sub\\..\\..\\secret.txt", false, {"scen1"}, nullptr},
        {"parent inside", "sub/../event.txt", false, {"scen1"}, nullptr},
        {"a folder", "sub\\", false, {"scen1"}, nullptr},
        {"absolute", "/etc/passwd", false, {"scen1"}, nullptr},
        {"absolute, backslash", "\\music\\event.txt", false, {"scen1"}, nullptr},
        {"drive", "C:event.txt", false, {"scen1"}, nullptr},
        {"drive and folder", "C:\\music\\event.txt", false, {"scen1"}, nullptr},
        {"dot dot", "..", false, {"scen1"}, nullptr},
        {"dot", ".", false, {"scen1"}, nullptr},
        {"empty", "", false, {"scen1"}, nullptr},
        {"control character", "event\x01.txt", false, {"scen1"}, nullptr},
        {"longer than 255", std::string(300, 'e'), false, {"scen1"}, nullptr},
    };
    CVQPlayer player(3);
    player.SetWarSummary(1);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        log = {};
        CreateMusicPlayer(std::make_unique<CFakeMusicStream>(log), 1);
        ASSERT_TRUE(g_song->LoadList(CSong::kScenarioList, "scen.txt"));
        g_player = &player;
        // Forgets the calls made while the player was set up, so the log shows just what the
        // change of songs does.
        log = {};

        EXPECT_EQ(IsSongListNameInMusicFolder(c.text.c_str()), c.accepted);
        // An accepted name replaces the scenario list and starts a song at once. A refused one
        // leaves both the old list and the stream as they were. If the list is missing, the
        // scenario list becomes empty and the choice falls to the war list.
        ChangeScenarioSongs(c.text);
        EXPECT_EQ(g_song->GetList(CSong::kScenarioList), c.scenario);
        if (c.started) {
            EXPECT_EQ(log.loaded, std::vector<std::string>{c.started});
        } else {
            EXPECT_TRUE(log.calls.empty());
        }
        g_player = nullptr;
    }
    DeleteMusicPlayer();
    ChangeScenarioSongs("event.txt");  // no player: nothing to do
}

// ---------------------------------------------------------------------------------------------
// Volume

TEST_F(SongTest, VolumeSettingFollowsTheDecibelScale) {
    struct Case {
        int setting;
        int value;         // hundredths of a decibel
        int streamVolume;  // 0 to 128; -1 where the value is refused and nothing changes
    };
    // Each step below 100 takes off half a decibel: 80 gives -1000. The stream volume is 128 times
    // ten to the power of value / 2000, rounded, so -1000 gives 40 and -4500 gives 1. Settings of
    // 0 and below go to -10000.
    const Case kCases[] = {
        {100, 0, 128},  {80, -1000, 40}, {50, -2500, 7}, {10, -4500, 1},       {1, -4950, 0},
        {0, -10000, 0}, {-7, -10000, 0}, {101, 50, -1},  {INT_MIN, -10000, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.setting);
        log = {};
        auto song = MakeSong();
        // Sets a known volume first, which is what must remain where the new value is refused. The
        // setting 101 gives 50, which lies above the highest volume of 0.
        ASSERT_EQ(song->PutVolume(-600), kMediaOk);
        EXPECT_EQ(song->SetVolume(c.setting), c.value);
        int volume = 1;
        song->GetVolume(volume);
        EXPECT_EQ(volume, c.streamVolume < 0 ? -600 : c.value);
        EXPECT_EQ(log.volume, c.streamVolume < 0 ? 64 : c.streamVolume);
    }
}

TEST_F(SongTest, DecibelsAndBalanceTurnIntoOutputLevels) {
    // Half the output is reached at about -600, a loss of 6 decibels. Values above 0 are held at
    // full volume, and very low ones round to 0.
    const int kVolumes[][2] = {{0, 128},   {300, 128},  {-600, 64}, {-2000, 13},
                               {-6000, 0}, {-10000, 0}, {-99999, 0}};
    for (const auto& v : kVolumes) EXPECT_EQ(MusicVolumeFromDecibels(v[0]), v[1]) << v[0];
    // A positive balance turns the left channel down and a negative one the right; the other stays
    // at 255. For 600 the left level is 255 times about 0.501, rounded to 128.
    const int kBalances[][3] = {
        {0, 255, 255}, {600, 128, 255}, {-600, 255, 128}, {10000, 0, 255}, {-20000, 255, 0}};
    for (const auto& b : kBalances) {
        int left = -1;
        int right = -1;
        MusicLevelsFromBalance(b[0], left, right);
        EXPECT_EQ(left, b[1]) << b[0];
        EXPECT_EQ(right, b[2]) << b[0];
    }
}

TEST_F(SongTest, EachStartAppliesTheSettingsMusicVolume) {
    CSettings settings;
    settings.SetMusicVolume(60);
    g_settings = &settings;
    WriteList("lobby.txt", {"lobby1"});
    auto song = MakeSong();
    ASSERT_TRUE(song->LoadList(CSong::kLobbyList, "lobby.txt"));
    // Starting the song reads the settings. The value 60 is 40 steps below full, so -2000, and 128
    // times a tenth rounds to 13 on the stream.
    song->PlayNext();
    int volume = 1;
    song->GetVolume(volume);
    EXPECT_EQ(volume, -2000);
    EXPECT_EQ(log.volume, 13);
}

// ---------------------------------------------------------------------------------------------
// The media player

TEST_F(SongTest, PlayerStatesFollowPlayPauseAndStop) {
    work.Write("music/a.mp3", "mp3");
    struct SStep {
        const char* action;
        int state;
        std::vector<std::string> calls;
    };
    // The steps run in order on one player, each beginning in the state the one before left.
    // Opening while a song plays halts twice: once to stop that song and once more before the
    // unload.
    const SStep kSteps[] = {
        {"open", CDXMediaPlayer::kStopped, {"halt", "unload", "load a.mp3"}},
        {"stop", CDXMediaPlayer::kStopped, {}},  // already stopped: nothing to halt
        {"toggle", CDXMediaPlayer::kPlaying, {"run"}},
        {"play", CDXMediaPlayer::kPlaying, {}},  // playing already
        {"toggle", CDXMediaPlayer::kPaused, {"pause"}},
        {"end", CDXMediaPlayer::kPaused, {}},  // a paused player is never done
        {"play", CDXMediaPlayer::kPlaying, {"run"}},
        {"end", CDXMediaPlayer::kPlaying, {"halt"}},  // the end halts but keeps the state
        {"ask", CDXMediaPlayer::kPlaying, {}},        // and is reported once
        {"stop", CDXMediaPlayer::kStopped, {"halt"}},
        {"play", CDXMediaPlayer::kPlaying, {"run"}},
        {"open", CDXMediaPlayer::kStopped, {"halt", "halt", "unload", "load a.mp3"}},
    };
    auto song = MakeSong();
    for (const SStep& step : kSteps) {
        SCOPED_TRACE(step.action);
        log.calls.clear();
        const std::string action = step.action;
        if (action == "open") {
            // The name is written with a backslash and in capitals, yet it must find music/a.mp3.
            EXPECT_EQ(song->Open("music\\A.MP3", 0), kMediaOk);
        } else if (action == "stop") {
            song->Stop();
        } else if (action == "toggle") {
            EXPECT_EQ(song->TogglePause(), kMediaOk);
        } else if (action == "play") {
            EXPECT_EQ(song->Play(false), kMediaOk);
        } else {
            // Only "end" raises the flag. "ask" leaves it down, to show that an end already
            // reported is not reported again.
            log.finished = action == "end";  // the stream reached the end of the file
            // An end that is reported also halts the stream, so the one call expected in the table
            // doubles as the expected answer. While paused there is no call and the answer is
            // false.
            EXPECT_EQ(song->IsDone(), step.calls.size() == 1);
            log.finished = false;
        }
        EXPECT_EQ(song->GetState(), step.state);
        EXPECT_EQ(log.calls, step.calls);
    }
}

TEST_F(SongTest, PlayerReportsFailuresAndRefusesValuesOutOfRange) {
    auto song = MakeSong();
    EXPECT_EQ(song->Open("music/missing.mp3", 0), kMediaFailed);
    // The failed start still counts as playing, which lets IsDone answer true afterwards and the
    // music go on to another song.
    EXPECT_EQ(song->Play(true), kMediaFailed);  // nothing loaded: the wait ends at once
    EXPECT_TRUE(song->IsDone());                // and the next pump moves on

    EXPECT_EQ(song->PutBalance(600), kMediaOk);
    EXPECT_EQ(log.left, 128);
    EXPECT_EQ(log.right, 255);
    // Balance runs from -10000 to 10000 and volume from -10000 to 0. A refused balance leaves the
    // earlier 600 in place, as the read below shows.
    EXPECT_EQ(song->PutBalance(10001), kMediaInvalidArgument);
    EXPECT_EQ(song->PutVolume(1), kMediaInvalidArgument);
    EXPECT_EQ(song->PutVolume(-10001), kMediaInvalidArgument);
    int balance = 0;
    song->GetBalance(balance);
    EXPECT_EQ(balance, 600);

    // Without an output everything stays silent and nothing is ever done.
    CSong silent(nullptr, 1);
    work.Write("music/a.mp3", "mp3");
    EXPECT_EQ(silent.Open("music/a.mp3", 0), kMediaFailed);
    EXPECT_EQ(silent.Play(true), kMediaFailed);
    // The state changes to playing although there is nothing to play on. As IsDone stays false,
    // the player does not run through song after song in silence.
    EXPECT_EQ(silent.GetState(), CDXMediaPlayer::kPlaying);
    EXPECT_FALSE(silent.IsDone());
    EXPECT_EQ(silent.PutVolume(-100), kMediaFailed);
    EXPECT_FALSE(silent.HasOutput());
}

TEST_F(SongTest, PlayWithWaitReturnsWhenTheSongHasEnded) {
    work.Write("music/a.mp3", "mp3");
    auto song = MakeSong();
    ASSERT_EQ(song->Open("music/a.mp3", 0), kMediaOk);
    // Set before the call, because Play with wait returns only when the stream reports its end and
    // the fake does not do so by itself.
    log.finished = true;
    EXPECT_EQ(song->Play(true), kMediaOk);
    EXPECT_EQ(log.calls.back(), "halt");
    EXPECT_FALSE(log.finished);
}

// ---------------------------------------------------------------------------------------------
// Start-up

TEST_F(SongTest, StartUpLoadsTheThreeListsAndStartsTheFirstLobbySong) {
    WriteList("lobby.txt", {"lobby1", "lobby2"});
    WriteList("war.txt", {"war1"});
    WriteList("peace.txt", {"peace1", "peace2", "peace3"});
    // Creating the player is enough to start the music: the three lists are read and the first
    // song begins without a call to Update. There is no player in the game yet, so the lobby list
    // is chosen.
    CreateMusicPlayer(std::make_unique<CFakeMusicStream>(log), 1);
    ASSERT_NE(g_song, nullptr);
    EXPECT_EQ(g_song->GetList(CSong::kLobbyList).size(), 2u);
    EXPECT_EQ(g_song->GetList(CSong::kWarList).size(), 1u);
    EXPECT_EQ(g_song->GetList(CSong::kPeaceList).size(), 3u);
    EXPECT_FALSE(g_song->HasScenarioSongs());
    EXPECT_EQ(log.loaded, std::vector<std::string>{"lobby1.mp3"});
    DeleteMusicPlayer();
    EXPECT_EQ(g_song, nullptr);
}

TEST(SongDataTest, SampleListsNameSongsThatExist) {
    SetDataRoot(VQ_DATA_DIR);
    // No stream is needed, since the test reads the lists and looks for the files without playing
    // them.
    CSong song(nullptr, 1);
    for (const char* list : {"lobby.txt", "war.txt", "peace.txt"}) {
        SCOPED_TRACE(list);
        // One list slot serves for all three files, because each load replaces the names of the
        // one before.
        ASSERT_TRUE(song.LoadList(CSong::kLobbyList, list));
        // LoadList answers true for a missing file as well, so this check is the one that shows
        // the list is there and names songs.
        ASSERT_FALSE(song.GetList(CSong::kLobbyList).empty());
        for (const std::string& name : song.GetList(CSong::kLobbyList))
            EXPECT_TRUE(DataFileExists("music/" + name + ".mp3")) << name;
    }
    // The data root is global, so it is set back for the tests that run afterwards.
    SetDataRoot({});
}

}  // namespace

// The music player g_song: MP3 files played one after another, drawn from one of four song
// lists in the music folder (the lobby list while no game runs, the war or the peace list by
// the human player's country, and a scenario list that overrides them while it holds songs).
// Everything here runs on the main thread; the main loop pumps the player once per pass.
#pragma once

#include "core/Random.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IMusicStream;

// Results of the media player's operations.
constexpr int kMediaOk = 0;
constexpr int kMediaFailed = -1;
constexpr int kMediaInvalidArgument = -2;

// The interface of a media player. Volume and balance are in hundredths of a decibel: volume
// -10,000 (silent) to 0 (full), balance -10,000 (left only) to 10,000 (right only).
class CMediaPlayer {
public:
    virtual ~CMediaPlayer() = default;
    virtual int Open(const char* path, int unused) = 0;
    virtual int Play(bool wait) = 0;
    virtual void Stop() = 0;
    virtual int TogglePause() = 0;
    virtual int PutVolume(int volume) = 0;
    virtual int GetVolume(int& volume) = 0;
    virtual int PutBalance(int balance) = 0;
    virtual int GetBalance(int& balance) = 0;
    virtual bool IsDone() = 0;
};

// The player over a music stream.
class CDXMediaPlayer : public CMediaPlayer {
public:
    enum EState { kPlaying = 0, kStopped = 1, kPaused = 2 };

    // Plays through the stream; null is an output that did not open, and everything stays
    // silent then.
    explicit CDXMediaPlayer(std::unique_ptr<IMusicStream> stream);
    ~CDXMediaPlayer() override;
    CDXMediaPlayer(const CDXMediaPlayer&) = delete;
    CDXMediaPlayer& operator=(const CDXMediaPlayer&) = delete;

    // Halts, stops and loads the file of the game path (not under the mod folder); the state
    // stays as Stop left it. kMediaFailed when the file cannot be found or decoded.
    int Open(const char* path, int unused) override;
    // From stopped or paused: plays and the state becomes playing. With wait set, returns only
    // when the file has played to its end (at once when nothing could be loaded).
    int Play(bool wait) override;
    // From playing or paused: stops and rewinds; the state becomes stopped.
    void Stop() override;
    int TogglePause() override;
    // kMediaInvalidArgument, changing nothing, for a value out of its range.
    int PutVolume(int volume) override;
    int GetVolume(int& volume) override;
    int PutBalance(int balance) override;
    int GetBalance(int& balance) override;
    // True once when the playing file has reached its end (the stream is halted, the state
    // stays playing). A file that could not be decoded plays as silence for as long as a file of
    // its size would play at 128 kbit/s, then is done like any other. False while stopped or
    // paused.
    bool IsDone() override;

    int GetState() const { return m_state; }
    bool HasOutput() const { return m_stream != nullptr; }
    // False after an Open that failed.
    bool IsLoaded() const { return m_loaded; }

private:
    int Run();

    std::unique_ptr<IMusicStream> m_stream;
    int m_state = kStopped;
    bool m_loaded = false;
    // The end of the silence that stands in for a file that could not be decoded, in
    // nanoseconds of the steady clock.
    int64_t m_silenceEnd = 0;
    int m_volume = 0;
    int m_balance = 0;
};

class CSong : public CDXMediaPlayer {
public:
    enum EList { kLobbyList = 0, kWarList = 1, kPeaceList = 2, kScenarioList = 3, kListCount = 4 };
    // A song list line, and a song list's file name, hold up to 255 characters.
    static constexpr size_t kMaxNameLength = 255;
    // The longest text taken from a change-songs event.
    static constexpr size_t kMaxEventTextLength = 511;

    // Plays on the audio device (silent without one); songs are drawn in an order of their own.
    CSong();
    // Plays through the given stream (null: silent) and draws songs from a generator with the
    // given seed.
    CSong(std::unique_ptr<IMusicStream> stream, uint32_t seed);
    ~CSong() override;

    // The main loop's pump: starts the next song when the last one ended or none plays, and
    // in place of a song that could not be decoded as soon as the list to draw from changes.
    void Update();
    // Chooses a song from the list that fits and starts it. Nothing happens while the music is
    // off, when that list is empty, or when the song's file is missing (a stopped player then
    // tries again on the next pump).
    void PlayNext();
    // The music volume setting 0 to 100: setting x 50 - 5,000 hundredths of a decibel, silent
    // at -5,000 and below. Answers the value handed to the player.
    int SetVolume(int setting);
    // Replaces the list with the song names of a song list file in the music folder (a missing
    // file leaves it empty). The name must stay inside the music folder (see
    // IsSongListNameInMusicFolder): any other is ignored, leaving the list as it was, and the
    // answer is false.
    bool LoadList(int index, std::string_view fileName);
    void ClearList(int index);
    bool HasScenarioSongs() const { return !m_songLists[kScenarioList].empty(); }
    // The names of a list; empty for an index out of range.
    const std::vector<std::string>& GetList(int index) const;
    // The list PlayNext draws from now.
    int ChooseList() const;

private:
    std::array<std::vector<std::string>, kListCount> m_songLists;
    CRandomGenerator m_random;  // song choice must not move the game's own generator
    int m_listChanges = 0;      // counts every load and clearing of a list
    // The list of the song last started and m_listChanges then.
    int m_songList = kLobbyList;
    int m_songListChanges = 0;
};

// The player; null before start-up makes it and after shutdown.
extern CSong* g_song;
// The folder of the song lists and the songs, "music" unless start-up sets another.
extern std::string g_musicFolder;
// 1: no song is ever started (the music switch of settings.cfg).
extern uint8_t g_musicOff;
// 1 until the first song choice, which takes the first name of its list.
extern uint8_t g_firstSong;

// A song list name that stays inside the music folder: not empty, at most 255 characters, no
// control character, no ":" (drive letters), not starting with "/" or "\" (absolute), no ".."
// part and not ending in a folder ("", "." as its last part). Subfolders ("scen\songs.txt")
// are allowed.
bool IsSongListNameInMusicFolder(std::string_view name);

// Start-up's part: deletes any player, makes a new one, loads "lobby.txt", "war.txt" and
// "peace.txt" and starts the first song. The stream form is for tests (null: silent).
void CreateMusicPlayer();
void CreateMusicPlayer(std::unique_ptr<IMusicStream> stream, uint32_t seed);
// Deletes g_song and sets it to null.
void DeleteMusicPlayer();

// What the human player's country does with a change-songs event: the event's text (up to its
// first zero, at most 511 characters) names the scenario song list; the list is loaded and the
// next song started. A name that leaves the music folder changes nothing.
void ChangeScenarioSongs(std::string_view eventText);

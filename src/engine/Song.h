// The music player g_song: songs from the lists of the music folder, one after another. The main
// loop lets it update on every pass; a game start plays the scenario's songs. The music player
// completes CSong; until then it never plays.
#pragma once

#include <string>

class CSong {
public:
    CSong() = default;
    virtual ~CSong() = default;
    CSong(const CSong&) = delete;
    CSong& operator=(const CSong&) = delete;

    // Starts the next song when the current one has ended.
    void Update() {}
    void PlayNext() {}
    // The scenario's song list holds a name.
    bool HasScenarioSongs() const { return false; }
};

// Null before start-up makes it and after shutdown.
extern CSong* g_song;
// The folder of the song lists and songs ("music").
extern std::string g_musicFolder;
// 1: the player never starts a song.
extern unsigned char g_musicOff;

// Start-up's part: makes the player in g_song (deleting any previous one).
void CreateMusicPlayer();
void DeleteMusicPlayer();

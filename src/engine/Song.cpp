/*
 * Keeps at most one music player: creating replaces the old one, deleting leaves null.
 */
#include "engine/Song.h"

CSong* g_song = nullptr;
std::string g_musicFolder = "music";
unsigned char g_musicOff = 0;

void CreateMusicPlayer() {
    DeleteMusicPlayer();
    g_song = new CSong;
}

void DeleteMusicPlayer() {
    delete g_song;
    g_song = nullptr;
}

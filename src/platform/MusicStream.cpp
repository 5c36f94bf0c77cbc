/*
 * Plays one music file at a time through SDL2_mixer on the shared audio device. OpenMusicStream
 * takes a share of the device, and the stream's destructor gives it back. The end of a file is
 * reported on the audio thread through an atomic flag, which TakeFinished collects.
 */
#include "platform/MusicStream.h"

#include "platform/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

// SDL2_mixer's hook takes no argument; the one stream there is reads this flag.
std::atomic<bool> g_musicFinished{false};

// Runs on the audio thread: no mixer call may be made here.
void SDLCALL OnMusicFinished() {
    g_musicFinished.store(true);
}

// Converts hundredths of a decibel to a linear level. With full at 100, -2000 is -20 dB, a gain of
// 0.1, and gives 10; -10000 and below is silence.
int LevelFromDecibels(int hundredthsOfDecibel, int full) {
    if (hundredthsOfDecibel <= -10000) return 0;
    if (hundredthsOfDecibel >= 0) return full;
    const double gain = std::pow(10.0, hundredthsOfDecibel / 2000.0);
    return static_cast<int>(std::lround(gain * full));
}

class CMixerMusicStream : public IMusicStream {
public:
    CMixerMusicStream() { Mix_HookMusicFinished(OnMusicFinished); }

    ~CMixerMusicStream() override {
        // The music is freed and the hook removed while the device is still held; releasing the
        // share may close it.
        Unload();
        Mix_HookMusicFinished(nullptr);
        Mix_SetPanning(MIX_CHANNEL_POST, kFullLevel, kFullLevel);
        ReleaseAudioOutput();
    }

    bool Load(const std::filesystem::path& file) override {
        Unload();
        m_music = Mix_LoadMUS(file.c_str());
        if (!m_music) std::fprintf(stderr, "Music: %s: %s\n", file.c_str(), Mix_GetError());
        return m_music != nullptr;
    }

    void Unload() override {
        // Playback stops before the music it reads from is freed.
        Halt();
        if (m_music) Mix_FreeMusic(m_music);
        m_music = nullptr;
    }

    bool Run() override {
        if (!m_music) return false;
        // A paused file continues from where it stood; otherwise it starts from the beginning and
        // plays once.
        if (m_paused) {
            Mix_ResumeMusic();
            m_paused = false;
            return true;
        }
        g_musicFinished.store(false);
        return Mix_PlayMusic(m_music, 0) == 0;
    }

    void Pause() override {
        if (!m_music || !Mix_PlayingMusic()) return;
        Mix_PauseMusic();
        m_paused = true;
    }

    void Halt() override {
        // Halting calls the finished hook: that is no end of the file.
        Mix_HaltMusic();
        g_musicFinished.store(false);
        m_paused = false;
    }

    void SetVolume(int volume) override { Mix_VolumeMusic(std::clamp(volume, 0, kFullVolume)); }

    void SetChannelLevels(int left, int right) override {
        // The post channel's panning acts on the music only: the effects are added after it.
        Mix_SetPanning(MIX_CHANNEL_POST, static_cast<Uint8>(std::clamp(left, 0, kFullLevel)),
                       static_cast<Uint8>(std::clamp(right, 0, kFullLevel)));
    }

    // Reads and clears in one step, so each end of the file is reported once.
    bool TakeFinished() override { return g_musicFinished.exchange(false); }

private:
    Mix_Music* m_music = nullptr;
    bool m_paused = false;
};

}  // namespace

int MusicVolumeFromDecibels(int hundredthsOfDecibel) {
    return LevelFromDecibels(hundredthsOfDecibel, IMusicStream::kFullVolume);
}

// A positive balance lowers the left side and a negative one the right: 2000 puts left at a tenth
// of full and keeps right at full.
void MusicLevelsFromBalance(int balance, int& left, int& right) {
    const int clamped = std::clamp(balance, -10000, 10000);
    left = clamped > 0 ? LevelFromDecibels(-clamped, IMusicStream::kFullLevel) : IMusicStream::kFullLevel;
    right = clamped < 0 ? LevelFromDecibels(clamped, IMusicStream::kFullLevel) : IMusicStream::kFullLevel;
}

std::unique_ptr<IMusicStream> OpenMusicStream(const char* driverName) {
    if (!AcquireAudioOutput(driverName)) return nullptr;
    return std::make_unique<CMixerMusicStream>();
}

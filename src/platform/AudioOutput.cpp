#include "platform/AudioOutput.h"

#include "platform/SoundMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

constexpr int kOutputFrames = 1024;  // about 23 ms per callback

// Opening and closing. Never held while the effects lock below is wanted: closing the device
// waits for the audio thread, which may be waiting for the effects lock.
std::mutex g_deviceLock;
int g_users = 0;

// The effects mixers and the scratch frames they render into; the audio thread takes this lock
// for each post-mix.
std::mutex g_effectsLock;
std::vector<CSoundMixer*> g_effectsMixers;
std::vector<int16_t> g_effectsFrames;

void SDLCALL PostMix(void*, Uint8* stream, int length) {
    const size_t frames = static_cast<size_t>(length) / (kAudioOutputChannels * sizeof(int16_t));
    MixEffectsIntoOutput(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace

bool AcquireAudioOutput(const char* driverName) {
    std::lock_guard lock(g_deviceLock);
    if (g_users > 0) {
        ++g_users;
        return true;
    }
    if (driverName) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driverName, SDL_HINT_OVERRIDE);
    const int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (driverName) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (started != 0) {
        std::fprintf(stderr, "Sound: no audio output: %s\n", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    // No changes allowed: SDL converts to whatever the hardware takes, so the effects mixer
    // always writes the format above.
    if (Mix_OpenAudioDevice(kAudioOutputRate, AUDIO_S16SYS, kAudioOutputChannels, kOutputFrames, nullptr,
                            0) != 0) {
        std::fprintf(stderr, "Sound: the audio device did not open: %s\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_SetPostMix(PostMix, nullptr);
    g_users = 1;
    return true;
}

void ReleaseAudioOutput() {
    std::lock_guard lock(g_deviceLock);
    if (g_users == 0) return;
    if (--g_users > 0) return;
    // Unhooking takes the device's lock, so no post-mix runs once it returns.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int GetAudioOutputUsers() {
    std::lock_guard lock(g_deviceLock);
    return g_users;
}

void AddEffectsMixer(CSoundMixer* mixer) {
    if (!mixer) return;
    std::lock_guard lock(g_effectsLock);
    if (std::find(g_effectsMixers.begin(), g_effectsMixers.end(), mixer) == g_effectsMixers.end())
        g_effectsMixers.push_back(mixer);
}

void RemoveEffectsMixer(CSoundMixer* mixer) {
    std::lock_guard lock(g_effectsLock);
    std::erase(g_effectsMixers, mixer);
}

void MixEffectsIntoOutput(int16_t* frames, size_t frameCount) {
    std::lock_guard lock(g_effectsLock);
    const size_t samples = frameCount * kAudioOutputChannels;
    if (g_effectsFrames.size() < samples) g_effectsFrames.resize(samples);
    for (CSoundMixer* mixer : g_effectsMixers) {
        mixer->Render(g_effectsFrames.data(), frameCount);
        for (size_t i = 0; i < samples; ++i) {
            const int sum = frames[i] + g_effectsFrames[i];
            frames[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
        }
    }
}

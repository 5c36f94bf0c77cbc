#include "platform/SoundDevice.h"

#include "platform/SoundMixer.h"

#include <SDL.h>

#include <cstdio>

namespace {

constexpr int kOutputRate = 44100;
constexpr Uint16 kOutputFrames = 1024;  // about 23 ms per callback

void SDLCALL FillAudio(void* userData, Uint8* stream, int length) {
    auto* mixer = static_cast<CSoundMixer*>(userData);
    const size_t frames = static_cast<size_t>(length) / (2 * sizeof(int16_t));
    mixer->Render(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace

CSoundDevice::CSoundDevice(uint32_t device, std::unique_ptr<CSoundMixer> mixer)
    : m_device(device), m_mixer(std::move(mixer)) {}

std::unique_ptr<CSoundDevice> CSoundDevice::Open(const char* driverName) {
    if (driverName) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driverName, SDL_HINT_OVERRIDE);
    const int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (driverName) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (started != 0) {
        std::fprintf(stderr, "Sound: no audio output: %s\n", SDL_GetError());
        return nullptr;
    }
    auto mixer = std::make_unique<CSoundMixer>(kOutputRate);
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kOutputFrames;
    wanted.callback = FillAudio;
    wanted.userdata = mixer.get();
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always
    // writes the format above.
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        std::fprintf(stderr, "Sound: the audio device did not open: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<CSoundDevice>(new CSoundDevice(device, std::move(mixer)));
}

CSoundDevice::~CSoundDevice() {
    // Closing waits for a running callback, so the mixer is not in use when it goes.
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The audio output of the sound effects: a CSoundMixer whose 16-bit stereo frames are added to
// the program's one audio device (platform/AudioOutput.h), which SDL2_mixer owns and shares
// with the music. Under SDL's dummy driver the device opens and plays silently; without any
// usable driver it does not open at all.
#pragma once

#include <memory>

class CSoundMixer;

class CSoundDevice {
public:
    // Takes a share of the audio device at 44,100 frames per second; null when SDL's audio or
    // the device cannot start. A driver name replaces SDL's own choice (and SDL_AUDIODRIVER) for
    // this opening when SDL's audio is not running yet.
    static std::unique_ptr<CSoundDevice> Open(const char* driverName = nullptr);
    ~CSoundDevice();
    CSoundDevice(const CSoundDevice&) = delete;
    CSoundDevice& operator=(const CSoundDevice&) = delete;

    CSoundMixer& GetMixer() { return *m_mixer; }

private:
    explicit CSoundDevice(std::unique_ptr<CSoundMixer> mixer);

    std::unique_ptr<CSoundMixer> m_mixer;
};

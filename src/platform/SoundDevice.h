// The audio output of the sound effects: one SDL audio device whose callback pulls 16-bit
// stereo frames from a CSoundMixer. Under SDL's dummy driver the device opens and plays
// silently; without any usable driver it does not open at all.
#pragma once

#include <cstdint>
#include <memory>

class CSoundMixer;

class CSoundDevice {
public:
    // Opens the default output at 44,100 frames per second; null when SDL's audio or the
    // device cannot start. A driver name replaces SDL's own choice (and SDL_AUDIODRIVER) for
    // this opening when SDL's audio is not running yet.
    static std::unique_ptr<CSoundDevice> Open(const char* driverName = nullptr);
    ~CSoundDevice();
    CSoundDevice(const CSoundDevice&) = delete;
    CSoundDevice& operator=(const CSoundDevice&) = delete;

    CSoundMixer& GetMixer() { return *m_mixer; }

private:
    CSoundDevice(uint32_t device, std::unique_ptr<CSoundMixer> mixer);

    uint32_t m_device;
    std::unique_ptr<CSoundMixer> m_mixer;
};

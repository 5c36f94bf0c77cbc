// The program's one audio device. SDL2_mixer owns it and plays the music on it; the sound
// effects, mixed by our own CSoundMixer (SDL2_mixer cannot change a copy's frequency), are
// added to SDL2_mixer's output in its post-mix hook. The device is opened by the first user
// (the effects player or the music player) and closed when the last one lets go.
#pragma once

#include <cstddef>
#include <cstdint>

class CSoundMixer;

// Output format of the device: 16-bit stereo frames.
constexpr int kAudioOutputRate = 44100;
constexpr int kAudioOutputChannels = 2;

// Takes a share of the device, opening it when nobody holds it yet; false when SDL's audio or
// the device cannot start. A driver name replaces SDL's own choice (and SDL_AUDIODRIVER) for
// this opening when SDL's audio is not running yet.
bool AcquireAudioOutput(const char* driverName = nullptr);
// Gives a share back; the last one closes the device.
void ReleaseAudioOutput();
// How many shares are held; the device is open while this is above 0.
int GetAudioOutputUsers();

// The effects mixers whose output is added to the device's; a mixer leaves before it is
// destroyed. After RemoveEffectsMixer returns, the device no longer reads from it.
void AddEffectsMixer(CSoundMixer* mixer);
void RemoveEffectsMixer(CSoundMixer* mixer);

// The post-mix step: adds every effects mixer's next frames onto the frames already in the
// output (the music), saturating at 16 bits. The stream holds 16-bit stereo frames.
void MixEffectsIntoOutput(int16_t* frames, size_t frameCount);

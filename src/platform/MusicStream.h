// The music output: one compressed music file (MP3) at a time, decoded and played by
// SDL2_mixer on the program's one audio device, which the sound effects share. The media
// player of the engine drives it; tests give that player a fake stream.
#pragma once

#include <filesystem>
#include <memory>

class IMusicStream {
public:
    // The volume scale of the output: 0 silent to 128 full.
    static constexpr int kFullVolume = 128;
    // The level of a channel: 0 silent to 255 full.
    static constexpr int kFullLevel = 255;

    virtual ~IMusicStream() = default;
    // Halts what plays and loads the file in place of the one before; false (and nothing
    // loaded) when it cannot be read or decoded.
    virtual bool Load(const std::filesystem::path& file) = 0;
    // Halts and drops the loaded file.
    virtual void Unload() = 0;
    // Plays the loaded file: on from where Pause left it, else from its start. False when
    // nothing is loaded or the output refused.
    virtual bool Run() = 0;
    virtual void Pause() = 0;
    // Stops; the next Run starts from the beginning.
    virtual void Halt() = 0;
    virtual void SetVolume(int volume) = 0;
    virtual void SetChannelLevels(int left, int right) = 0;
    // True once after the loaded file has played to its end (not after Halt or Load).
    virtual bool TakeFinished() = 0;
};

// The output volume of a level in hundredths of a decibel, -10,000 (silent) to 0 (full),
// by the decibel law 10^(level / 2000), rounded to the nearest step.
int MusicVolumeFromDecibels(int hundredthsOfDecibel);
// The channel levels of a balance in hundredths of a decibel, -10,000 (left only) to 10,000
// (right only): a positive balance lowers the left channel, a negative one the right.
void MusicLevelsFromBalance(int balance, int& left, int& right);

// The stream over SDL2_mixer; it takes a share of the audio device and holds it until it is
// destroyed. Null when no audio device can be opened. SDL2_mixer plays one music at a time, so
// only one stream may exist at once. A driver name replaces SDL's own choice when SDL's audio
// is not running yet.
std::unique_ptr<IMusicStream> OpenMusicStream(const char* driverName = nullptr);

// The sound buffers behind the effects player: waves held in memory as 16-bit samples, each
// buffer with its own volume and pan (hundredths of a decibel), frequency, position and play
// state, mixed into 16-bit stereo for the audio device. Duplicates share one wave's samples.
// Every operation takes the mixer's lock, so the device thread, the main thread and the timer
// thread may call at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The format record of a wave file's "fmt " chunk.
struct SWaveFormat {
    uint16_t formatTag = 0;  // 1: integer PCM, the only kind the mixer plays
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;  // bytes per frame
    uint16_t bitsPerSample = 0;
};

constexpr uint16_t kWaveFormatPcm = 1;

// Status bits of a buffer.
constexpr uint32_t kSoundStatusPlaying = 1;
constexpr uint32_t kSoundStatusLooping = 4;

// Buffer volume: hundredths of a decibel, -10,000 silent to 0 unchanged.
constexpr int kSoundVolumeSilent = -10000;
constexpr int kSoundVolumeFull = 0;
// Pan: -10,000 left only, 0 centre, 10,000 right only (hundredths of a decibel taken off the
// other channel).
constexpr int kSoundPanLeft = -10000;
constexpr int kSoundPanRight = 10000;
constexpr uint32_t kSoundFrequencyMin = 100;
constexpr uint32_t kSoundFrequencyMax = 200000;
// The smallest buffer a wave may make, in bytes.
constexpr size_t kSoundBufferMinBytes = 4;
// The largest, in bytes.
constexpr size_t kSoundBufferMaxBytes = 0x0FFFFFFF;

// The mixer applies gains in steps of 1/32768: kMixerGainUnity is unchanged loudness.
constexpr int kMixerGainUnity = 32768;

// The gain of a level in hundredths of a decibel, 10^(level / 2000), on the mixer's steps
// (rounded to the nearest); 0 at -10,000 and below, unity at 0 and above.
int DecibelsToMixerGain(int hundredthsOfDecibel);

struct SChannelGains {
    int left = 0;
    int right = 0;
};
// The channel gains of a buffer volume and pan: a positive pan lowers the left channel by
// pan hundredths of a decibel, a negative pan the right channel by -pan.
SChannelGains VolumeAndPanToGains(int volume, int pan);

// A buffer handle; 0 is no buffer.
using SoundBufferId = uint32_t;

class CSoundMixer {
public:
    // Output frames are 16-bit stereo at the given rate (the device's rate).
    explicit CSoundMixer(uint32_t outputRate);
    CSoundMixer(const CSoundMixer&) = delete;
    CSoundMixer& operator=(const CSoundMixer&) = delete;

    // A stopped buffer at full volume, centre pan and the wave's own frequency, holding the
    // whole frames of the data (8-bit unsigned or 16-bit signed PCM, one or two channels,
    // 100 to 200,000 frames per second). 0 when the format is not playable or the data holds
    // fewer than kSoundBufferMinBytes or more than kSoundBufferMaxBytes bytes.
    SoundBufferId CreateBuffer(const SWaveFormat& format, const uint8_t* data, size_t size);
    // A new stopped buffer at position 0 sharing the original's samples, with its volume,
    // pan and frequency. 0 when the original does not exist.
    SoundBufferId DuplicateBuffer(SoundBufferId original);
    void ReleaseBuffer(SoundBufferId id);

    // The status bits; 0 for a stopped or unknown buffer.
    uint32_t GetStatus(SoundBufferId id) const;
    // Each setter answers false and changes nothing for an unknown buffer or a value out of
    // its range, as the device did.
    bool SetVolume(SoundBufferId id, int volume);
    bool SetPan(SoundBufferId id, int pan);
    bool SetFrequency(SoundBufferId id, uint32_t hertz);
    // Position as a byte offset into the wave's data (rounded down to a whole frame).
    bool SetCurrentPosition(SoundBufferId id, uint32_t byteOffset);
    // Plays from the current position, once (stopping at the end and going back to 0) or
    // looping; a playing buffer only changes its looping.
    bool Play(SoundBufferId id, bool looping);
    // Stops and keeps the position, so that Play goes on from there.
    bool Stop(SoundBufferId id);

    // Fills the frames (stereo, interleaved) with the sum of every playing buffer, saturated
    // to 16 bits, and moves the buffers on.
    void Render(int16_t* frames, size_t frameCount);

    uint32_t GetOutputRate() const { return m_outputRate; }
    size_t GetBufferCount() const;
    // Position as a byte offset into the wave's data; 0 for an unknown buffer.
    uint32_t GetCurrentPosition(SoundBufferId id) const;
    int GetVolume(SoundBufferId id) const;
    int GetPan(SoundBufferId id) const;
    uint32_t GetFrequency(SoundBufferId id) const;
    // The address of the buffer's samples (shared by duplicates); null for an unknown buffer.
    const void* GetSampleData(SoundBufferId id) const;

private:
    struct SSamples {
        std::vector<int16_t> values;  // interleaved
        uint32_t channels = 1;
        uint32_t frames = 0;
        uint32_t bytesPerFrame = 1;
    };
    struct SBuffer {
        std::shared_ptr<const SSamples> samples;
        int volume = kSoundVolumeFull;
        int pan = 0;
        uint32_t frequency = 0;
        SChannelGains gains{kMixerGainUnity, kMixerGainUnity};
        uint64_t position = 0;  // frames, 16 fraction bits
        bool playing = false;
        bool looping = false;
    };

    SBuffer* Find(SoundBufferId id);
    const SBuffer* Find(SoundBufferId id) const;
    SoundBufferId Add(SBuffer buffer);
    void MixBuffer(SBuffer& buffer, size_t frameCount);

    const uint32_t m_outputRate;
    mutable std::mutex m_lock;
    std::map<SoundBufferId, SBuffer> m_buffers;
    SoundBufferId m_nextId = 1;
    std::vector<int32_t> m_accumulator;
};

/*
 * Keeps sound buffers in a map by id and mixes the playing ones into 16-bit stereo. CreateBuffer
 * converts a wave once to 16-bit samples; duplicates then share those samples and differ in their
 * settings and position. The setters and Play or Stop only change a buffer's state, which Render
 * reads when it resamples each playing buffer into a 32-bit accumulator and clamps the sum. One
 * plain mutex guards the map and the accumulator; the private helpers Find, Add and MixBuffer do
 * not take it and rely on their caller holding it.
 */
#include "platform/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Positions are fixed-point frame numbers: the whole frame sits above these bits, so frame 3 and a
// half is 3 * 65536 + 32768.
constexpr int kFractionBits = 16;

bool IsPlayableFormat(const SWaveFormat& format) {
    if (format.formatTag != kWaveFormatPcm) return false;
    if (format.channels != 1 && format.channels != 2) return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
    // blockAlign is later used as the divisor and frame size, so it must agree with the other
    // fields: 16-bit stereo needs 2 * 16 / 8 = 4.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8) return false;
    return format.samplesPerSec >= kSoundFrequencyMin && format.samplesPerSec <= kSoundFrequencyMax;
}

}  // namespace

int DecibelsToMixerGain(int hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= kSoundVolumeSilent) return 0;
    if (hundredthsOfDecibel >= 0) return kMixerGainUnity;
    // 2000 is 20 decibels in hundredths, the amplitude scale. A level of -600 gives 32768 *
    // 10^-0.3, rounded to 16423, about half the amplitude.
    return static_cast<int>(std::lround(kMixerGainUnity * std::pow(10.0, hundredthsOfDecibel / 2000.0)));
}

SChannelGains VolumeAndPanToGains(int volume, int pan) {
    // Pan only ever lowers one side. Volume -1000 with pan 500 gives the left channel -1500 and
    // leaves the right at -1000.
    const int leftCut = pan > 0 ? pan : 0;
    const int rightCut = pan < 0 ? -pan : 0;
    return {DecibelsToMixerGain(volume - leftCut), DecibelsToMixerGain(volume - rightCut)};
}

// A rate of 0 becomes 1 because MixBuffer divides by it.
CSoundMixer::CSoundMixer(uint32_t outputRate) : m_outputRate(outputRate ? outputRate : 1) {}

CSoundMixer::SBuffer* CSoundMixer::Find(SoundBufferId id) {
    const auto it = m_buffers.find(id);
    return it == m_buffers.end() ? nullptr : &it->second;
}

const CSoundMixer::SBuffer* CSoundMixer::Find(SoundBufferId id) const {
    const auto it = m_buffers.find(id);
    return it == m_buffers.end() ? nullptr : &it->second;
}

SoundBufferId CSoundMixer::Add(SBuffer buffer) {
    // Ids count up from 1, which leaves 0 free to mean failure.
    const SoundBufferId id = m_nextId++;
    m_buffers.emplace(id, std::move(buffer));
    return id;
}

SoundBufferId CSoundMixer::CreateBuffer(const SWaveFormat& format, const uint8_t* data, size_t size) {
    if (!data || !IsPlayableFormat(format)) return 0;
    if (size < kSoundBufferMinBytes || size > kSoundBufferMaxBytes) return 0;
    auto samples = std::make_shared<SSamples>();
    samples->channels = format.channels;
    samples->bytesPerFrame = format.blockAlign;
    // The division drops an incomplete last frame: 10 bytes of 4-byte frames make 2 frames.
    samples->frames = static_cast<uint32_t>(size / format.blockAlign);
    if (samples->frames == 0) return 0;
    const size_t count = static_cast<size_t>(samples->frames) * format.channels;
    samples->values.resize(count);
    if (format.bitsPerSample == 8) {
        // Unsigned 8-bit samples have their middle at 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        for (size_t i = 0; i < count; ++i) samples->values[i] = static_cast<int16_t>((data[i] - 128) * 256);
    } else {
        // Samples are put together low byte first, so the result does not depend on the machine's
        // byte order or on the alignment of data.
        for (size_t i = 0; i < count; ++i)
            samples->values[i] = static_cast<int16_t>(static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    }
    SBuffer buffer;
    buffer.samples = std::move(samples);
    buffer.frequency = format.samplesPerSec;
    // The lock is taken only now, so converting a long wave does not hold up Render.
    std::lock_guard lock(m_lock);
    return Add(std::move(buffer));
}

SoundBufferId CSoundMixer::DuplicateBuffer(SoundBufferId original) {
    std::lock_guard lock(m_lock);
    const SBuffer* source = Find(original);
    if (!source) return 0;
    // Position and play state are left at their defaults, so the copy starts stopped at frame 0
    // even while the original plays.
    SBuffer copy;
    copy.samples = source->samples;
    copy.volume = source->volume;
    copy.pan = source->pan;
    copy.frequency = source->frequency;
    copy.gains = source->gains;
    return Add(std::move(copy));
}

void CSoundMixer::ReleaseBuffer(SoundBufferId id) {
    std::lock_guard lock(m_lock);
    // The samples themselves are freed with the last buffer that shares them. An unknown id erases
    // nothing.
    m_buffers.erase(id);
}

uint32_t CSoundMixer::GetStatus(SoundBufferId id) const {
    std::lock_guard lock(m_lock);
    const SBuffer* buffer = Find(id);
    if (!buffer || !buffer->playing) return 0;
    // Stop leaves the looping flag set, so it is reported only together with playing.
    return kSoundStatusPlaying | (buffer->looping ? kSoundStatusLooping : 0);
}

bool CSoundMixer::SetVolume(SoundBufferId id, int volume) {
    std::lock_guard lock(m_lock);
    SBuffer* buffer = Find(id);
    if (!buffer || volume < kSoundVolumeSilent || volume > kSoundVolumeFull) return false;
    buffer->volume = volume;
    // The gains are worked out when a setting changes, which keeps the power function out of the
    // mixing loop.
    buffer->gains = VolumeAndPanToGains(buffer->volume, buffer->pan);
    return true;
}

bool CSoundMixer::SetPan(SoundBufferId id, int pan) {
    std::lock_guard lock(m_lock);
    SBuffer* buffer = Find(id);
    if (!buffer || pan < kSoundPanLeft || pan > kSoundPanRight) return false;
    buffer->pan = pan;
    buffer->gains = VolumeAndPanToGains(buffer->volume, buffer->pan);
    return true;
}

bool CSoundMixer::SetFrequency(SoundBufferId id, uint32_t hertz) {
    std::lock_guard lock(m_lock);
    SBuffer* buffer = Find(id);
    if (!buffer || hertz < kSoundFrequencyMin || hertz > kSoundFrequencyMax) return false;
    buffer->frequency = hertz;
    return true;
}

bool CSoundMixer::SetCurrentPosition(SoundBufferId id, uint32_t byteOffset) {
    std::lock_guard lock(m_lock);
    SBuffer* buffer = Find(id);
    if (!buffer) return false;
    // The offset counts bytes of the original wave, not of the converted samples. With 4-byte
    // frames, offset 10 selects frame 2.
    const uint32_t frame = byteOffset / buffer->samples->bytesPerFrame;
    if (frame >= buffer->samples->frames) return false;
    buffer->position = static_cast<uint64_t>(frame) << kFractionBits;
    return true;
}

bool CSoundMixer::Play(SoundBufferId id, bool looping) {
    std::lock_guard lock(m_lock);
    SBuffer* buffer = Find(id);
    if (!buffer) return false;
    buffer->playing = true;
    buffer->looping = looping;
    return true;
}

bool CSoundMixer::Stop(SoundBufferId id) {
    std::lock_guard lock(m_lock);
    SBuffer* buffer = Find(id);
    if (!buffer) return false;
    buffer->playing = false;
    return true;
}

void CSoundMixer::MixBuffer(SBuffer& buffer, size_t frameCount) {
    const SSamples& samples = *buffer.samples;
    const uint64_t length = static_cast<uint64_t>(samples.frames) << kFractionBits;
    // The step is the number of source frames per output frame: 22050 Hz into 44100 gives 32768,
    // half a frame. The minimum of 1 keeps the position moving when the division gives 0.
    const uint64_t step = std::max<uint64_t>(1, (static_cast<uint64_t>(buffer.frequency) << kFractionBits) / m_outputRate);
    // A mono wave feeds channel 0 to both sides; a stereo wave feeds channel 1 to the right.
    const uint32_t rightChannel = samples.channels - 1;
    const int16_t* values = samples.values.data();
    for (size_t i = 0; i < frameCount; ++i) {
        // The end is noticed when the next frame is wanted, so a wave that ends exactly with this
        // block stays playing until the next Render.
        if (buffer.position >= length) {
            if (!buffer.looping) {
                buffer.playing = false;
                buffer.position = 0;
                return;
            }
            // The remainder keeps the overshoot past the end, so a loop does not drift in pitch or
            // time.
            buffer.position %= length;
        }
        const uint32_t frame = static_cast<uint32_t>(buffer.position >> kFractionBits);
        const int32_t fraction = static_cast<int32_t>(buffer.position & ((1u << kFractionBits) - 1));
        // The frame after the last is the first again while looping, else the last held.
        uint32_t next = frame + 1;
        if (next >= samples.frames) next = buffer.looping ? 0 : frame;
        for (uint32_t channel = 0; channel < 2; ++channel) {
            const uint32_t source = channel == 0 ? 0 : rightChannel;
            const int32_t a = values[frame * samples.channels + source];
            const int32_t b = values[next * samples.channels + source];
            // Linear interpolation between neighbouring frames. The 64-bit product is needed
            // because b - a and fraction can each reach 65535, whose product overflows 32 bits.
            const int32_t value = a + static_cast<int32_t>((static_cast<int64_t>(b - a) * fraction) >> kFractionBits);
            const int32_t gain = channel == 0 ? buffer.gains.left : buffer.gains.right;
            m_accumulator[2 * i + channel] += (value * gain) >> 15;
        }
        buffer.position += step;
    }
}

void CSoundMixer::Render(int16_t* frames, size_t frameCount) {
    std::lock_guard lock(m_lock);
    m_accumulator.assign(frameCount * 2, 0);
    for (auto& [id, buffer] : m_buffers)
        if (buffer.playing) MixBuffer(buffer, frameCount);
    // Clamping waits until all buffers are summed, so loud sounds of opposite sign can still
    // cancel out.
    for (size_t i = 0; i < frameCount * 2; ++i)
        frames[i] = static_cast<int16_t>(std::clamp<int32_t>(m_accumulator[i], INT16_MIN, INT16_MAX));
}

size_t CSoundMixer::GetBufferCount() const {
    std::lock_guard lock(m_lock);
    return m_buffers.size();
}

uint32_t CSoundMixer::GetCurrentPosition(SoundBufferId id) const {
    std::lock_guard lock(m_lock);
    const SBuffer* buffer = Find(id);
    if (!buffer) return 0;
    // Scaled by the original frame size, so the result can be passed back to SetCurrentPosition.
    return static_cast<uint32_t>(buffer->position >> kFractionBits) * buffer->samples->bytesPerFrame;
}

int CSoundMixer::GetVolume(SoundBufferId id) const {
    std::lock_guard lock(m_lock);
    const SBuffer* buffer = Find(id);
    return buffer ? buffer->volume : kSoundVolumeSilent;
}

int CSoundMixer::GetPan(SoundBufferId id) const {
    std::lock_guard lock(m_lock);
    const SBuffer* buffer = Find(id);
    return buffer ? buffer->pan : 0;
}

uint32_t CSoundMixer::GetFrequency(SoundBufferId id) const {
    std::lock_guard lock(m_lock);
    const SBuffer* buffer = Find(id);
    return buffer ? buffer->frequency : 0;
}

// The mixer keeps ownership: the address is good only while some buffer still shares these
// samples. Equal addresses show that two buffers are duplicates.
const void* CSoundMixer::GetSampleData(SoundBufferId id) const {
    std::lock_guard lock(m_lock);
    const SBuffer* buffer = Find(id);
    return buffer ? buffer->samples.get() : nullptr;
}

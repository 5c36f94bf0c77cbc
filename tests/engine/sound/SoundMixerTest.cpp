/*
 * Checks the software mixer by creating buffers from small PCM arrays, playing them and comparing
 * the rendered samples with exact numbers. The gain functions are tested alone first, then wave
 * validation, and then playback through a CSoundMixer. No device takes part: a test calls Render
 * itself, so positions move by exactly the frames it asks for. Format, Pcm16 and Mono16 prepare
 * the input, and Render splits the interleaved output into left and right. Buffers are known by
 * id, with 0 meaning failure, and one that has ended or stopped adds nothing to later renders of
 * the same mixer.
 */
#include "platform/SoundMixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kRate = 8000;

// The block size and byte rate are derived from the other values, so a refusal comes from the one
// value a test changes. Format(2, 16) gives 4 bytes per frame and 32000 bytes per second at kRate.
SWaveFormat Format(uint16_t channels, uint16_t bits, uint32_t rate = kRate, uint16_t tag = kWaveFormatPcm) {
    SWaveFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// Writes the low byte first, as PCM waves store it. The cast to uint16_t comes before the shift so
// that a negative sample gives its plain bit pattern: -2000 is 0xF830 and becomes 30 F8.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return bytes;
}

SoundBufferId Mono16(CSoundMixer& mixer, const std::vector<int16_t>& samples, uint32_t rate = kRate) {
    const std::vector<uint8_t> bytes = Pcm16(samples);
    return mixer.CreateBuffer(Format(1, 16, rate), bytes.data(), bytes.size());
}

// Renders n frames and answers the left and right samples.
struct SFrames {
    std::vector<int> left;
    std::vector<int> right;
};
SFrames Render(CSoundMixer& mixer, size_t n) {
    // The output starts as 12345 rather than zero, so a mixer that added to the old contents, or
    // left silent frames unwritten, would show up in the comparisons.
    std::vector<int16_t> out(2 * n, 12345);
    mixer.Render(out.data(), n);
    SFrames frames;
    for (size_t i = 0; i < n; ++i) {
        frames.left.push_back(out[2 * i]);
        frames.right.push_back(out[2 * i + 1]);
    }
    return frames;
}

TEST(SoundMixerTest, DecibelsFollowTheTwentyLogLawOnTheMixerSteps) {
    struct Case {
        int hundredths;
        int gain;
    };
    // The gain is 32768 * 10^(hundredths / 2000), rounded: -600 gives 0.5012 * 32768 = 16423.
    // Values above 0 are held at full level, so nothing is amplified, and near -10000 the result
    // rounds down to 0.
    const Case cases[] = {
        {0, 32768},  {500, 32768},  {-1, 32730},   {-128, 28278}, {-600, 16423}, {-1200, 8231},
        {-2000, 3277}, {-6000, 33}, {-9000, 1},    {-9999, 0},    {-10000, 0},   {-20000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DecibelsToMixerGain(c.hundredths), c.gain) << c.hundredths;
}

TEST(SoundMixerTest, PanLowersTheOppositeChannel) {
    struct Case {
        int volume;
        int pan;
        int left;
        int right;
    };
    // A positive pan is taken off the left volume and a negative one off the right, in hundredths
    // of a decibel before the conversion. With volume -600 and pan 600 the left side is at -1200,
    // which gives 8231, while the right stays at -600 with 16423.
    const Case cases[] = {
        {0, 0, 32768, 32768},        {0, 128, 28278, 32768},     {0, -128, 32768, 28278},
        {0, 10000, 0, 32768},        {0, -10000, 32768, 0},      {-600, 600, 8231, 16423},
        {-9000, 2000, 0, 1},         {-10000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const SChannelGains g = VolumeAndPanToGains(c.volume, c.pan);
        EXPECT_EQ(g.left, c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(g.right, c.right) << c.volume << " " << c.pan;
    }
}

TEST(SoundMixerTest, RefusesWavesItCannotPlay) {
    struct Case {
        const char* what;
        SWaveFormat format;
        size_t bytes;
    };
    SWaveFormat badAlign = Format(2, 16);
    // Two 16-bit channels need 4 bytes per frame, so a block size of 2 contradicts the rest of the
    // format.
    badAlign.blockAlign = 2;
    const Case cases[] = {
        {"float samples", Format(1, 32, kRate, 3), 64},
        {"compressed", Format(1, 16, kRate, 2), 64},
        {"no channels", Format(0, 16), 64},
        {"three channels", Format(3, 16), 64},
        {"24-bit", Format(1, 24), 64},
        {"block size not a frame", badAlign, 64},
        {"rate below 100", Format(1, 16, 99), 64},
        {"rate above 200000", Format(1, 16, 200001), 64},
        {"fewer than 4 bytes", Format(1, 8), 3},
        {"no whole frame", Format(2, 16), 3},
    };
    // The array holds 64 bytes, the largest size in the table, so the size passed never exceeds
    // the memory behind it.
    const std::vector<uint8_t> data(64, 0);
    CSoundMixer mixer(kRate);
    for (const Case& c : cases) EXPECT_EQ(mixer.CreateBuffer(c.format, data.data(), c.bytes), 0u) << c.what;
    EXPECT_EQ(mixer.CreateBuffer(Format(1, 16), nullptr, 64), 0u);
    // A refusal must leave no half-made buffer behind, so the count is still zero after all the
    // failed calls.
    EXPECT_EQ(mixer.GetBufferCount(), 0u);

    // The bounds themselves are playable.
    EXPECT_NE(mixer.CreateBuffer(Format(1, 16, 100), data.data(), 4), 0u);
    // Four bytes are also the smallest accepted size, here exactly one 16-bit stereo frame.
    EXPECT_NE(mixer.CreateBuffer(Format(2, 16, 200000), data.data(), 4), 0u);
}

TEST(SoundMixerTest, SamplesReachTheOutputAtTheirLevel) {
    CSoundMixer mixer(kRate);
    // 8-bit samples are unsigned around 128.
    const uint8_t eight[] = {0, 128, 255, 192};
    const SoundBufferId a = mixer.CreateBuffer(Format(1, 8), eight, sizeof eight);
    ASSERT_NE(a, 0u);
    mixer.Play(a, false);
    SFrames f = Render(mixer, 4);
    // An 8-bit sample becomes (value - 128) * 256: 0 gives -32768, 255 gives 127 * 256 = 32512 and
    // 192 gives 16384. A mono wave goes to both sides at the same level.
    EXPECT_EQ(f.left, (std::vector<int>{-32768, 0, 32512, 16384}));
    EXPECT_EQ(f.right, f.left);

    // A stereo wave keeps its channels apart; a trailing half frame is dropped.
    std::vector<uint8_t> stereo = Pcm16({1000, -2000, 3000, -4000});
    stereo.push_back(0x7F);
    const SoundBufferId b = mixer.CreateBuffer(Format(2, 16), stereo.data(), stereo.size());
    ASSERT_NE(b, 0u);
    mixer.Play(b, false);
    f = Render(mixer, 3);
    // Nine bytes hold two whole frames of 4 bytes, so the third rendered frame is silence and not
    // the stray 0x7F.
    EXPECT_EQ(f.left, (std::vector<int>{1000, 3000, 0}));
    EXPECT_EQ(f.right, (std::vector<int>{-2000, -4000, 0}));

    // Volume -6 dB and a pan of 6 dB to the right.
    const SoundBufferId c = Mono16(mixer, {10000, 10000});
    mixer.SetVolume(c, -600);
    mixer.SetPan(c, 600);
    mixer.Play(c, false);
    f = Render(mixer, 1);
    // The gain is applied as an integer product shifted by 15 bits, which drops the fraction:
    // 82310000 / 32768 is 2511.9 and gives 2511.
    EXPECT_EQ(f.left[0], (10000 * 8231) >> 15);
    EXPECT_EQ(f.right[0], (10000 * 16423) >> 15);
}

TEST(SoundMixerTest, SumsSaturateInsteadOfWrapping) {
    CSoundMixer mixer(kRate);
    const SoundBufferId loud[] = {Mono16(mixer, {30000, -30000}), Mono16(mixer, {30000, -30000})};
    for (SoundBufferId id : loud) mixer.Play(id, false);
    const SFrames f = Render(mixer, 2);
    // The sums are 60000 and -60000. Cut to 16 bits, 60000 would turn into -5536, a loud crack, so
    // the mixer holds both at the ends of the range.
    EXPECT_EQ(f.left, (std::vector<int>{32767, -32768}));
}

TEST(SoundMixerTest, OnceStopsAtTheEndAndLoopingWraps) {
    CSoundMixer mixer(kRate);
    const SoundBufferId once = Mono16(mixer, {1000, 2000, 3000});
    mixer.Play(once, false);
    SFrames f = Render(mixer, 5);
    EXPECT_EQ(f.left, (std::vector<int>{1000, 2000, 3000, 0, 0}));
    EXPECT_EQ(mixer.GetStatus(once), 0u);
    // Reaching the end also rewinds, so another Play would begin at the first frame. An explicit
    // Stop keeps the position instead.
    EXPECT_EQ(mixer.GetCurrentPosition(once), 0u);

    const SoundBufferId loop = Mono16(mixer, {1000, 2000, 3000});
    mixer.Play(loop, true);
    f = Render(mixer, 7);
    EXPECT_EQ(f.left, (std::vector<int>{1000, 2000, 3000, 1000, 2000, 3000, 1000}));
    EXPECT_EQ(mixer.GetStatus(loop), kSoundStatusPlaying | kSoundStatusLooping);
}

TEST(SoundMixerTest, FrequencyResamplesWithLinearSteps) {
    struct Case {
        uint32_t hertz;
        std::vector<int> expected;
    };
    // The read position moves by hertz / kRate source frames per output frame, and a position
    // between two samples mixes them in proportion. At kRate / 4 the second output lies a quarter
    // of the way from 0 to 1000, which gives 250.
    const Case cases[] = {
        {kRate, {0, 1000, 2000, 3000}},
        {2 * kRate, {0, 2000, 4000, 6000}},
        {kRate / 2, {0, 500, 1000, 1500}},
        {kRate / 4, {0, 250, 500, 750}},
    };
    for (const Case& c : cases) {
        // A new mixer for each case keeps the buffer of the previous one, which has not reached
        // its end, out of the sum.
        CSoundMixer mixer(kRate);
        const SoundBufferId id = Mono16(mixer, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000});
        ASSERT_TRUE(mixer.SetFrequency(id, c.hertz));
        mixer.Play(id, false);
        EXPECT_EQ(Render(mixer, 4).left, c.expected) << c.hertz;
    }
}

TEST(SoundMixerTest, StopKeepsThePositionForTheNextPlay) {
    CSoundMixer mixer(kRate);
    const SoundBufferId id = Mono16(mixer, {10, 20, 30, 40, 50, 60});
    mixer.Play(id, false);
    Render(mixer, 2);
    mixer.Stop(id);
    EXPECT_EQ(mixer.GetStatus(id), 0u);
    EXPECT_EQ(mixer.GetCurrentPosition(id), 4u);  // bytes: two 16-bit frames
    EXPECT_EQ(Render(mixer, 1).left[0], 0);
    mixer.Play(id, false);
    EXPECT_EQ(Render(mixer, 2).left, (std::vector<int>{30, 40}));
    // Positions count bytes, so 2 is the second 16-bit frame. The buffer is still playing here,
    // and the move takes effect with the next render.
    mixer.SetCurrentPosition(id, 2);
    EXPECT_EQ(Render(mixer, 1).left[0], 20);
}

TEST(SoundMixerTest, ValuesOutOfRangeAreRefusedAndChangeNothing) {
    CSoundMixer mixer(kRate);
    // Four 16-bit samples make 8 bytes, so position 8 in the table is the first one outside the
    // buffer.
    const SoundBufferId id = Mono16(mixer, {0, 0, 0, 0});
    struct Case {
        const char* what;
        bool (*set)(CSoundMixer&, SoundBufferId);
        bool accepted;
    };
    // The order matters: each accepted value comes before the refused ones for the same property.
    // The getters after the loop can then show that the refused calls left it alone.
    const Case cases[] = {
        {"volume -10000", [](CSoundMixer& m, SoundBufferId b) { return m.SetVolume(b, -10000); }, true},
        {"volume 1", [](CSoundMixer& m, SoundBufferId b) { return m.SetVolume(b, 1); }, false},
        {"volume -10001", [](CSoundMixer& m, SoundBufferId b) { return m.SetVolume(b, -10001); }, false},
        {"pan 10000", [](CSoundMixer& m, SoundBufferId b) { return m.SetPan(b, 10000); }, true},
        {"pan 10001", [](CSoundMixer& m, SoundBufferId b) { return m.SetPan(b, 10001); }, false},
        {"pan -10001", [](CSoundMixer& m, SoundBufferId b) { return m.SetPan(b, -10001); }, false},
        {"frequency 100", [](CSoundMixer& m, SoundBufferId b) { return m.SetFrequency(b, 100); }, true},
        {"frequency 99", [](CSoundMixer& m, SoundBufferId b) { return m.SetFrequency(b, 99); }, false},
        {"frequency 200001", [](CSoundMixer& m, SoundBufferId b) { return m.SetFrequency(b, 200001); }, false},
        {"position past the end", [](CSoundMixer& m, SoundBufferId b) { return m.SetCurrentPosition(b, 8); }, false},
        {"unknown buffer", [](CSoundMixer& m, SoundBufferId b) { return m.Play(b + 100, false); }, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.set(mixer, id), c.accepted) << c.what;
    EXPECT_EQ(mixer.GetVolume(id), -10000);
    EXPECT_EQ(mixer.GetPan(id), 10000);
    EXPECT_EQ(mixer.GetFrequency(id), 100u);
}

TEST(SoundMixerTest, DuplicatesShareSamplesAndStartStopped) {
    CSoundMixer mixer(kRate);
    const SoundBufferId original = Mono16(mixer, {100, 200, 300, 400});
    mixer.SetVolume(original, -1200);
    mixer.SetPan(original, -300);
    mixer.SetFrequency(original, 4000);
    mixer.Play(original, true);
    // At 4000 Hz two output frames move the original on by one source frame. The copy's position
    // of 0 below therefore cannot simply be the original's.
    Render(mixer, 2);

    const SoundBufferId copy = mixer.DuplicateBuffer(original);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(mixer.GetSampleData(copy), mixer.GetSampleData(original));
    EXPECT_EQ(mixer.GetVolume(copy), -1200);
    EXPECT_EQ(mixer.GetPan(copy), -300);
    EXPECT_EQ(mixer.GetFrequency(copy), 4000u);
    EXPECT_EQ(mixer.GetStatus(copy), 0u);
    EXPECT_EQ(mixer.GetCurrentPosition(copy), 0u);

    // The samples outlive the original.
    mixer.ReleaseBuffer(original);
    EXPECT_EQ(mixer.GetStatus(original), 0u);
    // Volume, pan and frequency go back to neutral so that the output equals the stored samples.
    // They also show that the copy has settings of its own.
    mixer.SetVolume(copy, 0);
    mixer.SetPan(copy, 0);
    mixer.SetFrequency(copy, kRate);
    mixer.Play(copy, false);
    EXPECT_EQ(Render(mixer, 2).left, (std::vector<int>{100, 200}));
    EXPECT_EQ(mixer.DuplicateBuffer(original), 0u);
}

}  // namespace

/*
 * Checks that sound effects and music share one audio output with a count of its users, and that
 * the post-mix step adds the effects to the music's frames. Two tests open real streams on the
 * dummy driver, one beginning with the effects and one with the music. The other two work without
 * an open device: one asks for a driver that does not exist, the other registers mixers and calls
 * the mixing step itself on small buffers. The user count belongs to the whole process, so a user
 * left behind by one test would upset the zero checks of another.
 */
#include "platform/AudioOutput.h"

#include "platform/MusicStream.h"
#include "platform/SoundDevice.h"
#include "platform/SoundMixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// A mixer playing one looping mono wave of a constant sample at the output rate.
SoundBufferId PlayConstant(CSoundMixer& mixer, int16_t sample) {
    SWaveFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channels = 1;
    format.samplesPerSec = kAudioOutputRate;
    format.bitsPerSample = 16;
    format.blockAlign = 2;
    format.avgBytesPerSec = kAudioOutputRate * 2;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 64; ++i) {
        // Low byte first, as PCM waves store it: 1000 is 0x03E8 and goes in as E8 03. Going
        // through uint16_t keeps sign bits out of the shift when the sample is negative.
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) & 0xFF));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
    const SoundBufferId id = mixer.CreateBuffer(format, bytes.data(), bytes.size());
    mixer.Play(id, true);
    return id;
}

TEST(AudioOutputTest, EffectsAndMusicShareTheOneDevice) {
    ASSERT_EQ(GetAudioOutputUsers(), 0);
    {
        std::unique_ptr<CSoundDevice> effects = CSoundDevice::Open("dummy");
        ASSERT_NE(effects, nullptr);
        EXPECT_EQ(GetAudioOutputUsers(), 1);
        std::unique_ptr<IMusicStream> music = OpenMusicStream();
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(GetAudioOutputUsers(), 2);
        effects.reset();  // the music keeps the device
        EXPECT_EQ(GetAudioOutputUsers(), 1);
        // Reopened without a driver name while the music still holds the output, so the count goes
        // from 1 back to 2.
        effects = CSoundDevice::Open();
        ASSERT_NE(effects, nullptr);
        EXPECT_EQ(GetAudioOutputUsers(), 2);
        music.reset();
        EXPECT_EQ(GetAudioOutputUsers(), 1);
    }
    EXPECT_EQ(GetAudioOutputUsers(), 0);
    ReleaseAudioOutput();  // one release too many changes nothing
    EXPECT_EQ(GetAudioOutputUsers(), 0);
}

TEST(AudioOutputTest, DeviceThreadPlaysTheEffectsWhileMusicPlays) {
    std::unique_ptr<IMusicStream> music = OpenMusicStream("dummy");
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->Load(std::filesystem::path(VQ_DATA_DIR) / "music" / "war_march.mp3"));
    ASSERT_TRUE(music->Run());
    std::unique_ptr<CSoundDevice> effects = CSoundDevice::Open();
    ASSERT_NE(effects, nullptr);
    const SoundBufferId id = PlayConstant(effects->GetMixer(), 100);
    // The position moves only once the mixer is rendered, so the test polls it. The minute is a
    // limit for slow machines; the loop ends at the first position other than 0.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (effects->GetMixer().GetCurrentPosition(id) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(effects->GetMixer().GetCurrentPosition(id), 0u)
        << "the post-mix step never rendered the effects";
}

TEST(AudioOutputTest, WithoutADriverNothingOpens) {
    EXPECT_FALSE(AcquireAudioOutput("vq-no-such-driver"));
    EXPECT_EQ(GetAudioOutputUsers(), 0);
    EXPECT_EQ(CSoundDevice::Open("vq-no-such-driver"), nullptr);
    EXPECT_EQ(OpenMusicStream("vq-no-such-driver"), nullptr);
    // A failed open must not stay counted, or the output would have a user that nobody releases.
    EXPECT_EQ(GetAudioOutputUsers(), 0);
}

TEST(AudioOutputTest, PostMixAddsEveryEffectsMixerOntoTheMusic) {
    // No device is open: only this test renders the mixers.
    CSoundMixer first(kAudioOutputRate);
    CSoundMixer second(kAudioOutputRate);
    PlayConstant(first, 1000);
    PlayConstant(second, 20000);
    struct Case {
        std::vector<CSoundMixer*> mixers;
        std::vector<int16_t> music;  // two stereo frames
        std::vector<int16_t> output;
    };
    // Mono effects go to both channels and the sum is clamped to 16 bits. With first alone, -100 +
    // 1000 = 900 and 32000 + 1000 stops at 32767; with both mixers, -32768 + 1000 + 20000 =
    // -11768.
    const Case kCases[] = {
        {{}, {100, -100, 32000, -32000}, {100, -100, 32000, -32000}},
        {{&first}, {100, -100, 32000, -32000}, {1100, 900, 32767, -31000}},
        {{&first, &second}, {100, -100, 0, -32768}, {21100, 20900, 21000, -11768}},
        {{&second, &second}, {15000, 0, 0, 0}, {32767, 20000, 20000, 20000}},  // added once
    };
    for (const Case& c : kCases) {
        for (CSoundMixer* mixer : c.mixers) AddEffectsMixer(mixer);
        std::vector<int16_t> frames = c.music;
        // The length is given in stereo frames, so 2 covers all four values.
        MixEffectsIntoOutput(frames.data(), 2);
        EXPECT_EQ(frames, c.output);
        // Both are removed after each case, even if it never added them, so removing an unknown
        // mixer has to be harmless. One removal must also be enough for the mixer that was added
        // twice, or it would sound in the check after the loop.
        RemoveEffectsMixer(&first);
        RemoveEffectsMixer(&second);
    }
    std::vector<int16_t> frames = {5, 6, 7, 8};
    MixEffectsIntoOutput(frames.data(), 2);
    EXPECT_EQ(frames, (std::vector<int16_t>{5, 6, 7, 8}));
}

}  // namespace

/*
 * Tests the wave parser on byte strings built in memory, then the sound player on files in a work
 * folder. The player maps a slot to a row, and a row holds one copy or kCopies copies, each a
 * mixer buffer. Load and the Play calls take slots, while Stop, Pause, Resume, IsPlaying and the
 * row setters take rows. A copy also has a record of its state, kept apart from the mixer's
 * status, and the two may differ. Sounds advance on a device thread while a test runs, so waves
 * are long and positions are compared with bounds.
 */
#include "engine/sound/Sound.h"

#include "../core/WorkFolder.h"
#include "core/Random.h"
#include "core/Text.h"
#include "engine/sound/WaveFile.h"
#include "platform/MessageBox.h"
#include "platform/SoundDevice.h"
#include "platform/SoundMixer.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Wave files built in the test

std::string U16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// The low half goes first, giving little-endian order: 8000 is 0x1F40 and becomes 40 1F 00 00.
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// A chunk with its header, padded to an even length.
std::string Chunk(const char* id, const std::string& body, uint32_t length) {
    // The length is written as given and need not match the body, which is how the damaged files
    // are made. The id supplies exactly four characters, so "fmt " needs its trailing space.
    std::string chunk = std::string(id, 4) + U32(length) + body;
    // The padding byte is not counted in the length field. A reader has to skip it by itself to
    // find the next chunk.
    if (body.size() % 2) chunk += '\0';
    return chunk;
}
std::string Chunk(const char* id, const std::string& body) {
    return Chunk(id, body, static_cast<uint32_t>(body.size()));
}

std::string FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t length = 16) {
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::string body = U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
    // Other lengths cut the body from its end. At 14 bytes the sample size is gone, at 13 the
    // block size is cut in half, and at 12 both are missing.
    body.resize(length, '\0');
    return body;
}

// The RIFF size counts the four letters of WAVE and the chunks, but not the 8 bytes of the RIFF
// header itself.
std::string Riff(const std::string& chunks) { return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks; }

// 8-bit mono at 100 frames per second: a wave of n frames plays n / 100 seconds, long enough
// for the device thread never to end it while a test looks.
std::string LongWave(size_t frames = 3000) {
    // In 8-bit PCM 0x80 is the middle of the range, so the wave is silent. One frame is one byte,
    // which lets the tests read mixer positions as frames: the default 3000 last 30 seconds.
    return Riff(Chunk("fmt ", FormatBody(1, 1, 100, 8)) + Chunk("data", std::string(frames, '\x80')));
}

// 200 frames at 8000 per second last only 25 milliseconds. This wave suits tests of loading, not
// those that look at a sound while it plays.
const std::string kShortWave = Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 16)) + Chunk("data", std::string(400, '\0')));

// Asks the mixer for the copy's real status. GetCopyState may still say started after the sound
// has stopped.
bool Sounding(CDirectSound& sound, int copy, int row) {
    return (sound.GetMixer()->GetStatus(sound.GetBuffer(copy, row)) & kSoundStatusPlaying) != 0;
}

// Gives each test its own work folder for the waves it writes. The paths passed to Load are
// relative to that folder.
class SoundTest : public ::testing::Test {
protected:
    CWorkFolder work;
};

// ---------------------------------------------------------------------------------------------
// The chunk walk

TEST(WaveFileTest, WalksOddAndDamagedFilesWithoutReadingOutside) {
    // The expected offsets follow from the sizes: 12 bytes of RIFF header, 24 for this format
    // chunk and 8 for the data header put the samples at 44. An odd LIST chunk in front adds 8 + 3
    // + 1 = 12 bytes and moves them to 56.
    const std::string fmt16 = Chunk("fmt ", FormatBody(1, 1, 8000, 16));
    const std::string data = Chunk("data", std::string(6, '\x01'));
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        size_t dataOffset;
        size_t dataSize;
    };
    // The walk is bounded by the file and by the RIFF size, whichever ends first. A RIFF size of 4
    // + 24 ends it at byte 36, before the data chunk, while 100000 does no harm because the file
    // ends sooner. A chunk reaching past that bound makes the file fail, and 0xFFFFFFFF tests that
    // adding such a length to an offset does not wrap round.
    const Case cases[] = {
        {"plain", Riff(fmt16 + data), true, 44, 6},
        {"format after data", Riff(data + fmt16), true, 20, 6},
        {"odd chunk padded before the format", Riff(Chunk("LIST", "abc") + fmt16 + data), true, 56, 6},
        {"odd data length", Riff(fmt16 + Chunk("data", "abcde")), true, 44, 5},
        {"empty data replaced by a later one", Riff(Chunk("data", "") + fmt16 + data), true, 52, 6},
        {"only empty data", Riff(fmt16 + Chunk("data", "")), false, 0, 0},
        {"second data ignored", Riff(fmt16 + data + Chunk("data", "xy")), true, 44, 6},
        {"no data", Riff(fmt16), false, 0, 0},
        {"no format", Riff(data), false, 0, 0},
        {"format of 13 bytes", Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 16, 13)) + data), false, 0, 0},
        {"data runs past the end of the file", Riff(fmt16 + Chunk("data", "abcd", 4000)), false, 0, 0},
        {"chunk length near 4 GB", Riff(Chunk("junk", "", 0xFFFFFFFFu) + fmt16 + data), false, 0, 0},
        {"file cut inside a chunk header", "RIFF" + U32(1000) + "WAVE" + fmt16 + "dat", false, 0, 0},
        {"data beyond the RIFF size", "RIFF" + U32(4 + 24) + "WAVE" + fmt16 + data, false, 0, 0},
        {"RIFF size beyond the file", "RIFF" + U32(100000) + "WAVE" + fmt16 + data, true, 44, 6},
        {"RIFF size below 4", "RIFF" + U32(2) + "WAVE" + fmt16 + data, false, 0, 0},
        {"not a RIFF file", "RIFX" + Riff(fmt16 + data).substr(4), false, 0, 0},
        {"not a WAVE file", Riff(fmt16 + data).replace(8, 4, "AVI "), false, 0, 0},
        {"eleven bytes", Riff("").substr(0, 11), false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        // A copy of exactly the file's size, so that any read past it is caught.
        std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        SWaveChunks chunks;
        EXPECT_EQ(ParseWaveFile(bytes.data(), bytes.size(), chunks), c.ok) << c.what;
        // For a refused file only the result counts; what ParseWaveFile leaves in chunks is not
        // laid down here.
        if (!c.ok) continue;
        EXPECT_EQ(chunks.dataOffset, c.dataOffset) << c.what;
        EXPECT_EQ(chunks.dataSize, c.dataSize) << c.what;
        // Accepted cases share one format chunk, so these two checks show it was read from the
        // right place even when it follows the data.
        EXPECT_EQ(chunks.format.samplesPerSec, 8000u) << c.what;
        EXPECT_EQ(chunks.format.bitsPerSample, 16u) << c.what;
    }
}

TEST(WaveFileTest, ShortFormatTakesItsSampleSizeFromTheFrameSize) {
    // A 14-byte format ends before the sample size, so the parser has to work it out from the
    // frame: 4 bytes * 8 / 2 channels = 16 bits.
    const std::string bytes = Riff(Chunk("fmt ", FormatBody(1, 2, 22050, 16, 14)) + Chunk("data", "abcd"));
    SWaveChunks chunks;
    ASSERT_TRUE(ParseWaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), chunks));
    EXPECT_EQ(chunks.format.channels, 2u);
    EXPECT_EQ(chunks.format.blockAlign, 4u);
    EXPECT_EQ(chunks.format.bitsPerSample, 16u);
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST_F(SoundTest, LoadsOnlyWavesTheDeviceCanPlay) {
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    // Some of these files are broken and others are sound waves the device cannot take. The
    // truncated one still announces 400 bytes of data but has only 100 - 44 = 56. Two bytes of
    // 8-bit mono are whole frames, yet fewer than the 4 bytes a mixer buffer needs.
    const Case cases[] = {
        {"16-bit mono", kShortWave, true},
        {"8-bit stereo, format last", Riff(Chunk("data", std::string(8, 'x')) + Chunk("fmt ", FormatBody(1, 2, 11025, 8))),
         true},
        {"14-byte format", Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 16, 14)) + Chunk("data", "abcd")), true},
        {"truncated data", kShortWave.substr(0, 100), false},
        {"format of 12 bytes", Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 16, 12)) + Chunk("data", "abcd")), false},
        {"24-bit samples", Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 24)) + Chunk("data", std::string(6, 'x'))), false},
        {"compressed samples", Riff(Chunk("fmt ", FormatBody(2, 1, 8000, 4)) + Chunk("data", "abcd")), false},
        {"two bytes of data", Riff(Chunk("fmt ", FormatBody(1, 1, 8000, 8)) + Chunk("data", "ab")), false},
        {"a text file", "not a wave at all", false},
        {"an empty file", "", false},
    };
    CDirectSound sound(CSoundDevice::Open("dummy"));
    // Without a device every load fails, so the refusals below would prove nothing.
    ASSERT_TRUE(sound.HasDevice());
    int slot = 0;
    for (const Case& c : cases) {
        // The path is given with backslashes, while the file is written with forward slashes. Load
        // has to find it either way.
        const std::string name = "sfx\\wave\\case" + std::to_string(slot) + ".wav";
        work.Write("sfx/wave/case" + std::to_string(slot) + ".wav", c.bytes);
        const int rowsBefore = sound.GetRowCount();
        EXPECT_EQ(sound.Load(slot, name.c_str(), 0), c.loads) << c.what;
        // A failed load must not use up a row. A successful one takes the next free row, whose
        // index is the count before the call.
        EXPECT_EQ(sound.GetRowCount(), rowsBefore + (c.loads ? 1 : 0)) << c.what;
        // Each case uses a slot of its own, so a failed load leaves the slot without a row instead
        // of showing an earlier one.
        EXPECT_EQ(sound.GetSlotRow(slot), c.loads ? rowsBefore : CDirectSound::kNoRow) << c.what;
        ++slot;
    }
    EXPECT_FALSE(sound.Load(slot, "sfx\\wave\\missing.wav", 0));
}

TEST_F(SoundTest, ModFolderWaveIsTakenFirst) {
    // The copy outside the mod folder is no wave at all, so the load can only succeed with the one
    // under mymod.
    work.Write("sfx/wave/a.wav", "not a wave");
    work.Write("mymod/sfx/wave/a.wav", kShortWave);
    g_modFolder = "mymod";
    CDirectSound sound(CSoundDevice::Open("dummy"));
    EXPECT_TRUE(sound.Load(3, "sfx\\wave\\a.wav", 0));
}

TEST_F(SoundTest, SamePathSharesTheLoadedWave) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(1, "a.wav", 0));
    // The file is not read again: the later loads succeed without it, when the path matches
    // exactly.
    std::filesystem::remove(work.GetRoot() / "a.wav");
    // Forgets the paths already looked up, so that a remembered result cannot stand in for the
    // deleted file.
    InvalidateDataPathCache();
    // The last argument chooses the number of copies: 0 makes one, 1 fills the row with kCopies. A
    // row may share samples with another row of a different kind.
    ASSERT_TRUE(sound.Load(2, "a.wav", 1));
    EXPECT_FALSE(sound.Load(3, "A.wav", 0));

    CSoundMixer& mixer = *sound.GetMixer();
    // Equal pointers prove sharing: all copies of row 1 use the very samples that row 0 loaded.
    const void* samples = mixer.GetSampleData(sound.GetBuffer(0, 0));
    ASSERT_NE(samples, nullptr);
    for (int copy = 0; copy < CDirectSound::kCopies; ++copy)
        EXPECT_EQ(mixer.GetSampleData(sound.GetBuffer(copy, 1)), samples) << copy;
    // Row 0 was loaded with one copy, and sharing its samples with a row of many does not give it
    // more.
    EXPECT_EQ(sound.GetBuffer(1, 0), 0u);
    EXPECT_EQ(sound.GetRowName(1), "a.wav");
    EXPECT_EQ(sound.GetRowName(2), "A.wav");  // the failed load named the row it did not fill
    // The row that only got a name from the failed load does not count, so the next load will use
    // it.
    EXPECT_EQ(sound.GetRowCount(), 2);
}

TEST_F(SoundTest, SlotLoadedTwicePlaysTheLaterRow) {
    work.Write("a.wav", LongWave());
    // A second path with a different length keeps the two rows from sharing one wave.
    work.Write("b.wav", LongWave(2000));
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(7, "a.wav", 0));
    ASSERT_TRUE(sound.Load(7, "b.wav", 0));
    EXPECT_EQ(sound.GetSlotRow(7), 1);
    sound.PlayDefault(7);
    // PlayDefault was given slot 7, but IsPlaying takes a row. The second load pointed the slot at
    // row 1, so that row sounds and row 0 stays silent.
    EXPECT_TRUE(sound.IsPlaying(1));
    EXPECT_FALSE(sound.IsPlaying(0));
    EXPECT_NE(sound.GetBuffer(0, 0), 0u);  // still loaded, no longer reachable by slot
}

TEST_F(SoundTest, TablesRefuseLoadsPastTheirSizes) {
    work.Write("a.wav", kShortWave);
    // Names of 59 and 60 letters plus the 4 characters of .wav give paths of 63 and 64. The
    // longest path a row accepts has 63.
    work.Write(std::string(59, 'a') + ".wav", kShortWave);
    work.Write(std::string(60, 'a') + ".wav", kShortWave);
    CDirectSound sound(CSoundDevice::Open("dummy"));
    struct Case {
        const char* what;
        int slot;
        std::string path;
        bool loads;
    };
    const Case cases[] = {
        {"slot -1", -1, "a.wav", false},
        {"slot 256", 256, "a.wav", false},
        {"slot 255", 255, "a.wav", true},
        {"path of 64 characters", 4, std::string(60, 'a') + ".wav", false},
        {"path of 63 characters", 5, std::string(59, 'a') + ".wav", true},
    };
    for (const Case& c : cases) EXPECT_EQ(sound.Load(c.slot, c.path.c_str(), 0), c.loads) << c.what;
    while (sound.GetRowCount() < CDirectSound::kRows) ASSERT_TRUE(sound.Load(sound.GetRowCount() % 256, "a.wav", 0));
    // Slot 9 and the path are both valid, so the only reason left to refuse is the full row table.
    // The loop above asserts each load, because a failing one would leave the count unchanged and
    // the loop would never end.
    EXPECT_FALSE(sound.Load(9, "a.wav", 0));
    EXPECT_EQ(sound.GetRowCount(), CDirectSound::kRows);
}

TEST_F(SoundTest, StartupTableLoadsTheSampleWorldsWaves) {
    SetDataRoot(VQ_DATA_DIR);
    CDirectSound sound(CSoundDevice::Open("dummy"));
    LoadStartupSounds(sound);
    // The loop below treats row numbers as table indexes, which holds only if each entry loaded
    // and took its row in order.
    ASSERT_EQ(sound.GetRowCount(), kStartupSoundCount);
    for (int row = 0; row < kStartupSoundCount; ++row) {
        const SStartupSound& entry = kStartupSounds[row];
        // This also shows that no slot appears twice in the table. A later entry with the same
        // slot would have taken it over, and the earlier one would see the wrong row.
        EXPECT_EQ(sound.GetSlotRow(entry.slot), row) << entry.name;
        EXPECT_EQ(sound.GetRowName(row), StartupSoundPath(entry));
        EXPECT_NE(sound.GetBuffer(0, row), 0u) << entry.name;
        // Looking at the last copy tells the two kinds of row apart: it exists only where the
        // entry asks for many copies.
        EXPECT_EQ(sound.GetBuffer(CDirectSound::kCopies - 1, row) != 0, entry.copies == 1) << entry.name;
    }
    EXPECT_EQ(sound.GetRowName(0), "sfx\\wave\\EMPTY.wav");
    EXPECT_EQ(sound.GetSlotRow(36), 36);
}

TEST(SoundDataTest, SampleWavesAreSmallPcmAndEmptyIsSilent) {
    for (const SStartupSound& entry : kStartupSounds) {
        const std::filesystem::path path = std::filesystem::path(VQ_DATA_DIR) / "sfx" / "wave" / (std::string(entry.name) + ".wav");
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses round the first iterator are needed, since without them C++ reads
        // the line as the declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SWaveChunks chunks;
        // A file that cannot be opened yields an empty string, which the parser refuses, so this
        // also catches a missing wave.
        ASSERT_TRUE(ParseWaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), chunks)) << entry.name;
        EXPECT_EQ(chunks.format.formatTag, kWaveFormatPcm) << entry.name;
        EXPECT_EQ(chunks.format.bitsPerSample, 16u) << entry.name;
        EXPECT_LT(bytes.size(), 16384u) << entry.name;
        // Silence is a zero byte here because the samples are 16-bit; in 8-bit waves it would be
        // 0x80. The search runs from the first sample to the end of the file.
        const bool silent = bytes.find_first_not_of('\0', chunks.dataOffset) == std::string::npos;
        EXPECT_EQ(silent, std::string(entry.name) == "EMPTY") << entry.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Playing

TEST_F(SoundTest, SixtyFifthPlayOfAManyCopyRowRestartsCopyZero) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(4, "a.wav", 1));
    CSoundMixer& mixer = *sound.GetMixer();
    // Each play takes a copy that is not sounding, so kCopies plays fill the row in order from
    // copy 0. The wave lasts 30 seconds, so none ends meanwhile and frees its copy early.
    for (int play = 0; play < CDirectSound::kCopies; ++play) {
        sound.PlayDefault(4);
        EXPECT_TRUE(Sounding(sound, play, 0)) << play;
        EXPECT_EQ(sound.GetCopyState(play, 0), CDirectSound::kCopyStarted);
    }
    // Moves copies 0 and 1 far ahead so that a restart can be told from normal playing. Position
    // 2000 is 20 seconds into the wave.
    mixer.SetCurrentPosition(sound.GetBuffer(0, 0), 2000);
    mixer.SetCurrentPosition(sound.GetBuffer(1, 0), 2000);
    sound.PlayDefault(4);
    // The bound is loose because the device thread may already have moved the restarted copy on a
    // little. Reaching 1000 would take it 10 seconds.
    EXPECT_LT(mixer.GetCurrentPosition(sound.GetBuffer(0, 0)), 1000u);
    EXPECT_GE(mixer.GetCurrentPosition(sound.GetBuffer(1, 0)), 2000u);

    // A one-copy row always plays its only copy.
    ASSERT_TRUE(sound.Load(5, "a.wav", 0));
    sound.PlayDefault(5);
    mixer.SetCurrentPosition(sound.GetBuffer(0, 1), 2000);
    sound.PlayDefault(5);
    EXPECT_LT(mixer.GetCurrentPosition(sound.GetBuffer(0, 1)), 1000u);
    EXPECT_EQ(sound.GetBuffer(1, 1), 0u);
}

TEST_F(SoundTest, PlaysFromTwoThreadsNeverShareACopy) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(0, "a.wav", 1));
    // Both threads wait here until the other has arrived, so that their plays overlap as much as
    // possible.
    std::latch start(2);
    auto player = [&sound, &start] {
        start.arrive_and_wait();
        // The two threads together make exactly kCopies plays. If both picked the same copy even
        // once, another copy would be left silent and the check below would find it.
        for (int i = 0; i < CDirectSound::kCopies / 2; ++i) sound.PlayDefault(0);
    };
    std::thread timerThread(player);
    player();
    timerThread.join();
    for (int copy = 0; copy < CDirectSound::kCopies; ++copy) EXPECT_TRUE(Sounding(sound, copy, 0)) << copy;
}

TEST_F(SoundTest, UnloadedOrUnknownSlotsPlayNothing) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(2, "a.wav", 0));
    // Slot 2 was loaded into row 0, so slot 0 is still empty. Playing it must not start row 0 just
    // because the numbers are equal.
    for (int slot : {-1, 0, 3, 255, 256, 100000}) sound.Play(slot, 1, 10000, 0);
    // Row 1 lies just past the loaded one, and the others are further out or negative. The calls
    // must return without touching a buffer, and row 0 must still be silent at the end.
    for (int row : {-1, 1, 127, 128}) {
        sound.Stop(row);
        sound.Pause(row);
        sound.Resume(row);
        sound.SetFrequency(row, 1000);
        sound.SetPan(row, 0);
        sound.SetRowVolume(row, 0);
        sound.Unload(row);
        EXPECT_FALSE(sound.IsPlaying(row)) << row;
    }
    EXPECT_FALSE(sound.IsPlaying(0));
}

TEST_F(SoundTest, PlayPassesVolumeAndPanAsTheyCome) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(0, "a.wav", 0));
    CSoundMixer& mixer = *sound.GetMixer();
    const SoundBufferId buffer = sound.GetBuffer(0, 0);
    struct Case {
        int volume;
        int pan;
        int bufferVolume;
        int bufferPan;
    };
    // Volume runs from 0 to 10000 and the buffer gets volume - 10000, so 2500 becomes -7500. Play
    // does not clamp: 12000 would give 2000, which the mixer refuses. The order matters, since the
    // refused cases expect the values set by the case before them.
    const Case cases[] = {
        {10000, 128, 0, 128},     {0, -500, -10000, -500},  {2500, 10000, -7500, 10000},
        // Outside the device's range: refused, the buffer keeps what it had.
        {12000, 20000, -7500, 10000}, {-1, -10001, -7500, 10000},
    };
    for (const Case& c : cases) {
        sound.Play(0, 0, c.volume, c.pan);
        EXPECT_EQ(mixer.GetVolume(buffer), c.bufferVolume) << c.volume;
        EXPECT_EQ(mixer.GetPan(buffer), c.bufferPan) << c.pan;
    }
    // A setting of 40 becomes a volume of 4000, so PlayDefault hands the buffer 4000 - 10000 =
    // -6000 together with the default pan.
    sound.SetVolume(40);
    sound.PlayDefault(0);
    EXPECT_EQ(mixer.GetVolume(buffer), -6000);
    EXPECT_EQ(mixer.GetPan(buffer), CSound::kDefaultPan);
}

TEST_F(SoundTest, EffectsVolumeSettingReachesEveryLoadedCopyAtOnce) {
    work.Write("a.wav", LongWave());
    work.Write("b.wav", LongWave(2000));
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(0, "a.wav", 1));
    ASSERT_TRUE(sound.Load(1, "b.wav", 0));
    // This row loops during the volume changes, so that the last check can show they neither stop
    // the sound nor end its looping.
    sound.Play(1, 1, sound.GetVolume(), CSound::kDefaultPan);
    struct Case {
        int setting;
        int volume;
        int bufferVolume;
    };
    // The setting is multiplied by 100 and kept as it is, even out of range: 150 is stored as
    // 15000. Only the value handed to the buffers is limited, so they get 0 there and -10000 for a
    // setting of -5.
    const Case cases[] = {
        {0, 0, -10000}, {100, 10000, 0}, {1, 100, -9900}, {50, 5000, -5000},
        {150, 15000, 0}, {-5, -500, -10000},
    };
    CSoundMixer& mixer = *sound.GetMixer();
    for (const Case& c : cases) {
        sound.SetVolume(c.setting);
        EXPECT_EQ(sound.GetVolume(), c.volume) << c.setting;
        EXPECT_EQ(mixer.GetVolume(sound.GetBuffer(0, 0)), c.bufferVolume) << c.setting;
        // The last copy of the many-copy row is checked too, as is the single copy of the other
        // row, since the change has to reach copies that were never played.
        EXPECT_EQ(mixer.GetVolume(sound.GetBuffer(63, 0)), c.bufferVolume) << c.setting;
        EXPECT_EQ(mixer.GetVolume(sound.GetBuffer(0, 1)), c.bufferVolume) << c.setting;
    }
    EXPECT_EQ(mixer.GetStatus(sound.GetBuffer(0, 1)), kSoundStatusPlaying | kSoundStatusLooping);
}

TEST_F(SoundTest, RowSettersClampToTheDeviceRanges) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(0, "a.wav", 1));
    CSoundMixer& mixer = *sound.GetMixer();
    struct Case {
        const char* what;
        void (*apply)(CDirectSound&);
        int (*read)(CSoundMixer&, SoundBufferId);
        int expected;
    };
    // Unlike Play, these setters bring a value into range before passing it on, so a wild one
    // still has an effect: 300000 sets 200000 instead of being refused. Row volume is also limited
    // first and then shifted by 10000, so 12000 ends at 0.
    const Case cases[] = {
        {"frequency 50", [](CDirectSound& s) { s.SetFrequency(0, 50); },
         [](CSoundMixer& m, SoundBufferId b) { return static_cast<int>(m.GetFrequency(b)); }, 100},
        {"frequency 300000", [](CDirectSound& s) { s.SetFrequency(0, 300000); },
         [](CSoundMixer& m, SoundBufferId b) { return static_cast<int>(m.GetFrequency(b)); }, 200000},
        {"frequency 22050", [](CDirectSound& s) { s.SetFrequency(0, 22050); },
         [](CSoundMixer& m, SoundBufferId b) { return static_cast<int>(m.GetFrequency(b)); }, 22050},
        {"pan 20000", [](CDirectSound& s) { s.SetPan(0, 20000); },
         [](CSoundMixer& m, SoundBufferId b) { return m.GetPan(b); }, 10000},
        {"pan -20000", [](CDirectSound& s) { s.SetPan(0, -20000); },
         [](CSoundMixer& m, SoundBufferId b) { return m.GetPan(b); }, -10000},
        {"row volume 12000", [](CDirectSound& s) { s.SetRowVolume(0, 12000); },
         [](CSoundMixer& m, SoundBufferId b) { return m.GetVolume(b); }, 0},
        {"row volume 2500", [](CDirectSound& s) { s.SetRowVolume(0, 2500); },
         [](CSoundMixer& m, SoundBufferId b) { return m.GetVolume(b); }, -7500},
        {"row volume -5", [](CDirectSound& s) { s.SetRowVolume(0, -5); },
         [](CSoundMixer& m, SoundBufferId b) { return m.GetVolume(b); }, -10000},
    };
    for (const Case& c : cases) {
        c.apply(sound);
        // A setter applies to the whole row, so the first, a middle and the last copy have to
        // agree.
        for (int copy : {0, 31, 63}) EXPECT_EQ(c.read(mixer, sound.GetBuffer(copy, 0)), c.expected) << c.what;
    }
}

TEST_F(SoundTest, PauseAndResumeFollowTheCopyRecords) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    CSoundMixer* mixer = sound.GetMixer();
    ASSERT_NE(mixer, nullptr);
    // What a one-copy row does after the steps.
    enum EStep { kPlayOnce, kPlayLooping, kStop, kPause, kResume };
    struct Case {
        const char* what;
        std::vector<EStep> steps;
        int state;
        uint32_t status;
    };
    const uint32_t kLoopingStatus = kSoundStatusPlaying | kSoundStatusLooping;
    // Pause writes the record from what it finds: a sounding copy becomes paused and a silent one
    // idle. Stop and Resume leave the record alone, which is why a resumed copy still reads paused
    // and a stopped one still reads started. The record also decides how Resume plays: the copy
    // that was looping before Stop and Pause is idle, so it comes back playing once.
    const Case cases[] = {
        {"paused once", {kPlayOnce, kPause}, CDirectSound::kCopyPaused, 0},
        {"resumed once", {kPlayOnce, kPause, kResume}, CDirectSound::kCopyPaused, kSoundStatusPlaying},
        {"resumed looping", {kPlayLooping, kPause, kResume}, CDirectSound::kCopyPaused, kLoopingStatus},
        {"paused while silent", {kPlayLooping, kStop, kPause}, CDirectSound::kCopyIdle, 0},
        // A one-copy row resumes whatever its record, looping only when it was paused.
        {"resumed while idle", {kPlayLooping, kStop, kPause, kResume}, CDirectSound::kCopyIdle, kSoundStatusPlaying},
        {"never played, resumed", {kResume}, CDirectSound::kCopyIdle, kSoundStatusPlaying},
        {"stopped keeps its record", {kPlayLooping, kStop}, CDirectSound::kCopyStarted, 0},
    };
    int slot = 0;
    for (const Case& c : cases) {
        // Each case loads into a new slot and so gets a new row, whose copy record starts idle and
        // carries nothing over from the case before.
        ASSERT_TRUE(sound.Load(slot, "a.wav", 0));
        const int row = sound.GetSlotRow(slot);
        for (EStep step : c.steps) {
            switch (step) {
            case kPlayOnce: sound.Play(slot, 0, 10000, 0); break;
            case kPlayLooping: sound.Play(slot, 1, 10000, 0); break;
            case kStop: sound.Stop(row); break;
            case kPause: sound.Pause(row); break;
            case kResume: sound.Resume(row); break;
            }
        }
        EXPECT_EQ(sound.GetCopyState(0, row), c.state) << c.what;
        EXPECT_EQ(mixer->GetStatus(sound.GetBuffer(0, row)), c.status) << c.what;
        // IsPlaying has to follow the mixer's status and not the record, which says paused even
        // while a resumed copy sounds.
        EXPECT_EQ(sound.IsPlaying(row), c.status != 0) << c.what;
        ++slot;
    }
}

TEST_F(SoundTest, ManyCopyRowPausesAndResumesOnlyItsSoundingCopies) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(0, "a.wav", 1));
    CSoundMixer& mixer = *sound.GetMixer();
    sound.Play(0, 0, 10000, 0);  // copy 0, once
    sound.Play(0, 1, 10000, 0);  // copy 1, looping
    sound.Play(0, 0, 10000, 0);  // copy 2, stopped again below
    // Silences all three copies but leaves their records at started. The next two plays take
    // copies 0 and 1 again, the first silent ones, so copy 2 is left with a record that no longer
    // matches the mixer.
    sound.Stop(0);
    sound.Play(0, 0, 10000, 0);  // copy 0 again (all idle)
    sound.Play(0, 1, 10000, 0);  // copy 1 again
    // Gives the looping copy a position it could not have reached by itself, so that the check
    // after Resume can tell going on from starting over.
    mixer.SetCurrentPosition(sound.GetBuffer(1, 0), 1500);
    EXPECT_EQ(sound.GetCopyState(2, 0), CDirectSound::kCopyStarted);

    sound.Pause(0);
    EXPECT_FALSE(sound.IsPlaying(0));
    const CDirectSound::ECopyState expected[] = {CDirectSound::kCopyPaused, CDirectSound::kCopyPaused,
                                                 CDirectSound::kCopyIdle, CDirectSound::kCopyIdle};
    // Copies 0 and 1 were sounding and become paused. Copy 2 was started but silent, so Pause
    // corrects its record to idle, and copy 3 was never played.
    for (int copy = 0; copy < 4; ++copy) EXPECT_EQ(sound.GetCopyState(copy, 0), expected[copy]) << copy;

    sound.Resume(0);
    EXPECT_EQ(mixer.GetStatus(sound.GetBuffer(0, 0)), kSoundStatusPlaying);
    EXPECT_EQ(mixer.GetStatus(sound.GetBuffer(1, 0)), kSoundStatusPlaying | kSoundStatusLooping);
    // In a row of many copies only the paused ones are resumed. Starting the idle ones as well, as
    // a one-copy row does, would set off all the copies at once.
    EXPECT_EQ(mixer.GetStatus(sound.GetBuffer(2, 0)), 0u);
    EXPECT_GE(mixer.GetCurrentPosition(sound.GetBuffer(1, 0)), 1500u);  // from where it stopped
    EXPECT_EQ(sound.GetCopyState(1, 0), CDirectSound::kCopyPaused);      // records stay
}

TEST_F(SoundTest, IsPlayingAsksEveryCopyOfTheRow) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(0, "a.wav", 1));
    for (int play = 0; play < 6; ++play) sound.PlayDefault(0);
    // Stops five copies through the mixer, behind the player's back, so that only the sixth still
    // sounds. An IsPlaying that looked at copy 0 alone would answer wrongly.
    for (int copy = 0; copy < 5; ++copy) sound.GetMixer()->Stop(sound.GetBuffer(copy, 0));
    EXPECT_TRUE(sound.IsPlaying(0));  // copy 5 alone
    sound.Stop(0);
    EXPECT_FALSE(sound.IsPlaying(0));
}

TEST_F(SoundTest, UnloadEmptiesTheRowButKeepsItsPlace) {
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    ASSERT_TRUE(sound.Load(8, "a.wav", 1));
    ASSERT_TRUE(sound.Load(9, "a.wav", 0));
    // The count is kCopies for row 0 plus one for row 1. Unloading row 0 must give back exactly
    // its own kCopies buffers.
    const size_t buffers = sound.GetMixer()->GetBufferCount();
    sound.PlayDefault(8);
    sound.Unload(0);
    EXPECT_EQ(sound.GetMixer()->GetBufferCount(), buffers - CDirectSound::kCopies);
    for (int copy : {0, 1, 63}) EXPECT_EQ(sound.GetBuffer(copy, 0), 0u);
    // The slot still points at row 0, and the row keeps its name and place, so the numbers of
    // later rows do not shift. Only the buffers are gone, and playing the slot is therefore
    // silent.
    EXPECT_EQ(sound.GetSlotRow(8), 0);
    EXPECT_EQ(sound.GetRowName(0), "a.wav");
    EXPECT_EQ(sound.GetRowCount(), 2);
    sound.PlayDefault(8);
    EXPECT_FALSE(sound.IsPlaying(0));
    sound.Unload(0);  // nothing left to release

    // The remaining row is now the one a new load of the path shares.
    ASSERT_TRUE(sound.Load(10, "a.wav", 0));
    // Row 0 still bears the name a.wav but has no samples left. The search for a wave to share has
    // to pass over it and take row 1.
    EXPECT_EQ(sound.GetMixer()->GetSampleData(sound.GetBuffer(0, 2)),
              sound.GetMixer()->GetSampleData(sound.GetBuffer(0, 1)));
}

TEST_F(SoundTest, PlayOneOfChoosesByTheGamesGenerator) {
    // After seeding with 1 the generator's first value is 41.
    work.Write("a.wav", LongWave());
    CDirectSound sound(CSoundDevice::Open("dummy"));
    for (int slot = 0; slot < 5; ++slot) ASSERT_TRUE(sound.Load(slot, "a.wav", 0));
    struct Case {
        int count;
        int chosen;  // 41 modulo the count
    };
    const Case cases[] = {{2, 1}, {3, 2}, {4, 1}, {5, 1}};
    for (const Case& c : cases) {
        // The waves outlast the whole test, so the sound chosen in the previous case must be
        // stopped or it would be counted again.
        for (int row = 0; row < 5; ++row) sound.Stop(row);
        // Seeding again for each case makes every choice start from the same first value. The
        // choice is that value modulo the count, for example 41 % 3 = 2, the third slot given.
        VQSrand(1);
        switch (c.count) {
        case 2: sound.PlayOneOf2(0, 1); break;
        case 3: sound.PlayOneOf3(0, 1, 2); break;
        case 4: sound.PlayOneOf4(0, 1, 2, 3); break;
        case 5: sound.PlayOneOf5(0, 1, 2, 3, 4); break;
        }
        // IsPlaying takes rows, but the five slots were loaded in order into an empty player, so
        // slot and row numbers agree here.
        for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(sound.IsPlaying(slot), slot == c.chosen) << c.count << " " << slot;
    }
}

// ---------------------------------------------------------------------------------------------
// Without a device

TEST_F(SoundTest, WithoutADeviceTheErrorBoxShowsOnceAndTheGameGoesOnSilently) {
    work.Write("a.wav", kShortWave);
    work.Write("b.wav", kShortWave);
    work.Write("bad.wav", "not a wave");
    g_text.Store("ERROR_SOUND_NAME", "Sound error");
    g_text.Store("ERROR_SOUND_DESC", "No sound device.");
    CScriptedMessageBoxPolicy boxes;
    // Declared after boxes, so it is destroyed first and the policy it points to is still alive at
    // that moment.
    CMessageBoxPolicyGuard guard(&boxes);

    CDirectSound sound(CSoundDevice::Open("vq-no-such-driver"));
    ASSERT_FALSE(sound.HasDevice());
    // A missing or unreadable file fails before the device is looked at, so neither of these two
    // loads may show the box.
    EXPECT_FALSE(sound.Load(0, "missing.wav", 1));
    EXPECT_FALSE(sound.Load(0, "bad.wav", 1));
    EXPECT_TRUE(boxes.GetShown().empty());  // only a wave that was read finds the device missing
    EXPECT_FALSE(sound.Load(0, "a.wav", 1));
    ASSERT_EQ(boxes.GetShown().size(), 1u);
    EXPECT_EQ(boxes.GetShown()[0].title, "Sound error");
    EXPECT_EQ(boxes.GetShown()[0].text, "No sound device.");
    // The box belongs to the player and not to the file: neither a different wave nor the first
    // one again brings up a second box.
    EXPECT_FALSE(sound.Load(1, "b.wav", 0));
    EXPECT_FALSE(sound.Load(2, "a.wav", 0));
    EXPECT_EQ(boxes.GetShown().size(), 1u);

    EXPECT_EQ(sound.GetRowCount(), 0);
    // Playing, pausing and resuming must do nothing without a device, so callers need no check of
    // their own.
    sound.PlayDefault(0);
    sound.PlayOneOf3(0, 1, 2);
    sound.Pause(0);
    sound.Resume(0);
    sound.SetVolume(70);
    // The volume is kept although there is no buffer to apply it to.
    EXPECT_EQ(sound.GetVolume(), 7000);
    EXPECT_FALSE(sound.IsPlaying(0));
    // There is no mixer without a device, so code that uses GetMixer directly has to test for null
    // first.
    EXPECT_EQ(sound.GetMixer(), nullptr);
}

TEST_F(SoundTest, StartUpMakesThePlayerWithTheSettingsVolume) {
    SetDataRoot(VQ_DATA_DIR);
    CSettings settings;
    settings.SetSoundVolume(40);
    // Must be set before CreateSoundPlayer, which takes the starting volume from these settings.
    g_settings = &settings;
    CreateSoundPlayer();
    ASSERT_NE(g_sound, nullptr);
    EXPECT_TRUE(g_sound->HasDevice());  // the dummy driver of the test run
    EXPECT_EQ(g_sound->GetRowCount(), kStartupSoundCount);
    EXPECT_EQ(g_sound->GetVolume(), 4000);
    // The setting of 40 has reached a loaded buffer as well: 4000 - 10000 = -6000. The buffer is
    // found through slot 25, since GetBuffer needs a row.
    EXPECT_EQ(g_sound->GetMixer()->GetVolume(g_sound->GetBuffer(0, g_sound->GetSlotRow(25))), -6000);
    DeleteSoundPlayer();
    EXPECT_EQ(g_sound, nullptr);
    // The settings object is local to this test, so the global pointer is cleared before the
    // object goes away.
    g_settings = nullptr;
}

}  // namespace

/*
 * Checks that a music stream loads files, plays, pauses and halts, and tells the end of a file
 * apart from a halt. The songs come from the data folder; waves of silence with a chosen length
 * are written to a temporary folder, so that a test knows when the end is due. A load must succeed
 * before Run can, and TakeFinished hands out the report of an end a single time.
 */
#include "platform/MusicStream.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A 16-bit mono wave of silence lasting the given milliseconds.
std::string SilentWave(int milliseconds) {
    const uint32_t rate = 22050;
    // Two bytes per sample: 60 milliseconds give 22050 * 2 * 60 / 1000 = 2646 bytes, which is 1323
    // samples.
    const uint32_t bytes = rate * 2 * static_cast<uint32_t>(milliseconds) / 1000;
    // RIFF numbers are little-endian, so each value is cut into bytes from the low end, whatever
    // the host's own order.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size counts what follows its own field: 36 bytes of headers and then the samples.
    return "RIFF" + u32(36 + bytes) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) +
           u16(2) + u16(16) + "data" + u32(bytes) + std::string(bytes, '\0');
}

class MusicStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        m_folder = std::filesystem::temp_directory_path() / ("vq_music_" + std::to_string(random()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
        return m_folder / name;
    }
    std::filesystem::path m_folder;
};

TEST_F(MusicStreamTest, SampleSongsDecodeAndOtherFilesDoNot) {
    std::unique_ptr<IMusicStream> stream = OpenMusicStream("dummy");
    ASSERT_NE(stream, nullptr);
    int songs = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VQ_DATA_DIR) / "music")) {
        if (entry.path().extension() != ".mp3") continue;
        ++songs;
        EXPECT_TRUE(stream->Load(entry.path())) << entry.path();
    }
    EXPECT_GT(songs, 0);
    EXPECT_TRUE(stream->Run());
    stream->Halt();
    EXPECT_FALSE(stream->TakeFinished());  // a halt is no end of the file

    EXPECT_FALSE(stream->Load(Write("text.mp3", "these are not MPEG frames\n")));
    EXPECT_FALSE(stream->Load(m_folder / "missing.mp3"));
    // Songs were loaded earlier, but a failed load leaves none of them behind to play.
    EXPECT_FALSE(stream->Run());  // nothing loaded
}

TEST_F(MusicStreamTest, EndOfTheFileIsReportedOnce) {
    std::unique_ptr<IMusicStream> stream = OpenMusicStream("dummy");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->Load(Write("short.wav", SilentWave(60))));
    ASSERT_TRUE(stream->Run());
    EXPECT_TRUE(WaitFor([&] { return stream->TakeFinished(); }));
    EXPECT_FALSE(stream->TakeFinished());
    // Played again and halted before its end: no end is reported.
    ASSERT_TRUE(stream->Load(Write("long.wav", SilentWave(2000))));
    ASSERT_TRUE(stream->Run());
    // Two seconds of sound leave ample room for the short waits, so an end reported below would
    // come from the halt and not from the file.
    stream->Pause();
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(stream->Run());  // goes on from the pause
    stream->Halt();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(stream->TakeFinished());
}

}  // namespace

// The whole-program fixture: the real game runs in a temporary copy of the sample world under
// SDL's dummy drivers, closes its window after a few passes of its main loop (VQ_QUIT_AFTER_FRAMES)
// or at the end of a walk script (VQ_WALK), and leaves behind what it wrote. Built with the sanitizers, a leak makes the program fail.
#pragma once

#include "ProcessFolders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace program_fixture {

namespace fs = std::filesystem;

// Seconds a run of the program may take before it is stopped: just under the suite's own
// per-test timeout (1500 s in scripts/test), so a walk slowed twelve-fold on a machine loaded
// far past its cores still ends, and a hang still ends with the walk's own message.
constexpr int kProgramTimeLimit = 1400;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        m_root = ProcessFolder("vq_program_" +
                               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                               std::to_string(random()) + "_");
        fs::remove_all(m_root);
        // The map tables are most of the world's bytes and the game only reads them: link them.
        fs::create_directories(m_root);
        for (const fs::directory_entry& entry : fs::directory_iterator(VQ_DATA_DIR)) {
            const fs::path target = m_root / entry.path().filename();
            if (entry.path().filename() == "map")
                fs::create_directory_symlink(entry.path(), target);
            else
                fs::copy(entry.path(), target, fs::copy_options::recursive);
        }
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    // Runs the game in the copy with the given video driver and arguments; answers its exit
    // code (124 when it had to be stopped: kProgramTimeLimit is far above any walk's run, even on
    // a loaded machine, and only catches a program that hangs). `input` holds the test hooks.
    int Run(const std::string& videoDriver, const std::string& arguments = "",
            const std::string& input = "VQ_QUIT_AFTER_FRAMES=20") {
        const std::string command = "cd '" + m_root.string() + "' && SDL_VIDEODRIVER=" + videoDriver +
                                    " SDL_AUDIODRIVER=dummy " + input +
                                    " ASAN_OPTIONS=detect_leaks=1:${ASAN_OPTIONS:-}"
                                    " timeout " + std::to_string(kProgramTimeLimit) + " '" VQ_PROGRAM "' " +
                                    arguments + " > stdout.txt 2> stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the game driven by the walk script (src/engine/WalkScript.h), its clock following the
    // passes; answers the exit code as Run does.
    int RunWalk(const std::string& script, int clockTicksPerPass = 1) {
        std::ofstream(m_root / "walk.txt", std::ios::binary) << script;
        return Run("dummy", "",
                   "VQ_WALK=walk.txt VQ_CLOCK_TICKS_PER_PASS=" + std::to_string(clockTicksPerPass));
    }

    std::string Read(const std::string& relative) const {
        std::ifstream in(m_root / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& relative) const { return fs::exists(m_root / relative); }

    fs::path m_root;
};

// The map folder as links to the sample world's tables, so that what the game writes there stays
// in the copy.
inline void LinkMapTables(const fs::path& root) {
    fs::remove(root / "map");
    fs::create_directory(root / "map");
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VQ_DATA_DIR) / "map"))
        fs::create_symlink(entry.path(), root / "map" / entry.path().filename());
}

// The 32-bit pixels of a bottom-up BMP as the screenshot key writes it, top row first; empty when
// the file is not one.
inline std::vector<uint32_t> ScreenPixels(const std::string& bytes, int& width, int& height) {
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
        return v;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return {};
    const uint32_t offset = u32(10);
    width = static_cast<int>(u32(18));
    height = static_cast<int>(u32(22));
    if ((u32(28) & 0xFFFF) != 32) return {};
    if (width <= 0 || height <= 0 || offset + 4ull * width * height > bytes.size()) return {};
    std::vector<uint32_t> pixels;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) pixels.push_back(u32(offset + 4ull * (static_cast<size_t>(y) * width + x)) & 0xFFFFFFu);
    return pixels;
}

}  // namespace program_fixture

// Every test process runs in a working folder of its own, so that logs written by code under
// test ("netlog.txt", "Error.txt" …) land there and not in the build folder, and are closed
// before the folder goes. A test process that was not told which video and audio drivers to use
// takes SDL's dummy ones, as the test runner gives every entry.
#include "ProcessFolders.h"
#include "core/Diagnostics.h"

#include <gtest/gtest.h>
#include <gtest/internal/gtest-death-test-internal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

class CProcessFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::error_code ec;
        // A death test's child process is started again in the first working folder: it
        // works in its parent's folder, which the parent removes.
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
            std::filesystem::current_path(FolderOf(::getppid()), ec);
            return;
        }
        // Folders that killed runs left behind go before this run adds its own.
        RemoveFoldersOfEndedProcesses(std::filesystem::temp_directory_path(ec));
        m_previous = std::filesystem::current_path(ec);
        m_root = FolderOf(::getpid());
        std::filesystem::remove_all(m_root, ec);
        std::filesystem::create_directories(m_root, ec);
        std::filesystem::current_path(m_root, ec);
    }
    void TearDown() override {
        CloseLogFiles();
        CloseParsingErrorLog();
        if (m_root.empty()) return;
        std::error_code ec;
        if (!m_previous.empty()) std::filesystem::current_path(m_previous, ec);
        std::filesystem::remove_all(m_root, ec);
    }

private:
    static std::filesystem::path FolderOf(pid_t process) { return ProcessFolder("vq_run_", process); }

    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};

// Without them SDL probes the machine's real devices: on a machine without a display its offscreen
// video driver loads the system's software renderer, which keeps memory it never frees and is
// unloaded again, so the leak checker fails the whole run on a library that is not ours.
[[maybe_unused]] const bool g_dummyDevices = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

[[maybe_unused]] const ::testing::Environment* const g_processFolder =
    ::testing::AddGlobalTestEnvironment(new CProcessFolderEnvironment);

}  // namespace

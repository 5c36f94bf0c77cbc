// Every test process runs in a working folder of its own, so that logs written by code under
// test ("netlog.txt", "Error.txt" …) land there and not in the build folder, and are closed
// before the folder goes.
#include "core/Diagnostics.h"

#include <gtest/gtest.h>
#include <gtest/internal/gtest-death-test-internal.h>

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
    static std::filesystem::path FolderOf(pid_t process) {
        std::error_code ec;
        return std::filesystem::temp_directory_path(ec) / ("vq_run_" + std::to_string(process));
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};

[[maybe_unused]] const ::testing::Environment* const g_processFolder =
    ::testing::AddGlobalTestEnvironment(new CProcessFolderEnvironment);

}  // namespace

// Test folders left by processes that ended go; those of running processes, and every other
// entry, stay.
#include "ProcessFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The number of a process that has just ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(ProcessFoldersTest, OnlyFoldersOfEndedProcessesGo) {
    const fs::path parent = ProcessFolder("vq_process_folders_");
    fs::remove_all(parent);
    fs::create_directories(parent);
    const std::string ended = std::to_string(EndedProcess());
    ASSERT_FALSE(ProcessRuns(std::stoi(ended)));
    const std::string running = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool folder;
        bool stays;
    };
    const Case cases[] = {
        {"vq_two_machines_pid" + ended, true, false},
        {"vq_roundtrip_Some_Test_pid" + ended, true, false},
        {"vq_run_pid" + running, true, true},
        {"vq_music_" + ended, true, true},            // a number, but not a process's mark
        {"vq_left_pid" + ended + "x", true, true},    // more after the number
        {"vq_left_pid", true, true},                  // no number
        {"vq_left_pid0", true, true},
        {"other_pid" + ended, true, true},            // not a test folder
        {"vq_a_file_pid" + ended, false, true},       // a file, not a folder
    };
    for (const Case& c : cases) {
        if (c.folder) {
            fs::create_directories(parent / c.name / "inside");
            std::ofstream(parent / c.name / "inside" / "save.vqg") << "bytes";
        } else {
            std::ofstream(parent / c.name) << "bytes";
        }
    }
    // A link to an ended process's folder is not followed: the folder is removed once, by name.
    fs::create_directory_symlink(parent / ("vq_roundtrip_Some_Test_pid" + ended), parent / ("vq_link_pid" + ended));

    RemoveFoldersOfEndedProcesses(parent);

    for (const Case& c : cases) EXPECT_EQ(fs::exists(parent / c.name), c.stays) << c.name;
    EXPECT_TRUE(fs::is_symlink(parent / ("vq_link_pid" + ended)));
    fs::remove_all(parent);
}

}  // namespace

/*
 * Checks that command lines in the game's style start programs below the working folder and that
 * the exit code can be fetched afterwards. Shell scripts written into a work folder stand for the
 * programs. A start that fails gives 0, and a process is forgotten once its exit code has been
 * handed out.
 */
#include "platform/Process.h"

#include "../core/WorkFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    // A shell script under the game path, executable or not.
    void WriteScript(const std::string& relative, const std::string& body, bool executable) {
        m_folder.Write(relative, "#!/bin/sh\n" + body + "\n");
        fs::permissions(m_folder.GetRoot() / relative,
                        executable ? fs::perms::owner_all : (fs::perms::owner_read | fs::perms::owner_write));
    }

    // Polls until the program has ended, at most a minute (a loaded machine starts programs slowly).
    static int WaitForExit(ProcessId process) {
        int code = kProcessStillActive;
        // Stops at the first real exit code, because asking again for the same process would fail.
        for (int i = 0; i < 6000 && GetProcessExitCode(process, code) && code == kProcessStillActive; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return code;
    }

    CWorkFolder m_folder;
};

TEST_F(ProcessTest, ProgramsThatCannotRunAreFailedStarts) {
    WriteScript("avi/plain.exe", "exit 0", false);
    // Writing a file below folder.exe makes folder.exe itself a folder.
    m_folder.Write("avi/folder.exe/x", "");
    const struct {
        const char* name;
        const char* commandLine;
    } kCases[] = {
        {"missing", "avi\\binkplay.exe avi\\game.bik"},
        {"not executable", "avi\\plain.exe"},
        {"outside the working folder", "..\\outside.exe"},
        {"a folder", "avi\\folder.exe"},
        {"empty command line", "   "},
    };
    for (const auto& c : kCases) EXPECT_EQ(StartProcess(c.commandLine), 0) << c.name;
    int code = -1;
    EXPECT_FALSE(GetProcessExitCode(0, code));
    // A failed query leaves the caller's variable untouched.
    EXPECT_EQ(code, -1);
}

TEST_F(ProcessTest, StartedProgramGetsTheWordsAndReportsItsExitCodeOnce) {
    // The script writes its arguments beside itself and ends with 3, a code that a plain success
    // would not give.
    WriteScript("AVI/BinkPlay.exe", "echo \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 3", true);
    const ProcessId player = StartProcess("avi\\binkplay.exe avi\\game.bik  /C /I2");
    ASSERT_GT(player, 0);
    EXPECT_EQ(WaitForExit(player), 3);
    // The double blank does not make an empty argument, and the backslash stays: only the
    // program's own path is matched to the disk.
    EXPECT_EQ(m_folder.Read("AVI/args.txt"), "avi\\game.bik /C /I2\n");
    int code = 0;
    EXPECT_FALSE(GetProcessExitCode(player, code));
}

}  // namespace

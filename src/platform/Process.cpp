/*
 * Starts a child program without waiting for it and lets the caller poll for its end. StartProcess
 * cuts the command line at spaces, resolves the first word to a file and spawns it; the pid it
 * returns is what GetProcessExitCode later asks about. The poll that finds the program ended also
 * reaps it, so its code can be read just once.
 */
#include "platform/Process.h"

#include "platform/DataPath.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        // Runs of spaces and trailing spaces yield no empty word. Quotes have no special meaning,
        // so an argument cannot contain a space.
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

ProcessId StartProcess(std::string_view commandLine) {
    const std::vector<std::string> words = SplitWords(commandLine);
    if (words.empty()) return 0;
    const auto program = ResolveDataPath(words.front());
    std::error_code error;
    if (!program || !std::filesystem::is_regular_file(*program, error)) return 0;
    std::vector<char*> argv;
    std::vector<std::string> arguments = words;
    // argv points into the strings of arguments, so that vector must stay unchanged until
    // posix_spawn returns.
    for (std::string& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program->c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return static_cast<ProcessId>(pid);
}

bool GetProcessExitCode(ProcessId process, int& exitCode) {
    if (process <= 0) return false;
    int status = 0;
    pid_t answer = 0;
    do {
        answer = waitpid(static_cast<pid_t>(process), &status, WNOHANG);
    } while (answer < 0 && errno == EINTR);
    if (answer < 0) return false;
    if (answer == 0) {
        exitCode = kProcessStillActive;
        return true;
    }
    // A program ended by a signal reports 128 plus the signal number, so signal 9 gives 137.
    // Neither form reaches 259, so a finished program is not mistaken for a running one.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// Test folders under the system's temporary folder, named after the process that made them
// ("vq_…_pid<number>"). A run that is killed never removes its own, and the sample-world copies
// are large: every test process first removes those whose process no longer runs.
#pragma once

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

// `name` begins with "vq_" and says what the folder holds; the process's number ends it.
inline std::filesystem::path ProcessFolder(const std::string& name, pid_t process = ::getpid()) {
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec) / (name + "pid" + std::to_string(process));
}

// The process that made a folder of that form, or 0 for any other name.
inline pid_t ProcessOfFolder(const std::string& name) {
    const size_t mark = name.rfind("_pid");
    if (name.rfind("vq_", 0) != 0 || mark == std::string::npos) return 0;
    const char* digits = name.data() + mark + 4;
    const char* end = name.data() + name.size();
    long process = 0;
    const auto [stop, error] = std::from_chars(digits, end, process);
    if (error != std::errc() || stop != end || digits == end || process <= 0) return 0;
    return static_cast<pid_t>(process);
}

inline bool ProcessRuns(pid_t process) { return ::kill(process, 0) == 0 || errno == EPERM; }

// Removes the folders in `parent` made by processes that have ended; other entries stay.
inline void RemoveFoldersOfEndedProcesses(const std::filesystem::path& parent) {
    std::vector<std::filesystem::path> ended;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_symlink(kind) || !it->is_directory(kind)) continue;
        const pid_t process = ProcessOfFolder(it->path().filename().string());
        if (process != 0 && !ProcessRuns(process)) ended.push_back(it->path());
    }
    for (const std::filesystem::path& folder : ended) std::filesystem::remove_all(folder, ec);
}

// The creation and modification times of a file, for deciding whether a compressed copy of a
// game file is still up to date.
#pragma once

#include <cstdint>
#include <string_view>

struct SFileTimes {
    int64_t creation = 0;      // nanoseconds since 1970
    int64_t modification = 0;  // nanoseconds since 1970
};

// Opens the file of a game path for reading (plain path, no mod folder) and queries its times.
// The creation time is the file's birth time where the file system keeps one, else its
// modification time. False when the file does not open or the query fails.
bool QueryDataFileTimes(std::string_view gamePath, SFileTimes& times);

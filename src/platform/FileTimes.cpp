/*
 * Opens the file through the data path layer and queries the open descriptor, so name matching
 * happens once and the times belong to the file that opened.
 */
#include "platform/FileTimes.h"

#include "platform/DataPath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

int64_t Nanoseconds(const struct statx_timestamp& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

bool QueryDataFileTimes(std::string_view gamePath, SFileTimes& times) {
    std::FILE* file = OpenDataFile(gamePath, "rb");
    if (!file) return false;
    struct statx info {};
    const int result = statx(fileno(file), "", AT_EMPTY_PATH, STATX_MTIME | STATX_BTIME, &info);
    std::fclose(file);
    // statx can succeed without supplying a requested field; the mask tells which ones are filled.
    if (result != 0 || !(info.stx_mask & STATX_MTIME)) return false;
    times.modification = Nanoseconds(info.stx_mtime);
    times.creation = (info.stx_mask & STATX_BTIME) ? Nanoseconds(info.stx_btime) : times.modification;
    return true;
}

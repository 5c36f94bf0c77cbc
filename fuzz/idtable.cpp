// Feeds arbitrary bytes to the reader of the run-length province map ("map\id.tbl") and builds
// the bounding boxes from what it kept: a count, row start or id from the file must never make
// a reader leave the runs, and no row may share runs with another.
#include "world/MapTables.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CScanLineIds ids;
    ids.Parse(data, size);
    const int32_t runs = ids.GetRunCount();
    int64_t total = 0;
    for (int y = 0; y < kMapHeight; ++y) {
        const int32_t start = ids.GetRowStart(y), end = ids.GetRowEnd(y);
        if (start < 0 || end < start || end > runs) __builtin_trap();
        total += end - start;
    }
    if (total > runs) __builtin_trap();
    for (int32_t r = 0; r < runs; ++r) {
        const int id = ids.GetRuns()[r].id;
        if (id < 0 || id > kNoProvinceRunId) __builtin_trap();
    }
    const std::vector<SMapBox> boxes = ComputeBoundingBoxes(ids);
    if (boxes.size() != static_cast<size_t>(kMapTableProvinces)) __builtin_trap();
    return 0;
}

// Feeds arbitrary bytes to the reader of the adjacency table ("map\adjacent.tbl"): whatever the
// start table and records say, the kept table must describe count provinces whose records lie
// inside the records kept and name provinces of the map.
#include "world/MapTables.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SAdjacencyTable table = ParseAdjacencyTable(data, size);
    if (table.count < 0 || table.count > kMapTableProvinces) __builtin_trap();
    if (table.starts.size() < static_cast<size_t>(table.count) + 1) __builtin_trap();
    int32_t previous = 0;
    for (int i = 0; i <= table.count; ++i) {
        const int32_t start = table.starts[static_cast<size_t>(i)];
        if (start < previous || static_cast<size_t>(start) > table.records.size()) __builtin_trap();
        previous = start;
    }
    if (table.count > 0 &&
        static_cast<size_t>(table.starts[static_cast<size_t>(table.count)]) != table.records.size())
        __builtin_trap();
    for (const SAdjacencyRecord& record : table.records)
        if (record.id < 0 || record.id >= table.count) __builtin_trap();
    return 0;
}

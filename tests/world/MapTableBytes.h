// Builders of synthetic map tables: "map\id.tbl" from a few runs per row (every other row holds
// only its closing record) and "map\adjacent.tbl" from a start table and records.
#pragma once

#include "world/MapSize.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace map_bytes {

inline void Put32(std::string& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(v >> shift));
}
inline void Put16(std::string& out, int value) {
    const auto v = static_cast<uint16_t>(value);
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}
inline void Set32(std::string& bytes, size_t at, int32_t value) {
    std::string four;
    Put32(four, value);
    bytes.replace(at, 4, four);
}

using Runs = std::vector<std::pair<int, int>>;  // {x, id}

// Every row closed at x = 29,952 after the runs given for it.
inline std::string IdTable(const std::map<int, Runs>& rows) {
    std::string starts, records;
    int32_t count = 0;
    for (int y = 0; y < kMapHeight; ++y) {
        Put32(starts, count);
        auto row = rows.find(y);
        if (row != rows.end())
            for (auto [x, id] : row->second) {
                Put16(records, x);
                Put16(records, id);
                ++count;
            }
        Put16(records, kMapWidth);
        Put16(records, 0);
        ++count;
    }
    std::string out;
    Put32(out, count);
    return out + starts + records;
}
// Where the start of row y is stored in an id table.
inline size_t RowStartOffset(int y) {
    return 4 + 4 * static_cast<size_t>(y);
}
// Where run record r is stored.
inline size_t RunOffset(int r) {
    return 4 + 4 * static_cast<size_t>(kMapHeight) + 4 * static_cast<size_t>(r);
}

struct Record {
    int32_t id, kind, extra;
};
inline std::string AdjacencyTable(const std::vector<int32_t>& starts, const std::vector<Record>& records) {
    std::string out;
    for (int32_t s : starts) Put32(out, s);
    for (const Record& r : records) {
        Put32(out, r.id);
        Put32(out, r.kind);
        Put32(out, r.extra);
    }
    return out;
}

inline const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace map_bytes

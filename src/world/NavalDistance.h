// Sailing distances between every two sea-indexed provinces (sea provinces with an area and
// provinces with a port), kept as one matrix by sea index and cached in "map\navaldist.tbl".
#pragma once

#include <functional>

constexpr int kNavalTableSide = 3000;
constexpr long kNavalTableBytes = 4L + 4L * kNavalTableSide * kNavalTableSide;

// Row-major, kNavalTableSide x kNavalTableSide; null until the first load.
extern float* g_navalDistance;

// Reads the table stamped for `seaIndexCount`; when the file is missing, short or stamped for
// another count, computes it with the sea path search and writes it again (to a temporary file
// renamed over the old one, so a failed write keeps the old file). Answers true when it was read.
// While it computes, `progress` (when given) hears the per cent done each time it grows.
bool LoadNavalDistances(int seaIndexCount, const std::function<void(int percent)>& progress = {});
// Frees the matrix.
void FreeNavalDistances();
// The entry for two sea indices; 0 outside the table.
float GetNavalDistance(int from, int to);

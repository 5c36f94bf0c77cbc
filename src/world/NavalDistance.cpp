#include "world/NavalDistance.h"

#include "core/ModFolder.h"
#include "platform/DataPath.h"
#include "world/Path.h"
#include "world/Province.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

float* g_navalDistance = nullptr;

namespace {

constexpr const char* kTablePath = "map\\navaldist.tbl";
constexpr const char* kTemporaryPath = "map\\navaldist.tbl.tmp";
constexpr size_t kEntries = static_cast<size_t>(kNavalTableSide) * kNavalTableSide;

float& Entry(int a, int b) { return g_navalDistance[static_cast<size_t>(a) * kNavalTableSide + b]; }

bool ReadTable(int seaIndexCount) {
    std::FILE* file = OpenDataFileModFirst(g_modFolder, kTablePath, "rb", nullptr);
    if (!file) return false;
    int32_t stamp = 0;
    const bool whole = std::fread(&stamp, sizeof stamp, 1, file) == 1 &&
                       std::fread(g_navalDistance, sizeof(float), kEntries, file) == kEntries;
    std::fclose(file);
    return whole && stamp == seaIndexCount;
}

void Compute() {
    std::memset(g_navalDistance, 0, kEntries * sizeof(float));
    CVQSeaPath search;
    for (int i = 0; i < g_provinceCount; ++i) {
        const int c = g_provinces[i].seaIndex;
        if (c < 0 || c >= kNavalTableSide) continue;
        for (int j = 0; j < g_provinceCount; ++j) {
            const int e = g_provinces[j].seaIndex;
            if (e < 0 || e >= kNavalTableSide || Entry(c, e) != 0.0f) continue;
            search.Find(nullptr, i, j);
            float sum = 0.0f;
            int previous = i;
            for (int p : search.GetPath()) {
                sum += ProvinceDistance(previous, p);
                const int q = g_provinces[p].seaIndex;
                if (q >= 0 && q < kNavalTableSide) Entry(c, q) = Entry(q, c) = sum;
                previous = p;
            }
            Entry(c, e) = Entry(e, c) = sum;
        }
    }
}

void WriteTable(int seaIndexCount) {
    std::FILE* file = OpenDataFile(kTemporaryPath, "wb");
    if (!file) return;
    const int32_t stamp = seaIndexCount;
    bool written = std::fwrite(&stamp, sizeof stamp, 1, file) == 1 &&
                   std::fwrite(g_navalDistance, sizeof(float), kEntries, file) == kEntries;
    written = std::fclose(file) == 0 && written;
    if (!written || !RenameDataFile(kTemporaryPath, kTablePath)) RemoveDataFile(kTemporaryPath);
}

}  // namespace

bool LoadNavalDistances(int seaIndexCount) {
    if (!g_navalDistance) g_navalDistance = new float[kEntries];
    if (ReadTable(seaIndexCount)) return true;
    Compute();
    WriteTable(seaIndexCount);
    return false;
}

void FreeNavalDistances() {
    delete[] g_navalDistance;
    g_navalDistance = nullptr;
}

float GetNavalDistance(int from, int to) {
    if (!g_navalDistance || from < 0 || to < 0 || from >= kNavalTableSide || to >= kNavalTableSide) return 0.0f;
    return Entry(from, to);
}

float CProvince::GetNavalDistanceTo(const CProvince& other) const { return GetNavalDistance(seaIndex, other.seaIndex); }

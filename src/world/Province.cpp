#include "world/Province.h"

std::vector<std::unique_ptr<CProvince>> g_provinces;

int GetProvinceCount() { return static_cast<int>(g_provinces.size()); }

CProvince* GetProvince(int id) {
    if (id < 0 || id >= GetProvinceCount()) return nullptr;
    return g_provinces[static_cast<size_t>(id)].get();
}

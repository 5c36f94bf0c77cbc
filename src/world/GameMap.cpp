#include "world/GameMap.h"

#include "world/Province.h"

#include <vector>

CGameMap* g_gameMap = nullptr;
CImage* g_mapPicture = nullptr;
CRect g_mapViewRect;
int g_mapZoomShift = 0;
uint32_t g_mapDisplayOptions = 0;

namespace {
std::vector<uint8_t> g_displayFlags;
std::vector<uint8_t> g_visibility;

uint8_t ReadByte(const std::vector<uint8_t>& table, int id) {
    if (id < 0 || id >= GetProvinceCount() || static_cast<size_t>(id) >= table.size()) return 0;
    return table[static_cast<size_t>(id)];
}

void WriteByte(std::vector<uint8_t>& table, int id, uint8_t value) {
    if (id < 0 || id >= GetProvinceCount()) return;
    if (table.size() < static_cast<size_t>(GetProvinceCount()))
        table.resize(static_cast<size_t>(GetProvinceCount()));
    table[static_cast<size_t>(id)] = value;
}
}  // namespace

int CGameMap::HandleEvent(CVQEvent*) { return kEventNotHandled; }

void CGameMap::RebuildSurface() {}

void CGameMap::ReleaseTables() {}

bool MapToScreen(const CPoint& map, CPoint& screen) {
    const int scrollX = g_gameMap ? g_gameMap->GetScrollX() : 0;
    const int scrollY = g_gameMap ? g_gameMap->GetScrollY() : 0;
    int dx = (map.x - scrollX) % kMapWidth;
    if (dx < 0) dx += kMapWidth;
    const int dy = map.y - scrollY;
    screen.x = (dx >> g_mapZoomShift) + g_mapViewRect.left;
    screen.y = (dy >> g_mapZoomShift) + g_mapViewRect.top;
    return screen.x >= g_mapViewRect.left && screen.x <= g_mapViewRect.right &&
           screen.y >= g_mapViewRect.top && screen.y <= g_mapViewRect.bottom;
}

uint8_t GetProvinceDisplayFlag(int provinceId) {
    return ReadByte(g_displayFlags, provinceId);
}
void SetProvinceDisplayFlag(int provinceId, uint8_t value) {
    WriteByte(g_displayFlags, provinceId, value);
}
uint8_t GetProvinceVisibility(int provinceId) {
    return ReadByte(g_visibility, provinceId);
}
void SetProvinceVisibility(int provinceId, uint8_t value) {
    WriteByte(g_visibility, provinceId, value);
}

void ResetProvinceDisplayBytes() {
    g_displayFlags.clear();
    g_visibility.clear();
}

#include "world/GameMap.h"

CGameMap* g_gameMap = nullptr;
CImage* g_mapPicture = nullptr;
CRect g_mapViewRect;
int g_mapZoomShift = 0;
uint32_t g_mapDisplayOptions = 0;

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

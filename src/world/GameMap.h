// The least of the map view that drawing and the main loop need before the world map exists:
// the view's scroll position and picture, its rectangle on the screen, its zoom, its display
// options, the map to screen transform, and the two per-province bytes that map effects read.
// The world map completes CGameMap.
#pragma once

#include "core/Geometry.h"
#include "core/VQObj.h"
#include "world/MapSize.h"

#include <cstdint>

class CImage;


class CGameMap : public CVQObj {
public:
    // Every event of the game-wide chain while a game has started; the answer is not used.
    int HandleEvent(CVQEvent* event) override;
    // Makes the drawing surface again for the back buffer's size (every game start).
    void RebuildSurface();
    // Frees the view's tables (shutdown, before the view is deleted).
    void ReleaseTables();

    // The view's scroll position in map pixels.
    int GetScrollX() const { return m_scrollX; }
    int GetScrollY() const { return m_scrollY; }
    void SetScroll(int x, int y) {
        m_scrollX = x;
        m_scrollY = y;
    }
    // The view's drawing surface (not owned here); null until the map view makes one.
    CImage* GetSurface() const { return m_surface; }
    void SetSurface(CImage* surface) { m_surface = surface; }

private:
    int m_scrollX = 0;
    int m_scrollY = 0;
    CImage* m_surface = nullptr;
};

extern CGameMap* g_gameMap;
// The map view's own off-screen picture that static world sprites draw into.
extern CImage* g_mapPicture;
// The map view's rectangle on the screen.
extern CRect g_mapViewRect;
// The zoom level as a right shift; 0 is full size.
extern int g_mapZoomShift;
// Bit 0: fading province pictures are shown.
extern uint32_t g_mapDisplayOptions;

// The screen point of a map point; answers whether it lies inside the view. Without a map
// view the scroll position counts as (0, 0).
bool MapToScreen(const CPoint& map, CPoint& screen);

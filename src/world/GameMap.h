// The map view g_gameMap: the window onto the world map behind the interface. It keeps the zoom
// and the scroll position, converts between screen and map points, keeps the selected province,
// redraws the map picture block by block into a wrapping off-screen image and hands events to the
// provinces. Drawing, units, arrows and the main loop read its globals.
#pragma once

#include "core/Geometry.h"
#include "core/VQObj.h"
#include "engine/widgets/Button.h"
#include "world/MapSize.h"

#include <cstdint>
#include <vector>

class CImage;
class CLSList;

class CGameMap : public CDrawable, public CInputable {
public:
    CGameMap();
    // Offers the event to the provinces, scrolls at the screen edges and refreshes the mode.
    int HandleEvent(CVQEvent* event) override;
    // Wheel zoom, arrow-key scrolls and the colour reload key; always 0.
    int HandleInput(CVQEvent* event) override;
    int Draw(int pass = 0) override;
};

extern CGameMap* g_gameMap;
// Zoom level 0..3: one screen pixel shows 2^zoom map pixels.
extern int g_mapZoom;
// The requested centre of the view, a map point.
extern CPoint g_mapCentre;
// The map point at the view's top-left pixel; a multiple of 32 << zoom.
extern CPoint g_viewOrigin;
// The view on the screen: {0, 0, w, h}, the back buffer's size rounded down to whole blocks.
extern CRect g_viewRect;
// Limits of the centre {left, top, right, bottom}; left -1 means none.
extern CRect g_scrollLimits;
// The view's picture, a ring of blocks: g_ringOffset says where the view's top-left block lies.
extern CImage* g_mapViewImage;
extern CPoint g_ringOffset;
// One byte per block of the view; a set byte means the block is rendered again.
extern std::vector<uint8_t> g_blockDirty;
// The selected province (0: none).
extern int g_selectedProvince;
// Set by anything that changes the map's look; the next frame redraws every block.
extern bool g_mapDirty;
// A pending arrow-key scroll, each axis 0 or +-10,000.
extern CPoint g_scrollRequest;
extern CPoint g_lastDrawnOrigin;

// Makes the view image and block flags for the back buffer's size.
void SetupMapView();
// Makes them again after a display change and redraws everything.
void ResetMapView();
// Frees the view image and block flags (shutdown).
void FreeMapView();
// Sets the centre within the limits and recomputes the origin.
void ScrollMapTo(int x, int y);
void ScreenToMap(CPoint& out, int sx, int sy);
// The screen point of a map point; true when it lies on the back buffer.
bool MapToScreen(const CPoint& map, CPoint& screen);
void MapToScreenClamped(CPoint& out, int x, int y);
// The point relative to the view's top-left; true when inside the view.
bool MapToView(CPoint& out, int x, int y);
bool ZoomIn();
bool ZoomOut();
bool SelectMapProvince(int id);
void DeselectMapProvince();
void SelectProvinceAtScreenPoint(int sx, int sy);
bool IsProvinceOnScreen(int id);
// Renders every dirty block of the view into the ring image.
void RenderMapBlocks();
// Moves the ring by one block per direction (sign only) and renders the exposed blocks.
void ScrollViewImage(int dx, int dy);
// The "map" block of a saved game: "no" = id for each unenterable province, or "no" = all and
// "yes" = id for each enterable one when most are out; "top" and "bottom" = the scroll limits.
CLSList* WriteMapBlock();

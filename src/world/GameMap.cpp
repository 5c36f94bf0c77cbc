#include "world/GameMap.h"

#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "events/VQEvent.h"
#include "world/LightMap.h"
#include "world/MapModes.h"
#include "world/MiniMap.h"
#include "world/Province.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

CGameMap* g_gameMap = nullptr;
int g_mapZoom = 0;
CPoint g_mapCentre;
CPoint g_viewOrigin(8816, 2600);
CRect g_viewRect;
CRect g_scrollLimits(-1, -1, -1, -1);
CImage* g_mapViewImage = nullptr;
CPoint g_ringOffset;
std::vector<uint8_t> g_blockDirty;
int g_selectedProvince = 1;
bool g_mapDirty = true;
CPoint g_scrollRequest;
CPoint g_lastDrawnOrigin;

namespace {

constexpr int kBlock = 32;
constexpr int kMaxZoom = 3;
constexpr int kHalfMapWidth = kMapWidth / 2;

int WrapX(int x) {
    x %= kMapWidth;
    return x < 0 ? x + kMapWidth : x;
}
int ViewWidth() {
    return g_viewRect.right - g_viewRect.left;
}
int ViewHeight() {
    return g_viewRect.bottom - g_viewRect.top;
}
int BlockColumns() {
    return std::max(ViewWidth(), 0) / kBlock;
}
int BlockRows() {
    return std::max(ViewHeight(), 0) / kBlock;
}
// Rounds down to a multiple of the block's map size (toward minus infinity).
int FloorToBlock(int v) {
    return v & -(kBlock << g_mapZoom);
}

void ClampLikeScreenToMap(CPoint& p) {
    p.x = std::clamp(p.x, 0, kMapWidth);
    p.y = std::clamp(p.y, 0, kMapHeight);
}

void ReapplyMapMode() {
    SetMapMode(g_mapModeCountry, g_mapMode);
}

void RenderBlock(int column, int row) {
    const int span = kBlock << g_mapZoom;
    const int x = WrapX(g_viewOrigin.x + column * span);
    const int y = g_viewOrigin.y + row * span;
    const int imageColumns = BlockColumns(), imageRows = BlockRows();
    const int ringColumn = (g_ringOffset.x / kBlock + column) % imageColumns;
    const int ringRow = (g_ringOffset.y / kBlock + row) % imageRows;
    SDL_Surface* surface = g_mapViewImage->GetSurface();
    const int pitch = surface->pitch / 4;
    uint32_t* target =
        static_cast<uint32_t*>(surface->pixels) + ringRow * kBlock * pitch + ringColumn * kBlock;
    if (y < 0 || y >= kMapHeight) {
        const uint32_t cream = g_mapPalette[4 * kColourSlots + 0];
        for (int r = 0; r < kBlock; ++r) std::fill_n(target + r * pitch, kBlock, cream);
        return;
    }
    if (y + span < kMapHeight) {
        DecodeMapBlock(x + span, y + span, g_mapZoom);
        g_blockLightBuffer[32 * kBlockBufferStride + 32] = static_cast<uint8_t>(LastBlockLight());
        DecodeMapBlock(x, y + span, g_mapZoom);
        ReadTopEdgeLight(0, 0, 5);
    } else {
        std::memset(g_blockLightBuffer, 6, sizeof g_blockLightBuffer);
        std::memset(g_blockIndexBuffer, 0, sizeof g_blockIndexBuffer);
    }
    DecodeMapBlock(x + span, y, g_mapZoom);
    ReadLeftEdgeLight(0, 0, 5);
    DecodeMapBlock(x, y, g_mapZoom);
    SetShadeTarget(target, pitch);
    ShadeBlockPixels(0, 0, ringColumn * kBlock, ringRow * kBlock, 5);
    SetShadeTarget(nullptr, 0);
}

// Copies the ring image to the back buffer at the view's place, unrolled; both hold 32-bit
// pixels of the same format.
void CopyViewToBackBuffer() {
    if (!g_mapViewImage || !g_backBuffer || !g_mapViewImage->GetSurface() || !g_backBuffer->GetSurface())
        return;
    SDL_Surface* from = g_mapViewImage->GetSurface();
    SDL_Surface* to = g_backBuffer->GetSurface();
    if (from->format->BytesPerPixel != 4 || to->format->BytesPerPixel != 4) return;
    const int width = std::min(from->w, to->w - g_viewRect.left);
    const int height = std::min(from->h, to->h - g_viewRect.top);
    if (width <= 0 || height <= 0 || g_viewRect.left < 0 || g_viewRect.top < 0) return;
    g_mapViewImage->Lock();
    g_backBuffer->Lock();
    const int split = std::min(width, from->w - g_ringOffset.x);
    for (int y = 0; y < height; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(from->pixels) + ((g_ringOffset.y + y) % from->h) * from->pitch;
        auto* out =
            static_cast<uint8_t*>(to->pixels) + (g_viewRect.top + y) * to->pitch + g_viewRect.left * 4;
        std::memcpy(out, row + g_ringOffset.x * 4, static_cast<size_t>(split) * 4);
        if (split < width) std::memcpy(out + split * 4, row, static_cast<size_t>(width - split) * 4);
    }
    g_backBuffer->Unlock();
    g_mapViewImage->Unlock();
}

}  // namespace

CGameMap::CGameMap() {
    SetupMapView();
}

int CGameMap::HandleEvent(CVQEvent* event) {
    if (!event || !g_provinces || g_provinceCount < 1) return 0;
    // Until provinces answer for themselves, province 0 takes every event.
    if (g_provinces[0].HandleEvent(event) != 4) {
        for (int id = 1; id < g_provinceCount; ++id)
            if (g_provinces[id].HandleEvent(event) == 3) return 3;
    }
    switch (event->GetType()) {
        case 24:
            if (g_mapMode == 9) {
                ReapplyMapMode();
                g_mapDirty = true;
            }
            break;
        case 26:
            ReapplyMapMode();
            g_mapDirty = true;
            break;
        case 80:
            ReapplyMapMode();
            break;
        case 83:
            MakeDayMinimapSprite();
            break;
        default:
            break;
    }
    return 0;
}

int CGameMap::HandleInput(CVQEvent*) {
    return 0;
}

int CGameMap::Draw(int pass) {
    ScrollMapTo(g_mapCentre.x, g_mapCentre.y);
    int dx = g_viewOrigin.x - g_lastDrawnOrigin.x;
    if (dx > kHalfMapWidth) dx -= kMapWidth;
    if (dx < -kHalfMapWidth) dx += kMapWidth;
    const int dy = g_viewOrigin.y - g_lastDrawnOrigin.y;
    if (g_mapDirty) {
        std::fill(g_blockDirty.begin(), g_blockDirty.end(), 1);
        if (pass == 0) RenderMapBlocks();
    } else if (std::abs(dx >> g_mapZoom) < 128 && std::abs(dy >> g_mapZoom) < 128) {
        if (pass == 0 && (dx != 0 || dy != 0)) {
            // A move of more than one block would leave the ring shifted: redraw it whole.
            if (std::abs(dx) > (kBlock << g_mapZoom) || std::abs(dy) > (kBlock << g_mapZoom)) {
                std::fill(g_blockDirty.begin(), g_blockDirty.end(), 1);
                RenderMapBlocks();
            } else {
                ScrollViewImage(dx, dy);
            }
            return 0;
        }
    } else if (pass == 0) {
        std::fill(g_blockDirty.begin(), g_blockDirty.end(), 1);
        RenderMapBlocks();
        return 0;
    }
    if (pass == 2) CopyViewToBackBuffer();
    if (pass == 3) {
        g_lastDrawnOrigin = g_viewOrigin;
        g_mapDirty = false;
        // Side windows carry no window numbers yet, so the map is always the active view.
        if (g_miniMap) {
            g_miniMap->Show(true);
            if (g_miniMap->visible) RefreshMinimap();
        }
    }
    return 0;
}

void SetupMapView() {
    const int width = g_backBuffer ? g_backBuffer->GetWidth() : 0;
    const int height = g_backBuffer ? g_backBuffer->GetHeight() : 0;
    g_viewRect = CRect(0, 0, width / kBlock * kBlock, height / kBlock * kBlock);
    delete g_mapViewImage;
    g_mapViewImage = nullptr;
    if (ViewWidth() > 0 && ViewHeight() > 0) g_mapViewImage = new CImage(ViewWidth(), ViewHeight(), 32);
    g_blockDirty.assign(static_cast<size_t>(BlockColumns() * BlockRows()), 1);
    g_ringOffset = CPoint(0, 0);
}

void ResetMapView() {
    FreeMapView();
    SetupMapView();
    g_mapDirty = true;
}

void FreeMapView() {
    delete g_mapViewImage;
    g_mapViewImage = nullptr;
    g_blockDirty.clear();
}

void ScrollMapTo(int x, int y) {
    const CRect& limits = g_scrollLimits;
    if (limits.left == -1) {
        x = WrapX(x);
        y = std::clamp(y, 0, kMapHeight - 1);
    } else {
        if (limits.left > limits.right) {
            x = WrapX(x);
            if (x > limits.right && x < limits.left - 1000) x = limits.right;
            if (x < limits.left && x > limits.right + 1000) x = limits.left;
        } else {
            x = std::clamp(x, limits.left, limits.right);
        }
        y = std::clamp(y, limits.top, std::max(limits.top, limits.bottom));
    }
    g_mapCentre = CPoint(x, y);
    g_viewOrigin.x = FloorToBlock(WrapX(x - ((ViewWidth() / 2) << g_mapZoom)));
    g_viewOrigin.y = FloorToBlock(y - ((ViewHeight() / 2) << g_mapZoom));
}

void ScreenToMap(CPoint& out, int sx, int sy) {
    ScrollMapTo(g_mapCentre.x, g_mapCentre.y);
    int x = ((sx - g_viewRect.left) << g_mapZoom) + g_viewOrigin.x;
    int y = ((sy - g_viewRect.top) << g_mapZoom) + g_viewOrigin.y;
    if (x >= kMapWidth)
        x -= kMapWidth;
    else if (x < 0)
        x += kMapWidth;
    out = CPoint(x, y);
    ClampLikeScreenToMap(out);
}

bool MapToScreen(const CPoint& map, CPoint& screen) {
    ScrollMapTo(g_mapCentre.x, g_mapCentre.y);
    int x = map.x;
    if (x < 0) x += kMapWidth;
    int dx = x - g_viewOrigin.x;
    if (dx < -kHalfMapWidth) dx += kMapWidth;
    screen.x = (dx >> g_mapZoom) + g_viewRect.left;
    screen.y = ((map.y - g_viewOrigin.y) >> g_mapZoom) + g_viewRect.top;
    const int width = g_backBuffer ? g_backBuffer->GetWidth() : 0;
    const int height = g_backBuffer ? g_backBuffer->GetHeight() : 0;
    return screen.x >= 0 && screen.x < width && screen.y >= 0 && screen.y < height;
}

void MapToScreenClamped(CPoint& out, int x, int y) {
    MapToScreen(CPoint(x, y), out);
    ClampLikeScreenToMap(out);
}

bool MapToView(CPoint& out, int x, int y) {
    MapToScreen(CPoint(x, y), out);
    out.x -= g_viewRect.left;
    out.y -= g_viewRect.top;
    return out.x >= 0 && out.x < ViewWidth() && out.y >= 0 && out.y < ViewHeight();
}

bool ZoomIn() {
    if (g_mapZoom <= 0) return false;
    --g_mapZoom;
    g_mapDirty = true;
    ScrollMapTo(g_mapCentre.x, g_mapCentre.y);
    return true;
}

bool ZoomOut() {
    if (g_mapZoom >= kMaxZoom || (29951 >> (g_mapZoom + 1)) <= ViewWidth()) return false;
    ++g_mapZoom;
    g_mapDirty = true;
    ScrollMapTo(g_mapCentre.x, g_mapCentre.y);
    return true;
}

bool SelectMapProvince(int id) {
    const CProvince* province = GetProvince(id);
    if (id < 1 || !province || id == g_selectedProvince || province->terrain == kTerrainNone) return false;
    g_selectedProvince = id;
    ReapplyMapMode();
    g_mapDirty = true;
    return true;
}

void DeselectMapProvince() {
    if (g_selectedProvince == 0) return;
    g_mapDirty = true;
    g_selectedProvince = 0;
    ReapplyMapMode();
}

void SelectProvinceAtScreenPoint(int sx, int sy) {
    CPoint map;
    ScreenToMap(map, sx, sy);
    SelectMapProvince(ProvinceAtMapPoint(map.x, map.y));
}

bool IsProvinceOnScreen(int id) {
    const CProvince* province = GetProvince(id);
    if (!province) return false;
    const int* box = province->boundingBox;
    CPoint topLeft, bottomRight;
    MapToScreen(CPoint(box[0], box[1]), topLeft);
    const int width = g_backBuffer ? g_backBuffer->GetWidth() : 0;
    const int height = g_backBuffer ? g_backBuffer->GetHeight() : 0;
    if (topLeft.x > width || topLeft.y > height) return false;
    MapToScreen(CPoint(box[2], box[3]), bottomRight);
    return bottomRight.x >= 0 && bottomRight.y >= 0;
}

void RenderMapBlocks() {
    if (!g_mapViewImage || !g_mapViewImage->GetSurface()) return;
    const int columns = BlockColumns(), rows = BlockRows();
    if (static_cast<int>(g_blockDirty.size()) != columns * rows) return;
    g_mapViewImage->Lock();
    g_blockCacheInvalid = true;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            uint8_t& dirty = g_blockDirty[static_cast<size_t>(row * columns + column)];
            if (!dirty) continue;
            dirty = 0;
            RenderBlock(column, row);
        }
    g_mapViewImage->Unlock();
}

void ScrollViewImage(int dx, int dy) {
    const int columns = BlockColumns(), rows = BlockRows();
    if (columns == 0 || rows == 0) return;
    std::fill(g_blockDirty.begin(), g_blockDirty.end(), 0);
    const int stepX = (dx > 0) - (dx < 0), stepY = (dy > 0) - (dy < 0);
    g_ringOffset.x = ((g_ringOffset.x / kBlock + stepX + columns) % columns) * kBlock;
    g_ringOffset.y = ((g_ringOffset.y / kBlock + stepY + rows) % rows) * kBlock;
    if (stepX != 0) {
        const int column = stepX < 0 ? 0 : columns - 1;
        for (int row = 0; row < rows; ++row) g_blockDirty[static_cast<size_t>(row * columns + column)] = 1;
    }
    if (stepY != 0) {
        const int row = stepY < 0 ? 0 : rows - 1;
        for (int column = 0; column < columns; ++column)
            g_blockDirty[static_cast<size_t>(row * columns + column)] = 1;
    }
    RenderMapBlocks();
}

/*
 * Keeps the window onto the world map. The centre and the zoom give the view's origin, and from it
 * follow the conversions between screen and map points and the blocks to draw. Input changes the
 * zoom or leaves a scroll request for the next tick, and ScrollMapTo turns the centre into a new
 * origin. In Draw, pass 0 renders the changed blocks into a ring image, pass 2 copies that image
 * to the back buffer and pass 3 records what was drawn. SetupMapView must have made the image and
 * its block flags before a block can be rendered.
 */
#include "world/GameMap.h"

#include "engine/Input.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/draw/ScreenCopy.h"
#include "engine/draw/Sprite.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "persistence/ScenarioInformation.h"
#include "shell/Player.h"
#include "world/GameMapLoad.h"
#include "world/LightMap.h"
#include "world/MapTables.h"
#include "world/MapModes.h"
#include "world/MiniMap.h"
#include "world/Province.h"
#include "world/ProvinceOverlay.h"
#include "world/TileOverlay.h"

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
    // The span is a power of two, so its negative is a mask that clears the low bits, for negative
    // values too. At zoom 1 the span is 64: 100 becomes 64 and -10 becomes -64.
    return v & -(kBlock << g_mapZoom);
}

void ClampLikeScreenToMap(CPoint& p) {
    p.x = std::clamp(p.x, 0, kMapWidth);
    p.y = std::clamp(p.y, 0, kMapHeight);
}

void ReapplyMapMode() {
    SetMapMode(g_mapModeCountry, g_mapMode);
}

// Renders one block, counted from the view's top left, into its place in the ring. The light in a
// block runs on into its right and lower neighbours, so their edge light is decoded first and the
// block itself last. All decodes share one state, so each is followed at once by the read that
// needs it.
void RenderBlock(int column, int row) {
    const int span = kBlock << g_mapZoom;
    const int x = WrapX(g_viewOrigin.x + column * span);
    const int y = g_viewOrigin.y + row * span;
    const int imageColumns = BlockColumns(), imageRows = BlockRows();
    // Places in the ring wrap: with 42 columns and a ring offset of 96 pixels, view column 40 lies
    // in ring column (3 + 40) % 42 = 1.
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
        // The corner must be set before either edge is read, because both edge walks interpolate
        // their outermost leaf toward row 32, column 32.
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
    DrawBlockTiles(target, pitch, x, y, g_mapZoom);
}

constexpr int kScrollRequest = 10000;
constexpr int kKeyReloadColours = 82;

// The edge-scroll step of one frame: one block toward the edge the mouse (pushed by a pending key
// scroll) touches.
int EdgeStep(int position, int size) {
    if (position <= 0) return -(kBlock << g_mapZoom);
    if (position >= size - 1) return kBlock << g_mapZoom;
    return 0;
}

void CountTutorialScroll() {
    if (g_player && GetScenarioInformationFlag()) ++g_player->m_mapScrollCount;
}

// Edge and key scrolling, once per tick: a pending key scroll pushes the mouse past an edge, so
// that two presses within one tick move one block.
void ScrollAtEdges() {
    // A request already pending is not cleared by this return; it waits for a tick that gets past
    // the test.
    if (!g_player || g_player->m_mapLock || g_player->m_scrollHold || !g_player->IsMapVisible()) return;
    const int width = g_backBuffer ? g_backBuffer->GetWidth() : 0;
    const int height = g_backBuffer ? g_backBuffer->GetHeight() : 0;
    const int dx = EdgeStep(g_mousePos.x + g_scrollRequest.x, width);
    const int dy = EdgeStep(g_mousePos.y + g_scrollRequest.y, height);
    ScrollMapTo(g_mapCentre.x + dx, g_mapCentre.y + dy);
    // Only a step that scrolls counts: a still tick is no scroll the lesson could wait for.
    if (dx != 0 || dy != 0) CountTutorialScroll();
    g_scrollRequest = CPoint(0, 0);
}

// A side window beside the map (or no player) keeps the minimap and the bottom left free.
bool IsMapWindowShown() {
    return !g_player || g_player->IsMapWindowActive();
}

// Pass 3 blacks out what lies outside the view: the columns right of it and the rows below it,
// the rows from the right of the side panel while a map window shows.
void BlackOutsideView() {
    if (!g_backBuffer || !g_backBuffer->GetSurface()) return;
    const int width = g_backBuffer->GetWidth(), height = g_backBuffer->GetHeight();
    if (ViewWidth() <= 0 || ViewHeight() <= 0) return;
    FillScreenRectBlack(ViewWidth() - 1, 0, width - 1, height - 1);
    FillScreenRectBlack(IsMapWindowShown() ? 255 : 0, ViewHeight() - 1, width - 1, height - 1);
}

// The provinces' symbols over the map picture, top rows first so lower ones cover them.
void DrawOverlays() {
    const int count = std::min(g_provinceCount, kMaxProvinceCount);
    for (int i = 1; i < count; ++i) {
        const int id = g_provincesByY[i];
        if (id > 0 && id < g_provinceCount && IsProvinceOnScreen(id)) DrawProvinceOverlay(g_provinces[id], g_backBuffer);
    }
}

void DrawProvinces(int pass) {
    const int count = std::min(g_provinceCount, kMaxProvinceCount);
    for (int i = 1; i < count; ++i) {
        const int id = g_provincesByY[i];
        if (id > 0 && id < g_provinceCount && IsProvinceOnScreen(id)) g_provinces[id].Draw(pass);
    }
}

}  // namespace

CGameMap::CGameMap() {
    SetupMapView();
}

int CGameMap::HandleEvent(CVQEvent* event) {
    if (!event) return 0;
    // Province 0 is asked first, and its answer 4 keeps the event from the other provinces. An
    // answer 3 from one of those ends the handling at once, so the map's own reactions below are
    // skipped.
    if (g_provinces && g_provinceCount > 0 && g_provinces[0].HandleEvent(event) != 4) {
        for (int id = 1; id < g_provinceCount; ++id)
            if (g_provinces[id].HandleEvent(event) == 3) return 3;
    }
    switch (event->GetType()) {
        case _CVQEVT_TIMER_TICK_LOOP_:
        case _CVQEVT_MOUSEWHEEL_:
            ScrollAtEdges();
            break;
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

int CGameMap::HandleInput(CVQEvent* event) {
    auto* input = dynamic_cast<CVQInputEvent*>(event);
    if (!input) return 0;
    if (input->GetType() == _CVQEVT_MOUSEWHEEL_) {
        const int x = input->GetValue(2), y = input->GetValue(3);
        if (g_player && g_player->IsMapVisible() && !g_player->IsOverInterface(x, y)) {
            if (input->GetValue(1) > 0)
                ZoomIn();
            else
                ZoomOut();
        }
    } else if (input->GetType() == _CVQEVT_KEYUP_) {
        const int key = input->GetValue(0);
        // The range test relies on the arrow codes lying together, from kKeyUp to kKeyRight. A
        // press sets the request instead of adding to it, so of up and down within one tick the
        // later counts.
        if (key >= kKeyUp && key <= kKeyRight) {
            if (g_player && g_player->m_mapLock) return 0;
            if (key == kKeyUp) g_scrollRequest.y = -kScrollRequest;
            if (key == kKeyDown) g_scrollRequest.y = kScrollRequest;
            if (key == kKeyLeft) g_scrollRequest.x = -kScrollRequest;
            if (key == kKeyRight) g_scrollRequest.x = kScrollRequest;
            CountTutorialScroll();
        } else if (key == kKeyReloadColours) {
            if (g_mapViewImage && g_mapViewImage->GetSurface())
                SDL_FillRect(g_mapViewImage->GetSurface(), nullptr, 0);
            LoadColourScales();
            BuildMapPalette();
            // The cleared picture is drawn again in the new colours.
            g_mapDirty = true;
        }
    }
    return 0;
}

// Called once per pass. Pass 0 has to come before pass 2, which shows the image it rendered, and
// before pass 3, which clears g_mapDirty and takes over the origin. If pass 3 came first, the
// pending move or redraw would be lost and the ring would keep its old picture.
int CGameMap::Draw(int pass) {
    if (pass == 3) BlackOutsideView();
    ScrollMapTo(g_mapCentre.x, g_mapCentre.y);
    int dx = g_viewOrigin.x - g_lastDrawnOrigin.x;
    // Takes the short way round the map: an origin that goes from kMapWidth - 32 to 0 gives dx =
    // 32 - kMapWidth, which becomes a step of 32 to the right.
    if (dx > kHalfMapWidth) dx -= kMapWidth;
    if (dx < -kHalfMapWidth) dx += kMapWidth;
    const int dy = g_viewOrigin.y - g_lastDrawnOrigin.y;
    if (g_mapDirty) {
        // Each pass of a dirty frame sets the flags, but only pass 0 clears them by rendering. The
        // rest stay set after the frame, which is why ScrollViewImage clears all flags before
        // marking its own.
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
    if (pass == 2) {
        if (g_mapViewImage && g_backBuffer)
            BlitWrappedImage(*g_mapViewImage, g_viewRect.left, g_viewRect.top, g_ringOffset.x, g_ringOffset.y,
                             *g_backBuffer);
        DrawOverlays();
    }
    if (pass == 4) DrawProvinces(pass);
    if (pass == 3) {
        g_lastDrawnOrigin = g_viewOrigin;
        g_mapDirty = false;
        if (g_miniMap) {
            g_miniMap->Show(IsMapWindowShown());
            if (g_miniMap->visible) RefreshMinimap();
        }
    }
    return 0;
}

void SetupMapView() {
    const int width = g_backBuffer ? g_backBuffer->GetWidth() : 0;
    const int height = g_backBuffer ? g_backBuffer->GetHeight() : 0;
    // Integer division drops the part that fills no whole block: a back buffer of 1366 x 768 gives
    // a view of 1344 x 768, or 42 columns and 24 rows.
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
        // With left above right the allowed range crosses the map's seam. For left 28000 and right
        // 2000, x = 29000 and x = 500 both stay. x = 15000 goes to 2000, while x = 27500 goes to
        // 28000, since the last 1000 pixels before the left limit snap to that limit.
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
    // The origin is rounded to whole blocks but the centre is kept as asked. With a view 1344 wide
    // at zoom 0, a centre of 1000 gives 1000 - 672 = 328 and so an origin of 320. The y origin may
    // be negative; RenderBlock fills such rows with one colour.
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
    // A point beyond the seam lies to the right of the view's origin: with the origin at kMapWidth
    // - 320, map x 10 gives dx = 330 - kMapWidth, which becomes 330.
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
    // Refuses a step after which the whole map would be no wider than the view. From zoom 2 the
    // test is 29951 >> 3 = 3743, so a view of 3840 pixels stays at zoom 2 while one of 1344 goes
    // on to 3.
    if (g_mapZoom >= kMaxZoom || (29951 >> (g_mapZoom + 1)) <= ViewWidth()) return false;
    ++g_mapZoom;
    g_mapDirty = true;
    ScrollMapTo(g_mapCentre.x, g_mapCentre.y);
    return true;
}

bool SelectMapProvince(int id) {
    const CProvince* province = GetProvince(id);
    // ProvinceAtMapPoint gives 0 where it finds no province, so a click there keeps the old
    // selection. Choosing the selected province again returns false and saves a full redraw.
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
    CImageNode* tiles = g_tileSprite ? g_tileSprite->GetImage() : nullptr;
    if (tiles) tiles->Lock();
    // Rendering overwrites the palette that ProvinceAtMapPoint reuses between calls, so the block
    // it remembers must be dropped.
    g_blockCacheInvalid = true;
    // A block may be needed up to four times in a pass: for itself and as the right, lower and
    // lower-right neighbour of others. The cache lets it be unpacked once.
    BeginBlockDecodeCache();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            uint8_t& dirty = g_blockDirty[static_cast<size_t>(row * columns + column)];
            if (!dirty) continue;
            dirty = 0;
            RenderBlock(column, row);
        }
    EndBlockDecodeCache();
    if (tiles) tiles->Unlock();
    g_mapViewImage->Unlock();
}

void ScrollViewImage(int dx, int dy) {
    const int columns = BlockColumns(), rows = BlockRows();
    if (columns == 0 || rows == 0) return;
    std::fill(g_blockDirty.begin(), g_blockDirty.end(), 0);
    const int stepX = (dx > 0) - (dx < 0), stepY = (dy > 0) - (dy < 0);
    // Moving the ring's start reuses the column that left the view for the one that enters. With
    // 42 columns and offset 0, a step right makes the offset 32, and view column 41 falls on ring
    // column (1 + 41) % 42 = 0, the old left one. Adding the count first keeps a step left from 0
    // positive: it gives 41.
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

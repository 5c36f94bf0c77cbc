/*
 * Puts the world picture, the hour-and-month overlay and the map view's frame into the back
 * buffer, and turns a released click into a scroll of the map. RefreshMinimap drives the drawing:
 * picture, overlay, the old frame's bytes, then the new frame. WriteUnit saves what the frame
 * covers in m_saved, and RestoreViewFrame plays that back. While the picture's size is 0,
 * HasPicture answers no and neither frame nor clicks take effect.
 */
#include "world/MiniMap.h"

#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Geometry.h"
#include "engine/draw/Bitmap.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "world/GameMap.h"
#include "world/MapSize.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

CMiniMap* g_miniMap = nullptr;
CSprite* g_dayMinimapSprite = nullptr;

namespace {

constexpr const char* kPicturePath = "gfx\\interface\\minimap.bmp";
constexpr const char* kDayPicturePath = "gfx\\interface\\minimap_day.bmp";
// Rows added to the overlay's place, which starts 25 above the picture: in month 0 its top lies 5
// rows above the picture, in month 5 it lies 35 above.
constexpr std::array<int, 12> kMonthOffsets = {20, 14, 8, 2, -4, -10, -10, -4, 2, 8, 14, 20};

}  // namespace

CMiniMap::CMiniMap() : CMiniMap(kPicturePath) {}

CMiniMap::CMiniMap(const char* path) : m_bitmap(std::make_unique<CBitmap>()) {
    if (!m_bitmap->Load(path)) return;
    m_width = m_bitmap->GetWidth();
    m_height = m_bitmap->GetHeight();
    m_picture = std::make_unique<CImage>(path, kLoadNormal, 0, false);
    if (!m_picture->GetSurface()) {
        m_width = m_height = 0;
        return;
    }
    // Picture pixels per map unit on a map of 29941 by 11516 units. A picture 294 pixels wide puts
    // map column 10000 at 98 pixels from its left edge.
    scaleX = static_cast<float>(m_width) / 29941.0f;
    scaleY = static_cast<float>(m_height) / 11516.0f;
}

// Defined here because the header only declares CImage and CBitmap, and unique_ptr needs the whole
// types to delete them.
CMiniMap::~CMiniMap() = default;

int CMiniMap::Top() {
    return (g_backBuffer ? g_backBuffer->GetHeight() : 0) - 105;
}

bool CMiniMap::ContainsPoint(int x, int y) const {
    if (!HasPicture()) return false;
    const int dx = x - kMiniMapLeft, dy = y - Top();
    return dx >= 0 && dx <= m_width && dy >= 0 && dy <= m_height;
}

int CMiniMap::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const CPoint at = EventPosition(event);
    switch (event->GetType()) {
        case _CVQEVT_MOUSELBUP_: {
            const int dx = at.x - kMiniMapLeft, dy = at.y - Top();
            // Column m_width and row m_height are left out, so the scaled point below stays under
            // kMapWidth and kMapHeight.
            if (!visible || !HasPicture() || dx < 0 || dx >= m_width || dy < 0 || dy >= m_height)
                return kEventNotHandled;
            g_mapDirty = true;
            // Multiplied first, since dx / m_width alone would be 0 in whole numbers.
            ScrollMapTo(dx * kMapWidth / m_width, dy * kMapHeight / m_height);
            return kEventConsumed;
        }
        case _CVQEVT_MOUSELBDOWN_:
        case _CVQEVT_MOUSELBHELD_:
        case _CVQEVT_MOUSELBDOUBLECLICK_:
            return ContainsPoint(at.x, at.y) ? kEventConsumed : kEventNotHandled;
        default:
            return kEventNotHandled;
    }
}

int CMiniMap::Draw(int) {
    if (visible && m_picture && g_backBuffer) m_picture->BlitTo(kMiniMapLeft, Top(), g_backBuffer);
    return 0;
}

// Every unit is tested against the back buffer: a picture from a mod may be larger than the
// screen leaves room for.
void CMiniMap::WriteUnit(int x, int y, int half) {
    SDL_Surface* surface = g_backBuffer ? g_backBuffer->GetSurface() : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4) return;
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return;
    // half picks the first or second two bytes of a four-byte pixel: pitch 4096, x 10, y 2 and
    // half 1 give 8192 + 40 + 2 = 8234.
    const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(surface->pitch) +
                          static_cast<size_t>(x) * 4 + static_cast<size_t>(half) * 2;
    auto* bytes = static_cast<uint8_t*>(surface->pixels) + offset;
    SSavedUnit saved{offset, 0};
    std::memcpy(&saved.bytes, bytes, 2);
    m_saved.push_back(saved);
    bytes[0] = bytes[1] = 255;
}

// A top or bottom line: whole white pixels up to the last column, which gets blue and green.
void CMiniMap::DrawLine(int x0, int x1, int y) {
    if (x1 < x0) return;
    for (int x = x0; x < x1; ++x) {
        WriteUnit(x, y, 0);
        WriteUnit(x, y, 1);
    }
    WriteUnit(x1, y, 0);
}

// A side on the rows between the lines: blue and green only.
void CMiniMap::DrawSide(int x, int top, int bottom) {
    for (int y = top + 1; y < bottom; ++y) WriteUnit(x, y, 0);
}

void CMiniMap::DrawViewFrame(int left, int top, int right, int bottom) {
    if (!HasPicture() || !g_backBuffer || !g_backBuffer->GetSurface()) return;
    const int px = kMiniMapLeft, py = Top();
    // A frame past one side edge goes on at the other. With a 200-pixel picture the last column is
    // 206: right 216 gives overflow 10 and a second piece from 8 to 18, while left 3 gives -5 and
    // a piece from 202 to 207.
    const int lastColumn = px + m_width - 2;
    int overflow = 0;
    if (right > lastColumn) {
        overflow = right - lastColumn;
        right = lastColumn;
    } else if (left < px) {
        overflow = left - px;
    }
    left = std::max(left, px);
    top = std::max(top, py);
    bottom = std::min(bottom, py + m_height - 2);

    // Whatever is still saved is dropped here, so the old frame must be restored before this call.
    m_saved.clear();
    g_backBuffer->Lock();
    if (overflow > 0) {
        DrawLine(px, px + overflow, top);
        DrawLine(px, px + overflow, bottom);
        DrawSide(px + overflow, top, bottom);
    } else if (overflow < 0) {
        const int from = px + m_width - 1 + overflow;
        DrawLine(from, px + m_width - 1, top);
        DrawLine(from, px + m_width - 1, bottom);
        DrawSide(from, top, bottom);
    }
    DrawLine(left, right, top);
    DrawLine(left, right, bottom);
    // The side at the edge where the frame wraps is left out, so the two pieces read as one
    // rectangle.
    if (overflow >= 0) DrawSide(left, top, bottom);
    if (overflow <= 0) DrawSide(right, top, bottom);
    g_backBuffer->Unlock();
    m_frameDrawn = true;
}

// Backwards, so a unit covered twice (a flat frame, pieces that meet) gets its first bytes back.
void CMiniMap::RestoreViewFrame() {
    SDL_Surface* surface = g_backBuffer ? g_backBuffer->GetSurface() : nullptr;
    if (surface) {
        // The back buffer may have shrunk since the frame was drawn; a unit that now ends past its
        // last byte is skipped.
        const size_t size = static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h);
        g_backBuffer->Lock();
        for (auto unit = m_saved.rbegin(); unit != m_saved.rend(); ++unit)
            if (unit->offset + 2 <= size)
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + unit->offset, &unit->bytes, 2);
        g_backBuffer->Unlock();
    }
    m_saved.clear();
}

void RefreshMinimap() {
    CMiniMap* minimap = g_miniMap;
    if (!minimap) return;
    minimap->Draw();
    const int top = CMiniMap::Top();
    const int width = minimap->GetWidth(), height = minimap->GetHeight();
    if (g_dayMinimapSprite && minimap->HasPicture()) {
        const CGameDate& date = GetCurrentDate();
        // The overlay moves left by a twenty-fourth of the picture an hour: width 240 at hour 6
        // gives 8 - 60 = -52.
        const int x = kMiniMapLeft - date.GetHour() * (width / 24);
        const int y = top - 25 + MinimapMonthOffset(date.GetMonth());
        g_dayMinimapSprite->SetPosition(x, y);
        g_dayMinimapSprite->SetClipRect(
            SImageRect{kMiniMapLeft, top, kMiniMapLeft + width - 4, top + height - 4});
        g_dayMinimapSprite->Draw();
    }
    if (!minimap->visible) return;
    const int viewWidth = g_viewRect.right - g_viewRect.left;
    const int viewHeight = g_viewRect.bottom - g_viewRect.top;
    // Half the frame's width, cut to whole pixels before the zoom doubles it: a view 1000 wide at
    // scale 0.01 gives 5, and zoom 2 makes it 20.
    const int hw = static_cast<int>(static_cast<float>(viewWidth) * minimap->scaleX * 0.5f) << g_mapZoom;
    const int hh = static_cast<int>(static_cast<float>(viewHeight) * minimap->scaleY * 0.5f) << g_mapZoom;
    const int cx = static_cast<int>(static_cast<float>(g_mapCentre.x) * minimap->scaleX) + kMiniMapLeft;
    const int cy = static_cast<int>(static_cast<float>(g_mapCentre.y) * minimap->scaleY) + top;
    if (minimap->HasFrame()) minimap->RestoreViewFrame();
    minimap->DrawViewFrame(cx - hw, cy - hh, cx + hw, cy + hh);
}

void MapToMinimap(CPoint& out, int x, int y) {
    const int width = g_miniMap ? g_miniMap->GetWidth() : 0;
    const int height = g_miniMap ? g_miniMap->GetHeight() : 0;
    out = CPoint(kMiniMapLeft + x * width / kMapWidth, CMiniMap::Top() + y * height / kMapHeight);
}

int MinimapMonthOffset(int month) {
    return month >= 0 && month < 12 ? kMonthOffsets[static_cast<size_t>(month)] : 0;
}

void MakeDayMinimapSprite() {
    delete g_dayMinimapSprite;
    g_dayMinimapSprite = new CSprite(kDayPicturePath, false);
}

void FreeMinimap() {
    delete g_miniMap;
    g_miniMap = nullptr;
    delete g_dayMinimapSprite;
    g_dayMinimapSprite = nullptr;
}

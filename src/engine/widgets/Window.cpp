/*
 * Builds a framed window, places it, and lets the mouse drag it. SetFrame is the centre: it picks
 * the tile set, makes a new children list and picture, settles the position and has the frame
 * drawn, so content can be added only after it has run. HandleEvent offers events to the children
 * first and uses what they leave for dragging. Draw copies the finished picture to the back
 * buffer, then adds the shadow and the children.
 */
#include "engine/widgets/Window.h"

#include "engine/draw/DisplayList.h"
#include "engine/draw/TextFit.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Frame.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"

#include <SDL.h>

#include <algorithm>

CWindow* g_lastWindow = nullptr;
CPoint g_windowCascade(CWindow::kCascadeStartX, CWindow::kCascadeStartY);

namespace {

int BackBufferWidth() {
    return g_backBuffer ? g_backBuffer->GetWidth() : 0;
}
int BackBufferHeight() {
    return g_backBuffer ? g_backBuffer->GetHeight() : 0;
}

}  // namespace

CWindow::CWindow() = default;

CWindow::CWindow(CPoint* position, int type, int width, int height) {
    // Without a back buffer both sizes would read 0 and push the position to negative values, so
    // it is then left alone.
    if (position && g_backBuffer) {
        const int screenWidth = BackBufferWidth();
        const int screenHeight = BackBufferHeight();
        if (position->x > screenWidth - 256) position->x = screenWidth - 256;
        if (position->x + width > screenWidth) position->x = screenWidth - width;
        if (position->y < kTopMargin) position->y = kTopMargin;
        // This comes after the top margin, so when a window is too tall to meet both limits, the
        // bottom edge wins.
        if (position->y + height > screenHeight) position->y = screenHeight - height;
    }
    SetFrame(position, type, width, height);
}

CWindow::~CWindow() {
    if (g_lastWindow == this) g_lastWindow = nullptr;
}

void CWindow::SetFrame(CPoint* position, int type, int width, int height) {
    m_dragging = 0;
    m_shadow = 0;
    // Only three sets exist; any other type is drawn with the 16-pixel one.
    if (type == 8) {
        m_tileSize = 8;
        m_frameSet = g_windowFrameSet8;
    } else if (type == 7) {
        m_tileSize = 8;
        m_frameSet = g_windowFrameSet7;
    } else {
        m_tileSize = 16;
        m_frameSet = g_windowFrameSet16;
    }
    // A second call destroys the earlier children and picture, so pointers from GetChildren and
    // GetPicture must be fetched again.
    m_children = std::make_unique<CSpriteList>();
    const int tile = m_tileSize;
    // Rounds down to whole tiles: with 16-pixel tiles a width of 100 becomes 96, and one of 20 is
    // first raised to 48.
    m_width = std::max(width, 3 * tile) / tile * tile;
    m_height = std::max(height, 3 * tile) / tile * tile;
    m_picture = std::make_unique<CImage>(m_width, m_height, 32);
    // The palette blends of the tiles keep the cleared picture's alpha of 0: the window is
    // copied as it is, not blended.
    if (m_picture->GetSurface()) SDL_SetSurfaceBlendMode(m_picture->GetSurface(), SDL_BLENDMODE_NONE);
    if (position) {
        m_x = position->x;
        m_y = position->y;
    } else {
        if (g_game && GetScenarioInformationFlag()) {
            m_x = 8;
            m_y = 50;
        } else {
            m_x = g_windowCascade.x;
            m_y = g_windowCascade.y;
        }
        // The cascade moves on even when the fixed place was used. From 300 in steps of 8, x
        // reaches 700, which is still used; the next value, 708, starts it over.
        g_windowCascade = CPoint(g_windowCascade.x + kCascadeStep, g_windowCascade.y + kCascadeStep);
        if (g_windowCascade.x > kCascadeLastX) g_windowCascade = CPoint(kCascadeStartX, kCascadeStartY);
        if (m_y + height > kLowestBottom) m_y = kLowestBottom - height;
    }
    // A new window is never being dragged: only a press inside it starts a drag. The frame is
    // the window's own: boxes whose Layout sizes them call SetFrame from it.
    CWindow::Layout();
    g_lastWindow = this;
}

void CWindow::Layout() {
    m_clip = {0, 0, BackBufferWidth() - 1, BackBufferHeight() - 1};
    if (!m_frameSet || !m_picture) return;
    const int t = m_tileSize;
    const int columns = m_width / t;
    const int rows = m_height / t;
    const SImageRect whole = {0, 0, m_width, m_height};
    auto put = [&](int tile, int x, int y) {
        CSprite* sprite = m_frameSet->GetTile(tile);
        if (!sprite) return;
        // The tiles belong to a frame set that other windows draw from too, so target and clip are
        // set again before each draw.
        sprite->SetTarget(m_picture.get());
        sprite->SetClipRect(whole);
        sprite->SetPosition(x, y);
        sprite->Draw(0);
    };
    put(CWindowFrameSet::kTopLeft, 0, 0);
    put(CWindowFrameSet::kTopRight, m_width - t, 0);
    // A width of 96 in 16-pixel tiles gives 6 columns: corners at 0 and 80, edge tiles from 16 to
    // 64.
    for (int i = 1; i <= columns - 2; ++i) put(CWindowFrameSet::kTop, i * t, 0);
    put(CWindowFrameSet::kBottomLeft, 0, m_height - t);
    put(CWindowFrameSet::kBottomRight, m_width - t, m_height - t);
    for (int i = 1; i <= columns - 2; ++i) put(CWindowFrameSet::kBottom, i * t, m_height - t);
    for (int j = 1; j <= rows - 2; ++j) {
        put(CWindowFrameSet::kLeft, 0, j * t);
        put(CWindowFrameSet::kRight, m_width - t, j * t);
        for (int i = 1; i <= columns - 2; ++i) put(CWindowFrameSet::kCentre, i * t, j * t);
    }
}

const char* CWindow::GetRollOverTextAt(int, int) {
    return nullptr;
}

bool CWindow::Contains(int x, int y) const {
    return x >= m_x && y >= m_y && x <= m_x + m_width && y <= m_y + m_height;
}

void CWindow::ClampToScreen() {
    if (m_x < 0) m_x = 0;
    if (m_y < 0) m_y = 0;
    if (!g_backBuffer) return;
    // The extra 1 keeps the inclusive right edge of Contains on the screen: a window 200 wide on a
    // 1024 screen stops at x 823, and its edge is 1023.
    if (m_x > BackBufferWidth() - m_width - 1) m_x = BackBufferWidth() - m_width - 1;
    if (m_y > BackBufferHeight() - m_height - 1) m_y = BackBufferHeight() - m_height - 1;
}

int CWindow::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    if (type == _CVQEVT_CLOSEALLWINDOWS_) return kEventHandledDelete;
    int answer = m_children ? m_children->HandleEvent(event) : kEventNotHandled;
    if (answer == kEventNotHandled) {
        // The pointer need not be inside the window here. A press at (310, 120) on a window at
        // (300, 100) stores the offset (10, 20); with the pointer at (400, 300) the window goes to
        // (390, 280).
        if (type == _CVQEVT_MOUSELBHELD_ && m_dragging && g_leftButtonDown) {
            m_x = g_mousePos.x - m_dragOffset.x;
            m_y = g_mousePos.y - m_dragOffset.y;
            ClampToScreen();
            answer = kEventConsumed;
        }
        if (Contains(g_mousePos.x, g_mousePos.y)) {
            switch (type) {
                case _CVQEVT_MOUSEMOVE_:
                case _CVQEVT_MOUSELBDOUBLECLICK_:
                    answer = kEventConsumed;
                    break;
                case _CVQEVT_MOUSELBUP_:
                    m_dragging = 0;
                    answer = kEventConsumed;
                    break;
                case _CVQEVT_MOUSELBDOWN_:
                    if (g_leftButtonDown) {
                        m_dragging = 1;
                        m_dragOffset = CPoint(g_mousePos.x - m_x, g_mousePos.y - m_y);
                    }
                    answer = kEventHandledMoveToEnd;
                    break;
                default:
                    break;
            }
        }
    }
    // Runs whatever the answer was, so a release outside the window, or one that a child took,
    // ends the drag as well.
    if (!g_leftButtonDown) m_dragging = 0;
    return answer;
}

int CWindow::Draw(int layer) {
    if (!g_backBuffer || !m_picture) return 0;
    if (m_y >= BackBufferHeight() - 1 || m_y + m_height <= 0) return 0;
    SDL_Surface* source = m_picture->GetSurface();
    SDL_Surface* destination = g_backBuffer->GetSurface();
    if (source && destination) {
        SDL_Rect to = {m_x, std::max(m_y, 0), m_width, m_height};
        SDL_UpperBlit(source, nullptr, destination, &to);
    }
    if (m_shadow) {
        // The shadow falls to the lower left: a strip 8 wide beside the window, then one 8 high
        // below it. Both lie outside the picture, so they darken the back buffer itself.
        g_backBuffer->DarkenRect(m_x - 8, m_y + 8, m_x, m_y + m_height + 8);
        g_backBuffer->DarkenRect(m_x, m_y + m_height, m_x + m_width - 8, m_y + m_height + 8);
    }
    if (m_children) {
        const CTextWindow inside(m_x, m_y, m_x + m_width, m_y + m_height);
        m_children->Draw(layer);
    }
    return 0;
}

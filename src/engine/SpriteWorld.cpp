/*
 * Draws a sprite with its anchor on its world position. Construction samples the map view and the
 * back buffer into the stored clip and target, which layer 6 uses as they stand. The other layers
 * take both afresh at each draw and go through the map transform and zoom.
 */
#include "engine/SpriteWorld.h"

#include "core/Random.h"
#include "engine/Video.h"
#include "world/GameMap.h"

#include <algorithm>

CSpriteWorld::CSpriteWorld() {
    ResetToMap();
}

CSpriteWorld::CSpriteWorld(const char* path, bool keepPalette) : CSprite(path, keepPalette) {
    ResetToMap();
}

void CSpriteWorld::ResetToMap() {
    m_world = CPoint(0, 0);
    if (m_image) m_anchor = CPoint(m_image->GetWidth() / 2, m_image->GetHeight() / 2);
    m_clipRect = {g_mapViewRect.left, g_mapViewRect.top, g_mapViewRect.right, g_mapViewRect.bottom};
    m_target = g_backBuffer;
    m_static = 0;
    m_scaleAdjustment = 0;
}

void CSpriteWorld::SetFrameCount(int n) {
    // At least 1, so neither the division nor the modulo below can meet zero.
    m_frameCount = std::max(n, 1);
    m_frameWidth = m_image ? m_image->GetWidth() / m_frameCount : 0;
    SetFrame(VQRand() % m_frameCount);
    const int height = m_image ? m_image->GetHeight() : 0;
    // A 320 by 48 sheet of 8 frames at size shift 1 has frames 40 wide, drawn 20 by 24: the anchor
    // is (10, 12).
    m_anchor = CPoint((m_frameWidth >> m_sizeShift) / 2, (height >> m_sizeShift) / 2);
}

int CSpriteWorld::Draw(int layer) {
    if (m_hidden || !m_image) return 0;
    const int mode = m_image->GetDrawMode();
    if (m_image->HasFrameData() && mode != kDrawStrip && mode != kDrawLightMap)
        m_image->SetFadeLevel(m_fadeValue);
    if (layer == 6) {
        if (!m_target) return 0;
        m_image->SetSizeShift(std::clamp(m_sizeShift, 0, 4));
        m_image->SetShadeMode(m_shadeMode);
        m_image->BlitRect(m_origin.x + m_world.x - m_anchor.x, m_origin.y + m_world.y - m_anchor.y,
                          m_sourceRect, &m_clipRect, m_target);
        return 0;
    }
    if (!g_backBuffer) return 0;
    // Shifts of 1, 1 and 3 add up to 5 and are held at 4.
    m_image->SetSizeShift(std::clamp(m_scaleAdjustment + m_sizeShift + g_mapZoomShift, 0, 4));
    m_image->SetShadeMode(m_shadeMode);
    m_target = g_backBuffer;
    SImageRect clip = {g_mapViewRect.left, g_mapViewRect.top, g_mapViewRect.right, g_backBuffer->GetHeight()};
    CPoint screen;
    MapToScreen(CPoint(m_world.x - m_anchor.x, m_world.y - m_anchor.y), screen);
    m_image->BlitRect(screen.x, screen.y, m_sourceRect, &clip, g_backBuffer);
    return 0;
}

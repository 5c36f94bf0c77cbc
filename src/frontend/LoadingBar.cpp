#include "frontend/LoadingBar.h"

#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "frontend/EndGame.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows below the picture's top (the picture is 1024 x 768, centred on the screen).
constexpr int kStripTop = 518;
constexpr int kStripRows = 250;
constexpr int kBarTop = 750;
constexpr int kBarRows = 5;
constexpr int kBarColumns = 1024;
constexpr int kTextLeft = 25;
constexpr int kTextTop = 718;

int OffsetX() { return (g_backBuffer->GetWidth() - 1024) / 2; }
int OffsetY() { return (g_backBuffer->GetHeight() - 768) / 2; }

}  // namespace

void CLoadingBar::Start() {
    m_strip.clear();
    m_stripRows = 0;
    if (!g_backBuffer) return;
    // Only the rows inside the buffer are kept; a screen lower than the picture keeps fewer.
    m_stripTop = std::max(OffsetY() + kStripTop, 0);
    const int bottom = std::min(OffsetY() + kStripTop + kStripRows, g_backBuffer->GetHeight());
    if (bottom <= m_stripTop) return;
    const int pitch = g_backBuffer->GetPitch();
    const uint8_t* first = g_backBuffer->PixelAddress(0, m_stripTop);
    if (first && pitch > 0) {
        m_stripRows = bottom - m_stripTop;
        m_strip.assign(first, first + static_cast<size_t>(pitch) * m_stripRows);
    }
    g_backBuffer->Unlock();
}

int CLoadingBar::Draw(int) {
    if (!g_backBuffer) return 0;
    if (m_stripRows > 0) {
        if (uint8_t* first = g_backBuffer->PixelAddress(0, m_stripTop))
            std::memcpy(first, m_strip.data(), m_strip.size());
        g_backBuffer->Unlock();
    }
    if (g_video) g_video->Flip();
    const int x = OffsetX();
    const int y = OffsetY();
    // A solid black score bar without frame or number: maximum 768, height 4 (five rows).
    CScoreBar bar(768, kBarColumns, 0, 0);
    bar.m_solid = 1;
    bar.m_frame = 0;
    bar.m_number = 0;
    bar.m_height = kBarRows - 1;
    bar.m_x = x;
    bar.m_y = y + kBarTop;
    bar.m_value = m_percent;
    bar.m_percentage = std::clamp(m_percent, 0, 100);
    bar.Draw(0);
    if (m_showText && !m_text.empty())
        g_font20Bold.DrawLeft(m_text.c_str(), x + kTextLeft, y + kTextTop, g_backBuffer, CVideo::MapColour(0, 0, 0), nullptr);
    if (g_video) {
        g_video->Flip();
        g_video->Flip();
    }
    return 0;
}

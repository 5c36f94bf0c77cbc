// The notifier markers: expiry by game date, and the arrow that keeps pointing at its province
// while the map scrolls. Nothing here changes the game.
#include "shell/PlayerInfo.h"

#include "core/GameClock.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "world/GameMap.h"
#include "world/MapInit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kArrowReach = 100;  // map points past half the view width before the arrow stays at the edge
constexpr int kMarginLeftTop = 32;
constexpr int kMarginRight = 48;
constexpr int kMarginBottom = 112;
constexpr int kSidePanelWidth = 256;
constexpr int kSidePanelBottom = 600;
constexpr int kNarrowScreen = 800;
constexpr uint32_t kArrowColour = 196;  // (255, 0, 0) in the game's palette

int ScreenWidth() { return g_backBuffer ? g_backBuffer->GetWidth() : 1024; }
int ScreenHeight() { return g_backBuffer ? g_backBuffer->GetHeight() : 768; }

// The sine table's entry for a whole angle in any turn.
float Sine(int degrees) { return g_sineTable[((degrees % 360) + 360) % 360]; }
float Cosine(int degrees) { return Sine(degrees + 90); }

}  // namespace

CPlayerInfo::CPlayerInfo(const CGameDate& duration)
    : m_expiry(duration.GetDay() != 0 ? NeverExpires() : GetCurrentDate() + duration) {}

CPlayerInfoArrow::CPlayerInfoArrow(int x, int y) : CPlayerInfo(CGameDate()), m_fixedPoint(x, y) {
    SetName("info-arrow");
    // Never past its own date: a fixed arrow lives until its owner takes it away.
    m_expiry = NeverExpires();
    MakeSprite();
    m_target = m_fixedPoint;
    m_position.x = x + kHalf >= ScreenWidth() ? x - kHalf : x + kHalf;
    m_position.y = y - kHalf < 0 ? y + kHalf : y - kHalf;
    TurnToTarget();
}

CPlayerInfoArrow::CPlayerInfoArrow(int province, const CGameDate& duration)
    : CPlayerInfo(duration), m_province(province) {
    SetName("info-arrow");
    MakeSprite();
    PlaceAtProvince();
    TurnToTarget();
}

CPlayerInfoArrow::~CPlayerInfoArrow() = default;

void CPlayerInfoArrow::MakeSprite() {
    m_sprite = std::make_unique<CSprite>(kSize, kSize, 8);
    // Its centre stands on the arrow's position (a sprite's origin would move it down and right).
    m_sprite->SetAnchor(kHalf, kHalf);
    // The game's palette and its pure red as the drawing colour, which stands out on land, sea
    // and the windows' beige alike.
    if (CImage* picture = m_sprite->GetImage()) {
        if (g_defaultPalette) picture->SetPalette(g_defaultPalette);
        picture->SetLineColour(kArrowColour);
    }
}

int CPlayerInfoArrow::HandleEvent(CVQEvent* event) {
    const bool removeAll = event && event->GetType() == _CVQEVT_REMOVE_PLAYER_INFO_;
    if (removeAll || GetCurrentDate().GetTotalHours() > m_expiry.GetTotalHours() || !m_sprite)
        return kEventHandledDelete;
    if (m_fixedPoint.x == -1 && m_fixedPoint.y == -1) PlaceAtProvince();
    TurnToTarget();
    return m_sprite->HandleEvent(event);
}

void CPlayerInfoArrow::PlaceAtProvince() {
    CPoint centre;
    GetProvinceCentre(centre, m_province);
    const int zoom = g_mapZoom;
    const int viewWidth = (g_viewRect.right - g_viewRect.left) << zoom;
    const int viewHeight = (g_viewRect.bottom - g_viewRect.top) << zoom;
    const int dx = centre.x - (g_viewOrigin.x + viewWidth / 2);
    const int dy = centre.y - (g_viewOrigin.y + viewHeight / 2);
    const double distance = std::hypot(dx, dy);
    m_target = CPoint((centre.x - g_viewOrigin.x) >> zoom, (centre.y - g_viewOrigin.y) >> zoom);
    if (distance < viewWidth / 2 + kArrowReach) {
        // Set back from the target along the way the arrow points.
        const int turn = m_angle + 180;
        m_position = CPoint(m_target.x + static_cast<int>(kHalf * Sine(turn)),
                            m_target.y - static_cast<int>(kHalf * Cosine(turn)));
    } else {
        // On the view's border, on the line from its centre to the target.
        const double halfWidth = (viewWidth >> zoom) / 2.0;
        const double halfHeight = (viewHeight >> zoom) / 2.0;
        const double sx = dx / static_cast<double>(1 << zoom);
        const double sy = dy / static_cast<double>(1 << zoom);
        const double scale = std::min(sx != 0.0 ? halfWidth / std::abs(sx) : 1e9, sy != 0.0 ? halfHeight / std::abs(sy) : 1e9);
        m_position = CPoint(static_cast<int>(halfWidth + sx * scale), static_cast<int>(halfHeight + sy * scale));
    }
    const int width = ScreenWidth();
    m_position.x = std::clamp(m_position.x, kMarginLeftTop, width - kMarginRight);
    m_position.y = std::clamp(m_position.y, kMarginLeftTop, ScreenHeight() - kMarginBottom);
    // Clear of the side panel's upper part on wide screens.
    if (width > kNarrowScreen && m_position.x > width - kSidePanelWidth && m_position.y < kSidePanelBottom)
        m_position.x = width - kSidePanelWidth;
}

void CPlayerInfoArrow::TurnToTarget() { m_angle = AngleTo(m_position, m_target); }

int CPlayerInfoArrow::AngleTo(CPoint from, CPoint to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    // An arrow standing on its target has no direction.
    if (length == 0.0) return 0;
    const double a = std::asin(dy / length) * 180.0 / std::numbers::pi;
    return static_cast<int>(std::lround(dx < 0 ? 180.0 - a : a)) + 90;
}

int CPlayerInfoArrow::Draw(int layer) {
    if (!m_sprite) return 0;
    CImage* picture = m_sprite->GetImage();
    if (picture) {
        picture->Clear();
        const float c = Cosine(m_angle);
        const float s = Sine(m_angle);
        auto turn = [c, s](int px, int py) {
            return CPoint(static_cast<int>(px * c - py * s) + kHalf, static_cast<int>(px * s + py * c) + kHalf);
        };
        const CPoint tip = turn(0, -24);
        const CPoint notch = turn(0, 12);
        const uint32_t colour = picture->GetLineColour();
        picture->FillTriangle(tip, turn(-16, 24), notch, colour);
        picture->FillTriangle(tip, notch, turn(16, 24), colour);
    }
    m_sprite->SetPosition(m_position.x, m_position.y);
    return m_sprite->Draw(layer);
}

/*
 * Ties two kinds of map animation to a province and decides at every draw whether they show, by
 * asking the map for the province's current flags. Events reach each class through HandleEvent,
 * and both answer kEventHandledDelete when their time is up or the front end is active. Otherwise
 * the base class or the wrapped sprite gets the event.
 */
#include "engine/draw/MapEffectSprites.h"

#include "frontend/FrontEnd.h"

#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include <algorithm>

namespace {
// Provinces outside the array are neither shown nor visible.
bool IsDrawEnabled(int provinceId) {
    const CProvince* province = GetProvince(provinceId);
    return province && province->drawEnabled;
}
bool IsVisible(int provinceId) {
    const CProvince* province = GetProvince(provinceId);
    return province && province->visible;
}
}  // namespace

int CPlayOnceSprite::Draw(int layer) {
    m_shadeMode = IsVisible(m_provinceId) ? 0 : 1;
    if (!IsDrawEnabled(m_provinceId)) return 0;
    return CSpriteWorld::Draw(layer);
}

bool CPlayOnceSprite::IsOver() const {
    // True from the moment the last frame is current: with 8 frames, at index 7. The handlers test
    // this before the base class sees the event.
    return m_frameCount == m_currentFrame + 1 || IsFrontEndActive();
}

int CPlayOnceSprite::HandleEvent(CVQEvent* event) {
    if (IsOver()) return kEventHandledDelete;
    return CSpriteWorld::HandleEvent(event);
}

int CPlayOnceSprite::HandleAnimationTick(int ticks) {
    if (IsOver()) return kEventHandledDelete;
    return CSpriteWorld::HandleAnimationTick(ticks);
}

CFadingProvinceSprite::CFadingProvinceSprite(int provinceId, int duration,
                                             std::unique_ptr<CSpriteWorld> inner)
    : m_inner(std::move(inner)), m_provinceId(provinceId), m_duration(duration) {}

int CFadingProvinceSprite::Draw(int layer) {
    if (!m_inner || !IsVisible(m_provinceId)) return 0;
    m_inner->SetShadeMode(0);
    if (IsDrawEnabled(m_provinceId) && (g_mapModeFlags & kMapFlagSprites)) m_inner->Draw(layer);
    return 0;
}

int CFadingProvinceSprite::HandleEvent(CVQEvent* event) {
    // A negative count means the event is no animation tick.
    const int ticks = AnimationTickCount(event);
    if (ticks >= 0) return HandleAnimationTick(ticks);
    if (IsFrontEndActive()) return kEventHandledDelete;
    return m_inner ? m_inner->HandleEvent(event) : kEventNotHandled;
}

int CFadingProvinceSprite::HandleAnimationTick(int ticks) {
    m_elapsed += ticks;
    // A duration of 0 or less has passed at once.
    const float share =
        m_duration > 0 ? static_cast<float>(m_elapsed) * 32.0f / static_cast<float>(m_duration) : 32.0f;
    // The value falls from 32 to 0: with duration 64 and 16 ticks elapsed, share is 8 and the
    // value 24. The clamp catches a tick that overshoots the duration.
    if (m_inner) m_inner->SetFadeValue(std::clamp(32 - static_cast<int>(share), 0, 32));
    if (m_elapsed >= m_duration) return kEventHandledDelete;
    if (IsFrontEndActive()) return kEventHandledDelete;
    return m_inner ? m_inner->HandleAnimationTick(ticks) : kEventNotHandled;
}

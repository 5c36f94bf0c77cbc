/*
 * A sprite borrows a reference-counted picture from a cache keyed by path, or owns a private one,
 * and shows one frame of it through m_sourceRect. Animation ticks arrive through HandleEvent,
 * which passes them by way of HandleAnimationTick to AdvanceTicks; that picks the frame and Draw
 * later blits it. The picture has to be in place before the frame count is set, because frame
 * width and source rectangle are worked out from it.
 */
#include "engine/draw/Sprite.h"

#include "engine/draw/Video.h"
#include "events/VQEvent.h"

#include <algorithm>

int g_spriteCount = 0;

// The timer ticks an animation-tick event carries; -1 for every other event.
int AnimationTickCount(const CVQEvent* event) {
    // The cast yields null for a null event as well, so that also gives -1.
    const auto* tick = dynamic_cast<const CVQAnimTickEvent*>(event);
    return tick ? tick->GetTicks() : -1;
}

CSprite::CSprite(const char* path, bool keepPalette) {
    SetName("");
    LoadImageFile(path, keepPalette);
    // Comes after the load because the reset measures its single frame on the picture.
    ResetToScreen();
}

CSprite::CSprite(int width, int height, int depth) {
    SetName("");
    m_image = new CImageNode(width, height, depth);
    ResetToScreen();
    m_image->Clear();
}

CSprite::CSprite() {
    SetName("");
    LoadImageFile(kDummyPicturePath, false);
    ResetToScreen();
}

CSprite::~CSprite() {
    --g_spriteCount;
    ReleaseImage();
}

// Each constructor calls this once, which balances the destructor's decrement of g_spriteCount.
// m_hidden and m_fadeValue keep their values.
void CSprite::ResetToScreen() {
    m_period = 0;
    m_playOnce = 0;
    m_solid = 0;
    m_shadeMode = 0;
    m_sizeShift = 0;
    m_tickCounter = 0;
    m_removeWhenFinished = 0;
    m_finished = 0;
    m_target = g_backBuffer;
    m_clipRect = {0, 0, g_backBuffer ? g_backBuffer->GetWidth() : 0,
                  g_backBuffer ? g_backBuffer->GetHeight() : 0};
    m_origin = CPoint(0, 0);
    CSprite::SetPosition(0, 0);
    m_anchor = CPoint(0, 0);
    CSprite::SetFrameCount(1);
    ++g_spriteCount;
}

// Leaves frame width, source rectangle and anchor as they were, so a caller that swaps pictures
// must set the frame count afterwards, as LoadImage does. The path alone is the cache key: on a
// hit keepPalette has no effect.
bool CSprite::LoadImageFile(const char* path, bool keepPalette) {
    ReleaseImage();
    const char* key = path ? path : "";
    if (CImageNode* cached = FindCachedImage(key)) {
        cached->AddRef();
        m_image = cached;
        return true;
    }
    m_image = new CImageNode(key, kLoadNormal, 0, keepPalette);
    m_image->SetName(key);
    InsertCachedImage(m_image->GetName().c_str(), m_image);
    return true;
}

bool CSprite::ReleaseImage() {
    if (!m_image) return false;
    CImageNode* image = m_image;
    m_image = nullptr;
    if (image->Release() > 0) return true;
    // Only the cache entry of this very node goes: a private copy may share its name.
    if (FindCachedImage(image->GetName().c_str()) == image) EraseCachedImage(image->GetName().c_str());
    // The cache entry has to be gone by now, or a later lookup would hand out a deleted node.
    delete image;
    return true;
}

bool CSprite::ReloadImage() {
    // The picture's own path: a sized picture's is "sized image", which loads as the dummy.
    if (!m_image || m_image->GetPath().empty()) return false;
    // A copy, because ReleaseImage may delete the node that holds the path.
    const std::string path = m_image->GetPath();
    ReleaseImage();
    // Not put in the cache, so changes to this picture do not reach other sprites. The frame
    // settings stay as they are.
    m_image = new CImageNode(path.c_str(), kLoadNormal, 0, false);
    m_image->SetName(path.c_str());
    return true;
}

void CSprite::LoadImage(const char* path, bool keepPalette) {
    m_anchor = CPoint(0, 0);
    LoadImageFile(path, keepPalette);
    // Virtual: in a CSpriteWorld this also moves the anchor just zeroed to the frame's centre.
    SetFrameCount(1);
}

void CSprite::SetFrameCount(int n) {
    m_frameCount = std::max(n, 1);
    // Whole division: a strip 100 wide with 3 frames gives 33, and the last column belongs to no
    // frame.
    m_frameWidth = m_image ? m_image->GetWidth() / m_frameCount : 0;
    SetFrame(0);
}

// Does not check n against the frame count; callers keep it in range. Frame 2 at width 32 spans
// left 64 to right 96.
void CSprite::SetFrame(int n) {
    m_currentFrame = n;
    if (!m_image) return;
    const int left = n * m_frameWidth;
    m_sourceRect = {left, 0, left + m_frameWidth, m_image->GetHeight()};
}

bool CSprite::SetTarget(CImage* image) {
    m_target = image;
    return true;
}

int CSprite::GetFrameHeight() const {
    return m_image ? m_image->GetHeight() >> m_sizeShift : 0;
}

int CSprite::Draw(int /*layer*/) {
    if (m_hidden || !m_image || !m_target) return 0;
    const int mode = m_image->GetDrawMode();
    // The picture may be shared, so fade, size shift and shade mode are set again before each
    // blit; another sprite may have left its own values there.
    if (mode != kDrawStrip && mode != kDrawLightMap) m_image->SetFadeLevel(m_fadeValue);
    m_image->SetSizeShift(std::clamp(m_sizeShift, 0, 4));
    m_image->SetShadeMode(m_shadeMode);
    m_image->BlitRect(m_origin.x + m_position.x - m_anchor.x, m_origin.y + m_position.y - m_anchor.y,
                      m_sourceRect, &m_clipRect, m_target);
    return 0;
}

void CSprite::MoveAndDraw(int x, int y) {
    SetPosition(x, y);
    Draw(0);
}

void CSprite::SetPosition(int x, int y) {
    m_position = CPoint(x, y);
}

void CSprite::MoveBy(int dx, int dy) {
    m_position = CPoint(m_position.x + dx, m_position.y + dy);
}

CPoint CSprite::GetPosition() const {
    return CPoint(m_origin.x + m_position.x, m_origin.y + m_position.y);
}

int CSprite::HandleEvent(CVQEvent* event) {
    const int ticks = AnimationTickCount(event);
    return ticks < 0 ? kEventNotHandled : HandleAnimationTick(ticks);
}

int CSprite::HandleAnimationTick(int ticks) {
    if (!IsAnimated()) return kEventNotHandled;
    AdvanceTicks(ticks);
    // A play-once animation sets its period to 0 as it ends, so later ticks stop at the check
    // above. The request for removal is therefore answered on the very tick that finishes it.
    return m_removeWhenFinished && m_finished ? kEventHandledDelete : kEventNotHandled;
}

// Carries leftover ticks over and may skip frames. With period 5, counter 3 and n 9, t is 12: two
// frames on, counter 2. From frame 3 of 4 that makes f 5, so the animation is marked finished and
// a looping one goes on at frame 1.
void CSprite::AdvanceTicks(int n) {
    if (m_period == 0) return;
    const int t = m_tickCounter + n;
    m_tickCounter = t % m_period;
    const int f = t / m_period + m_currentFrame;
    if (f < m_frameCount) {
        SetFrame(f);
        return;
    }
    m_finished = 1;
    if (m_playOnce) {
        SetFrame(0);
        m_tickCounter = 0;
        m_period = 0;
    } else {
        SetFrame(f % m_frameCount);
    }
}

// Single-tick stepping that does not look at m_playOnce: it wraps and keeps running, marking the
// sprite finished each time frame 0 comes round.
void CSprite::NextTick() {
    ++m_tickCounter;
    if (m_period == 0 || m_tickCounter < m_period) return;
    SetFrame((m_currentFrame + 1) % m_frameCount);
    m_tickCounter = 0;
    if (m_currentFrame == 0) m_finished = 1;
}

bool CSprite::HitTestBox(int x, int y) {
    const int localX = x - (m_origin.x + m_position.x - m_anchor.x);
    const int localY = y - (m_origin.y + m_position.y - m_anchor.y);
    return localX >= 0 && localX < (m_frameWidth >> m_sizeShift) && localY >= 0 && localY < GetFrameHeight();
}

bool CSprite::HitTestPixel(int x, int y) {
    // Also covers a missing picture: its height counts as 0, so the box test fails before m_image
    // is used below.
    if (!HitTestBox(x, y)) return false;
    if (m_solid) return true;
    const int localX = x - (m_origin.x + m_position.x - m_anchor.x);
    const int localY = y - (m_origin.y + m_position.y - m_anchor.y);
    return !m_image->IsClearAt(localX + m_currentFrame * m_frameWidth, localY);
}

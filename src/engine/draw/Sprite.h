// CSprite: a picture placed on the screen: a shared cached image cut into a strip of equal
// frames, a position, a tick-driven animation and hit tests. The base of buttons, windows and
// interface pictures; drawn and fed animation ticks by the display list.
#pragma once

#include "core/VQObj.h"
#include "engine/draw/Image.h"

#include <cstdint>

class CVQEvent;

// Live sprites: +1 at every reset, -1 in the destructor.
extern int g_spriteCount;

// The tick count of an animation-tick event (type 29), -1 for any other event.
int AnimationTickCount(const CVQEvent* event);

class CSprite : public CDrawable {
public:
    CSprite(const char* path, bool keepPalette);
    // A private picture of that size, not cached, cleared.
    CSprite(int width, int height, int depth);
    // The stand-in picture "gfx\dummy.bmp".
    CSprite();
    ~CSprite() override;
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    virtual void MoveAndDraw(int x, int y);
    virtual void SetPosition(int x, int y);
    virtual void MoveBy(int dx, int dy);
    virtual bool HitTestPixel(int x, int y);
    virtual bool HitTestBox(int x, int y);
    // Origin plus position; the anchor is not subtracted.
    virtual CPoint GetPosition() const;
    virtual void LoadImage(const char* path, bool keepPalette);
    virtual void SetFrameCount(int n);
    virtual void SetFrame(int n);
    virtual void NextTick();
    virtual void AdvanceTicks(int n);
    virtual bool IsAnimated() const { return m_period != 0; }

    // The tick logic of HandleEvent: advances a running animation and answers 1 (remove and
    // delete this sprite) when it has finished and asks to be removed, otherwise 0.
    virtual int HandleAnimationTick(int ticks);

    bool LoadImageFile(const char* path, bool keepPalette);
    bool ReleaseImage();
    // Replaces the shared picture by a private copy loaded again from its path.
    bool ReloadImage();
    void ResetToScreen();
    int GetFrameHeight() const;
    bool SetTarget(CImage* image);

    CImageNode* GetImage() const { return m_image; }
    CImage* GetTarget() const { return m_target; }
    int GetFrameCount() const { return m_frameCount; }
    int GetCurrentFrame() const { return m_currentFrame; }
    int GetFrameWidth() const { return m_frameWidth; }
    const SImageRect& GetSourceRect() const { return m_sourceRect; }
    SImageRect& GetClipRect() { return m_clipRect; }
    void SetClipRect(const SImageRect& clip) { m_clipRect = clip; }
    int GetTickCounter() const { return m_tickCounter; }
    void SetTickCounter(int ticks) { m_tickCounter = ticks; }
    int GetPeriod() const { return m_period; }
    void SetPeriod(int period) { m_period = period; }
    bool IsHidden() const { return m_hidden != 0; }
    void SetHidden(bool hidden) { m_hidden = hidden ? 1 : 0; }
    bool IsPlayOnce() const { return m_playOnce != 0; }
    void SetPlayOnce(bool playOnce) { m_playOnce = playOnce ? 1 : 0; }
    bool IsFinished() const { return m_finished != 0; }
    void SetFinished(bool finished) { m_finished = finished ? 1 : 0; }
    void SetRemoveWhenFinished(bool remove) { m_removeWhenFinished = remove ? 1 : 0; }
    void SetSolid(bool solid) { m_solid = solid ? 1 : 0; }
    int GetSizeShift() const { return m_sizeShift; }
    void SetSizeShift(int shift) { m_sizeShift = shift; }
    int GetShadeMode() const { return m_shadeMode; }
    void SetShadeMode(int mode) { m_shadeMode = mode; }
    CPoint GetAnchor() const { return m_anchor; }
    void SetAnchor(int x, int y) { m_anchor = CPoint(x, y); }
    CPoint GetOrigin() const { return m_origin; }
    void SetOrigin(int x, int y) { m_origin = CPoint(x, y); }
    int GetFadeValue() const { return m_fadeValue; }
    void SetFadeValue(int value) { m_fadeValue = value; }

protected:
    uint8_t m_hidden = 0;
    uint8_t m_playOnce = 0;
    int m_sizeShift = 0;
    CPoint m_position;
    CPoint m_anchor;
    int m_tickCounter = 0;
    int m_period = 0;
    CImage* m_target = nullptr;
    SImageRect m_sourceRect;
    SImageRect m_clipRect;
    int m_frameCount = 1;
    int m_currentFrame = 0;
    int m_frameWidth = 0;
    CImageNode* m_image = nullptr;
    uint8_t m_removeWhenFinished = 0;
    uint8_t m_finished = 0;
    uint8_t m_solid = 0;
    int m_shadeMode = 0;
    CPoint m_origin;
    int m_fadeValue = 32;
};

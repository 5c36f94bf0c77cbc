// Short-lived map effects: an animation that plays once over a province, and a province
// picture that fades out. Both end themselves through the animation tick.
#pragma once

#include "engine/draw/SpriteWorld.h"

#include <memory>

class CPlayOnceSprite : public CSpriteWorld {
public:
    explicit CPlayOnceSprite(int provinceId) : m_provinceId(provinceId) {}

    // Half bright over a province the player does not see; nothing while the province's
    // display flag is clear.
    int Draw(int layer = 0) override;
    int HandleEvent(CVQEvent* event) override;
    int HandleAnimationTick(int ticks) override;

    int GetProvinceId() const { return m_provinceId; }

private:
    bool IsOver() const;

    int m_provinceId;
};

class CFadingProvinceSprite : public CDrawable {
public:
    // Owns the inner sprite; the duration counts timer ticks.
    CFadingProvinceSprite(int provinceId, int duration, std::unique_ptr<CSpriteWorld> inner);

    int Draw(int layer = 0) override;
    int HandleEvent(CVQEvent* event) override;
    // Fades the inner sprite by the elapsed share of the duration; 1 (remove and delete) once
    // the duration has passed or the front end shows, otherwise the inner sprite's answer.
    int HandleAnimationTick(int ticks);

    CSpriteWorld* GetInner() const { return m_inner.get(); }
    int GetElapsed() const { return m_elapsed; }

private:
    std::unique_ptr<CSpriteWorld> m_inner;
    int m_provinceId;
    int m_duration;
    int m_elapsed = 0;
};

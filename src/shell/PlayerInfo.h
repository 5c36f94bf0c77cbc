// The notifier markers the shell's parts own and ask themselves: CPlayerInfo, a marker with an
// expiry date; CPlayerInfoTimer (PlayerInfoTimer.h), a real-time countdown; and CPlayerInfoArrow,
// an arrow pointing at a province or a screen point. Each owner gives its markers events, draws
// them and deletes them; answering done only tells the owner.
#pragma once

#include "core/GameDate.h"
#include "core/Geometry.h"
#include "core/VQObj.h"

#include <memory>

class CSprite;

class CPlayerInfo : public CDrawable {
public:
    // A duration whose day is not 0 stands for "never": the expiry then lies past every game.
    explicit CPlayerInfo(const CGameDate& duration);
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    int Draw(int = 0) override { return 0; }

    const CGameDate& GetExpiry() const { return m_expiry; }
    // 0:00, day 20 of month 11, 1971.
    static CGameDate NeverExpires() { return CGameDate(0, 19, 10, 1971); }

protected:
    CGameDate m_expiry;
};

class CPlayerInfoArrow : public CPlayerInfo {
public:
    static constexpr int kSize = 64;
    static constexpr int kHalf = 32;

    // Points at the fixed screen point.
    CPlayerInfoArrow(int x, int y);
    // Points at the province's centre until the duration has passed.
    CPlayerInfoArrow(int province, const CGameDate& duration);
    ~CPlayerInfoArrow() override;

    // Places the arrow and turns it to its target; 1 when it is done (the remove-notices event,
    // past its expiry, or without a picture).
    int HandleEvent(CVQEvent* event) override;
    // Two triangles turned by the angle, drawn at the arrow's position.
    int Draw(int layer = 0) override;

    // Degrees from the arrow's place to its target: 0 points up, 90 right; 0 on the target.
    static int AngleTo(CPoint from, CPoint to);
    int GetAngle() const { return m_angle; }
    CPoint GetPosition() const { return m_position; }
    CPoint GetTarget() const { return m_target; }
    CSprite* GetSprite() const { return m_sprite.get(); }

private:
    void MakeSprite();
    void PlaceAtProvince();
    void TurnToTarget();

    int m_angle = 0;  // degrees
    std::unique_ptr<CSprite> m_sprite;
    CPoint m_target;
    CPoint m_position;
    CPoint m_fixedPoint{-1, -1};  // (-1, -1) when the arrow points at a province
    int m_province = 0;
};

// CSpriteWorld: a sprite placed in map coordinates and drawn through the map view's transform
// and zoom. Only what the map effects of this folder need; the unit sprites, the definition
// files and the hit tests of map sprites come with the map.
#pragma once

#include "engine/Sprite.h"

class CSpriteWorld : public CSprite {
public:
    CSpriteWorld();
    CSpriteWorld(const char* path, bool keepPalette);

    // Layer 6 takes the world position as the screen position; any other layer draws
    // through the map view.
    int Draw(int layer = 0) override;
    void SetPosition(int x, int y) override { m_world = CPoint(x, y); }
    void MoveBy(int dx, int dy) override { m_world = CPoint(m_world.x + dx, m_world.y + dy); }
    CPoint GetPosition() const override { return m_world; }
    // Frame count n, a random start frame, and the anchor at the centre of a frame.
    void SetFrameCount(int n) override;

    int GetSpeed() const { return m_speed; }
    void SetSpeed(int speed) { m_speed = speed; }
    int GetScaleAdjustment() const { return m_scaleAdjustment; }
    void SetScaleAdjustment(int value) { m_scaleAdjustment = value; }

private:
    void ResetToMap();

    int m_scaleAdjustment = 0;
    CPoint m_world;
    int m_speed = 25;
    uint8_t m_static = 0;
};



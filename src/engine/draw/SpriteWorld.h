// CSpriteWorld: a sprite placed in map coordinates and drawn through the map view's transform
// and zoom, with hit tests in screen coordinates and the sprite definition files that unit
// sprites read ("sprite = { bitmap = ... origin = { x = .. y = .. } frames = n ... }").
#pragma once

#include "engine/draw/Sprite.h"

#include <cstdint>

class CPalette;
class CScriptReader;

// Things placed on the map.
class CGameMapBase {
public:
    CGameMapBase() = default;
    virtual ~CGameMapBase() = default;
    CGameMapBase(const CGameMapBase&) = default;
    CGameMapBase& operator=(const CGameMapBase&) = default;
};

// The folder of the pictures named by sprite definitions.
inline constexpr const char* kUnitPictureFolder = "gfx\\map\\units\\bmp\\";

class CSpriteWorld : public CSprite, public CGameMapBase {
public:
    CSpriteWorld();
    CSpriteWorld(const char* path, bool keepPalette);
    // A private picture of that size, cleared.
    CSpriteWorld(int width, int height, int depth);

    // Reads one sprite definition; 0. Errors are the reader's fatal errors.
    int Read(CScriptReader* reader) override;
    // Layer 6 takes the world position as the screen position; any other layer draws
    // through the map view.
    int Draw(int layer = 0) override;
    // Moves to the point and draws it as a screen position (layer 6).
    void MoveAndDraw(int x, int y) override;
    void SetPosition(int x, int y) override { m_world = CPoint(x, y); }
    void MoveBy(int dx, int dy) override { m_world = CPoint(m_world.x + dx, m_world.y + dy); }
    CPoint GetPosition() const override { return m_world; }
    // In screen coordinates through the map view; the right two columns never count.
    bool HitTestPixel(int x, int y) override;
    // Frame count n (at least 1, at most the picture's width), a random start frame, and the
    // anchor at the centre of a frame.
    void SetFrameCount(int n) override;
    // True when the sprite's screen box and the rectangle overlap, edges included.
    virtual bool IntersectsRect(int left, int top, int right, int bottom);
    // The picture with one frame.
    bool LoadImageFile(const char* path, bool keepPalette);

    // Draws into the map view's own picture from now on.
    void MakeStatic();
    // Draws on the screen through the map view: the back buffer, the view's clip, not static.
    void TargetMap();
    bool IsStatic() const { return m_static != 0; }
    int GetSpeed() const { return m_speed; }
    void SetSpeed(int speed) { m_speed = speed; }
    int GetScaleAdjustment() const { return m_scaleAdjustment; }
    void SetScaleAdjustment(int value) { m_scaleAdjustment = value; }
    // The palette a definition gave its picture; null when none.
    CPalette* GetDefinitionPalette() const { return m_definitionPalette; }
    void SetDefinitionPalette(CPalette* palette) { m_definitionPalette = palette; }

    // The screen box of the current frame: top-left and size at the map's zoom.
    void GetScreenBox(int& left, int& top, int& width, int& height) const;

protected:
    void ResetToMap();

    int m_scaleAdjustment = 0;
    CPoint m_world;
    int m_speed = 25;
    uint8_t m_static = 0;
    CPalette* m_definitionPalette = nullptr;  // kept by the palette database
};

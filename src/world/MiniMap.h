// The minimap: a small picture of the whole world in the bottom-left corner of the game screen.
// It shows the map view's place with a light frame drawn straight into the back buffer (and
// taken out again before the next one), shades the world by the hour and month, and scrolls the
// map view when clicked.
#pragma once

#include "core/VQObj.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBitmap;
class CImage;
class CSprite;
struct CPoint;

class CMiniMap : public CDrawable {
public:
    // Loads "gfx\interface\minimap.bmp"; without it the minimap has no picture and never shows.
    CMiniMap();
    explicit CMiniMap(const char* path);
    ~CMiniMap() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // On the picture, both right and bottom edges included.
    bool ContainsPoint(int x, int y) const;
    // Draws the frame (screen points) into the back buffer, saving every unit it covers.
    void DrawViewFrame(int left, int top, int right, int bottom);
    // Puts the saved units back.
    void RestoreViewFrame();
    bool HasFrame() const { return m_frameDrawn; }

    bool HasPicture() const { return m_width > 0 && m_height > 0; }
    // Shows or hides the minimap; a minimap without a picture stays hidden.
    void Show(bool show) { visible = show && HasPicture() ? 1 : 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The screen row of the picture's top: 105 above the back buffer's bottom.
    static int Top();

    uint8_t visible = 0;
    float scaleX = 0.0f;
    float scaleY = 0.0f;

private:
    // One two-byte unit of the back buffer: where it lies and what it held.
    struct SSavedUnit {
        size_t offset;
        uint16_t bytes;
    };
    void DrawLine(int x0, int x1, int y);
    void DrawSide(int x, int top, int bottom);
    void WriteUnit(int x, int y, int half);

    std::unique_ptr<CImage> m_picture;
    std::unique_ptr<CBitmap> m_bitmap;
    int m_width = 0;
    int m_height = 0;
    std::vector<SSavedUnit> m_saved;
    bool m_frameDrawn = false;
};

extern CMiniMap* g_miniMap;
// The day-and-night overlay of "gfx\interface\minimap_day.bmp"; made when a game starts.
extern CSprite* g_dayMinimapSprite;

// The minimap's left edge on the screen.
constexpr int kMiniMapLeft = 8;

// Redraws the picture, the day-and-night overlay and the view frame (the map view's last pass).
void RefreshMinimap();
// The screen point on the minimap of a map point.
void MapToMinimap(CPoint& out, int x, int y);
// How far the overlay sits below its base row in a month (0 January .. 11 December).
int MinimapMonthOffset(int month);
// Replaces the overlay sprite with a new one (a game starts).
void MakeDayMinimapSprite();
// Deletes the minimap and the overlay (shutdown).
void FreeMinimap();

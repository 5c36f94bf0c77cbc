// CWindow, the framed and movable dialog window of the widget toolkit. It owns a 32-bit picture
// of its own size into which its frame is drawn once, tile by tile, from a window frame set;
// owners draw text and controls into the same picture. Each frame the window copies its
// picture to the back buffer and draws its child sprites over it; the player drags it with the
// left button held. Windows live in the interface's window list, not in the display list.
#pragma once

#include "core/Geometry.h"
#include "core/VQObj.h"
#include "engine/draw/Image.h"

#include <cstdint>
#include <memory>

class CImage;
class CSpriteList;
class CWindowFrameSet;

class CWindow : public CDrawable {
public:
    static constexpr int kCascadeStartX = 300;
    static constexpr int kCascadeStartY = 100;
    static constexpr int kCascadeStep = 8;
    static constexpr int kCascadeLastX = 700;
    static constexpr int kLowestBottom = 700;  // windows without a position end above this y
    static constexpr int kTopMargin = 32;      // windows given a position start below this y

    // A given position is corrected in place (kept on the screen, below the top bar) first.
    CWindow(CPoint* position, int type, int width, int height);
    ~CWindow() override;
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    // Draws the frame into the picture. Message boxes lay themselves out under this name
    // (measuring, framing and drawing their content).
    virtual void Layout();
    // The roll-over text at a screen point; none here.
    virtual const char* GetRollOverTextAt(int x, int y);
    // The text shown over a disabled control at the point; none here.
    virtual const char* GetDisabledRollOverTextAt(int /*x*/, int /*y*/) { return nullptr; }

    // Chooses the frame set of the type, makes the children list and the picture (at least
    // three tiles each way, in whole tiles), places the window and draws its frame.
    void SetFrame(CPoint* position, int type, int width, int height);
    // Inclusive on every side.
    bool Contains(int x, int y) const;
    void ClampToScreen();

    CImage* GetPicture() const { return m_picture.get(); }
    CSpriteList* GetChildren() const { return m_children.get(); }
    CWindowFrameSet* GetFrameSet() const { return m_frameSet; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    void MoveTo(int x, int y) {
        m_x = x;
        m_y = y;
    }
    int GetTileSize() const { return m_tileSize; }
    bool IsDragging() const { return m_dragging != 0; }
    bool HasShadow() const { return m_shadow != 0; }
    void SetShadow(bool shadow) { m_shadow = shadow ? 1 : 0; }
    const SImageRect& GetClipRect() const { return m_clip; }
    // A number no earlier window of the run had: it tells a window from one made later at the
    // same address after the first was deleted.
    uint64_t GetSerial() const { return m_serial; }

protected:
    // For windows that measure their content first and then call SetFrame.
    CWindow();

    std::unique_ptr<CSpriteList> m_children;
    std::unique_ptr<CImage> m_picture;
    CWindowFrameSet* m_frameSet = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_x = 0;
    int m_y = 0;
    SImageRect m_clip;
    uint8_t m_dragging = 0;
    int m_tileSize = 16;
    CPoint m_dragOffset;
    uint8_t m_shadow = 0;

private:
    static inline uint64_t s_lastSerial = 0;
    uint64_t m_serial = ++s_lastSerial;
};

// The window that last chose its frame (the tutorial reads it); null when it is gone.
extern CWindow* g_lastWindow;
// Where the next window made without a position goes.
extern CPoint g_windowCascade;

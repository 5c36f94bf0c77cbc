// The human player's drawable part: registered in the display list once per layer, so that the
// side panel, the drag box, the status bar, the selection markers and the roll-over box are drawn
// at their own depths among the map's and the interface's drawables. It also keeps the roll-over
// box's frame and the layout rule of the box.
#pragma once

#include "core/Geometry.h"
#include "core/VQObj.h"

#include <memory>
#include <string>
#include <vector>

class CSprite;
class CVQEvent;
class CSpriteWorld;
class CVQCountry;
class CVQPlayer;
class CWindow;

// The box around the roll-over texts for the widest line and the lines' height, beside the mouse
// and at least 8 pixels inside the screen; at most 342 x 690.
CRect PlaceRollOverBox(int textWidth, int listHeight, CPoint mouse, int screenWidth, int screenHeight);
// The lines of a text, split at line feeds.
std::vector<std::string> SplitLines(const std::string& text);

// The status bar's industrial capacity figure: the base IC's production share less what the
// queue uses (never below 0), plus how far each of the energy, metal and rare-material stocks
// falls short of what the base IC needs a day; and whether each of its two figures shows red.
struct SStatusBarIc {
    int unused = 0;
    bool unusedRed = false;  // at least 1 unused
    bool baseRed = false;    // the base below the available IC
};
SStatusBarIc GetStatusBarIc(const CVQCountry& country);

class CVQPlayerDrawing : public CDrawable {
public:
    struct SLayer {
        int depth;
        int layer;
    };
    // Selection markers, paths and drag box, side panel, status line, pause, roll-over box.
    static constexpr SLayer kLayers[] = {{400, 3}, {501, 1}, {2151, 0}, {2202, 2}, {2400, 4}, {9000, 5}};
    static constexpr int kRollOverDelayTicks = 50;

    explicit CVQPlayerDrawing(CVQPlayer* player);
    ~CVQPlayerDrawing() override;
    CVQPlayerDrawing(const CVQPlayerDrawing&) = delete;
    CVQPlayerDrawing& operator=(const CVQPlayerDrawing&) = delete;

    // The player's drawing of the layer (a tutorial adds its own around it).
    int Draw(int layer = 0) override;
    // The plain player's share of a layer.
    int DrawLayer(int layer);

    // The box of the last frame; empty when none was drawn.
    const CRect& GetRollOverBox() const { return m_rollOverBox; }
    CWindow* GetRollOverFrame() const { return m_rollOverFrame.get(); }
    // Ships at sea, other units, ships in port.
    CSpriteWorld* GetSelectionMarker(int index) const { return m_selectMarkers[index].get(); }
    // The markers' animation from its first frame, as a newly selected unit shows it.
    void RestartSelectionMarkers();
    // The animation tick for the selection and counter markers.
    void TickMarkers(CVQEvent* event);

private:
    void DrawSidePanel();
    // The paths of the player's armies and air units travelling aboard ships: being off the
    // map, no province draws them.
    void DrawCarriedPaths();
    void DrawDragBox();
    // The console's province-id and coordinate lines at the bottom right.
    void DrawCheatLines();
    void DrawStatusLine();
    void DrawStatusBar();
    void DrawNotifiers();
    void DrawSelectionMarkers();
    void DrawRollOverBox();

    CVQPlayer* m_player;  // not owned
    // Ships at sea, other units, ships in port; the counter marker when counters are shown.
    std::unique_ptr<CSpriteWorld> m_selectMarkers[3];
    std::unique_ptr<CSpriteWorld> m_counterMarker;
    std::unique_ptr<CSprite> m_blackStripe;
    std::unique_ptr<CSprite> m_minimapOverlay;
    std::unique_ptr<CWindow> m_rollOverFrame;
    CRect m_rollOverBox;
};

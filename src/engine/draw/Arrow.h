// CVQArrow2: the thick curved arrow that a moving unit or convoy shows on the map, from its
// position through the provinces of its path. A smooth curve through the points becomes a strip
// of short quadrilaterals 24 map units wide, drawn as textured triangles with a shadow and a head;
// it grows by one step per timer tick, and the travelled part of the current leg is lighter. The
// owners build it and register it in the display list at depth 350.
#pragma once

#include "core/Geometry.h"
#include "core/VQObj.h"

#include <cstdint>
#include <vector>

class CConvoy;
class CSprite;
class CVQUnit;

// Arrow kinds: the index of their palettes "<name>_dark.bmp" and "<name>_light.bmp".
enum EArrowKind : int {
    kArrowMove = 0,
    kArrowPlan = 1,
    kArrowAttack = 2,
    kArrowRetreat = 3,
    kArrowSupport = 4,
    kArrowConvoyIdle = 5,
    kArrowConvoySupplyActive = 6,
    kArrowConvoyResourceActive = 7,
    kArrowConvoyEnemy = 8,
};
constexpr int kArrowKindCount = 9;
inline constexpr const char* kArrowKindNames[kArrowKindCount] = {
    "move",
    "plan",
    "attack",
    "retreat",
    "support",
    "convoy_idle",
    "convoy_supply_active",
    "convoy_resource_active",
    "convoy_enemy",
};

constexpr int kArrowDisplayDepth = 350;
constexpr int kArrowStepsPerLeg = 12;
inline constexpr const char* kArrowPicturePath = "gfx\\map\\T-MAP_ARROWS.bmp";

// The 8-frame arrow picture of the interface and the map, and per kind the screen colours across
// an arrow's width (entry 0 the left edge, 255 the right edge).
extern CSprite* g_arrowSprite;
extern uint32_t g_arrowLightColours[kArrowKindCount][256];
extern uint32_t g_arrowDarkColours[kArrowKindCount][256];

// Makes g_arrowSprite and fills the colour tables (every game set-up).
void LoadMapArrowGraphics();
// Deletes g_arrowSprite (the session's shutdown).
void FreeMapArrowGraphics();

// An x difference on the map taken the short way round the wrapping map.
int WrapMapDeltaX(int dx);
// The direction (0 n to 7 nw, clockwise) of a map step; map y grows downwards.
int ArrowDirection(int dx, int dy);

struct CVQArrowPoint {
    int x = 0;
    int y = 0;
    int direction = 0;  // of the leg that starts here
    uint8_t shown = 1;  // a leg is drawn when one of its points is shown
    float tangentX = 0.0f;
    float tangentY = 0.0f;
};

// One step of the built strip: the side points where it starts and the curve point where it
// ends, in map coordinates.
struct SArrowStep {
    CPoint left;
    CPoint right;
    CPoint centre;
};

class CVQArrow2 : public CDrawable {
public:
    // An empty arrow of the unit (or of none).
    explicit CVQArrow2(CVQUnit* unit = nullptr);
    ~CVQArrow2() override;
    CVQArrow2(const CVQArrow2&) = delete;
    CVQArrow2& operator=(const CVQArrow2&) = delete;

    void AddPoint(int x, int y);
    // Lays the strip through the points: 12 steps per leg; none with fewer than two points.
    int Build();
    // Forgets the points and the strip; the leg count becomes 0.
    void Clear();
    // Grows by the ticks and recomputes the travelled steps of the current leg.
    void Update(int ticks);
    // Grows on the animation tick; always 0 (the display list never removes an arrow).
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // The kind the arrow is drawn in now.
    int ChooseKind() const;

    void SetConvoy(CConvoy* convoy) { m_convoy = convoy; }
    void SetFixed(bool fixed, int kind) {
        m_fixed = fixed ? 1 : 0;
        m_fixedKind = kind;
    }
    void SetRegistered(bool registered) { m_registered = registered ? 1 : 0; }
    bool IsRegistered() const { return m_registered != 0; }
    void SetProgress(int progress) { m_progress = progress; }
    void SetPassed(int passed) { m_passed = passed; }
    void SetPointShown(int index, bool shown);

    const std::vector<CVQArrowPoint>& GetPoints() const { return m_points; }
    const std::vector<SArrowStep>& GetSteps() const { return m_steps; }
    int GetStepCount() const { return m_stepCount; }
    int GetProgress() const { return m_progress; }
    int GetPassed() const { return m_passed; }
    int GetLegCount() const { return m_legCount; }

private:
    // One drawing pass; a non-zero offset draws the shadow.
    void DrawPass(CPoint offset);
    bool IsHiddenConvoy() const;

    int m_fixedKind = 0;
    uint8_t m_fixed = 0;
    std::vector<CVQArrowPoint> m_points;
    std::vector<SArrowStep> m_steps;
    int m_stepCount = 0;
    int m_progress = 0;
    int m_passed = 0;
    int m_legCount = 0;
    uint8_t m_registered = 0;
    CVQUnit* m_unit = nullptr;    // the owner; not owned
    CConvoy* m_convoy = nullptr;  // the owner; not owned
};

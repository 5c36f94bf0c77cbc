/*
 * Turns a list of map points into a curved strip and draws it as textured triangles. AddPoint
 * collects the points with their tangents, and Build must follow before anything can be drawn.
 * Animation ticks raise m_progress, which limits the steps drawn, while Update derives m_passed
 * from the unit's dates to choose between light and dark colours. The colour tables are shared
 * between arrows and indexed by the kind that ChooseKind returns.
 */
#include "engine/draw/Arrow.h"

#include "core/GameClock.h"
#include "core/GameDate.h"
#include "country/Country.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/MapSize.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

CSprite* g_arrowSprite = nullptr;
uint32_t g_arrowLightColours[kArrowKindCount][256] = {};
uint32_t g_arrowDarkColours[kArrowKindCount][256] = {};

namespace {

constexpr int kArrowFrames = 8;
constexpr float kHalfWidth = 12.0f;  // map units from the centre line to each side
constexpr float kFirstParameter = 0.1f;
constexpr float kParameterStep = 0.083333336f;
constexpr float kPi = 3.14159265f;

void CopyScreenColours(const char* kind, const char* shade, uint32_t (&row)[256]) {
    const std::string name = std::string(kind) + "_" + shade + ".bmp";
    const CPalette* palette = GetPalette(name.c_str());
    // The row is a reference to an array, so sizeof gives all 256 entries. Without the palette the
    // row keeps what it held before.
    if (palette) std::memcpy(row, palette->GetNormal(), sizeof row);
}

// The curve through the leg at parameter m, per coordinate in single precision.
float CurvePoint(float start, float delta, float tangentStart, float tangentEnd, float m) {
    // A cubic that gives start at m = 0 and start + delta at m = 1, with the two tangents as its
    // slopes there. When both tangents equal delta the last two terms vanish and the leg is a
    // straight line.
    return start + m * delta + m * (m - 1.0f) * (delta - tangentStart) +
           m * m * (m - 1.0f) * (tangentStart + tangentEnd - 2.0f * delta);
}

CPoint ToScreen(const CPoint& map) {
    CPoint screen;
    MapToScreen(map, screen);
    return screen;
}

CPoint Extend(const CPoint& point, const CPoint& from) {
    // Mirrors from through point: a point at 10 with from at 7 gives 13.
    return CPoint(2 * point.x - from.x, 2 * point.y - from.y);
}

}  // namespace

void LoadMapArrowGraphics() {
    // Deletes the sprite of an earlier load, which the assignment below would otherwise leak.
    FreeMapArrowGraphics();
    g_arrowSprite = new CSprite(kArrowPicturePath, false);
    g_arrowSprite->SetFrameCount(kArrowFrames);
    if (CImage* picture = g_arrowSprite->GetImage()) picture->SetPalette(GetPalette("arrow.bmp"));
    for (int kind = 0; kind < kArrowKindCount; ++kind) {
        CopyScreenColours(kArrowKindNames[kind], "dark", g_arrowDarkColours[kind]);
        CopyScreenColours(kArrowKindNames[kind], "light", g_arrowLightColours[kind]);
    }
}

void FreeMapArrowGraphics() {
    delete g_arrowSprite;
    g_arrowSprite = nullptr;
}

// From x = kMapWidth - 10 to x = 10 the plain difference is 20 - kMapWidth, which becomes 20. One
// map width at most is added or taken away, so both x values must come from the same map span.
int WrapMapDeltaX(int dx) {
    if (dx > kMapWidth / 2) return dx - kMapWidth;
    if (dx < -kMapWidth / 2) return dx + kMapWidth;
    return dx;
}

int ArrowDirection(int dx, int dy) {
    const float angle = std::atan2(static_cast<float>(dy), static_cast<float>(dx));
    // From due west (-pi) clockwise in eighths: w, nw, n, ne, e, se, s, sw, and w again.
    static constexpr int kDirections[] = {6, 7, 0, 1, 2, 3, 4, 5};
    // Each bound is the upper edge of a sector centred on its direction. A step straight up has
    // the angle -4pi/8, first below the bound -3pi/8 at i = 2, which gives 0. A step of (0, 0) has
    // angle 0 and counts as east.
    for (int i = 0; i < 8; ++i)
        if (angle < (2 * i - 7) * kPi / 8.0f) return kDirections[i];
    return 6;
}

// ---------------------------------------------------------------------------------------------
// CVQArrow2

CVQArrow2::CVQArrow2(CVQUnit* unit) : m_unit(unit) {}

CVQArrow2::~CVQArrow2() {
    // The display list holds a plain pointer to this arrow, so its entry must go before the object
    // does.
    if (m_registered && g_displayList) g_displayList->RemoveEntry(this, 0);
    Clear();
}

void CVQArrow2::AddPoint(int x, int y) {
    CVQArrowPoint point;
    point.x = x;
    point.y = y;
    if (!m_points.empty()) {
        CVQArrowPoint& previous = m_points.back();
        const int dx = WrapMapDeltaX(x - previous.x);
        const int dy = y - previous.y;
        // An inner point gets half the span between its neighbours as tangent, so the curve passes
        // through it without a kink. For x values 0, 10 and 30 the tangents are 10, 15 and 20. The
        // newest point's tangent is provisional and is replaced when another point follows.
        if (m_points.size() >= 2) {
            const CVQArrowPoint& beforePrevious = m_points[m_points.size() - 2];
            previous.tangentX = static_cast<float>(WrapMapDeltaX(x - beforePrevious.x)) / 2.0f;
            previous.tangentY = static_cast<float>(y - beforePrevious.y) / 2.0f;
        } else {
            previous.tangentX = static_cast<float>(dx);
            previous.tangentY = static_cast<float>(dy);
        }
        previous.direction = ArrowDirection(dx, dy);
        point.tangentX = static_cast<float>(dx);
        point.tangentY = static_cast<float>(dy);
    }
    // This may move the stored points, so the reference to the previous one must not be used
    // afterwards.
    m_points.push_back(point);
}

void CVQArrow2::SetPointShown(int index, bool shown) {
    if (index >= 0 && index < static_cast<int>(m_points.size()))
        m_points[static_cast<size_t>(index)].shown = shown ? 1 : 0;
}

int CVQArrow2::Build() {
    // The first build with a leg sets the count; later builds keep it until Clear. Update uses it
    // as the upper limit for travelled steps.
    if (m_legCount == 0) m_legCount = std::max(static_cast<int>(m_points.size()) - 1, 0);
    m_steps.clear();
    m_stepCount = 0;
    if (m_points.size() < 2) return 0;
    m_stepCount = kArrowStepsPerLeg * static_cast<int>(m_points.size() - 1);
    m_steps.reserve(static_cast<size_t>(m_stepCount));
    for (size_t leg = 0; leg + 1 < m_points.size(); ++leg) {
        const CVQArrowPoint& p0 = m_points[leg];
        const CVQArrowPoint& p1 = m_points[leg + 1];
        const float dx = static_cast<float>(WrapMapDeltaX(p1.x - p0.x));
        const float dy = static_cast<float>(p1.y - p0.y);
        float sx = static_cast<float>(p0.x);
        float sy = static_cast<float>(p0.y);
        float m = kFirstParameter;
        // The parameter runs from 0.1 to about 1.017 in 12 steps, so the last step ends slightly
        // beyond p1; the next leg starts again at its own first point.
        for (int i = 0; i < kArrowStepsPerLeg; ++i, m += kParameterStep) {
            const float cx = CurvePoint(static_cast<float>(p0.x), dx, p0.tangentX, p1.tangentX, m);
            const float cy = CurvePoint(static_cast<float>(p0.y), dy, p0.tangentY, p1.tangentY, m);
            const float ex = cx - sx;
            const float ey = cy - sy;
            const float length = std::sqrt(ex * ex + ey * ey);
            SArrowStep step;
            step.centre = CPoint(static_cast<int>(cx), static_cast<int>(cy));
            if (length > 0.0f) {
                // The side points lie at right angles to the step, at its start. A step of (10, 0)
                // puts left at sy + 12 and right at sy - 12.
                step.left = CPoint(static_cast<int>(sx - kHalfWidth * ey / length),
                                   static_cast<int>(sy + kHalfWidth * ex / length));
                step.right = CPoint(static_cast<int>(sx + kHalfWidth * ey / length),
                                    static_cast<int>(sy - kHalfWidth * ex / length));
            } else if (!m_steps.empty()) {
                // A step of no length has no sideways direction: it keeps the side points of the
                // step before, so it draws nothing and the step count stays 12 per leg.
                step.left = m_steps.back().left;
                step.right = m_steps.back().right;
            } else {
                step.left = step.right = CPoint(static_cast<int>(sx), static_cast<int>(sy));
            }
            m_steps.push_back(step);
            sx = cx;
            sy = cy;
        }
    }
    return 0;
}

// m_progress stays as it is; the next Update clamps it to the new step count unless the arrow is
// fixed.
void CVQArrow2::Clear() {
    m_points.clear();
    m_steps.clear();
    m_stepCount = 0;
    m_legCount = 0;
}

void CVQArrow2::Update(int ticks) {
    // A fixed arrow keeps the values given through SetProgress and SetPassed.
    if (m_fixed) return;
    m_progress = std::clamp(m_progress + ticks, 0, m_stepCount);
    m_passed = 0;
    if (!m_unit) return;
    const int startHour = g_global ? g_global->GetStartDate().GetTotalHours() : 0;
    // A departure before the game's start date counts from that date, and the arrival is never
    // earlier than the departure, so the division below has a positive divisor.
    const int departure = std::max(m_unit->m_stepStart.GetTotalHours(), startHour);
    const int arrival = std::max(std::max(m_unit->m_movetime.GetTotalHours(), startHour), departure);
    if (arrival == departure) return;  // a leg of no duration has nothing travelled to show
    const double fraction = g_gameClock ? g_gameClock->GetHourFraction() : 0.0;
    const double elapsed = GetCurrentDate().GetTotalHours() + fraction - departure;
    // Leaving at hour 100 and arriving at hour 124, a unit at hour 106 has passed 12 * 6 / 24 = 3
    // steps.
    const double passed = kArrowStepsPerLeg * elapsed / (arrival - departure);
    m_passed = static_cast<int>(std::clamp(passed, 0.0, static_cast<double>(kArrowStepsPerLeg * m_legCount)));
}

int CVQArrow2::HandleEvent(CVQEvent* event) {
    const int ticks = AnimationTickCount(event);
    if (ticks >= 0) Update(ticks);
    // This answer lets a CSpriteList walk go on to its next member and keeps the display list from
    // deleting the arrow.
    return kEventNotHandled;
}

int CVQArrow2::ChooseKind() const {
    // The clamp keeps the result a valid index into the colour tables.
    if (m_fixed) return std::clamp(m_fixedKind, 0, kArrowKindCount - 1);
    if (m_unit) {
        // The order decides: a retreat wins over a support mission, and both win over the plan and
        // attack tests.
        if (m_unit->m_retreating) return kArrowRetreat;
        if (m_unit->m_mission && m_unit->m_mission->m_type == kMissionSupportAttack) return kArrowSupport;
        if (!m_unit->IsStepDue()) return kArrowPlan;
        const CProvince* destination = GetProvince(m_unit->GetDestination());
        const CVQCountry* owner = GetCountry(m_unit->m_owner);
        if (destination && owner && owner->IsAtWarWith(destination->GetControllerId())) return kArrowAttack;
        return kArrowMove;
    }
    if (m_convoy) {
        const CVQCountry* owner = GetCountry(m_convoy->m_owner);
        if (g_player && owner && owner->IsAtWarWith(g_player->GetIndex())) return kArrowConvoyEnemy;
        if (!m_convoy->IsOperational()) return kArrowConvoyIdle;
        return m_convoy->ShipsFromHome() ? kArrowConvoySupplyActive : kArrowConvoyResourceActive;
    }
    return kArrowMove;
}

bool CVQArrow2::IsHiddenConvoy() const {
    if (!m_convoy || !g_player || m_convoy->m_owner == g_player->GetIndex()) return false;
    const float fade = g_global ? g_global->GetDetectionFadeTime() : 0.0f;
    const float shownUntil = static_cast<float>(m_convoy->GetLastDetectedDay(g_player->GetIndex())) + fade;
    // Last detected on day 100 with a fade time of 5, the convoy shows through day 104 and is
    // hidden from day 105.
    return !(static_cast<float>(GetCurrentDate().GetTotalDays()) < shownUntil);
}

int CVQArrow2::Draw(int /*layer*/) {
    if (m_steps.empty() || m_progress <= 1 || IsHiddenConvoy()) return 0;
    // The clamp keeps the shifts below defined. At zoom 1 the shadow lies at (2, 3); from zoom 3
    // on its offset is (0, 0).
    const int zoom = std::clamp(g_mapZoom, 0, 30);
    // The shadow goes first so that the arrow covers it.
    DrawPass(CPoint(4 >> zoom, 6 >> zoom));
    DrawPass(CPoint(0, 0));
    return 0;
}

void CVQArrow2::DrawPass(CPoint offset) {
    // Zero ticks add no growth but bring m_passed up to the current hour.
    Update(0);
    if (!g_backBuffer) return;
    const int kind = ChooseKind();
    const uint32_t* light = g_arrowLightColours[kind];
    const uint32_t* dark = g_arrowDarkColours[kind];
    const int drawn = std::min(m_progress, static_cast<int>(m_steps.size()));

    // Starting from step 0's own side points gives that step no area; the first visible piece is
    // step 1.
    CPoint previousLeft = ToScreen(m_steps[0].left);
    CPoint previousRight = ToScreen(m_steps[0].right);
    int last = -1;
    for (int k = 0; k < drawn; ++k) {
        const size_t leg = static_cast<size_t>(k / kArrowStepsPerLeg);
        // Step 14 belongs to leg 1 and is drawn when point 1 or point 2 is shown.
        const bool shown = leg + 1 < m_points.size() && (m_points[leg].shown || m_points[leg + 1].shown);
        const SArrowStep& step = m_steps[static_cast<size_t>(k)];
        const CPoint left = ToScreen(step.left);
        const CPoint right = ToScreen(step.right);
        if (shown) {
            const uint32_t* texels = k < m_passed ? light : dark;
            // Two triangles fill the piece between the previous side points and these, with texel
            // 0 along the left edge and 255 along the right.
            g_backBuffer->DrawTexturedTriangle(previousLeft, left, previousRight, offset, 0, 0, 255, texels,
                                               256);
            g_backBuffer->DrawTexturedTriangle(right, previousRight, left, offset, 255, 255, 0, texels, 256);
            last = k;
        }
        // Hidden steps move these on too, otherwise the next shown piece would stretch across the
        // gap.
        previousLeft = left;
        previousRight = right;
    }
    // The head needs the step before the last drawn one.
    if (last < 1) return;

    // The head: the last side points and the last centre pushed forward by one step.
    const CPoint before = ToScreen(m_steps[static_cast<size_t>(last - 1)].centre);
    const CPoint tip = ToScreen(m_steps[static_cast<size_t>(last)].centre);
    // Within a leg, a step's side points flank the centre of the step before it at 12 map units.
    // Mirroring doubles that, so the head's base is twice as wide as the strip.
    const CPoint left = Extend(ToScreen(m_steps[static_cast<size_t>(last)].left), before);
    const CPoint right = Extend(ToScreen(m_steps[static_cast<size_t>(last)].right), before);
    const CPoint point = Extend(tip, before);
    // The outer corners and the point take texel 0 and the middle of the base takes 128, so the
    // two halves mirror each other.
    g_backBuffer->DrawTexturedTriangle(left, point, before, offset, 0, 0, 128, dark, 256);
    g_backBuffer->DrawTexturedTriangle(right, before, point, offset, 0, 128, 0, dark, 256);
}

// The strength and organisation bar under a unit's counter, with the carried-army and
// headquarters markers beside it.
#include "engine/draw/SpriteWorld.h"
#include "engine/widgets/StatusBar.h"
#include "military/Unit.h"

#include <algorithm>

namespace {

constexpr int kBarBorder = 1;
constexpr int kMarkerGap = 6;
constexpr int kCarriedArmyFrames = 3;
constexpr int kCarriedArmyFrame = 2;
constexpr const char* kCarriedArmyPicture = "gfx\\interface\\profsmall.bmp";
constexpr const char* kHQPicture = "gfx\\interface\\hq.bmp";

// The sprite's screen box holds the point.
bool BoxContains(const CSpriteWorld& sprite, int x, int y) {
    int left, top, width, height;
    sprite.GetScreenBox(left, top, width, height);
    // The box is half-open: with left 10 and width 4 it holds 10 to 13, so a point at left + width
    // is already outside.
    return x >= left && x < left + width && y >= top && y < top + height;
}

bool CarriesArmy(const CVQUnit* unit) {
    return unit && unit->IsFleet() && unit->CountCarriedArmies() > 0;
}

}  // namespace

CVQUnitStatusBar::CVQUnitStatusBar(CVQUnit* unit) : m_unit(unit) {}

// The markers go first, then the bar.
CVQUnitStatusBar::~CVQUnitStatusBar() {
    m_carriedArmyMarker.reset();
    m_hqMarker.reset();
    m_bar.reset();
}

// The value and colour slot are kept even before the sprites exist; MakeSprites hands them to the
// bar when it builds it.
void CVQUnitStatusBar::SetValue(int percentage, int colourSlot) {
    m_value = percentage;
    m_colourSlot = std::clamp(colourSlot, 0, kStatusBarColourCount - 1);
    if (m_bar) m_bar->SetValue(m_value, GetFillIndex());
}

int CVQUnitStatusBar::GetFillIndex() const { return g_statusBarColours[m_colourSlot]; }

// Runs on the first SetPosition or Draw. m_bar stands for all three sprites, so they must be made
// together here.
void CVQUnitStatusBar::MakeSprites() {
    if (m_bar) return;
    m_bar = std::make_unique<CVQStatusBar>(kWidth, kHeight, kBarBorder);
    m_bar->SetAnchor(0, 0);
    m_bar->SetValue(m_value, GetFillIndex());
    m_carriedArmyMarker = std::make_unique<CSpriteWorld>(kCarriedArmyPicture, false);
    m_carriedArmyMarker->SetFrameCount(kCarriedArmyFrames);
    m_carriedArmyMarker->SetFrame(kCarriedArmyFrame);
    m_carriedArmyMarker->SetAnchor(0, 0);
    m_hqMarker = std::make_unique<CSpriteWorld>(kHQPicture, false);
    m_hqMarker->SetAnchor(0, 0);
}

void CVQUnitStatusBar::PlaceMarkers() {
    // Each size step halves the bar, so at shift 2 the markers start a quarter of kWidth plus the
    // gap from its left edge. The clamp keeps the shift from being negative.
    const int x = m_x + (kWidth >> std::clamp(m_bar->GetSizeShift(), 0, 4)) + kMarkerGap;
    m_carriedArmyMarker->SetPosition(x, m_y);
    m_hqMarker->SetPosition(x, m_y);
}

void CVQUnitStatusBar::SetPosition(int x, int y) {
    MakeSprites();
    m_x = x;
    m_y = y;
    m_bar->SetPosition(x, y);
    PlaceMarkers();
}

int CVQUnitStatusBar::GetHeight() const {
    return kHeight >> std::clamp(m_bar ? m_bar->GetSizeShift() : 0, 0, 4);
}

int CVQUnitStatusBar::Draw(int) {
    MakeSprites();
    m_bar->Draw();
    if (CarriesArmy(m_unit)) {
        m_carriedArmyMarker->SetFrame(kCarriedArmyFrame);
        m_carriedArmyMarker->Draw();
    }
    // Both markers share one position, so the headquarters marker is drawn over the carried-army
    // one when a unit has both.
    if (m_unit && m_unit->HasHQDivision()) m_hqMarker->Draw();
    return 0;
}

bool CVQUnitStatusBar::HitTest(int x, int y) const {
    return m_bar && BoxContains(*m_bar, x, y);
}

// The marker sprite exists even while it is not drawn, so the test repeats Draw's CarriesArmy
// condition.
bool CVQUnitStatusBar::HitTestCarriedArmyMarker(int x, int y) const {
    return m_carriedArmyMarker && CarriesArmy(m_unit) && BoxContains(*m_carriedArmyMarker, x, y);
}

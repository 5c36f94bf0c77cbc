/*
 * Paints 8-bit palette bars and a two-sided battle strip. The colour tables hold palette indices
 * and are filled by BuildStatusBarColours, which needs g_statusBarPalette to be set first. The
 * battle strip uses three shared sprites, so LoadBattleProgressBitmaps must run before
 * DrawBattleProgress shows anything. CVQStatusBar keeps its own picture and repaints it only when
 * the percentage or fill index changes.
 */
#include "engine/widgets/StatusBar.h"

#include "country/CountryTagTable.h"
#include "engine/draw/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int g_statusBarColours[kStatusBarColourCount] = {};
// Indexed by country id; kCountryCount must not exceed this size, since BuildStatusBarColours
// writes that many entries.
int g_countryBarColours[444] = {};

CSprite* g_battleProgressA = nullptr;
CSprite* g_battleProgressB = nullptr;
CSprite* g_battleProgressMarker = nullptr;

namespace {

struct SRgbTarget {
    int red, green, blue;
};
constexpr SRgbTarget kStatusBarTargets[kStatusBarColourCount] = {
    {0, 255, 0}, {128, 255, 0}, {255, 255, 0}, {255, 160, 0}, {255, 0, 0},
};

// The bars' palette; the default palette stands in before start-up has looked it up.
CPalette* StatusBarPalette() {
    return g_statusBarPalette ? g_statusBarPalette : g_defaultPalette;
}

// Takes the pointer by reference to null it, so freeing twice does no harm and DrawBattleProgress
// can tell that the sprites are gone.
void DeleteSprite(CSprite*& sprite) {
    delete sprite;
    sprite = nullptr;
}

}  // namespace

void BuildStatusBarColours() {
    const CPalette* palette = g_statusBarPalette;
    // There is no fallback to the default palette here: a call made too early leaves both tables
    // as they were.
    if (!palette) return;
    for (int i = 0; i < kStatusBarColourCount; ++i) {
        const SRgbTarget& target = kStatusBarTargets[i];
        g_statusBarColours[i] = palette->FindNearest(target.red, target.green, target.blue);
    }
    for (int id = 0; id < kCountryCount; ++id) {
        // Red sits in the low byte: 0x204080 gives red 128, green 64, blue 32.
        const uint32_t colour = MapModeColor(id);
        g_countryBarColours[id] =
            palette->FindNearest(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                 static_cast<int>((colour >> 16) & 0xFF));
    }
}

void LoadBattleProgressBitmaps() {
    // Frees the sprites of an earlier load, whose pointers would otherwise be overwritten and
    // lost.
    FreeBattleProgressBitmaps();
    g_battleProgressA = new CSprite(kBattleProgressPictures[0], false);
    g_battleProgressB = new CSprite(kBattleProgressPictures[1], false);
    g_battleProgressMarker = new CSprite(kBattleProgressPictures[2], false);
}

void FreeBattleProgressBitmaps() {
    DeleteSprite(g_battleProgressA);
    DeleteSprite(g_battleProgressB);
    DeleteSprite(g_battleProgressMarker);
}

void DrawBattleProgress(CSprite* target, float share) {
    if (!target || !target->GetImage() || !g_battleProgressA || !g_battleProgressB || !g_battleProgressMarker)
        return;
    // Not a number counts as no lean at all.
    if (!(share >= 0.0f)) share = 0.0f;
    if (share >= 1.0f) share = 0.9999f;
    CImage* picture = target->GetImage();
    const SImageRect whole = {0, 0, picture->GetWidth(), picture->GetHeight()};
    // The sprites are shared between targets, so target and clip are set on each call.
    for (CSprite* sprite : {g_battleProgressA, g_battleProgressB, g_battleProgressMarker}) {
        sprite->SetTarget(picture);
        sprite->SetClipRect(whole);
    }
    g_battleProgressA->Draw(0);

    const int width = target->GetFrameWidth();
    // A width of 200 and a share of 0.25 give column 50: the first picture stays visible to its
    // left and the second covers the rest. A full share stops at column 199.
    const float columns = std::min(static_cast<float>(width) * share, static_cast<float>(width - 1));
    const int fill = static_cast<int>(std::max(columns, 0.0f));
    g_battleProgressB->SetPosition(0, 0);
    // Moving the clip's left edge, not the sprite, uncovers the second picture without shifting
    // it.
    g_battleProgressB->SetClipRect({fill, 0, width - 1, 1000});
    g_battleProgressB->Draw(0);
    g_battleProgressB->SetClipRect(whole);

    const int markerWidth = g_battleProgressMarker->GetFrameWidth();
    int x = std::max(fill - markerWidth / 2, 0);
    // At full share on a width of 200, a marker 10 wide would start at 194 and is moved back to
    // 189.
    if (x >= width - markerWidth) x = width - markerWidth - 1;
    g_battleProgressMarker->SetPosition(x, 0);
    g_battleProgressMarker->Draw(0);
}

// ---------------------------------------------------------------------------------------------
// CVQStatusBar

CVQStatusBar::CVQStatusBar(int width, int height, int border)
    : CSpriteWorld(width, height, 8), m_border(border) {
    SetSolid(true);
    CPalette* palette = StatusBarPalette();
    if (m_image) {
        m_image->SetPalette(palette);
        // Pixels are palette indices, so black has to be looked up.
        m_image->FillBytes(static_cast<uint8_t>(palette ? palette->FindNearest(0, 0, 0) : 0));
    }
}

void CVQStatusBar::SetValue(int percentage, int fillIndex) {
    percentage = std::clamp(percentage, 0, 100);
    const uint8_t fill = static_cast<uint8_t>(fillIndex);
    // The fill is compared after its cut to a byte, the form in which it is painted.
    if (percentage == m_lastPercentage && fill == m_lastFill) return;
    m_lastPercentage = percentage;
    m_lastFill = fill;
    if (!m_image) return;
    const int width = m_image->GetWidth();
    const int height = m_image->GetHeight();
    const int border = m_border;
    // A width of 104 with a border of 2 leaves 100 columns, so 50 percent fills 50; 0 percent
    // still shows 2.
    const int filled = std::max(percentage * (width - 2 * border) / 100, 2);
    m_image->SetPalette(StatusBarPalette());
    uint8_t* pixels = m_image->Lock();
    if (pixels) {
        // A bar narrower than its border and two columns would be filled past its right edge:
        // every row is cut to the picture.
        const int first = std::clamp(border, 0, width);
        // With a width of 5 and a border of 2, first is 2 and split is 4; end is raised from 3 to
        // 4, so the empty part has length 0 and not a negative one.
        const int split = std::clamp(border + filled, first, width);
        const int end = std::clamp(width - border, split, width);
        for (int y = std::max(border, 0); y < std::min(height - border, height); ++y) {
            // Rows are stepped by the pitch, which may be larger than the width.
            uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * m_image->GetPitch();
            std::memset(row + first, fill, static_cast<size_t>(split - first));
            std::memset(row + split, m_emptyIndex, static_cast<size_t>(end - split));
        }
    }
    m_image->Unlock();
}

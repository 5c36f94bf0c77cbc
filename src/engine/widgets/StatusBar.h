// Status bars and the battle progress bar. CVQStatusBar is a small 8-bit bar on the map (unit
// strength and organisation, province and technology bars) filled to a percentage in one colour
// of "statusbar.act"; start-up builds the colour indices the bars use. The battle progress bar is
// drawn from three shared pictures into a target sprite by the battle windows.
#pragma once

#include "engine/draw/SpriteWorld.h"

#include <cstdint>

class CSprite;

constexpr int kStatusBarColourCount = 5;
// Indices of g_statusBarPalette nearest to green, yellow-green, yellow, orange and red.
extern int g_statusBarColours[kStatusBarColourCount];
// For each country id, the index of g_statusBarPalette nearest to the country's map colour.
extern int g_countryBarColours[444];

extern CSprite* g_battleProgressA;
extern CSprite* g_battleProgressB;
extern CSprite* g_battleProgressMarker;

inline constexpr const char* kBattleProgressPictures[3] = {
    "gfx\\interface\\battle_progress A.bmp",
    "gfx\\interface\\battle_progress B.bmp",
    "gfx\\interface\\battle_progress marker.bmp",
};

// Once at start-up, after the palettes are looked up.
void BuildStatusBarColours();
void LoadBattleProgressBitmaps();
void FreeBattleProgressBitmaps();
// Draws how far a battle leans to one side into the target's picture: A under the whole bar, B
// from the share's column to the right, the marker at the share. The share counts from 0 to
// just below 1.
void DrawBattleProgress(CSprite* target, float share);

class CVQStatusBar : public CSpriteWorld {
public:
    static constexpr int kEmptyIndex = 255;

    // A black bar picture of that size; the border is left unfilled around the bar.
    CVQStatusBar(int width, int height, int border);

    // Fills the bar to the percentage (0 to 100) in the palette index; the picture is redrawn
    // only when either changed.
    void SetValue(int percentage, int fillIndex);

    int GetBorder() const { return m_border; }
    int GetLastPercentage() const { return m_lastPercentage; }
    int GetLastFill() const { return m_lastFill; }

private:
    int m_border = 0;
    int m_emptyIndex = kEmptyIndex;
    int m_lastPercentage = -1;
    int m_lastFill = -1;
};

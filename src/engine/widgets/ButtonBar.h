// The two button bars "tb" and "tbsmall": three-piece pictures (left cap, repeated centre,
// right cap) in the states plain, over, down and disabled. Start-up loads them, shutdown frees
// them; generic buttons measure the width a caption needs with them.
#pragma once

#include <array>

class CSprite;

constexpr int kButtonBarPieces = 12;
// Slots: the centre piece in the four states, then the left piece, then the right piece.
constexpr int kBarCentre = 0;
constexpr int kBarLeft = 4;
constexpr int kBarRight = 8;
constexpr int kBarPlain = 0;
constexpr int kBarOver = 1;
constexpr int kBarDown = 2;
constexpr int kBarDisabled = 3;

using CButtonBar = std::array<CSprite*, kButtonBarPieces>;

extern CButtonBar g_buttonBarLarge;  // "tb"
extern CButtonBar g_buttonBarSmall;  // "tbsmall"

// Loads both bars; each piece taller than 20 pixels takes the palette "tb2.bmp", the others
// "tb.bmp".
void LoadButtonBars();
void FreeButtonBars();
// Loads the twelve pieces of the bar name into the bar (freed first).
void LoadButtonBar(CButtonBar& bar, const char* name);
void FreeButtonBar(CButtonBar& bar);

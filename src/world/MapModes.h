// Map modes and colour scales: the 26 colour scales of "map\colorscales.csv", the map palette of
// 128 shade rows x 64 colour slots built from them, and SetMapMode, which gives every province its
// colour slot and shading shift and hands the mode's flag word to the province drawing.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kColourScales = 26;
constexpr int kColourScaleRecords = 4;
constexpr int kShadeRows = 128;
constexpr int kColourSlots = 64;
constexpr int kFogSlot = 32;  // slot + 32: the scale's darkened form for provinces in the fog
constexpr int kUnenterableSlot = 57;
constexpr int kMapModes = 19;

// Bits of the mode's flag word.
constexpr uint32_t kMapFlagSprites = 0x1;     // units and province sprites
constexpr uint32_t kMapFlagBorders = 0x4000;  // country borders through the border provinces

struct SColourScaleRecord {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    int index = 0;
};

extern SColourScaleRecord g_colourScales[kColourScales][kColourScaleRecords];
// Pixel values in the back buffer's format; index (shade row << 6) | slot.
extern uint32_t g_mapPalette[kShadeRows * kColourSlots];
extern int g_mapMode;
extern int g_mapModeCountry;
extern uint32_t g_mapModeFlags;
// One byte per province id, filled by the windows that show modes 13, 15 and 18.
extern std::vector<uint8_t> g_provinceHighlight;

void LoadColourScales();
// Rebuilds g_mapPalette from the scales and marks the map for a full redraw.
void BuildMapPalette();
void SetMapMode(int country, int mode);
// The flag word of a mode; modes that keep the word answer `current`.
uint32_t MapModeFlags(int mode, uint32_t current);

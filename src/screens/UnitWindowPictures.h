// The pictures the unit window and the rows it lists (divisions, battles, provinces) make: a
// sprite or button of a sample-world picture, parked off the screen until drawn, and the meter
// frame of a value. A missing picture gives none, so that a window without its data still runs.
#pragma once

#include "engine/draw/Sprite.h"
#include "engine/widgets/Button.h"

#include <memory>

namespace unit_window {

// Where an element not drawn this time waits: off the screen, so that it answers no hit test.
constexpr int kParked = -1000;
constexpr int kMeterFrames = 26;
constexpr int kFlagFrames = 25;
constexpr int kFlagTicksPerFrame = 10;

// Frame int(value x 0.26) held to 0..25 for a value from 0 to 100.
int MeterFrame(float value);
// A sprite of the picture with its frames; solid sprites answer hit tests over their whole frame.
std::unique_ptr<CSprite> Picture(const char* path, int frames = 1, bool solid = false);
// Applies the palette (loaded on first use) to the sprite's picture; nothing when either is missing.
void ApplyPalette(CSprite* sprite, const char* palette);
std::unique_ptr<CVQBtn> Button(const char* path);
// A small check box: it latches down when clicked (state 1) and comes up at the next click.
std::unique_ptr<CVQBtn> CheckBox();
void SetChecked(CVQBtn* box, bool checked);
bool IsChecked(const CVQBtn* box);
// The country's waving flag (25 frames, one every 10 ticks) in the flag palette; null without one.
std::unique_ptr<CSprite> Flag(int country, bool animated);
void Park(CSprite* sprite);
void Place(CSprite* sprite, int x, int y);
// The point lies on the sprite's current frame and the sprite was drawn on the screen.
bool Over(CSprite* sprite, int x, int y);
// Offers the event to the button while nothing has taken it yet; true when it was clicked.
bool Offer(CVQBtn* button, CVQEvent* event, int& answer);
// Texts of the rules' tables are null where a table has no row.
inline const char* TextOrEmpty(const char* text) { return text ? text : ""; }

}  // namespace unit_window

// What scenarios and saved games carry beside the objects of the other subsystems: the event
// files a game loaded, the player's interface state (mouse, view, map mode, zoom, tutorial step
// and the ten unit groups, kept where the interface keeps them), and the carry-over file of a
// scenario switch.
#pragma once

#include "core/Geometry.h"
#include "core/VQID.h"

#include <array>
#include <string>
#include <vector>

class CLSList;

constexpr int kUnitGroupCount = 10;
// Map modes 0 to 12; a saved 13 reads as 0.
constexpr int kMapModeCount = 13;
// The zoom steps the map view knows.
constexpr int kZoomSteps = 4;

// The event files of the game in load order (the "event" objects).
extern std::vector<std::string> g_eventFileNames;

// The "interface" block of a saved game, from the interface's live state.
CLSList* BuildInterfaceBlock();
// Forgets the event files the last game loaded.
void ResetSavedGameState();

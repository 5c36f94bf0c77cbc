// What scenarios and saved games carry beside the objects of the other subsystems: the event
// files a game loaded, the player's interface state (view, map mode, zoom, tutorial step and the
// ten unit groups), and the carry-over file of a scenario switch.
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

struct SSavedInterface {
    CPoint mouse;
    CPoint map;
    int mapMode = 0;
    int zoom = 0;
    int tutorial = 0;
    // Groups 1 to 9 at indices 0 to 8, group 0 at index 9, as the block lists them.
    std::array<std::vector<CVQID>, kUnitGroupCount> groups;
};

// The event files of the game in load order (the "event" objects).
extern std::vector<std::string> g_eventFileNames;
// The player's interface state of the game.
extern SSavedInterface g_savedInterface;

// The "interface" block of a saved game.
CLSList* BuildInterfaceBlock();
// Forgets what the last game loaded: event files and interface state.
void ResetSavedGameState();

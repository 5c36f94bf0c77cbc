#include "shell/Interface.h"

#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "shell/Console.h"
#include "world/GameMap.h"

CInterface* g_interface = nullptr;

namespace {

// A game runs and the front end is not shown over it.
bool IsInGame() {
    return g_sessionReady && !(g_frontEnd && g_frontEnd->IsActive());
}

}  // namespace

void CInterface::Layout() {}

// The windows, buttons and receivers that come before the map view are not routed here yet: in a
// game every input event reaches the map view, which scrolls and zooms.
int CInterface::DispatchInput(CVQEvent* event) {
    // An open console takes every key first.
    if (event && g_console && g_console->IsOpen() && g_console->HandleEvent(event) == kEventConsumed)
        return kEventConsumed;
    if (!event || !IsInGame() || !g_gameMap) return kEventNotHandled;
    return g_gameMap->HandleInput(event);
}

int CInterface::HandleFrontEndEvent(CVQEvent*) { return kEventNotHandled; }

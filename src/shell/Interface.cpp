#include "shell/Interface.h"

#include "engine/Input.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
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

// The windows, buttons and receivers that come before the map view are not routed here yet: out
// of a game the front end answers, in a game every input event reaches the map view, which
// scrolls and zooms.
int CInterface::DispatchInput(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const auto* input = dynamic_cast<const CVQInputEvent*>(event);
    if (input && input->GetType() == _CVQEVT_KEYUP_ && input->GetValue(0) == kKeyScreenshot && g_video)
        g_video->SaveScreenshot();
    // An open console takes every key first.
    if (g_console && g_console->IsOpen() && g_console->HandleEvent(event) == kEventConsumed) return kEventConsumed;
    if (!IsInGame()) return g_frontEnd ? g_frontEnd->HandleEvent(event) : kEventNotHandled;
    if (!g_gameMap) return kEventNotHandled;
    return g_gameMap->HandleInput(event);
}

int CInterface::HandleFrontEndEvent(CVQEvent*) { return kEventNotHandled; }

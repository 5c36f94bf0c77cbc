// The periodic check of every country's convoys against the changing map, run every game hour
// and at game start by the rules database.
#pragma once

// Counts its runs until the convoy rules check the markers, ports and paths.
void CheckConvoyRoutes();
int GetConvoyRouteCheckCount();

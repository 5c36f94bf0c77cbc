// The periodic check of every country's convoys against the changing map, run every game hour
// and at game start by the rules database.
#pragma once

// Clears and rebuilds the convoy markers; on the host, re-routes trade convoys or cancels their
// agreements. Counts its runs.
void CheckConvoyRoutes();
int GetConvoyRouteCheckCount();

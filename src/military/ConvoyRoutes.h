// The periodic check of every country's convoys against the changing map, run every game hour
// and at game start by the rules database.
#pragma once

class CVQOwnerArea;

// Clears and rebuilds the convoy markers; on the host, re-routes trade convoys or cancels their
// agreements. Counts its runs.
void CheckConvoyRoutes();
int GetConvoyRouteCheckCount();
// The port of the area that the country controls, with a naval base and no enemy fleet before it,
// nearest the province; 0 when none.
int FindSafePortInArea(CVQOwnerArea* area, int country, int near);

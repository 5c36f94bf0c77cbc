// The periodic check of every country's convoys against the changing map, run every game hour
// and at game start by the rules database.
#pragma once

#include "core/Identity.h"

// Where a network host's held trade-convoy check is addressed: the unit-organisation server.
inline constexpr CVQID kTradeConvoyCheckAddress{kIdTypeServer, 1};

// Clears and rebuilds the convoy markers; re-routes trade convoys or cancels their agreements
// where the game is decided (a network host holds that for the end of the hour's work, with an
// hour event to kTradeConvoyCheckAddress). Counts its runs.
void CheckConvoyRoutes();
// The held re-routing of the trade convoys, on the host.
void CheckTradeConvoyRoutes();
int GetConvoyRouteCheckCount();

// The periodic check of every country's convoys against the changing map, run every game hour
// and at game start by the rules database.
#pragma once

#include "core/Identity.h"

// A network host holds some of its convoy work for the end of the hour's work, where the other
// machines run what it sends: an hour event to the unit-organisation server, whose random value
// says which work.
inline constexpr CVQID kTradeConvoyCheckAddress{kIdTypeServer, 1};
inline constexpr int kHeldTradeConvoyCheck = 0;

// Clears and rebuilds the convoy markers; re-routes trade convoys or cancels their agreements
// where the game is decided (a network host holds that). Counts its runs.
void CheckConvoyRoutes();
// The held re-routing of the trade convoys, on the host.
void CheckTradeConvoyRoutes();
int GetConvoyRouteCheckCount();

// The held work the event's value names.
void RunHeldConvoyWork(int kind);

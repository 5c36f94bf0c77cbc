// The periodic check of every country's convoys against the changing map, run every game hour
// and at game start by the rules database.
#pragma once

#include "core/Identity.h"

// A network host holds some of its convoy work for the end of the hour's work, where the other
// machines run what it sends: an hour event to the unit-organisation server, whose random value
// says which work.
inline constexpr CVQID kTradeConvoyCheckAddress{kIdTypeServer, 1};
inline constexpr int kHeldTradeConvoyCheck = 0;
inline constexpr int kHeldConvoyRaids = 1;

// Clears and rebuilds the convoy markers; re-routes trade convoys or cancels their agreements
// where the game is decided (a network host holds that). Counts its runs.
void CheckConvoyRoutes();
// The held re-routing of the trade convoys, on the host.
void CheckTradeConvoyRoutes();
int GetConvoyRouteCheckCount();

// A fleet's convoy raid of this hour: at once, or on a network host held for the end of the
// hour's work, so its losses and kills reach every machine where each runs them.
void RaidConvoyInItsTurn(const CVQID& fleet);
// The raids held this hour, in the order they were held.
void RunHeldConvoyRaids();
// The held work the event's value names.
void RunHeldConvoyWork(int kind);

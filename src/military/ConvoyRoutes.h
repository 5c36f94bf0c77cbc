// The periodic check of every country's convoys against the changing map, run every game hour
// and at game start by the rules database.
#pragma once

#include "core/Identity.h"

class CConvoy;
class CVQUnit;

// A network host holds some of its convoy work, and the units' mission steps, for the end of the
// hour's work, where the other machines run what it sends: an hour event to the
// unit-organisation server, whose random value says which work.
inline constexpr CVQID kTradeConvoyCheckAddress{kIdTypeServer, 1};
inline constexpr int kHeldTradeConvoyCheck = 0;
inline constexpr int kHeldConvoyRaids = 1;
inline constexpr int kHeldMissionSteps = 2;
inline constexpr int kHeldBorderStops = 3;

// Clears and rebuilds the convoy markers; re-routes trade convoys or cancels their agreements
// where the game is decided (a network host holds that). Counts its runs.
void CheckConvoyRoutes();
// Takes the convoy's marks off every province and area that holds them (its path or ports may
// have changed since they were made).
void RemoveConvoyMarks(CConvoy& convoy);
// The held re-routing of the trade convoys, on the host.
void CheckTradeConvoyRoutes();
int GetConvoyRouteCheckCount();

// A fleet's convoy raid of this hour: at once, or on a network host held for the end of the
// hour's work, so its losses and kills reach every machine where each runs them.
void RaidConvoyInItsTurn(const CVQID& fleet);
// The raids held this hour, in the order they were held.
void RunHeldConvoyRaids();
// The unit takes its mission's hourly step: on the host, for a unit neither fighting nor
// retreating, and without a path unless it supports an attack.
bool IsMissionStepDue(const CVQUnit& unit);
// A unit's mission step of this hour: at once, or on a network host held for the end of the
// hour's work, so the orders it gives change nothing the hour's battles read there alone.
void RunMissionStepInItsTurn(const CVQID& unit);
// The mission steps held this hour, in the order they were held, of the units still due one.
void RunHeldMissionSteps();
// An army's stop at a step no longer allowed, in this hour: at once, or on a network host held
// for the end of the hour's work, so the stop and the retreat from its battles it orders come
// after the hour's battle rounds there too.
void StopAtBorderInItsTurn(const CVQID& army);
// The stop itself: the army is ordered to stay where it stands.
void StopArmyAtBorderNow(CVQUnit& army);
// The stops held this hour, in the order they were held, of the armies still on a path.
void RunHeldBorderStops();
// The held work the event's value names.
void RunHeldConvoyWork(int kind);

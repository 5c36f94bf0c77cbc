// The console's cheat and debugging switches, one byte each, toggled by console commands and
// read where the rule they bend lives. Cheat commands are refused while other players take part,
// so a switch only ever bends the rules of a game played alone (or hosted for nobody).
#pragma once

#include <cstdint>

extern uint8_t g_cheatFullControl;      // the player may select units of any country
extern uint8_t g_cheatShowProvinceIds;  // the map shows province ids
extern uint8_t g_cheatShowCoordinates;  // the map shows coordinates
extern uint8_t g_cheatHandsOff;         // boxes, questions and scripted events do not pause
extern uint8_t g_cheatNoFog;            // nothing is hidden by the fog of war
extern uint8_t g_cheatDebugAI;          // the province window shows AI information
extern uint8_t g_cheatNoRevolts;        // no revolt starts
extern uint8_t g_cheatNoWar;            // set and cleared only; no rule reads it
extern uint8_t g_cheatFreedom;          // every domestic-policy value is allowed
extern uint8_t g_cheatViewTech;         // the province window shows others' research

// Clears every switch (and the always-accepts switch) except the province-id, coordinate and
// AI-debug switches, which last for the whole run. Every game set-up and scenario load calls it.
void ClearCheatSwitches();

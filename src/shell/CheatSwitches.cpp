/*
 * Defines the switches, which all start off, and their common reset; the reset also clears
 * g_aiAlwaysAccepts, which is not defined here but belongs to the same cheats.
 */
#include "shell/CheatSwitches.h"

#include "country/Country.h"

uint8_t g_cheatFullControl = 0;
uint8_t g_cheatShowProvinceIds = 0;
uint8_t g_cheatShowCoordinates = 0;
uint8_t g_cheatHandsOff = 0;
uint8_t g_cheatNoFog = 0;
uint8_t g_cheatDebugAI = 0;
uint8_t g_cheatNoRevolts = 0;
uint8_t g_cheatNoWar = 0;
uint8_t g_cheatFreedom = 0;
uint8_t g_cheatViewTech = 0;

void ClearCheatSwitches() {
    g_cheatFullControl = 0;
    g_cheatHandsOff = 0;
    g_cheatNoFog = 0;
    g_cheatNoRevolts = 0;
    g_cheatNoWar = 0;
    g_cheatFreedom = 0;
    g_cheatViewTech = 0;
    g_aiAlwaysAccepts = false;
}

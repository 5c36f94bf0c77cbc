// The pictures of the province symbols (g_mapSymbols): loaded with the map at start-up, freed
// at shutdown. A picture that is missing leaves its symbol undrawn.
#pragma once

void LoadMapSymbols();
void FreeMapSymbols();

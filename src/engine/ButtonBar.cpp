/*
 * Gives the button bars' load and free calls empty bodies.
 */
#include "engine/ButtonBar.h"

void LoadButtonBars() {}

void FreeButtonBars() {}

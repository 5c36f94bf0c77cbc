/*
 * Empty steps: start-up and teardown call them without effect.
 */
#include "engine/StatusBar.h"

void BuildStatusBarColours() {}

void LoadBattleProgressBitmaps() {}

void FreeBattleProgressBitmaps() {}

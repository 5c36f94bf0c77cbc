/*
 * Provides the unit-name loading call; its body is empty.
 */
#include "events/UnitNames.h"

void LoadUnitNames() {}

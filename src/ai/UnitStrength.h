// CUnitStrength: a strength record of the AI, the twelve combat values summed and averaged over
// the divisions it covers, with the country (164 for none). The unit's combat-value record is it.
#pragma once

#include "military/CombatValues.h"

using CUnitStrength = CCombatValues;

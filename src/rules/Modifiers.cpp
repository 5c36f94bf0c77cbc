#include "rules/Modifiers.h"

void CModifiers::Load() {}

void CModifiers::Unload() {}

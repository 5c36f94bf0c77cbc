#pragma once
#include "core/GameDate.h"
// A wish that the air marshal favour one kind of mission over one province for a while.
struct SMissionModifierRequest {
    int province = 0;
    CGameDate start;
    CGameDate end;
    float factor = 1.0f;
    float addend = 0.0f;
};

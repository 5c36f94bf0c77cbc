// COptMain, the in-game options menu; g_optMain while it is open, else null. While open it is
// offered every game-wide event first.
#pragma once

#include "core/VQObj.h"

class COptMain : public CVQObj {
public:
    COptMain() = default;
    // Non-zero when the menu consumed the event.
    int HandleEvent(CVQEvent* event) override;
};

extern COptMain* g_optMain;

// What every window benchmark stands on: the sample world's pictures, fonts and texts, a back
// buffer of the given size, the interface, a stopped game clock at the start of the year, the
// button bars and window frames.
#pragma once

#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "shell/Interface.h"

#include <memory>

inline void StartScreenBenchWorld(int width, int height, int year) {
    SetDataRoot(VQ_DATA_DIR);
    InvalidateDataPathCache();
    g_video = new CVideo;
    g_video->SetVideoMode(width, height, 16, 1);
    BuildBlendTables();
    LoadStartupFonts(0);
    g_text.Load(0);
    BuildKeywordMap();
    g_interface = new CInterface;
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    g_gameClock->SetDate(CGameDate(0, 0, 0, year));
    LoadButtonBars();
    LoadWindowFrameSets();
}

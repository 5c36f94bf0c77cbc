// The screen benchmarks' start: a folder of their own over the sample world (its map and
// database copied, pictures and texts linked), a 1280×1024 video mode, fonts, texts and keywords,
// the country table, the interface, a manual game clock in 1938, the button bars and frames; and
// its end, which gives all of it back and removes the folder.
#pragma once

#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "shell/Interface.h"

#include <filesystem>
#include <memory>

inline std::filesystem::path StartBenchScreen(const char* folder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / folder;
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path data = VQ_DATA_DIR;
    fs::copy(data / "map", root / "map", fs::copy_options::recursive);
    fs::copy(data / "db", root / "db", fs::copy_options::recursive);
    for (const char* linked : {"gfx", "config"}) fs::create_directory_symlink(data / linked, root / linked);
    SetDataRoot(root);
    InvalidateDataPathCache();
    g_video = new CVideo;
    g_video->SetVideoMode(1280, 1024, 16, 1);
    BuildBlendTables();
    LoadStartupFonts(0);
    g_text.Load(0);
    BuildKeywordMap();
    LoadCountryTable();
    g_interface = new CInterface;
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    g_gameClock->SetDate(CGameDate(0, 0, 2, 1938));
    LoadButtonBars();
    LoadWindowFrameSets();
    return root;
}

inline void EndBenchScreen(const std::filesystem::path& root) {
    FreeWindowFrameSets();
    FreeButtonBars();
    CGameClock::Stop();
    delete g_interface;
    g_interface = nullptr;
    UnloadStartupFonts();
    CloseVideo();
    delete g_video;
    g_video = nullptr;
    SetDataRoot({});
    std::filesystem::remove_all(root);
}
